#include "ui/qy_bar_chart.h"

#include <algorithm>
#include <cmath>

double QyBarChart::ItemSize(int index) const {
  return index >= 0 && index < GetItemCount() ? items[index].size : 0;
}

int QyBarChart::MeasureExtent(double* width, double* height, double* negative) const {
  const double n = GetItemCount();
  double w = barWidth, length = n * barWidth + (n - 1) * gap;
  if (!cylinder) w += depth, length += depth;
  double sum = 0, most = 0, least = 0;
  for (const auto& item : items) {
    if (item.size > 0) sum += item.size;
    most = std::max(most, item.size);
    least = std::min(least, item.size);
  }
  if (!negativeRoom) least = 0;
  *negative = -least;
  const double along = stacked ? sum + depth : most - least + depth;
  const double across = stacked ? w : length;
  *width = horizontal ? along : across;
  *height = horizontal ? across : along;
  return 1;
}

int QyBarChart::MeasurePixelExtent(int* width, int* height, int* negative) const {
  const int n = GetItemCount();
  const int g = QyChartRound(gap), d = QyChartRound(depth);
  int w = QyChartRound(barWidth), length = n * w + (n - 1) * g;
  if (!cylinder) w += d, length += d;
  int sum = 0, most = 0, least = 0;
  for (const auto& item : items) {
    const int s = QyChartRound(item.size);
    if (s > 0) sum += s;
    most = std::max(most, s);
    least = std::min(least, s);
  }
  if (!negativeRoom) least = 0;
  *negative = -least;
  const int along = stacked ? sum + d : most - least + d;
  const int across = stacked ? w : length;
  *width = horizontal ? along : across;
  *height = horizontal ? across : along;
  return 1;
}

int QyBarChart::GetExtent(double* width, double* height) {
  double negative;
  return MeasureExtent(width, height, &negative);
}

int QyBarChart::GetPixelExtent(int* width, int* height) {
  int negative;
  return MeasurePixelExtent(width, height, &negative);
}

int QyBarChart::Draw(HDC dc, QyGdiGraphics* graphics, int x, int y, int flags) {
  DrawWithContext(dc, graphics, x, y, flags);
  return 0;
}

int QyBarChart::DrawTo(QyChartCanvas& canvas, int x, int y, int flags) {
  int bw, bh, negative;
  MeasurePixelExtent(&bw, &bh, &negative);
  int x0, y0;
  PlaceBox(x, y, bw, bh, flags, &x0, &y0);
  const int w = QyChartRound(barWidth), g = QyChartRound(gap), d = QyChartRound(depth);
  const auto bar = [&](const QyChartItem& item, int bx, int by) {
    const int l = QyChartRound(item.size);
    if (cylinder)
      DrawCylinder(canvas, item, bx, by, w, l, d);
    else
      DrawBox(canvas, item, bx, by, w, l, d);
  };
  if (stacked) {
    double bx = x0, by = horizontal ? y0 : y0 + bh - negative;
    for (const auto& item : items) {
      if (item.size <= 0) continue;
      bar(item, static_cast<int>(bx), static_cast<int>(by));
      if (horizontal)
        bx = QyChartWhole(bx + item.size);
      else
        by = QyChartWhole(by - item.size);
    }
    return 0;
  }
  int bx = horizontal ? x0 + negative : x0, by = horizontal ? y0 : y0 + bh - negative;
  for (const auto& item : items) {
    if (item.size > 0) bar(item, bx, by);
    (horizontal ? by : bx) += w + g;
  }
  return 0;
}

bool QyBarChart::FaceStroke(const QyChartCanvas& canvas, std::uint32_t colorRef, QyChartStroke* stroke) const {
  if (ChartStroke(stroke)) return true;
  if (!canvas.Smooth()) return false;
  stroke->style = PS_SOLID;
  stroke->width = 1;
  stroke->argb = QyChartArgb(colorRef, colorRef >> 24);
  return true;
}

namespace {

QyChartFill Solid(std::uint32_t colorRef) {
  QyChartFill fill;
  fill.argb = QyChartArgb(colorRef, colorRef >> 24);
  return fill;
}

RECT Bounds(const std::vector<POINT>& a, const std::vector<POINT>& b) {
  RECT r{a[0].x, a[0].y, a[0].x, a[0].y};
  for (const auto* face : {&a, &b})
    for (const auto& p : *face) {
      r.left = std::min(r.left, p.x), r.top = std::min(r.top, p.y);
      r.right = std::max(r.right, p.x), r.bottom = std::max(r.bottom, p.y);
    }
  return r;
}

QyChartFill Gradient(std::uint32_t colorRef, const RECT& rect, double brightening, double darkening) {
  return QyChartGradientBrush(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF, colorRef >> 24,
                              rect, 135.0f, brightening, darkening);
}

}  // namespace

void QyBarChart::DrawBox(QyChartCanvas& canvas, const QyChartItem& item, int x, int y, int w, int l, int e) const {
  std::vector<POINT> front, top, side;
  if (horizontal) {
    front = {{x, y + e}, {x + l, y + e}, {x + l, y + e + w}, {x, y + e + w}, {x, y + e}};
    top = {{x, y + e}, {x + e, y}, {x + l + e, y}, {x + l, y + e}, {x, y + e}};
    side = {{x + l, y + e}, {x + l + e, y}, {x + l + e, y + w}, {x + l, y + e + w}, {x + l, y + e}};
  } else {
    front = {{x, y}, {x, y - l}, {x + w, y - l}, {x + w, y}, {x, y}};
    top = {{x, y - l}, {x + e, y - l - e}, {x + w + e, y - l - e}, {x + w, y - l}, {x, y - l}};
    side = {{x + w, y}, {x + w, y - l}, {x + w + e, y - l - e}, {x + w + e, y - e}, {x + w, y}};
  }
  const std::uint32_t shaded = QyChartScaleColor(item.color, shade);
  QyChartStroke stroke;
  if (!canvas.Smooth()) {
    const bool outlined = ChartStroke(&stroke);
    const QyChartStroke* pen = outlined ? &stroke : nullptr;
    const QyChartFill back = Solid(shaded), face = Solid(item.color);
    if (e > 0) {
      canvas.Polygon(top, &back, pen);
      canvas.Polygon(side, &back, pen);
    }
    canvas.Polygon(front, &face, pen);
    return;
  }
  FaceStroke(canvas, e > 0 ? shaded : item.color, &stroke);
  if (e > 0) {
    const QyChartFill back = Gradient(shaded, Bounds(top, side), 1.3, 0.8);
    canvas.Polygon(top, &back, nullptr);
    canvas.Polygon(side, &back, nullptr);
    canvas.Polygon(top, nullptr, &stroke);
    canvas.Polygon(side, nullptr, &stroke);
  }
  const QyChartFill face = Gradient(item.color, Bounds(front, front), 1.2, 0.9);
  canvas.Polygon(front, &face, &stroke);
}

void QyBarChart::DrawCylinder(QyChartCanvas& canvas, const QyChartItem& item, int x, int y, int w, int l,
                              int d) const {
  RECT base, tip;
  std::vector<POINT> body;
  if (horizontal) {
    const int e = std::max(d, 1);
    base = {x, y, x + e, y + w};
    tip = {x + l, y, x + l + e, y + w};
    // The left halves of both ends joined by the bar's long sides.
    QyChartAppendArc(tip, 270, -180, &body);
    QyChartAppendArc(base, 90, 180, &body);
  } else {
    const int h = std::max(d / 2, 1);
    base = {x, y - 2 * h, x + w, y};
    tip = {x, y - 2 * h - l, x + w, y - l};
    // The lower halves of both ends.
    QyChartAppendArc(tip, 180, -180, &body);
    QyChartAppendArc(base, 0, 180, &body);
  }
  body.push_back(body.front());
  const std::uint32_t shaded = QyChartScaleColor(item.color, shade);
  QyChartStroke stroke;
  if (!canvas.Smooth()) {
    const bool outlined = ChartStroke(&stroke);
    const QyChartFill back = Solid(shaded), cap = Solid(item.color);
    canvas.Polygon(body, &back, outlined ? &stroke : nullptr);
    canvas.Ellipse(tip, &cap, outlined ? &stroke : nullptr);
    return;
  }
  FaceStroke(canvas, shaded, &stroke);
  QyChartFill back;
  back.gradient = true;
  back.rect = {std::min(base.left, tip.left), std::min(base.top, tip.top), std::max(base.right, tip.right),
               std::max(base.bottom, tip.bottom)};
  back.angle = horizontal ? 90.0f : 0.0f;
  back.gamma = true;
  const std::uint32_t dark = QyChartArgb(shaded, item.color >> 24), middle = QyChartArgb(item.color, item.color >> 24);
  back.stops = {{dark, 0.0f}, {middle, 0.5f}, {dark, 1.0f}};
  back.argb = dark;
  canvas.Polygon(body, &back, &stroke);
  const QyChartFill cap = Gradient(item.color, tip, 1.2, 0.9);
  canvas.Ellipse(tip, &cap, &stroke);
}

// ---- The output device (doubles, y upwards) ---------------------------------

int QyBarChart::DrawToDevice(OrvAuxDev* device, const _FPOINT& anchor, int flags) {
  if (device == nullptr) return 0;
  double bw, bh, negative;
  MeasureExtent(&bw, &bh, &negative);
  double x0, y0;
  PlaceDeviceBox(anchor.x, anchor.y, bw, bh, flags, &x0, &y0);
  const double step = barWidth + gap;
  const auto bar = [&](const QyChartItem& item, double bx, double by) {
    if (cylinder)
      DeviceCylinder(*device, item, bx, by, barWidth, item.size, depth);
    else
      DeviceBox(*device, item, bx, by, barWidth, item.size, depth);
  };
  if (stacked) {
    // From the box's left edge (bars) or bottom edge (columns).
    double bx = x0, by = horizontal ? y0 + bh : y0;
    for (const auto& item : items) {
      if (item.size <= 0) continue;
      bar(item, bx, by);
      (horizontal ? bx : by) += item.size;
    }
    return 0;
  }
  double bx = horizontal ? x0 + negative : x0, by = horizontal ? y0 + bh : y0 + negative;
  for (const auto& item : items) {
    if (item.size > 0) bar(item, bx, by);
    if (horizontal)
      by -= step;
    else
      bx += step;
  }
  return 0;
}

void QyBarChart::DeviceBox(OrvAuxDev& device, const QyChartItem& item, double x, double y, double w, double l,
                           double e) const {
  std::vector<_FPOINT> front, top, side;
  const auto ring = [](std::initializer_list<std::pair<double, double>> corners) {
    std::vector<_FPOINT> points;
    for (const auto& [px, py] : corners) points.emplace_back(px, py, 0);
    points.push_back(points.front());
    return points;
  };
  if (horizontal) {
    front = ring({{x, y - e}, {x + l, y - e}, {x + l, y - e - w}, {x, y - e - w}});
    top = ring({{x, y - e}, {x + e, y}, {x + l + e, y}, {x + l, y - e}});
    side = ring({{x + l, y - e}, {x + l + e, y}, {x + l + e, y - w}, {x + l, y - e - w}});
  } else {
    front = ring({{x, y}, {x, y + l}, {x + w, y + l}, {x + w, y}});
    top = ring({{x, y + l}, {x + e, y + l + e}, {x + w + e, y + l + e}, {x + w, y + l}});
    side = ring({{x + w, y}, {x + w, y + l}, {x + w + e, y + l + e}, {x + w + e, y + e}});
  }
  std::vector<const std::vector<_FPOINT>*> faces;
  if (e > 0) faces = {&top, &side};
  faces.push_back(&front);
  const std::uint32_t shaded = QyChartScaleColor(item.color, shade);
  device.SetPen(NoDevicePen());
  for (const auto* face : faces) QyChartFillDevicePolygon(device, *face, face == &front ? item.color : shaded);
  if ((pen.lopnStyle & PS_STYLE_MASK) == PS_NULL) return;
  device.SetPen(devicePen);
  for (const auto* face : faces) device.DrawPolyline(face->data(), static_cast<int>(face->size()));
}

void QyBarChart::DeviceCylinder(OrvAuxDev& device, const QyChartItem& item, double x, double y, double w, double l,
                                double e) const {
  // The body runs along the outer halves of both end ellipses (bars: the
  // left halves; columns: the lower halves); the cap is the whole tip.
  double tipX, tipY, baseX, baseY, rx, ry;
  std::vector<_FPOINT> body;
  if (horizontal) {
    rx = e / 2, ry = w / 2;
    baseX = x + rx, tipX = x + l + rx, baseY = tipY = y - ry;
    QyChartAppendDeviceArc(tipX, tipY, rx, ry, 90, 180, &body);
    QyChartAppendDeviceArc(baseX, baseY, rx, ry, 270, -180, &body);
  } else {
    rx = w / 2, ry = e / 2;
    baseX = tipX = x + rx, baseY = y + ry, tipY = y + l + ry;
    QyChartAppendDeviceArc(tipX, tipY, rx, ry, 180, 180, &body);
    QyChartAppendDeviceArc(baseX, baseY, rx, ry, 360, -180, &body);
  }
  body.push_back(body.front());
  device.SetPen(devicePen);
  QyChartFillDevicePolygon(device, body, QyChartScaleColor(item.color, shade));
  OrvAuxBrush cap;
  cap.colour = item.color & 0xFFFFFFu;
  device.SetBrush(cap);
  device.DrawEllipse(tipX - rx, tipY - ry, tipX + rx, tipY + ry);
}
