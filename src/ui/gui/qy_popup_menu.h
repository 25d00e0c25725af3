// QyPopupMenu: the drop-down menu that buttons and lists open at a point.
// It runs modelessly: Show returns at once, the chosen item's command goes
// to the window that opened it (WM_COMMAND, dropped when that window is
// gone), the right button chooses like the left one, closing repaints the
// owner, and the menu deletes itself when it closes.
#pragma once
#include <QMenu>
#include <QPointer>

#include <vector>

#include "ui/gui/qy_dialog_base_impl.h"

namespace plat {
class Window;
}

class QyPopupMenu : public QMenu {
 public:
  QyPopupMenu();
  // Opens the entries (ids of 0 or below are separators) at the screen point with the owner as the receiver of
  // the commands; 1 when the menu was made, 0 without entries or owner.
  int Show(plat::Window* owner, int x, int y, const std::vector<QyMenuItem>& entries);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  plat::Window* owner_ = nullptr;
  QPointer<QWidget> ownerWidget_;
};
