// Where a picture lies in the view: its corners in the view's system and on
// the device. Shared by the drawers of the picture kinds; internal to the
// renderer.
#pragma once
#include "foundation/qy_point.h"
#include "foundation/qy_rect.h"

class OrvPaint;
class OrvPicture;

namespace paint_picture {

// The picture's corners on the device (lower-left, upper-left, upper-right,
// lower-right) and, when asked, in the view's system; false when they
// cannot be had.
bool DeviceCornersOf(OrvPaint& paint, const OrvPicture& picture, _FPOINT device[4], _FPOINT* mapCorners = nullptr);
// The bounding box of four device points.
QyDRect DeviceBox(const _FPOINT device[4]);

}  // namespace paint_picture
