// Shapefile reader: the coordinate system named by the .prj text (datum,
// plane zone, UTM zone, degrees, the Mercator kinds, the projection kind and
// its parameters, TOWGS84, the prime meridian, the unit), and the
// conversion of Web and World Mercator coordinates into degrees.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "crs/mercator_converter.h"
#include "exchange/shp_import.h"
#include "crs/plane_converter.h"
#include "crs/shp_prj.h"
#include "platform/plat_utf8.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_tokenize.h"

int ShpImport2::ReadPrj(const std::u16string& shpPath) {
  wgs84_ = 0;
  polar_ = 0;
  std::string text;
  if (!ShpLoadFile(QySplitPath(shpPath).WithExt(u".prj"), text)) return 0;
  return RecognisePrj(text);
}

int ShpImport2::RecognisePrj(const std::string& original) {
  prjText_ = original;
  prjRefusal_.clear();
  CoordBlock& block = coord_.Block();
  ShpPrj prj;
  // The longitudes of a geographic system are moved to Greenwich after
  // reading (ShiftToGreenwich); a projection's already count from it.
  prj.AcceptPrimeMeridian = true;
  prj.ParseWkt(plat::FromUtf8(original), nullptr);
  wgs84_ = prj.WgsKind;
  proj_.toWgs84 = prj.ToWgs84;
  proj_.primeName = prj.PrimeMeridianName;
  proj_.primeLon = 0;
  if (prj.Unplaceable) {
    // No system at all (a scale factor of 0, a text PROJ cannot read): no
    // layer rather than one placed on a guess.
    prjRefusal_ = u"この座標系には対応していません: " +
                  plat::FromUtf8((prj.SystemName.empty() ? std::string("(名前なし)") : prj.SystemName) + " (" +
                                 prj.Refusal + ")");
    proj_.kind = -1;
    return 0;
  }
  if (prj.MercatorKind) {
    if (block.JGD == 0) block.JGD = 1;
    if (prj.ProjectionKind == 1) block.Projection = 1;
    // Web and World Mercator lie on WGS 84: the layer keeps its mark.
    block.Wgs84 = 1;
    wgs84_ = 1;
    mercator_ = prj.MercatorKind;
    return 1;
  }
  if (prj.DatumKnown == 1) block.JGD = static_cast<uint8_t>(prj.Datum);
  else if (prj.DatumKnown == 2 && block.JGD == 0) block.JGD = 1;
  // WGS 84 and ITRF 1994 are held as a JGD datum that keeps their mark.
  block.Wgs84 = static_cast<uint8_t>(prj.WgsKind);
  const bool shift = prj.ToWgs84.size() == 3 || prj.ToWgs84.size() == 7;
  const auto copyParameters = [&] {
    if (prj.SemiMajorAxis > 0) proj_.a = prj.SemiMajorAxis;
    if (prj.Flattening > 0 || prj.SemiMajorAxis > 0) proj_.f = prj.Flattening;
    proj_.latOrigin = prj.LatitudeOfOrigin;
    proj_.centralMeridian = prj.CentralMeridian;
    proj_.falseEasting = prj.FalseEasting;
    proj_.falseNorthing = prj.FalseNorthing;
    proj_.scale = prj.ScaleFactor;
    proj_.parallel1 = prj.StandardParallel1;
    proj_.parallel2 = prj.StandardParallel2;
    proj_.trueScale = prj.LatitudeOfTrueScale;
  };
  bool decided = false;
  // A datum other than the program's is left to PROJ (kind -1), except a
  // transverse Mercator with datum-shift values, which the reader's own
  // conversion moves onto GRS 80.
  if (prj.ForeignDatum && !(prj.TransverseMercator && shift)) {
    proj_.kind = -1;
    block.Type = 2;
    return 0;
  }
  if (prj.TransverseMercator) {
    copyParameters();
    // A spheroid other than GRS 80 is the Tokyo datum's until shifted.
    // A JGD datum named over Bessel's ellipsoid stays itself: its own
    // projection is on that ellipsoid.
    const bool grs80 = prj.SemiMajorAxis > 0 ? std::abs(proj_.a - 6378137.0) <= 1 : block.JGD != 0;
    if (!grs80 && !(prj.DatumKnown == 1 && prj.ProjectionKind == 2)) block.JGD = 0;
    proj_.kind = 1, decided = true, block.Type = 1;
    block.RectKei = 0, block.UtmZone = prj.UtmZone;
    if (proj_.falseEasting == 0 && proj_.falseNorthing == 0 && proj_.toWgs84.empty()) {
      proj_.kind = 0;
      if (prj.PlaneZone >= 1 && prj.PlaneZone <= 19) {
        block.RectKei = prj.PlaneZone;
      } else {
        block.RectKei = 0, block.UtmZone = 0, block.Projection = 2;
        block.iEP = grs80 ? 1 : 0;
        block.OrgPos = _FPOINT(proj_.centralMeridian, proj_.latOrigin, 0);
        block.MO = proj_.scale;
      }
    }
  } else if (prj.PlaneZone >= 1 && prj.PlaneZone <= 19 && prj.CoordType == 1) {
    block.Type = 1, block.RectKei = prj.PlaneZone, block.UtmZone = 0, decided = true;
  } else if (prj.UtmZone >= 1 && prj.UtmZone <= 60 && prj.CoordType == 1) {
    block.Type = 1, block.RectKei = 0, block.UtmZone = prj.UtmZone, decided = true;
  } else if (prj.Stereographic) {
    copyParameters();
    polar_ = prj.Stereographic;
    block.Type = 2;
    decided = true;
  } else if (prj.OwnProjection == 5) {
    // Albers equal-area has no conversion here: refused by the system's
    // name and its method's.
    const auto quotedAfter = [&original](size_t at) {
      const size_t open = original.find('"', at), close = open == std::string::npos ? open : original.find('"', open + 1);
      return close == std::string::npos ? std::string() : original.substr(open + 1, std::min<size_t>(close - open - 1, 200));
    };
    const size_t method = original.find("PROJECTION[");
    const std::string name = prj.SystemName.empty() ? quotedAfter(0) : prj.SystemName;
    const std::string methodName = method == std::string::npos ? "Albers" : quotedAfter(method);
    prjRefusal_ = u"この座標系には対応していません: " + plat::FromUtf8(name + " (" + methodName + ")");
    copyParameters();
    proj_.kind = -1;
    return 0;
  } else if (prj.OwnProjection == 2 || prj.OwnProjection == 3) {
    // Lambert conformal conic, Lambert azimuthal equal-area.
    copyParameters();
    proj_.kind = prj.OwnProjection;
    decided = true;
  } else if (prj.Geographic) {
    block.Type = 2, proj_.kind = 0, decided = true;
    proj_.primeLon = prj.PrimeMeridian;
  } else {
    block.Type = 2;
  }
  // The unit of the axes.
  const bool geographic = decided && block.Type == 2 && proj_.kind == 0 && !polar_;
  unitScale_ = geographic ? prj.AngularUnit : prj.LinearUnit;
  if (!decided) proj_.kind = -1;
  return decided ? 1 : 0;
}

void ShpImport2::ConvertMercator() {
  // Web Mercator on the sphere, World Mercator on the WGS 84 ellipsoid.
  const MercatorConverter converter = mercator_ == 1 ? SphericalMercatorConverter() : MercatorConverter();
  const auto convert = [&converter](_FPOINT& p) { converter.Inverse(p, p); };
  for (PointRec& r : points_) convert(r.p);
  for (PartRec& r : lines_) for (_FPOINT& p : r.vertices) convert(p);
  for (PartRec& r : rings_) for (_FPOINT& p : r.vertices) convert(p);
  coord_.Block().Type = 2;
  coord_.Block().Projection = 0;
}

void ShpImport2::ShiftToGreenwich() {
  // A longitude the writer folded into -180..180 from its own meridian
  // comes back into -180..180 from Greenwich.
  const double shift = proj_.primeLon;
  const auto move = [shift](_FPOINT& p) {
    p.x += shift;
    if (p.x > 180) p.x -= 360;
    else if (p.x < -180) p.x += 360;
  };
  for (PointRec& r : points_) move(r.p);
  for (PartRec& r : lines_) for (_FPOINT& p : r.vertices) move(p);
  for (PartRec& r : rings_) for (_FPOINT& p : r.vertices) move(p);
}

void ShpImport2::ConvertPolarStereographic() {
  // The ellipsoidal polar stereographic inverse (EPSG methods 9810 and
  // 9829): the straight vertical longitude, and the scale set either at the
  // pole or by a latitude of true scale. The southern case is the northern
  // one with every sign turned.
  const Projection& p = proj_;
  const double a = p.a > 0 ? p.a : 6378137.0, f = p.f >= 0 && p.f < 1 ? p.f : 0.003352810681182319;
  const double e = std::sqrt(2 * f - f * f);
  const bool south = polar_ == 1;
  const double sign = south ? -1 : 1;
  const double trueScale = sign * p.trueScale * M_PI / 180;
  const auto tOf = [e](double phi) {
    const double es = e * std::sin(phi);
    return std::tan(M_PI / 4 - phi / 2) / std::pow((1 - es) / (1 + es), e / 2);
  };
  // rho = a k t with k the factor of the chosen scale.
  double factor = 0;
  if (std::fabs(std::fabs(p.trueScale) - 90) < 1e-12 || p.trueScale == 0) {
    const double k0 = p.scale > 0 ? p.scale : 1;
    factor = 2 * a * k0 / std::sqrt(std::pow(1 + e, 1 + e) * std::pow(1 - e, 1 - e));
  } else {
    const double es = e * std::sin(trueScale);
    const double m = std::cos(trueScale) / std::sqrt(1 - es * es);
    factor = a * m / tOf(trueScale);
  }
  const double lon0 = sign * p.centralMeridian * M_PI / 180;
  // The input is taken as metres as read.
  unitScale_ = 1.0;
  const auto convert = [&](_FPOINT& q) {
    const double x = sign * (q.x - p.falseEasting), y = sign * (q.y - p.falseNorthing);
    const double t = std::hypot(x, y) / factor;
    double phi = M_PI / 2 - 2 * std::atan(t);
    for (int i = 0; i < 30; ++i) {
      const double es = e * std::sin(phi);
      const double next = M_PI / 2 - 2 * std::atan(t * std::pow((1 - es) / (1 + es), e / 2));
      const bool settled = std::fabs(next - phi) < 1e-15;
      phi = next;
      if (settled) break;
    }
    const double lambda = t == 0 ? lon0 : lon0 + std::atan2(x, -y);
    double lon = sign * lambda * 180 / M_PI;
    if (lon > 180) lon -= 360;
    if (lon < -180) lon += 360;
    q.x = lon;
    q.y = sign * phi * 180 / M_PI;
  };
  for (PointRec& r : points_) convert(r.p);
  for (PartRec& r : lines_) for (_FPOINT& v : r.vertices) convert(v);
  for (PartRec& r : rings_) for (_FPOINT& v : r.vertices) convert(v);
  coord_.Block().Type = 2;
}
