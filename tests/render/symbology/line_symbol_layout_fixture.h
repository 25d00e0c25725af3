// Libraries of one arc or point symbol made of the given strands or parts,
// laid out without a layer (lengths in millimetres), for the layout tests.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "render/symbology/line_symbol.h"
#include "render/symbology/line_symbol_geometry.h"
#include "line_symbol_file_bytes.h"

namespace line_symbol_bytes {

inline constexpr uint32_t kArcKey2 = kLineSymbolArc | 2u << 20;

inline SymLineElem Line(std::vector<_FPOINT> points) {
  SymLineElem e;
  e.count = static_cast<int32_t>(points.size());
  e.points = std::move(points);
  return e;
}

// A library holding one arc list (key 2) whose definition number 1 is made
// of the given strands, laid out without a layer (lengths in millimetres).
class LayoutTest : public ::testing::Test {
 protected:
  const _SYMDEF* LayOut(std::vector<_SLINE> strands, const SymLineElem& line, std::vector<_USRPHASE> phases = {}) {
    lib = std::make_unique<CLineSymbol>();
    auto list = std::make_unique<_SYMLIST>(MakeList(kLineSymbolArc, 2, {MakeDef(1, std::move(strands))}));
    list->phases = std::move(phases);
    list->phaseCount = static_cast<int32_t>(list->phases.size());
    lib->AppendList(std::move(list));
    lib->clip = view;
    lib->PrepareEngine(*lib->arcEngine);
    return lib->arcEngine->LayOutArc(lib.get(), line, kArcKey2 | 1);
  }
  const SymElemList& Elems() const { return *lib->buffer; }
  const SymLineElem& LineAt(int i) const { return lib->buffer->lineElems[static_cast<size_t>(i)]; }

  std::unique_ptr<CLineSymbol> lib;
  QyDRect view;
};

inline _SLINE Strand(std::vector<_SYMPART> parts, std::vector<int32_t> rpt, double rptLen, uint32_t mode = 0) {
  _SLINE s;
  s.dir = kDirCenter;
  s.parts = std::move(parts);
  s.rpt = std::move(rpt);
  s.rptLen = rptLen;
  s.drawMode = mode;
  return Counted(s);
}

// One strand with a single part laid once at the start of the line.
inline _SLINE AtStart(const _SYMPART& part) {
  _SLINE s;
  s.dir = kDirCenter;
  s.parts = {part};
  s.stp = {0};
  return Counted(s);
}


// A library with one point list (key 2) whose definition number 1 has the parts.
inline std::unique_ptr<CLineSymbol> PointLibrary(std::vector<_SYMPART> parts, std::vector<_USRPHASE> phases = {}) {
  auto lib = std::make_unique<CLineSymbol>();
  _SYMDEF def = MakeDef(1, {});
  def.parts = std::move(parts);
  def.partCount = static_cast<int32_t>(def.parts.size());
  auto list = std::make_unique<_SYMLIST>(MakeList(kLineSymbolPoint, 2, {def}));
  list->phases = std::move(phases);
  list->phaseCount = static_cast<int32_t>(list->phases.size());
  lib->AppendList(std::move(list));
  lib->PrepareEngine(*lib->pointEngine);
  return lib;
}

inline constexpr uint32_t kPointCode = kLineSymbolPoint | 2u << 20 | 1;


}  // namespace line_symbol_bytes
