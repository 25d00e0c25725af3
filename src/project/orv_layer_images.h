// The layers' attached images as images of the raster module: the service
// through which a layer opens, adjusts and deletes its image
// (OrvSetLayerImageService).
#pragma once
#include "layers/orv_layer_image.h"

OrvLayerImageService OrvRasterLayerImages();
