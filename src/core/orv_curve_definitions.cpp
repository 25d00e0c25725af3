#include "core/orv_curve_definitions.h"

int OrvCurveDefinitions::MinimumPoints(int kind) {
  switch (kind) {
    case kOrvCurveCircle:
      return 2;
    case kOrvCurveArc:
    case kOrvCurveEllipse:
      return 4;
    case kOrvCurveEllipticArc:
      return 6;
    default:
      return 0;
  }
}

int OrvCurveDefinitions::Set(int arc, const _FPOINT* points, int count, int kind, int64_t id) {
  if (count < MinimumPoints(kind) || count < 0 || (count > 0 && points == nullptr)) return 0;
  OrvCurveDefinition& definition = m_definitions[arc];
  definition.kind = kind;
  definition.id = id;
  definition.points.assign(points, points + count);
  return 1;
}

const OrvCurveDefinition* OrvCurveDefinitions::Get(int arc) const {
  const auto it = m_definitions.find(arc);
  return it == m_definitions.end() ? nullptr : &it->second;
}
