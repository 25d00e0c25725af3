// OrvImage: the TIFF, JPEG and PNG routes of the load by file type, each a
// chain of decoders in the order the settings of section "SystemEnvMgr"
// give ("LibTIFF", "JpegByGDIP", "JpegByWIC", "LibPNG").
#include <cstring>
#include <filesystem>
#include <memory>

#include "crs/geotiff_read_info.h"
#include "foundation/qy_file.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_temp_name.h"
#include "graphics/qy_gdi_lib.h"
#include "platform/plat_utf8.h"
#include "graphics/image_file_load.h"
#include "raster/gdal_raster_info.h"
#include "raster/jpeg_png_codecs.h"
#include "raster/orv_image.h"
#include "raster/orv_image_jpeg.h"
#include "raster/orv_image_load_routes.h"
#include "raster/orv_image_png.h"
#include "raster/orv_photo_tags.h"
#include "raster/orv_wtiff.h"
#include "raster/orv_image_tiff.h"
#include "raster/qy_gdal.h"
#include "raster/qy_wic.h"
#include "raster/tiff_codec.h"
#include "raster/tiff_messages.h"

namespace {

constexpr char16_t kSection[] = u"SystemEnvMgr";
constexpr int kWicCmykCompress = 1;  // storage compression of pictures from the imaging component

int Setting(const char16_t* key, int fallback) { return QyGetProfileInt(kSection, key, fallback); }

// The photo tags of the file as parameters of the image, when the photo
// module is installed.
void StorePhotoTags(const std::u16string& path, OrvPhotoSource source, OrvImage* image) {
  if (OrvPhotoTagReader* reader = GetOrvPhotoTagReader()) reader->StorePhotoTags(path, source, image);
}

// Every tag the metadata tool prints, when "JpegInfoEx" asks for them.
void StoreToolTags(const std::u16string& path, OrvImage* image) {
  if (Setting(u"JpegInfoEx", 0) <= 0) return;
  if (OrvPhotoTagReader* reader = GetOrvPhotoTagReader()) reader->StoreToolTags(path, image);
}

// A TIFF in a transverse Mercator of its own on another ellipsoid, with
// datum shifts: its corners are turned into degrees with "TMtoDegMode"
// (the record placed for a plane system carries its datum shift whatever
// the mode) and the image is placed by them in corner mode.
void PlaceOwnProjectionInDegrees(const GeoTiffReadInfo& info, OrvImage* image) {
  if (image->GetGeoConversionKind(0) == 0) return;
  if (info.GetOwnProjectionKind() != 2) return;
  const int mode = Setting(u"TMtoDegMode", 1);
  CoordBlock block = image->GetBlock();
  _FPOINT degrees[4];
  for (int i = 0; i < 4; ++i) {
    const _FPOINT corner(block.RectQP[i].x, block.RectQP[i].y);
    if (!info.ToLonLat(corner, &degrees[i], mode)) return;
  }
  for (int i = 0; i < 4; ++i) block.DegQP[i] = degrees[i];
  block.Type = kCoordDegrees;
  block.Rotated = 1;
  block.DegRotMode = 1;
  image->SetBlock(block);
}

// The GDI+ stand-in's picture of the file, or null.
PackedDib* GdiPicture(const std::u16string& path) {
  PackedDib* dib = nullptr;
  if (QyGdiLib::Instance()->LoadImageAsDib(path.c_str(), &dib) > 0 && dib) return dib;
  QyDibFree(dib);
  return nullptr;
}

// The file rewritten by gdal_translate into a scratch TIFF of pixel-
// interleaved samples and read again through the page reader; 0 when GDAL
// is not installed or the rewrite does not read either. The scratch file is
// always removed.
int ReadThroughGdal(const std::u16string& path, OrvImage* image, GeoTiffReadInfo* info, QyProgress* progress,
                    OrvWTiffReadFacts* facts) {
  QyGDAL gdal;
  if (!gdal.Locate()) return 0;
  // The source goes to the tool as an absolute path, so that no name can
  // pass for one of its options.
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(plat::ToUtf8(path), error);
  if (error || !std::filesystem::is_regular_file(absolute, error)) return 0;
  const std::u16string scratch = QyMakeUniquePath(QySplitPath(path).Name(), u".tif");
  if (scratch.empty()) return 0;
  gdal.ToPixelInterleaved(plat::FromUtf8(absolute.string()), scratch, QyGDAL::kCapture);
  TiffClearMessages();
  const int read = gdal.GetExitCode() == 0 ? OrvWTiffLoadImage(scratch, image, info, 0, progress, facts) : 0;
  QyDeleteFile(scratch, 0);
  return read;
}

}  // namespace

int OrvImage::ApplyKitGeoTiff(GeoTiffReadInfo& info, int width, int height) {
  CoordInfo system;
  system.SetBlock(GetBlock());
  const int g = info.ToCoordInfo(system, width, height);
  if (g == 0) return 0;
  SetBlock(system.GetBlock());
  // Free corners carry the turn themselves.
  if (system.GetBlock().Rotated != 1) SetRotation(info.GetRotation());
  SetGeoTiffOption(1);
  if (!info.Citation.empty()) SetParam(u"GTCitationGeoKey", info.Citation.c_str());
  return 1 | (g & 2) | (g & 4) | (g & 8);
}

PackedDib* OrvImage::LoadWaveletRoute(const std::u16string& path, QyProgress* progress, OrvLoadRoute* route) {
  QyCodecInfo info;
  int code = 0;
  PackedDib* dib = QyCodecLoad(path.c_str(), &info, &code, progress);
  if (dib == nullptr) return nullptr;
  // The information record places the picture; then the side files.
  EcwInfoRecord record;
  std::memcpy(&record, &info, sizeof record);
  if (record.Width > 0) route->geoFlags = ApplyWaveletInfo(record);
  route->sideFiles = true;
  return dib;
}

PackedDib* OrvImage::LoadTiffRoute(const std::u16string& path, QyProgress* progress, OrvLoadRoute* route) {
  if (UseLibTiff() == 0) {
    // The image kit's reader first; the compressions it leaves to others go
    // to the imaging component, then to GDI+.
    ImageKitDesc desc;
    int compression = m_tiffCompression, resolution = 72;
    GeoTiffReadInfo info;
    const int kit = TiffLoadImageInto(path, &desc, nullptr, &compression, &resolution, kTiffFirstPage, &info);
    if (kit == kTiffNeedsOtherDecoder) {
      QyWIC wic;
      int code = 0;
      PackedDib* dib = wic.LoadFile(path, &code);
      if (!dib) dib = GdiPicture(path);
      if (dib) {
        m_cmyk = wic.LastIsCmyk ? 1 : 0;
        m_compress = kWicCmykCompress;
        route->geoFlags = ApplyKitGeoTiff(info, dib->biWidth, std::abs(dib->biHeight));
        route->sideFiles = route->geoFlags == 0;
        return dib;
      }
      if (code != kWicCannotOpen) return nullptr;
    } else if (kit == kTiffOk && desc.Dib) {
      m_cmyk = (compression & kTiffCompressCmyk) ? 1 : 0;
      m_tiffCompression = compression & ~kTiffCompressCmyk;
      if (resolution > 0) route->resolution = resolution;
      if (!info.PageName.empty()) route->title = info.PageName;
      route->geoFlags = ApplyKitGeoTiff(info, desc.Dib->biWidth, std::abs(desc.Dib->biHeight));
      if (route->geoFlags == 0) {
        Block().Type = kCoordPaper;
        route->sideFiles = true;
      }
      return desc.Dib;
    }
  }
  // The page reader, and once more through GDAL when libtiff's messages ask
  // for it. The page's title, resolution, placement, compression and
  // parameters land in this image; its picture goes to the caller.
  TiffClearMessages();
  GeoTiffReadInfo info;
  OrvWTiffReadFacts facts;
  int read = OrvWTiffLoadImage(path, this, &info, 0, progress, &facts);
  std::u16string messages = read ? std::u16string() : TiffGetMessages();
  if (!read && messages.find(kTiffGdalMarker) != std::u16string::npos) {
    read = ReadThroughGdal(path, this, &info, progress, &facts);
    if (!read) messages += u"\r\n" + TiffGetMessages();
  }
  if (progress && !messages.empty()) progress->SetLabel1((path + u" " + messages).c_str());
  route->readError = facts.readError;
  if (!read) return nullptr;
  route->resolution = GetResolutionDpi();
  if (!info.PageName.empty()) route->title = GetTitle();
  route->geoFlags = facts.placement & (kWTiffGeoPlaced | kWTiffGeoDatum | kWTiffGeoSystem | kWTiffGeoScale);
  if (route->geoFlags) {
    SetGeoTiffOption(1);
    PlaceOwnProjectionInDegrees(info, this);
  } else {
    route->sideFiles = true;
  }
  StorePhotoTags(path, OrvPhotoSource::kTiffFile, this);
  return ExchangeDib(nullptr);
}

PackedDib* OrvImage::LoadJpegRoute(const std::u16string& path, int options, QyProgress* progress,
                                   OrvLoadRoute* route) {
  PackedDib* dib = nullptr;
  int density = 0;     // the JFIF density libjpeg read
  int kitDpi = 0;      // the image kit's resolution
  int kitMode = -1;    // the image kit's coding of the file, -1 when its picture is not taken
  bool decoded = false;
  auto libjpeg = [&](int* densityOut) -> PackedDib* {
    std::unique_ptr<OrvImage> read(LoadJpegWithLibjpeg(path, densityOut, progress));
    if (!read || !read->GetDib()) return nullptr;
    // Four components are CMYK: their colours, not the inks, become the picture.
    if (read->GetDib()->biBitCount == 32) {
      read->SetCmyk(1);
      std::unique_ptr<OrvImage> colours(read->ConvertCmykTo24Bit(nullptr));
      if (colours && colours->GetDib()) return colours->ExchangeDib(nullptr);
    }
    return read->ExchangeDib(nullptr);
  };
  auto kit = [&]() -> PackedDib* {
    JpegReadResult jpeg;
    PackedDib* read = JpegReadDib(path, &jpeg);
    if (read) {
      kitDpi = jpeg.density;
      kitMode = jpeg.mode;
    } else route->readError = jpeg.error;
    return read;
  };
  if (Setting(u"JpegByGDIP", 0) != 0) dib = GdiPicture(path);
  if (!dib) {
    const int order = Setting(u"JpegByWIC", 2);
    if (order >= 2) {
      dib = libjpeg(&density);
      if (!dib) dib = kit();
    } else if (order == 1) {
      QyWIC wic;
      int code = 0;
      dib = wic.LoadFile(path, &code);
      if (!dib) dib = libjpeg(&density);
    } else {
      dib = kit();
      // libjpeg reads the file as well; its picture, when it gives one, wins.
      if (PackedDib* again = libjpeg(nullptr)) {
        QyDibFree(dib);
        dib = again;
        kitDpi = 0;
        kitMode = -1;
      }
    }
  }
  decoded = dib != nullptr;
  if (decoded) {
    m_compress = 1;
    route->resolution = density > 0 ? density : kitDpi;
    if (density <= 0 && kitMode >= 0) SetJpegMode(kitMode);
    if (!(options & 4)) {
      dib = TurnToOrientation(dib, JpegFileOrientation(path));
      StorePhotoTags(path, OrvPhotoSource::kJpegFile, this);
    }
    route->sideFiles = true;
    StoreToolTags(path, this);
    return dib;
  }
  // The imaging component, then GDI+; a file the decoders found cut or
  // damaged is not handed to GDI+, whose reader pads what is missing.
  QyWIC wic;
  int code = 0;
  dib = wic.LoadFile(path, &code);
  if (!dib && route->readError == 0) dib = GdiPicture(path);
  if (!dib) return nullptr;
  m_cmyk = wic.LastIsCmyk ? 1 : 0;
  StorePhotoTags(path, OrvPhotoSource::kImagingComponent, this);
  m_compress = 1;
  route->sideFiles = true;
  StoreToolTags(path, this);
  return dib;
}

PackedDib* OrvImage::LoadPngRoute(const std::u16string& path, QyProgress* progress, OrvLoadRoute* route) {
  BITMAPINFOHEADER header{};
  m_compress = 0;
  route->sideFiles = true;
  // Deep samples through libpng itself.
  if (Setting(u"LibPNG", 1) != 0 && ReadPngHeader(path, &header) && header.biBitCount > 32) {
    uint32_t value = 0;
    if (PackedDib* dib = LoadPngWithLibpng(path, &value, progress)) {
      if (value & 0x80000000u) {
        m_transparent = 1;
        m_transparentColor = value & 0xFFFFFF;
      }
      return dib;
    }
  }
  PngReadResult png;
  PackedDib* dib = PngReadDib(path, &png);
  route->readError = png.error;
  if (!dib) return nullptr;
  if (png.transparent) {
    m_transparent = 1;
    m_transparentColor = png.transparentColor;
  }
  route->resolution = png.resolution;
  return dib;
}
