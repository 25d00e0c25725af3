// Polygon symbols: one layout at the origin repeated at placements that
// fill a polygon of the bound layer, on a grid, a staggered grid or at
// random places that keep their distance.
#include <cmath>

#include "crs/coord_info.h"
#include "foundation/qy_tidy_round.h"
#include "geometry/poly_mask_op.h"
#include "render/symbology/line_symbol.h"
#include "render/symbology/line_symbol_engine.h"
#include "render/symbology/line_symbol_target.h"

namespace {
// The random pattern repeats from drawing to drawing: a generator seeded
// with 1 that gives 0 .. 32767, the sequence of the symbol files' origin.
class PatternRandom {
 public:
  int Next() {
    // The state wraps at 32 bits and bits 16 to 30 are given out. From state 1 the first step
    // gives 2745024, which yields 41. Each pattern makes its own generator, so the same polygon
    // and symbol get the same places every time.
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }

 private:
  uint32_t state_ = 1;
};

// The point inside the polygon from which the lattice is anchored: the
// rasteriser's label point of its outline; false when it finds none.
bool InsidePoint(const std::vector<_FPOINT>& outline, _FPOINT* out) {
  // One rasteriser for every polygon: it keeps its work arrays between calls.
  static PolyMaskOp rasteriser;
  _FPOINT found;
  if (!rasteriser.LabelPointD(outline.data(), nullptr, static_cast<int>(outline.size()), &found, nullptr, 0))
    return false;
  *out = _FPOINT(found.x, found.y);
  return true;
}

// Random candidates that miss the polygon end the search after this many
// per wanted placement, so a polygon that no copy fits in stops.
constexpr int kMissesPerPlacement = 100;
}  // namespace

// The symbol is laid out once at the origin, so a placement is simply the offset at which to draw
// it. The angle turns each copy in itself, not the lattice of placements.
const _SYMDEF* LineSymbolEngine::LayOutAreaSymbol(CLineSymbol* library, uint32_t code, int polygon, double angle,
                                                  std::vector<_FPOINT>& placements, _FPOINT* outRing) {
  placements.clear();
  if (library == nullptr || library->paint == nullptr) return nullptr;
  const _SYMDEF* def = LayOutPointParts(library, code, _FPOINT(0, 0));
  if (def == nullptr) return nullptr;
  if (angle != 0) RotateElements(angle * M_PI / 180, _FPOINT(0, 0));
  // The bounds and extent are taken after the turn, because fitting and spacing depend on the size
  // of the turned symbol.
  elements->UpdateBounds(MmToMap(1));
  double extent[4];
  ElementsExtent(outRing, extent);
  if (!PatternPointsInPolygon(*library->paint, extent, polygon, def->dxy[0], def->dxy[1], def->matMode, placements))
    return nullptr;
  return def;
}

int LineSymbolEngine::FitsInPolygon(LineSymbolPaintTarget& target, const double* e, double x, double y,
                                    int polygon) {
  // The extent is relative to the origin and enlarged by a fifth to leave a margin. An extent of
  // -5 to 5 placed at x = 100 is tested at 94 and 106. Only the four corners are looked up.
  const _FPOINT corners[4] = {_FPOINT(1.2 * e[0] + x, 1.2 * e[1] + y), _FPOINT(1.2 * e[2] + x, 1.2 * e[1] + y),
                              _FPOINT(1.2 * e[0] + x, 1.2 * e[3] + y), _FPOINT(1.2 * e[2] + x, 1.2 * e[3] + y)};
  for (const _FPOINT& c : corners)
    if (target.PolygonAt(c, polygon) != polygon) return 0;
  return 1;
}

int LineSymbolEngine::IsFarFromPoints(const double* e, const std::vector<_FPOINT>& points, double x, double y) {
  // The least distance is the diagonal of the extent: a symbol 3 wide and 4 high needs 5 between
  // centres, and exactly 5 is enough.
  const double spacing = std::hypot(e[0] - e[2], e[1] - e[3]);
  for (const _FPOINT& p : points)
    if (std::hypot(p.x - x, p.y - y) < spacing) return 0;
  return 1;
}

// Mode 2 scatters, mode 1 staggers every other column and other modes give a plain grid. Answers
// the number of placements, so 0 means that nothing can be drawn.
int LineSymbolEngine::PatternPointsInPolygon(LineSymbolPaintTarget& target, const double* extent, int polygon,
                                             double dx, double dy, int mode, std::vector<_FPOINT>& out) {
  out.clear();
  std::vector<_FPOINT> outline;
  QyDRect box;
  _FPOINT r;
  if (!target.PolygonOutline(polygon, &outline, &box) || outline.empty() || !InsidePoint(outline, &r))
    return 0;
  if (mode == 2) {
    // The anchor point is the first placement and is taken without the fit test, so a small
    // polygon still shows one symbol.
    out.push_back(r);
    if (dx == 0 || dy == 0) return 1;
    double area = 0;
    _FPOINT o, u;
    if (owner == nullptr || !target.PolygonArea(polygon, &area) || !owner->PaperMmToCoord(_FPOINT(0, 0), o) ||
        !owner->PaperMmToCoord(_FPOINT(1, 1), u))
      return 0;
    // The ground area of one square millimetre on paper, which turns the polygon's area into paper
    // measure.
    const double unit = std::fabs((u.x - o.x) * (u.y - o.y));
    if (unit == 0) return 0;
    // In this mode dx symbols are wanted per dy square millimetres. With dx 2, dy 50 and 1000
    // square millimetres that is 40, less one for the anchor. A very small polygon gives 0 or less
    // and keeps just the anchor.
    const int target_count = QyRoundToLong(dx / dy * std::fabs(area) / unit) - 1;
    PatternRandom random;
    int added = 0, failures = 0;
    const double missLimit = kMissesPerPlacement * (static_cast<double>(target_count) + 1);
    double misses = 0;
    // Candidates too near an earlier one are counted over the whole run, and more of them than
    // wanted placements end the search. Misses of the polygon have their own, much larger limit:
    // 4000 when 39 are wanted.
    while (added < target_count && failures <= target_count) {
      const double x = random.Next() * std::fabs(box.x2 - box.x1) / 32767 + box.x1;
      const double y = random.Next() * std::fabs(box.y2 - box.y1) / 32767 + box.y1;
      if (!FitsInPolygon(target, extent, x, y, polygon)) {
        if (++misses > missLimit) break;
        continue;
      }
      if (IsFarFromPoints(extent, out, x, y)) {
        out.emplace_back(x, y);
        ++added;
      } else {
        ++failures;
      }
    }
    return static_cast<int>(out.size());
  }
  // Without spacing there is no lattice, so one symbol goes at the anchor.
  if (dx == 0 || dy == 0) {
    out.push_back(r);
    return 1;
  }
  double sx = MmToMap(dx), sy = MmToMap(dy);
  // Narrower columns and taller rows keep the density, as the two factors multiply to 1. Spacing
  // 10 by 10 becomes about 7.07 by 14.14, and with the half-row shift the nearest neighbours are
  // again 10 apart.
  if (mode == 1) sx *= std::sqrt(2.0) / 2, sy *= std::sqrt(2.0);
  // A step that is zero, negative or not a number would keep the loops below from ending.
  if (!(sx > 0) || !(sy > 0)) return 0;
  double x0 = r.x, x1 = r.x, y0 = r.y, y1 = r.y;
  while (x0 > box.x1) x0 -= sx;
  while (box.x2 > x1) x1 += sx;
  while (y0 > box.y1) y0 -= sy;
  while (box.y2 > y1) y1 += sy;
  const int k = QyRoundToLong((r.y - y0) / sy);
  bool shifted = mode == 1 && (k % 2) != 0;
  // The small allowance keeps the last column when repeated adding has pushed x slightly past x1.
  for (double x = x0; x <= x1 + sx * 1e-9; x += sx) {
    const double start = shifted ? y0 + sy / 2 : y0;
    for (double y = start; y <= y1 + sy * 1e-9; y += sy)
      if (FitsInPolygon(target, extent, x, y, polygon)) out.emplace_back(x, y);
    if (mode == 1) shifted = !shifted;
  }
  return static_cast<int>(out.size());
}

// The sample form needs no polygon or renderer: it fills a rectangle about the given centre, while
// the pattern itself starts from the origin.
const _SYMDEF* LineSymbolEngine::LayOutAreaSample(CLineSymbol* library, uint32_t code, double cx, double cy,
                                                  double width, double height, std::vector<_FPOINT>& placements) {
  placements.clear();
  const _SYMDEF* def = LayOutPointParts(library, code, _FPOINT(0, 0));
  if (def == nullptr) return nullptr;
  elements->UpdateBounds(MmToMap(1));
  double extent[4];
  ElementsExtent(nullptr, extent);
  const double area[4] = {cx - width / 2, cy - height / 2, cx + width / 2, cy + height / 2};
  if (!PatternPointsInRect(extent, area, def->dxy[0], def->dxy[1], def->matMode, placements)) return nullptr;
  return def;
}

int LineSymbolEngine::PatternPointsInRect(const double* e, const double* area, double dx, double dy, int mode,
                                          std::vector<_FPOINT>& out) const {
  // Copies whose centre lies just outside the area can still reach into it. With an extent of -2
  // to 2, an area from -10 to 10 becomes -12 to 12.
  out.clear();
  // The area widened by the symbol's extent.
  const double r[4] = {area[0] + e[0], area[1] + e[1], area[2] + e[2], area[3] + e[3]};
  const double w = std::fabs(area[2] - area[0]), h = std::fabs(area[3] - area[1]);
  if (mode == 2) {
    out.emplace_back(0, 0);
    if (dx == 0 || dy == 0) return 1;
    // The side of the square that one symbol takes up: dx 2 and dy 50 give 5 mm. A ratio with no
    // usable root leaves only the symbol at the origin.
    const double step = MmToMap(std::sqrt(dy / dx));
    if (!(step > 0)) return 1;
    // An area 20 mm square with a 5 mm step holds 4 by 4 symbols, less the one already at the
    // origin: 15.
    const double target = std::trunc((w / step) * (h / step) - 1);
    PatternRandom random;
    int added = 0, failures = 0;
    while (added < target && failures <= 20) {
      const double x = random.Next() * w / 32767 + r[0];
      const double y = random.Next() * h / 32767 + r[1];
      if (IsFarFromPoints(e, out, x, y)) {
        out.emplace_back(x, y);
        ++added;
        // Unlike in the polygon form, a success resets the count, so only 21 rejections in a row
        // end the search.
        failures = 0;
      } else {
        ++failures;
      }
    }
    return static_cast<int>(out.size());
  }
  if (dx == 0 || dy == 0) {
    out.emplace_back(0, 0);
    return 1;
  }
  double sx = MmToMap(dx), sy = MmToMap(dy);
  if (mode == 1) sx *= std::sqrt(2.0) / 2, sy *= std::sqrt(2.0);
  if (!(sx > 0) || !(sy > 0)) return 0;
  // The lattice is anchored at the origin; steps counted to the left.
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  int left = 0;
  while (x0 > r[0]) x0 -= sx, ++left;
  while (r[2] > x1) x1 += sx;
  while (y0 > r[1]) y0 -= sy;
  while (r[3] > y1) y1 += sy;
  // Numbered so that the column through the origin is 0 and stays unshifted. Columns to the left
  // are negative and their odd ones give a remainder of -1, hence the test against 0 and not 1.
  int column = -left;
  for (double x = x0; x <= x1 + sx * 1e-9; x += sx, ++column) {
    const double start = mode == 1 && (column % 2) != 0 ? y0 + sy / 2 : y0;
    for (double y = start; y <= y1 + sy * 1e-9; y += sy) out.emplace_back(x, y);
  }
  return static_cast<int>(out.size());
}
