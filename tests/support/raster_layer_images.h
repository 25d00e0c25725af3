// The raster module's pictures for the image layers a test's code builds,
// installed for the scope's life and the previous service put back after:
// without them a layer keeps its picture and never frees it.
#pragma once
#include "layers/orv_layer_image.h"
#include "project/orv_layer_images.h"

class RasterLayerImagesScope {
 public:
  RasterLayerImagesScope() : previous_(OrvSetLayerImageService(OrvRasterLayerImages())) {}
  ~RasterLayerImagesScope() { OrvSetLayerImageService(previous_); }
  RasterLayerImagesScope(const RasterLayerImagesScope&) = delete;
  RasterLayerImagesScope& operator=(const RasterLayerImagesScope&) = delete;

 private:
  OrvLayerImageService previous_;
};
