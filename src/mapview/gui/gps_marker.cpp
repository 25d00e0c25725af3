/*
 * Holds one frame of the marker's animation and paints it by one of two routes. With a widget as
 * target, DrawFrame stores the frame and asks for a repaint, and the pixels appear when that
 * widget's paint event calls Paint. With a picture, DrawFrame paints at once, after putting back
 * the pixels it covered last time. Both routes share the frame fields and Paint, and shown_
 * decides in either whether there is anything to draw.
 */
#include "mapview/gui/gps_marker.h"

#include <QPainter>

namespace {
// Pixels around the ring that a frame touches.
constexpr int kMargin = 5;
// The sprite layer's alpha before its first frame.
constexpr int kSpriteStartAlpha = 200;
}  // namespace

SpriteWnd::SpriteWnd(QWidget* parent, int id) : QWidget(parent) {
  setObjectName(QStringLiteral("SpriteWnd%1").arg(id));
  setProperty("controlId", id);
  // Transparent and without input: the view below gets every mouse event.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::NoFocus);
}

void SpriteWnd::paintEvent(QPaintEvent*) {
  if (marker_ == nullptr) return;
  QPainter painter(this);
  // The whole sprite is as opaque as its layer's alpha.
  painter.setOpacity(marker_->SpriteAlpha() / 255.0);
  marker_->Paint(painter);
}

SpriteWnd* CreateSpriteWnd(QWidget* parent, int id) {
  auto* sprite = new SpriteWnd(parent, id);
  sprite->setGeometry(0, 0, parent->width(), parent->height());
  sprite->show();
  return sprite;
}

GpsMarker::GpsMarker(QWidget* target) : target_(target) {
  // A widget of another class is not handed the marker here; its own paint event has to call
  // Paint.
  if (auto* sprite = dynamic_cast<SpriteWnd*>(target)) sprite->SetMarker(this);
}

GpsMarker::GpsMarker(QImage* picture) : picture_(picture) {}

void GpsMarker::Rebind(QWidget* target) {
  target_ = target;
  if (auto* sprite = dynamic_cast<SpriteWnd*>(target)) sprite->SetMarker(this);
  saved_ = false;
}

void GpsMarker::SaveBackground(const QRect& rect) {
  if (picture_ == nullptr) return;
  const QRect r = rect.intersected(picture_->rect());
  // The copy grows but does not shrink, so it can be larger than the saved area; savedRect_ tells
  // how much of it is valid and where it belongs.
  if (background_.width() < r.width() || background_.height() < r.height())
    background_ = QImage(std::max(r.width(), background_.width()), std::max(r.height(), background_.height()),
                         picture_->format());
  QPainter painter(&background_);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(QPoint(0, 0), *picture_, r);
  savedRect_ = r;
  saved_ = true;
}

void GpsMarker::RestoreBackground() {
  if (picture_ == nullptr || !saved_) return;
  QPainter painter(picture_);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(savedRect_.topLeft(), background_, QRect(QPoint(0, 0), savedRect_.size()));
}

void GpsMarker::DrawFrame(int x, int y, int coreRadius, int ringRadius, int /*reserved*/, int alpha) {
  // Measured before the fields below are overwritten, because the repaint must cover the old place
  // as well as the new one. A ring of 10 and a core of 4 reach 10 + 5 = 15 pixels each way, a box
  // 31 wide.
  const int old = shown_ ? std::max(ring_, core_) + kMargin : 0;
  const QRect before(x_ - old, y_ - old, 2 * old + 1, 2 * old + 1);
  shown_ = true;
  x_ = x, y_ = y, core_ = coreRadius, ring_ = ringRadius, alpha_ = alpha;
  const int r = std::max(ring_, core_) + kMargin;
  const QRect box(x_ - r, y_ - r, 2 * r + 1, 2 * r + 1);
  if (picture_ != nullptr) {
    // Restoring comes before saving; otherwise the new copy would hold the last frame's pixels
    // where the two boxes overlap.
    RestoreBackground();
    SaveBackground(box);
    QPainter painter(picture_);
    Paint(painter);
    return;
  }
  if (target_) target_->update(box.united(before));
}

void GpsMarker::Hide() {
  if (!shown_) return;
  // Cleared before the repaint is requested, so that Paint finds nothing to draw.
  shown_ = false;
  if (picture_ != nullptr) {
    RestoreBackground();
    saved_ = false;
    return;
  }
  const int r = std::max(ring_, core_) + kMargin;
  if (target_) target_->update(QRect(x_ - r, y_ - r, 2 * r + 1, 2 * r + 1));
}

void GpsMarker::Reset() {
  saved_ = false;
  if (shown_ && target_) target_->update();
}

// A frame alpha of 60 gives 120, and 125 or more gives 250. The sprite's paint event applies this
// on top of the alphas in Paint.
int GpsMarker::SpriteAlpha() const { return shown_ ? std::min(2 * alpha_, 250) : kSpriteStartAlpha; }

void GpsMarker::Paint(QPainter& painter) const {
  if (!shown_) return;
  // The low byte is red: 0xFF0000 gives red 0, green 0, blue 255.
  const QColor colour(static_cast<int>(color_ & 0xFF), static_cast<int>((color_ >> 8) & 0xFF),
                      static_cast<int>((color_ >> 16) & 0xFF));
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (ring_ > 0) {
    QColor ring = colour;
    ring.setAlpha(alpha_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ring);
    painter.drawEllipse(QPoint(x_, y_), ring_, ring_);
  }
  if (core_ >= 1) {
    QColor outline = colour;
    outline.setAlpha(192);
    // Half the pen's width, 2.5 pixels, lies outside the core's radius, within kMargin.
    painter.setPen(QPen(outline, 5));
    painter.setBrush(QColor(255, 255, 255, 200));
    painter.drawEllipse(QPoint(x_, y_), core_, core_);
  }
  painter.restore();
}
