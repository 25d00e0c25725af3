// What the GDI forms of the element output share: the geometric pen of an
// element and the pens, brush and colours of one drawing call, replaced
// only when an element's width, colour or end caps change. Internal to the
// line-symbol library.
#pragma once
#include <cstdint>

#include "platform/plat_gdi.h"
#include "render/symbology/line_symbol_elements.h"

namespace line_symbol_gdi {

inline HPEN MakeGeometricPen(uint32_t style, int width, COLORREF colour) {
  LOGBRUSH brush{};
  brush.lbStyle = BS_SOLID;
  brush.lbColor = colour;
  return ExtCreatePen(static_cast<DWORD>(style | PS_GEOMETRIC), static_cast<DWORD>(width), &brush, 0, nullptr);
}

// The state of one drawing call: the current colours, width and pen style,
// and the pen and brush made for them.
struct GdiPass {
  HDC dc = nullptr;
  COLORREF fill = 0, line = 0;
  double width = 1.0;
  uint32_t style = kSymPenGeometric;
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;

  void ReplacePen(HPEN next) {
    if (next == nullptr) return;
    SelectObject(dc, next);
    if (pen != nullptr) DeleteObject(pen);
    pen = next;
  }
  void ReplaceBrush(HBRUSH next) {
    if (next == nullptr) return;
    SelectObject(dc, next);
    if (brush != nullptr) DeleteObject(brush);
    brush = next;
  }
};

}  // namespace line_symbol_gdi
