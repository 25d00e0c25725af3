// Every f-th pixel is the nearest-neighbour sampling of the whole image at
// an output of (width / f) x (height / f): sampling the source rectangle of
// exactly f times the output size makes source column j x f and row i x f.
#include "raster/orv_dib_subsample.h"

#include "graphics/packed_dib.h"
#include "graphics/packed_dib_scale.h"

PackedDib* OrvDibSubsample(const PackedDib* block, int factor) {
  if (block == nullptr || factor <= 1 || block->biSize != kDibHeaderSize) return nullptr;
  const int32_t width = block->biWidth / factor, height = block->biHeight / factor;
  if (width <= 0 || height <= 0) return nullptr;
  return QyDibScaledSubImage(width, height, 0, 0, width * factor, height * factor, block);
}
