// The Escape-key query and the busy input pump of long work: Escape recorded
// as down and as pressed since the last query, input to ordinary windows
// dropped while the pump runs but delivered to the windows that ask for it,
// painting and other events going on, and nothing pumped off the GUI thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QWidget>
#include <thread>

#include "platform/plat_input_pump.h"

namespace {

class CountingWidget : public QWidget {
 public:
  int presses = 0, doubleClicks = 0, keys = 0, custom = 0, paints = 0, timers = 0;

 protected:
  void mousePressEvent(QMouseEvent*) override { ++presses; }
  void mouseDoubleClickEvent(QMouseEvent*) override { ++doubleClicks; }
  void keyPressEvent(QKeyEvent*) override { ++keys; }
  void paintEvent(QPaintEvent*) override { ++paints; }
  void timerEvent(QTimerEvent*) override { ++timers; }
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) ++custom;
    return QWidget::event(e);
  }
};

void PostMouse(QWidget* widget, QEvent::Type type) {
  QCoreApplication::postEvent(widget, new QMouseEvent(type, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                                                      Qt::LeftButton, Qt::NoModifier));
}

void SendKey(QWidget* widget, QEvent::Type type, int key) {
  QKeyEvent event(type, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

TEST(InputPump, EscapeIsDownUntilReleasedAndPressedOncePerQuery) {
  plat::InstallInputTracker();
  CountingWidget widget;
  while (plat::PollEscapeKey() != 0) SendKey(&widget, QEvent::KeyRelease, Qt::Key_Escape);
  SendKey(&widget, QEvent::KeyPress, Qt::Key_Escape);
  EXPECT_EQ(plat::PollEscapeKey(), plat::kKeyDown | plat::kKeyPressedSinceLast);
  EXPECT_EQ(plat::PollEscapeKey(), plat::kKeyDown);
  SendKey(&widget, QEvent::KeyRelease, Qt::Key_Escape);
  EXPECT_EQ(plat::PollEscapeKey(), 0);
  // A press and release between two queries is still seen once.
  SendKey(&widget, QEvent::KeyPress, Qt::Key_Escape);
  SendKey(&widget, QEvent::KeyRelease, Qt::Key_Escape);
  EXPECT_EQ(plat::PollEscapeKey(), plat::kKeyPressedSinceLast);
  EXPECT_EQ(plat::PollEscapeKey(), 0);
  // Other keys are no Escape; outside the pump the widget gets its keys.
  SendKey(&widget, QEvent::KeyPress, Qt::Key_A);
  EXPECT_EQ(plat::PollEscapeKey(), 0);
  EXPECT_EQ(widget.keys, 3);
}

// A dialog or menu that closes on Escape is gone before the key comes up:
// its release never arrives. The key is then no longer down, so that the
// next long operation does not take the old press as a cancel; a press in
// a window that stays open is still down until its release.
TEST(InputPump, EscapeOfAWindowThatClosedIsNoLongerDown) {
  plat::InstallInputTracker();
  CountingWidget stays, closes;
  for (CountingWidget* w : {&stays, &closes}) {
    w->resize(40, 40);
    w->show();
  }
  QCoreApplication::processEvents();
  ASSERT_NE(closes.windowHandle(), nullptr);
  while (plat::PollEscapeKey() != 0) SendKey(&stays, QEvent::KeyRelease, Qt::Key_Escape);

  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(closes.windowHandle(), &press);
  closes.hide();
  EXPECT_EQ(plat::PollEscapeKey(), plat::kKeyPressedSinceLast);
  EXPECT_EQ(plat::PollEscapeKey(), 0);

  QApplication::sendEvent(stays.windowHandle(), &press);
  EXPECT_EQ(plat::PollEscapeKey(), plat::kKeyDown | plat::kKeyPressedSinceLast);
  EXPECT_EQ(plat::PollEscapeKey(), plat::kKeyDown);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(stays.windowHandle(), &release);
  EXPECT_EQ(plat::PollEscapeKey(), 0);
}

TEST(InputPump, WhilePumpingOnlyTheWindowsThatAskGetTheirInput) {
  CountingWidget ordinary, button, view;
  button.setProperty("velunorBusyInput", true);
  view.setProperty("velunorBusyDoubleClick", true);
  for (CountingWidget* w : {&ordinary, &button, &view}) {
    PostMouse(w, QEvent::MouseButtonPress);
    PostMouse(w, QEvent::MouseButtonDblClick);
    QCoreApplication::postEvent(w, new QEvent(QEvent::User));
  }
  plat::PeekInputQueue();
  EXPECT_FALSE(plat::IsPumpingBusyInput());
  EXPECT_EQ(ordinary.presses + ordinary.doubleClicks, 0);
  EXPECT_EQ(button.presses, 1);
  EXPECT_EQ(button.doubleClicks, 1);
  EXPECT_EQ(view.presses, 0);
  EXPECT_EQ(view.doubleClicks, 1);
  // Events that are no input go on for every window.
  EXPECT_EQ(ordinary.custom, 1);
  EXPECT_EQ(button.custom, 1);
  EXPECT_EQ(view.custom, 1);
  // The ordinary loop delivers input again.
  PostMouse(&ordinary, QEvent::MouseButtonPress);
  QCoreApplication::processEvents();
  EXPECT_EQ(ordinary.presses, 1);
}

// A button pressed just before busy work starts pumping: its release,
// arriving during the pump, is neither lost (the click would need a second
// one) nor run inside the work; it ends the click in the ordinary loop. A
// release without a press of its own before the pump is dropped.
TEST(InputPump, AReleaseOfAPressBeforeThePumpEndsItsClickAfterwards) {
  QPushButton button(QStringLiteral("登録"));
  button.resize(80, 30);
  button.show();
  CountingWidget other;
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
  plat::InstallInputTracker();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(&button, &press);
  ASSERT_TRUE(button.isDown());
  QCoreApplication::postEvent(&button, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5),
                                                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
  PostMouse(&other, QEvent::MouseButtonRelease);
  PostMouse(&other, QEvent::MouseButtonPress);
  plat::PeekInputQueue();
  EXPECT_EQ(clicks, 0) << "the click ran inside the busy work";
  QCoreApplication::processEvents();
  EXPECT_EQ(clicks, 1) << "the click was lost";
  EXPECT_FALSE(button.isDown());
  EXPECT_EQ(other.presses, 0);
  // The next click is an ordinary one.
  QApplication::sendEvent(&button, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(&button, &release);
  EXPECT_EQ(clicks, 2);
}

// The pumping work may be painting a window: other windows' painting waits
// for the ordinary loop, and so do their timers; the cancel button paints.
TEST(InputPump, PaintingAndTimersOfOtherWindowsWaitForTheOrdinaryLoop) {
  CountingWidget ordinary, button;
  button.setProperty("velunorBusyInput", true);
  for (CountingWidget* w : {&ordinary, &button}) {
    w->resize(50, 50);
    w->show();
  }
  QCoreApplication::processEvents();
  ordinary.paints = button.paints = 0;
  ordinary.update();
  button.update();
  QCoreApplication::postEvent(&ordinary, new QEvent(QEvent::UpdateRequest));
  plat::PeekInputQueue();
  EXPECT_EQ(ordinary.paints, 0);
  EXPECT_GE(button.paints, 1);
  QCoreApplication::processEvents();
  EXPECT_GE(ordinary.paints, 1);
  // A timer event that arrives while pumping is held back.
  QCoreApplication::postEvent(&ordinary, new QTimerEvent(1));
  plat::PeekInputQueue();
  EXPECT_EQ(ordinary.timers, 0);
}

// The X server's exposure of a window reaches it first as a paint event of
// its window: held back while pumping, it stays unaccepted, so that Qt goes
// on to send the exposure (which the window repaints from later) instead of
// taking the exposure as handled.
TEST(InputPump, AnExposureWhilePumpingIsLeftForTheWindowToRepaint) {
  CountingWidget widget;
  widget.resize(50, 50);
  widget.show();
  QCoreApplication::processEvents();
  ASSERT_NE(widget.windowHandle(), nullptr);
  bool accepted = true;
  QTimer::singleShot(0, [&] {
    QPaintEvent exposure(QRect(0, 0, 50, 50));
    QCoreApplication::sendEvent(widget.windowHandle(), &exposure);
    accepted = exposure.isAccepted();
  });
  plat::PeekInputQueue();
  EXPECT_FALSE(accepted);
  // A paint event of the widget itself comes back as an update of it.
  widget.paints = 0;
  QCoreApplication::postEvent(&widget, new QPaintEvent(QRect(0, 0, 10, 10)));
  plat::PeekInputQueue();
  EXPECT_EQ(widget.paints, 0);
  for (int i = 0; i < 5 && widget.paints == 0; ++i) QCoreApplication::processEvents();
  EXPECT_GE(widget.paints, 1);
}

// A widget that asks for one more update of a corner while it paints.
class RepaintingWidget : public QWidget {
 public:
  int paints = 0;
  bool again = true;

 protected:
  void paintEvent(QPaintEvent*) override {
    ++paints;
    if (again) {
      again = false;
      update(QRect(0, 0, 5, 5));
    }
  }
};

TEST(InputPump, AnUpdateAskedWhilePaintingIsHeldBackAndStillHappens) {
  RepaintingWidget widget;
  widget.resize(40, 40);
  widget.show();
  QCoreApplication::processEvents();
  widget.paints = 0;
  widget.again = true;
  widget.repaint();  // asks for the later update while it paints
  ASSERT_EQ(widget.paints, 1);
  plat::PeekInputQueue();  // holds the later update back
  EXPECT_EQ(widget.paints, 1);
  for (int i = 0; i < 5 && widget.paints < 2; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(widget.paints, 2);
}

TEST(InputPump, AChildOfAWindowThatAsksTakesItsInputToo) {
  CountingWidget parent;
  parent.setProperty("velunorBusyInput", true);
  auto* child = new CountingWidget;
  child->setParent(&parent);
  PostMouse(child, QEvent::MouseButtonPress);
  plat::PeekInputQueue();
  EXPECT_EQ(child->presses, 1);
}

TEST(InputPump, OtherThreadsReadTheStateWithoutPumping) {
  CountingWidget widget;
  QCoreApplication::postEvent(&widget, new QEvent(QEvent::User));
  int state = -1;
  std::thread worker([&] {
    plat::PeekInputQueue();
    state = plat::PollEscapeKey();
  });
  worker.join();
  EXPECT_EQ(state, 0);
  EXPECT_EQ(widget.custom, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(widget.custom, 1);
}

}  // namespace
