// The auxiliary output device: a drawing target that receives polylines and
// polygons in device coordinates (doubles with their z) instead of a device
// context. Export devices derive from it and override the drawing
// operations; the base keeps the current fill style and the device flags and
// draws nothing itself.
#pragma once
#include <cstdint>

#include "foundation/qy_point.h"

struct PolBrush;

class OrvAuxDev {
 public:
  virtual ~OrvAuxDev() = default;

  // The device's kind code (0 for the base).
  virtual int GetKind() const { return 0; }
  // While set, callers keep every point (no thinning).
  virtual int32_t GetExactFlag() const { return exactFlag; }

  // One polyline; the base draws nothing.
  virtual void DrawPolyline(const _FPOINT* points, int count);
  // Several polylines following each other in the point array, each drawn
  // through DrawPolyline.
  virtual void DrawPolylines(const _FPOINT* points, const int* counts, int runs);
  // A polygon with one flag byte per point (may be null); the base draws
  // nothing.
  virtual void DrawPolygon(const _FPOINT* points, int count, const uint8_t* flags);
  // Takes the 712-byte fill style record (polygon-brush record) and its
  // companion value for the polygons that follow.
  virtual void SetFont(const PolBrush* record, int value);
  // The line-symbol fitter of the device: fits the symbol along the points.
  // Answers 1; the base draws nothing.
  virtual int FitSymbol(const void* symbolRecord, const _FPOINT* points, int count);

  int32_t exactFlag = 0;
  const PolBrush* fontRecord = nullptr;  // not owned
  int fontValue = 0;
};
