#include "render/symbology/symbol_gdi_styles.h"

#include <algorithm>

QyGdiLineStyle LineStyleOf(const ArcPen& pen) {
  QyGdiLineStyle s;
  s.PenStyle = pen.Style;
  s.PatternKind = pen.Pattern;
  s.Color = pen.Color;
  s.Width = pen.Width;
  s.DashCount = pen.DashCount;
  s.Alpha = pen.Alpha;
  std::copy(pen.DashStyle, pen.DashStyle + kDashStyleCount, s.Dashes);
  s.PatternImage = reinterpret_cast<const PackedDib*>(pen.PatternDib);
  s.Flags = pen.DashOptions;
  return s;
}

QyGdiFillStyle FillStyleOf(const PolBrush& brush) {
  QyGdiFillStyle s;
  s.Color = brush.Color;
  s.ColorTP = brush.ColorTP;
  s.Pattern = brush.Pattern;
  s.Mode = brush.Mode;
  s.Alpha2 = brush.Alpha2;
  s.Gamma = brush.Gamma;
  s.Alpha = brush.Alpha;
  // Only a bitmap brush carries a DIB in its pattern data.
  if (brush.Pattern == 1) s.PatternImage = reinterpret_cast<const PackedDib*>(brush.PatternData);
  return s;
}

GpPen* CreateArcPenGdiplus(const ArcPen& pen, double dpi, int useAlpha) {
  return QyGdiCreatePenFromLineStyle(LineStyleOf(pen), dpi, useAlpha);
}

GpBrush* CreatePolBrushGdiplus(const PolBrush& brush, const POINT* points, int count, const POINT* centre) {
  return QyGdiCreateBrushFromFillStyle(FillStyleOf(brush), nullptr, points, count, centre, 0);
}
