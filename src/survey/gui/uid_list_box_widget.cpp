#include "survey/gui/uid_list_box_widget.h"

#include <QFontMetrics>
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
    : QWidget(parent), model_(model), scrollBar_(new QScrollBar(Qt::Vertical, this)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  model_->SetRepaintRequest([this] {
    SyncScrollBar();
    update();
  });
  QObject::connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
    if (value != EffectiveTop()) model_->SetTopIndex(value);
  });
  SyncScrollBar();
}

UIDListBoxWidget::~UIDListBoxWidget() { model_->SetRepaintRequest(nullptr); }

QRect UIDListBoxWidget::RowsArea() const {
  return QRect(0, 0, std::max(0, width() - scrollBar_->sizeHint().width()), height());
}

int UIDListBoxWidget::MaxTop() const {
  // As a list box does, the rows are never scrolled so far that the area
  // below the last row stays empty while rows above are hidden.
  int filled = 0, top = model_->GetCount();
  while (top > 0 && filled + model_->GetRowHeight(top - 1) <= height()) filled += model_->GetRowHeight(--top);
  return top;
}

int UIDListBoxWidget::EffectiveTop() const { return std::min(model_->GetTopIndex(), MaxTop()); }

void UIDListBoxWidget::SyncScrollBar() {
  const QSignalBlocker blocker(scrollBar_);
  scrollBar_->setRange(0, MaxTop());
  scrollBar_->setPageStep(std::max(1, height() / std::max(1, model_->GetItemHeight())));
  scrollBar_->setValue(EffectiveTop());
  scrollBar_->setEnabled(MaxTop() > 0);
}

void UIDListBoxWidget::resizeEvent(QResizeEvent*) {
  const int w = scrollBar_->sizeHint().width();
  scrollBar_->setGeometry(width() - w, 0, w, height());
  SyncScrollBar();
}

int UIDListBoxWidget::RowAt(int y) const {
  int top = 0;
  for (int row = EffectiveTop(); row < model_->GetCount(); ++row) {
    const int h = model_->GetRowHeight(row);
    if (y >= top && y < top + h) return row;
    top += h;
    if (top > height()) break;
  }
  return -1;
}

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
    font.setPixelSize(std::max(1, static_cast<int>(height * (static_cast<double>(rect.width()) / textWidth * 0.9))));
  }
  painter.save();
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
  if (onSelChange_) onSelChange_();
}

void UIDListBoxWidget::wheelEvent(QWheelEvent* event) {
  const int steps = event->angleDelta().y() / 120;
  if (steps != 0) model_->SetTopIndex(std::clamp(EffectiveTop() - steps * 3, 0, MaxTop()));
}
