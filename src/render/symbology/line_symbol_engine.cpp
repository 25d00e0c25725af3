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
  degreeMode = (owner != nullptr && degMode == 1 && owner->IsDegrees()) ? 1 : 0;
  for (int i = 0; i < 3; ++i) scale[i] = scaleValues != nullptr ? scaleValues[i] : (i < 2 ? 1 : 0);
  elements = list;
  if (degreeMode) {
    const _FPOINT corners[4] = {_FPOINT(x1, y1), _FPOINT(x1, y2), _FPOINT(x2, y2), _FPOINT(x2, y1)};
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

double LineSymbolEngine::MmToMap(double mm) const {
  if (owner == nullptr) return mm;
  double alongX = 0, alongY = 0;
  CLineSymbol::PaperMmToGround(owner, std::fabs(mm), &alongX, 1);
  CLineSymbol::PaperMmToGround(owner, std::fabs(mm), &alongY, 0);
  const double ax = std::fabs(alongX), ay = std::fabs(alongY);
  const double answer = ax > ay ? ax : ay;
  return mm < 0 ? -answer : answer;
}

void LineSymbolEngine::ConvertLengthXY(double mm, double* sx, double* sy) const {
  if (owner == nullptr) {
    *sx = *sy = mm;
    return;
  }
  CLineSymbol::PaperMmToGround(owner, mm, sx, 1);
  CLineSymbol::PaperMmToGround(owner, mm, sy, 0);
}

void LineSymbolEngine::ScaledUnitLengths(double mm, double* sx, double* sy) const {
  ConvertLengthXY(mm, sx, sy);
  *sx *= scaleFactor;
  *sy *= scaleFactor;
}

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
  if (capOverride[0] == 1) e->penStyle = static_cast<uint32_t>(capOverride[1]) | kSymPenGeometric;
  return e;
}

_FPOINT* LineSymbolEngine::NewLineElementPoints(const _SYMPART* part, double width, int n, uint32_t penStyle,
                                                int partIndex, int tag) {
  SymLineElem* e = NewLineElement(part, width, penStyle, partIndex, tag);
  if (e == nullptr) return nullptr;
  _FPOINT* points = LineElemPoints(*e, n);
  e->count = points != nullptr ? n : 0;
  return points;
}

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

LineSymbolArcEngine::LineSymbolArcEngine()
    : strands(kStrandSlots), searchRange(QyGetProfileInt(u"LineSymbol", u"SearchRange", -1)) {}

const _SYMDEF* LineSymbolEngine::BeginLayout(CLineSymbol* library, uint32_t code) {
  if (library == nullptr || elements == nullptr) return nullptr;
  const _SYMLIST* list = nullptr;
  const _SYMDEF* def = nullptr;
  if (!library->FindSymbolDef(code, &list, &def, 0)) return nullptr;
  symList = list;
  scaleFactor = 1.0;
  library->drawColor = def->drawColor;
  library->maskColor = def->maskColor;
  elements->Clear();
  colorOverride[0] = colorOverride[1] = 0;
  capOverride[0] = capOverride[1] = 0;
  // Symbols on longitude/latitude layers are laid out in their own degrees.
  degreeMode = 0;
  return def;
}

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
