// The header and GeoTIFF placement of a TIFF's first page without its pixels.
#include <cstring>

#include "crs/geotiff_read_info.h"
#include "foundation/qy_codepage.h"
#include "raster/orv_geotiff.h"
#include "raster/orv_image.h"
#include "raster/orv_image_tiff.h"
#include "raster/orv_picture_limits.h"
#include "raster/orv_tiff_page.h"

// Returns 0 and leaves the outputs untouched when the file, its page shape, `header` or `result`
// is missing; only `cmyk` may be null on a successful call.
int TiffReadInfo(const std::u16string& path, BITMAPINFOHEADER* header, TiffReadResult* result, int* cmyk) {
  TiffPtr tiff(OpenQuietTiff(path, "rm"));
  if (!tiff || !header || !result) return 0;
  TiffPageShape shape;
  if (!TiffReadPageShape(tiff.get(), &shape)) return 0;
  *result = TiffReadResult();
  result->compression = TiffCompressionCode(shape.compression);
  float xRes = 0;
  if (TIFFGetField(tiff.get(), TIFFTAG_XRESOLUTION, &xRes) && xRes > 0) {
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
    // The horizontal resolution alone counts. Values per centimetre are turned into dots per inch,
    // so 100 becomes 254; without a unit tag, inches are assumed.
    result->resolution = OrvClampDpi(unit == RESUNIT_CENTIMETER ? xRes * 2.54 : xRes);
  }
  result->geoFlags = ReadGeoTiffKeys(tiff.get(), shape.width, shape.height, &result->geo, &result->rotation);
  if (result->geoFlags) {
    GeoTiffReadInfo keys;
    // ReadGeoTiffInfo reports success as 0. The citation is looked up only for a page with a
    // placement.
    if (ReadGeoTiffInfo(tiff.get(), &keys) == 0) result->citation = keys.Citation;
  }
  char* pageName = nullptr;
  if (TIFFGetField(tiff.get(), TIFFTAG_PAGENAME, &pageName) && pageName && *pageName) QyAnsiToCString(result->pageName, pageName);
  if (cmyk) *cmyk = shape.photometric == PHOTOMETRIC_SEPARATED;
  const int depth = shape.depth;
  std::memset(header, 0, sizeof *header);
  header->biSize = kDibHeaderSize;
  header->biWidth = static_cast<int32_t>(shape.width);
  header->biHeight = static_cast<int32_t>(shape.height);
  header->biPlanes = 1;
  header->biBitCount = static_cast<uint16_t>(depth);
  // Palette depths announce a full table, 16 entries for 4 bits and 256 for 8; deeper pages
  // announce none.
  header->biClrUsed = depth <= 8 ? 1u << depth : 0;
  header->biSizeImage = QyDibStride(static_cast<uint64_t>(shape.width) * depth) * shape.height;
  if (result->resolution > 0) header->biXPelsPerMeter = header->biYPelsPerMeter = OrvDpiToPelsPerMetre(result->resolution);
  return 1;
}

// Turns the callee's 0 for success into 1; a null `info` gives 0.
int TiffReadGeoInfo(const std::u16string& path, GeoTiffReadInfo* info) {
  TiffPtr tiff(OpenQuietTiff(path, "rm"));
  return tiff && info && ReadGeoTiffInfo(tiff.get(), info) == 0 ? 1 : 0;
}

// Edits the image's own block in place, field by field, so members not named here keep their
// values.
void OrvApplyTiffPlacement(OrvImage* image, const TiffReadResult& tiff) {
  CoordBlock& block = image->Block();
  block.Type = tiff.geo.Type;
  block.JGD = tiff.geo.JGD;
  block.RectKei = tiff.geo.RectKei;
  block.UtmZone = tiff.geo.UtmZone;
  block.Rotated = tiff.geo.Rotated;
  std::memcpy(block.RectQP, tiff.geo.RectQP, sizeof block.RectQP);
  std::memcpy(block.DegQP, tiff.geo.DegQP, sizeof block.DegQP);
  // Tests the value copied just above, so this has to follow the block assignments.
  if (block.Rotated != 1) image->SetRotation(tiff.rotation);
  image->SetGeoTiffOption(1);
  // An empty citation leaves a parameter set earlier as it is.
  if (!tiff.citation.empty()) image->SetParam(u"GTCitationGeoKey", tiff.citation.c_str());
}
