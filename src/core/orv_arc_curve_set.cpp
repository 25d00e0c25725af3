#include "core/orv_arc_curve_set.h"

#include <ctime>

int OrvArcCurve::MinimumPoints(int kind) {
  switch (kind) {
    case kOrvCurveFitted:
    case kOrvCurveSpline:
    case 3:
    case kOrvCurveArc:
    case kOrvCurveEllipse:
      return 4;
    case kOrvCurveCircle:
      return 2;
    case 11:
    case kOrvCurveThreePoint:
      return 3;
    case kOrvCurveEllipticArc:
      return 6;
    default:
      return 0;
  }
}

bool OrvArcCurve::IsValid() const {
  const int least = MinimumPoints(kind);
  return least > 0 && points.size() >= static_cast<size_t>(least);
}

namespace {

uint32_t TimeOrNow(uint32_t time) { return time != 0 ? time : static_cast<uint32_t>(std::time(nullptr)); }

}  // namespace

bool OrvArcCurveSet::Set(int arc, const _FPOINT* points, int count, int kind, uint32_t time) {
  OrvArcCurve& curve = m_curves[arc];
  curve.arc = arc;
  curve.kind = kind;
  curve.time = TimeOrNow(time);
  if (points != nullptr && count > 0)
    curve.points.assign(points, points + count);
  else
    curve.points.clear();
  if (curve.IsValid()) return true;
  m_curves.erase(arc);
  return false;
}

const OrvArcCurve* OrvArcCurveSet::Find(int arc) const {
  const auto it = m_curves.find(arc);
  return it == m_curves.end() ? nullptr : &it->second;
}

const OrvArcCurve* OrvArcCurveSet::FindCurrent(int arc, uint32_t time) const {
  const OrvArcCurve* curve = Find(arc);
  return curve != nullptr && curve->time >= time ? curve : nullptr;
}

bool OrvArcCurveSet::Offset(int arc, double dx, double dy, uint32_t time) {
  const auto it = m_curves.find(arc);
  if (it == m_curves.end()) return false;
  for (_FPOINT& p : it->second.points) {
    p.x += dx;
    p.y += dy;
  }
  it->second.time = TimeOrNow(time);
  return true;
}
