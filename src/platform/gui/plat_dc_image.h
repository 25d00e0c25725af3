// The pixels of a surface device context (PlatCreateSurfaceDC) as a Qt
// image, for widgets that draw through the device-context functions.
#pragma once
#include <QImage>

#include "platform/plat_gdi.h"

// An RGB32 image of the surface's size; a null image when its pixels
// cannot be read.
QImage PlatDcImage(HDC dc);
