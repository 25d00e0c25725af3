/*
 * Opens the file through a reader local to the call and fills whichever outputs are not null; an
 * unplaced file leaves the block unchanged.
 */
#include "raster/orv_wai_tiff.h"

#include "raster/orv_wtiff.h"

int WaiProbeTiledPyramid(const std::u16string& path, BITMAPINFOHEADER* header, CoordBlock* block, uint8_t* cmyk) {
  OrvWTiff reader;
  if (reader.Open(path) < 2 || !reader.IsTiled()) return 0;
  if (header) reader.GetBitmapInfoHeader(header);
  if (block && reader.IsPlaced()) *block = reader.GetBlock();
  if (cmyk) *cmyk = static_cast<uint8_t>(reader.IsCmyk());
  return 1;
}
