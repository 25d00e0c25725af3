#include "platform/plat_screen_dpi.h"

#include <QGuiApplication>
#include <QScreen>

namespace plat {

int ReadScreenDpi() {
  if (qGuiApp == nullptr) return 96;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return 96;
  const int dpi = static_cast<int>(screen->logicalDotsPerInchX() + 0.5);
  return dpi > 0 ? dpi : 96;
}

}  // namespace plat
