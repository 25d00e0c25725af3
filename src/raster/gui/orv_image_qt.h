// Pictures between Qt's images and the program's raster
// image: a grabbed window becomes a 24-bit OrvImage, and an OrvImage of 1, 4,
// 8, 24 or 32 bits is shown as a QImage.
#pragma once
#include <QImage>

class OrvImage;

// A new 24-bit image of the picture with the resolution; the caller owns it.
// Null for an empty picture.
OrvImage* OrvImageFromQImage(const QImage& picture, int dpi);
// The picture of the image; a null QImage without pixels.
QImage QImageFromOrvImage(const OrvImage& image);
