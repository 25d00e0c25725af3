// The collision check of repeated parts: every repeated part is a group of
// elements that is tested against the earlier groups or against the walked
// line and pushed forwards along the line while it collides; in segment
// mode a trial layout can shift the start of each segment instead.
#include "render/symbology/line_symbol_engine.h"
#include "render/symbology/line_symbol_geometry.h"
#include "render/symbology/line_symbol_overlap.h"

namespace {
// These are bits of chkF and can be combined: 6 tests against both the earlier groups and the
// line.
constexpr int kChkShiftStart = 1;
constexpr int kChkGroups = 2;
constexpr int kChkLine = 4;
// Pushing steps and the vertex zone, in map units of the bound layer.
constexpr double kPushStep = 1.0;
// Added to the normal step when that step lands near a vertex, so the part is pushed 3 units in
// all and not just 1.
constexpr double kPushStepNearVertex = 2.0;

// Resets the elements from start to end and cuts the count back to start, without shrinking the
// vector. With start 3, end 5 and count 5, slots 3 and 4 are cleared and the count becomes 3.
// Anything after the range drops out of the count too, so the range must be the latest one added.
template <class Elem>
void RollbackRange(std::vector<Elem>& elems, int32_t& count, int start, int end) {
  for (int i = start; i < end && i < static_cast<int>(elems.size()); ++i) elems[static_cast<size_t>(i)] = Elem();
  if (start < count) count = start;
}

// Indices 0 and 1 hold minima, 2 and 3 maxima. The first box is copied whole, because merging it
// with the zeroed start value would stretch the result to the origin.
void Union(double* box, const double* add, bool& first) {
  if (first) {
    for (int i = 0; i < 4; ++i) box[i] = add[i];
    first = false;
    return;
  }
  if (add[0] < box[0]) box[0] = add[0];
  if (add[1] < box[1]) box[1] = add[1];
  if (add[2] > box[2]) box[2] = add[2];
  if (add[3] > box[3]) box[3] = add[3];
}
}  // namespace

// Has to run before the part is drawn: the present counts become the starts of the group's ranges.
// The ends are filled in later, once the elements exist. A null group means the engine's own
// current group.
void LineSymbolEngine::BeginGroup(int partCode, const LinePosition& pos, SymElemGroup* group) {
  SymElemGroup& g = group != nullptr ? *group : currentGroup;
  g = SymElemGroup();
  g.partCode = partCode;
  g.lineStart = elements->lineElemCount;
  g.circleStart = elements->circleElemCount;
  g.polygonStart = elements->polygonElemCount;
  g.startPosition = pos;
}

// Needs the range ends to be set, since only slots below them are cleared, and needs the group to
// be the newest in the buffer.
void LineSymbolEngine::RollbackGroup(const SymElemGroup& g) {
  RollbackRange(elements->lineElems, elements->lineElemCount, g.lineStart, g.lineEnd);
  RollbackRange(elements->circleElems, elements->circleElemCount, g.circleStart, g.circleEnd);
  RollbackRange(elements->polygonElems, elements->polygonElemCount, g.polygonStart, g.polygonEnd);
}

// Moves the points only. The boxes of the elements and of the group are out of date until
// UpdateGroupBounds runs.
void LineSymbolEngine::TranslateGroup(double dx, double dy, const SymElemGroup& g) {
  auto move = [dx, dy](std::vector<_FPOINT>& points) {
    for (_FPOINT& p : points) p.x += dx, p.y += dy;
  };
  for (int i = g.lineStart; i < g.lineEnd; ++i) move(elements->lineElems[static_cast<size_t>(i)].points);
  for (int i = g.circleStart; i < g.circleEnd; ++i) move(elements->circleElems[static_cast<size_t>(i)].points);
  for (int i = g.polygonStart; i < g.polygonEnd; ++i) move(elements->polygonElems[static_cast<size_t>(i)].points);
}

// Refreshes the box of each element first and then joins them, so both levels of the overlap test
// see the present points. A group without elements gets a box of zeros.
void LineSymbolEngine::UpdateGroupBounds(SymElemGroup& g) {
  const double unit = MmToMap(1);
  bool first = true;
  for (int i = 0; i < 4; ++i) g.box[i] = 0;
  for (int i = g.lineStart; i < g.lineEnd; ++i) {
    SymLineElem& e = elements->lineElems[static_cast<size_t>(i)];
    UpdateLineElemBox(e, unit);
    Union(g.box, e.bbox, first);
  }
  for (int i = g.circleStart; i < g.circleEnd; ++i) {
    SymCircleElem& e = elements->circleElems[static_cast<size_t>(i)];
    UpdateCircleElemBox(e, unit);
    Union(g.box, e.bbox, first);
  }
  for (int i = g.polygonStart; i < g.polygonEnd; ++i) {
    SymPolygonElem& e = elements->polygonElems[static_cast<size_t>(i)];
    UpdatePolygonElemBox(e);
    Union(g.box, e.bbox, first);
  }
}

// Tests each element of the group against each element of the recorded groups and stops at the
// first overlap. The group must not be recorded yet, or it would be compared with itself.
int LineSymbolEngine::GroupHitsGroups(const SymElemGroup& g) {
  const double unit = ScaledLength(1);
  const auto& L = elements->lineElems;
  const auto& C = elements->circleElems;
  const auto& P = elements->polygonElems;
  // Runs from the newest group back, as the parts laid just before are the likeliest to collide
  // and end the search early.
  for (int k = elements->groupCount - 1; k >= 0; --k) {
    const SymElemGroup& o = elements->groups[static_cast<size_t>(k)];
    // Disjoint group boxes rule out all the element pairs at once.
    if (BoxesDisjoint(o.box, g.box)) continue;
    for (int i = g.lineStart; i < g.lineEnd; ++i) {
      const SymLineElem& e = L[static_cast<size_t>(i)];
      for (int j = o.lineStart; j < o.lineEnd; ++j)
        if (LineLineOverlap(e, L[static_cast<size_t>(j)], unit)) return 1;
      for (int j = o.circleStart; j < o.circleEnd; ++j)
        if (LineCircleOverlap(e, C[static_cast<size_t>(j)], unit)) return 1;
      for (int j = o.polygonStart; j < o.polygonEnd; ++j)
        if (LinePolygonOverlap(e, P[static_cast<size_t>(j)], unit)) return 1;
    }
    for (int i = g.circleStart; i < g.circleEnd; ++i) {
      const SymCircleElem& e = C[static_cast<size_t>(i)];
      for (int j = o.lineStart; j < o.lineEnd; ++j)
        if (CircleLineOverlap(e, L[static_cast<size_t>(j)], unit)) return 1;
      for (int j = o.circleStart; j < o.circleEnd; ++j)
        if (CircleCircleOverlap(e, C[static_cast<size_t>(j)], unit)) return 1;
      for (int j = o.polygonStart; j < o.polygonEnd; ++j)
        if (CirclePolygonOverlap(e, P[static_cast<size_t>(j)])) return 1;
    }
    for (int i = g.polygonStart; i < g.polygonEnd; ++i) {
      const SymPolygonElem& e = P[static_cast<size_t>(i)];
      for (int j = o.lineStart; j < o.lineEnd; ++j)
        if (PolygonLineOverlap(e, L[static_cast<size_t>(j)], unit)) return 1;
      for (int j = o.circleStart; j < o.circleEnd; ++j)
        if (PolygonCircleOverlap(e, C[static_cast<size_t>(j)])) return 1;
      for (int j = o.polygonStart; j < o.polygonEnd; ++j)
        if (PolygonPolygonOverlap(e, P[static_cast<size_t>(j)], unit)) return 1;
    }
  }
  return 0;
}

int LineSymbolEngine::GroupHitsLine(const SymLineElem& line, const LinePosition& pos, const SymElemGroup& g) {
  const double unit = ScaledLength(1);
  for (int i = g.lineStart; i < g.lineEnd; ++i)
    if (LineLineOverlap(elements->lineElems[static_cast<size_t>(i)], line, unit, &pos)) return 1;
  for (int i = g.circleStart; i < g.circleEnd; ++i)
    if (CircleLineOverlap(elements->circleElems[static_cast<size_t>(i)], line, unit)) return 1;
  for (int i = g.polygonStart; i < g.polygonEnd; ++i)
    if (PolygonLineOverlap(elements->polygonElems[static_cast<size_t>(i)], line, unit)) return 1;
  return 0;
}

int LineSymbolEngine::GroupCollides(const _SLINE& s, const SymLineElem& line, const LinePosition& pos,
                                    const SymElemGroup& g) {
  if ((s.chkF & kChkGroups) && GroupHitsGroups(g)) return 1;
  if ((s.chkF & kChkLine) && GroupHitsLine(line, pos, g)) return 1;
  return 0;
}

// Returns 1 only if the part was pushed and kept. The result is 0 when it stayed in place, drew
// nothing, went unchecked or was dropped at the line's end. pos is the caller's own position and
// ends where the pushing stopped.
int LineSymbolEngine::CheckGroup(const _SLINE& s, const _SYMPART& part, LinePosition& pos, const SymLineElem& line,
                                 SymElemGroup* group, int sinDev) {
  SymElemGroup& g = group != nullptr ? *group : currentGroup;
  if (s.chkF == 0) return 0;
  // Nothing was added since BeginGroup, so there is nothing to test or to record.
  if (g.lineStart == elements->lineElemCount && g.circleStart == elements->circleElemCount &&
      g.polygonStart == elements->polygonElemCount)
    return 0;
  auto close = [&]() {
    g.lineEnd = elements->lineElemCount;
    g.circleEnd = elements->circleElemCount;
    g.polygonEnd = elements->polygonElemCount;
  };
  auto record = [&]() {
    if (SymElemGroup* slot = elements->GroupAt(-1)) *slot = g;
  };
  close();
  UpdateGroupBounds(g);
  // The first group is recorded without any test, the one against the line included. With the
  // start-shift bit set, groups are likewise only recorded, since the shifting is done by
  // ShiftSegmentStart.
  if (elements->groupCount == 0 || (s.chkF & kChkShiftStart)) {
    record();
    return 0;
  }
  int moved = 0;
  while (GroupCollides(s, line, pos, g)) {
    const LinePosition saved = pos;
    moved = 1;
    // The second advance is tried only near a vertex, and failure of either one means that the
    // line has run out.
    if (!AdvanceAlongLine(line, pos, kPushStep) ||
        (IsNearVertex(line, pos) && !AdvanceAlongLine(line, pos, kPushStepNearVertex))) {
      // Pushed off the end: the part is dropped.
      RollbackGroup(g);
      // Leaves without recording, so a dropped part can't block the ones after it.
      return 0;
    }
    // Within one segment the direction is the same and moving the points is enough. On a new
    // segment the part may have to turn, so it is removed and drawn again.
    if (pos.segment == saved.segment) {
      TranslateGroup(pos.x - saved.x, pos.y - saved.y, g);
    } else {
      // The removal has to come first: it brings the counts back to the group's starts, so the new
      // elements fill the same ranges and only the ends need closing again.
      RollbackGroup(g);
      DispatchLinePart(s, part, pos, line, -1, -1, sinDev);
      close();
    }
    UpdateGroupBounds(g);
  }
  record();
  return moved;
}

// Lays the parts out once on the single segment from a to b, notes how far the first colliding
// repeat is pushed, and then removes it all. Returns 1 whenever the trial ran, even if outStart is
// still a.
int LineSymbolEngine::ShiftSegmentStart(const _SLINE& s, const _FPOINT& a, const _FPOINT& b, _FPOINT& outStart,
                                        int sinDev) {
  outStart = a;
  if (!(s.chkF & kChkShiftStart)) return 0;
  // The trial tests every repeated part; its own groups are pushed.
  _SLINE trial = s;
  // The shift bit must go, or CheckGroup would record groups without testing them. If no test bit
  // is left, the group test is used: chkF 1 becomes 2, while 5 becomes 4 and 7 becomes 6.
  trial.chkF = (s.chkF & (kChkGroups | kChkLine)) ? (s.chkF & ~kChkShiftStart) : kChkGroups;
  SymLineElem q;
  q.points = {_FPOINT(a.x, a.y, 1.0), _FPOINT(b.x, b.y, 2.0)};
  q.count = 2;
  LinePosition pos;
  pos.x = a.x, pos.y = a.y;
  SymElemGroup all, one;
  // This group brackets everything the trial adds, so one rollback at the end can remove it.
  BeginGroup(0, pos, &all);
  auto run = [&](const std::vector<int32_t>& indices) {
    for (int32_t index : indices)
      if (index >= 0 && index < static_cast<int>(trial.parts.size()))
        DispatchLinePart(trial, trial.parts[static_cast<size_t>(index)], pos, q, -1, -1, sinDev);
  };
  // These parts share pos with the repeated ones, so any move they make carries over to where the
  // repeats begin.
  run(trial.lin);
  run(trial.stp);
  bool pushed = false;
  LinePosition before, after;
  if (trial.rptCount > 0) {
    for (int32_t index : trial.rpt) {
      if (index < 0 || index >= static_cast<int>(trial.parts.size())) continue;
      const _SYMPART& part = trial.parts[static_cast<size_t>(index)];
      BeginGroup(part.func, pos, &one);
      before = pos;
      DispatchLinePart(trial, part, pos, q, -1, -1, sinDev);
      if (CheckGroup(trial, part, pos, q, &one, sinDev) == 1) {
        after = pos;
        pushed = true;
        // The first push alone decides the shift; later repeats are not laid out.
        break;
      }
    }
  }
  all.lineEnd = elements->lineElemCount;
  all.circleEnd = elements->circleElemCount;
  all.polygonEnd = elements->polygonElemCount;
  RollbackGroup(all);
  // The group records point at elements just removed. The list is emptied whole, so later parts
  // are tested only against groups recorded from here on.
  elements->groupCount = 0;
  // The push is applied to a as a plain offset: from (10,0) to (13,0) moves the start by 3 in x.
  // The z of a is kept.
  if (pushed) outStart = _FPOINT(a.x + (after.x - before.x), a.y + (after.y - before.y), a.z);
  return 1;
}
