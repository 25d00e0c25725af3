// A sticky note's picture for the tools' tests: a small pale image under a
// note title, not yet placed (the test gives it its block).
#pragma once
#include "raster/orv_image.h"
#include "raster/orv_picture.h"

inline OrvPicture* NewNotePicture(const char16_t* title) {
  auto* image = new OrvImage();
  image->CreateDibFilled(12, 8, 24, 0, nullptr, 1, 0x40C0F0u);
  auto* picture = new OrvPicture();
  picture->SetImage(image, kOrvPictureReleaseOld);
  picture->SetTitle(title);
  return picture;
}
