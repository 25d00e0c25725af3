#include "ui/gui/qy_compass_ctrl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

int Round(double v) { return static_cast<int>(v + 0.5); }

struct NeedlePoint {
  double x, y;
};

// A needle point in units where 10 is the needle's length, turned by the
// drawing angle a (anticlockwise) about the centre and scaled.
QPoint Place(const NeedlePoint& n, double cx, double cy, double s, double a) {
  return QPoint(static_cast<int>(cx + s * (n.x * std::cos(a) - n.y * std::sin(a))),
                static_cast<int>(cy - s * (n.x * std::sin(a) + n.y * std::cos(a))));
}

QPolygon Shifted(const QPolygon& polygon) { return polygon.translated(1, 1); }

// An engraved line: white one pixel down and right, black in place.
void EngravedLine(QPainter& p, QPoint a, QPoint b) {
  p.setPen(Qt::white);
  p.drawLine(a + QPoint(1, 1), b + QPoint(1, 1));
  p.setPen(Qt::black);
  p.drawLine(a, b);
}

// The circle of radius r about (cx, cy) as an unfilled engraved outline.
void EngravedCircle(QPainter& p, int cx, int cy, int r) {
  p.setBrush(Qt::NoBrush);
  p.setPen(Qt::white);
  p.drawEllipse(QRect(cx - r + 1, cy - r + 1, 2 * r, 2 * r));
  p.setPen(Qt::black);
  p.drawEllipse(QRect(cx - r, cy - r, 2 * r, 2 * r));
}

// Triangles of the centre (0, 0) and two points each, the first four black,
// the next four white, outlined engraved.
void Triangles(QPainter& p, const NeedlePoint (*points)[2], double cx, double cy, double s, double a) {
  for (int i = 0; i < 8; ++i) {
    QPolygon t;
    t << Place({0, 0}, cx, cy, s, a) << Place(points[i][0], cx, cy, s, a) << Place(points[i][1], cx, cy, s, a);
    p.setPen(Qt::white);
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(Shifted(t));
    p.setPen(Qt::black);
    p.setBrush(i < 4 ? Qt::black : Qt::white);
    p.drawPolygon(t);
  }
}

}  // namespace

QyCompassCtrl::QyCompassCtrl(int style, QWidget* parent) : QWidget(parent), style_(style) {
  setObjectName("QyCompassCtrl");
  setFocusPolicy(Qt::StrongFocus);
}

void QyCompassCtrl::SetDirection(int value) {
  if (value == value_) return;
  value_ = value;
  update();
}

void QyCompassCtrl::PointAt(int x, int y, bool shift) {
  const int w = width(), h = height();
  int v = 0;
  if (style_ == kStyleDial) {
    const int dx = x - w / 2, dy = h / 2 - y;
    if (dx == 0 && dy == 0) return;
    double theta = std::atan2(dy, dx) - kPi / 2;
    if (theta < 0) theta += 2 * kPi;
    v = static_cast<int>(theta * 1800 / kPi + 0.5);
    if (shift) v = (v / 100) * 100;
  } else if (style_ == kStyleGauge) {
    const int b = std::min(w, h);
    const int px = (w - b + 8) / 2, py = h - (h - b + 8) / 2;
    const int dx = x - px, dy = py - y;
    if (dx == 0 && dy == 0) return;
    v = static_cast<int>(std::trunc(std::atan2(dy, dx) * 1800 / kPi + 0.5));
    v = std::clamp(v, minimum, maximum);
  } else {
    return;
  }
  const int stored = v - offset;
  if (stored == value_) return;
  value_ = stored;
  update();
  if (onScroll) onScroll(kThumbPosition, value_);
}

void QyCompassCtrl::mousePressEvent(QMouseEvent* event) {
  if (!mouseInput || event->button() != Qt::LeftButton) return;
  setFocus(Qt::MouseFocusReason);
  PointAt(static_cast<int>(event->position().x()), static_cast<int>(event->position().y()),
          event->modifiers() & Qt::ShiftModifier);
}

void QyCompassCtrl::mouseMoveEvent(QMouseEvent* event) {
  if (!mouseInput || !(event->buttons() & (Qt::LeftButton | Qt::MiddleButton))) return;
  PointAt(static_cast<int>(event->position().x()), static_cast<int>(event->position().y()),
          event->modifiers() & Qt::ShiftModifier);
}

void QyCompassCtrl::mouseReleaseEvent(QMouseEvent*) {}
void QyCompassCtrl::mouseDoubleClickEvent(QMouseEvent*) {}

void QyCompassCtrl::paintEvent(QPaintEvent*) {
  if (style_ != kStyleDial && style_ != kStyleGauge) return;
  QPainter p(this);
  p.setPen(Qt::NoPen);
  p.setBrush(palette().button());
  p.drawRect(rect());
  if (style_ == kStyleDial) PaintDial(p);
  else PaintGauge(p);
}

void QyCompassCtrl::PaintDial(QPainter& p) {
  const int w = width(), h = height();
  const int b = std::min(w, h), d = b - 4;
  const int cx = w / 2, cy = h / 2, R = d / 2;
  EngravedCircle(p, cx, cy, R);
  const int r = d * 6 / 20;
  EngravedCircle(p, cx, cy, r);
  for (int i = 0; i < 12; ++i) {
    const double t = i * 30 * kPi / 180;  // from the right, clockwise on the screen
    EngravedLine(p, QPoint(Round(cx + r * std::cos(t)), Round(cy + r * std::sin(t))),
                 QPoint(Round(cx + d / 2.0 * std::cos(t)), Round(cy + d / 2.0 * std::sin(t))));
  }
  const double a = (value_ + offset) / 1800.0 * kPi;
  const double s = (d / 2) / 10.0;
  if (needle != 0) {
    static const NeedlePoint kArrow[] = {{1, 3}, {4, 3}, {0, 7}, {-4, 3}, {-1, 3}, {-1, -6}, {1, -6}};
    QPolygon arrow;
    for (const NeedlePoint& n : kArrow) arrow << Place(n, cx, cy, s, a);
    p.setPen(Qt::white);
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(Shifted(arrow));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    p.drawPolygon(arrow);
    p.setRenderHint(QPainter::Antialiasing, false);
    return;
  }
  static const NeedlePoint kStar[8][2] = {
      {{2, 2}, {0, 10}},  {{2, -2}, {5, 0}},  {{-2, -2}, {0, -6}}, {{-2, 2}, {-5, 0}},
      {{-2, 2}, {0, 10}}, {{2, 2}, {5, 0}},   {{2, -2}, {0, -6}},  {{-2, -2}, {-5, 0}},
  };
  Triangles(p, kStar, cx, cy, s, a);
}

void QyCompassCtrl::PaintGauge(QPainter& p) {
  const int w = width(), h = height();
  p.setClipRect(rect());
  const int b = std::min(w, h), r = b - 8;
  const int px = (w - b + 8) / 2, py = h - (h - b + 8) / 2;
  const int e = r * 6 / 10;
  p.setBrush(Qt::NoBrush);
  for (int radius : {e, r}) {
    for (int pass = 0; pass < 2; ++pass) {
      const int shift = pass == 0 ? 1 : 0;
      p.setPen(pass == 0 ? Qt::white : Qt::black);
      // A quarter from the right anticlockwise to the top (16ths of a degree).
      p.drawArc(QRect(px - radius + shift, py - radius + shift, 2 * radius, 2 * radius), 0, 90 * 16);
    }
  }
  EngravedLine(p, QPoint(px + r, py), QPoint(px, py));
  EngravedLine(p, QPoint(px, py), QPoint(px, py - r));
  for (int i = 1; i <= 8; ++i) {
    const double t = i * 10 * kPi / 180;
    EngravedLine(p, QPoint(Round(px + 0.6 * r * std::cos(t)), Round(py - 0.6 * r * std::sin(t))),
                 QPoint(Round(px + r * std::cos(t)), Round(py - r * std::sin(t))));
  }
  const double a = (value_ + offset) / 1800.0 * kPi - kPi / 2;
  const double s = r / 10.0;
  static const NeedlePoint kGaugeNeedle[8][2] = {
      {{1, 1}, {0, 10}},  {{1, -1}, {2, 0}},  {{-1, -1}, {0, -3}}, {{-1, 1}, {-2, 0}},
      {{-1, 1}, {0, 10}}, {{1, 1}, {2, 0}},   {{1, -1}, {0, -3}},  {{-1, -1}, {-2, 0}},
  };
  Triangles(p, kGaugeNeedle, px, py, s, a);
  p.setClipping(false);
}
