#include "ui/gui/qy_scroll_helper.h"

#include <QScrollBar>
#include <QStyle>
#include <QWidget>

#include <algorithm>

QyScrollHelper::~QyScrollHelper() { Detach(); }

void QyScrollHelper::Attach(QWidget* window) {
  window_ = window;
  bar_ = new QScrollBar(Qt::Vertical, window);
  bar_->setSingleStep(60);
  QObject::connect(bar_, &QScrollBar::valueChanged, bar_, [this](int value) { ScrollTo(value); });
  bar_->show();
  OnSize();
}

void QyScrollHelper::Detach() {
  if (bar_) {
    bar_->disconnect();
    delete bar_;
  }
  bar_ = nullptr;
  window_ = nullptr;
}

void QyScrollHelper::SetDisplaySize(int width, int height) {
  displayWidth_ = width;
  displayHeight_ = height;
  if (window_) OnSize();
}

void QyScrollHelper::OnSize() {
  if (!window_ || !bar_) return;
  const int extent = window_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  bar_->setGeometry(window_->width() - extent, 0, extent, window_->height());
  const int client = window_->height();
  int position = position_;
  if (displayHeight_ > client) {
    if (page_ > 0 && client > 0) position = position * client / page_;
    page_ = client;
    position = std::min(position, displayHeight_ - page_ - 1);
  } else {
    page_ = 0;
    position = 0;
  }
  bar_->blockSignals(true);
  bar_->setRange(0, std::max(0, displayHeight_ - page_));
  bar_->setPageStep(std::max(1, page_));
  bar_->setValue(std::max(0, position));
  bar_->blockSignals(false);
  ScrollTo(std::max(0, position));
}

void QyScrollHelper::ScrollTo(int position) {
  if (!window_) return;
  position = std::clamp(position, 0, std::max(0, displayHeight_ - page_));
  const int delta = position_ - position;
  position_ = position;
  if (delta == 0) return;
  for (QObject* child : window_->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget && widget != bar_ && !widget->isWindow()) widget->move(widget->x(), widget->y() + delta);
  }
}
