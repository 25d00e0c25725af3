// The record pane's menus of plain items (input patterns, deleted points):
// under the pressed button, or opening upwards when the button stands in the
// lower half of the main window.
#include <QAction>
#include <QCursor>
#include <QMenu>

#include "survey/gui/db_list_wnd_widget.h"
#include "survey/gui/field_dialog_kit.h"
#include "ui/gui/qy_balloon_tip.h"

namespace {
constexpr double kMenuFontFactor = 2.0;
}  // namespace

int DbListWndWidget::TrackItemMenu(const std::vector<std::u16string>& items, int callerId, int placement) {
  // The help of the item that opened this menu goes with that menu.
  balloon_->Hide();
  QMenu menu(this);
  menu.setObjectName("ItemMenu");
  // The items in the interface font, twice its size.
  menu.setFont(field_dialog_kit::UiFont(shell_, kMenuFontFactor, menu.font()));
  for (size_t i = 0; i < items.size(); ++i)
    menu.addAction(QString::fromStdU16String(items[i]))->setData(static_cast<int>(i));
  QWidget* button = Child(callerId);
  QWidget* top = window();
  QPoint at = button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos();
  const int centre = top->mapToGlobal(QPoint(0, top->height() / 2)).y();
  if (at.y() > centre) {
    const int bottom = placement == 1 && button ? button->mapToGlobal(QPoint(0, 0)).y() : centre;
    at.setY(bottom - menu.sizeHint().height());
  }
  QAction* chosen = menu.exec(at);
  return chosen ? chosen->data().toInt() : -1;
}
