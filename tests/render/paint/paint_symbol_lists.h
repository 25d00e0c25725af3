// A small line-symbol library for the renderer's tests: arc symbols of key
// 2, number 1 dashes and number 2 teeth, and the pen code that names them.
#pragma once
#include <cstdint>
#include <memory>

#include "render/symbology/line_symbol.h"

namespace paint_symbols {

inline _SYMPART SymbolPart(int32_t func, double p1 = 0, double p2 = 0, double p3 = 0, double p4 = 0, double p5 = 0) {
  _SYMPART p;
  p.func = func, p.p1 = p1, p.p2 = p2, p.p3 = p3, p.p4 = p4, p.p5 = p5;
  return p;
}

// A library with arc symbols of key 2: number 1, 1.5 mm dashes with 0.5 mm
// gaps, 0.5 mm wide; number 2, a thin line with filled 1 mm triangles every 3 mm.
inline std::unique_ptr<_SYMLIST> PaintSymbols() {
  auto list = std::make_unique<_SYMLIST>();
  list->id = 1;
  list->key = 2;
  list->type = kLineSymbolArc;
  _SYMDEF dashed;
  dashed.id = 1, dashed.attr = 1;
  _SLINE s;
  s.dir = kDirCenter;
  s.rptLen = 2.0;
  s.parts = {SymbolPart(kArcLin, 0.5, 1.5), SymbolPart(kArcSpc, 0.5)};
  s.rpt = {0, 1};
  s.partCount = 2, s.rptCount = 2;
  dashed.lines = {s};
  dashed.lineCount = 1;
  _SYMDEF teeth;
  teeth.id = 1, teeth.attr = 2;
  _SLINE base;
  base.dir = kDirCenter;
  base.parts = {SymbolPart(kArcLin, 0.2, -1)};
  base.lin = {0};
  base.partCount = 1, base.linCount = 1;
  _SLINE marks;
  marks.dir = kDirCenter;
  marks.rptLen = 3.0;
  marks.drawMode = kDrawKahen;
  marks.parts = {SymbolPart(kArcSpc, 1.5), SymbolPart(kArcTri, 1.2, 1.2, -0.1, 0, 2), SymbolPart(kArcSpc, 1.5)};
  marks.rpt = {0, 1, 2};
  marks.partCount = 3, marks.rptCount = 3;
  teeth.lines = {base, marks};
  teeth.lineCount = 2;
  list->defs = {dashed, teeth};
  list->defCount = list->defCapacity = 2;
  return list;
}

inline constexpr int32_t kSymbolCode = static_cast<int32_t>(kLineSymbolArc | 2u << 20);

}  // namespace paint_symbols
