#include "ui/gui/qy_popup_menu.h"

#include <QMouseEvent>

#include "platform/gui/plat_window.h"

QyPopupMenu::QyPopupMenu() {
  setObjectName("QyPopupMenu");
  setAttribute(Qt::WA_DeleteOnClose);
}

int QyPopupMenu::Show(plat::Window* owner, int x, int y, const std::vector<QyMenuItem>& entries) {
  if (owner == nullptr || owner->Widget() == nullptr || entries.empty()) return 0;
  owner_ = owner;
  ownerWidget_ = owner->Widget();
  for (const QyMenuItem& entry : entries) {
    if (entry.id <= 0) {
      addSeparator();
      continue;
    }
    QAction* action = addAction(QString::fromStdU16String(entry.text));
    const int id = entry.id;
    connect(action, &QAction::triggered, this, [this, id] {
      // The owner may have gone while the menu was open: the command is dropped.
      if (ownerWidget_) owner_->PostMessage(plat::WM_COMMAND, static_cast<plat::WPARAM>(id), 0);
    });
  }
  popup(QPoint(x, y));
  return 1;
}

namespace {

// The same event with the left button in place of the right one.
QMouseEvent AsLeftButton(const QMouseEvent& event) {
  const Qt::MouseButtons held =
      event.buttons().testFlag(Qt::RightButton) ? (event.buttons() & ~Qt::RightButton) | Qt::LeftButton : event.buttons();
  return QMouseEvent(event.type(), event.position(), event.globalPosition(), Qt::LeftButton, held, event.modifiers());
}

}  // namespace

void QyPopupMenu::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::RightButton) return QMenu::mousePressEvent(event);
  QMouseEvent left = AsLeftButton(*event);
  QMenu::mousePressEvent(&left);
}

void QyPopupMenu::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::RightButton) return QMenu::mouseReleaseEvent(event);
  QMouseEvent left = AsLeftButton(*event);
  QMenu::mouseReleaseEvent(&left);
}

void QyPopupMenu::hideEvent(QHideEvent* event) {
  if (ownerWidget_) ownerWidget_->update();
  QMenu::hideEvent(event);
  close();
}
