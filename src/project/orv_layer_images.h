// The layers' attached images as images of the raster module: installs the
// service through which a layer opens, adjusts and deletes its image.
#pragma once

void OrvInstallLayerImages();
