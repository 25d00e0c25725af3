#include "ui/gui/qy_scroll_helper.h"

#include <QScrollBar>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int kLineStep = 60;

}  // namespace

QyScrollHelper::~QyScrollHelper() { DetachWnd(); }

void QyScrollHelper::AttachWnd(QWidget* window) {
  DetachWnd();
  window_ = window;
  vbar_ = new QScrollBar(Qt::Vertical, window);
  hbar_ = new QScrollBar(Qt::Horizontal, window);
  for (QScrollBar* bar : {vbar_, hbar_}) {
    bar->setSingleStep(kLineStep);
    bar->hide();
  }
  // The user's moves of a bar arrive as thumb tracks.
  QObject::connect(vbar_, &QScrollBar::valueChanged, vbar_, [this](int value) {
    if (!setting_) OnVScroll(kThumbTrack, value);
  });
  QObject::connect(hbar_, &QScrollBar::valueChanged, hbar_, [this](int value) {
    if (!setting_) OnHScroll(kThumbTrack, value);
  });
  OnSize();
}

void QyScrollHelper::DetachWnd() {
  for (QScrollBar* bar : {vbar_, hbar_}) {
    if (!bar) continue;
    bar->disconnect();
    delete bar;
  }
  vbar_ = hbar_ = nullptr;
  window_ = nullptr;
}

void QyScrollHelper::SetDisplaySize(int width, int height) {
  displayWidth_ = width;
  displayHeight_ = height;
  if (window_) OnSize();
}

QyScrollHelper::BarState QyScrollHelper::State(bool vertical) const {
  const int display = vertical ? displayHeight_ : displayWidth_;
  const int page = vertical ? pageY_ : pageX_;
  BarState s;
  s.page = page;
  s.position = vertical ? posY_ : posX_;
  s.maximum = page > 0 ? display - 1 : 0;
  return s;
}

void QyScrollHelper::SetBar(QScrollBar* bar, int display, int page, int position) {
  setting_ = true;
  if (page > 0) {
    bar->setRange(0, std::max(0, display - page));
    bar->setPageStep(page);
    bar->setValue(position);
    bar->show();
  } else {
    bar->setRange(0, 0);
    bar->setValue(0);
    bar->hide();
  }
  setting_ = false;
}

void QyScrollHelper::PlaceBars() {
  const int extent = window_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int w = window_->width(), h = window_->height();
  const bool both = pageX_ > 0 && pageY_ > 0;
  vbar_->setGeometry(w - extent, 0, extent, h - (both ? extent : 0));
  hbar_->setGeometry(0, h - extent, w - (both ? extent : 0), extent);
  vbar_->raise();
  hbar_->raise();
}

void QyScrollHelper::OnSize() {
  if (!window_ || !vbar_) return;
  // The client size with the window's own bars hidden: they lie inside it.
  const int clients[2] = {window_->width(), window_->height()};
  const int displays[2] = {displayWidth_, displayHeight_};
  int* pages[2] = {&pageX_, &pageY_};
  int* positions[2] = {&posX_, &posY_};
  QScrollBar* bars[2] = {hbar_, vbar_};
  int amounts[2] = {0, 0};
  for (int d = 0; d < 2; ++d) {
    const int W = clients[d], D = displays[d];
    int& page = *pages[d];
    int& pos = *positions[d];
    const int previous = pos;
    if (W < D) {
      if (page > 0 && pos > 0) pos = static_cast<int>(pos * (static_cast<double>(W) / page));
      page = W;
      pos = std::max(0, std::min(pos, D - W - 1));
      amounts[d] = previous - pos;
    } else {
      page = 0;
      pos = 0;
      amounts[d] = previous;
    }
    SetBar(bars[d], D, page, pos);
  }
  PlaceBars();
  if (amounts[0] != 0 || amounts[1] != 0) MoveContents(amounts[0], amounts[1]);
}

void QyScrollHelper::OnHScroll(int code, int track, bool fromControl) { Scroll(false, code, track, fromControl); }
void QyScrollHelper::OnVScroll(int code, int track, bool fromControl) { Scroll(true, code, track, fromControl); }

void QyScrollHelper::Scroll(bool vertical, int code, int track, bool fromControl) {
  if (!window_ || fromControl) return;
  const int page = vertical ? pageY_ : pageX_;
  const int display = vertical ? displayHeight_ : displayWidth_;
  int& pos = vertical ? posY_ : posX_;
  int step = 0;
  switch (code) {
    case kLineUp: step = -kLineStep; break;
    case kLineDown: step = kLineStep; break;
    case kPageUp: step = -page; break;
    case kPageDown: step = page; break;
    case kThumbPosition:
    case kThumbTrack: step = track - pos; break;
    default: return;
  }
  step = std::clamp(pos + step, 0, std::max(0, display - page)) - pos;
  if (step == 0) return;
  pos += step;
  setting_ = true;
  (vertical ? vbar_ : hbar_)->setValue(pos);
  setting_ = false;
  if (vertical) MoveContents(0, -step);
  else MoveContents(-step, 0);
}

void QyScrollHelper::MoveContents(int dx, int dy) {
  for (QObject* child : window_->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget && widget != vbar_ && widget != hbar_ && !widget->isWindow())
      widget->move(widget->x() + dx, widget->y() + dy);
  }
}
