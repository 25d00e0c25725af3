/*
 * Checks that a wait scope shows the wait cursor on the window thread, through nesting, and that
 * scopes on other threads leave it alone. The cursor is read back from QApplication's override
 * cursor.
 */
#include "app/gui/app_wait_cursor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <thread>

#include "foundation/qy_scoped_hook.h"
#include "foundation/qy_wait_cursor.h"

namespace {

bool WaitCursorShown() {
  const QCursor* cursor = QApplication::overrideCursor();
  return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
}

TEST(AppWaitCursor, ShownForAScopeOnTheWindowThreadOnly) {
  QyScopedHook service(&QySetWaitCursorService, AppWaitCursorService());
  ASSERT_FALSE(WaitCursorShown());
  {
    QyWaitCursorScope outer;
    EXPECT_TRUE(WaitCursorShown());
    {
      QyWaitCursorScope inner;
      EXPECT_TRUE(WaitCursorShown());
    }
    EXPECT_TRUE(WaitCursorShown());  // the outer wait goes on
    std::thread worker([] { QyWaitCursorScope onWorker; });
    worker.join();
    EXPECT_TRUE(WaitCursorShown());
  }
  EXPECT_FALSE(WaitCursorShown());
  // With no scope open on the window thread, a cursor left behind by the worker would show here.
  std::thread worker([] { QyWaitCursorScope onWorker; });
  worker.join();
  EXPECT_FALSE(WaitCursorShown());
}

}  // namespace
