/*
 * Measures and draws a pie chart, optionally tilted into a solid with a side wall. The radius is
 * fixed or comes from the sum of the values, and the measuring methods derive the flattened
 * ellipse and the wall height from it. Slices turns values into screen angles and orders them back
 * to front; DrawTo and DrawToDevice then paint a slice's wall before its face, so later slices
 * cover earlier ones. DrawTo works in whole pixels with y downwards, DrawToDevice in doubles with
 * y upwards, and both share AnglesOf and WallPieces.
 */
#include "ui/qy_pie_chart.h"

#include <algorithm>
#include <cmath>

#include "foundation/qy_angles.h"

void QyPieChart::SetSolid(float d, float t, float s) {
  depth = d;
  tilt = static_cast<float>(QyWrapValue(t, 90));
  shade = s;
}

double QyPieChart::SumValues() const {
  double sum = 0;
  for (const auto& item : items) sum += item.value;
  return sum;
}

// With fixedSize or a negative valueScale, the absolute value of valueScale is the radius,
// whatever the data; a valueScale of 0 leaves the transformed sum unscaled.
double QyPieChart::Radius() const {
  if (fixedSize || valueScale < 0) return std::fabs(valueScale);
  const double a = SumValues();
  double r;
  switch (transformMode) {
    case 1: r = a == 0 ? 0 : 1 / a; break;
    case 2:
      // This path returns at once and skips valueScale: a sum of 100 against a reference of 25
      // with size 10 and factor 1 gives sqrt(4) * 10 = 20.
      if (referenceValue > 0 && referenceSize > 0 && unitFactor > 0)
        return a > 0 ? std::sqrt(a / referenceValue) * referenceSize * unitFactor : 0;
      r = a > 0 ? std::sqrt(a) : 0;
      break;
    case 3: r = a > 0 ? std::log(a) : 0; break;
    case 4: r = a > 0 ? std::log10(a) : 0; break;
    default: r = a; break;
  }
  return valueScale > 0 ? r * valueScale : r;
}

int QyPieChart::MeasureExtent(double* width, double* height, double* ellipseWidth, double* ellipseHeight) const {
  const double diameter = 2 * Radius();
  // Tilting flattens the circle and uncovers the wall: diameter 100, depth 20 and a tilt of 60
  // degrees give 50 + 17.3 = 67.3 in height.
  const double e = diameter * std::cos(TiltRadians()), wall = depth * std::sin(TiltRadians());
  *ellipseWidth = diameter;
  *ellipseHeight = e;
  *width = diameter;
  *height = e + wall;
  return 1;
}

int QyPieChart::MeasurePixelExtent(int* width, int* height, int* ellipseWidth, int* ellipseHeight) const {
  const double diameter = 2 * Radius();
  const int w = QyChartWhole(diameter);
  int e = w;
  double wall = 0;
  if (tilt != 0) {
    e = QyChartWhole(diameter * std::cos(TiltRadians()));
    wall = depth * std::sin(TiltRadians());
  }
  *ellipseWidth = w;
  *ellipseHeight = e;
  *width = w;
  *height = QyChartWhole(e + wall);
  if (margin) {
    const int grow = 2 * static_cast<int>(pen.lopnWidth.x);
    *width += grow;
    *height += grow;
  }
  return 1;
}

int QyPieChart::GetExtent(double* width, double* height) {
  double w, h;
  return MeasureExtent(width, height, &w, &h);
}

int QyPieChart::GetPixelExtent(int* width, int* height) {
  int w, h;
  return MeasurePixelExtent(width, height, &w, &h);
}

int QyPieChart::Draw(HDC dc, QyGdiGraphics* graphics, int x, int y, int flags) {
  DrawWithContext(dc, graphics, x, y, flags);
  return 1;
}

namespace {

// A slice's screen angles from 3 o'clock clockwise, the first and last
// widened by a hair so that neighbouring walls meet, and its sweep.
struct SliceAngles {
  double m, n, sweep;
};
SliceAngles AnglesOf(const QyPieChart::Slice& s) {
  double m = s.from - 90, n = s.to - 90, sweep = s.to - s.from;
  // A single slice starts and ends at the same angle, which gives 0 here and has to mean the full
  // circle.
  if (sweep <= 0) sweep += 360;
  if (m < 0) m += 360, n += 360;
  return {m - 0.00001, n + 0.00001, sweep};
}

}  // namespace

std::vector<QyPieChart::Slice> QyPieChart::Slices(int cx, int ym, double width, double height) const {
  std::vector<QyChartItem> order = items;
  if (sortMode != 0)
    std::stable_sort(order.begin(), order.end(), [&](const QyChartItem& a, const QyChartItem& b) {
      return sortMode == 1 ? a.size > b.size : a.size < b.size;
    });
  const double total = SumValues();
  std::vector<Slice> slices;
  if (order.empty() || !(total > 0)) return slices;
  const int n = static_cast<int>(order.size());
  std::vector<double> screen(n + 1);
  std::vector<POINT> points(n + 1);
  double a = startAngle * M_PI / 180.0;
  for (int i = 0; i <= n; ++i) {
    // Ending on the start angle itself, and not on the accumulated sum, closes the circle exactly;
    // rounding could otherwise leave a lone slice with a tiny sweep in place of 0.
    if (i == n) a = startAngle * M_PI / 180.0;
    points[i] = {QyChartRound(cx + width * std::sin(a) / 2), QyChartRound(ym - height * std::cos(a) / 2)};
    // The angle is that of the point on the flattened ellipse: with width 100 and height 50, 45
    // degrees on the circle become atan2(2, 1), about 63.4.
    double degrees = std::atan2(width * std::sin(a), height * std::cos(a)) * 180.0 / M_PI;
    if (degrees < 0) degrees += 360;
    // Keeps a slice's end from falling below its start: a slice from 270 whose end comes out as 0
    // ends at 360.
    if (i > 0 && screen[i - 1] > degrees) degrees += 360;
    screen[i] = degrees;
    if (i < n) a += order[i].value / total * 2 * M_PI;
  }
  for (int i = 0; i < n; ++i) {
    Slice s{order[i], screen[i], screen[i + 1], 0, points[i], points[i + 1]};
    // The key is the sine of the middle angle counted from 3 o'clock, so it runs from -1 at the
    // back to 1 at the front; 90 to 270 gives 1 and is painted last. A slice touching or crossing
    // 360 holds the rearmost point and goes first.
    s.key = s.from <= 360 && 360 <= s.to ? -1 : std::sin((s.from + s.to - 180) / 360 * M_PI);
    slices.push_back(s);
  }
  std::stable_sort(slices.begin(), slices.end(), [](const Slice& x, const Slice& y) { return x.key < y.key; });
  return slices;
}

// Cuts the wall where it passes between front (0..180, and again 360..540) and back, and lists
// back pieces before front ones so that the front is painted over them. With m = 30, n = 210 and a
// sweep of 180 the result is 180..210, then 30..180.
std::vector<std::pair<double, double>> QyPieChart::WallPieces(double m, double n, double sweep) {
  if (m < 180 && m + sweep > 180) {
    if (m + sweep > 360) return {{180, 360}, {360, n}, {m, 180}};
    return {{180, n}, {m, 180}};
  }
  if (m < 360 && m + sweep > 360) {
    if (m + sweep > 540) return {{540, n}, {m, 360}, {360, 540}};
    return {{m, 360}, {360, n}};
  }
  return {{m, n}};
}

namespace {

// A wall piece from angle `from` to `to` (GDI+ angles): down along the
// bottom ellipse, back up along the top one.
std::vector<POINT> WallPiece(const RECT& top, const RECT& bottom, double from, double to) {
  std::vector<POINT> points;
  QyChartAppendArc(bottom, from, to - from, &points);
  QyChartAppendArc(top, to, from - to, &points);
  if (!points.empty()) points.push_back(points.front());
  return points;
}

QyChartFill SolidArgb(std::uint32_t argb) {
  QyChartFill fill;
  fill.argb = argb;
  return fill;
}

}  // namespace

int QyPieChart::DrawTo(QyChartCanvas& canvas, int x, int y, int flags) {
  int bw, bh, w, e;
  MeasurePixelExtent(&bw, &bh, &w, &e);
  int x0, y0;
  PlaceBox(x, y, bw, bh, flags, &x0, &y0);
  const int right = x0 + bw - 1, cx = (x0 + right) / 2;
  const RECT top{cx - w / 2, y0, cx + w / 2, y0 + e - 1};
  const int v = QyChartRound(depth * std::sin(TiltRadians()));
  const RECT bottom{top.left, top.top + v, top.right, top.bottom + v};
  const int ym = y0 + e / 2;
  QyChartStroke chartStroke;
  const bool outlined = ChartStroke(&chartStroke);
  for (const Slice& s : Slices(cx, ym, w, e)) {
    // A zero value has equal start and end angles, which AnglesOf would widen to a full circle.
    if (!(s.item.value > 0)) continue;
    const SliceAngles angles = AnglesOf(s);
    const double m = angles.m, n = angles.n, sweep = angles.sweep;
    const std::uint32_t color = s.item.color, alpha = color >> 24;
    QyChartStroke stroke = chartStroke;
    const QyChartStroke* pen = outlined ? &chartStroke : nullptr;
    if (!outlined && canvas.Smooth()) {
      stroke.style = PS_SOLID;
      stroke.width = 1;
      stroke.argb = QyChartArgb(v >= 1 ? QyChartScaleColor(color, shade * 9.0f / 10.0f) : color, 0xFF);
      pen = &stroke;
    }
    if (v > 0) {
      const std::uint32_t wall = QyChartScaleColor(color, shade);
      const auto pieces = WallPieces(m, n, sweep);
      QyChartFill fill = SolidArgb(QyChartArgb(wall, alpha));
      if (canvas.Smooth()) {
        const std::uint32_t dim = QyChartArgb(QyChartScaleColor(wall, 3.0 / 5.0), alpha);
        fill.gradient = true;
        // The rectangle spans the entire solid and not the piece, so a piece is shaded by its
        // place on the body.
        fill.rect = {top.left, top.top, top.right, bottom.bottom};
        fill.angle = 0;
        fill.gamma = true;
        fill.stops = {{dim, 0.0f}, {fill.argb, 0.5f}, {dim, 1.0f}};
      }
      for (const auto& [from, to] : pieces) canvas.Polygon(WallPiece(top, bottom, from, to), &fill, pen);
    }
    const bool whole = std::fabs(sweep - 360) < 0.001;
    QyChartFill face = SolidArgb(QyChartArgb(color, alpha));
    if (canvas.Smooth()) {
      const auto channels = [&](int num, int den, bool cap) {
        const auto c = [&](int shift) {
          // The 11/10 step needs the cap: 240 becomes 264, which would spill into the neighbouring
          // channel.
          int value = static_cast<int>((color >> shift) & 0xFF) * num / den;
          return static_cast<std::uint32_t>(cap ? std::min(255, value) : value);
        };
        // Red moves from the low byte to bits 16..23, since the item's colour holds red lowest and
        // the fill takes ARGB.
        return (alpha << 24) | (c(0) << 16) | (c(8) << 8) | c(16);
      };
      face.gradient = true;
      face.rect = top;
      face.angle = 90;
      face.stops = {{channels(9, 10, false), 0.0f}, {face.argb, 0.5f}, {channels(11, 10, true), 1.0f}};
    }
    if (whole) {
      canvas.Ellipse(top, &face, pen);
    } else if (canvas.Smooth()) {
      canvas.Pie(top, m, sweep, &face, pen);
    } else {
      // The device-context pie runs clockwise from P(i) to P(i + 1).
      canvas.Pie(top, s.from - 90, sweep, &face, pen);
    }
  }
  return 1;
}

// ---- The output device (doubles, y upwards) ---------------------------------

int QyPieChart::DrawToDevice(OrvAuxDev* device, const _FPOINT& anchor, int flags) {
  if (device == nullptr) return 0;
  double bw, bh, w, e;
  MeasureExtent(&bw, &bh, &w, &e);
  double x0, y0;
  PlaceDeviceBox(anchor.x, anchor.y, bw, bh, flags, &x0, &y0);
  // The top ellipse T spans from the box top down by its height; the bottom
  // one B lies the wall's height below it.
  const double top = y0 + bh, cx = x0 + bw / 2, rx = w / 2, ry = e / 2, ym = top - ry;
  const double v = depth * std::sin(TiltRadians()), yb = ym - v;
  // Screen angles (clockwise from 3 o'clock) become the device's
  // counter-clockwise ones by their sign.
  const auto arc = [&](double centreY, double from, double to, std::vector<_FPOINT>* points) {
    QyChartAppendDeviceArc(cx, centreY, rx, ry, -from, from - to, points);
  };
  // Only the angles are read below, and the centre affects just the end points, so 0, 0 will do.
  for (const Slice& s : Slices(0, 0, w, e)) {
    if (!(s.item.value > 0)) continue;
    const SliceAngles angles = AnglesOf(s);
    const double m = angles.m, n = angles.n, sweep = angles.sweep;
    const std::uint32_t color = s.item.color;
    device->SetPen(devicePen);
    // Unlike in DrawTo, v is unrounded here, so even a wall of 0.3 is drawn.
    if (v > 0) {
      const std::uint32_t wall = QyChartScaleColor(color, shade);
      for (const auto& [from, to] : WallPieces(m, n, sweep)) {
        std::vector<_FPOINT> piece;
        arc(yb, from, to, &piece);
        arc(ym, to, from, &piece);
        piece.push_back(piece.front());
        QyChartFillDevicePolygon(*device, piece, wall);
      }
    }
    if (std::fabs(sweep - 360) < 0.001) {
      OrvAuxBrush face;
      // Drops the top byte, which DrawTo uses as alpha.
      face.colour = color & 0xFFFFFFu;
      device->SetBrush(face);
      device->DrawEllipse(cx - rx, top - e, cx + rx, top);
      continue;
    }
    // The pie from P(i) to P(i + 1), clockwise as seen.
    std::vector<_FPOINT> pie;
    arc(ym, s.from - 90, s.from - 90 + sweep, &pie);
    pie.emplace_back(cx, ym, 0);
    pie.push_back(pie.front());
    QyChartFillDevicePolygon(*device, pie, color);
  }
  return 1;
}
