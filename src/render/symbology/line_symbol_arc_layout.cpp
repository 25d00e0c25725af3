// Arc symbols along a polyline: one strand per line definition, each the
// polyline itself or a parallel offset of it, walked whole or segment by
// segment.
#include <algorithm>
#include <functional>

#include "geometry/qy_plane_geom.h"
#include "render/symbology/line_symbol.h"
#include "render/symbology/line_symbol_engine.h"
#include "render/symbology/line_symbol_geometry.h"

// Works in three stages: make one strand per line definition, walk each strand to produce
// elements, then update the bounds of the whole list. Answers the definition so the caller can
// take its colour, or null when the line has fewer than two points, all its points coincide, or
// the code gives no definition.
const _SYMDEF* LineSymbolArcEngine::LayOutArc(CLineSymbol* library, const SymLineElem& line, uint32_t code) {
  if (line.count < 2 || library == nullptr || elements == nullptr) return nullptr;
  bool single = true;
  for (int i = 1; i < line.count && single; ++i)
    single = line.points[i].x == line.points[0].x && line.points[i].y == line.points[0].y;
  if (single) return nullptr;
  const _SYMDEF* def = BeginLayout(library, code);
  if (def == nullptr) return nullptr;
  // On a longitude/latitude layer the line can be laid out in plane-zone
  // metres; the elements are turned back into degrees at the end.
  const SymLineElem* laid = &line;
  if (degreeMode) {
    zoneLine = line;
    zoneLine.points.resize(static_cast<size_t>(line.count));
    if (StorePointsZoned(line.count, line.Points(), zoneLine.points.data())) {
      UpdateLineElemBox(zoneLine, 1);
      laid = &zoneLine;
    } else {
      // When the zone conversion fails, the line is laid out in its own coordinates and the mode
      // stays off until the engine is bound again.
      degreeMode = 0;
    }
  }
  // The unshifted line is kept because centred strands are measured along it, not along their own
  // offset.
  CopyLineElement(baseLine, *laid);
  // Clears the done marks of the previous layout; BuildStrands would otherwise skip those slots
  // and keep old geometry.
  for (SymLineElem& s : strands) s = SymLineElem();
  BuildStrands(*def, *laid);
  LayOutStrands(*def, library->sinDev);
  if (degreeMode) {
    // The elements are in degrees again after this, so the mode is switched off while the
    // millimetre unit is taken, then restored. The bounds have to be updated last.
    ElementsFromZone();
    degreeMode = 0;
    const double unit = MmToMap(1);
    degreeMode = 1;
    elements->UpdateBounds(unit);
  } else {
    elements->UpdateBounds(MmToMap(1));
  }
  return def;
}

void LineSymbolArcEngine::BuildStrands(const _SYMDEF& def, const SymLineElem& line) {
  // Definitions beyond the number of strand slots are not laid out; LayOutStrands uses the same
  // limit.
  const int n = std::min(static_cast<int>(def.lines.size()), kStrandSlots);
  for (int i = 0; i < n; ++i) {
    if (strands[static_cast<size_t>(i)].kind == 1) continue;
    const _SLINE& s = def.lines[static_cast<size_t>(i)];
    const double d = MmToMap(s.len);
    SymLineElem& strand = strands[static_cast<size_t>(i)];
    if (d == 0)
      CopyLineElement(strand, line);
    else
      OffsetLineElement(strand, line, s.dir == kDirLeft ? 3 : 1, d);
    strand.kind = 1;
    // Strands with the same side and distance share one offset calculation. For distances 0, 0.5
    // left, 0.5 left, 0.5 right, the second pass fills slots 1 and 2, slot 2 is then skipped, and
    // slot 3 gets its own offset.
    for (int j = i + 1; j < n; ++j) {
      const _SLINE& t = def.lines[static_cast<size_t>(j)];
      if (strands[static_cast<size_t>(j)].kind == 1 || t.dir != s.dir || t.len != s.len) continue;
      CopyLineElement(strands[static_cast<size_t>(j)], strand);
      strands[static_cast<size_t>(j)].kind = 1;
    }
  }
}

void LineSymbolArcEngine::LayOutStrands(const _SYMDEF& def, int sinDev) {
  const int n = std::min(static_cast<int>(def.lines.size()), kStrandSlots);
  for (int i = 0; i < n; ++i) {
    const _SLINE& s = def.lines[static_cast<size_t>(i)];
    if (s.drawMode & kDrawCCalc)
      LayOutStrandCentred(i, s, sinDev);
    else
      LayOutStrand(s, i, sinDev);
  }
}

void LineSymbolArcEngine::LayOutSegments(const SymLineElem& strand, const SymLineElem& record, const _SLINE& s,
                                         int sinDev, const std::function<void(const SymLineElem&)>& walk) {
  // A view without width or height means that nothing is culled.
  const bool viewSet = view[0] != view[2] && view[1] != view[3];
  const QyDRect v(view[0], view[1], view[2], view[3]);
  for (int k = 0; k + 1 < strand.count; ++k) {
    const _FPOINT& a = strand.points[static_cast<size_t>(k)];
    const _FPOINT& b = strand.points[static_cast<size_t>(k + 1)];
    // A shared outcode bit means both ends lie beyond the same side of the view, so the segment
    // cannot cross it. Ends beyond different sides are kept, since the segment between them may
    // pass through.
    if (viewSet && (QyOutcodeXY(a.x, a.y, v) & QyOutcodeXY(b.x, b.y, v)) != 0) continue;
    _FPOINT start;
    ShiftSegmentStart(s, _FPOINT(a.x, a.y, 1.0), _FPOINT(b.x, b.y, 2.0), start, sinDev);
    // The segment takes its other fields from the record and only its points are replaced. Both
    // points carry end marks, so every segment is walked as a complete line of its own.
    SymLineElem segment = record;
    segment.points = {_FPOINT(start.x, start.y, 1.0), _FPOINT(b.x, b.y, 2.0)};
    segment.count = 2;
    walk(segment);
  }
}

// A strand whose offset left no line draws nothing.
static bool Walkable(const SymLineElem& strand) {
  return strand.count >= 2 && static_cast<int>(strand.points.size()) >= strand.count;
}

void LineSymbolArcEngine::LayOutStrand(const _SLINE& s, int index, int sinDev) {
  const SymLineElem& strand = strands[static_cast<size_t>(index)];
  if (!Walkable(strand)) return;
  if (!(s.drawMode & kDrawBp)) {
    WalkStrand(strand, s, index, sinDev);
    return;
  }
  // Here the strand supplies both the segments and the record, unlike the centred form.
  LayOutSegments(strand, strand, s, sinDev, [&](const SymLineElem& segment) { WalkStrand(segment, s, index, sinDev); });
}

void LineSymbolArcEngine::LayOutStrandCentred(int index, const _SLINE& s, int sinDev) {
  const SymLineElem& strand = strands[static_cast<size_t>(index)];
  if (!Walkable(strand) || baseLine.count < 2) return;
  if (!(s.drawMode & kDrawBp)) {
    WalkStrandCentred(baseLine, strand, s, index, sinDev);
    return;
  }
  // The segments come from the offset strand but inherit the fields of the base line, and the
  // whole strand is passed along as well.
  LayOutSegments(strand, baseLine, s, sinDev,
                 [&](const SymLineElem& segment) { WalkStrandCentred(segment, strand, s, index, sinDev); });
}
