#include "mapview/gui/gps_marker.h"

#include <QPainter>
#include <QWidget>

GpsMarker::GpsMarker(QWidget* overlay) : overlay_(overlay) {}

void GpsMarker::DrawFrame(int x, int y, int coreRadius, int ringRadius, int /*reserved*/, int alpha) {
  // Only the old and the new frame's squares need repainting.
  const int old = shown_ ? ring_ + 2 : 0;
  const QRect before(x_ - old, y_ - old, 2 * old + 1, 2 * old + 1);
  shown_ = true;
  x_ = x, y_ = y, core_ = coreRadius, ring_ = ringRadius, alpha_ = alpha;
  const int r = ring_ + 2;
  if (overlay_) overlay_->update(QRect(x_ - r, y_ - r, 2 * r + 1, 2 * r + 1).united(before));
}

void GpsMarker::Hide() {
  if (!shown_) return;
  shown_ = false;
  const int r = ring_ + 2;
  if (overlay_) overlay_->update(QRect(x_ - r, y_ - r, 2 * r + 1, 2 * r + 1));
}

void GpsMarker::Reset() {
  if (shown_ && overlay_) overlay_->update();
}

void GpsMarker::Paint(QPainter& painter) const {
  if (!shown_) return;
  const QColor colour(static_cast<int>(color_ & 0xFF), static_cast<int>((color_ >> 8) & 0xFF),
                      static_cast<int>((color_ >> 16) & 0xFF));
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QColor ring = colour;
  ring.setAlpha(alpha_);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ring);
  painter.drawEllipse(QPoint(x_, y_), ring_, ring_);
  painter.setPen(QPen(Qt::white, 2));
  painter.setBrush(colour);
  painter.drawEllipse(QPoint(x_, y_), core_, core_);
  painter.restore();
}
