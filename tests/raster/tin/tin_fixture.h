// Small TINs for the tests: points and triangles given as lists, a plane
// coordinate system around them, and random point sets.
#pragma once
#include <memory>
#include <random>
#include <vector>

#include "../../support/plane_blocks.h"
#include "raster/tin/orv_tin.h"

struct TinCorner {
  int a, b, c;
};

// A TIN in plane zone 9 (JGD2011) holding the points and triangles given,
// finished as the readers finish one (bounds, orientation).
inline std::unique_ptr<OrvTin> MakeTin(const std::vector<_FPOINT>& points, const std::vector<TinCorner>& triangles) {
  auto tin = std::make_unique<OrvTin>();
  tin->SetBlock(TestPlaneBlock(-1000, -1000, 1000, 1000));
  tin->Recompute();
  for (const _FPOINT& p : points) tin->AppendPoint(p.x, p.y, p.z);
  for (const TinCorner& t : triangles) tin->AppendTriangle(t.a, t.b, t.c);
  tin->OrientTriangles();
  return tin;
}

// A TIN of the points alone, triangulated by the builder's kernel after the
// builder's sort and merge.
inline std::unique_ptr<OrvTin> TriangulatedTin(const std::vector<_FPOINT>& points) {
  auto tin = MakeTin(points, {});
  tin->SortAndMergePoints();
  tin->BuildPointGrid();
  tin->Triangulate();
  return tin;
}

// Whether some triangle of the TIN has the points at p and q (in x and y)
// as two of its corners.
inline bool TinHasEdge(const OrvTin& tin, const _FPOINT& p, const _FPOINT& q) {
  for (int i = 1; i <= tin.GetTriangleCount(); ++i) {
    int found = 0;
    for (int k = 0; k < 3; ++k) {
      const _FPOINT& c = tin.GetPoints()[tin.GetTriangles()[i].P[k]];
      found += (c.x == p.x && c.y == p.y) || (c.x == q.x && c.y == q.y);
    }
    if (found == 2) return true;
  }
  return false;
}

// kRing: a band 100 wide about a circle of radius 5000, whose inside triangles
// are long and thin with circles far larger than the point spacing.
// kStrip: a strip as long as the side and a five-hundredth of it wide,
// whose hull edges span hundreds of point spacings. kSides: uniform points
// inside a square whose four sides are rows of points off their line by
// at most a millionth of the side, so that long hull edges meet many
// points nearly on their line.
enum class PointSetKind { kUniform, kClustered, kGrid, kRing, kStrip, kSides };

// Uniform points spread over a square of the side given.
inline std::vector<_FPOINT> RandomPoints(PointSetKind kind, int n, unsigned seed, double side = 10000) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::vector<_FPOINT> points;
  points.reserve(static_cast<size_t>(n));
  if (kind == PointSetKind::kGrid) {
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    for (int k = 0; k < n; ++k) points.emplace_back(10.0 * (k % side), 10.0 * (k / side), unit(random) * 50);
    return points;
  }
  if (kind == PointSetKind::kRing) {
    for (int k = 0; k < n; ++k) {
      const double angle = unit(random) * 2 * M_PI, radius = 4950 + unit(random) * 100;
      points.emplace_back(5000 + radius * std::cos(angle), 5000 + radius * std::sin(angle), unit(random) * 100);
    }
    return points;
  }
  if (kind == PointSetKind::kStrip) {
    for (int k = 0; k < n; ++k) points.emplace_back(unit(random) * side, unit(random) * side / 500, unit(random) * 100);
    return points;
  }
  if (kind == PointSetKind::kSides) {
    const int row = std::max(n / 20, 2);
    for (int k = 0; k < row; ++k) {
      const double along = side * k / row, off = (unit(random) - 0.5) * side * 1e-6;
      points.emplace_back(along, off, 0);
      points.emplace_back(side + off, along, 0);
      points.emplace_back(side - along, side + off, 0);
      points.emplace_back(off, side - along, 0);
    }
    while (static_cast<int>(points.size()) < n)
      points.emplace_back(side * (0.01 + 0.98 * unit(random)), side * (0.01 + 0.98 * unit(random)), unit(random) * 100);
    return points;
  }
  std::vector<_FPOINT> centres;
  for (int c = 0; c < 8; ++c) centres.emplace_back(unit(random) * 10000, unit(random) * 10000);
  for (int k = 0; k < n; ++k) {
    if (kind == PointSetKind::kUniform) {
      points.emplace_back(unit(random) * side, unit(random) * side, unit(random) * 100);
    } else {
      const _FPOINT& c = centres[static_cast<size_t>(k) % centres.size()];
      points.emplace_back(c.x + normal(random) * 150, c.y + normal(random) * 150, unit(random) * 100);
    }
  }
  return points;
}
