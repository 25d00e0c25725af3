// Small symbology records for the table tests: a pen of a class range with
// a colour and caption, 0.2 mm wide.
#pragma once
#include <cstdint>

#include "render/symbology/symbol_records.h"

inline ArcPen TestPen(int32_t r0, int32_t r1, uint32_t color, const char16_t* caption) {
  ArcPen p{};
  SetRecordCaption(p.Caption, caption);
  p.Range0 = r0;
  p.Range1 = r1;
  p.Color = color;
  p.Width = 0.2f;
  return p;
}
