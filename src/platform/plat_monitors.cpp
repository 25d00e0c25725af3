#include "platform/plat_monitors.h"

#include <QGuiApplication>
#include <QScreen>

namespace plat {

std::vector<RECT> GetMonitorRects() {
  std::vector<RECT> monitors;
  if (!QGuiApplication::instance()) return monitors;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->geometry();
    monitors.push_back(RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()});
  }
  return monitors;
}

}  // namespace plat
