// OrvPaint's view mapping: map to device and back, lengths across the two
// spaces, the map window of the draw rectangle, and the re-fitting of the
// mapping for layers in another coordinate system.
#include <cmath>

#include "crs/coord_info.h"
#include "foundation/qy_rect.h"
#include "foundation/qy_tidy_round.h"
#include "layers/orv_layer.h"
#include "render/paint/orv_paint.h"
#include "render/paint/scale_range.h"

namespace {


bool OutsideGeographicRange(const _FPOINT* p, int n) {
  for (int i = 0; i < n; ++i) {
    // Finiteness is tested first because the comparisons below are false for NaN, and a NaN corner
    // would pass them. The limits themselves are allowed: 180 and 90 are inside.
    if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y)) return true;
    if (p[i].x < -180 || p[i].x > 180 || p[i].y < -90 || p[i].y > 90) return true;
  }
  return false;
}

}  // namespace

OrvPaintState::OrvPaintState()
    : viewTransform(std::make_unique<ViewTransform>()), savedViewTransform(std::make_unique<ViewTransform>()) {}
OrvPaintState::~OrvPaintState() {
  if (labelFont != nullptr) DeleteObject(labelFont);
}

QyDRect& ScaleRectAboutCenter(QyDRect& rect, double factor) {
  // Both sizes are taken before any edge moves, and x1 is set while x2 still holds the old edge.
  // With x from 10 to 20 and factor 2, w is 20, x1 becomes 15 - 10 = 5 and x2 25.
  const double w = (rect.x2 - rect.x1) * factor;
  const double h = (rect.y2 - rect.y1) * factor;
  rect.x1 = (rect.x1 + rect.x2) / 2 - w / 2;
  rect.x2 = rect.x1 + w;
  rect.y1 = (rect.y1 + rect.y2) / 2 - h / 2;
  rect.y2 = rect.y1 + h;
  return rect;
}

void OrvPaint::SetScaleBounds(double denominator) {
  scaleDenominator = denominator;
  scaleDenominator2 = denominator;
  // Whole numbers from 10 up, one decimal from 1 to 10, a smaller one as it is.
  double rounded = denominator;
  if (denominator >= 10)
    rounded = std::floor(denominator + 0.5);
  else if (denominator >= 1)
    rounded = std::floor(denominator * 10 + 0.5) / 10;
  // The bounds form a narrow band round the rounded value: 2500.4 gives 2499.999999 and
  // 2500.000001, 2.56 is first rounded to 2.6, and 0.25 is left as it is.
  scaleUpper = rounded + 0.000001;
  scaleLower = rounded - 0.000001;
}

int OrvPaint::IsInScaleRange(const ScaleDispControl& range) const {
  return ScaleRangeHolds(range, scaleControl, scaleDenominator, scaleLower, scaleUpper);
}

int OrvPaint::MapToDevice(const _FPOINT& map, _FPOINT& device) {
  viewTransform->DataToView(map, device);
  if (transform3D) {
    const _FPOINT shown = device;
    transform3D->ProjectPoint(shown, device);
  }
  return 1;
}

int OrvPaint::MapToDevicePoint(const _FPOINT& map, POINT& device) {
  _FPOINT d;
  MapToDevice(map, d);
  // Tested before rounding, as a NaN or infinity has no long value; on 0 the caller's device point
  // is untouched.
  if (!std::isfinite(d.x) || !std::isfinite(d.y)) return 0;
  device.x = QyRoundToLong(d.x);
  device.y = QyRoundToLong(d.y);
  return 1;
}

int OrvPaint::DeviceToMap(const _FPOINT& device, _FPOINT& map) {
  viewTransform->ViewToData(device, map);
  return 1;
}

double OrvPaint::PixelsToMapLength(double pixels, int alongX) {
  _FPOINT c(clientRect.CenterX(), clientRect.CenterY());
  _FPOINT d = alongX ? _FPOINT(c.x + pixels, c.y) : _FPOINT(c.x, c.y + pixels);
  _FPOINT a, b;
  DeviceToMap(c, a);
  DeviceToMap(d, b);
  // The distance between the two converted points is taken, so a rotated view gives the same
  // length, and a negative pixel count gives a positive one. At half a map unit per pixel, 10
  // pixels give 5.
  return std::hypot(b.x - a.x, b.y - a.y);
}

double OrvPaint::MapLengthToPixels(double length, int alongX) {
  _FPOINT m(viewArea.cx, viewArea.cy);
  _FPOINT e = alongX ? _FPOINT(m.x + length, m.y) : _FPOINT(m.x, m.y + length);
  _FPOINT a, b;
  MapToDevice(m, a);
  MapToDevice(e, b);
  return std::hypot(b.x - a.x, b.y - a.y);
}

int OrvPaint::MmToDevice(double mm) {
  if (settings.symFixWidth != 0) {
    // With a factor of 1, 0.5 mm at 96 dpi is 1.89 pixels, and adding 0.5 before the cut gives 2.
    // The result is at least 1, so thin lines do not vanish.
    const int v = static_cast<int>(settings.symWidthFactor * mm / 25.4 * dpi + 0.5);
    return v < 1 ? 1 : v;
  }
  // Paper millimetres as a ground length of the bound layer's system.
  CoordInfo* crs = currentLayer != nullptr ? static_cast<CoordInfo*>(currentLayer) : viewCrs;
  double ground = settings.symWidthFactor * mm / 1000.0;
  if (crs != nullptr) {
    // With a factor of 1, 0.5 mm at a denominator of 2500 becomes 1.25 metres; in a degree system
    // it is then divided by the metres in one degree east-west, since MapLengthToPixels expects
    // map units.
    ground *= crs->GetScaleDenominator();
    if (crs->IsDegrees()) {
      double eastWest = 0, northSouth = 0;
      crs->DegreeSpanToMetres(1.0, &eastWest, &northSouth);
      if (eastWest > 0) ground /= eastWest;
    }
  } else {
    ground *= layerScaleDenominator;
  }
  const double p = MapLengthToPixels(ground, 1);
  if (p < 1) return 1;
  return static_cast<int>(p + 0.5);
}

void OrvPaint::ComputeViewCorners(const QyDRect& device, QyDRect& box, _FPOINT* corners) {
  const _FPOINT in[4] = {_FPOINT(device.x1, device.y1), _FPOINT(device.x1, device.y2),
                         _FPOINT(device.x2, device.y2), _FPOINT(device.x2, device.y1)};
  _FPOINT m[4];
  for (int i = 0; i < 4; ++i) DeviceToMap(in[i], m[i]);
  box.x1 = box.x2 = m[0].x;
  box.y1 = box.y2 = m[0].y;
  for (int i = 1; i < 4; ++i) {
    box.x1 = std::min(box.x1, m[i].x);
    box.y1 = std::min(box.y1, m[i].y);
    box.x2 = std::max(box.x2, m[i].x);
    box.y2 = std::max(box.y2, m[i].y);
  }
  if (corners == nullptr) return;
  for (int i = 0; i < 4; ++i) corners[i] = m[i];
  // m[1] and m[3] come from the device corners (x1, y2) and (x2, y1), and in an unturned view they
  // are the box's minimum and maximum. corners[0].z is then 0, otherwise 1.
  const bool aligned = std::fabs(m[1].x - box.x1) <= 1e-9 && std::fabs(m[1].y - box.y1) <= 1e-9 &&
                       std::fabs(m[3].x - box.x2) <= 1e-9 && std::fabs(m[3].y - box.y2) <= 1e-9;
  corners[0].z = aligned ? 0.0 : 1.0;
  // The fifth point closes the ring, so a caller that passes corners must give room for five
  // points, not four.
  corners[4] = corners[0];
}

void OrvPaint::RestoreViewTransform() { viewTransform->CopyFrom(*savedViewTransform); }

void OrvPaint::BindViewWindow() {
  ComputeViewCorners(drawRect, viewWindow, viewCorners);
  wideViewWindow = viewWindow;
  ScaleRectAboutCenter(wideViewWindow, 2);
  _FPOINT c(clientRect.CenterX(), clientRect.CenterY()), c1(c.x + 1, c.y + 1), a, b;
  viewTransform->ViewToData(c, a);
  viewTransform->ViewToData(c1, b);
  mapUnitsPerPixel = std::fabs(b.x - a.x);
  thinX = std::fabs(b.x - a.x);
  thinY = std::fabs(b.y - a.y);
}

int OrvPaint::ViewCornersToLayerCrs(CoordInfo* target, int force, _FPOINT* corners, int options) {
  if (target == nullptr) return 0;
  if (force == 0 && semiCoordConv == 0) return 0;
  // Starts from the saved mapping so that the change made for one layer does not carry over to the
  // next. From here on a return of 0 or -1 leaves the plain view mapping in place.
  RestoreViewTransform();
  _FPOINT local[4];
  _FPOINT* out = corners != nullptr ? corners : local;
  _FPOINT view[4];
  QyRotRectCorners(viewArea, view);
  for (int i = 0; i < 4; ++i) out[i] = view[i];
  CoordInfo* source = viewCrs;
  if (source == nullptr) return 0;
  CoordInfo& S = *source;
  CoordInfo& T = *target;
  const bool sGeo = S.IsDegrees() != 0, tGeo = T.IsDegrees() != 0;
  const bool sUtm = S.IsUtm() != 0, tUtm = T.IsUtm() != 0;
  const bool sConv = S.GetGeoConversionKind(0) != 0, tConv = T.GetGeoConversionKind(0) != 0;
  bool converted = false;
  _FPOINT ll[4];
  if (sGeo && tGeo) {
  } else if (sGeo && tUtm) {
    for (int i = 0; i < 4; ++i) T.LonLatToLocalTm(view[i], out[i]);
    converted = true;
  } else if (sGeo && tConv) {
    CoordInfo::ConvertPoints(S, view, T, out, 4);
    converted = true;
  } else if (sUtm && tUtm) {
    if (S.GetUtmZone() != T.GetUtmZone()) {
      for (int i = 0; i < 4; ++i) {
        S.LocalTmToLonLat(view[i], ll[i]);
        T.LonLatToLocalTm(ll[i], out[i]);
      }
      converted = true;
    }
  } else if (sUtm && tGeo) {
    for (int i = 0; i < 4; ++i) S.LocalTmToLonLat(view[i], out[i]);
    if (OutsideGeographicRange(out, 4)) return -1;
    converted = true;
  } else if (sUtm && tConv) {
    for (int i = 0; i < 4; ++i) {
      S.LocalTmToLonLat(view[i], ll[i]);
      T.LonLatToSystem(ll[i], out[i]);
    }
    converted = true;
  } else if (sConv && tUtm) {
    for (int i = 0; i < 4; ++i) {
      S.ProjectedToLonLat(view[i], ll[i]);
      T.LonLatToLocalTm(ll[i], out[i]);
    }
    converted = true;
  } else if (sConv && tConv) {
    // Equal non-zero numbers mean the same plane; 0 on both sides does not, so the points are
    // converted then.
    if (S.GetRectKei() != T.GetRectKei() || S.GetRectKei() == 0) {
      CoordInfo::ConvertPoints(S, view, T, out, 4);
      converted = true;
    }
  } else if (sConv && tGeo) {
    const int datum = S.GetBlock().JGD;
    if (options & 1) S.SetDatum(1);
    for (int i = 0; i < 4; ++i) S.ProjectedToLonLat(view[i], out[i]);
    // The source's datum is put back before the range check, so that the return of -1 does not
    // leave the view's system altered.
    S.SetDatum(datum);
    if (OutsideGeographicRange(out, 4)) return -1;
    converted = true;
  }
  if (!converted) {
    for (int i = 0; i < 4; ++i) out[i] = view[i];
    return 0;
  }
  if (settings.semiCoordCnvFull != 0) {
    viewTransform->SetSystems(&T, &S);
    return 1;
  }
  QyRotRect fitted;
  QyRotRectFromCorners(out, &fitted);
  // Conversion can tilt the rectangle. Its tilt is taken out of the rectangle and off the view's
  // rotation: 30 with a fitted angle of 2 gives an upright rectangle mapped at 28.
  const double angle = rotation - fitted.angle;
  fitted.angle = 0;
  if (tGeo) {
    viewTransform->SetMapping(fitted, clientRect, angle, 1, &T, 0);
    viewTransform->SetWebMercatorMode(LayerWebMercatorMode(&S));
  } else {
    viewTransform->SetMappingRotated(fitted, clientRect, angle, 1);
  }
  return 1;
}
