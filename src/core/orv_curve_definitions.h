// The curve definitions of a layer's arcs: for an arc that stands for a
// circle, a circular or elliptic arc or a fitted curve, the construction
// points it was tessellated from, so that the curve can be rebuilt or written
// out as a curve again.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "foundation/qy_point.h"

// Curve kinds.
enum OrvCurveKind : int {
  kOrvCurveFitted = 1,       // fit points of a curve-fit polyline or a spline
  kOrvCurveSpline = 2,       // vertices of a quadratic B-spline polyline
  kOrvCurveCircle = 10,      // centre; a point on the circle
  kOrvCurveArc = 12,         // centre; first point; last point; a middle point
  kOrvCurveThreePoint = 13,  // arc through three points
  kOrvCurveEllipse = 20,     // centre; major-axis end; minor-axis end; first point
  kOrvCurveEllipticArc = 21  // as kind 20, then last point and a middle point
};

struct OrvCurveDefinition {
  int kind = 0;
  int64_t id = 0;  // the arc's ID or time stamp when the definition was made
  std::vector<_FPOINT> points;
};

class OrvCurveDefinitions {
 public:
  // The fewest points a definition of the kind needs (0 for kinds without a
  // minimum).
  static int MinimumPoints(int kind);

  // Stores the definition of an arc, replacing an earlier one for the same
  // arc; answers 0 (and stores nothing) when the points are too few for the
  // kind.
  int Set(int arc, const _FPOINT* points, int count, int kind, int64_t id);
  // The definition of an arc, or null.
  const OrvCurveDefinition* Get(int arc) const;
  void Remove(int arc) { m_definitions.erase(arc); }
  void Clear() { m_definitions.clear(); }
  int Count() const { return static_cast<int>(m_definitions.size()); }
  const std::map<int, OrvCurveDefinition>& All() const { return m_definitions; }

 private:
  std::map<int, OrvCurveDefinition> m_definitions;
};
