/*
 * Answers questions about one layer object, given by kind and record number, with numbers, related
 * records or a longitude and latitude. Value first handles the questions shared by several kinds
 * and then passes the rest to a function for arcs, nodes or polygons; the helpers above it fetch a
 * position or label point, which Coordinate then turns into the axis order of the layer's system.
 * The methods return false when there is no answer, and the output should be used only after true.
 * Nothing is kept between calls, but LabelDirection temporarily replaces an override held by the
 * layer and must put it back.
 */
#include "layers/orv_layer_calc_geometry.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "attrdb/day_serial.h"
#include "crs/geodesic_measure.h"
#include "foundation/qy_angles.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"

namespace {

using V = OrvCalcGeometryValue;
// Angles are handled in radians by the helpers and the layer, and each answer is converted once,
// at the point where it is stored.
constexpr double kDegreesPerRadian = 180 / kQyPi;

// Gives null for a null base as well as for an object that is no OrvLayer, so the one null test in
// each public method covers both.
OrvLayer* AsLayer(OrvBase* base) { return dynamic_cast<OrvLayer*>(base); }

// The survey convention: in a plane or projected metric system X is the
// northing and Y the easting; elsewhere X is the first coordinate. A paper
// layer answers millimetres on the sheet at its scale.
double Coordinate(const OrvLayer& layer, const double* p, int axis) {
  // Height is the same in every system and is neither swapped nor scaled to the sheet.
  if (axis == 2) return p[2];
  if (layer.IsPaper()) {
    _FPOINT sheet;
    if (layer.CoordToPaperMm(_FPOINT(p[0], p[1], p[2]), sheet)) return axis == 0 ? sheet.x : sheet.y;
    // If the sheet conversion fails, the layer's own coordinate is returned, without the axis
    // swap.
    return p[axis];
  }
  // For p = (100, 200), axis 0 gives 200 in a metric system but 100 in a degree system; axis 1
  // gives the other number.
  return layer.IsDegrees() ? p[axis] : p[axis == 0 ? 1 : 0];
}

// The object's position: a point, a node, a polygon's label point or an
// arc's first (or, with last, its last) vertex.
bool Position(const OrvLayer& layer, int kind, int record, bool last, double p[3]) {
  if (kind == kOrvKindArc) {
    std::vector<_FPOINT> vertices;
    if (!layer.GetArcVertices(record, vertices) || vertices.empty()) return false;
    const _FPOINT& v = last ? vertices.back() : vertices.front();
    p[0] = v.x, p[1] = v.y, p[2] = v.z;
    return true;
  }
  // Only arcs have a second end, so asking another kind for its last position gets no answer.
  if (last) return false;
  const double* from = nullptr;
  if (kind == kOrvKindPoint) {
    if (const OrvPointRecord* point = layer.GetPoint(record, 0)) from = point->P;
  } else if (kind == kOrvKindNode) {
    if (const OrvNodeRecord* node = layer.GetNode(record, 0)) from = node->P;
  } else if (kind == kOrvKindPolygon) {
    if (const OrvPolygonRecord* polygon = layer.GetPolygon(record, 0)) from = polygon->CP;
  }
  // Reached with null for an unknown kind as well as for a record the layer does not return; p is
  // then left unset and must not be read.
  if (from == nullptr) return false;
  p[0] = from[0], p[1] = from[1], p[2] = from[2];
  return true;
}

// The label point of an arc (stored or computed) or of a polygon that has
// one.
bool LabelPoint(OrvLayer& layer, int kind, int record, double p[3]) {
  if (kind == kOrvKindArc) {
    _FPOINT point;
    if (!layer.GetArcLabelPoint(record, &point, nullptr, nullptr, 0)) return false;
    p[0] = point.x, p[1] = point.y, p[2] = point.z;
    return true;
  }
  const OrvPolygonRecord* polygon = kind == kOrvKindPolygon ? layer.GetPolygon(record, 0) : nullptr;
  // The third number of CP serves as the sign that a label point exists: it must be above 0.
  // Writing the test as a negation also turns away a NaN.
  if (polygon == nullptr || !(polygon->CP[2] > 0)) return false;
  p[0] = polygon->CP[0], p[1] = polygon->CP[1], p[2] = polygon->CP[2];
  return true;
}

// The direction of the first or the last segment of an arc, its vector
// corrected by the layer's axis factors, in degrees by the convention.
bool SegmentDirection(const OrvLayer& layer, int record, bool last, int convention, double* degrees) {
  std::vector<_FPOINT> vertices;
  if (!layer.GetArcVertices(record, vertices) || vertices.size() < 2) return false;
  // Both vectors run in vertex order. At the end of the arc the direction therefore points towards
  // the last vertex, not back from it into the arc.
  const _FPOINT& a = last ? vertices[vertices.size() - 2] : vertices[0];
  const _FPOINT& b = last ? vertices.back() : vertices[1];
  double fx = 1, fy = 1;
  layer.GetCorrectionFactors(fx, fy);
  const double dx = (b.x - a.x) * fx, dy = (b.y - a.y) * fy;
  // Any convention other than 360 and 180 falls to QyLineAngle; callers pass 90 for it.
  const double radians = convention == 360 ? QyAngle0To2Pi(dx, dy)
                         : convention == 180 ? QyHalfTurnAngle(dx, dy)
                                             : QyLineAngle(dx, dy);
  *degrees = radians * kDegreesPerRadian;
  return true;
}

// The node's arcs ending (negative) or starting (positive) there.
int CountArcs(const OrvNodeRecord& node, int sign) {
  // The null test sits in the loop condition, so a node without an arc list simply counts 0.
  int count = 0;
  for (int i = 0; node.Arcs != nullptr && i < node.ArcCount; ++i)
    if ((sign < 0 && node.Arcs[i] < 0) || (sign > 0 && node.Arcs[i] > 0)) ++count;
  return count;
}
// The first entry of the wanted sign in list order, returned as a plain arc number without its
// sign. The answer 0 means that there is none, as arc numbers begin at 1.
int FirstArc(const OrvNodeRecord& node, int sign) {
  for (int i = 0; node.Arcs != nullptr && i < node.ArcCount; ++i)
    if ((sign < 0 && node.Arcs[i] < 0) || (sign > 0 && node.Arcs[i] > 0)) return std::abs(node.Arcs[i]);
  return 0;
}

// An area that cannot be computed comes out as 0, and PolygonValue still reports it as an answer.
double Area(OrvLayer& layer, int record, int extraOptions, bool measured) {
  // Bit 1 follows the global area option. Bit 2 comes either from extraOptions or, for a measured
  // area, from the global measure option, so both can be set together.
  int options = (GetAreaOptionFlag() == 1 ? 1 : 0) | extraOptions;
  if (measured && GetMeasureOptionFlag() != 0) options |= 2;
  double area = 0;
  return layer.GetPolygonAreaEx(record, &area, 1, options) ? area : 0;
}

// A polygon's boundary arcs: the sum of their lengths, or of their vertex
// counts less one; false when one of them is missing.
bool BoundarySum(OrvLayer& layer, const OrvPolygonRecord& polygon, bool length, double* sum) {
  *sum = 0;
  // The sign of a boundary entry tells the direction in which the arc is run through; only the
  // number matters for these sums.
  for (int i = 0; polygon.PBA != nullptr && i < polygon.BoundaryCount; ++i) {
    const int arc = std::abs(polygon.PBA[i]);
    const OrvArcRecord* record = layer.GetArc(arc, 0);
    if (record == nullptr) return false;
    // Neighbouring arcs share a vertex, so each arc gives one less than its count. Arcs of 3 and 4
    // vertices give 2 + 3 = 5, and the 1 added after the loop makes 6, with the closing vertex
    // counted as well.
    double part = record->PointCount - 1;
    // Here part is overwritten with the length. On failure sum keeps the partial total, so the
    // caller must go by the answer.
    if (length && !layer.GetArcLength(arc, &part)) return false;
    *sum += part;
  }
  if (!length) *sum += 1;
  return true;
}

// The end nodes may be null: the connection counts then answer 0, and the other questions do not
// need the node records.
bool ArcValue(OrvLayer& layer, int record, V what, double* value) {
  const OrvArcRecord* arc = layer.GetArc(record, 0);
  if (arc == nullptr) return false;
  const OrvNodeRecord* start = layer.GetNode(arc->N1, 0);
  const OrvNodeRecord* end = layer.GetNode(arc->N2, 0);
  double p[3];
  switch (what) {
    case V::kPosX2: case V::kPosY2: case V::kPosZ2:
      if (!Position(layer, kOrvKindArc, record, true, p)) return false;
      *value = Coordinate(layer, p, what == V::kPosX2 ? 0 : what == V::kPosY2 ? 1 : 2);
      return true;
    case V::kLength: return layer.GetArcLength(record, value) != 0;
    case V::kNumOfPoints: *value = arc->PointCount; return true;
    case V::kNode1Id: *value = arc->N1; return true;
    case V::kNode2Id: *value = arc->N2; return true;
    case V::kRAttr: *value = arc->RA; return true;
    case V::kLAttr: *value = arc->LA; return true;
    case V::kNode1Connect: *value = start != nullptr ? start->ArcCount : 0; return true;
    case V::kNode2Connect: *value = end != nullptr ? end->ArcCount : 0; return true;
    case V::kSplineType: case V::kSplineType1: {
      // The arc's stamp is seconds since 1970 in 32 bits, as is the curve's.
      OrvArcCurveSet* curves = layer.GetColorMap();
      // The first question looks the curve up by arc number alone; the second also passes the
      // arc's time stamp. No curve found gives kind 0 in both cases.
      const OrvArcCurve* curve = what == V::kSplineType ? curves->Find(record)
                                                         : curves->FindCurrent(record, static_cast<uint32_t>(arc->TM));
      *value = curve != nullptr ? curve->kind : 0;
      return true;
    }
    // The six direction questions differ in two ways only: which end segment is taken and which
    // angle convention is applied.
    case V::kDegNode1Pos: return SegmentDirection(layer, record, false, 90, value);
    case V::kDegNode1Pos180: return SegmentDirection(layer, record, false, 180, value);
    case V::kDegNode1Pos360: return SegmentDirection(layer, record, false, 360, value);
    case V::kDegNode2Pos: return SegmentDirection(layer, record, true, 90, value);
    case V::kDegNode2Pos180: return SegmentDirection(layer, record, true, 180, value);
    case V::kDegNode2Pos360: return SegmentDirection(layer, record, true, 360, value);
    default: return false;
  }
}

bool NodeValue(OrvLayer& layer, int record, V what, double* value) {
  const OrvNodeRecord* node = layer.GetNode(record, 0);
  if (node == nullptr) return false;
  switch (what) {
    case V::kConnectArc: *value = node->ArcCount; return true;
    // A negative entry is an arc ending at the node and a positive one an arc starting there. For
    // the list {4, -7, 9} the counts are 1 in and 2 out, the first outgoing arc is 4 and the first
    // incoming one is 7.
    case V::kConnectArcIn: *value = CountArcs(*node, -1); return true;
    case V::kConnectArcOut: *value = CountArcs(*node, 1); return true;
    case V::kArc1Id: *value = FirstArc(*node, 1); return true;
    case V::kArc2Id: *value = FirstArc(*node, -1); return true;
    default: return false;
  }
}

bool PolygonValue(OrvLayer& layer, int record, V what, double* value) {
  const OrvPolygonRecord* polygon = layer.GetPolygon(record, 0);
  if (polygon == nullptr) return false;
  switch (what) {
    case V::kLength: return BoundarySum(layer, *polygon, true, value);
    case V::kNumOfPoints: return BoundarySum(layer, *polygon, false, value);
    // The four area questions share one computation. This one follows the global measure option,
    // the next ignores it, and the last two force option bit 2 or bit 4.
    case V::kDimension: *value = Area(layer, record, 0, true); return true;
    case V::kDimensionU: *value = Area(layer, record, 0, false); return true;
    case V::kDimensionA: *value = Area(layer, record, 2, false); return true;
    case V::kDimensionS: *value = Area(layer, record, 4, false); return true;
    // Answers an arc number only when a single arc forms the whole boundary; with several arcs
    // there is no one number to give, and the value is 0.
    case V::kPolArcId:
      *value = polygon->BoundaryCount == 1 && polygon->PBA != nullptr ? std::abs(polygon->PBA[0]) : 0;
      return true;
    case V::kPolChildsNum: *value = polygon->ChildCount; return true;
    case V::kPolParId: *value = polygon->PAR; return true;
    case V::kPolLevel: {
      int level = 1;
      // Climbs from parent to parent: a polygon without a parent has level 1, its child 2. The
      // comparison with the polygon count ends the climb if parent numbers form a circle, which
      // would otherwise loop without end.
      for (const OrvPolygonRecord* p = polygon; p->PAR > 0 && level <= layer.GetCount(kOrvKindPolygon, 1);) {
        p = layer.GetPolygon(p->PAR, 0);
        // A parent that cannot be fetched ends the climb, and the level reached so far stands.
        if (p == nullptr) break;
        ++level;
      }
      *value = level;
      return true;
    }
    default: return false;
  }
}

// The layer's system as a number: paper 300, degrees 200, UTM 100 + zone, a
// plane rectangular zone itself.
double SystemNumber(const OrvLayer& layer) {
  // The order of the tests decides when several hold: paper wins over degrees and degrees over
  // UTM. UTM zone 54 gives 154, plane rectangular zone 9 gives 9, and whatever is left gives 0.
  if (layer.IsPaper()) return 300;
  if (layer.IsDegrees()) return 200;
  if (layer.IsUtm()) return 100 + layer.GetUtmZone();
  const int zone = layer.GetRectKei();
  return layer.IsCoordType(kCoordPlane) && zone >= 1 && zone <= 19 ? zone : 0;
}

}  // namespace

// The zero stored first is what most refusals leave behind. Record numbers begin at 1, and a
// smaller one is refused even for questions that concern the whole layer.
bool OrvLayerCalcGeometry::Value(OrvBase* base, int kind, int record, V what, double* value) {
  *value = 0;
  OrvLayer* layer = AsLayer(base);
  if (layer == nullptr || record < 1) return false;
  double p[3];
  switch (what) {
    case V::kDegCenterPos: case V::kDegCenterPos360: case V::kDegCenterPos180:
      // Passing no segment means that LabelDirection sets no override of its own and the one
      // already in the layer applies.
      return kind == kOrvKindArc &&
             LabelDirection(base, record, what == V::kDegCenterPos360 ? 1 : what == V::kDegCenterPos180 ? 2 : 0,
                            nullptr, value);
    case V::kKei: *value = SystemNumber(*layer); return true;
    // Counts all flagged objects of the kind; the record itself is not looked at.
    case V::kSelVecNum: *value = layer->CountFlagged(kind, kOrvFlagSelected); return true;
    case V::kIsSelectedVec: case V::kIsErrorVec: case V::kIsForbiddenVec: {
      // Validity is tested first, so a deleted record gives no answer rather than an unset flag.
      if (!layer->IsValidObject(kind, record, 0)) return false;
      const uint32_t mask = what == V::kIsSelectedVec ? kOrvFlagSelected
                            : what == V::kIsErrorVec  ? kOrvFlagError
                                                      : kOrvFlagForbidden;
      *value = layer->IsRecordFlagged(kind, record, mask);
      return true;
    }
    case V::kUnionId: case V::kUnionPilot: {
      int pilot = 0;
      // Unions exist for the four kinds from arc to point; other kinds get number 0 and so no
      // answer. The one lookup fills both the union's number and the pilot.
      const int number = kind >= kOrvKindArc && kind <= kOrvKindPoint ? layer->FindLinkRecord(kind, record, &pilot) : 0;
      if (number < 1) return false;
      *value = what == V::kUnionId ? number : pilot;
      return true;
    }
    case V::kTimeStamp:
      if (!layer->IsValidObject(kind, record, 0)) return false;
      *value = OrvDateFromTimeT(layer->GetRecordTime(kind, record));
      return true;
    case V::kPosX: case V::kPosY: case V::kPosZ:
      if (!Position(*layer, kind, record, false, p)) return false;
      *value = Coordinate(*layer, p, what == V::kPosX ? 0 : what == V::kPosY ? 1 : 2);
      return true;
    case V::kCPosX: case V::kCPosY:
      if (!LabelPoint(*layer, kind, record, p)) return false;
      *value = Coordinate(*layer, p, what == V::kCPosX ? 0 : 1);
      return true;
    case V::kDegCenterPosGamma: {
      // Arcs and polygons are asked for their label point and give no answer without one; points
      // and nodes use their position.
      const bool labelled = kind == kOrvKindArc || kind == kOrvKindPolygon;
      if (!(labelled ? LabelPoint(*layer, kind, record, p) : Position(*layer, kind, record, false, p))) return false;
      *value = layer->GetConvergenceAt(_FPOINT(p[0], p[1])) * kDegreesPerRadian;
      return true;
    }
    default: break;
  }
  // Points have no questions of their own, so what the switch above did not answer is refused for
  // them.
  switch (kind) {
    case kOrvKindArc: return ArcValue(*layer, record, what, value);
    case kOrvKindNode: return NodeValue(*layer, record, what, value);
    case kOrvKindPolygon: return PolygonValue(*layer, record, what, value);
    default: return false;
  }
}

bool OrvLayerCalcGeometry::LabelDirection(OrvBase* base, int record, int mode, const int32_t* segment, double* degrees) {
  *degrees = 0;
  OrvLayer* layer = AsLayer(base);
  if (layer == nullptr || record < 1 || layer->GetArc(record, 0) == nullptr) return false;
  // The label-segment override: a direction fixed for every arc (its first
  // word the arc count + 1999) is the answer as it stands; otherwise a local
  // one (arc count + 999) names the segment for the time of the question and
  // the override that was there is put back afterwards.
  const int32_t* previous = layer->GetLabelSegmentOverride();
  // With 10 arcs in the layer, a fixed override begins with 2009 and a local one with 1009.
  const int32_t key = layer->GetCount(kOrvKindArc, 1);
  const bool fixed = previous != nullptr && previous[0] == key + 1999;
  alignas(double) int32_t local[4] = {key + 999, segment != nullptr ? *segment : -1, 0, 0};
  // A fixed override wins, and the caller's segment is then ignored.
  if (!fixed && segment != nullptr) layer->SetLabelSegmentOverride(local);
  double radians = 0;
  const int found = layer->GetArcLabelDirection(record, &radians, mode);
  // This must come before the return on failure: local lives on this call's stack, and the layer
  // would otherwise keep a pointer to it after the call has ended.
  layer->SetLabelSegmentOverride(previous);
  if (!found) return false;
  *degrees = radians * kDegreesPerRadian;
  return true;
}

bool OrvLayerCalcGeometry::ArcVertex(OrvBase* base, int record, int coordinate, int vertex, double* value) {
  *value = 0;
  OrvLayer* layer = AsLayer(base);
  std::vector<_FPOINT> vertices;
  if (layer == nullptr || record < 1 || coordinate < 0 || coordinate > 2 || !layer->GetArcVertices(record, vertices) ||
      vertices.empty())
    return false;
  // Vertex numbers count from 0 and are clamped to the ends instead of refused. In an arc of 4
  // vertices, -1 gives the first vertex and 9 the last, index 3.
  const int last = static_cast<int>(vertices.size()) - 1;
  const _FPOINT& v = vertices[vertex < 0 ? 0 : vertex > last ? last : vertex];
  const double p[3] = {v.x, v.y, v.z};
  *value = Coordinate(*layer, p, coordinate);
  return true;
}

bool OrvLayerCalcGeometry::Related(OrvBase* base, int kind, int record, OrvCalcRelation relation, OrvDb** table,
                                   int* related) {
  OrvLayer* layer = AsLayer(base);
  if (layer == nullptr || record < 1) return false;
  int target = 0, number = 0;
  if (kind == kOrvKindArc) {
    const OrvArcRecord* arc = layer->GetArc(record, 0);
    if (arc == nullptr) return false;
    switch (relation) {
      case OrvCalcRelation::kRightPolygon: target = kOrvKindPolygon, number = arc->RA; break;
      case OrvCalcRelation::kLeftPolygon: target = kOrvKindPolygon, number = arc->LA; break;
      case OrvCalcRelation::kStartNode: target = kOrvKindNode, number = arc->N1; break;
      case OrvCalcRelation::kEndNode: target = kOrvKindNode, number = arc->N2; break;
      default: return false;
    }
  } else if (kind == kOrvKindNode &&
             (relation == OrvCalcRelation::kFirstArcOut || relation == OrvCalcRelation::kFirstArcIn)) {
    const OrvNodeRecord* node = layer->GetNode(record, 0);
    if (node == nullptr) return false;
    target = kOrvKindArc;
    // Uses the same signs as FirstArc: positive for an arc that starts at the node. A node with no
    // such arc gives number 0.
    number = FirstArc(*node, relation == OrvCalcRelation::kFirstArcOut ? 1 : -1);
  } else {
    return false;
  }
  // The neighbour must itself be a valid object before its table is handed out; until then the
  // outputs stay untouched.
  if (!layer->IsValidObject(target, number, 0)) return false;
  *table = layer->GetKindDb(target);
  *related = number;
  return *table != nullptr;
}

bool OrvLayerCalcGeometry::CodePoint(OrvBase* base, int kind, int record, double* longitude, double* latitude) {
  OrvLayer* layer = AsLayer(base);
  double p[3];
  // A paper layer is refused because its coordinates have no longitude and latitude.
  if (layer == nullptr || record < 1 || layer->IsPaper()) return false;
  bool found = false;
  if (kind == kOrvKindPoint || kind == kOrvKindNode) {
    found = Position(*layer, kind, record, false, p);
  } else if (kind == kOrvKindArc) {
    const OrvArcRecord* arc = layer->GetArc(record, 0);
    // Only the label point stored in the arc counts here; unlike LabelPoint, nothing is asked of
    // GetArcLabelPoint. A third number not above 0 means that none is stored.
    found = arc != nullptr && arc->CP[2] > 0;
    if (found) p[0] = arc->CP[0], p[1] = arc->CP[1];
  } else if (kind == kOrvKindPolygon) {
    found = LabelPoint(*layer, kind, record, p);
  }
  if (!found) return false;
  _FPOINT degrees;
  // In a degree layer x already is the longitude and y the latitude; other systems go through
  // ToLonLat, whose failure leaves both outputs unset.
  if (layer->IsDegrees()) {
    degrees = _FPOINT(p[0], p[1]);
  } else if (!layer->ToLonLat(_FPOINT(p[0], p[1]), degrees)) {
    return false;
  }
  *longitude = degrees.x;
  *latitude = degrees.y;
  return true;
}
