// Centred strands: distances are measured along the base line and every
// position is projected onto the strand where the part is drawn, so strands
// offset to either side keep in step round the bends. The projection can be
// kept between the strand's self-crossings or within a window of segments.
#include <algorithm>

#include "render/symbology/line_symbol.h"
#include "render/symbology/line_symbol_engine.h"
#include "render/symbology/line_symbol_geometry.h"
#include "render/symbology/line_symbol_overlap.h"

namespace {
// Exact comparison with no tolerance, and z is ignored: two points that differ only in z count as
// the same.
bool SameXY(const _FPOINT& a, const _FPOINT& b) { return a.x == b.x && a.y == b.y; }

// Compares with the last point only, so neighbours never coincide in plan while a strand that
// returns to an earlier place keeps that point. When a repeat is dropped, the z of the point
// already in the list stays.
void AddUnlessSame(std::vector<_FPOINT>& list, const _FPOINT& p) {
  if (!list.empty() && SameXY(list.back(), p)) return;
  list.emplace_back(p.x, p.y, p.z);
}

_FPOINT At(const LinePosition& p) { return _FPOINT(p.x, p.y); }
}  // namespace

// Returns the squared distance, which is enough for comparing segments and saves the square root.
// With a = (0,0), b = (10,0) and p = (12,3), t is 120 / 100 = 1.2, clamped to 1, so the foot is
// (10,0) and the result 4 + 9 = 13.
double ProjectOnSegment(const _FPOINT& a, const _FPOINT& b, const _FPOINT& p, _FPOINT& foot) {
  // A segment without length would divide by zero below, so its one point serves as the foot.
  if (SameXY(a, b)) {
    foot = _FPOINT(a.x, a.y);
  } else {
    const double dx = b.x - a.x, dy = b.y - a.y;
    double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
    t = std::clamp(t, 0.0, 1.0);
    foot = _FPOINT(a.x + t * dx, a.y + t * dy);
  }
  return (p.x - foot.x) * (p.x - foot.x) + (p.y - foot.y) * (p.y - foot.y);
}

// Gives the segments lo up to but excluding hi that a projection may use, where c is the segment
// index on the base line and n the strand's point count. The list of crossings is read as
// ascending. With crossings 4, 9 and 15, c = 6 gives 4 to 9, so the search can't jump to another
// arm of a loop.
void LineSymbolArcEngine::SearchWindow(int c, int n, int* lo, int* hi) const {
  *lo = *hi = -1;
  const int m = static_cast<int>(loopList.size());
  if (m > 1) {
    // Up to the first crossing the window runs from the start to the second crossing; the branch
    // below mirrors this from just after the last crossing but one to the strand's end.
    if (c <= loopList[0]) {
      *lo = 0, *hi = loopList[1];
    } else if (c >= loopList[static_cast<size_t>(m - 1)]) {
      *lo = loopList[static_cast<size_t>(m - 2)] + 1, *hi = n - 1;
    } else {
      for (int j = 0; j + 1 < m; ++j) {
        const int a = loopList[static_cast<size_t>(j)], b = loopList[static_cast<size_t>(j + 1)];
        // On a crossing itself the window is widened by one segment, and the last matching
        // interval wins: with 4, 9 and 15, c = 9 first gives 4 to 10 and then 8 to 15, which
        // stays.
        if (a <= c && c <= b) *lo = c == a ? a - 1 : a, *hi = c == b ? b + 1 : b;
      }
    }
  }
  // Reached with fewer than two crossings. A search range below 1 opens the whole strand; a range
  // of 5 at c = 3 gives -2 to 8, which the clamps turn into 0 to 8.
  if (*lo < 0 && *hi < 0) {
    if (searchRange < 1)
      *lo = 0, *hi = n - 1;
    else
      *lo = c - searchRange, *hi = c + searchRange;
  }
  if (*lo < 0) *lo = 0;
  // Keeps s + 1 a valid point index in the search. A strand of no points or one point ends with an
  // empty window.
  if (*hi > n - 1) *hi = n - 1;
}

// Returns the strand segment nearest to the point, or -1 with out untouched when the window is
// empty. Only x, y and segment of out are written. The base segment number c is used directly as a
// strand index, so the two lines need matching numbering.
int LineSymbolArcEngine::ProjectToStrand(double x, double y, int c, const SymLineElem& strand,
                                         LinePosition& out) const {
  int lo, hi;
  SearchWindow(c, strand.count, &lo, &hi);
  const _FPOINT p(x, y);
  int best = -1;
  double bestDistance = 0;
  for (int s = lo; s < hi; ++s) {
    _FPOINT foot;
    const double d = ProjectOnSegment(strand.points[static_cast<size_t>(s)], strand.points[static_cast<size_t>(s + 1)],
                                      p, foot);
    // The strict comparison keeps the earlier segment on a tie, for example when the foot is a
    // vertex shared by two segments.
    if (best < 0 || d < bestDistance) {
      best = s, bestDistance = d;
      out.x = foot.x, out.y = foot.y, out.segment = s;
    }
  }
  return best;
}

// Builds the piece in the engine's one subpath buffer, so the returned pointer holds good only
// until the next call. With s on segment 2 and e on segment 4 the points are s, 3, 4, e. If e lies
// on an earlier segment, no vertices are added and s joins e directly.
const SymLineElem* LineSymbolArcEngine::SubpathBetween(const LinePosition& s, const LinePosition& e,
                                                       const SymLineElem& strand) {
  const int need = std::max(e.segment - s.segment + 3, 2);
  if (need > subpathCapacity) {
    subpathCapacity = need + 256;
    subpath.points.reserve(static_cast<size_t>(subpathCapacity));
  }
  subpath.points.clear();
  AddUnlessSame(subpath.points, At(s));
  // Segment k runs from point k to point k + 1, so the first vertex after s is s.segment + 1 and
  // the last one before e is e.segment.
  for (int k = s.segment + 1; k <= e.segment && k < strand.count; ++k)
    AddUnlessSame(subpath.points, strand.points[static_cast<size_t>(k)]);
  AddUnlessSame(subpath.points, At(e));
  subpath.count = static_cast<int32_t>(subpath.points.size());
  return &subpath;
}

// Each end is searched in the window round its own segment, and nullptr comes back if either finds
// no strand segment.
const SymLineElem* LineSymbolArcEngine::StrandSubpath(const LinePosition& x, const LinePosition& y,
                                                      const SymLineElem& strand) {
  LinePosition s, e;
  if (ProjectToStrand(x.x, x.y, x.segment, strand, s) < 0 || ProjectToStrand(y.x, y.y, y.segment, strand, e) < 0)
    return nullptr;
  return SubpathBetween(s, e, strand);
}

// Only the two ends of the base piece are projected; the strand's own vertices between them give
// the remainder its shape.
void LineSymbolArcEngine::AddRemainderLineCentred(const SymLineElem& piece, const SymLineElem& strand,
                                                  const _SLINE& s) {
  const double w = RemainderWidth(s);
  // Written as a negation so that a width that is not a number is refused along with zero and
  // negative ones.
  if (!(w > 0) || piece.count < 2) return;
  LinePosition a, b;
  const _FPOINT& first = piece.points.front();
  const _FPOINT& last = piece.points[static_cast<size_t>(piece.count - 1)];
  if (ProjectToStrand(first.x, first.y, 0, strand, a) < 0 || ProjectToStrand(last.x, last.y, piece.count, strand, b) < 0)
    return;
  const SymLineElem* sub = SubpathBetween(a, b, strand);
  AddRemainderPoints(sub->Points(), sub->count, w);
}

// Keeps pos on the base line throughout and hands the strand only projected copies. That way the
// distances covered by one part don't depend on how far the strand is offset.
int LineSymbolArcEngine::DispatchLinePartCentred(const _SLINE& s, const _SYMPART& part, LinePosition& pos,
                                                 const SymLineElem& base, const SymLineElem& strand, int partIndex,
                                                 int strandIndex, int sinDev) {
  switch (part.func) {
    case kArcSpc:
    case kArcCtp:
    case kArcStp:
    case kArcEdp:
    case kArcColor:
    // These forms go to the plain dispatcher with the base line, so whatever they do to pos is
    // measured there.
    case kArcCap: return DispatchLinePart(s, part, pos, base, partIndex, strandIndex, sinDev);
    default: break;
  }
  const _SLINE whole{};
  // The forms of a given length run along the strand's piece between the
  // projections of the two ends of their stretch of the base line.
  auto alongStretch = [&](double length, auto draw) {
    // The start is copied before pos moves. The move stands even if no strand piece is found, so
    // the next part still begins after the stretch.
    const LinePosition from = pos;
    AdvanceAlongLine(base, pos, ScaledLength(length));
    const SymLineElem* sub = StrandSubpath(from, pos, strand);
    if (sub == nullptr || sub->count < 1) return;
    LinePosition start;
    start.x = sub->points[0].x, start.y = sub->points[0].y;
    draw(*sub, start);
  };
  // With p2 at -1 there is no stretch to cut out, and the part falls through to the second switch,
  // which draws it with s on the whole strand. For the two forms below p3 plays this role.
  if (part.func == kArcLin && part.p2 != -1) {
    alongStretch(part.p2, [&](const SymLineElem& sub, const LinePosition& at) {
      LineLINWhole(whole, part, at, sub, partIndex, strandIndex);
    });
    return 1;
  }
  if ((part.func == kArcSwv || part.func == kArcVwv) && part.p3 != -1) {
    alongStretch(part.p3, [&](const SymLineElem& sub, const LinePosition& at) {
      if (part.func == kArcSwv)
        LineSWVAlong(whole, part, at, sub, partIndex, strandIndex, sinDev);
      else
        LineVWVAlong(whole, part, at, sub, partIndex, strandIndex);
    });
    return 1;
  }
  // The drawing calls below get q, so pos keeps its place on the base line.
  LinePosition q;
  // A position with no strand segment in its window draws nothing.
  if (ProjectToStrand(pos.x, pos.y, pos.segment, strand, q) < 0) return 1;
  switch (part.func) {
    case kArcLin: LineLINWhole(s, part, q, strand, partIndex, strandIndex); break;
    case kArcVln: LineVLN(part, q, strand, partIndex, strandIndex); break;
    case kArcCrs: LineCRS(part, q, strand, partIndex, strandIndex); break;
    case kArcCir: LineCIR(part, q, strand, partIndex, strandIndex); break;
    case kArcTri: LineTRI(s, part, q, strand, partIndex, strandIndex); break;
    case kArcBox: LineBOX(part, q, strand, partIndex, strandIndex); break;
    case kArcSwv: LineSWVAlong(s, part, q, strand, partIndex, strandIndex, sinDev); break;
    case kArcVwv: LineVWVAlong(s, part, q, strand, partIndex, strandIndex); break;
    case kArcArc: LineARC(part, q, strand, partIndex, strandIndex); break;
    case kArcUsr: PartUSR(part, q, &strand, partIndex, strandIndex); break;
    case kArcNln: LineNLN(part, q, strand, partIndex, strandIndex); break;
    default: break;
  }
  return 1;
}

void LineSymbolArcEngine::WalkStrandCentred(const SymLineElem& base, const SymLineElem& strand, const _SLINE& s,
                                            int strandIndex, int sinDev) {
  // The crossings belong to one strand and must be rebuilt for each. With the loop check off the
  // list stays empty, and SearchWindow goes by the search range instead.
  loopList.clear();
  if (CLineSymbol::IsLoopCheckOn() == 1) FindCrossingSegments(strand, loopList);
  WalkStrandWith(
      base, s, sinDev,
      [&](const _SYMPART& part, LinePosition& pos, const SymLineElem& on, int index) {
        return DispatchLinePartCentred(s, part, pos, on, strand, index, strandIndex, sinDev);
      },
      [&](const SymLineElem& piece) { AddRemainderLineCentred(piece, strand, s); });
}
