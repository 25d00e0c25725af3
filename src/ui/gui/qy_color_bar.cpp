#include "ui/gui/qy_color_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "ui/gui/color_ref.h"
#include "ui/gui/qy_color_dialogs.h"

namespace {

constexpr int kButtonHeight = 36;

constexpr uint32_t Rgb(int r, int g, int b) { return static_cast<uint32_t>(r | (g << 8) | (b << 16)); }

const std::vector<uint32_t>& StandardColors() {
  static const std::vector<uint32_t> colors = {
      Rgb(0, 0, 0),       Rgb(128, 128, 128), Rgb(192, 192, 192), Rgb(255, 255, 255), Rgb(128, 0, 0),
      Rgb(255, 0, 0),     Rgb(255, 128, 128), Rgb(128, 64, 0),    Rgb(255, 128, 0),   Rgb(255, 192, 128),
      Rgb(128, 128, 0),   Rgb(255, 255, 0),   Rgb(255, 255, 128), Rgb(0, 128, 0),     Rgb(0, 255, 0),
      Rgb(128, 255, 128), Rgb(0, 128, 128),   Rgb(0, 255, 255),   Rgb(128, 255, 255), Rgb(0, 0, 128),
      Rgb(0, 0, 255),     Rgb(128, 128, 255), Rgb(128, 0, 128),   Rgb(255, 0, 255),   Rgb(255, 128, 255),
      Rgb(64, 0, 64),     Rgb(0, 64, 64),     Rgb(64, 64, 0),     Rgb(0, 64, 128),    Rgb(128, 0, 64),
  };
  return colors;
}

}  // namespace

QyColorBar::QyColorBar(int columns, std::vector<uint32_t> customColors, const QString& otherCaption,
                       QWidget* parent, int cellSize)
    : QWidget(parent), columns_(std::max(1, columns)), cellSize_(std::max(4, cellSize)), colors_(StandardColors()) {
  setObjectName("ColorBar");
  colors_.insert(colors_.end(), customColors.begin(), customColors.end());
  if (!otherCaption.isEmpty()) {
    other_ = new QPushButton(otherCaption, this);
    other_->setObjectName("OtherColor");
    connect(other_, &QPushButton::clicked, this, [this] {
      uint32_t chosen = 0;
      if (QyChooseColor(color_, chosen, page_)) Choose(chosen);
    });
    other_->setGeometry(kMargin, kMargin + Rows() * cellSize_ + 2, columns_ * cellSize_, kButtonHeight);
  }
  setFixedSize(columns_ * cellSize_ + 2 * kMargin, NeededHeight());
}

int QyColorBar::Rows() const { return (static_cast<int>(colors_.size()) + columns_ - 1) / columns_; }

int QyColorBar::NeededHeight() const {
  return 2 * kMargin + Rows() * cellSize_ + (other_ ? 2 + kButtonHeight : 0);
}

QRect QyColorBar::CellRect(int index) const {
  return QRect(kMargin + (index % columns_) * cellSize_, kMargin + (index / columns_) * cellSize_, cellSize_,
               cellSize_);
}

void QyColorBar::SetColor(uint32_t color) {
  color_ = color & 0xFFFFFF;
  update();
}

void QyColorBar::Choose(uint32_t color) {
  SetColor(color);
  if (onChange_) onChange_();
}

void QyColorBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int inset = std::max(1, cellSize_ / 24);
  for (size_t i = 0; i < colors_.size(); ++i) {
    const QRect cell = CellRect(static_cast<int>(i)).adjusted(inset, inset, -inset, -inset);
    painter.fillRect(cell, FromColorRef(colors_[i]));
    painter.setPen(colors_[i] == color_ ? QPen(Qt::black, 3) : QPen(QColor(160, 160, 160), 1));
    painter.drawRect(cell);
  }
}

void QyColorBar::mousePressEvent(QMouseEvent* event) {
  for (size_t i = 0; i < colors_.size(); ++i) {
    if (CellRect(static_cast<int>(i)).contains(event->position().toPoint())) {
      Choose(colors_[i]);
      return;
    }
  }
}
