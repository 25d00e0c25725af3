// The service through which a layer holds its attached image: the image is
// an OrvImage of the raster module, which this module does not see, so the
// start-up installs the project module's, which opens, adjusts and deletes
// one (OrvRasterLayerImages). Without a service a layer opens no image.
#pragma once
#include <cstdint>
#include <string>

#include "crs/coord_info.h"

class OrvBase;

class OrvImage;

struct OrvLayerImageService {
  // A new image loaded from the file; null when it does not open.
  OrvImage* (*open)(const std::u16string& path) = nullptr;
  void (*release)(OrvImage* image) = nullptr;
  int (*hasPixels)(const OrvImage* image) = nullptr;
  // Gives the image the coordinate block (when one is given) and, with
  // transparentOn, the transparent colour; its modified flag is restored
  // (keepModified) or cleared.
  void (*align)(OrvImage* image, const CoordBlock* block, int transparentOn, uint32_t color, int keepModified) =
      nullptr;
  // 1 with the colour when the image has its transparency on.
  int (*transparency)(const OrvImage* image, uint32_t* color) = nullptr;
  // A new image without pixels, and an image as its framework object, through
  // which its XML form is written and read.
  OrvImage* (*make)() = nullptr;
  OrvBase* (*object)(OrvImage* image) = nullptr;
};

// Installs the service and answers the previous one.
OrvLayerImageService OrvSetLayerImageService(const OrvLayerImageService& service);
// Deletes an attached image through the service (nothing for null).
void OrvReleaseLayerImage(OrvImage* image);
// The image as its framework object when it holds pixels; else null.
OrvBase* OrvLayerImageWithPixels(OrvImage* image);
// A new empty image, or null without a service.
OrvImage* OrvMakeLayerImage();
OrvBase* OrvLayerImageObject(OrvImage* image);
