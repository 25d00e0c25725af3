#include "app/gui/split_dialog.h"

#include <QMouseEvent>
#include <QResizeEvent>
#include <QTimer>

SplitRect WidgetSplitWindow::Rect() const {
  const QRect r = widget_->geometry();
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void WidgetSplitWindow::Place(const SplitRect& rect) {
  widget_->setGeometry(rect.left, rect.top, std::max(0, rect.Width()), std::max(0, rect.Height()));
  widget_->update();
}

void WidgetSplitWindow::Resize(int width, int height) { widget_->resize(std::max(0, width), std::max(0, height)); }

CSplitDialog::CSplitDialog(unsigned templateId, QWidget* parent) : QyDialogBase(templateId, parent) {
  setMouseTracking(true);
}

CSplitDialog::~CSplitDialog() = default;

WidgetSplitWindow* CSplitDialog::WindowOf(QWidget* widget) {
  for (const auto& window : windows_)
    if (window->Widget() == widget) return window.get();
  windows_.push_back(std::make_unique<WidgetSplitWindow>(widget));
  return windows_.back().get();
}

SplitNode* CSplitDialog::AddSplitNode(int orientation, SplitNode* parent, int side, int barFlag) {
  return layout_.AddSplitNode(orientation, parent, side, barFlag, width(), height());
}

void CSplitDialog::AttachPane(SplitNode* node, QWidget* window, int side, int minWidth, int minHeight, int width,
                              int height) {
  layout_.AttachPane(node, WindowOf(window), side, minWidth, minHeight, width, height);
}

void CSplitDialog::SetSplitArea(int left, int top, int width, int height) {
  layout_.SetSplitArea(left, top, width, height, this->width(), this->height());
  UpdateMinimumSize();
}

void CSplitDialog::Relayout() { layout_.Relayout(); }

void CSplitDialog::UpdateMinimumSize() {
  if (!layout_.Root()) return;
  SplitRect frame{0, 0, 0, 0};
  layout_.OnSizing(SizingEdge::kBottomRight, frame);
  setMinimumSize(frame.Width(), frame.Height());
}

void CSplitDialog::resizeEvent(QResizeEvent* event) {
  QyDialogBase::resizeEvent(event);
  layout_.OnSize(event->size().width(), event->size().height());
}

void CSplitDialog::SetCursorFor(int orientation) {
  if (orientation == SplitNode::kStacked)
    setCursor(Qt::SizeVerCursor);
  else if (orientation == SplitNode::kSideBySide)
    setCursor(Qt::SizeHorCursor);
  else
    unsetCursor();
}

void CSplitDialog::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (event->button() == Qt::LeftButton && layout_.OnButtonDown(p.x(), p.y())) SetCursorFor(layout_.BarOrientationAt(p.x(), p.y()));
  QyDialogBase::mousePressEvent(event);
}

void CSplitDialog::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  SetCursorFor(layout_.BarOrientationAt(p.x(), p.y()));
  layout_.OnMouseMove(p.x(), p.y());
  QyDialogBase::mouseMoveEvent(event);
}

void CSplitDialog::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (event->button() == Qt::LeftButton && layout_.OnButtonUp(p.x(), p.y())) {
    unsetCursor();
    QTimer::singleShot(0, this, [this] { OnPaneShareChanged(); });
  }
  QyDialogBase::mouseReleaseEvent(event);
}
