// Screen capture: the desktop of all monitors, or a rectangle of it, as a
// new packed DIB, with the mouse cursor and a mark of the buttons held down
// drawn in when asked, and a coloured strip below the picture.
#pragma once
#include <QImage>

#include <cstdint>
#include <vector>

#include "graphics/packed_dib.h"

class QWidget;
namespace plat {
struct PointerShot;
}

// Flag bits: bits 0-1 the cursor mode (0 none, 1 the cursor, 2 or 3 the
// cursor and the buttons' mark), bit 2 the strip below the picture.
constexpr int kCaptureCursorMask = 3;
constexpr int kCaptureStrip = 4;

// One circle outline of the buttons' mark: its bounding box (right and
// bottom exclusive) and its colour as 0xRRGGBB.
struct CaptureCircle {
  int left = 0, top = 0, right = 0, bottom = 0;
  uint32_t rgb = 0;
  bool operator==(const CaptureCircle&) const = default;
};

struct CaptureMarks {
  int penWidth = 0;
  std::vector<CaptureCircle> circles;
};

// The mark of the first button held (left, middle, right) around (x, y) at
// the resolution: no circles with no button held.
CaptureMarks CaptureButtonMarks(int x, int y, int dpi, bool left, bool middle, bool right, bool shift, bool control);

// The rectangle (left, top, right, bottom) scaled from logical to physical
// pixels by the device pixel ratio, corner by corner.
void ScaleRectToPhysical(int32_t rect[4], double ratio);
// The same with the ratio of the window's screen (the primary screen's for
// a null window).
void LogicalToPhysicalRect(QWidget* window, int32_t rect[4]);

// Draws the cursor image of the pointer with its hot spot on (x, y), and in
// cursor modes 2 and 3 first the buttons' mark at the resolution.
void DrawCaptureCursor(QImage& canvas, const plat::PointerShot& shot, int x, int y, int dpi, int mode);

// The desktop (or the rectangle, four integers in physical pixels) as a new
// 24-bit DIB the caller frees with QyDibFree; stripHeight rows of
// stripColour (a COLORREF, red in the low byte) below it with bit 2. Null
// when no picture can be made (no X server: Wayland, the offscreen platform).
PackedDib* CaptureScreenImage(QWidget* window, const int32_t* rect, int flags, int stripHeight, uint32_t stripColour);
PackedDib* CaptureScreen(QWidget* window, const int32_t* rect, int flags);
// The resolution, in dots per inch, of the window's screen horizontally.
int CaptureScreenDpi(QWidget* window);
