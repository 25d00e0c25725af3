// The snapshot keys' application event filter.
#include "app/gui/app_print_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "app/gui/app_snapshot_print.h"
#include "app/velunor_app.h"
#include "ui/qy_track.h"

namespace {

constexpr int kModeClipboard = 0;
constexpr int kModeChildPrint = 2;

// Every top-level widget of the program, repainted with its children.
void RedrawAll() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible()) window->update(), window->repaint();
  for (QWidget* widget : QApplication::allWidgets())
    if (widget->isVisible()) widget->update();
}

}  // namespace

int SnapshotAreaOfModifiers(bool alt, bool shift, bool control) {
  if (alt) return 3;
  if (shift) return 2;
  if (control) return 1;
  return 0;
}

AppPrintKeyFilter::AppPrintKeyFilter(Snapshot snapshot, std::function<void()> redraw, Help help)
    : snapshot_(snapshot ? std::move(snapshot) : Snapshot(&PrintSnapshotImage)),
      redraw_(redraw ? std::move(redraw) : std::function<void()>(&RedrawAll)),
      help_(help ? std::move(help) : Help([] { return GetVelunorApp().OpenHelpDocument(); })) {}

bool AppPrintKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  // A key reaches the program's window first and its widgets after; it is
  // looked at once, at the window.
  if (event->type() != QEvent::KeyPress || watched == nullptr || !watched->isWindowType())
    return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const Qt::KeyboardModifiers held = key->modifiers();
  // The function keys go to the current map tool first; a tool that takes
  // one swallows it. The tool stack's own loop offers them itself.
  if (key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F12 && !QyTrackModalLoopRunning() &&
      QyTrackOfferFunctionKey(kQyVkF1 + (key->key() - Qt::Key_F1)))
    return true;
  const int area = SnapshotAreaOfModifiers(held & Qt::AltModifier, held & Qt::ShiftModifier,
                                           held & Qt::ControlModifier);
  switch (key->key()) {
    case Qt::Key_F1:
      if (key->isAutoRepeat() || held != Qt::NoModifier) return false;
      return help_() != 0;
    case Qt::Key_F5:
      if (key->isAutoRepeat() || (held & Qt::AltModifier)) return false;
      redraw_();
      return true;
    case Qt::Key_Print:
    case Qt::Key_SysReq:
      return area != 0 && snapshot_(kModeClipboard, area) != 0;
    case Qt::Key_Pause:
      return area != 0 && snapshot_(kModeChildPrint, area) != 0;
    case Qt::Key_P:
      if (!(held & Qt::ControlModifier)) return false;
      return snapshot_(kModeChildPrint, area) != 0;
    default:
      return false;
  }
}
