// Where a nested project or table picture lies on the device: its rotation
// mode, its rectangle as fractions of the view and its device rectangle.
// Shared by the drawers of those kinds; internal to the renderer.
#pragma once
#include "foundation/qy_rect.h"
#include "platform/plat_gdi.h"

class OrvPaint;
class OrvPicture;

namespace paint_picture {

// Rotation modes: the map unturned; turned with the picture kept upright;
// turned with the picture turning with it.
enum NestedRotation { kUnturned = 0, kKeptUpright = -1, kTurnsWithMap = 1 };

struct NestedPlacement {
  int mode = kUnturned;
  // The picture's rectangle as fractions of the view's map rectangle,
  // across and upwards.
  double fx0 = 0, fy0 = 0, fx1 = 0, fy1 = 0;
  // The device rectangle, unrounded (left, top, right, bottom).
  QyDRect device;
  // Whether any of the picture lies in the view.
  bool visible = false;
  // The device state the turning mode put aside.
  XFORM savedTransform{};
  int savedGraphicsMode = 0;
  QyDRect savedClientRect;
};

// The placement of the picture in the view; false when its corners cannot
// be had. In the turning mode the device is turned by minus the map's
// rotation about the view's centre and the client rectangle replaced for
// the duration, until RestoreNestedDevice.
bool PlaceNestedPicture(OrvPaint& paint, const OrvPicture& picture, NestedPlacement* out);
void RestoreNestedDevice(OrvPaint& paint, const NestedPlacement& placement);

// The part of a nested view under the outer view, for a picture whose
// rectangle spans the fractions fx0..fx1 across and fy0..fy1 upwards of it.
QyRotRect NarrowViewToFraction(const QyRotRect& view, double fx0, double fy0, double fx1, double fy1);
// A 24-bit bitmap of about the size asked (halved while three bytes a
// pixel exceed a quarter of the memory, then while it cannot be made and
// both sides are above 1); the size made goes back. Null when none can be.
HBITMAP CreateNestedBitmap(int* width, int* height);
// The rows of a strip `width` pixels wide that keep it within a quarter of
// the memory and 512 MB.
int NestedStripRows(int width);

}  // namespace paint_picture
