// The walk of one strand of an arc symbol: the start groups, the repeated
// section with its pitch and leftovers, the end groups, and the dispatch of
// one part.
#include <climits>
#include <cmath>

#include "foundation/qy_tidy_round.h"
#include "render/symbology/line_symbol_engine.h"
#include "render/symbology/line_symbol_geometry.h"

namespace {
// These modes keep the repeated section at its nominal pitch. They differ only in where the
// leftover is put: after the repetitions, halved between both ends, or before them.
constexpr uint32_t kFixedPitch = kDrawKoteiS | kDrawKoteiC | kDrawKoteiE;
// The line pen of a leftover piece: geometric with flat ends.
constexpr uint32_t kRemainderPen = 0x10200u;

// Only the last stored point is compared, exactly and without z, so cutting a line right at a
// vertex does not give a zero-length segment.
void AddUnlessSame(std::vector<_FPOINT>& list, const _FPOINT& p) {
  if (!list.empty() && list.back().x == p.x && list.back().y == p.y) return;
  list.push_back(p);
}

// The group lists hold indices taken from the symbol data, so an index has to pass here before it
// is used on the parts.
bool ValidIndex(int index, const _SLINE& strand) { return index >= 0 && index < static_cast<int>(strand.parts.size()); }

// A walk by a distance; a distance of exactly -1 stands for the step to the
// next vertex in AdvanceAlongLine, so a backward move of that length is made
// in two halves.
int MoveBy(const SymLineElem& line, LinePosition& pos, double d) {
  if (d == -1.0) return AdvanceAlongLine(line, pos, -0.5) && AdvanceAlongLine(line, pos, -0.5) ? 1 : 0;
  return AdvanceAlongLine(line, pos, d);
}

// A line without points gives a default position.
LinePosition StartOf(const SymLineElem& line) {
  LinePosition pos;
  if (line.count > 0) pos.x = line.points[0].x, pos.y = line.points[0].y;
  return pos;
}
}  // namespace

// Works out how often the pitch fits between the start and end lengths. The result is the factor
// for the symbol's lengths, and a result that is not positive means there is nothing to repeat.
// With 11 available and a pitch of 4, n is 2.75 and the remainder 3. kDrawKahen then gives 3
// repetitions scaled by 11/12, kDrawRoundUp gives 4 unscaled, and the other modes give 2 unscaled.
double LineSymbolEngine::ComputeRepeat(const SymLineElem& line, const _SLINE& strand, double repeatMm,
                                       double* available, double* remainder, int* count) const {
  const double total = LineElemLength(line);
  // This goes negative when the start and end lengths together exceed the line. The count or the
  // factor then comes out unusable and no repetition runs.
  const double a = total - MmToMap(strand.stpLen) - MmToMap(strand.edpLen);
  *available = a;
  if (repeatMm == -1) {
    // No pitch: the repetitions run until a move passes the end.
    *remainder = 0;
    *count = INT_MAX;
    return 1;
  }
  const double r = MmToMap(repeatMm);
  if (r == 0 || !std::isfinite(a / r)) {
    *remainder = 0;
    *count = 0;
    return 0;
  }
  const double n = a / r;
  // The remainder is taken from the plain floor, before a mode raises the count, so it lies
  // between zero and one pitch.
  double f = std::floor(n);
  *remainder = (n - f) * r;
  if (strand.drawMode & kDrawKahen) {
    // Stretching or squeezing picks the nearer whole number, and at least one repetition. Exactly
    // half rounds down, so 2.5 gives 2.
    if (n - f > 0.5) f += 1;
    if (f <= 0) f = 1;
    *count = QyRoundToLong(f);
    return a / (r * f);
  }
  if (strand.drawMode & kDrawRoundUp) {
    int c = QyRoundToLong(f);
    if (a > c * r) ++c;
    *count = c;
    return 1;
  }
  *count = QyRoundToLong(f);
  return 1;
}

// Cuts a length a off the front and b off the back. The loops take i1 as the first vertex behind
// the front cut and i2 as the last one before the back cut. With vertices at 0, 10 and 20 on a
// straight line and both cuts 5 long, both indices are 1, so middle is 5, 10, 15, start is 0, 5
// and end is 15, 20.
int LineSymbolEngine::SplitPolyline(const _FPOINT* p, int n, double a, double b, std::vector<_FPOINT>& middle,
                                    std::vector<_FPOINT>& start, std::vector<_FPOINT>& end) {
  middle.clear();
  start.clear();
  end.clear();
  // The three lists are already cleared, so a refused split leaves no old points behind.
  if (n < 2 || a + b > PointListLength(n, p)) return 0;
  _FPOINT q = p[0], r = p[n - 1];
  int i1 = 0, i2 = n - 2;
  if (a > 0) i1 = CutPointFromEnd(q, p, n, a, 1);
  if (b > 0) i2 = CutPointFromEnd(r, p, n, b, 2);
  // Both cuts fall within one segment, so no vertex lies between them.
  if (i1 > i2) {
    middle.push_back(q);
    AddUnlessSame(middle, r);
  } else if (i1 == i2) {
    middle.push_back(q);
    AddUnlessSame(middle, p[i1]);
    AddUnlessSame(middle, r);
  } else {
    middle.push_back(q);
    for (int i = i1; i <= i2; ++i) AddUnlessSame(middle, p[i]);
    AddUnlessSame(middle, r);
    if (middle.size() < 2) middle.clear();
  }
  // The start piece closes with the front cut point and the end piece opens with the back one, so
  // the three pieces join without a gap. A piece of one point has no length and is emptied.
  for (int i = 0; i < i1; ++i) AddUnlessSame(start, p[i]);
  AddUnlessSame(start, q);
  if (start.size() < 2) start.clear();
  end.push_back(r);
  for (int i = i2 + 1; i < n; ++i) AddUnlessSame(end, p[i]);
  if (end.size() < 2) end.clear();
  return static_cast<int>(middle.size());
}

// The line is copied into all three pieces first so that they keep its other fields; then the
// points are replaced. Answers 0 when the middle has fewer than two points.
int LineSymbolEngine::SplitForRepeat(const SymLineElem& line, double a, double b, SymLineElem& middle,
                                     SymLineElem& start, SymLineElem& end) {
  std::vector<_FPOINT> m, s, e;
  SplitPolyline(line.Points(), line.count, a, b, m, s, e);
  middle = line;
  start = line;
  end = line;
  middle.points = std::move(m);
  start.points = std::move(s);
  end.points = std::move(e);
  // The count is stored apart from the vector and is what the walk reads, so it has to follow each
  // exchange of points.
  middle.count = static_cast<int32_t>(middle.points.size());
  start.count = static_cast<int32_t>(start.points.size());
  end.count = static_cast<int32_t>(end.points.size());
  return middle.count > 1 ? 1 : 0;
}

// Searches the repeated group from its end, so the last line part decides the width. Without one
// the width is 0, which AddRemainderPoints takes as nothing to draw.
double LineSymbolEngine::RemainderWidth(const _SLINE& strand) {
  double w = 0;
  for (int i = static_cast<int>(strand.rpt.size()) - 1; i >= 0; --i) {
    const int index = strand.rpt[static_cast<size_t>(i)];
    if (!ValidIndex(index, strand)) continue;
    const _SYMPART& part = strand.parts[static_cast<size_t>(index)];
    if (part.func == kArcLin || part.func == kArcVln || part.func == kArcNln) {
      w = part.p1;
      break;
    }
  }
  return w;
}

// The negated comparison also turns away a width that is not a number.
void LineSymbolEngine::AddRemainderPoints(const _FPOINT* p, int n, double w) {
  if (!(w > 0) || n < 2) return;
  SymLineElem* e = elements->LineElemAt(-1);
  if (e == nullptr) return;
  e->kind = kSymElemNormal;
  e->penStyle = kRemainderPen;
  e->width = w;
  _FPOINT* points = LineElemPoints(*e, n);
  if (points == nullptr) return;
  // The count is set only once the storage is there.
  e->count = n;
  for (int i = 0; i < n; ++i) points[i] = _FPOINT(p[i].x, p[i].y);
}

void LineSymbolEngine::AddRemainderLine(const SymLineElem& piece, const _SLINE& strand) {
  AddRemainderPoints(piece.Points(), piece.count, RemainderWidth(strand));
}

// Runs one part at pos. A result of 0 ends the repetitions in WalkStrandWith; only the moving
// parts can give it, while the start and end groups ignore it.
int LineSymbolEngine::DispatchLinePart(const _SLINE& strand, const _SYMPART& part, LinePosition& pos,
                                       const SymLineElem& line, int partIndex, int strandIndex, int sinDev) {
  const int n = line.count;
  switch (part.func) {
    case kArcSpc:
      // A length of -1 steps to the next vertex. At the last vertex the position stays and the
      // answer is still 1, so a strand without a pitch then ends through the check for a pattern
      // that does not move.
      if (part.p1 == -1) {
        const int next = pos.segment + 1 < n ? pos.segment + 1 : pos.segment;
        if (next >= 0 && next < n) {
          pos.x = line.points[next].x;
          pos.y = line.points[next].y;
          pos.segment = next;
        }
        return 1;
      }
      return MoveBy(line, pos, ScaledLength(part.p1));
    case kArcCtp:
      // The move is measured from the line's start, so an offset of 0 lands at half the length and
      // a negative one lands before it.
      pos = StartOf(line);
      return MoveBy(line, pos, LineElemLength(line) / 2 + ScaledLength(part.p1));
    case kArcStp:
      pos = StartOf(line);
      return MoveBy(line, pos, ScaledLength(part.p1));
    case kArcEdp:
      if (n < 1) return 0;
      pos.x = line.points[n - 1].x;
      pos.y = line.points[n - 1].y;
      pos.segment = n - 1;
      // The end offset runs backwards. A scaled length of exactly 1 becomes -1 here, which is why
      // the move goes through MoveBy.
      return MoveBy(line, pos, -ScaledLength(part.p1));
    case kArcLin:
      if (part.p2 != -1)
        LineLIN(part, pos, line, partIndex, strandIndex);
      else
        LineLINWhole(strand, part, pos, line, partIndex, strandIndex);
      return 1;
    case kArcVln: LineVLN(part, pos, line, partIndex, strandIndex); return 1;
    case kArcCrs: LineCRS(part, pos, line, partIndex, strandIndex); return 1;
    case kArcCir: LineCIR(part, pos, line, partIndex, strandIndex); return 1;
    case kArcTri: LineTRI(strand, part, pos, line, partIndex, strandIndex); return 1;
    case kArcBox: LineBOX(part, pos, line, partIndex, strandIndex); return 1;
    case kArcSwv:
      if (part.p3 != -1)
        LineSWVChord(part, pos, line, partIndex, strandIndex, sinDev);
      else
        LineSWVAlong(strand, part, pos, line, partIndex, strandIndex, sinDev);
      return 1;
    case kArcVwv:
      if (part.p3 != -1)
        LineVWVChord(part, pos, line, partIndex, strandIndex);
      else
        LineVWVAlong(strand, part, pos, line, partIndex, strandIndex);
      return 1;
    case kArcArc: LineARC(part, pos, line, partIndex, strandIndex); return 1;
    case kArcUsr: PartUSR(part, pos, &line, partIndex, strandIndex); return 1;
    case kArcNln: LineNLN(part, pos, line, partIndex, strandIndex); return 1;
    case kArcColor: SetColorOverride(static_cast<int>(part.p1)); return 1;
    case kArcCap: SetCapOverride(static_cast<int>(part.p1)); return 1;
    // Codes without a case, such as kArcNew or kArcChk, are passed over without stopping the walk.
    default: return 1;
  }
}

void LineSymbolEngine::WalkStrand(const SymLineElem& line, const _SLINE& s, int strandIndex, int sinDev) {
  WalkStrandWith(
      line, s, sinDev,
      [&](const _SYMPART& part, LinePosition& pos, const SymLineElem& on, int index) {
        return DispatchLinePart(s, part, pos, on, index, strandIndex, sinDev);
      },
      [&](const SymLineElem& piece) { AddRemainderLine(piece, s); });
}

// One position is carried through the groups in the order lin, stp, rpt, edp, etc. The repetitions
// restart it at the middle piece, and edp goes on from where they stopped. The callbacks decide
// what a part and a leftover piece become.
void LineSymbolEngine::WalkStrandWith(const SymLineElem& line, const _SLINE& s, int sinDev, const PartRunner& run,
                                      const PieceFiller& fill) {
  LinePosition pos = StartOf(line);
  auto runGroup = [&](const std::vector<int32_t>& group) {
    for (int32_t index : group)
      if (ValidIndex(index, s)) run(s.parts[static_cast<size_t>(index)], pos, line, index);
  };
  runGroup(s.lin);
  runGroup(s.stp);
  if (s.rptCount > 0) {
    double available = 0, remainder = 0;
    int count = 0;
    const double f = ComputeRepeat(line, s, s.rptLen, &available, &remainder, &count);
    // Has to be set before the parts run, because ScaledLength applies it to their lengths.
    scaleFactor = f;
    const bool margin = (s.drawMode & kDrawYohaku) != 0;
    if (!(f > 0)) {
      if (margin) fill(line);
    } else {
      SymLineElem middle, start, end;
      int split = 1;
      if (s.drawMode & kDrawRoundUp)
        split = SplitForRepeat(line, 0, 0, middle, start, end);
      else if (s.drawMode & kDrawKoteiS)
        split = SplitForRepeat(line, 0, remainder, middle, start, end);
      else if (s.drawMode & kDrawKoteiC)
        split = SplitForRepeat(line, remainder / 2, remainder / 2, middle, start, end);
      else if (s.drawMode & kDrawKoteiE)
        split = SplitForRepeat(line, remainder, 0, middle, start, end);
      else
        middle = line;
      if (!split) {
        if (margin) fill(line);
      } else {
        const bool fixed = (s.drawMode & kFixedPitch) != 0;
        // Leftovers are filled on request by kDrawYohaku. With a fixed pitch they are also filled
        // when the line's own end point has z equal to 0.
        if (margin || (fixed && start.count > 0 && start.points[0].z == 0)) fill(start);
        pos = StartOf(middle);
        bool ended = false;
        for (int k = 0; k < count && !ended; ++k) {
          const LinePosition before = pos;
          for (int32_t index : s.rpt) {
            if (!ValidIndex(index, s)) continue;
            const _SYMPART& part = s.parts[static_cast<size_t>(index)];
            BeginGroup(part.func, pos);
            // A failed move ends the whole repetition, not just this round, and skips CheckGroup
            // for that part.
            if (!run(part, pos, middle, index)) {
              ended = true;
              break;
            }
            CheckGroup(s, part, pos, middle, nullptr, sinDev);
          }
          // Without a pitch the repetitions end at the line's end; a pattern
          // that does not move would never get there.
          if (count == INT_MAX && before.x == pos.x && before.y == pos.y && before.segment == pos.segment) break;
        }
        if (margin || (fixed && end.count > 0 && end.points[static_cast<size_t>(end.count - 1)].z == 0)) fill(end);
      }
    }
  }
  // The end groups are laid out at their nominal lengths, not stretched with the pitch.
  scaleFactor = 1.0;
  runGroup(s.edp);
  runGroup(s.etc);
}
