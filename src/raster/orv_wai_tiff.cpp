#include "raster/orv_wai_tiff.h"

#include <tiffio.h>

#include "platform/plat_utf8.h"
#include "raster/orv_geotiff.h"

int WaiProbeTiledPyramid(const std::u16string& path, BITMAPINFOHEADER* header, CoordBlock* block) {
  RegisterGeoTiffTags();
  TIFFSetWarningHandler(nullptr);
  TIFF* tiff = TIFFOpen(plat::ToUtf8(path).c_str(), "rm");
  if (tiff == nullptr) return 0;
  int levels = 0;
  do {
    ++levels;
  } while (levels < 2 && TIFFReadDirectory(tiff));
  TIFFSetDirectory(tiff, 0);
  const bool tiled = TIFFIsTiled(tiff) != 0;
  int found = 0;
  if (tiled && levels >= 2) {
    uint32_t width = 0, height = 0;
    uint16_t bits = 8, samples = 1;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = static_cast<int32_t>(width);
    h.biHeight = static_cast<int32_t>(height);
    h.biPlanes = 1;
    h.biBitCount = static_cast<uint16_t>(bits * samples);
    if (header) *header = h;
    double rotation = 0;
    if (block) ReadGeoTiffKeys(tiff, width, height, block, &rotation);
    found = 1;
  }
  TIFFClose(tiff);
  return found;
}
