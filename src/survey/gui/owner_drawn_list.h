// What the record list's and the field list's windows share: rows of
// varying height drawn by the window from its model, a vertical scroll bar
// at the right edge, and the rule of a list box that never scrolls so far
// that the area below the last row stays empty while rows above are hidden.
// Model: GetCount, GetRowHeight(row), GetTopIndex, SetTopIndex(row) and
// SetRepaintRequest(function).
#pragma once
#include <QObject>
#include <QRect>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWidget>
#include <algorithm>
#include <functional>

template <class Model>
class OwnerDrawnList {
 public:
  // The window repaints (and the bar follows) whenever the model asks.
  OwnerDrawnList(QWidget* window, Model* model) : window_(window), model_(model), bar_(new QScrollBar(Qt::Vertical, window)) {
    model_->SetRepaintRequest([this] {
      Sync();
      window_->update();
    });
    QObject::connect(bar_, &QScrollBar::valueChanged, window_, [this](int value) {
      if (value != EffectiveTop()) model_->SetTopIndex(value);
    });
  }
  ~OwnerDrawnList() { model_->SetRepaintRequest(nullptr); }
  OwnerDrawnList(const OwnerDrawnList&) = delete;
  OwnerDrawnList& operator=(const OwnerDrawnList&) = delete;

  QScrollBar* Bar() const { return bar_; }
  // The area the rows are drawn in: left of the bar.
  QRect RowsArea() const { return QRect(0, 0, std::max(0, window_->width() - bar_->sizeHint().width()), window_->height()); }
  // The largest top row that still fills the area.
  int MaxTop() const {
    int filled = 0, top = model_->GetCount();
    while (top > 0 && filled + model_->GetRowHeight(top - 1) <= window_->height()) filled += model_->GetRowHeight(--top);
    return top;
  }
  // The top row as drawn.
  int EffectiveTop() const { return std::min(model_->GetTopIndex(), MaxTop()); }
  // The bar's range and position; a page step above 0 is set too.
  void Sync(int pageStep = 0) {
    const QSignalBlocker blocker(bar_);
    bar_->setRange(0, MaxTop());
    if (pageStep > 0) bar_->setPageStep(pageStep);
    bar_->setValue(EffectiveTop());
    bar_->setEnabled(MaxTop() > 0);
  }
  // Puts the bar at the right edge after a resize.
  void PlaceBar() {
    const int w = bar_->sizeHint().width();
    bar_->setGeometry(window_->width() - w, 0, w, window_->height());
  }
  // The row under the point (rows of no height are never hit), -1 for none.
  int RowAt(int y) const {
    int top = 0;
    for (int row = EffectiveTop(); row < model_->GetCount() && top <= window_->height(); ++row) {
      const int h = model_->GetRowHeight(row);
      if (h > 0 && y >= top && y < top + h) return row;
      top += h;
    }
    return -1;
  }

 private:
  QWidget* window_;
  Model* model_;
  QScrollBar* bar_;
};
