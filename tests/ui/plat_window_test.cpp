// The window base: posted and sent messages with their numbers and order,
// timers by id, mouse flags and the wheel in 120-unit steps; and the tool
// stack's modal loop over the Qt event loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <string>
#include <vector>

#include "platform/gui/plat_controls.h"
#include "platform/gui/plat_window.h"
#include "ui/gui/qy_track_qt_host.h"
#include "ui/qy_track.h"

namespace {

// Runs the window base on a real widget and writes down what reaches each handler as short texts,
// so that a test can compare content and order in one step. QWidget must stay the first base:
// bases are constructed in that order, and plat::Window is handed this widget in its constructor.
class JournalWindow : public QWidget, public plat::Window {
 public:
  JournalWindow() : plat::Window(this) {}
  std::vector<std::string> journal;
  std::vector<plat::UINT> timerIds;

 protected:
  plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override {
    // Numbers are written relative to WM_USER, so WM_USER + 5 with parameters 4 and 0 becomes
    // "5:4:0". The entry is made before the nested send below, which therefore shows up after the
    // message that caused it.
    journal.push_back(std::to_string(message - plat::WM_USER) + ":" + std::to_string(wParam) + ":" +
                      std::to_string(lParam));
    if (message == plat::WM_USER + 1) SendMessage(plat::WM_USER + 3, 0, 0);
    // Doubling wParam gives SendMessage a result that can be checked: 4 comes back as 8.
    return static_cast<plat::LRESULT>(wParam) * 2;
  }
  void OnTimer(plat::UINT id) override {
    timerIds.push_back(id);
    // Timer 7 ends itself from inside its own handler, which the window base has to allow; other
    // ids keep ticking.
    if (id == 7) KillTimer(7);
  }
  void OnLButtonDown(plat::UINT flags, QPoint point) override {
    journal.push_back("down:" + std::to_string(flags) + "@" + std::to_string(point.x()) + "," +
                      std::to_string(point.y()));
  }
  bool OnMouseWheel(plat::UINT flags, int delta, QPoint /*point*/) override {
    journal.push_back("wheel:" + std::to_string(flags) + ":" + std::to_string(delta));
    return true;
  }
  void OnSize(plat::UINT type, int cx, int cy) override {
    journal.push_back("size:" + std::to_string(type) + ":" + std::to_string(cx) + "x" + std::to_string(cy));
  }
  void OnDestroy() override { journal.push_back("destroy"); }
};

// Runs the event loop until the condition holds or a second has passed.
template <typename Condition>
bool RunUntil(Condition condition) {
  // The second bounds a test whose condition never comes true, and each pass handles events for at
  // most 20 ms. The condition is asked once more at the end, so one that came true in the last
  // pass still counts.
  QDeadlineTimer deadline(1000);
  while (!condition() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return condition();
}

TEST(PlatWindow, SentMessagesRunAtOncePostedOnesLaterInOrder) {
  JournalWindow window;
  window.PostMessage(plat::WM_USER + 1, 10, 11);
  window.PostMessage(plat::WM_USER + 2, 20, 21);
  EXPECT_EQ(window.SendMessage(plat::WM_USER + 5, 4, 0), 8);
  EXPECT_EQ(window.journal, std::vector<std::string>({"5:4:0"}));
  // Delivers only what is queued for this window. Message 1 sends message 3 from its handler, and
  // a sent message does not wait in the queue, so 3:0:0 comes before the already posted message 2.
  QCoreApplication::sendPostedEvents(&window);
  EXPECT_EQ(window.journal, std::vector<std::string>({"5:4:0", "1:10:11", "3:0:0", "2:20:21"}));
}

TEST(PlatWindow, TimersRunByIdUntilKilled) {
  JournalWindow window;
  // Id 0 is refused with 0, which is also why a successful call can answer with the id itself.
  EXPECT_EQ(window.SetTimer(0, 1), 0u);
  EXPECT_EQ(window.SetTimer(7, 0), 7u);
  EXPECT_EQ(window.SetTimer(9, 0), 9u);
  // Timer 7 can add only one entry, so four entries mean that timer 9 has ticked at least three
  // times. That leaves timer 7 time to run again if killing it had no effect.
  EXPECT_TRUE(RunUntil([&] { return window.timerIds.size() >= 4; }));
  EXPECT_EQ(std::count(window.timerIds.begin(), window.timerIds.end(), 7u), 1);
  EXPECT_FALSE(window.HasTimer(7));
  EXPECT_TRUE(window.KillTimer(9));
  EXPECT_FALSE(window.KillTimer(9));
}

TEST(PlatWindow, MouseButtonsCarryKeyFlags) {
  JournalWindow window;
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(4, 6), QPointF(4, 6), Qt::LeftButton, Qt::LeftButton,
                    Qt::ShiftModifier | Qt::ControlModifier);
  QApplication::sendEvent(&window, &press);
  // The flags add up as 1 + 4 + 8 = 13.
  EXPECT_EQ(window.journal, std::vector<std::string>({"down:13@4,6"}));  // MK_LBUTTON | MK_SHIFT | MK_CONTROL
}

TEST(PlatWindow, WheelArrivesInWholeNotches) {
  JournalWindow window;
  // Sends one vertical wheel movement in Qt's angle units, where 120 is one notch.
  auto wheel = [&](int delta) {
    QWheelEvent event(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&window, &event);
  };
  // Half a notch is kept back without a call. The second 60 completes 120 and makes the first
  // call; -360 is three whole notches, which arrive in one call and not in three.
  wheel(60);
  EXPECT_TRUE(window.journal.empty());
  wheel(60);
  wheel(-360);
  EXPECT_EQ(window.journal, std::vector<std::string>({"wheel:0:120", "wheel:0:-360"}));
}

TEST(PlatWindow, SizeAndDestroyReachTheirHandlers) {
  JournalWindow window;
  window.resize(120, 80);
  window.show();
  // The second call must not run OnDestroy again, hence the count of exactly one below. The object
  // itself outlives both calls, so its state can still be asked.
  window.DestroyWindow();
  window.DestroyWindow();
  ASSERT_FALSE(window.journal.empty());
  EXPECT_EQ(window.journal.front(), "size:0:120x80");
  EXPECT_EQ(std::count(window.journal.begin(), window.journal.end(), "destroy"), 1);
  EXPECT_TRUE(window.IsDestroyed());
}

// The Qt host: the loop waits in the event loop and returns when the tool
// leaves, and a function key pressed on the main window reaches the tool.
class KeyTool : public QyTrack {
 public:
  KeyTool() : QyTrack(0) {}
  int OnFunctionKey(int key) override {
    keys.push_back(key);
    return 0;
  }
  void StepBack() override { ++stepsBack; }
  std::vector<int> keys;
  int stepsBack = 0;
};

class CommandWindow : public QWidget, public plat::Window {
 public:
  CommandWindow() : plat::Window(this) {}
  std::vector<plat::WPARAM> commands;

 protected:
  plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM) override {
    if (message == plat::WM_COMMAND) commands.push_back(wParam);
    return 0;
  }
};

TEST(TrackQtHost, ModalLoopWaitsForTheToolAndRoutesKeys) {
  QyTrackResetChain();
  CommandWindow main;
  // The main window and the track host are global settings, and both objects here are locals. The
  // previous values are kept and put back at the end, or later tests would be left with pointers
  // to objects that are gone.
  QWidget* previousMain = plat::SetMainWindow(&main);
  QyTrackQtHost host;
  QyTrackHost* previousHost = QySetTrackHost(&host);
  auto* tool = new KeyTool;
  ASSERT_EQ(QyTrackPush(tool), 1);
  // QyTrackModalLoop blocks, so everything that happens during it is queued beforehand and runs
  // from inside the loop. The pop sits in a second zero timer, which gives the posted step back a
  // chance to reach the tool while it is still on the stack.
  QTimer::singleShot(0, &main, [&] {
    QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
    QApplication::sendEvent(&main, &f3);
    main.PostMessage(kQyTrackStepBackMessage, 1, 1);
    QTimer::singleShot(0, &main, [] { QyTrackPop(); });
  });
  QyTrackModalLoop(0);
  EXPECT_FALSE(QyTrackModalLoopRunning());
  EXPECT_EQ(QyTrackGetCurrent(), nullptr);
  // Keys reach the tool as virtual key codes: F1 is 112, so F3 is 114.
  EXPECT_EQ(tool->keys, std::vector<int>({114}));
  EXPECT_EQ(tool->stepsBack, 1);
  // The context menu of the main window ends every tool.
  QyTrackPush(new KeyTool);
  QyTrackPush(new QyTrack(3));
  QTimer::singleShot(0, &main, [&] {
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(3, 3), main.mapToGlobal(QPoint(3, 3)));
    QApplication::sendEvent(&main, &menu);
  });
  // With this flag the loop returns only when no tool is left, so the one context menu event has
  // to end both tools pushed above.
  QyTrackModalLoop(kQyTrackLoopUntilEmpty);
  EXPECT_EQ(QyTrackGetCurrent(), nullptr);
  QySetTrackHost(previousHost);
  plat::SetMainWindow(previousMain);
  QyTrackResetChain();
}

}  // namespace
