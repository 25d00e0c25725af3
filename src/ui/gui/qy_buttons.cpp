#include "ui/gui/qy_buttons.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>

#include "platform/gui/plat_controls.h"
#include "platform/gui/plat_window.h"
#include "ui/gui/qy_dialog_base.h"
#include "ui/gui/qy_popup_menu.h"

CShadeButtonST::CShadeButtonST(QWidget* parent) : QPushButton(parent) {
  setAutoDefault(false);
  connect(this, &QPushButton::pressed, this, [this] {
    if (items_.empty() || menuOpen_) return;
    setFocus();
    ShowMenu();
  });
}

void CShadeButtonST::SetFlat(bool flat) { setFlat(flat); }

void CShadeButtonST::SetShade(int style, int /*granularity*/, int /*highlight*/, int /*colouring*/,
                              unsigned /*colour*/) {
  shadeStyle_ = style;
}

void CShadeButtonST::SetMenuItems(const std::vector<QyMenuItem>& items) { items_ = items; }

int CShadeButtonST::ShowMenu() {
  if (items_.empty() || menuOpen_) return 0;
  // The drop-down opens below the button's lower left corner (or at its
  // upper right one) and sends the chosen entry's command to the dialog
  // that holds the button.
  auto* window = dynamic_cast<plat::Window*>(parentWidget());
  const QPoint corner = mapToGlobal(menuToRight_ ? QPoint(width(), 0) : QPoint(0, height()));
  auto* menu = new QyPopupMenu;
  connect(menu, &QMenu::aboutToHide, this, [this] {
    menuOpen_ = false;
    setDown(false);
    repaint();
  });
  menuOpen_ = true;
  setDown(true);
  repaint();
  const int shown = menu->Show(window, corner.x(), corner.y(), items_);
  if (!shown) {
    delete menu;
    menuOpen_ = false;
    setDown(false);
  }
  return shown;
}

void CShadeButtonST::SetIcons(const QIcon& first, const QIcon& second) {
  first_ = first;
  second_ = second;
  const QSize size = first.availableSizes().value(0, second.availableSizes().value(0));
  if (size.isValid()) setIconSize(size);
  ShowIcon(underMouse());
}

void CShadeButtonST::ShowIcon(bool over) { setIcon(over || second_.isNull() ? first_ : second_); }

void CShadeButtonST::SetBitmap(const QImage& bitmap, bool rightOfText) {
  first_ = second_ = QIcon();
  setIcon(QIcon(QPixmap::fromImage(bitmap)));
  setIconSize(bitmap.size());
  if (rightOfText) setLayoutDirection(Qt::RightToLeft);
}

void CShadeButtonST::enterEvent(QEnterEvent* event) {
  if (!first_.isNull()) ShowIcon(true);
  QPushButton::enterEvent(event);
}

void CShadeButtonST::leaveEvent(QEvent* event) {
  if (!first_.isNull()) ShowIcon(false);
  QPushButton::leaveEvent(event);
}

void CShadeButtonST::keyPressEvent(QKeyEvent* event) {
  if (!items_.empty() && !menuOpen_ && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Down)) {
    ShowMenu();
    return;
  }
  QPushButton::keyPressEvent(event);
}

QString QyButtonDiagnosticText(const QString& dialogCaption, const QString& buttonText, unsigned helpId,
                               int controlId) {
  return QStringLiteral("Dialog:%1   Button:%2  \r\n%3 , %4 ")
      .arg(dialogCaption, buttonText)
      .arg(helpId)
      .arg(controlId);
}

CBCGPButtonEx::CBCGPButtonEx(QWidget* parent) : QPushButton(parent) { setAutoDefault(false); }

void CBCGPButtonEx::SetTextAlignment(int alignment) {
  textAlignment_ = alignment;
  static const char* const kAlign[] = {"left", "right", "center"};
  setStyleSheet(alignment >= 0 && alignment <= 2 ? QStringLiteral("text-align: %1;").arg(kAlign[alignment]) : QString());
}

void CBCGPButtonEx::SetImagePosition(int position) {
  imagePosition_ = position;
  // The picture follows the text when the button lays out right to left.
  setLayoutDirection(position == 2 ? Qt::RightToLeft : Qt::LeftToRight);
}

namespace {
bool ShiftAndControl(const QMouseEvent* event) {
  return (event->modifiers() & Qt::ShiftModifier) && (event->modifiers() & Qt::ControlModifier);
}
}  // namespace

void CBCGPButtonEx::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && ShiftAndControl(event)) return;
  QPushButton::mousePressEvent(event);
}

void CBCGPButtonEx::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && ShiftAndControl(event)) {
    QWidget* parent = parentWidget();
    const auto* dialog = dynamic_cast<const QyDialogBase*>(parent);
    const QString text = QyButtonDiagnosticText(parent ? parent->windowTitle() : QString(), this->text(),
                                                dialog ? dialog->TemplateId() : 0u, plat::ControlId(this));
    plat::MessageBox(parent, text, QString(), plat::MB_OK);
    return;
  }
  QPushButton::mouseReleaseEvent(event);
}
