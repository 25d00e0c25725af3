// Shapefile reader: the layer's coordinates turned into degrees for the
// projections the .prj named: its own transverse Mercator (with a TOWGS84
// datum shift onto GRS 80), Lambert conformal conic, Lambert azimuthal
// equal-area on a sphere, and anything else through PROJ. A conversion
// either finishes or leaves the layer wholly as read.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "crs/conic_formulas.h"
#include "crs/plane_converter.h"
#include "crs/shp_prj.h"
#include "crs/tokyo_jgd_grid.h"
#include "crs/utm_converter.h"
#include "exchange/shp_import.h"
#include "foundation/qy_angles.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_rect.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "platform/plat_utf8.h"
#include "raster/qy_gdal_lib.h"

namespace {

constexpr double kDegPerRad = 57.29577951308232;
constexpr double kRadPerDeg = 1 / kDegPerRad;
constexpr double kArcSecond = kRadPerDeg / 3600;
constexpr int kStepMask = 1023;
constexpr int kArcWeight = 10;
constexpr int kDefaultGdalEpsg = 4326;

// x, y in place to longitude and latitude degrees; false when the point
// cannot be converted (it is left as it was).
using PointConversion = std::function<bool(double& x, double& y)>;

// Every coordinate the conversion covers, in a fixed order, so that the
// values read before can be written back.
// first is set for the first coordinate of each record.
void VisitCovered(OrvLayer* layer, const std::function<void(int kind, bool first, double* xy)>& visit) {
  for (int n = 1; n <= layer->GetCount(kOrvKindNode, 1); ++n)
    if (OrvNodeRecord* r = layer->GetNode(n, 1); r && r->Valid) visit(kOrvKindNode, true, r->P);
  for (int n = 1; n <= layer->GetCount(kOrvKindArc, 1); ++n)
    if (OrvArcRecord* r = layer->GetArc(n, 1); r && r->Valid && r->AP)
      for (int i = 0; i < r->PointCount; ++i) visit(kOrvKindArc, i == 0, r->AP + 3 * i);
  for (int n = 1; n <= layer->GetCount(kOrvKindPoint, 1); ++n)
    if (OrvPointRecord* r = layer->GetPoint(n, 1); r && r->Valid) visit(kOrvKindPoint, true, r->P);
  for (int n = 1; n <= layer->GetCount(kOrvKindPolygon, 1); ++n)
    if (OrvPolygonRecord* r = layer->GetPolygon(n, 1); r && r->Valid && r->CP[2] != 0)
      visit(kOrvKindPolygon, true, r->CP);
}

// Lambert azimuthal equal-area on a sphere, inverse.
struct LaeaSphere {
  double radius, lon0, lat0, sinLat0, cosLat0, falseEasting, falseNorthing;
  bool Inverse(double& x, double& y) const {
    const double dx = x - falseEasting, dy = y - falseNorthing;
    if (dx == 0 && dy == 0) {
      x = lon0 * kDegPerRad, y = lat0 * kDegPerRad;
      return true;
    }
    const double rho = std::hypot(dx, dy);
    const double ratio = rho / (2 * radius);
    if (ratio > 1) return false;
    const double c = 2 * std::asin(ratio);
    const double lat = std::asin(std::cos(c) * sinLat0 + dy * std::sin(c) * cosLat0 / rho);
    const double lon = lon0 + QyHalfTurnAngle(rho * cosLat0 * std::cos(c) - dy * sinLat0 * std::sin(c),
                                              dx * std::sin(c));
    x = lon * kDegPerRad, y = lat * kDegPerRad;
    return true;
  }
};

}  // namespace

void ShpImport2::FinishLayer(OrvLayer* layer) {
  layer->UpdateBounds();
  QyDRect rect;
  layer->GetBoundingRect(0, 0, 0, rect);
  constexpr double kMinute = 1.0 / 60;
  if (rect.Width() <= 0) rect.x1 -= kMinute, rect.x2 += kMinute;
  if (rect.Height() <= 0) rect.y1 -= kMinute, rect.y2 += kMinute;
  layer->SetCoordType(2);
  QyRotRect extent;
  extent.cx = (rect.x1 + rect.x2) / 2, extent.cy = (rect.y1 + rect.y2) / 2;
  extent.width = rect.Width(), extent.height = rect.Height();
  layer->SetExtent(extent);
}

// Converts every covered coordinate; the steps are reported to the progress
// object, and a cancel (or a point that cannot be converted) puts every
// coordinate back as it was read. 1 converted, 0 not.
static int ConvertCovered(OrvLayer* layer, const PointConversion& convert, QyProgress* progress) {
  std::vector<double> original;
  VisitCovered(layer, [&](int, bool, double* xy) { original.push_back(xy[0]), original.push_back(xy[1]); });
  const int64_t total = layer->GetCount(kOrvKindNode, 0) + layer->GetCount(kOrvKindPoint, 0) +
                        layer->GetCount(kOrvKindPolygon, 0) +
                        int64_t(kArcWeight) * layer->GetCount(kOrvKindArc, 0);
  int64_t count = 0;
  bool stopped = false, cancelled = false, failed = false;
  int lastKind = -1;
  VisitCovered(layer, [&](int kind, bool first, double* xy) {
    if (kind != lastKind) {
      // After each kind's pass the progress object is asked for a cancel.
      if (lastKind >= 0 && progress && progress->IsCancelled()) cancelled = true;
      lastKind = kind;
    }
    if (stopped || cancelled || failed) return;
    if (first && progress) {
      const int by = kind == kOrvKindArc ? kArcWeight : 1;
      for (int i = 0; i < by && !stopped; ++i)
        if ((++count & kStepMask) == 1 && progress->SetProgress(count, total)) stopped = true;
    }
    // A pass stopped by the progress object would leave the rest of the
    // layer unconverted: the conversion ends, and everything goes back.
    if (stopped) return;
    if (!convert(xy[0], xy[1])) failed = true;
  });
  if (progress && progress->IsCancelled()) cancelled = true;
  if (cancelled || failed || stopped) {
    size_t i = 0;
    VisitCovered(layer, [&](int, bool, double* xy) { xy[0] = original[i], xy[1] = original[i + 1], i += 2; });
    return 0;
  }
  return 1;
}

int ShpImport2::SetupCoordinates(OrvLayer* layer, QyProgress* progress) {
  const Projection& p = proj_;
  switch (p.kind) {
    case 1: {
      UtmConverter engine;
      if (engine.SetParameters(p.a, p.f, p.latOrigin * kRadPerDeg, p.centralMeridian * kRadPerDeg,
                               p.falseEasting, p.falseNorthing, p.scale))
        return 0;
      EllipsoidRecord source{}, target{};
      source.a = p.a, source.flattening = p.f, source.inverse_flattening = p.f > 0 ? 1 / p.f : 0;
      source.e2 = 2 * p.f - p.f * p.f;
      target.a = 6378137.0;
      EllipsoidRecordInit(&target, 298.257222101);
      double shift[7] = {0, 0, 0, 0, 0, 0, 1};
      const int shiftCount = p.toWgs84.size() == 3 || p.toWgs84.size() == 7 ? int(p.toWgs84.size()) : 0;
      for (int i = 0; i < shiftCount && i < 3; ++i) shift[i] = p.toWgs84[i];
      if (shiftCount == 7) {
        for (int i = 3; i < 6; ++i) shift[i] = p.toWgs84[i] * kArcSecond;
        shift[6] = 1 + p.toWgs84[6] / 1e6;
      }
      const double prime = p.primeLon * kRadPerDeg;
      const auto convert = [&](double& x, double& y) {
        _FPOINT out;
        UtmInverseCore(engine, x, y, &out);
        const double lat = out.y, lon = out.x + prime;
        if (!std::isfinite(lat) || !std::isfinite(lon)) return false;
        if (shiftCount) {
          double outLat = 0;
          _FPOINT outLon;
          SevenParameterTransform(lat, lon, &outLat, &outLon, source, target, shiftCount, shift);
          x = outLon.x, y = outLat;
        } else {
          x = lon * kDegPerRad, y = lat * kDegPerRad;
        }
        return true;
      };
      // This conversion reports no progress.
      if (!ConvertCovered(layer, convert, nullptr)) return 0;
      FinishLayer(layer);
      if (shiftCount && layer->GetBlock().JGD == 0) layer->SetDatum(1);
      return 1;
    }
    case 2: return ConvertLambertConformal(layer, progress);
    case 3: return ConvertLambertAzimuthal(layer, progress);
    case 5: return ConvertAlbers(layer, progress);
    case -1: return ReprojectByGdal(layer, progress);
    default: return 0;
  }
}

int ShpImport2::ConvertLambertConformal(OrvLayer* layer, QyProgress* progress) {
  const Projection& p = proj_;
  Lambert2 lambert(std::max(p.parallel1, p.parallel2), std::min(p.parallel1, p.parallel2),
                   _FPOINT(p.centralMeridian, p.latOrigin, 0), 0, p.a, p.f, p.falseNorthing, p.falseEasting);
  auto inverse = [&](double& x, double& y) {
    _FPOINT lonLat;
    lambert.InversePoint(_FPOINT(x, y, 0), lonLat);
    x = lonLat.x, y = lonLat.y;
    return std::isfinite(x) && std::isfinite(y);
  };
  if (!ConvertCovered(layer, inverse, progress)) return 0;
  FinishLayer(layer);
  return 1;
}

int ShpImport2::ConvertLambertAzimuthal(OrvLayer* layer, QyProgress* progress) {
  const Projection& p = proj_;
  const double lat0 = p.latOrigin * kRadPerDeg;
  const LaeaSphere sphere{p.a, p.centralMeridian * kRadPerDeg, lat0, std::sin(lat0), std::cos(lat0),
                          p.falseEasting, p.falseNorthing};
  if (!ConvertCovered(layer, [&](double& x, double& y) { return sphere.Inverse(x, y); }, progress)) return 0;
  FinishLayer(layer);
  return 1;
}

int ShpImport2::ConvertAlbers(OrvLayer* layer, QyProgress* progress) {
  (void)layer, (void)progress;
  return 0;
}

int ShpImport2::ReprojectByGdal(OrvLayer* layer, QyProgress* progress) {
  if (prjText_.empty()) return 0;
  QyGDALLib gdal;
  if (!gdal.IsAvailable()) return 0;
  const int epsg = QyGetProfileInt(u"ShpImport2", u"EPSGbyGDAL", kDefaultGdalEpsg);
  std::u16string sourceWkt, targetWkt;
  // An ESRI ".prj" text, or a PROJ string that some writers put there; a
  // PROJJSON text as the WKT PROJ makes of it.
  std::string fromJson;
  const std::u16string prj = plat::FromUtf8(prjText_);
  if (PrjIsJson(prjText_)) {
    if (!PrjJsonToWkt(prjText_, &fromJson)) return 0;
    sourceWkt = plat::FromUtf8(fromJson);
  } else if (!gdal.EsriToWkt(prj, &sourceWkt) && !gdal.ProjToWkt(prj, &sourceWkt)) {
    return 0;
  }
  // A code GDAL does not know falls back to WGS 84 degrees.
  if (!gdal.EpsgToWkt(epsg, &targetWkt) && !gdal.EpsgToWkt(4326, &targetWkt)) return 0;
  QyGdalTransform transform;
  if (!gdal.MakeTransform(sourceWkt, targetWkt, &transform)) return 0;
  const auto convert = [&](double& x, double& y) {
    double point[3] = {x, y, 0};
    gdal.TransformPoints(transform, point, 1);
    if (!std::isfinite(point[0]) || !std::isfinite(point[1]) || point[0] == HUGE_VAL) return false;
    x = point[0], y = point[1];
    return true;
  };
  int result = 0;
  if (ConvertCovered(layer, convert, progress)) {
    FinishLayer(layer);
    result = 1;
  }
  gdal.DestroyTransform(&transform);
  return result;
}
