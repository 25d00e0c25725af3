/*
 * Draws the status bar as a row of labels, with a progress bar laid over a pane while work reports
 * a total. Widths come from settings in characters and from the widest text shown so far;
 * PaneWidths turns both into pixels, and LayoutPanes applies them after Setup, a resize or a text
 * that needs more room. Setup has to run before the stored settings count, and it forgets the
 * widths learned from texts.
 */
#include "app/gui/zq_status_bar.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>

#include <algorithm>

#include "ui/gui/color_ref.h"
#include "foundation/qy_profile_values.h"

ZqStatusBar::ZqStatusBar(QWidget* parent) : QWidget(parent) {
  setObjectName("ZqStatusBar");
  for (int i = 0; i < kPaneCount; ++i) {
    panes_[i] = new QLabel(this);
    panes_[i]->setObjectName(QString("StatusPane%1").arg(i));
    panes_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panes_[i]->setStyleSheet("background-color: " + CssColor(kPaneBackground) + "; padding: 0px 2px;");
    panes_[i]->setTextFormat(Qt::PlainText);
  }
}

void ZqStatusBar::Setup() {
  const char16_t* keys[] = {u"Width1", u"Width2", u"Width3", u"Width4"};
  const int defaults[] = {18, 18, 28, 12};
  for (int i = 0; i < 4; ++i) widthChars_[i + 1] = QyGetProfileInt(u"StatusBar", keys[i], defaults[i]);
  for (int i = 0; i < 4; ++i) panes_[i]->clear();
  fitted_.fill(0);
  LayoutPanes();
}

// Multiplying before dividing keeps the extra fifth in integer arithmetic: a font height of 15
// gives 180 / 10 + 4 = 22.
int ZqStatusBar::BarHeight() const { return QFontMetrics(font()).height() * 12 / 10 + 4; }

// With a bar of 800 pixels, an average character of 7 and the default settings, panes 1 to 4 take
// 126, 126, 196 and 84, together 532, which leaves room for 258 more. If pane 1 needs 200 it gets
// 74 of that, and pane 0 ends with 194. Lower-numbered panes are served first when the room runs
// short.
std::array<int, ZqStatusBar::kPaneCount> ZqStatusBar::PaneWidths() const {
  const int average = QFontMetrics(font()).averageCharWidth();
  std::array<int, kPaneCount> widths{};
  int fixed = 0;
  for (int i = 1; i < kPaneCount; ++i) fixed += widths[i] = widthChars_[i] * average;
  // The widening that the texts ask for, as far as the bar has room.
  int room = std::max(0, width() - 10 - fixed);
  for (int i = 1; i < kPaneCount; ++i) {
    const int wider = std::min(room, std::max(0, fitted_[i] - widths[i]));
    widths[i] += wider;
    fixed += wider;
    room -= wider;
  }
  // On a bar too narrow for the settings pane 0 still gets 10 pixels, and the last panes run past
  // the right edge.
  widths[0] = std::max(10, width() - fixed);
  return widths;
}

void ZqStatusBar::LayoutPanes() {
  const auto widths = PaneWidths();
  int x = 0;
  for (int i = 0; i < kPaneCount; ++i) {
    panes_[i]->setGeometry(x, 0, widths[i], height());
    if (bars_[i] != nullptr) bars_[i]->setGeometry(panes_[i]->geometry());
    x += widths[i];
  }
}

void ZqStatusBar::resizeEvent(QResizeEvent*) { LayoutPanes(); }

void ZqStatusBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !onCommand_) return;
  const int x = event->position().toPoint().x();
  // Only x decides, because the tested y is taken from the pane itself. Pane 0 is left out as it
  // has no command; pane 3 sends 3101 + 3 - 1 = 3103.
  for (int i = 1; i < kPaneCount; ++i)
    if (panes_[i]->geometry().contains(x, panes_[i]->y() + 1)) onCommand_(kFirstPaneId + i - 1);
}

void ZqStatusBar::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void ZqStatusBar::SetPaneText(int pane, const QString& text, unsigned colorRef) {
  if (pane < 0 || pane >= kPaneCount) return;
  // Setting a style sheet polishes the label again, which a map step's three
  // refreshes of unchanged panes would pay for each time.
  const QString style =
      "background-color: " + CssColor(kPaneBackground) + "; color: " + CssColor(colorRef) + "; padding: 0px 2px;";
  if (panes_[pane]->styleSheet() != style) panes_[pane]->setStyleSheet(style);
  if (panes_[pane]->text() != text) panes_[pane]->setText(text);
  if (pane == 0) return;
  // The text whole, with the label's frame, margins and padding around it.
  QLabel* label = panes_[pane];
  const int needed = label->fontMetrics().horizontalAdvance(text) + (label->width() - label->contentsRect().width()) +
                     2 * label->margin() + label->fontMetrics().averageCharWidth();
  // The stored width only grows, so a shorter text costs no new layout.
  if (needed <= fitted_[pane]) return;
  fitted_[pane] = needed;
  LayoutPanes();
}

QString ZqStatusBar::PaneText(int pane) const {
  return pane >= 0 && pane < kPaneCount ? panes_[pane]->text() : QString();
}

void ZqStatusBar::SetPaneText(int pane, const std::u16string& text, unsigned colorRef) {
  SetPaneText(pane, QString::fromStdU16String(text), colorRef);
  // Long work may not return to the event loop for a while, so this overload paints the text at
  // once instead of leaving it to a later paint event.
  if (pane >= 0 && pane < kPaneCount) panes_[pane]->repaint();
}

QProgressBar* ZqStatusBar::PaneProgressBar(int pane) const {
  return pane >= 0 && pane < kPaneCount ? bars_[pane] : nullptr;
}

void ZqStatusBar::SetPaneProgressTotal(int pane, int total) {
  if (pane < 0 || pane >= kPaneCount) return;
  if (total <= 0) {
    delete bars_[pane];
    bars_[pane] = nullptr;
    panes_[pane]->repaint();
    return;
  }
  // A second total reuses the bar and starts it again at 0. A new bar needs an explicit show,
  // since a child added to a visible parent stays hidden.
  if (bars_[pane] == nullptr) {
    bars_[pane] = new QProgressBar(this);
    bars_[pane]->setObjectName(QString("StatusProgress%1").arg(pane));
    bars_[pane]->setTextVisible(true);
    bars_[pane]->setGeometry(panes_[pane]->geometry());
    bars_[pane]->show();
  }
  bars_[pane]->setRange(0, total);
  bars_[pane]->setValue(0);
  bars_[pane]->repaint();
}

void ZqStatusBar::SetPaneProgressPos(int pane, int position) {
  if (QProgressBar* bar = PaneProgressBar(pane)) {
    bar->setValue(position);
    bar->repaint();
  }
}

void ZqStatusBar::SaveForegroundWindow() { foreground_ = QApplication::activeWindow(); }

void ZqStatusBar::RestoreForegroundWindow() {
  // foreground_ is a QPointer, so it reads null once the remembered window is destroyed, and then
  // nothing is activated.
  if (foreground_) foreground_->activateWindow();
}
