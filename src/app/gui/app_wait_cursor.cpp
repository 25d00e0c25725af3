#include "app/gui/app_wait_cursor.h"

#include <QApplication>
#include <QThread>

#include "foundation/qy_wait_cursor.h"

namespace {

thread_local int t_shown = 0;

bool OnWindowThread() { return qApp != nullptr && QThread::currentThread() == qApp->thread(); }

void BeginWait() {
  if (!OnWindowThread()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ++t_shown;
}

void EndWait() {
  if (!OnWindowThread() || t_shown == 0) return;
  --t_shown;
  QApplication::restoreOverrideCursor();
}

}  // namespace

QyWaitCursorService AppWaitCursorService() { return {&BeginWait, &EndWait}; }
