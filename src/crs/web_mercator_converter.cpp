#include "crs/web_mercator_converter.h"

#include "foundation/qy_tidy_round.h"

#include <algorithm>
#include <cmath>

#include "crs/web_mercator.h"

WebMercatorConverter::WebMercatorConverter()
    : y_scale(1 / MercatorY(90)), x_scale(1), sx(1), sy(1), tx(0), ty(0), angle(0) {}

void WebMercatorConverter::SetScale(double a, double b) {
  x_scale = a / MercatorX(180);
  y_scale = b / MercatorY(90);
}

double WebMercatorConverter::ToMercatorX(double lon) const { return MercatorX(lon) * x_scale; }
double WebMercatorConverter::ToMercatorY(double lat) const { return MercatorY(lat) * y_scale; }

void WebMercatorConverter::Forward(const _FPOINT& in, _FPOINT& out) const {
  out = _FPOINT(ToMercatorX(in.x), ToMercatorY(in.y), in.z);
}

void WebMercatorConverter::Inverse(const _FPOINT& in, _FPOINT& out) const {
  out = _FPOINT(in.x / x_scale * 180, MercatorLatitudeFromY(in.y / y_scale), in.z);
}

QyDRect WebMercatorConverter::ForwardRect(const QyDRect& r) const {
  _FPOINT a, b;
  Forward(_FPOINT(r.x1, r.y1), a);
  Forward(_FPOINT(r.x2, r.y2), b);
  return QyDRect(a.x, a.y, b.x, b.y);
}

void WebMercatorConverter::ViewForward(const _FPOINT& in, _FPOINT& out) const {
  _FPOINT m;
  Forward(in, m);
  double x, y;
  forward.Apply(m.x, m.y, &x, &y);
  out = _FPOINT(x, y, in.z);
}

tagPOINT WebMercatorConverter::ViewForwardToPixel(double x, double y) const {
  _FPOINT v;
  ViewForward(_FPOINT(x, y), v);
  return tagPOINT{QyRoundToLong(v.x), QyRoundToLong(v.y)};
}

void WebMercatorConverter::ViewInverse(const _FPOINT& in, _FPOINT& out) const {
  double x, y;
  inverse.Apply(in.x, in.y, &x, &y);
  Inverse(_FPOINT(x, y, in.z), out);
}

int WebMercatorConverter::SetMapping(const QyRotRect& visible, const QyDRect& d, double a,
                                     int flip) {
  QyDRect bounds;
  QyRotRectBounds(visible, &bounds);
  _FPOINT m1, m2;
  Forward(_FPOINT(bounds.x1, bounds.y1), m1);
  Forward(_FPOINT(bounds.x2, bounds.y2), m2);
  mercator_rect = QyDRect(m1.x, m1.y, m2.x, m2.y);
  display_rect = d;
  sx = (d.x2 - d.x1) / (m2.x - m1.x);
  sy = (d.y2 - d.y1) / (m2.y - m1.y);
  tx = d.x1 - m1.x * sx;
  if (flip) {
    sy = -sy;
    ty = d.y2 - m1.y * sy;
  } else {
    ty = d.y1 - m1.y * sy;
  }
  angle = a;
  double cx = d.CenterX(), cy = d.CenterY();
  QyMatrix3 scale, move, to_centre, rotation, back;
  scale.SetScale(sx, sy);
  move.SetTranslation(tx, ty);
  to_centre.SetTranslation(-cx, -cy);
  rotation.SetRotation(-a);
  back.SetTranslation(cx, cy);
  forward = scale.Multiply(move).Multiply(to_centre).Multiply(rotation).Multiply(back);
  if (std::fabs(forward.m[0][1]) < 1e-15) forward.m[0][1] = 0;
  if (std::fabs(forward.m[1][0]) < 1e-15) forward.m[1][0] = 0;
  inverse = forward;
  return QyMatrix3Invert(inverse);
}

double WebMercatorConverter::FitLoop(const QyDRect& rect, const QyDRect& display,
                                     QyDRect& result, int kind, const _FPOINT* centre,
                                     double factor, double tolerance) const {
  const double dw = display.Width(), dh = display.Height();
  QyDRect current = rect, out = rect;
  double previous = 1, ratio = 1;
  for (int pass = 0; pass < 100; ++pass) {
    _FPOINT m1, m2, c;
    Forward(_FPOINT(current.x1, current.y1), m1);
    Forward(_FPOINT(current.x2, current.y2), m2);
    if (centre) Forward(*centre, c);
    else c = _FPOINT((m1.x + m2.x) / 2, (m1.y + m2.y) / 2);
    double a = dw / (m2.x - m1.x), b = dh / (m2.y - m1.y);
    double s = kind == 1 ? a : kind == 2 ? b : std::min(a, b);
    double w = dw / s * factor, h = dh / s * factor;
    _FPOINT p1, p2;
    Inverse(_FPOINT(c.x - w / 2, c.y - h / 2), p1);
    Inverse(_FPOINT(c.x + w / 2, c.y + h / 2), p2);
    out = QyDRect(p1.x, p1.y, p2.x, p2.y);
    QyDRect m = ForwardRect(out);
    ratio = (dw / (m.x2 - m.x1)) / (dh / (m.y2 - m.y1));
    if (kind != 0 || std::fabs(1 - ratio) < tolerance || std::fabs(ratio - previous) < 1e-9) break;
    current = out;
    previous = ratio;
  }
  result = out;
  return ratio;
}

double WebMercatorConverter::FitScale(const QyDRect& rect, const QyDRect& display,
                                      QyDRect& result, int kind, const _FPOINT& centre) const {
  return FitLoop(rect, display, result, kind, &centre, 1, 0.001);
}

double WebMercatorConverter::FitScaleX(const QyDRect& rect, const QyDRect& display,
                                       QyDRect& result, int kind, double factor) const {
  return FitLoop(rect, display, result, kind, nullptr, factor, 1e-10);
}

void WebMercatorConverter::CopyFrom(const WebMercatorConverter& o) {
  y_scale = o.y_scale;
  x_scale = o.x_scale;
  mercator_rect = o.mercator_rect;
  display_rect = o.display_rect;
  sx = o.sx;
  sy = o.sy;
}
