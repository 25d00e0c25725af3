/*
 * Supplies what the layout of a line symbol stands on: paper millimetres turned into the units of
 * the walk, new elements stamped with the current colour and cap overrides, and points carried
 * into the plane zone and back. Bind must come first, as it sets the owner, zone and element list
 * that the rest uses. BeginLayout then finds the symbol and empties the list, and the element
 * functions fill it. In degree mode the work is done in zone metres, so ElementsFromZone has to
 * bring the points back to the owner's coordinates afterwards.
 */
#include "render/symbology/line_symbol_engine.h"

#include <algorithm>
#include <cmath>

#include "crs/coord_info.h"
#include "foundation/qy_profile_values.h"
#include "render/symbology/line_symbol.h"
#include "render/symbology/line_symbol_geometry.h"

void LineSymbolEngine::Bind(CoordInfo* boundOwner, const double* scaleValues, SymElemList* list, double x1,
                            double y1, double x2, double y2, int degMode) {
  owner = boundOwner;
  // Degree mode needs all three: an owner, a request for it, and an owner that really is in
  // degrees.
  degreeMode = (owner != nullptr && degMode == 1 && owner->IsDegrees()) ? 1 : 0;
  for (int i = 0; i < 3; ++i) scale[i] = scaleValues != nullptr ? scaleValues[i] : (i < 2 ? 1 : 0);
  elements = list;
  // A degenerate view is no view: it would choose the plane zone of (0, 0).
  if (degreeMode && x1 != x2 && y1 != y2) {
    const _FPOINT corners[4] = {_FPOINT(x1, y1), _FPOINT(x1, y2), _FPOINT(x2, y2), _FPOINT(x2, y1)};
    // All four corners are converted because a rectangle in degrees is generally not upright in
    // the zone; two opposite corners could miss part of it. The first corner seeds the view, so no
    // values from an earlier Bind survive.
    for (int i = 0; i < 4; ++i) {
      _FPOINT z;
      owner->ToZonePoint(corners[i], z, zone);
      if (i == 0 || z.x < view[0]) view[0] = z.x;
      if (i == 0 || z.y < view[1]) view[1] = z.y;
      if (i == 0 || z.x > view[2]) view[2] = z.x;
      if (i == 0 || z.y > view[3]) view[3] = z.y;
    }
  } else {
    view[0] = x1, view[1] = y1, view[2] = x2, view[3] = y2;
  }
}

// Measures a small step in the owner's units as a plane distance, taken at the middle of the
// owner's bounding box because the length of a degree depends on latitude. At 40 degrees north,
// 0.001 degrees of longitude is roughly 85 m. Answers 0 when the box or either conversion fails.
double LineSymbolEngine::ZoneDistanceFromCentre(double dx, double dy) const {
  QyDRect box;
  if (!owner->GetBoundingRect(&box)) return 0;
  const _FPOINT centre((box.x1 + box.x2) / 2, (box.y1 + box.y2) / 2);
  _FPOINT a, b;
  if (!owner->ToZonePoint(centre, a, zone) || !owner->ToZonePoint(_FPOINT(centre.x + dx, centre.y + dy), b, zone))
    return 0;
  return DistancePoints(a, b);
}

// Gives one length for both directions, the larger of the two axes, and restores the sign at the
// end: -2 mm that maps to 4 along x and 5 along y gives -5. Without an owner the value comes back
// unchanged.
double LineSymbolEngine::MmToMap(double mm) const {
  if (owner == nullptr) return mm;
  double alongX = 0, alongY = 0;
  CLineSymbol::PaperMmToGround(owner, std::fabs(mm), &alongX, 1);
  CLineSymbol::PaperMmToGround(owner, std::fabs(mm), &alongY, 0);
  const double ax = std::fabs(alongX), ay = std::fabs(alongY);
  double answer = ax > ay ? ax : ay;
  // In degree mode the walk runs in plane-zone metres.
  if (degreeMode) answer = ZoneDistanceFromCentre(ax, 0);
  return mm < 0 ? -answer : answer;
}

// Unlike MmToMap this keeps the axes apart, for maps whose x and y scales differ.
void LineSymbolEngine::ConvertLengthXY(double mm, double* sx, double* sy) const {
  if (owner == nullptr) {
    *sx = *sy = mm;
    return;
  }
  CLineSymbol::PaperMmToGround(owner, mm, sx, 1);
  CLineSymbol::PaperMmToGround(owner, mm, sy, 0);
  if (degreeMode) {
    // A distance carries no sign, so the step is measured as positive and the sign of mm is put
    // back below.
    const double x = ZoneDistanceFromCentre(std::fabs(*sx), 0), y = ZoneDistanceFromCentre(0, std::fabs(*sy));
    *sx = mm < 0 ? -x : x;
    *sy = mm < 0 ? -y : y;
  }
}

void LineSymbolEngine::ScaledUnitLengths(double mm, double* sx, double* sy) const {
  ConvertLengthXY(mm, sx, sy);
  *sx *= scaleFactor;
  *sy *= scaleFactor;
}

// Appends a record without points; the caller supplies them and the count. The append may flush
// the list, so earlier indices must not be relied on after it.
SymLineElem* LineSymbolEngine::NewLineElement(const _SYMPART* part, double width, uint32_t penStyle, int partIndex,
                                              int tag, int* index) {
  SymLineElem* e = elements->LineElemAt(-1, index);
  if (e == nullptr) return nullptr;
  e->kind = part != nullptr ? ElementKindOf(*part) : kSymElemNormal;
  e->partIndex = partIndex;
  e->tag = tag;
  e->width = width;
  e->colorSet = colorOverride[0];
  e->colorValue = static_cast<uint32_t>(colorOverride[1]);
  e->penStyle = penStyle == 0 ? kSymPenGeometric : penStyle;
  // The cap override replaces the whole style word, not just its cap bits: 0x200 gives 0x10200
  // whatever was passed in.
  if (capOverride[0] == 1) e->penStyle = static_cast<uint32_t>(capOverride[1]) | kSymPenGeometric;
  return e;
}

// The caller has to fill all n returned points. If no array is obtained the record stays in the
// list with count 0.
_FPOINT* LineSymbolEngine::NewLineElementPoints(const _SYMPART* part, double width, int n, uint32_t penStyle,
                                                int partIndex, int tag) {
  SymLineElem* e = NewLineElement(part, width, penStyle, partIndex, tag);
  if (e == nullptr) return nullptr;
  _FPOINT* points = LineElemPoints(*e, n);
  e->count = points != nullptr ? n : 0;
  return points;
}

// The width decides how the circles are drawn: above 0 outlined, otherwise filled. The radii stay
// in millimetres and are converted when drawn.
SymCircleElem* LineSymbolEngine::NewCircleElement(const _SYMPART* part, double width, double rx, double ry,
                                                  int partIndex, int tag) {
  SymCircleElem* e = elements->CircleElemAt(-1);
  if (e == nullptr) return nullptr;
  e->kind = part != nullptr ? ElementKindOf(*part) : kSymElemNormal;
  e->partIndex = partIndex;
  e->tag = tag;
  e->width = width;
  e->rx = rx;
  e->ry = ry;
  e->colorSet = colorOverride[0];
  e->colorValue = static_cast<uint32_t>(colorOverride[1]);
  return e;
}

_FPOINT* LineSymbolEngine::NewCircleElementPoints(const _SYMPART* part, double width, double rx, double ry, int n,
                                                  int partIndex, int tag) {
  SymCircleElem* e = NewCircleElement(part, width, rx, ry, partIndex, tag);
  if (e == nullptr) return nullptr;
  _FPOINT* points = CircleElemPoints(*e, n);
  e->count = points != nullptr ? n : 0;
  return points;
}

// Polygons take neither width nor pen style, as they are only filled.
_FPOINT* LineSymbolEngine::NewPolygonElementPoints(const _SYMPART* part, int n, int partIndex, int tag) {
  SymPolygonElem* e = elements->PolygonElemAt(-1);
  if (e == nullptr) return nullptr;
  e->kind = part != nullptr ? ElementKindOf(*part) : kSymElemNormal;
  e->partIndex = partIndex;
  e->tag = tag;
  e->colorSet = colorOverride[0];
  e->colorValue = static_cast<uint32_t>(colorOverride[1]);
  _FPOINT* points = PolygonElemPoints(*e, n);
  e->count = points != nullptr ? n : 0;
  return points;
}

// The search range is -1 when the profile has no such entry.
LineSymbolArcEngine::LineSymbolArcEngine()
    : strands(kStrandSlots), searchRange(QyGetProfileInt(u"LineSymbol", u"SearchRange", -1)) {}

// Stops at the first point that cannot be converted and answers 0; destination then already holds
// the points before it. The z value is carried over unconverted.
int LineSymbolEngine::StorePointsZoned(int n, const _FPOINT* source, _FPOINT* destination) {
  if (owner == nullptr || n < 1) return 0;
  for (int i = 0; i < n; ++i) {
    if (!owner->ToZonePoint(source[i], destination[i], zone)) return 0;
    destination[i].z = source[i].z;
  }
  return 1;
}

// Overwrites x and y in place and leaves z alone, so running it twice would take converted points
// for zone points. A point that fails to convert keeps its zone values. It needs a non-null owner,
// and the element boxes are not updated here.
void LineSymbolEngine::ElementsFromZone() {
  auto back = [this](std::vector<_FPOINT>& points, int count) {
    for (int i = 0; i < count && i < static_cast<int>(points.size()); ++i) {
      _FPOINT p;
      if (owner->FromPlaneZoneIfDegrees(points[static_cast<size_t>(i)], p, zone))
        points[static_cast<size_t>(i)].x = p.x, points[static_cast<size_t>(i)].y = p.y;
    }
  };
  for (int i = 0; i < elements->lineElemCount; ++i) {
    SymLineElem& e = elements->lineElems[static_cast<size_t>(i)];
    back(e.points, e.count);
  }
  for (int i = 0; i < elements->circleElemCount; ++i) {
    SymCircleElem& e = elements->circleElems[static_cast<size_t>(i)];
    back(e.points, e.count);
  }
  for (int i = 0; i < elements->polygonElemCount; ++i) {
    SymPolygonElem& e = elements->polygonElems[static_cast<size_t>(i)];
    back(e.points, e.count);
  }
}

// An unknown code answers null before anything is changed, so the previous elements and colours
// remain. On success, overrides left by the last layout are reset and undrawn elements are
// discarded.
const _SYMDEF* LineSymbolEngine::BeginLayout(CLineSymbol* library, uint32_t code) {
  if (library == nullptr || elements == nullptr) return nullptr;
  const _SYMLIST* list = nullptr;
  const _SYMDEF* def = nullptr;
  if (!library->FindSymbolDef(code, &list, &def, 0)) return nullptr;
  symList = list;
  scaleFactor = 1.0;
  // Has to be set before elements are added, because a flush in mid-layout draws with this colour.
  library->drawColor = def->drawColor;
  library->maskColor = def->maskColor;
  elements->Clear();
  colorOverride[0] = colorOverride[1] = 0;
  capOverride[0] = capOverride[1] = 0;
  return def;
}

// A positive p2 gives an open stroked line of that width, anything else a filled polygon. For the
// polygon the first point is repeated in the caller's array, so 17 arc points become 18. The scale
// passed on is 1, so the arc must already be in the units of the walk.
void LineSymbolEngine::AddArcElement(const _SYMPART& part, std::vector<_FPOINT>& arc, const _FPOINT& origin,
                                     double angle, int partIndex, int tag) {
  if (arc.empty()) return;
  const bool stroked = part.p2 > 0;
  if (!stroked) arc.push_back(arc.front());
  const int n = static_cast<int>(arc.size());
  _FPOINT* points = stroked ? NewLineElementPoints(&part, part.p2, n, kSymPenGeometric, partIndex, tag)
                            : NewPolygonElementPoints(&part, n, partIndex, tag);
  if (points == nullptr) return;
  for (int i = 0; i < n; ++i) RotateScaleTranslate(points[i], arc[static_cast<size_t>(i)], origin, angle, 1, 1);
}
