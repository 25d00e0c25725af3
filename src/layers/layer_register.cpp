// Registration of a layer by control points: a Helmert, affine or bilinear
// transformation (or a shift, when too few points are given) fitted from
// the points' source positions to their target positions moves every
// coordinate of the layer, which then takes the target coordinate block.
#include <cmath>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_angles.h"
#include "foundation/qy_progress.h"
#include "geometry/qy_lsq_transform.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_register.h"
#include "layers/orv_registration_fit.h"

namespace {

// When this bit is set, ApplyRegistration turns the rotation fields of points and nodes with the
// layer. RegisterBilinear passes 0 as flags, so it leaves those fields as they are.
constexpr uint32_t kRegisterTurnRotations = 0x10;
// The shift, Helmert and affine paths convert paper targets unless this bit is set.
constexpr uint32_t kRegisterTargetAsGiven = 0x1000;



// The sources (z carrying the weight, or the point's own z) and the targets
// (paper millimetres taken into the target system unless asked not to).
struct Pairs {
  QyArray<_FPOINT> sources;
  QyArray<_FPOINT> targets;
};

// Adds one source and one target for each point, in point order, so index i names the same pair in
// both arrays. The callers rely on this when they take pairs by index.
void PreparePairs(const CArray<_BPOS>& points, const CoordBlock& target, bool convertPaper, bool weightInZ,
                  Pairs& pairs) {
  // The system has to hold the target block and be recomputed before the loop asks it to convert
  // millimetres.
  CoordInfo system;
  system.SetBlock(target);
  system.Recompute();
  // Both conditions are needed: a target block of another type keeps its positions as given even
  // when conversion is asked for.
  const bool paper = convertPaper && target.Type == kCoordPaper;
  for (int i = 0; i < points.GetSize(); ++i) {
    const _BPOS& point = points[i];
    pairs.sources.Add(_FPOINT(point.P[0], point.P[1], weightInZ ? point.W : point.P[2]));
    _FPOINT goal(point.R[0], point.R[1], point.R[2]);
    if (paper) {
      _FPOINT converted;
      system.PaperMmToCoord(goal, converted);
      goal = converted;
    }
    pairs.targets.Add(goal);
  }
}

}  // namespace

// The transformation of a registration, applied to x and y.
class OrvRegistrationMove {
 public:
  virtual ~OrvRegistrationMove() = default;
  // ApplyRegistration takes only x and y from the result, so an implementation may leave z at 0.
  virtual _FPOINT operator()(double x, double y) const = 0;
};

namespace {

// Wraps a callable in the virtual interface, so that ApplyRegistration can be one ordinary method
// for shifts, Helmert, affine and bilinear moves. The callable is held by value.
template <class Function>
class MoveBy : public OrvRegistrationMove {
 public:
  explicit MoveBy(Function function) : m_function(function) {}
  _FPOINT operator()(double x, double y) const override { return m_function(x, y); }

 private:
  Function m_function;
};

// Deduces the type of a lambda, which cannot be written out. The temporary it returns lives until
// the ApplyRegistration call it is passed to has ended.
template <class Function>
MoveBy<Function> Move(Function function) {
  return MoveBy<Function>(function);
}

}  // namespace

// Refills the list with the column numbers of the rotation fields to turn and returns their count;
// without a table the list ends up empty.
int CollectRotationFields(OrvDb* table, std::vector<int>& fields) {
  fields.clear();
  if (table == nullptr) return 0;
  for (int i = 0; i < table->GetFieldCount(); ++i) {
    const OrvDbField* field = table->GetField(i);
    if (field == nullptr || field->Type != kOrvFieldRotation) continue;
    // A rotation field is passed over only when RenderSubKey is not 1, DispKeyF is 0 and DispKeyB
    // is not 0.
    if (field->RenderSubKey == 1 || field->DispKeyF != 0 || field->DispKeyB == 0) fields.push_back(i);
  }
  return static_cast<int>(fields.size());
}

// Subtracts one common turn from each listed field of a single record. The turn comes from two
// moved positions, the record's own and a probe a little north of it, because an affine or
// bilinear move need not turn every place by the same angle. With a turn of 30, a cell of 45
// becomes 15.
int AdjustRotationFields(OrvDb* table, const std::vector<int>& fields, const _FPOINT& moved, const _FPOINT& probe,
                         int record) {
  if (table == nullptr || fields.empty()) return 0;
  // The azimuth of the moved north, clockwise from north, in -90 to 90.
  const double turn = QyLineAngle(probe.y - moved.y, probe.x - moved.x) * 180 / M_PI;
  for (auto it = fields.rbegin(); it != fields.rend(); ++it)
    table->SetCellDouble(*it, record, table->GetCellDouble(*it, record, 0) - turn);
  return 1;
}

// Coefficients 0 to 3 give x and 4 to 7 give y, each in the order xy, x, y, constant. With k = {0,
// 1, 0, 100, 0, 0, 1, 200} the point (10, 20) goes to (110, 220). The two arguments must be
// different objects, since in.x is read again after out.x has been written.
void BilinearApply(const _FPOINT& in, _FPOINT& out, const double k[8]) {
  out.x = k[0] * in.x * in.y + k[1] * in.x + k[2] * in.y + k[3];
  out.y = k[4] * in.x * in.y + k[5] * in.x + k[6] * in.y + k[7];
  out.z = in.z;
}

// Moves the x and y of every coordinate of the valid records (z and the
// third values of label points stay), turns the rotation fields when asked,
// then adopts the target block.
int OrvLayer::ApplyRegistration(const OrvRegistrationMove& move, const CoordBlock& target, uint32_t flags,
                                QyProgress* progress) {
  std::vector<int> pointFields, nodeFields;
  const bool turn = (flags & kRegisterTurnRotations) != 0;
  if (turn) {
    CollectRotationFields(GetKindDb(kOrvKindPoint), pointFields);
    CollectRotationFields(GetKindDb(kOrvKindNode), nodeFields);
  }
  // The probe step is in the layer's old units, one arc second for degrees and one unit otherwise,
  // so it must be chosen before SetBlock changes the system.
  const double probeStep = IsDegrees() ? 1.0 / 3600 : 1.0;
  // Polygons are not part of the total, and their loop below does not report.
  const int64_t total = static_cast<int64_t>(m_pointCount) + m_nodeCount + m_arcCount;
  const unsigned mask = progress ? progress->GetUpdateMask(static_cast<uint64_t>(total), 0) : 0;
  int64_t done = 0;
  auto report = [&](int number) {
    ++done;
    // The number restarts at 1 for each kind while the done count runs on, so the first record of
    // a kind is reported whenever the lowest mask bit is set.
    if (progress != nullptr && (static_cast<unsigned>(number) & mask) == 1) progress->SetProgress(done, total);
  };
  auto movePosition = [&](double* p, OrvDb* table, const std::vector<int>& fields, int record) {
    const _FPOINT moved = move(p[0], p[1]);
    if (turn && !fields.empty()) {
      // The probe is taken from the old position, so it must be computed before p is overwritten
      // below.
      const _FPOINT probe = move(p[0], p[1] + probeStep);
      AdjustRotationFields(table, fields, moved, probe, record);
    }
    p[0] = moved.x;
    p[1] = moved.y;
  };

  for (int n = 1; n <= m_pointCount; ++n) {
    report(n);
    if (m_points[n].Valid == 1) movePosition(m_points[n].P, GetKindDb(kOrvKindPoint), pointFields, n);
  }
  for (int n = 1; n <= m_nodeCount; ++n) {
    report(n);
    if (m_nodes[n].Valid == 1) movePosition(m_nodes[n].P, GetKindDb(kOrvKindNode), nodeFields, n);
  }
  // Arc vertices and label points pass this empty list, which keeps movePosition from computing a
  // probe or touching a table.
  static const std::vector<int> kNoFields;
  for (int n = 1; n <= m_arcCount; ++n) {
    report(n);
    OrvArcRecord& arc = m_arcs[n];
    if (arc.Valid != 1) continue;
    // AP holds three doubles for each vertex, so vertex i starts at 3 * i and its third value is
    // left alone.
    for (int i = 0; arc.AP != nullptr && i < arc.PointCount; ++i) movePosition(arc.AP + 3 * i, nullptr, kNoFields, n);
    // A label point is moved only when its third value is positive; the same test guards the
    // polygons below.
    if (arc.CP[2] > 0) movePosition(arc.CP, nullptr, kNoFields, n);
  }
  for (int n = 1; n <= m_polygonCount; ++n) {
    OrvPolygonRecord& polygon = m_polygons[n];
    if (polygon.Valid == 1 && polygon.CP[2] > 0) movePosition(polygon.CP, nullptr, kNoFields, n);
  }
  // Curve records older than their arc no longer describe it and go; the
  // others move with the arcs.
  std::vector<OrvArcCurve> curves;
  for (const auto& [arc, curve] : m_curveDefinitions.All()) {
    const OrvArcRecord* record = GetArc(arc, 0);
    // The currency test compares with the arc's present time stamp, so it has to run before
    // StampAllRecords gives the arcs new ones.
    if (record == nullptr || m_curveDefinitions.FindCurrent(arc, static_cast<uint32_t>(record->TM)) == nullptr) continue;
    OrvArcCurve moved = curve;
    for (_FPOINT& p : moved.points) {
      const _FPOINT q = move(p.x, p.y);
      p.x = q.x;
      p.y = q.y;
    }
    curves.push_back(std::move(moved));
  }
  // Clearing drops the stale curves too; the current ones wait in the local list with their moved
  // points and are set again after the stamping.
  m_curveDefinitions.Clear();

  // The block changes only now that the coordinates are in target terms, and the bounds are then
  // updated from the moved positions.
  SetBlock(target);
  Recompute();
  UpdateBounds();
  StampAllRecords(0);
  // The curves keep pace with their arcs' new time stamps.
  for (const OrvArcCurve& curve : curves)
    m_curveDefinitions.Set(curve.arc, curve.points.data(), static_cast<int>(curve.points.size()), curve.kind, 0);
  SetModified(1);
  return 1;
}

// Uses the first pair alone and ignores further ones. A source at (100, 200) with its target at
// (150, 180) moves everything by +50 and -20. Without points it returns 0 and changes nothing.
int OrvLayer::RegisterShift(const CArray<_BPOS>& points, const CoordBlock& target, uint32_t flags,
                            QyProgress* progress) {
  if (points.GetSize() < 1) return 0;
  Pairs pairs;
  PreparePairs(points, target, (flags & kRegisterTargetAsGiven) == 0, true, pairs);
  const double dx = pairs.targets[0].x - pairs.sources[0].x;
  const double dy = pairs.targets[0].y - pairs.sources[0].y;
  return ApplyRegistration(Move([dx, dy](double x, double y) { return _FPOINT(x + dx, y + dy, 0); }), target, flags,
                           progress);
}

// With a single point this becomes a shift, and the caller's fit is then not written. A failed fit
// returns 0 before any coordinate has moved.
int OrvLayer::RegisterHelmert(const CArray<_BPOS>& points, const CoordBlock& target, uint32_t flags,
                              QyLsqTransform* fit, QyProgress* progress) {
  if (points.GetSize() < 2) return RegisterShift(points, target, flags, progress);
  Pairs pairs;
  PreparePairs(points, target, (flags & kRegisterTargetAsGiven) == 0, true, pairs);
  QyLsqTransform result;
  if (!QyLsqFitHelmert(pairs.sources, pairs.targets, &result, nullptr, static_cast<int>(flags))) return 0;
  if (fit != nullptr) *fit = result;
  // Four numbers describe the move, since a and b serve both axes: one scale, one rotation and two
  // offsets. With a = 0, b = 1 and no offsets, (1, 0) goes to (0, -1), a quarter turn clockwise.
  const double a = result.a[0], b = result.a[1], c = result.a[2], f = result.a[5];
  return ApplyRegistration(Move([=](double x, double y) { return _FPOINT(a * x + b * y + c, -b * x + a * y + f, 0); }),
                           target, flags, progress);
}

// Steps down when the pairs do not carry an affine fit: two points or fewer go to RegisterHelmert,
// and so does a failed fit. A result of 1 therefore does not tell which transformation was
// applied.
int OrvLayer::RegisterAffine(const CArray<_BPOS>& points, const CoordBlock& target, uint32_t flags,
                             QyLsqTransform* fit, QyProgress* progress) {
  if (points.GetSize() <= 2) return RegisterHelmert(points, target, flags, fit, progress);
  Pairs pairs;
  PreparePairs(points, target, (flags & kRegisterTargetAsGiven) == 0, true, pairs);
  QyLsqTransform result;
  if (!QyLsqFitAffine(pairs.sources, pairs.targets, &result, nullptr, static_cast<int>(flags)))
    return RegisterHelmert(points, target, flags, fit, progress);
  if (fit != nullptr) *fit = result;
  return ApplyRegistration(Move([result](double x, double y) {
                             _FPOINT out;
                             result.Apply(x, y, &out);
                             return out;
                           }),
                           target, flags, progress);
}

// Takes no flags: paper targets are converted whenever the target block is of the paper type, and
// the sources keep their own z instead of the weight.
int OrvLayer::RegisterBilinear(const CArray<_BPOS>& points, const CoordBlock& target, QyProgress* progress) {
  if (points.GetSize() < 4) return 0;
  Pairs pairs;
  PreparePairs(points, target, true, false, pairs);
  const _FPOINT sources[4] = {pairs.sources[0], pairs.sources[1], pairs.sources[2], pairs.sources[3]};
  const _FPOINT targets[4] = {pairs.targets[0], pairs.targets[1], pairs.targets[2], pairs.targets[3]};
  double k[8] = {};
  // The first four pairs must be solvable by themselves, or the registration ends here with the
  // layer unchanged.
  if (!QyLsqSolve4(sources, targets, k)) return 0;
  QyLsqTransform fitted;
  // A fit over all pairs replaces the four-point solution when it succeeds; otherwise the
  // coefficients from the first four pairs stay in use.
  if (QyLsqFitBilinear(pairs.sources, pairs.targets, &fitted, nullptr, 0))
    for (int i = 0; i < 8; ++i) k[i] = fitted.c[i];
  std::vector<double> coefficients(k, k + 8);
  return ApplyRegistration(Move([coefficients](double x, double y) {
                             _FPOINT out;
                             BilinearApply(_FPOINT(x, y, 0), out, coefficients.data());
                             return out;
                           }),
                           target, 0, progress);
}
