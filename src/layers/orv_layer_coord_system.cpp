/*
 * Converts a layer's coordinates in place between plane zones and degrees. Each conversion first
 * checks the layer's present coordinate system and returns 0 without touching anything when it
 * does not fit. Otherwise it hands a per-point function to one shared walk over the records, and
 * the bounds, stamps and modified flag are brought up to date afterwards. The new coordinate block
 * is stored last, so the checks and the source zone come from the old one.
 */
#include <functional>

#include "layers/orv_layer.h"

namespace {

using PointTransform = std::function<void(double* xy)>;

// Order: arcs, nodes, points, polygons, normal points; valid records only,
// x and y only.
void TransformRecords(OrvLayer& layer, const PointTransform& transform) {
  for (int n = 1; n <= layer.GetCount(kOrvKindArc, 1); ++n) {
    OrvArcRecord* arc = layer.GetArc(n, 1);
    if (arc == nullptr || arc->Valid != 1) continue;
    // Vertices lie as x, y, z triples, so vertex 2 starts at AP[6].
    for (int i = 0; i < arc->PointCount && arc->AP != nullptr; ++i) transform(arc->AP + 3 * i);
    // CP[2] decides whether the pair in CP is converted: at zero or below it is left alone.
    if (arc->CP[2] > 0) transform(arc->CP);
  }
  for (int n = 1; n <= layer.GetCount(kOrvKindNode, 1); ++n) {
    OrvNodeRecord* node = layer.GetNode(n, 1);
    if (node != nullptr && node->Valid == 1) transform(node->P);
  }
  for (int n = 1; n <= layer.GetCount(kOrvKindPoint, 1); ++n) {
    OrvPointRecord* point = layer.GetPoint(n, 1);
    if (point != nullptr && point->Valid == 1) transform(point->P);
  }
  for (int n = 1; n <= layer.GetCount(kOrvKindPolygon, 1); ++n) {
    OrvPolygonRecord* polygon = layer.GetPolygon(n, 1);
    if (polygon != nullptr && polygon->Valid == 1 && polygon->CP[2] > 0) transform(polygon->CP);
  }
  for (int n = 1; n <= layer.GetCount(kOrvKindNormalPoint, 1); ++n) {
    OrvNormalPointRecord* point = layer.GetNormalPoint(n, 1);
    if (point != nullptr && point->Valid == 1) transform(point->P);
  }
}

void Finish(OrvLayer& layer, const CoordBlock& target) {
  layer.UpdateBounds();
  layer.StampAllRecords(0);
  layer.SetModified(1);
  layer.SetBlock(target);
}

}  // namespace

int OrvLayer::ConvertToDegrees(const CoordBlock& target) {
  // Plane zones only: a UTM layer is left as it is.
  if (GetBlock().Type != kCoordPlane || IsUtm()) return 0;
  // The source zone is the layer's own; target gives only the datum choice here, with any non-zero
  // JGD becoming 1.
  const int zone = GetBlock().RectKei;
  const int datum = target.JGD != 0 ? 1 : 0;
  TransformRecords(*this, [&](double* xy) {
    _FPOINT out;
    CoordInfo::PlaneZoneToLonLatStatic(zone, _FPOINT(xy[0], xy[1]), out, datum);
    xy[0] = out.x;
    xy[1] = out.y;
  });
  Finish(*this, target);
  return 1;
}

int OrvLayer::ConvertDegreesToPlane(const CoordBlock& target) {
  if (!IsDegrees()) return 0;
  // In this direction the zone comes from target, as the layer's own block is in degrees.
  int zone = target.RectKei;
  const int datum = target.JGD != 0 ? 1 : 0;
  TransformRecords(*this, [&](double* xy) {
    _FPOINT out;
    CoordInfo::LonLatToPlaneZone(_FPOINT(xy[0], xy[1]), zone, out, datum);
    xy[0] = out.x;
    xy[1] = out.y;
  });
  Finish(*this, target);
  return 1;
}
