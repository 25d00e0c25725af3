// FrameClipExclusion: while it lives, the outline of a text frame is cut out
// of the device's clip (and of the GDI+ context's when one is given), so that
// a leader line drawn meanwhile stops at the frame. The frame makes the
// outline in its region mode at the box's corners; afterwards both clips are
// as they were before and the region is deleted.
#pragma once
#include "platform/plat_gdi.h"

class OrvTextFrame;
class QyGdiGraphics;

class FrameClipExclusion {
 public:
  // Corners c0 lower left, c1 upper left, c2 upper right, c3 lower right.
  FrameClipExclusion(HDC dc, QyGdiGraphics* graphics, OrvTextFrame& frame, const POINT corners[4], double dpi);
  ~FrameClipExclusion();
  FrameClipExclusion(const FrameClipExclusion&) = delete;
  FrameClipExclusion& operator=(const FrameClipExclusion&) = delete;

 private:
  HDC dc_;
  QyGdiGraphics* graphics_;
  HRGN excluded_ = nullptr;
  HRGN saved_ = nullptr;        // the device's clip before, null when it had none
  unsigned graphicsState_ = 0;  // the context's clip and transform before
};
