// Point symbols: the parts of a definition laid around a base point, their
// extent, and the turn of the finished symbol.
#include <cmath>

#include "render/symbology/line_symbol.h"
#include "render/symbology/line_symbol_engine.h"
#include "render/symbology/line_symbol_geometry.h"

// Lays the parts of a point symbol around a base point, then measures or turns the result.
// LayOutPointParts runs through the parts in stored order with a running offset that one kind of
// part sets for those after it, so the order of the parts matters. LayOutPointSymbol works at the
// origin and stores the extent in the definition, while LayOutSymbolAt works at the real point and
// turns the elements about it. ElementsExtent only joins the boxes kept in the elements, so
// UpdateBounds has to run after the last change to the points and before it.
const _SYMDEF* LineSymbolEngine::LayOutPointParts(CLineSymbol* library, uint32_t code, const _FPOINT& base) {
  const _SYMDEF* def = BeginLayout(library, code);
  if (def == nullptr) return nullptr;
  // Point and area symbols on longitude/latitude layers are laid out in
  // their own degrees.
  degreeMode = 0;
  baseAngle = 0;
  _FPOINT offset(0, 0);
  for (size_t i = 0; i < def->parts.size(); ++i)
    DispatchPointPart(def->parts[i], base, offset, static_cast<int>(i), library->sinDev);
  return def;
}

int LineSymbolEngine::LayOutPointSymbol(CLineSymbol* library, uint32_t code, const _FPOINT& point, double* outRect) {
  // Cleared before anything can fail, so the caller reads zeros when the code has no definition.
  if (outRect != nullptr) outRect[0] = outRect[1] = outRect[2] = outRect[3] = 0;
  // Laid out at the origin so that the stored extent is relative to the base point and fits the
  // symbol wherever it is placed.
  const _SYMDEF* def = LayOutPointParts(library, code, _FPOINT(0, 0));
  if (def == nullptr) return 0;
  elements->UpdateBounds(MmToMap(1));
  double rect[4];
  ElementsExtent(nullptr, rect);
  // The point layout keeps the extent it found in the definition.
  double* stored = const_cast<_SYMDEF*>(def)->rect;
  for (int i = 0; i < 4; ++i) stored[i] = rect[i];
  if (outRect != nullptr) {
    // Only the caller's copy is moved to the point: an extent of -2 to 2 on both axes at (100, 50)
    // comes out as 98, 48, 102, 52.
    outRect[0] = rect[0] + point.x, outRect[1] = rect[1] + point.y;
    outRect[2] = rect[2] + point.x, outRect[3] = rect[3] + point.y;
  }
  return 1;
}

const _SYMDEF* LineSymbolEngine::LayOutSymbolAt(CLineSymbol* library, uint32_t code, const _FPOINT& point,
                                                double angle, _FPOINT* outRing, double* outRect) {
  const _SYMDEF* def = LayOutPointParts(library, code, point);
  if (def == nullptr) return nullptr;
  // Turning has to come before UpdateBounds, or the boxes would describe the symbol as it lay
  // before the turn.
  if (angle != 0) RotateElements(angle * M_PI / 180, point);
  elements->UpdateBounds(MmToMap(1));
  if (outRing != nullptr || outRect != nullptr) ElementsExtent(outRing, outRect);
  return def;
}

void LineSymbolEngine::DispatchPointPart(const _SYMPART& part, const _FPOINT& base, _FPOINT& offset, int partIndex,
                                         int sinDev) {
  switch (part.func) {
    // Replaces the offset and does not add to it: (1, 0) followed by (0, 2) leaves (0, 2).
    case kPntOff: offset = _FPOINT(part.p1, part.p2); break;
    case kPntLin: PointLIN(part, base, offset, partIndex, -1); break;
    case kPntCir: PointCIR(part, base, offset, partIndex, -1); break;
    case kPntTri: PointTRI(part, base, offset, partIndex, -1); break;
    case kPntBox: PointBOX(part, base, offset, partIndex, -1); break;
    case kPntSwv: PointSWV(part, base, offset, partIndex, -1, sinDev); break;
    case kPntVwv: PointVWV(part, base, offset, partIndex, -1); break;
    case kPntArc: PointARC(part, base, offset, partIndex, -1); break;
    case kPntUsr: {
      LinePosition pos;
      // A user phase is placed at the base point itself; the running offset does not move it.
      pos.x = base.x, pos.y = base.y;
      PartUSR(part, pos, nullptr, partIndex, -1);
      break;
    }
    case kPntCln: PointCLN(part, base, offset, partIndex, -1); break;
    case kPntTln: PointTLN(part, base, offset, partIndex, -1); break;
    case kPntBln: PointBLN(part, base, offset, partIndex, -1); break;
    case kPntElp: PointELP(part, base, offset, partIndex, -1); break;
    default: break;
  }
}

// Moves the points alone and leaves the stored boxes as they were, so the caller must refresh
// them. The angle is in radians.
void LineSymbolEngine::RotateElements(double angle, const _FPOINT& centre) {
  for (int i = 0; i < elements->lineElemCount; ++i)
    for (_FPOINT& p : elements->lineElems[static_cast<size_t>(i)].points) RotatePointAbout(p, centre, angle);
  for (int i = 0; i < elements->circleElemCount; ++i)
    for (_FPOINT& p : elements->circleElems[static_cast<size_t>(i)].points) RotatePointAbout(p, centre, angle);
  for (int i = 0; i < elements->polygonElemCount; ++i)
    for (_FPOINT& p : elements->polygonElems[static_cast<size_t>(i)].points) RotatePointAbout(p, centre, angle);
}

// Joins the boxes of all elements and answers 5, the number of ring points, or 0 without elements.
// The outputs that were asked for are written in both cases, with zeros when there is nothing to
// measure.
int LineSymbolEngine::ElementsExtent(_FPOINT* outRing, double* outRect) const {
  double box[4] = {0, 0, 0, 0};
  bool any = false;
  auto widen = [&](const double* b) {
    // The first box is copied, because joining it with the zeros would stretch the extent to the
    // origin for a symbol laid out far from it.
    if (!any) {
      for (int i = 0; i < 4; ++i) box[i] = b[i];
      any = true;
      return;
    }
    box[0] = std::min(box[0], b[0]);
    box[1] = std::min(box[1], b[1]);
    box[2] = std::max(box[2], b[2]);
    box[3] = std::max(box[3], b[3]);
  };
  for (int i = 0; i < elements->lineElemCount; ++i) widen(elements->lineElems[static_cast<size_t>(i)].bbox);
  for (int i = 0; i < elements->circleElemCount; ++i) widen(elements->circleElems[static_cast<size_t>(i)].bbox);
  for (int i = 0; i < elements->polygonElemCount; ++i) widen(elements->polygonElems[static_cast<size_t>(i)].bbox);
  if (outRing != nullptr) {
    // A closed ring from the minimum corner, going along y first; the caller provides room for
    // five points.
    outRing[0] = _FPOINT(box[0], box[1]);
    outRing[1] = _FPOINT(box[0], box[3]);
    outRing[2] = _FPOINT(box[2], box[3]);
    outRing[3] = _FPOINT(box[2], box[1]);
    outRing[4] = outRing[0];
  }
  if (outRect != nullptr)
    for (int i = 0; i < 4; ++i) outRect[i] = box[i];
  return any ? 5 : 0;
}
