// SurveyPointIndex: a grid over the points of a survey layer for the
// rectangle and polygon selections and the pick near a click (the circle
// selection is the layer's ellipse query). The points are sorted by grid cell
// into flat arrays; a query visits only the cells the figure touches, takes
// cells that lie wholly inside without testing their points, and tests the
// points of the cells on the figure's edge one by one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/qy_point.h"

class OrvLayer;

// One point as the index keeps it: position and point number.
struct IndexedPoint {
  double x = 0, y = 0;
  int number = 0;
};

class SurveyPointIndex {
 public:
  SurveyPointIndex() = default;
  explicit SurveyPointIndex(const std::vector<IndexedPoint>& points) { Build(points); }
  // The valid points of the layer's point kind.
  static SurveyPointIndex FromLayer(const OrvLayer& layer);

  void Build(const std::vector<IndexedPoint>& points);
  size_t Size() const { return numbers_.size(); }

  // Point numbers of the points in the figure, appended in the index's order
  // (sort them where the order matters). Points on the edge count as inside
  // for the rectangle.
  void InRect(double x1, double y1, double x2, double y2, std::vector<int>& out) const;
  // Even-odd rule over the ring (closed or not).
  void InPolygon(const std::vector<_FPOINT>& ring, std::vector<int>& out) const;
  // The points within the ellipse of the half sizes around the point, nearest
  // first by the ellipse's own measure (ties: the lower number first).
  std::vector<int> Near(const _FPOINT& at, double halfX, double halfY) const;

 private:
  struct CellRange {
    int c0, c1, r0, r1;  // inclusive; empty when c0 > c1 or r0 > r1
  };
  CellRange RangeOf(double x1, double y1, double x2, double y2) const;
  int Column(double x) const;
  int Row(double y) const;
  double CellX(int c) const { return minX_ + c * cellW_; }
  double CellY(int r) const { return minY_ + r * cellH_; }
  void AppendCell(int cell, std::vector<int>& out) const;

  double minX_ = 0, minY_ = 0, cellW_ = 1, cellH_ = 1;
  int cols_ = 0, rows_ = 0;
  std::vector<uint32_t> cellStart_;  // cols_ * rows_ + 1 offsets
  std::vector<double> xs_, ys_;
  std::vector<int> numbers_;
};

