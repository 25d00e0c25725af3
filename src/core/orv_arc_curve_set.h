// The curve definitions of a layer's arcs: for an arc that stands for a
// circle, a circular or elliptic arc or a fitted curve, the construction
// points it was tessellated from (or the vertices it had before it was
// smoothed), so that the curve can be rebuilt or written out as a curve
// again. A definition is trusted only while it is not older than its arc.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "foundation/qy_point.h"

// Curve kinds.
enum OrvCurveKind : int {
  kOrvCurveFitted = 1,       // fit points of a curve-fit polyline or a spline;
                             // the vertices before a spline smoothing
  kOrvCurveSpline = 2,       // vertices of a quadratic B-spline polyline; the
                             // vertices before a ring smoothing
  kOrvCurveCircle = 10,      // centre; a point on the circle
  kOrvCurveArc = 12,         // centre; first point; last point; a middle point
  kOrvCurveThreePoint = 13,  // arc through three points
  kOrvCurveEllipse = 20,     // centre; major-axis end; minor-axis end; first point
  kOrvCurveEllipticArc = 21  // as kind 20, then last point and a middle point
};

struct OrvArcCurve {
  int arc = 0;
  int kind = 0;
  uint32_t time = 0;  // seconds since 1970 UTC when made or last moved
  uint8_t flag = 0;
  std::vector<_FPOINT> points;

  // The fewest points a curve of the kind needs; 0 for a kind that is never
  // valid.
  static int MinimumPoints(int kind);
  bool IsValid() const;
};

class OrvArcCurveSet {
 public:
  // Takes the points as the curve of the arc, replacing an earlier one; time
  // 0 means now. A curve that is not valid (too few points for its kind, an
  // unknown kind) is not kept, and the arc's earlier curve goes with it:
  // false then.
  bool Set(int arc, const _FPOINT* points, int count, int kind, uint32_t time);
  // The curve of the arc, or null.
  const OrvArcCurve* Find(int arc) const;
  // The curve of the arc when it is not older than the time (the arc's time
  // stamp), else null.
  const OrvArcCurve* FindCurrent(int arc, uint32_t time) const;
  // Moves the arc's curve by (dx, dy) and stamps it with the time (0: now);
  // false when the arc has none.
  bool Offset(int arc, double dx, double dy, uint32_t time);
  bool Remove(int arc) { return m_curves.erase(arc) > 0; }
  void Clear() { m_curves.clear(); }
  int Count() const { return static_cast<int>(m_curves.size()); }
  // In ascending arc number.
  const std::map<int, OrvArcCurve>& All() const { return m_curves; }

 private:
  std::map<int, OrvArcCurve> m_curves;
};
