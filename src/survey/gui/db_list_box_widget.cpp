/*
 * Paints the rows of a DBListBox and turns mouse input into selection and scrolling. The model
 * describes each row, OwnerDrawnList holds the scroll position and finds rows by height, and
 * DrawRow paints the description in layers. Drawing also stores the row's tooltip in the model,
 * where the tooltip event reads it later. A left press selects the row first and then runs the
 * handler, which can therefore rely on the new selection.
 */
#include "survey/gui/db_list_box_widget.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

#include "survey/db_list_box.h"
#include "survey/gui/list_font.h"

namespace {

// These slots index the model's colour table, which DbListWndWidget fills from the definitions.
// Slot 6 is also its kFieldListBackSlot, so the two constants have to stay equal.
constexpr int kLabelBoxSlot = 4;
constexpr int kListBackgroundSlot = 6;
constexpr int kInputBoxSlot = 8;
const QColor kCompanionPen(192, 192, 192);
const QColor kCompanionText(128, 128, 128);
const QColor kCheckFill(0, 200, 255);
constexpr int kTooltipLength = 80;

// An unknown value counts as left. Only the horizontal part is returned; DrawValue adds the
// vertical centring.
Qt::Alignment AlignmentOf(int align) {
  switch (align) {
    case DBListBox::kAlignCenter: return Qt::AlignHCenter;
    case DBListBox::kAlignRight: return Qt::AlignRight;
    default: return Qt::AlignLeft;
  }
}

// The text in one line within the width: cut at the end, or in the middle
// (the path ellipsis) when asked.
QString Fitted(const QFontMetrics& metrics, const QString& text, int width, Qt::TextElideMode mode) {
  // A narrow row can leave a negative width, which counts as 0.
  return metrics.elidedText(text, mode, std::max(0, width));
}

// The check mark: a tick in the middle of the box.
void DrawCheck(QPainter& painter, const QRect& box) {
  // The tick takes two thirds of the shorter side, but at least 4 pixels: a box of 30 by 21 gives
  // 14.
  const int side = std::max(4, std::min(box.width(), box.height()) * 2 / 3);
  const QRect mark(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
  QPainterPath tick;
  // Three points as shares of the side: start a little below half height at the left, go down to
  // the bottom at 40 percent, then up to the top right corner.
  tick.moveTo(mark.left(), mark.top() + side * 0.55);
  tick.lineTo(mark.left() + side * 0.4, mark.bottom());
  tick.lineTo(mark.right(), mark.top());
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0, 128, 0), std::max(2, side / 6), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(tick);
  painter.restore();
}

void DrawValue(QPainter& painter, const QRect& area, const QString& text, int align, const QColor& color) {
  // Measures with the painter's current font, so the caller sets the font, underlined or not,
  // before the call.
  if (text.isEmpty() || area.width() <= 0) return;
  const QFontMetrics metrics(painter.font());
  QRect box = area;
  Qt::TextElideMode mode = Qt::ElideMiddle;
  if (align == DBListBox::kAlignRight) {
    // Right-aligned text keeps 8 pixels free at the edge and is cut at its end; other text is cut
    // in the middle, so that both ends of a path stay readable.
    box.setRight(area.right() - 8);
    mode = Qt::ElideRight;
  }
  painter.setPen(color);
  painter.drawText(box, AlignmentOf(align) | Qt::AlignVCenter | Qt::TextSingleLine,
                   Fitted(metrics, text, box.width(), mode));
}

}  // namespace

DBListBoxWidget::DBListBoxWidget(DBListBox* model, QWidget* parent)
    : QWidget(parent), model_(model), list_(std::make_unique<OwnerDrawnList<DBListBox>>(this, model)) {
  // Qt no longer clears the background, so paintEvent fills the rows' area itself before it draws.
  setAttribute(Qt::WA_OpaquePaintEvent);
  SyncScrollBar();
}

// Defined here because DBListBox is only declared in the header and is complete in this file,
// where the destructor of list_ is generated.
DBListBoxWidget::~DBListBoxWidget() = default;

void DBListBoxWidget::SyncScrollBar() { list_->Sync(); }

void DBListBoxWidget::resizeEvent(QResizeEvent*) {
  list_->PlaceBar();
  SyncScrollBar();
}

int DBListBoxWidget::RowAt(int y) const { return list_->RowAt(y); }

void DBListBoxWidget::DrawRow(QPainter& painter, int row, const QRect& rect, bool asHeader) const {
  DBListBox::RowLook look;
  // A row the model cannot describe is left unpainted, and its stored tooltip stays as it was.
  if (!model_->DescribeRow(row, asHeader, &look)) return;
  model_->SetRowTooltip(row, DBListBox::TooltipOf(look));
  const QFont font = ListFontOf(model_->GetLogFont(), model_->HasListFont(), this->font());
  QFont underlinedFont = font;
  underlinedFont.setUnderline(true);

  painter.save();
  painter.fillRect(rect, ColorOfRef(look.background));
  // The clip keeps text and frames inside the row, and a last row that is only partly visible
  // inside the list.
  painter.setClipRect(rect.intersected(RowsArea()));
  painter.setFont(font);
  // One past the last pixel, unlike QRect::right(), so that widths come out as plain differences.
  const int top = rect.top(), height = rect.height(), right = rect.left() + rect.width();
  int x = rect.left();

  if (!look.label.empty()) {
    const QString label = QString::fromStdU16String(look.label);
    const bool underlineLabel = look.underlined && !look.header;
    const QFontMetrics metrics(underlineLabel ? underlinedFont : font);
    // The label column is a percentage of the row but never narrower than its text. In a row of
    // 400 with a setting of 30, a text of 90 gets 120 and a text of 150 gets 150; the value then
    // starts 7 pixels after that width.
    const int w = std::max(metrics.horizontalAdvance(label), rect.width() * model_->GetLabelWidth() / 100);
    painter.fillRect(QRect(x + 1, top + 1, w + 8, height - 2), ColorOfRef(model_->GetColor(kLabelBoxSlot)));
    painter.setFont(underlineLabel ? underlinedFont : font);
    painter.setPen(Qt::black);
    const QRect labelBox(x + 4, top, w + 1, height);
    painter.drawText(labelBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     Fitted(metrics, label, labelBox.width(), Qt::ElideRight));
    painter.setFont(font);
    x += w + 3;
  }
  x += 4;
  const QRect valueArea(x, top, std::max(0, right - x), height);
  const int middle = top + height / 2;
  const QColor inputBoxColor = ColorOfRef(model_->GetColor(kInputBoxSlot));

  // The companion's half: the upper half with VDiv, else the left half.
  QRect companionHalf, valueHalf = valueArea;
  if (look.hasCompanion) {
    painter.setPen(QPen(kCompanionPen, 1));
    painter.setBrush(inputBoxColor);
    if (look.vdiv) {
      companionHalf = QRect(x + 1, top + 1, valueArea.width() - 2, height / 2 - 2);
      painter.drawRect(companionHalf);
      painter.drawLine(x, middle, right, middle);
      // The value takes the odd pixel: a height of 41 puts the line at 20 and leaves 21 for the
      // value.
      valueHalf = QRect(x, middle, valueArea.width(), height - height / 2);
    } else {
      // Side by side, 208 pixels give a half of 100: the companion's box is 103 wide from 1, the
      // line stands at 104 and the value starts at 105 with 103 left.
      const int half = (right - x - 8) / 2;
      companionHalf = QRect(x + 1, top + 1, half + 3, height - 2);
      painter.drawRect(companionHalf);
      painter.drawLine(x + half + 4, top, x + half + 4, top + height);
      valueHalf = QRect(x + half + 5, top, std::max(0, right - (x + half + 5)), height);
    }
    painter.setBrush(Qt::NoBrush);
  }

  // A swatch takes precedence over the plain input box.
  if (!look.hasSwatch && look.inputBox) {
    painter.fillRect(valueArea.adjusted(1, 1, -1, -1), inputBoxColor);
  } else if (look.hasSwatch) {
    if (look.vdiv) {
      painter.fillRect(QRect(x + 1, middle + 1, valueArea.width() - 1, height / 2 - 2), ColorOfRef(look.swatch));
    } else {
      const QRect inner = valueArea.adjusted(4, 4, -4, -4);
      // Fills the whole inner area first. A swatch of the companion then covers the left half, and
      // without one the value's colour runs across both.
      painter.fillRect(inner, ColorOfRef(look.swatch));
      if (look.companionHasSwatch) {
        painter.fillRect(QRect(inner.left(), inner.top(), inner.width() / 2, inner.height()),
                         ColorOfRef(look.companionSwatch));
      }
    }
  }

  // In a header the value is underlined, in a member row the label, so the two never carry the
  // line together.
  if (look.header && look.underlined) painter.setFont(underlinedFont);
  const QString value = QString::fromStdU16String(look.value);
  if (look.hasCompanion) {
    DrawValue(painter, companionHalf, QString::fromStdU16String(look.companionValue), look.align, kCompanionText);
    DrawValue(painter, valueHalf, value, look.align, ColorOfRef(look.valueColor));
  } else {
    DrawValue(painter, valueArea, value, look.align, ColorOfRef(look.valueColor));
  }
  painter.setFont(font);
  if (!look.marker.empty()) {
    painter.setPen(Qt::black);
    painter.drawText(rect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                     QString::fromStdU16String(look.marker));
  }

  if (look.check || look.companionCheck) {
    const QRect inner = valueArea.adjusted(4, 4, -4, -4);
    // Covers the text drawn before, which is why the check marks come after the values.
    painter.fillRect(inner, kCheckFill);
    if (look.hasCompanion) {
      const QRect left(inner.left(), inner.top(), inner.width() / 2, inner.height());
      // The right half takes the odd pixel: a width of 31 is split into 15 and 16.
      const QRect rightHalf(inner.left() + inner.width() / 2, inner.top(), inner.width() - inner.width() / 2,
                            inner.height());
      if (look.companionCheck) DrawCheck(painter, left);
      if (look.check) DrawCheck(painter, rightHalf);
    } else {
      DrawCheck(painter, inner);
    }
  }
  painter.restore();
}

void DBListBoxWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = RowsArea();
  painter.fillRect(area, ColorOfRef(model_->GetColor(kListBackgroundSlot)));
  int top = 0;
  for (int row = EffectiveTop(); row < model_->GetCount() && top < area.height(); ++row) {
    const int h = model_->GetRowHeight(row);
    // Rows without height, such as those of closed groups, are passed over without moving top. The
    // first row that really shows is therefore the one that can become the sticky header.
    if (h <= 0) continue;
    // With the sticky header the topmost row shows its group's header.
    const bool asHeader = model_->GetStickyHeader() && top == 0;
    DrawRow(painter, row, QRect(0, top, area.width(), h), asHeader);
    top += h;
  }
}

void DBListBoxWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int row = RowAt(static_cast<int>(event->position().y()));
  // A press below the last row changes nothing and does not run the handler.
  if (row < 0) return;
  model_->SetCurSel(row);
  if (onSelChange_) onSelChange_();
}

void DBListBoxWidget::wheelEvent(QWheelEvent* event) {
  // One wheel notch is 120 units and moves three rows: -240 gives -2 steps and a top row 6 further
  // down. Less than a full notch gives 0 steps and no movement.
  const int steps = event->angleDelta().y() / 120;
  if (steps != 0) model_->SetTopIndex(std::clamp(EffectiveTop() - steps * 3, 0, MaxTop()));
}

bool DBListBoxWidget::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int row = RowAt(help->pos().y());
    // The text is the one DrawRow stored when it last painted the row, cut to 80 characters.
    const QString text = QString::fromStdU16String(model_->GetRowTooltip(row)).left(kTooltipLength);
    // A point outside the rows or a blank text also removes a tip that is still showing.
    if (row >= 0 && !text.trimmed().isEmpty()) QToolTip::showText(help->globalPos(), text, this);
    else QToolTip::hideText();
    return true;
  }
  return QWidget::event(event);
}
