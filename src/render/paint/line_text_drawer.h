// LineTextDrawer: lays one text along one device polyline, its characters
// spread evenly over the whole length of the line and each one turned to the
// segment it stands on. Characters are drawn one by one with a turned font,
// straight through GDI (with optional shadow and halo) or, when GDI+
// anti-aliased fonts are on, drawn four times larger into an off-screen
// bitmap and scaled down through GDI+.
#pragma once
#include <cstdint>

#include "platform/plat_gdi.h"
#include "platform/plat_logfont.h"

class QyGdiGraphics;

class LineTextDrawer {
 public:
  LineTextDrawer();
  ~LineTextDrawer();
  LineTextDrawer(const LineTextDrawer&) = delete;
  LineTextDrawer& operator=(const LineTextDrawer&) = delete;

  // Prepares the drawer for the device: mode 2 top-centre, 3 centred on the
  // point, anything else bottom-centre (mode 1); the effect word gives the
  // halo (bit 31), the shadow levels (bits 24-26) and their colour (bit 28:
  // from the text colour, else bits 0-23); the base angle is in degrees.
  void Setup(HDC device, QyGdiGraphics* graphics, const plat::LOGFONTW& font, uint32_t effect,
             double baseAngle, int mode);
  // Lays `text` along the polyline of device points.
  void Draw(const POINT* points, int count);
  // Draws one character at a device point with the work font selected in the device.
  void DrawChar(int x, int y, char16_t c);
  // 2 for every full-width character, 1 for every other.
  static int CountWidthUnits(const char16_t* text);
  static double Distance(int dx, int dy);

  const char16_t* text = nullptr;  // set by the caller after Setup; not owned

  // The state Setup leaves (read by the tests).
  int Mode() const { return mode_; }
  int HaloOn() const { return haloOn_; }
  int HaloWidth() const { return haloWidth_; }
  COLORREF HaloColor() const { return haloColor_; }
  int ShadowOn() const { return shadowOn_; }
  int ShadowDepth() const { return shadowDepth_; }
  COLORREF KeyColor() const { return keyColor_; }
  int BitmapWidth() const { return bitmapWidth_; }
  int BitmapHeight() const { return bitmapHeight_; }

 private:
  HDC device_ = nullptr;
  QyGdiGraphics* graphics_ = nullptr;
  int mode_ = 1;
  plat::LOGFONTW font_{};
  plat::LOGFONTW workFont_{};
  double baseAngle_ = 0;
  int haloOn_ = 0, haloWidth_ = 0;
  COLORREF haloColor_ = 0;
  int shadowLevels_ = 0, shadowOn_ = 0, shadowDepth_ = 0;
  TEXTMETRICW metrics_{};
  HFONT largeFont_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  int bitmapWidth_ = 0, bitmapHeight_ = 0;
  HDC memoryDc_ = nullptr;
  HGDIOBJ memoryOldBitmap_ = nullptr, memoryOldBrush_ = nullptr, memoryOldFont_ = nullptr;
  COLORREF keyColor_ = 0xFEFEFE;
  HBRUSH keyBrush_ = nullptr;

  void Release();
};
