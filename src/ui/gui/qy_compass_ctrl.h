// QyCompassCtrl: a direction shown as a needle that the user sets with the
// mouse. Style 1 is a compass dial (directions from "up"), style 2 a
// quarter-circle gauge (from "right"); directions are whole tenths of a
// degree counted anticlockwise. Lines are drawn engraved: white one pixel
// down and right, then black in place.
#pragma once
#include <QWidget>

#include <climits>
#include <functional>

class QyCompassCtrl : public QWidget {
 public:
  static constexpr int kStyleDial = 1;
  static constexpr int kStyleGauge = 2;
  static constexpr int kThumbPosition = 4;  // the scroll code of a change made with the mouse

  explicit QyCompassCtrl(int style, QWidget* parent = nullptr);

  // Stores the direction and repaints when it differs; no notification.
  void SetDirection(int value);
  int GetDirection() const { return value_; }

  // The owner sets these after construction.
  int needle = 0;  // dial: 0 a four-point star, else an arrow
  int minimum = INT_MIN, maximum = INT_MAX;  // the gauge's limits of a value set with the mouse
  int offset = 0;  // added for drawing, taken off a value set with the mouse
  int mouseInput = 1;  // 0 ignores the mouse
  // Called after every change made with the mouse, with kThumbPosition and
  // the new stored value (the parent's horizontal scroll notification).
  std::function<void(int code, int value)> onScroll;

  int Style() const { return style_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void PointAt(int x, int y, bool shift);
  void PaintDial(QPainter& p);
  void PaintGauge(QPainter& p);

  int style_;
  int value_ = 0;
};
