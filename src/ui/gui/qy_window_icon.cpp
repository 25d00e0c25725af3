#include "ui/gui/qy_window_icon.h"

#include <QWidget>

#include "foundation/qy_resources.h"
#include "platform/gui/plat_qt_icon.h"

void QySetWindowIcon(QWidget* window, unsigned iconId) {
  if (window == nullptr) return;
  if (HICON icon = QyResources::LoadIconById(iconId)) window->setWindowIcon(plat::QtIcon(icon));
}
