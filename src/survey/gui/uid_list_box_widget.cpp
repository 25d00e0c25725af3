/*
 * Paints the rows of a list model and turns mouse, key and wheel input into changes of the model's
 * selection and top row. The model owns the rows, their heights, the selection and the scroll
 * position; the widget keeps no copy of them. Input handlers change the model and do not repaint
 * themselves: the OwnerDrawnList helper answers the model's repaint request by updating the scroll
 * bar and the window. The selection handler runs after the model has the new row.
 */
#include "survey/gui/uid_list_box_widget.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

#include "survey/gui/list_font.h"
#include "survey/uid_list_box.h"

namespace {
constexpr int kBackgroundSlot = 0;
}  // namespace

UIDListBoxWidget::UIDListBoxWidget(UIDListBox* model, QWidget* parent)
    : QWidget(parent), model_(model), list_(std::make_unique<OwnerDrawnList<UIDListBox>>(this, model)) {
  // Qt no longer erases the window before painting, so paintEvent has to fill the whole rows area
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  model_->SetVisibleRowCount([this] { return RowsPerPage(); });
  SyncScrollBar();
}

// The callback captures this widget, which does not own the model, so it is withdrawn before the
// widget goes. The helper's destructor then does the same for the repaint request.
UIDListBoxWidget::~UIDListBoxWidget() { model_->SetVisibleRowCount(nullptr); }

void UIDListBoxWidget::SyncScrollBar() { list_->Sync(RowsPerPage()); }

void UIDListBoxWidget::resizeEvent(QResizeEvent*) {
  list_->PlaceBar();
  SyncScrollBar();
}

int UIDListBoxWidget::RowAt(int y) const { return list_->RowAt(y); }

void UIDListBoxWidget::DrawRow(QPainter& painter, int row, const QRect& rect, bool selected) const {
  UIDListBox::RowLook look;
  if (!model_->DescribeRow(row, selected, &look)) return;
  painter.fillRect(rect, ColorOfRef(look.background));
  const QString text = QString::fromStdU16String(look.text);
  QFont font = ListFontOf(model_->GetLogFont(), model_->HasListFont(), this->font());
  const int textWidth = QFontMetrics(font).horizontalAdvance(text);
  if (textWidth > rect.width() && textWidth > 0) {
    // A text wider than the row is drawn in a font scaled to 90 % of the
    // size at which it would just fit.
    const int height = font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
    // A text 250 wide at 20 pixels in a row 200 wide gets 20 * 0.8 * 0.9 = 14.4, cut to 14. The
    // lower bound of 1 is there because a pixel size must be above 0.
    font.setPixelSize(std::max(1, static_cast<int>(height * (static_cast<double>(rect.width()) / textWidth * 0.9))));
  }
  painter.save();
  // The clip keeps drawing inside the rectangle and out of the strip under the scroll bar.
  painter.setClipRect(rect.intersected(RowsArea()));
  painter.setFont(font);
  painter.setPen(ColorOfRef(look.textColor));
  painter.drawText(rect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, text);
  painter.restore();
}

void UIDListBoxWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = RowsArea();
  painter.fillRect(area, ColorOfRef(model_->GetColor(kBackgroundSlot)));
  int top = 0;
  // The test is on the row's upper edge, so a last row that fits only partly is still drawn.
  for (int row = EffectiveTop(); row < model_->GetCount() && top < area.height(); ++row) {
    const int h = model_->GetRowHeight(row);
    DrawRow(painter, row, QRect(0, top, area.width(), h), row == model_->GetCurSel());
    top += h;
  }
}

void UIDListBoxWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int row = RowAt(static_cast<int>(event->position().y()));
  if (row < 0) return;
  model_->SetCurSel(row);
  // A tap on the row already selected reports again, whereas keyPressEvent reports only a changed
  // row.
  if (onSelChange_) onSelChange_();
}

// The inner bound prevents a division by zero, the outer one keeps the page keys moving in a very
// low window.
int UIDListBoxWidget::RowsPerPage() const { return std::max(1, height() / std::max(1, model_->GetItemHeight())); }

void UIDListBoxWidget::keyPressEvent(QKeyEvent* event) {
  const int count = model_->GetCount();
  const int current = model_->GetCurSel();
  int row = current;
  switch (event->key()) {
    // With no selection (-1), Up goes to row 0 instead of -2, and Down reaches row 0 by adding 1.
    case Qt::Key_Up: row = current < 0 ? 0 : current - 1; break;
    case Qt::Key_Down: row = current + 1; break;
    case Qt::Key_PageUp: row = current - RowsPerPage(); break;
    case Qt::Key_PageDown: row = current + RowsPerPage(); break;
    case Qt::Key_Home: row = 0; break;
    case Qt::Key_End: row = count - 1; break;
    default: QWidget::keyPressEvent(event); return;
  }
  event->accept();
  // An empty list has to leave before the clamp, whose upper bound would be -1, below its lower
  // one.
  if (count == 0) return;
  row = std::clamp(row, 0, count - 1);
  if (row == current) return;
  model_->SetCurSel(row);
  if (onSelChange_) onSelChange_();
}

void UIDListBoxWidget::wheelEvent(QWheelEvent* event) {
  const int steps = event->angleDelta().y() / 120;
  // One notch of 120 moves three rows: from top row 10, turning up gives 7. Counting starts from
  // the row actually drawn, since the model's stored top may lie beyond MaxTop.
  if (steps != 0) model_->SetTopIndex(std::clamp(EffectiveTop() - steps * 3, 0, MaxTop()));
}
