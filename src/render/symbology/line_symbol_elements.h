// The drawing elements a line-symbol layout produces (stroked polylines,
// circles, filled polygons), the list that holds them until they are drawn,
// and the point generators the list and the part functions share.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/qy_point.h"

class CLineSymbol;

// Element kinds: the symbol's own elements and those of mask parts.
inline constexpr int32_t kSymElemNormal = 1;
inline constexpr int32_t kSymElemMask = 3;
// Pen style word of the elements: a geometric pen, end caps in 0x300.
inline constexpr uint32_t kSymPenGeometric = 0x10000u;
inline constexpr uint32_t kSymPenCapMask = 0x300u;

// A position on a walked polyline: between vertex `segment` and the next.
struct LinePosition {
  double x = 0, y = 0;
  int32_t segment = 0;
};

// A stroked polyline; also the record of a walked line.
struct SymLineElem {
  int32_t kind = 0;
  int32_t partIndex = 0;
  int32_t tag = 0;
  double width = 0;
  int32_t colorSet = 0;
  uint32_t colorValue = 0;
  uint32_t penStyle = 0;
  int32_t count = 0;
  std::vector<_FPOINT> points;
  double bbox[4] = {};
  _FPOINT* Points() { return points.data(); }
  const _FPOINT* Points() const { return points.data(); }
};

// Circles of one size at one or more centres.
struct SymCircleElem {
  int32_t kind = 0;
  int32_t partIndex = 0;
  int32_t tag = 0;
  double width = 0;  // > 0 stroked with it, else filled
  int32_t colorSet = 0;
  uint32_t colorValue = 0;
  double rx = 0, ry = 0;
  int32_t count = 0;
  std::vector<_FPOINT> points;
  double bbox[4] = {};
  const _FPOINT* Points() const { return points.data(); }
};

// A filled polygon.
struct SymPolygonElem {
  int32_t kind = 0;
  int32_t partIndex = 0;
  int32_t tag = 0;
  int32_t colorSet = 0;
  uint32_t colorValue = 0;
  int32_t count = 0;
  std::vector<_FPOINT> points;
  double bbox[4] = {};
  const _FPOINT* Points() const { return points.data(); }
};

// The elements of one placed part, remembered for the collision check.
struct SymElemGroup {
  int32_t partCode = 0;
  double spare = 0;
  int32_t lineStart = 0, lineEnd = 0;
  int32_t circleStart = 0, circleEnd = 0;
  int32_t polygonStart = 0, polygonEnd = 0;
  double box[4] = {};
  LinePosition startPosition;
};

// Growth of the element arrays: steps of 1024, and a list that would grow
// to this many entries of one kind is drawn and emptied instead.
inline constexpr int kSymElemGrowStep = 1024;
inline constexpr int kSymElemFlushCapacity = 64001;

class SymElemList {
 public:
  explicit SymElemList(CLineSymbol* library) : library(library) {}

  // Empties the list, keeping its allocations.
  void Clear();
  // Index -1 appends a zeroed record (growing or flushing the array); an
  // index in use answers that record; any other index answers null and -1.
  SymLineElem* LineElemAt(int index, int* outIndex = nullptr);
  SymCircleElem* CircleElemAt(int index, int* outIndex = nullptr);
  SymPolygonElem* PolygonElemAt(int index, int* outIndex = nullptr);
  SymElemGroup* GroupAt(int index, int* outIndex = nullptr);
  // Recomputes every element's box; the factor is map units per millimetre.
  void UpdateBounds(double factor);
  // Draws the list through the library and empties it.
  void FlushIfFull();

  int32_t lineElemCount = 0, circleElemCount = 0, polygonElemCount = 0, groupCount = 0;
  std::vector<SymLineElem> lineElems;
  std::vector<SymCircleElem> circleElems;
  std::vector<SymPolygonElem> polygonElems;
  std::vector<SymElemGroup> groups;
  CLineSymbol* library = nullptr;
  int32_t lineElemCapacity = 0, circleElemCapacity = 0, polygonElemCapacity = 0, groupCapacity = 0;
};

// Rotates a point about a centre (radians).
void RotatePointAbout(_FPOINT& point, const _FPOINT& centre, double angle);
// Appends the points of a circular arc (radians); n < 8 derives the count.
// Answers the number of points in the array.
int CircleArcPoints(const _FPOINT& centre, double radius, int n, double a0, double a1, std::vector<_FPOINT>& out);
// Appends the points of an elliptic arc (radians) of the axis end point and
// the axis ratio; a full ellipse is closed. Answers the number of points.
int EllipseArcPoints(const _FPOINT& centre, const _FPOINT& axisEnd, double ratio, int n, double b0, double b1,
                     std::vector<_FPOINT>& out);
