#include "raster/orv_image.h"

#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/orv_error_codes.h"
#include "graphics/packed_dib_zeroed.h"
#include "core/orv_le.h"
#include "core/orv_object_registry.h"
#include "core/orv_read_edge.h"
#include "foundation/qy_file.h"
#include "foundation/qy_file_times.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_gdi.h"
#include "foundation/qy_folder.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_ui_language.h"
#include "platform/plat_file.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"
#include "crs/shp_prj.h"
#include "raster/orv_geotiff.h"
#include "raster/orv_image_bmp.h"
#include "raster/orv_image_gif.h"
#include "raster/orv_image_jpeg.h"
#include "raster/orv_image_pcx_tga.h"
#include "raster/orv_image_png.h"
#include "raster/orv_image_tiff.h"
#include "raster/orv_image_webp.h"
#include "raster/orv_photo_tags.h"
#include "raster/orv_wtiff.h"
#include "raster/tiff_messages.h"
#include "raster/orv_picture_limits.h"
#include "raster/quad_mapping.h"
#include "raster/tiff_save_dib_geo.h"
#include "raster/qy_gdal.h"
#include "raster/orv_image_load_routes.h"
#include "raster/qy_wic.h"
#include "foundation/qy_temp_name.h"

namespace {

OrvObjectRegistry<OrvImage>& Registry() {
  static OrvObjectRegistry<OrvImage> registry;
  return registry;
}

OrvBase* CreateImage() { return new OrvImage(); }

uint64_t FileBytes(const std::u16string& path) {
  std::error_code ignored;
  const auto size = std::filesystem::file_size(plat::ToUtf8(path), ignored);
  return ignored ? 0 : static_cast<uint64_t>(size);
}

// The image as one page of a TIFF through the GeoTIFF layer object, with
// the standard codes of its system: 1 when the page was written and the
// file closed. The layer object puts a two-colour picture's brighter colour
// first; a copy takes that turn, so the saved image keeps its picture.
int WriteThroughGeoTiffLayer(const std::u16string& path, OrvImage& image, int openFlags, int writeFlags) {
  std::unique_ptr<OrvImage> copy(image.GetBitCount() == 1 ? image.Duplicate(1) : nullptr);
  OrvImage& page = copy ? *copy : image;
  OrvWTiff file;
  if (!file.OpenForWrite(path, openFlags)) return 0;
  file.SetSampleFormat(page.GetDeepSampleMode());
  const int written = file.WriteGeoTiff(&page, 0, 0, writeFlags);
  const int closed = file.Close();
  return written == 1 && closed == 1 ? 1 : 0;
}

// JPEG 2000 through an installed GDAL: the picture as a BigTIFF beside the
// target, converted by gdal_translate. Only a converter that ran to a clean
// end and left a file counts as a success.
int WriteJpeg2000(const std::u16string& target, OrvImage& image) {
  QyGDAL gdal;
  if (!gdal.IsReady()) return 0;
  const QySplitPath parts(target);
  const std::u16string geoTiff = QyMakeUniqueName(parts.Drive() + parts.Folder(), parts.Name(), u".tif");
  if (geoTiff.empty() ||
      !WriteThroughGeoTiffLayer(geoTiff, image, OrvWTiff::kWriteBigTiff, 0)) {
    if (!geoTiff.empty()) QyDeleteFile(geoTiff, 0);
    return 0;
  }
  TiffClearMessages();
  const int started = gdal.ToJpeg2000(geoTiff, target, QyGDAL::kCapture, u"");
  QyDeleteFile(geoTiff, 0);
  return started == 1 && gdal.GetExitCode() == 0 && FileBytes(target) > 0 ? 1 : 0;
}

// The status word of a load from the program's own image files.
constexpr int kOwnImageFile = 0xF000;
constexpr int kHdPhotoHeicStorageCompression = 7;  // how HD Photo and HEIC pictures are stored

// A copy of an indexed picture that came without a colour table, with the
// 2^bits grey entries its depth implies inserted before the rows; null when
// the copy cannot be had.
PackedDib* WithGreyTable(const PackedDib* dib) {
  const int bits = dib->biBitCount;
  const int entries = 1 << bits;
  const uint64_t rowBytes = static_cast<uint64_t>(std::abs(static_cast<int64_t>(dib->biHeight))) * QyDibHeaderStride(*dib);
  PackedDib* copy = QyDibAlloc(static_cast<size_t>(kDibHeaderSize + 4ull * entries + rowBytes));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, dib, kDibHeaderSize);
  copy->biClrUsed = static_cast<uint32_t>(entries);
  uint8_t* table = QyDibColorTable(copy);
  for (int i = 0; i < entries; ++i) {
    const uint8_t grey = static_cast<uint8_t>(i * 255 / (entries - 1));
    table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = grey;
    table[4 * i + 3] = 0;
  }
  std::memcpy(QyDibBits(copy), QyDibBits(dib), static_cast<size_t>(rowBytes));
  return copy;
}

bool ExtIs(const std::u16string& ext, const char16_t* want) { return plat::EqualIgnoreCase(ext, want); }
bool IsJpegName(const std::u16string& ext) { return ExtIs(ext, u".jpg") || ExtIs(ext, u".jpeg") || ExtIs(ext, u".jps"); }

}  // namespace

uint64_t DibTotalSize(const PackedDib* dib) {
  if (dib == nullptr || dib->biSize != kDibHeaderSize) return 0;
  const uint64_t rows = static_cast<uint64_t>(std::abs(static_cast<int64_t>(dib->biHeight)));
  return kDibHeaderSize + 4ull * dib->biClrUsed + rows * QyDibHeaderStride(*dib);
}

PackedDib* OrvAllocDib(int width, int height, int bits, int colours, int spareRows) {
  if (width <= 0 || height <= 0 || colours < 0 || colours > 256) return nullptr;
  const uint64_t stride = QyDibStride(static_cast<uint64_t>(width) * static_cast<uint64_t>(bits));
  const uint64_t image = stride * static_cast<uint64_t>(height);
  if (image > 0xC0000000ull) return nullptr;
  const uint64_t bytes = kDibHeaderSize + 4ull * static_cast<uint64_t>(colours) + image +
                         stride * static_cast<uint64_t>(spareRows < 0 ? 0 : spareRows);
  PackedDib* dib = QyDibAllocZeroed(static_cast<size_t>(bytes));
  if (dib == nullptr) return nullptr;
  dib->biSize = kDibHeaderSize;
  dib->biWidth = width;
  dib->biHeight = height;
  dib->biPlanes = 1;
  dib->biBitCount = static_cast<uint16_t>(bits);
  dib->biSizeImage = static_cast<uint32_t>(image);
  dib->biClrUsed = static_cast<uint32_t>(colours);
  return dib;
}

OrvImage* OrvFindImageById(int id) { return Registry().Find(id); }

const OrvRuntimeClass OrvImage::kRuntimeClass = {"OrvImage", &CreateImage};

const OrvRuntimeClass* OrvImage::GetRuntimeClass() const { return &kRuntimeClass; }

OrvImage::OrvImage() : m_points(4) {
  // The auxiliary record's defaults: 15.0 after the four integer points and
  // the point (210, 210, 0) behind it.
  orv_le::PutF64(m_aux + 64, 15.0);
  orv_le::PutF64(m_aux + 72, 210.0);
  orv_le::PutF64(m_aux + 80, 210.0);
  CoordBlock defaults{};
  GetDefaultCoordBlock(&defaults);
  if (defaults.Type >= 1 && defaults.Type <= 3) {
    SetBlock(defaults);
    Recompute();
  }
  m_objectId = Registry().Register(this);
  const std::string digits = std::to_string(m_objectId);
  m_title = (QyIsJapaneseUi() ? u"ビットマップ-" : u"Bitmap-") + std::u16string(digits.begin(), digits.end());
}

OrvImage::~OrvImage() {
  Registry().Unregister(m_objectId, this);
  QyDibFree(m_dib);
  QyDibFree(m_companion);
}

PackedDib* OrvImage::SetCompanionDib(PackedDib* dib) {
  PackedDib* previous = m_companion;
  m_companion = dib;
  return previous;
}

bool OrvImage::IsLive(const OrvImage* image) { return image != nullptr && Registry().Find(image->m_objectId) == image; }

void OrvImage::SetObjectId(int id) {
  if (id == m_objectId) return;
  Registry().ChangeId(m_objectId, id, this);
  OrvBase::SetObjectId(id);
}

int OrvImage::GetHeight() const { return m_dib ? std::abs(m_dib->biHeight) : 0; }

PackedDib* OrvImage::SetDib(PackedDib* dib) {
  PackedDib* previous = m_dib;
  m_dib = dib;
  if (dib && dib->biXPelsPerMeter > 0) m_resolution = OrvPelsPerMetreToDpi(dib->biXPelsPerMeter);
  Refresh(1, 1);
  return previous;
}

int OrvImage::Refresh(int resetExtent, int level) {
  if (m_dib) {
    const int bits = m_dib->biBitCount;
    // An indexed picture without a colour table gets the grey table its depth
    // implies: the count alone would make every reader of the table read the
    // rows (and past the block) as colours.
    if (m_dib->biClrUsed == 0 && bits <= 8) {
      if (PackedDib* complete = WithGreyTable(m_dib)) {
        QyDibFree(m_dib);
        m_dib = complete;
      }
    }
    // 16-bit and bit-field pictures become 24-bit ones by their colour
    // layouts (5-5-5, or the three masks behind the header).
    if (level != 0 && (bits == 16 || (bits == 32 && m_dib->biCompression != 0))) {
      if (m_dib->biCompression == 3) m_dib->biClrUsed = 3;
      if (PackedDib* expanded = QyDibTo24Bit(m_dib, 0)) {
        expanded->biCompression = 0;
        QyDibFree(m_dib);
        m_dib = expanded;
      }
    } else if (bits == 32 && m_dib->biCompression == 0 && level > 1) {
      if (PackedDib* reduced = QyDibTo24Bit(m_dib, 0)) {
        QyDibFree(m_dib);
        m_dib = reduced;
      }
    }
  }
  if (resetExtent) InvalidateExtentCache();
  else Recompute();
  if (m_dib) {
    const int now = m_dib->biBitCount;
    if ((now == 4 || now == 8 || now == 24) && (m_tiffCompression < 0 || m_tiffCompression > 2)) m_tiffCompression = 0;
  }
  m_quad.reset();
  return GetDeepSampleMode();
}

void OrvImage::SetResolution(int dpi) {
  m_resolution = dpi;
  if (dpi > 0 && m_dib) m_dib->biXPelsPerMeter = m_dib->biYPelsPerMeter = OrvDpiToPelsPerMetre(dpi);
  m_extentValid = false;
}

int OrvImage::OpenFile(const std::u16string& path, int* code, QyProgress* progress) {
  return LoadFileByType(path, code, 0, progress);
}

int OrvImage::LoadFileByType(const std::u16string& path, int* status, int options, QyProgress* progress) {
  OrvSetCode(status, 0);
  const QySplitPath parts(path);
  // The program's own forms: the block file and the XML file.
  if (ExtIs(parts.Ext(), u".nai") || ExtIs(parts.Ext(), u".pei") || ExtIs(parts.Ext(), u".naiex")) {
    const int read = ExtIs(parts.Ext(), u".naiex") ? ReadXmlPath(path, 0, 0, nullptr) && GetDib() != nullptr
                                                   : OrvBase::OpenFile(path, status, progress);
    if (read) OrvSetCode(status, kOwnImageFile);
    return read ? 1 : 0;
  }
  std::unique_ptr<QyFile> file(QyOpenFile(path, 0));
  if (!file) {
    OrvSetCode(status, kOrvErrorFileNotFound);
    return 0;
  }
  if (parts.Ext().empty()) {
    OrvSetCode(status, kOrvErrorUnsupportedImage);
    return 0;
  }
  PackedDib* result = nullptr;
  OrvLoadRoute route;
  route.title = parts.Name();
  const std::u16string& ext = parts.Ext();
  if (ExtIs(ext, u".bmp") || ExtIs(ext, u".dib")) {
    int bmpStatus = 0;
    result = OrvImageFromBmpFile(file.get(), &bmpStatus, progress);
    OrvSetCode(status, bmpStatus);
    // A form the direct reader does not take (another header size or
    // compression) goes to the image kit's reader. A short file, a picture
    // over the cap or a cancelled read stops here: that reader would fill
    // lost rows with nothing.
    if (!result && bmpStatus == kOrvErrorMalformed) {
      const int kit = ImageKitLoadBmpFile(path, &result);
      if (kit != 0) {
        OrvSetCode(status, kit == kImageKitUnknownFormat ? kOrvErrorUnsupportedImage : ImageKitErrorToCode(kit));
        return 0;
      }
      OrvSetCode(status, 0);
    }
    if (!result) return 0;
    if (result->biXPelsPerMeter > 0) route.resolution = OrvPelsPerMetreToDpi(result->biXPelsPerMeter);
    route.sideFiles = true;
  }
  file.reset();
  if (result) {
  } else if (ExtIs(ext, u".png") || ExtIs(ext, u".pns")) {
    result = LoadPngRoute(path, progress, &route);
  } else if (ExtIs(ext, u".tif") || ExtIs(ext, u".tiff")) {
    result = LoadTiffRoute(path, progress, &route);
  } else if (ExtIs(ext, u".gif")) {
    GifReadResult gif;
    result = GifReadDib(path, &gif);
    route.readError = gif.error;
    if (result) {
      m_transparent = gif.transparent;
      if (gif.transparent) m_transparentColor = gif.transparentColor;
    }
  } else if (ExtIs(ext, u".webp")) {
    WebpReadResult webp;
    result = WebpReadDib(path, &webp);
    route.readError = webp.error;
    route.sideFiles = result != nullptr;
  } else if (ExtIs(ext, u".pcx") || ExtIs(ext, u".tga")) {
    SimpleImageReadResult read;
    result = ExtIs(ext, u".pcx") ? PcxReadDib(path, &read) : TgaReadDib(path, &read);
    route.readError = read.error;
    route.resolution = read.resolution;
  } else if (ExtIs(ext, u".ecw") || ExtIs(ext, u".jp2") || ExtIs(ext, u".j2k")) {
    // Through the outside codec; a picture it cannot decode fails without a
    // code.
    if ((result = LoadWaveletRoute(path, progress, &route)) == nullptr) return 0;
  } else if (ExtIs(ext, u".sid")) {
    // No decoder of these exists here: the load fails without a code.
    return 0;
  } else if (ExtIs(ext, u".hdp") || ExtIs(ext, u".heic")) {
    // Through the imaging component; a picture it cannot decode fails
    // without a code.
    QyWIC wic;
    int code = 0;
    if ((result = wic.LoadFile(path, &code)) == nullptr) return 0;
    m_cmyk = wic.LastIsCmyk ? 1 : 0;
    m_compress = kHdPhotoHeicStorageCompression;
    route.sideFiles = true;
  } else if (ExtIs(ext, u".mpo")) {
    // A file without a decodable picture fails without a code; no side
    // files are looked up for it.
    if ((result = LoadMpoRoute(path)) == nullptr) return 0;
  } else if (ExtIs(ext, u".jpg") || ExtIs(ext, u".jpeg") || ExtIs(ext, u".jps")) {
    result = LoadJpegRoute(path, options, progress, &route);
  } else if (ExtIs(ext, u".pdf")) {
    // A page that cannot be rasterised fails without a code.
    if ((result = LoadPdfRoute(path, &route)) == nullptr) return 0;
  }
  if (result == nullptr && !ExtIs(ext, u".wnai")) {
    // The common fallback: the imaging component by path.
    QyWIC wic;
    int code = 0;
    if ((result = wic.LoadFile(path, &code)) != nullptr) {
      m_cmyk = wic.LastIsCmyk ? 1 : 0;
      route.sideFiles = true;
    }
  }
  if (result == nullptr) {
    // A picture refused for its size or damage keeps its code; nothing
    // decoded at all is 1009.
    OrvSetCode(status, route.readError == kOrvErrorNoMemory || route.readError == kOrvErrorShortRead ? route.readError
                                                                                       : kOrvErrorUnsupportedImage);
    return 0;
  }
  // A PDF page is not tied to its file: the image has no path.
  const std::u16string kept = ExtIs(ext, u".pdf") ? std::u16string() : path;
  SetWatchedFile(kept.c_str());
  SetPathName(kept.c_str());
  QyDibFree(m_dib);
  m_dib = result;
  if (route.resolution > 0) {
    SetResolution(route.resolution);
    if (!route.geoFlags) SetPaperFromResolution(route.resolution);
  } else if (m_resolution > 0 && m_dib->biXPelsPerMeter <= 0) {
    SetResolution(m_resolution);
  }
  if (route.sideFiles) {
    const bool worldFile = ReadWorldFile(path, this, 0) != 0;
    if (worldFile || ApplyMapInfoTab(path, nullptr, this)) route.geoFlags |= kGeoPosition;
    // The projection file of the same name: the system known, with an
    // answer of 2 the datum too. The world-file reader has put its system
    // (and any corners it turns into degrees) into the block already.
    ShpPrj prj;
    CoordInfo info;
    info.SetBlock(GetBlock());
    const int answer = prj.ReadPrjFile(parts.Drive() + parts.Folder() + parts.Name() + u".prj", &info);
    if (answer > 0) {
      if (!worldFile) SetBlock(info.GetBlock());
      route.geoFlags |= kGeoSystem | (answer == 2 ? kGeoDatum : 0);
    }
  }
  // Nothing known: the file's name as a map-sheet code (when the setting
  // allows it).
  if ((route.geoFlags & (kGeoPosition | kGeoDatum | kGeoSystem)) == 0 && CoordFromFileName(path, this)) {
    route.geoFlags |= kGeoPosition | kGeoSystem;
  }
  SetTitle(route.title.c_str());
  Refresh(1, (options & 1) ? 1 : 0);
  ClearModified();
  if (status) {
    *status = (route.geoFlags & 1 ? 0x1000 : 0) | (route.geoFlags & 2 ? 0x2000 : 0) | (route.geoFlags & 4 ? 0x4000 : 0) |
              (route.geoFlags & 8 ? 0x8000 : 0);
  }
  return 1;
}

PackedDib* OrvImage::TurnToOrientation(PackedDib* dib, int orientation) {
  // EXIF orientation: the turns (rotation modes) that show the picture upright.
  static constexpr int kTurns[9][2] = {{-1, -1}, {-1, -1}, {4, -1}, {2, -1}, {3, -1}, {0, 4}, {0, -1}, {1, 4}, {1, -1}};
  if (orientation < 2 || orientation > 8) return dib;
  OrvImage work;
  work.ExchangeDib(dib);
  for (int mode : kTurns[orientation]) {
    if (mode < 0) break;
    std::unique_ptr<OrvImage> turned(work.RotateFlipCopy(mode, nullptr, nullptr));
    if (!turned) break;  // no memory for the turn: the picture stays as stored
    QyDibFree(work.ExchangeDib(turned->ExchangeDib(nullptr)));
  }
  return work.ExchangeDib(nullptr);
}

void OrvImage::SetPaperFromResolution(int dpi) {
  // The picture's size, else the stored header's (a header read alone).
  BITMAPINFOHEADER header;
  if (dpi <= 0 || !GetHeader(&header)) return;
  CoordBlock block = GetBlock();
  block.Type = kCoordPaper;
  block.PaperWidth = header.biWidth / static_cast<double>(dpi) * 25.4;
  block.PaperHeight = std::abs(header.biHeight) / static_cast<double>(dpi) * 25.4;
  block.PaperResolution = block.PaperResolutionY = dpi / 25.4;
  SetBlock(block);
}

// TIFF through the GeoTIFF layer object (the setting "LibTIFF", big files
// and JPEG) or through the image kit's own writer, which keeps its fixed
// layout.
int OrvImage::SaveTiff(const std::u16string& temporary) {
  if (UseLibTiff() != 0 || m_bigTiff || m_tiffCompression == 6) {
    const int flags = QyGetProfileInt(u"SystemEnvMgr", u"NoGeoTiff", 0) > 0 ? OrvWTiff::kWriteNoGeoTiff : 0;
    return WriteThroughGeoTiffLayer(temporary, *this, m_bigTiff ? OrvWTiff::kWriteBigTiff : 0, flags);
  }
  // A negative code asks for the usual choice: T.6 for two colours, LZW where
  // it applies, none for 16 bits.
  int kind = m_tiffCompression;
  if (kind < 0) kind = m_dib->biBitCount == 1 ? kTiffCompressCcittT6 : m_dib->biBitCount == 16 ? 0 : kTiffCompressLzw;
  if (m_cmyk) kind |= kTiffCompressCmyk;
  CoordInfo coord;
  coord.SetBlock(GetBlock());
  const std::u16string citation = GetParam(u"GTCitationGeoKey", u"");
  return TiffSaveDibGeo(temporary, m_dib, nullptr, kind, GetResolutionDpi(), kTiffFirstPage, &coord,
                        m_geoTiffOption, citation.c_str(), GetTitle().c_str()) == kTiffOk;
}

int OrvImage::SaveFile(const std::u16string& path, int* code, QyProgress* progress) {
  if (path.empty()) {
    OrvSetCode(code, kOrvErrorNotCreatable);
    return 0;
  }
  // The object's own lock on its file is let go, so that the old file can
  // be replaced; its mode is taken again after the save.
  const int lockMode = GetLockModeValue();
  m_lockFile.reset();
  const QySplitPath parts(path);
  const std::u16string& ext = parts.Ext();
  if (ExtIs(ext, u".naiex")) return SaveXmlFile(path, code, 0, 0);
  const std::u16string temporary = parts.Drive() + parts.Folder() + parts.Name() + u"-" + ext;
  // The temporary file is made afresh: whatever stands under its name (a
  // link planted there, say) is removed first, never written through.
  plat::DeleteFile(temporary);
  std::unique_ptr<QyFile> out(QyCreateOutputFile(temporary));
  if (!out) {
    OrvSetCode(code, kOrvErrorNotCreatable);
    LockFile(lockMode);
    return 0;
  }
  if (progress) progress->SetText(path.c_str());
  // The block, BMP, MrSID, ECW, HD Photo/HEIC, PDF and WebP writers leave
  // their own status when they fail; the others give 1003.
  bool ownStatus = true;
  int written = 0;
  if (ExtIs(ext, u".nai")) {
    written = SaveBinary(out.get(), code, progress);
  } else if (ExtIs(ext, u".bmp")) {
    written = m_dib ? WriteBmp(out.get(), code, progress) : 0;
  } else if (ExtIs(ext, u".sid") || ExtIs(ext, u".ecw")) {
    // Neither is written here.
  } else {
    // The writers below write by name.
    out->Close();
    out.reset();
    if (!m_dib) {
      ownStatus = false;
    } else if (ExtIs(ext, u".hdp") || ExtIs(ext, u".heic")) {
      // Through the imaging component, at the JPEG quality.
      QyWIC wic;
      written = wic.SaveDibToFile(m_dib, temporary, GetJpegQuality() / 100.0, code);
    } else if (ExtIs(ext, u".webp")) {
      written = WebpWriteImage(temporary, *this);
    } else if (ExtIs(ext, u".pdf")) {
      written = SavePdf(temporary);
    } else {
      ownStatus = false;
      if (ExtIs(ext, u".png") || ExtIs(ext, u".pns")) {
        written = PngWriteImage(temporary, *this);
      } else if (ExtIs(ext, u".tif") || ExtIs(ext, u".tiff")) {
        written = SaveTiff(temporary);
      } else if (IsJpegName(ext)) {
        written = JpegWriteImage(temporary, *this);
        // A photo saved again keeps its position, times and copyright.
        const bool tagged = !GetParam(u"GPS-POS", u"").empty() || !GetParam(u"MeasureDateTime", u"").empty() ||
                            !GetParam(u"CopyRight", u"").empty();
        if (written && tagged)
          if (OrvPhotoTagReader* reader = GetOrvPhotoTagReader()) reader->WritePhotoTags(temporary, *this);
      } else if (ExtIs(ext, u".jp2") || ExtIs(ext, u".j2k")) {
        written = WriteJpeg2000(temporary, *this);
      } else if (ExtIs(ext, u".gif")) {
        written = GifWriteImage(temporary, *this);
      } else if (ExtIs(ext, u".pcx")) {
        written = PcxWriteImage(temporary, *this);
      } else if (ExtIs(ext, u".tga")) {
        written = TgaWriteImage(temporary, *this);
      }
    }
  }
  if (out) out->Close();
  out.reset();
  if (!written) {
    QyDeleteFile(temporary, 0);
    if (!ownStatus) OrvSetCode(code, kOrvErrorMalformed);
    LockFile(lockMode);
    return 0;
  }
  // The new file replaces the old one in one rename: the old file stays
  // whole until the new one is complete.
  LockFile(0);
  if (!QyMoveFile(temporary, path)) {
    OrvSetCode(code, kOrvErrorWriteFailed);
    SetLockModeValue(lockMode);
    LockFile(lockMode);
    return 0;
  }
  SetModified(0);
  SetPathName(path.c_str());
  QyTouchFile(path);
  SetWatchedFile(path.c_str());
  // A photo saved again keeps its panorama tags, when "JpegInfoEx" asks
  // for the metadata tool.
  if (IsJpegName(ext) && QyGetProfileInt(u"SystemEnvMgr", u"JpegInfoEx", 0) > 0)
    if (OrvPhotoTagReader* reader = GetOrvPhotoTagReader()) reader->WriteToolTags(path, *this);
  SetLockModeValue(lockMode);
  LockFile(lockMode);
  return 1;
}
