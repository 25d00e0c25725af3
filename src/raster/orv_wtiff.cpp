/*
 * Opens a TIFF through libtiff and gathers what later reads need: the sizes of its directories,
 * and the header, compression, resolution and georeference of directory 0. Open fills the members
 * in a fixed order, because ReadGeoreference works from the handle, path, directory list and
 * header already stored. The small query methods answer from those members without going back to
 * the file, except IsTiled, which asks libtiff about the current directory.
 */
#include "raster/orv_wtiff.h"

#include <tiffio.h>

#include <cmath>

#include "foundation/qy_codepage.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_utf8.h"
#include "raster/orv_geotiff.h"
#include "raster/orv_image.h"
#include "raster/tiff_sample_stretch.h"
#include "raster/orv_tiff_page.h"
#include "raster/orv_wai.h"
#include "raster/orv_wtiff_errors.h"
#include "raster/orv_wtiff_level_store.h"
#include "crs/geotiff_read_info.h"

int UseLibTiff() { return QyGetProfileInt(u"SystemEnvMgr", u"LibTIFF", 1); }

OrvWTiff::OrvWTiff() = default;

OrvWTiff::~OrvWTiff() {
  if (m_tiff) TIFFClose(m_tiff);
}

int OrvWTiff::Open(const std::u16string& path) {
  // An object holds one file at a time: a second Open answers 0 and leaves the first file in
  // place.
  if (path.empty() || m_tiff != nullptr) return 0;
  if (OrvWaiIsNetworkProject(GetOwnerProject())) return 0;
  m_directories.clear();
  // Memory-mapping is off: a mapped 20,000 x 20,000 file would count whole
  // against the process while only a few tiles are read.
  TIFF* handle = OpenTiffFile(path, "rm");
  if (handle == nullptr) return 0;
  m_bigTiff = TIFFIsBigTIFF(handle) ? 1 : 0;
  m_filePath = path;
  const tdir_t count = TIFFNumberOfDirectories(handle);
  uint32_t tileWidth = 0, tileLength = 0;
  for (tdir_t i = 0; i < count; ++i) {
    if (!TIFFSetDirectory(handle, i)) break;
    OrvWTiffDirectory record;
    TIFFGetField(handle, TIFFTAG_IMAGEWIDTH, &record.width);
    TIFFGetField(handle, TIFFTAG_IMAGELENGTH, &record.length);
    uint32_t width = 0, length = 0;
    // Both tags must be present before the carried size changes. With directory 0 tiled 256 x 256
    // and directory 1 in strips, directory 1 is recorded as 256 x 256 too.
    if (TIFFGetField(handle, TIFFTAG_TILEWIDTH, &width) && TIFFGetField(handle, TIFFTAG_TILELENGTH, &length)) {
      tileWidth = width;
      tileLength = length;
    }
    record.tileWidth = tileWidth;
    record.tileLength = tileLength;
    m_directories.push_back(record);
  }
  // The loop leaves a later directory current, while the tag reads from here on are meant for the
  // full image.
  TIFFSetDirectory(handle, 0);
  m_tiff = handle;
  TiffPageShape shape;
  if (!m_directories.empty() && TiffReadPageShape(handle, &shape)) {
    m_header = BITMAPINFOHEADER{};
    m_deepRangeFlags = -1;
    m_stretchKnown = false;
    m_sampleRefusal = TiffSampleRefusalText(shape);
    m_header.biSize = kDibHeaderSize;
    m_header.biWidth = static_cast<int32_t>(m_directories[0].width);
    m_header.biHeight = static_cast<int32_t>(m_directories[0].length);
    m_header.biPlanes = 1;
    m_header.biBitCount = static_cast<uint16_t>(shape.depth);
    ReadGeoreference();
    m_compression = TiffCompressionCode(shape.compression);
    if (shape.photometric == PHOTOMETRIC_SEPARATED) m_compression |= kCmykBit;
  }
  m_resolution = TiffResolutionDpi(handle, kTiffDefaultDpi);
  // A page name that ReadGeoreference has set as title wins over the file name.
  if (GetTitle().empty()) SetTitle(QySplitPath(path).GetFileName().c_str());
  SetPathName(path.c_str());
  return static_cast<int>(m_directories.size());
}

void OrvWTiff::ReadGeoreference() {
  auto info = std::make_unique<GeoTiffReadInfo>();
  // Values with neither a tie point nor a transformation are dropped with the local pointer.
  if (ReadGeoTiffInfo(m_tiff, info.get()) == 0 && (info->TiePointRead || info->TransformationRead))
    m_geoInfo = std::move(info);
  double rotation = 0;
  CoordBlock block = GetBlock();
  m_placed = ReadGeoTiffKeys(m_tiff, m_directories[0].width, m_directories[0].length, &block, &rotation) != 0;
  if (m_placed) {
    SetBlock(block);
    char* pageName = nullptr;
    // The string belongs to libtiff, so it is converted into a title and not freed.
    if (TIFFGetField(m_tiff, TIFFTAG_PAGENAME, &pageName) && pageName && *pageName) {
      std::u16string title;
      QyAnsiToCString(title, pageName);
      SetTitle(title.c_str());
    }
    return;
  }
  // No keys: a world file beside the file places a picture of this size.
  OrvImage placed;
  placed.SetStoredHeader(m_header);
  if (OrvImage::ReadWorldFile(m_filePath, &placed, 0)) {
    SetBlock(placed.GetBlock());
    m_placed = 1;
  }
}

int OrvWTiff::IsTiled() const { return m_tiff != nullptr && TIFFIsTiled(m_tiff) ? 1 : 0; }

int OrvWTiff::GetBitmapInfoHeader(BITMAPINFOHEADER* header) const {
  if (header) *header = m_header;
  // biSize is filled in once Open has read a page shape; until then the caller gets a zeroed
  // header and 0.
  return m_header.biSize == kDibHeaderSize ? 1 : 0;
}
