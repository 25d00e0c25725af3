// OrvImage: the header and place of an image file without its pixels, and
// the place read from the file's name.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

#include "foundation/qy_file.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"
#include "raster/gdal_raster_info.h"
#include "raster/orv_image.h"
#include "raster/orv_wimage.h"
#include "raster/orv_image_bmp.h"
#include "raster/orv_image_tiff.h"
#include "raster/orv_wtiff.h"
#include "raster/pdf_registration.h"

namespace {

constexpr int kGeoPositionFlag = 1, kGeoDatumFlag = 2, kGeoSystemFlag = 4, kGeoScaleFlag = 8;
constexpr int kGeoResolutionFlag = 0x10;
// Sets every flag bit, so a file of this kind is not placed from its name afterwards.
constexpr int kGeoOwnFile = 255;
constexpr int kPlacedFlags = kGeoPositionFlag | kGeoDatumFlag | kGeoSystemFlag;

bool ExtIs(const std::u16string& ext, const char16_t* want) { return plat::EqualIgnoreCase(ext, want); }

// The size and component count of a JPEG from its frame header (the first
// start-of-frame marker), read without decoding.
bool JpegFrameSize(const std::u16string& path, int* width, int* height, int* components) {
  std::ifstream in(plat::ToUtf8(path), std::ios::binary);
  auto byte = [&in]() { return in.get(); };
  if (byte() != 0xFF || byte() != 0xD8) return false;
  while (in) {
    int marker = byte();
    if (marker != 0xFF) return false;
    // A marker may be preceded by any number of 0xFF fill bytes; the loop ends on the marker code
    // itself, or on -1 at the end of the file.
    while ((marker = byte()) == 0xFF) {
    }
    // End of file, end of image or start of scan: no frame header can follow that would give the
    // size.
    if (marker < 0 || marker == 0xD9 || marker == 0xDA) return false;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    const int length = byte() << 8 | byte();
    if (length < 2) return false;
    // C4, C8 and CC lie within the range of the frame markers but are not frames: Huffman tables,
    // a reserved code and arithmetic coding conditions.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (!frame) {
      // The length counts its own two bytes, which are already read: a segment of length 16 has 14
      // bytes left to pass over.
      in.seekg(length - 2, std::ios::cur);
      continue;
    }
    byte();  // sample precision
    *height = byte() << 8 | byte();
    *width = byte() << 8 | byte();
    *components = byte();
    // A file cut off inside the frame header fails here through the stream state.
    return in.good() && *width > 0 && *height > 0;
  }
  return false;
}

// The fields not set stay zero, which for the compression means plain uncompressed RGB.
BITMAPINFOHEADER HeaderOfSize(int width, int height, int bits) {
  BITMAPINFOHEADER header{};
  header.biSize = kDibHeaderSize;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<uint16_t>(bits);
  return header;
}

}  // namespace

int OrvImage::CoordFromFileName(const std::u16string& path, OrvImage* image) {
  // The setting counts as 1 when absent, so names are used only where it is explicitly 0.
  if (!image || QyGetProfileInt(u"SystemEnvMgr", u"NoCoordFromName", 1) != 0) return 0;
  const QySplitPath parts(path);
  const std::u16string name = parts.Name();
  return name.empty() ? 0 : image->SetFromMapSheetCode(name.c_str());
}

int OrvImage::ApplyWaveletInfo(const EcwInfoRecord& info) {
  CoordBlock block = GetBlock();
  const int placed = EcwInfoToCoordBlock(info, &block);
  SetBlock(block);
  SetWaveletRatio(info.CompressionRatio);
  // The reader's bits 2 and 4 change places on the way to the flags: 5 (position and datum)
  // becomes 1 | 2 = 3.
  return (placed & 1 ? kGeoPositionFlag : 0) | (placed & 4 ? kGeoDatumFlag : 0) | (placed & 2 ? kGeoSystemFlag : 0);
}

// Each branch fills the stored header and, where the format has one, the place; sideFiles stays
// true while a world file or .tab may still supply it. A return of 0 leaves header and status
// unwritten, though the image itself may already be changed.
int OrvImage::ReadGeoInfo(const std::u16string& path, BITMAPINFOHEADER* header, int* status) {
  const QySplitPath parts(path);
  const std::u16string ext = parts.Ext();
  int flags = 0;
  bool sideFiles = true;
  if (ExtIs(ext, u".nai")) {
    std::unique_ptr<QyFile> file(QyOpenFile(path, 0));
    if (!file || !ReadBlockInfo(file.get(), &m_storedHeader)) return 0;
    flags = kGeoOwnFile;
    sideFiles = false;
  } else if (ExtIs(ext, u".bmp")) {
    std::unique_ptr<QyFile> file(QyOpenFile(path, 0));
    if (!file || !ReadBmpInfo(file.get(), &m_storedHeader)) return 0;
  } else if (ExtIs(ext, u".ecw") || ExtIs(ext, u".jp2") || ExtIs(ext, u".j2k")) {
    EcwInfoRecord info;
    if (!EcwReadInfo(path, &info, &m_storedHeader)) return 0;
    flags |= ApplyWaveletInfo(info);
  } else if (ExtIs(ext, u".sid")) {
    double rect[4] = {};
    if (!MrSidReadInfo(path, &m_storedHeader, rect)) return 0;
    CoordBlock block = GetBlock();
    SidExtentToCoordBlock(rect, &block);
    SetBlock(block);
    flags |= kPlacedFlags;
  } else if (ExtIs(ext, u".pdf")) {
    // The page's registration; its pixels need Ghostscript and are not read.
    _FPOINT corners[4];
    int zone = 0, datum = GetBlock().JGD;
    if (!PdfReadPageGeoreference(path, corners, &zone, &datum, nullptr)) return 0;
    // The corners are entered as degrees under datum 1 and recomputed before the page's own datum
    // is set; the conversion to plane coordinates comes last because it starts from these degrees.
    SetDatum(1);
    SetCoordType(kCoordDegrees);
    SetExtentCorners(corners);
    Recompute();
    SetDatum(datum);
    // Zones 1 to 19 are those of the Japanese plane rectangular system. With any other number the
    // corners stay in degrees; after a conversion the derived values have to be computed again.
    if (zone >= 1 && zone <= 19 && ConvertDegreesToPlane(zone)) Recompute();
    flags |= kPlacedFlags;
    sideFiles = false;
  } else if (ExtIs(ext, u".wnai")) {
    // The tiled store: its header and place, no pixels.
    OrvWImage store;
    if (!store.Open(path)) return 0;
    store.GetInfoHeader(&m_storedHeader);
    SetBlock(store.GetBlock());
    SetCmyk(store.IsCmyk());
    flags = kPlacedFlags;
    sideFiles = false;
  } else if (ExtIs(ext, u".jpg") || ExtIs(ext, u".jpeg")) {
    int width = 0, height = 0, components = 0;
    if (!JpegFrameSize(path, &width, &height, &components)) return 0;
    // One component means grey at 8 bits; anything else is described as 24 bits, four-component
    // files included.
    m_storedHeader = HeaderOfSize(width, height, components == 1 ? 8 : 24);
  } else if ((ExtIs(ext, u".tif") || ExtIs(ext, u".tiff")) && UseLibTiff() != 0) {
    // The GeoTIFF layer object reads the header and georeference; a file it
    // cannot open is loaded whole.
    const int word = OrvWTiffReadGeoInfo(path, this, nullptr);
    if (word == 0) return 0;
    {
      // The low byte holds the geo flags; a separate bit says that the file has no GeoTIFF place,
      // and only then are the files beside it looked at.
      flags |= word & 0xFF;
      sideFiles = (word & kWTiffGeoNoGeoTiff) != 0;
      if (!sideFiles) SetGeoTiffOption(1);
      if (GetTiffCompression() & OrvWTiff::kCmykBit) SetCmyk(1);
      SetPathName(path.c_str());
    }
  } else if (ExtIs(ext, u".tif") || ExtIs(ext, u".tiff")) {
    TiffReadResult tiff;
    int cmyk = 0;
    if (!TiffReadInfo(path, &m_storedHeader, &tiff, &cmyk)) {
      // When the header reader fails, the whole file is loaded and the header taken from the
      // picture.
      if (!OpenFile(path, nullptr, nullptr)) return 0;
      m_storedHeader = *m_dib;
    } else {
      if (tiff.resolution > 0) {
        SetResolution(tiff.resolution);
        // Records that the resolution came from this file; the paper placement further down relies
        // on it, since m_resolution alone could be an earlier value.
        flags |= kGeoResolutionFlag;
      }
      if (!tiff.pageName.empty()) SetTitle(tiff.pageName.c_str());
      if (cmyk) SetCmyk(1);
      if (tiff.geoFlags) {
        OrvApplyTiffPlacement(this, tiff);
        // Any geo flag at all counts as a position; datum, system and scale are taken over bit by
        // bit. Flags of 6 thus give 7.
        flags |= kGeoPositionFlag | (tiff.geoFlags & (kGeoDatumFlag | kGeoSystemFlag | kGeoScaleFlag));
        sideFiles = false;
      } else {
        // Without a georeference the picture lies on paper, sized by its resolution if it has one.
        Block().Type = kCoordPaper;
        if (tiff.resolution > 0) SetPaperFromResolution(tiff.resolution);
      }
      SetPathName(path.c_str());
    }
  } else {
    if (!OpenFile(path, nullptr, nullptr)) return 0;
    m_storedHeader = *m_dib;
  }
  // The branches may have changed size and corners, so the cached extent is dropped before the
  // steps below use the image.
  InvalidateExtentCache();
  // World files and .tab read the size from the stored header when no
  // picture was read.
  if (sideFiles && (ReadWorldFile(path, this, 0) || ApplyMapInfoTab(path, nullptr, this))) flags += kGeoPositionFlag;
  // The file name is the last resort, tried while position, datum and system are all unset. The
  // sum cannot carry then: 0x10 becomes 0x15.
  if (!(flags & kPlacedFlags) && CoordFromFileName(path, this)) flags += kGeoPositionFlag | kGeoSystemFlag;
  if (!(flags & kPlacedFlags) && m_resolution > 0 && (flags & kGeoResolutionFlag) && GetBlock().Type == kCoordPaper)
    SetPaperFromResolution(m_resolution);
  if (header) *header = m_storedHeader;
  // The four low flags move up by twelve bits, so 7 becomes 0x7000. They are added to the caller's
  // word, which therefore has to be initialised.
  if (status)
    *status |= (flags & kGeoPositionFlag ? 0x1000 : 0) | (flags & kGeoDatumFlag ? 0x2000 : 0) |
               (flags & kGeoSystemFlag ? 0x4000 : 0) | (flags & kGeoScaleFlag ? 0x8000 : 0);
  return 1;
}
