// The pen of a line style made the renderer's current pen for its polyline
// builder for the life of the object: a GDI+ pen when GDI+ is asked for and
// the renderer has a surface for it, else a GDI pen over a transparent
// background. The destructor puts the previous pen back and deletes this one.
#pragma once
#include "platform/plat_gdi.h"

class OrvPaint;
struct ArcPen;
struct GpPen;

class PaintCurrentPen {
 public:
  PaintCurrentPen(OrvPaint& paint, const ArcPen& style, bool gdiplus);
  ~PaintCurrentPen();
  PaintCurrentPen(const PaintCurrentPen&) = delete;
  PaintCurrentPen& operator=(const PaintCurrentPen&) = delete;

 private:
  OrvPaint& paint_;
  bool gdiplus_ = false;
  GpPen* gpPen_ = nullptr;
  GpPen* savedGpPen_ = nullptr;
  HPEN pen_ = nullptr;
  HGDIOBJ savedPen_ = nullptr;
  int savedBkMode_ = 0;
  int savedGdiplus_ = 0, savedSymbol_ = 0;
};
