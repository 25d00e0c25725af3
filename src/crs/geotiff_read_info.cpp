#include "crs/geotiff_read_info.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "crs/coord_info.h"
#include "crs/geotiff_keys.h"
#include "crs/plane_converter.h"
#include "crs/tokyo_jgd_grid.h"
#include "crs/utm_converter.h"
#include "crs/web_mercator.h"
#include "foundation/qy_angles.h"
#include "platform/plat_utf8.h"

namespace {

constexpr double kSouthernFalseNorthing = 10000000;
constexpr double kGrs80SemiMajorAxis = 6378137;
constexpr double kDegree = kQyPi / 180;

bool Has(const std::u16string& text, const char16_t* word) { return text.find(word) != std::u16string::npos; }

bool RemoveWord(std::u16string& text, const std::u16string& word) {
  const size_t at = text.find(word);
  if (at == std::u16string::npos) return false;
  text.erase(at, word.size());
  return true;
}

}  // namespace

void GeoTiffReadInfo::Reset() {
  TieRaster = TieModel = _FPOINT(0, 0, 0);
  PixelScale = _FPOINT(1, 1, 0);
  ModelType = GeographicType = GeodeticDatum = Ellipsoid = ProjectedCSType = ProjectionKey = 0;
  RasterType = 1;
  CoordTrans = LinearUnits = 0;
  NatOriginLong = NatOriginLat = FalseEasting = FalseNorthing = ScaleAtNatOrigin = 0;
  GeogLinearUnits = GeogAngularUnits = 0;
  GeogLinearUnitSize = GeogAngularUnitSize = SemiMajorAxis = SemiMinorAxis = InvFlattening = 0;
  TiePointRead = PixelScaleRead = TransformationRead = 0;
  std::memset(Transformation, 0, sizeof Transformation);
  ScaleDenominator = 0;
  PageName.clear();
  Citation.clear();
  UserDefinedZone = IsWgs84 = MercatorMetres = 0;
  ToWgs84Count = 0;
  std::memset(ToWgs84, 0, sizeof ToWgs84);
  DatumShift = 0;
}

int GeoTiffReadInfo::GetOwnProjectionKind() const {
  if (SemiMajorAxis <= 0) return 0;
  return std::fabs(SemiMajorAxis - kGrs80SemiMajorAxis) > 0.1 && ToWgs84Count >= 3 ? 2 : 1;
}

int GeoTiffReadInfo::ToLonLat(const _FPOINT& point, _FPOINT* out, int flags) const {
  const int kind = GetOwnProjectionKind();
  if (kind == 0 || out == nullptr) return 0;
  double inverse = InvFlattening;
  if (inverse <= 0 && SemiMinorAxis > 0 && SemiMinorAxis < SemiMajorAxis)
    inverse = SemiMajorAxis / (SemiMajorAxis - SemiMinorAxis);
  if (inverse <= 0) return 0;
  UtmConverter converter;
  if (converter.SetParameters(SemiMajorAxis, 1 / inverse, NatOriginLat * kDegree, NatOriginLong * kDegree, FalseEasting,
                              FalseNorthing, ScaleAtNatOrigin) != 0)
    return 0;
  double lat = 0, lon = 0;
  converter.TransverseMercatorInverse(point.x, point.y, &lat, &lon);
  if (kind == 2 && ((flags & 1) || DatumShift == 1)) {
    // dx, dy, dz; the rotations in radians; the scale as a factor.
    double shifts[7] = {ToWgs84[0], ToWgs84[1], ToWgs84[2], 0, 0, 0, 1};
    const int count = ToWgs84Count >= 7 ? 7 : 3;
    if (count == 7) {
      for (int i = 3; i < 6; ++i) shifts[i] = ToWgs84[i] / 3600 * kDegree;
      shifts[6] = 1 + ToWgs84[6] / 1000000;
    }
    EllipsoidRecord file{};
    EllipsoidRecordInit(&file, inverse);
    file.a = SemiMajorAxis;
    double outLat = 0;
    _FPOINT moved;
    SevenParameterTransform(lat, lon, &outLat, &moved, file, EllipsoidTable(1), count, shifts);
    *out = _FPOINT(moved.x, outLat);
    return 1;
  }
  *out = _FPOINT(lon / kDegree, lat / kDegree);
  return 1;
}

void GeoTiffReadInfo::SetCitation(const char* text) {
  if (text != nullptr) Citation = plat::FromUtf8(text);
}

double GeoTiffReadInfo::GetRotation() const {
  if (Transformation[0] == 0 && Transformation[1] == 0) return 0;
  return QyAngle0To2Pi(Transformation[0], Transformation[1]);
}

int GeoTiffReadInfo::ToCoordInfo(CoordInfo& info, int width, int height) {
  const double W = width, H = height;
  const bool placed = TiePointRead && PixelScaleRead;
  // A zero or missing pixel scale places nothing: the extent would have no size.
  const bool scaled = placed && PixelScale.x != 0 && PixelScale.y != 0 && std::isfinite(PixelScale.x) &&
                      std::isfinite(PixelScale.y);
  auto extentOfTie = [&](double* v, double* w, double* t, double* u) {
    *t = W * PixelScale.x;
    *u = H * PixelScale.y;
    *v = TieModel.x - TieRaster.x * PixelScale.x;
    *w = TieModel.y - (H - TieRaster.y) * PixelScale.y;
    // Pixel is point: the tie point names a pixel's centre, so the picture's
    // corner lies half a pixel out; its size stays W and H pixels.
    if (RasterType == 2) {
      *v -= PixelScale.x / 2;
      *w += PixelScale.y / 2;
    }
  };
  if (ModelType < 1) {
    if (scaled) {
      ModelType = 1;
      double v, w, t, u;
      extentOfTie(&v, &w, &t, &u);
      if (v >= -180.1 && v + t <= 180.1 && w > -90 && w + u < 90) ModelType = 2;
    } else if (!TransformationRead) {
      if (W > 0) return 0;
      ModelType = ProjectedCSType == 4612 || ProjectedCSType == 6668 ? 2 : 10;
    } else {
      ModelType = 10;
    }
  }
  int flags = 0;
  double v = 0, w = -H, t = W, u = H;
  bool rotated = false;
  _FPOINT corners[4];
  // A transformation of a pixel-is-point file maps pixel centres: the
  // picture's corners lie half a pixel up and left of them.
  double M[16];
  std::copy(std::begin(Transformation), std::end(Transformation), M);
  if (TransformationRead && RasterType == 2) {
    M[3] -= (M[0] + M[1]) / 2;
    M[7] -= (M[4] + M[5]) / 2;
  }
  if (scaled) {
    extentOfTie(&v, &w, &t, &u);
    flags |= 0x1;
  } else if (TransformationRead && (M[0] != 0 || M[1] != 0) && (M[4] != 0 || M[5] != 0)) {
    const double cx = W * M[0] / 2 + H * M[1] / 2 + M[3], cy = W * M[4] / 2 + H * M[5] / 2 + M[7];
    t = std::hypot(W * M[0], W * M[4]);
    u = std::hypot(H * M[1], H * M[5]);
    if (M[1] != 0 || M[4] != 0) {
      rotated = true;
      corners[0] = _FPOINT(H * M[1] + M[3], H * M[5] + M[7]);
      corners[1] = _FPOINT(M[3], M[7]);
      corners[2] = _FPOINT(W * M[0] + M[3], W * M[4] + M[7]);
      corners[3] = _FPOINT(W * M[0] + H * M[1] + M[3], W * M[4] + H * M[5] + M[7]);
    }
    v = cx - t / 2;
    w = cy - u / 2;
    flags |= 0x1;
  } else if (placed || TransformationRead) {
    // A tie point with a zero scale or a transformation without a size:
    // nothing to place the image by.
    return 0;
  }
  int d = 0;
  switch (Ellipsoid) {
    case 7030: IsWgs84 = 1; [[fallthrough]];
    case 7019: case 7025: case 7031: case 7032: case 7033: case 7041: case 7043: case 7049:
      d = 1;
      flags |= 0x2;
      break;
    default: break;
  }
  if (GeographicType == 4612 || GeographicType == 4019) d = 1, flags |= 0x2;
  if (GeographicType == 4326 || GeographicType == 4979) d = 1, IsWgs84 = 1, flags |= 0x2;
  if (GeographicType == 4947) d = 1, flags |= 0x2;
  if (GeographicType == 6668 || GeographicType == 6667) d = 2, flags |= 0x2;
  if (ProjectedCSType != 0 && ProjectedCSType != 32767) flags |= 0x2;
  if (std::fabs(SemiMajorAxis - 6378137) <= 0.001) d = 1, flags |= 0x2;
  if (GeodeticDatum == 6612) d = 1;
  if (GeodeticDatum == 6301) d = 0;
  if (GeodeticDatum == 6668 || GeodeticDatum == 1128 || GeodeticDatum == 6697) d = 2;
  CoordBlock& b = info.Block();
  // A compound system's citation ("Tokyo / ... + JGD2011 (vertical)
  // height") names its height after " + ": only the part before names the
  // datum of the horizontal system.
  const std::u16string horizontal = Citation.substr(0, Citation.find(u" + "));
  if (!horizontal.empty()) {
    if (Has(horizontal, u"JGD_2024") || Has(horizontal, u"JGD2024") ||
        (Has(horizontal, u"2024") && Has(horizontal, u"Japan"))) {
      d = 3;
      b.JGD = 3;
    } else if ((Has(horizontal, u"2011") && Has(horizontal, u"Japan")) || Has(horizontal, u"JGD_2011") ||
               Has(horizontal, u"JGD2011")) {
      d = 2;
    } else if (Has(horizontal, u"JGD_2000") || Has(horizontal, u"JGD2000")) {
      d = 1;
    }
    if (Has(horizontal, u"Pseudo-Mercator") || Has(horizontal, u"Web_Mercator")) b.Projection = 1;
  }
  if (!PageName.empty() && (RemoveWord(PageName, u"@Pseudo-Mercator") || RemoveWord(PageName, u"Web_Mercator")))
    b.Projection = 1;
  auto degreeExtent = [&]() {
    if (rotated) {
      for (int i = 0; i < 4; ++i) b.DegQP[i] = corners[i];
      b.DegRotMode = 1;
      b.Rotated = 1;
    } else {
      b.DegQP[0] = _FPOINT(v, w, b.DegQP[0].z);
      b.DegQP[2] = _FPOINT(v + t, w + u, b.DegQP[2].z);
      b.DegQP[1] = _FPOINT(v, w + u, b.DegQP[1].z);
      b.DegQP[3] = _FPOINT(v + t, w, b.DegQP[3].z);
      b.DegRotMode = 0;
      b.Rotated = 0;
    }
  };
  if (b.Projection == 1) {
    info.SetCoordType(kCoordDegrees);
    flags |= 0x100;
    if (v > -360 && v < 360 && w > -90 && w < 90 && t <= 360 && u <= 180) {
      degreeExtent();
    } else {
      b.DegQP[0] = _FPOINT(WebMercatorMetresToLongitude(v), WebMercatorMetresToLatitude(w));
      b.DegQP[2] = _FPOINT(WebMercatorMetresToLongitude(v + t), WebMercatorMetresToLatitude(w + u));
      b.DegQP[1] = _FPOINT(b.DegQP[0].x, b.DegQP[2].y);
      b.DegQP[3] = _FPOINT(b.DegQP[2].x, b.DegQP[0].y);
      b.DegRotMode = 0;
      b.Rotated = 0;
      MercatorMetres = 1;
    }
    // Web Mercator metres lie on WGS 84 (keys that name only the projected
    // code say no more): held as JGD2000 with the WGS 84 mark. Degrees of
    // another datum shown in Web Mercator keep that datum.
    const bool webMercator = ProjectedCSType == 3857 || ProjectedCSType == 900913 || MercatorMetres;
    b.JGD = static_cast<uint8_t>(d != 0 ? d : webMercator ? 1 : ProjectedCSType == 4612 ? 1 : 0);
    if (webMercator && (b.JGD == 1 || b.JGD == 2)) b.Wgs84 = 1;
    info.Recompute();
    return flags;
  }
  if (ModelType == 1 || ModelType == 10) {
    info.SetCoordType(kCoordPlane);
    flags |= 0x100;
    if (rotated) {
      for (int i = 0; i < 4; ++i) b.RectQP[i] = corners[i];
      b.RectRotMode = 1;
      b.Rotated = 1;
    } else {
      b.RectQP[0] = _FPOINT(v, w);
      b.RectQP[1] = _FPOINT(v, w + u);
      b.RectQP[2] = _FPOINT(v + t, w + u);
      b.RectQP[3] = _FPOINT(v + t, w);
      b.RectRotMode = 0;
      b.Rotated = 0;
    }
    int south = 0;
    int applied = 0;
    b.Wgs84 = 0;
    // User-defined transverse Mercator keys name a zone or the block's own
    // projection by all their parameters, where they have them.
    if (ProjectedCSType == kGeoTiffUserDefined && CoordTrans == 1 && ScaleAtNatOrigin > 0) {
      const GeoTiffTransverseMercator tm{NatOriginLong, NatOriginLat, FalseEasting, FalseNorthing, ScaleAtNatOrigin};
      if (ApplyUserTransverseMercator(b, tm, d, south)) applied = b.RectKei > 0 ? 2 : 1;
      // The own projection's ellipsoid, where the keys name one.
      if (applied && b.Projection == 2) {
        if (Ellipsoid == 7004 || std::fabs(SemiMajorAxis - 6377397.155) <= 0.001) b.iEP = 0;
        if (Ellipsoid == 7019 || Ellipsoid == 7030 || std::fabs(SemiMajorAxis - 6378137) <= 0.001) b.iEP = 1;
      }
    }
    if (applied == 0) applied = ApplyGeoKeyCode(info, ProjectedCSType, NatOriginLong, NatOriginLat, d, south);
    if (applied == 0) applied = ApplyGeoKeyCode(info, GeographicType, NatOriginLong, NatOriginLat, d, south);
    if (applied == 0) {
      const int zone = PlaneZoneOfCitation(plat::ToUtf8(Citation));
      if (zone > 0) {
        b.RectKei = zone;
        b.UtmZone = 0;
      }
    }
    if (applied == 2) UserDefinedZone = 1;
    if (applied != 0) flags |= 0x4;
    if (const int zone = UtmZoneOfProjectionKey(ProjectionKey, &south); zone != 0) {
      b.RectKei = 0;
      b.UtmZone = zone;
      flags |= 0x4;
    }
    if (ScaleDenominator > 0) {
      b.RectScaleDenomi = ScaleDenominator;
      flags |= 0x8;
    }
    if (info.IsUtm() && south)
      for (CoordPoint& p : b.RectQP) p.y -= kSouthernFalseNorthing;
    if (b.JGD == 0) b.JGD = static_cast<uint8_t>(d != 0 ? d : ProjectedCSType == 4612 ? 1 : 0);
    if (IsWgs84 && info.IsUtm()) b.Wgs84 = 1;
    info.Recompute();
    DatumShift = GetOwnProjectionKind() == 2 ? 1 : 0;
    if (ModelType == 10 && applied == 0) return 0;
    return flags;
  }
  if (ModelType == 2) {
    info.SetCoordType(kCoordDegrees);
    flags |= 0x100;
    degreeExtent();
    if (GeodeticDatum == 6612 || ProjectedCSType == 4612) d = std::max(d, 1);
    if (GeodeticDatum == 1128 || ProjectedCSType == 6668 || ProjectedCSType == 6697) d = std::max(d, 2);
    b.JGD = static_cast<uint8_t>(d != 0 ? d : ProjectedCSType == 4612 ? 1 : 0);
    b.Wgs84 = IsWgs84 && (b.JGD == 1 || b.JGD == 2) ? 1 : 0;
    if (GeoTiffDegreeSystemCode(GeographicType, ProjectedCSType) != 0) flags |= 0x4;
    if (ScaleDenominator > 0) {
      b.DegScaleDenomi = ScaleDenominator;
      flags |= 0x8;
    }
    info.Recompute();
    return flags;
  }
  return 0;
}
