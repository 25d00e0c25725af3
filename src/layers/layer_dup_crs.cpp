// Converting a whole layer into another coordinate system: plane zones,
// UTM zones and degrees, one step or two through degrees. Every coordinate
// is converted first into a buffer; only when all of them converted are
// they written back, the boxes recomputed and the target block adopted, so
// that a point the converters refuse leaves the layer as it was.
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "crs/tm_series.h"
#include "crs/utm_converter.h"
#include "foundation/qy_progress.h"
#include "layers/orv_layer.h"

namespace {

// A point transform; false when the point cannot be converted.
using Transform = std::function<bool(double& x, double& y)>;

// Both ends of each range count as valid. Zone 0, which UtmBlockOf writes into RectKei, therefore
// fails the plane check.
constexpr int kFirstPlaneZone = 1;
constexpr int kLastPlaneZone = 19;
constexpr int kFirstUtmZone = 1;
constexpr int kLastUtmZone = 60;

bool PlaneZoneValid(int zone) { return zone >= kFirstPlaneZone && zone <= kLastPlaneZone; }
bool UtmZoneValid(int zone) { return zone >= kFirstUtmZone && zone <= kLastUtmZone; }
// Folds every nonzero JGD into 1, so the converters get 0 or 1 whatever number the block holds.
int DatumFlag(const CoordBlock& block) { return block.JGD != 0 ? 1 : 0; }

// Zone and datum are captured by value, so the returned function can outlive this call. x and y
// are overwritten only once the result has passed the finite check; a refused point keeps its
// input values.
Transform PlaneToDegrees(int zone, int datum) {
  return [zone, datum](double& x, double& y) {
    _FPOINT out;
    if (!CoordInfo::PlaneZoneToLonLatStatic(zone, _FPOINT(x, y), out, datum) || !std::isfinite(out.x) ||
        !std::isfinite(out.y))
      return false;
    x = out.x, y = out.y;
    return true;
  };
}

Transform DegreesToPlane(int zone, int datum) {
  return [zone, datum](double& x, double& y) {
    // The call takes the zone through a variable, so a copy goes in. An answer in another zone
    // than the one asked for counts as a failure, because a layer has a single RectKei for all its
    // coordinates.
    int fixed = zone;
    _FPOINT out;
    if (!CoordInfo::LonLatToPlaneZone(_FPOINT(x, y), fixed, out, datum) || fixed != zone || !std::isfinite(out.x) ||
        !std::isfinite(out.y))
      return false;
    x = out.x, y = out.y;
    return true;
  };
}

// UTM in the zone's own central meridian; the zone is never taken from the
// point.
std::shared_ptr<UtmConverter> UtmOfZone(int zone, int datum) {
  auto converter = std::make_shared<UtmConverter>();
  converter->SetEllipsoidByFlag(0, datum);
  // The zone is chosen through its own central meridian. Zone 54 gives 141 degrees east, the
  // middle of 138 to 144, which leads back to zone 54 well away from the edge of a neighbour.
  converter->SetZoneFromLongitude(UtmZoneCentralMeridian(zone));
  return converter;
}

Transform UtmToDegrees(int zone, int datum) {
  // One converter is set up here and shared by all copies of the returned function, so the setup
  // is not repeated for each point.
  std::shared_ptr<UtmConverter> converter = UtmOfZone(zone, datum);
  return [converter, datum](double& x, double& y) {
    double lon = 0, lat = 0;
    if (!converter->UtmToLonLat(x, y, &lon, &lat, datum) || !std::isfinite(lon) || !std::isfinite(lat)) return false;
    x = lon, y = lat;
    return true;
  };
}

Transform DegreesToUtm(int zone, int datum) {
  std::shared_ptr<UtmConverter> converter = UtmOfZone(zone, datum);
  return [converter, datum](double& x, double& y) {
    double easting = 0, northing = 0;
    if (!converter->LonLatToUtm(x, y, &easting, &northing, 0, datum) || !std::isfinite(easting) ||
        !std::isfinite(northing))
      return false;
    x = easting, y = northing;
    return true;
  };
}

// The second step runs only when the first succeeded. If the second then fails, x and y already
// hold the first step's result, so a chained transform must work on copies; Apply gives it local
// variables and copied curve points.
Transform Then(Transform first, Transform second) {
  return [first, second](double& x, double& y) { return first(x, y) && second(x, y); };
}

// Visits every coordinate a conversion rewrites, in order: arcs (vertices,
// label anchor), nodes, points, polygon label points, normal points. The
// visitor answers false to stop; the kind and number it stopped at are kept.
class CoordinateWalk {
 public:
  using Visit = std::function<bool(double* xy)>;
  // Holds a reference, so the layer must outlive the walk.
  explicit CoordinateWalk(OrvLayer& layer) : layer_(layer) {}

  bool Run(const Visit& visit, QyProgress* progress) {
    // Counts just the kinds whose loops call tick. Polygons and normal points are visited as well
    // but do not move the progress.
    const int64_t total = static_cast<int64_t>(layer_.GetCount(kOrvKindNode, 1)) + layer_.GetCount(kOrvKindArc, 1) +
                          layer_.GetCount(kOrvKindPoint, 1);
    const unsigned mask = progress ? progress->GetUpdateMask(static_cast<uint64_t>(std::max<int64_t>(total, 1)), 0) : 0;
    int64_t counter = 0;
    auto tick = [&] {
      // Reports when the masked bits of the counter equal 1: a mask of 255 would report at 1, 257,
      // 513 and so on.
      if (progress && (static_cast<unsigned>(counter) & mask) == 1) progress->SetProgress(counter, total);
      ++counter;
    };
    for (int n = 1; n <= layer_.GetCount(kOrvKindArc, 1); ++n) {
      tick();
      OrvArcRecord* arc = layer_.GetArc(n, 1);
      if (arc->Valid != 1) continue;
      // Noted before the visits, so that an early return leaves this arc as the answer of
      // Failed().
      failed_ = {kOrvKindArc, n};
      // AP holds three doubles per vertex, and the visitor gets a pointer to the first of them. An
      // arc without AP has no vertices to visit, yet its label anchor is still tried below.
      for (int i = 0; i < arc->PointCount && arc->AP != nullptr; ++i)
        if (!visit(arc->AP + 3 * i)) return false;
      // The third value of CP decides whether the anchor is visited. Visitors change only the
      // first two values, so a second run picks the same anchors as the first.
      if (arc->CP[2] > 0 && !visit(arc->CP)) return false;
    }
    for (int n = 1; n <= layer_.GetCount(kOrvKindNode, 1); ++n) {
      tick();
      OrvNodeRecord* node = layer_.GetNode(n, 1);
      failed_ = {kOrvKindNode, n};
      if (node->Valid == 1 && !visit(node->P)) return false;
    }
    for (int n = 1; n <= layer_.GetCount(kOrvKindPoint, 1); ++n) {
      tick();
      OrvPointRecord* point = layer_.GetPoint(n, 1);
      failed_ = {kOrvKindPoint, n};
      if (point->Valid == 1 && !visit(point->P)) return false;
    }
    for (int n = 1; n <= layer_.GetCount(kOrvKindPolygon, 1); ++n) {
      OrvPolygonRecord* polygon = layer_.GetPolygon(n, 1);
      failed_ = {kOrvKindPolygon, n};
      if (polygon->Valid == 1 && polygon->CP[2] > 0 && !visit(polygon->CP)) return false;
    }
    for (int n = 1; n <= layer_.GetCount(kOrvKindNormalPoint, 1); ++n) {
      OrvNormalPointRecord* point = layer_.GetNormalPoint(n, 1);
      failed_ = {kOrvKindNormalPoint, n};
      if (point->Valid == 1 && !visit(point->P)) return false;
    }
    // A full pass clears the mark; otherwise the last object looked at would seem to have failed.
    failed_ = {0, 0};
    return true;
  }
  std::pair<int, int> Failed() const { return failed_; }

 private:
  OrvLayer& layer_;
  std::pair<int, int> failed_{0, 0};
};

}  // namespace

namespace orv_layer_crs {

// Converts every coordinate and the curve records, or nothing: 1 when all
// converted, else 0 with the failing object.
int Apply(OrvLayer& layer, const Transform& transform, QyProgress* progress, std::pair<int, int>* failed) {
  // Curves of deleted or since-edited arcs are dropped, not converted.
  layer.RemoveStaleColorMaps();
  std::vector<double> converted;
  CoordinateWalk walk(layer);
  // The first run only reads: each pair is transformed in local copies and appended to the buffer
  // in visiting order. A refusal here leaves all coordinates of the layer untouched.
  const bool ok = walk.Run(
      [&](double* xy) {
        double x = xy[0], y = xy[1];
        if (!transform(x, y)) return false;
        converted.push_back(x);
        converted.push_back(y);
        return true;
      },
      progress);
  if (!ok) {
    *failed = walk.Failed();
    return 0;
  }
  // The curve records of the arcs go with them.
  std::vector<OrvArcCurve> curves;
  // Curves are transformed in copies and before anything is written back, because a curve point
  // can be refused too. Such a refusal is reported under the number of its arc.
  for (const auto& [arc, curve] : layer.GetColorMap()->All()) {
    OrvArcCurve moved = curve;
    for (_FPOINT& p : moved.points)
      if (!transform(p.x, p.y)) {
        *failed = {kOrvKindArc, arc};
        return 0;
      }
    curves.push_back(std::move(moved));
  }
  size_t at = 0;
  // The second run must meet the same coordinates in the same order as the first, since the buffer
  // carries no object numbers. An arc with two vertices and a label anchor takes converted[0] to
  // [5], and the next coordinate starts at [6].
  walk.Run(
      [&](double* xy) {
        xy[0] = converted[at++];
        xy[1] = converted[at++];
        return true;
      },
      nullptr);
  // Done after the loop over All() has ended, so the map is not changed while it is being
  // iterated.
  for (const OrvArcCurve& curve : curves)
    layer.GetColorMap()->Set(curve.arc, curve.points.data(), static_cast<int>(curve.points.size()), curve.kind,
                             curve.time);
  *failed = {0, 0};
  return 1;
}

// Callers come here only after Apply answered 1, so the bounds are computed from converted
// coordinates. With stamp false the records are not stamped; ConvertUtmToDegrees asks for that.
void Finish(OrvLayer& layer, const CoordBlock& target, bool stamp) {
  layer.UpdateBounds();
  if (stamp) layer.StampAllRecords(0);
  layer.SetModified(1);
  layer.SetBlock(target);
}

// The block of a UTM system over the target's degree extent, with the
// zone's parameters stored on the layer.
CoordBlock UtmBlockOf(OrvLayer& layer, const CoordBlock& target) {
  // Reads the zone from the target, so callers check it with UtmZoneValid first. They also call
  // this after Apply, so a refused conversion leaves the layer's parameters alone.
  const int zone = target.UtmZone;
  const int datum = DatumFlag(target);
  const double meridian = UtmZoneCentralMeridian(zone);
  std::shared_ptr<UtmConverter> converter = UtmOfZone(zone, datum);
  layer.SetParamDouble(u"UTM_REF", meridian);
  double minE = 0, minN = 0, maxE = 0, maxN = 0;
  for (int n = 1; n <= 4; ++n) {
    // Corners are numbered from 1 in the parameter names and from 0 in the array: DegQP[0] goes to
    // UTM_RECT1H, UTM_RECT1V, DEG_RECT1L and DEG_RECT1B.
    const _FPOINT corner = target.DegQP[n - 1];
    double e = 0, north = 0;
    converter->LonLatToUtm(corner.x, corner.y, &e, &north, 0, datum);
    const std::u16string index = std::u16string(1, static_cast<char16_t>(u'0' + n));
    layer.SetParamDouble((u"UTM_RECT" + index + u"H").c_str(), e);
    layer.SetParamDouble((u"UTM_RECT" + index + u"V").c_str(), north);
    layer.SetParamDouble((u"DEG_RECT" + index + u"L").c_str(), corner.x);
    layer.SetParamDouble((u"DEG_RECT" + index + u"B").c_str(), corner.y);
    // The first corner alone supplies the convergence. It also seeds the extent; starting from the
    // zeros above would stretch the box to the origin.
    if (n == 1) {
      TmSeriesPair series;
      series.SetCentralMeridian(meridian);
      double x = 0, y = 0, convergence = 0;
      series.Forward(corner.x, corner.y, &x, &y, 0, datum, &convergence);
      layer.SetParamDouble(u"子午線収差角", convergence);
      minE = maxE = e, minN = maxN = north;
    }
    // Meridians and parallels curve in the projection, so the box spans all four corners: eastings
    // 300, 500, 310 and 490 give 300 to 500.
    minE = std::min(minE, e), maxE = std::max(maxE, e);
    minN = std::min(minN, north), maxN = std::max(maxN, north);
  }
  // Fields not set below, UtmZone and JGD among them, are taken over from the target.
  CoordBlock block = target;
  // A UTM block has the plane type too. Code that means a plane zone must therefore also test
  // IsUtm(), as ConvertPlaneZone and Matches do.
  block.Type = kCoordPlane;
  block.RectRotMode = 0;
  block.Rotated = 0;
  block.RectKei = 0;
  block.RectQP[0] = _FPOINT(minE, minN, 0);
  block.RectQP[2] = _FPOINT(maxE, maxN, 0);
  block.RectScaleDenomi = target.DegScaleDenomi;
  block.RectResolutionY = block.RectResolution;
  return block;
}

}  // namespace orv_layer_crs

using orv_layer_crs::Apply;
using orv_layer_crs::Finish;

int OrvLayer::ConvertPlaneZone(const CoordBlock& target) {
  // Plane to plane only: UTM layers are turned away although they share the plane type, and an
  // equal zone leaves nothing to convert.
  if (GetBlock().Type != kCoordPlane || IsUtm() || GetBlock().RectKei == target.RectKei) return 0;
  const int from = GetBlock().RectKei, to = target.RectKei;
  m_conversionFailure = {0, 0};
  if (!PlaneZoneValid(from) || !PlaneZoneValid(to)) return 0;
  const int datum = DatumFlag(target);
  // Goes through degrees, with the target's datum flag in both steps.
  if (!Apply(*this, Then(PlaneToDegrees(from, datum), DegreesToPlane(to, datum)), nullptr, &m_conversionFailure))
    return 0;
  Finish(*this, target, true);
  return 1;
}

int OrvLayer::ConvertToDegrees(const CoordBlock& target) {
  if (GetBlock().Type != kCoordPlane && !IsUtm()) return 0;
  m_conversionFailure = {0, 0};
  const int datum = DatumFlag(target);
  Transform transform;
  // Only the source zone needs checking, since the target has none. The branch picks the transform
  // and the rest is common to both sources.
  if (IsUtm()) {
    if (!UtmZoneValid(GetBlock().UtmZone)) return 0;
    transform = UtmToDegrees(GetBlock().UtmZone, datum);
  } else {
    if (!PlaneZoneValid(GetBlock().RectKei)) return 0;
    transform = PlaneToDegrees(GetBlock().RectKei, datum);
  }
  if (!Apply(*this, transform, nullptr, &m_conversionFailure)) return 0;
  Finish(*this, target, true);
  return 1;
}

int OrvLayer::ConvertDegreesToPlane(const CoordBlock& target) {
  // Cleared on entry, so after an answer of 0 a pair of zeros means the request was turned down
  // before a point was tried; other values name the object that could not be converted.
  m_conversionFailure = {0, 0};
  if (!IsDegrees() || !PlaneZoneValid(target.RectKei)) return 0;
  if (!Apply(*this, DegreesToPlane(target.RectKei, DatumFlag(target)), nullptr, &m_conversionFailure)) return 0;
  Finish(*this, target, true);
  return 1;
}

int OrvLayer::ConvertUtmToDegrees(const CoordBlock& target, QyProgress* progress) {
  m_conversionFailure = {0, 0};
  if (!IsUtm() || !UtmZoneValid(GetBlock().UtmZone)) return 0;
  if (!Apply(*this, UtmToDegrees(GetBlock().UtmZone, DatumFlag(target)), progress, &m_conversionFailure)) return 0;
  Finish(*this, target, false);
  return 1;
}

int OrvLayer::ConvertDegreesToUtm(const CoordBlock& target, QyProgress* progress) {
  m_conversionFailure = {0, 0};
  if (!IsDegrees() || !UtmZoneValid(target.UtmZone)) return 0;
  if (!Apply(*this, DegreesToUtm(target.UtmZone, DatumFlag(target)), progress, &m_conversionFailure)) return 0;
  Finish(*this, orv_layer_crs::UtmBlockOf(*this, target), true);
  return 1;
}

namespace {

// Compares the kind of system and, for UTM and plane, the zone; the datum is not looked at. UTM is
// tested before plane because UTM blocks carry the plane type as well.
bool Matches(const OrvLayer& layer, const CoordInfo& target) {
  const CoordBlock& own = layer.GetBlock();
  const CoordBlock& other = target.GetBlock();
  if (layer.IsDegrees()) return target.IsDegrees() != 0;
  if (layer.IsUtm()) return target.IsUtm() && own.UtmZone == other.UtmZone;
  if (own.Type == kCoordPlane) return other.Type == kCoordPlane && !target.IsUtm() && own.RectKei == other.RectKei;
  if (layer.IsPaper()) return target.IsPaper() != 0;
  return false;
}

}  // namespace

int OrvLayer::ConvertCoordSystem(const CoordInfo* target, QyProgress* progress) {
  m_conversionFailure = {0, 0};
  // A layer already in the target system answers 0 like a refusal. Paper systems have no link to
  // degrees here, so they are turned away on either side.
  if (target == nullptr || Matches(*this, *target) || IsPaper() || target->IsPaper()) return 0;
  const CoordBlock& to = target->GetBlock();
  const int datum = DatumFlag(to);
  if (IsDegrees()) {
    if (target->IsUtm()) return ConvertDegreesToUtm(to, progress);
    return ConvertDegreesToPlane(to);
  }
  if (IsUtm()) {
    if (target->IsDegrees()) return ConvertUtmToDegrees(to, progress);
    if (!UtmZoneValid(GetBlock().UtmZone)) return 0;
    // The way out to degrees uses the layer's own zone and datum, the way in uses the target's.
    // Both zones are checked before Apply runs.
    const Transform first = UtmToDegrees(GetBlock().UtmZone, DatumFlag(GetBlock()));
    if (target->IsUtm()) {
      if (!UtmZoneValid(to.UtmZone) || !Apply(*this, Then(first, DegreesToUtm(to.UtmZone, datum)), progress,
                                               &m_conversionFailure))
        return 0;
      Finish(*this, orv_layer_crs::UtmBlockOf(*this, to), true);
      return 1;
    }
    if (!PlaneZoneValid(to.RectKei) ||
        !Apply(*this, Then(first, DegreesToPlane(to.RectKei, datum)), progress, &m_conversionFailure))
      return 0;
    Finish(*this, to, true);
    return 1;
  }
  // A plane layer.
  if (target->IsDegrees()) return ConvertToDegrees(to);
  // Degrees, UTM and paper targets are dealt with by now; ConvertPlaneZone checks the type of the
  // layer and both zones itself.
  if (!target->IsUtm()) return ConvertPlaneZone(to);
  if (!PlaneZoneValid(GetBlock().RectKei) || !UtmZoneValid(to.UtmZone) ||
      !Apply(*this, Then(PlaneToDegrees(GetBlock().RectKei, DatumFlag(GetBlock())), DegreesToUtm(to.UtmZone, datum)),
             progress, &m_conversionFailure))
    return 0;
  Finish(*this, orv_layer_crs::UtmBlockOf(*this, to), true);
  return 1;
}

OrvLayer* OrvLayer::DupInCoordSystem(OrvLayer* layer, const CoordInfo* target, uint32_t flags, QyProgress* progress) {
  if (layer == nullptr || target == nullptr) return nullptr;
  // Bit 2 asks for a copy only if there is something to convert. Without it, a layer that already
  // matches comes back as a plain duplicate.
  if ((flags & 2) && Matches(*layer, *target)) return nullptr;
  OrvLayer* copy = layer->Dup(1);
  // The source layer is not converted, only its duplicate. The answer is not passed on: after a 0
  // the caller still receives the copy, with its coordinates as duplicated.
  if (copy != nullptr) copy->ConvertCoordSystem(target, progress);
  return copy;
}
