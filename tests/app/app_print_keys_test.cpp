// The snapshot keys: which snapshot each key and modifier set asks for, and
// which keys are swallowed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

#include <utility>
#include <vector>

#include "app/gui/app_print_keys.h"

namespace {

struct Recorded {
  std::vector<std::pair<int, int>> snapshots;
  int redraws = 0;
  int answer = 1;
};

// Sends the key press to a shown window, with the filter installed.
bool Press(Recorded& recorded, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false) {
  AppPrintKeyFilter filter(
      [&](int mode, int area) {
        recorded.snapshots.emplace_back(mode, area);
        return recorded.answer;
      },
      [&] { ++recorded.redraws; });
  QWidget window;
  window.resize(40, 30);
  window.show();
  window.winId();
  qApp->installEventFilter(&filter);
  QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
  bool accepted = false;
  // A widget that is not a window is not looked at.
  QApplication::sendEvent(&window, &press);
  EXPECT_TRUE(recorded.snapshots.empty() && recorded.redraws == 0);
  struct Catcher : QObject {
    bool swallowed = true;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::KeyPress) swallowed = false;
      return false;
    }
  } catcher;
  window.windowHandle()->installEventFilter(&catcher);
  QApplication::sendEvent(window.windowHandle(), &press);
  accepted = catcher.swallowed;
  qApp->removeEventFilter(&filter);
  return accepted;
}

}  // namespace

TEST(PrintKeys, KeysAndModifiersChooseModeAndArea) {
  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
    int answer;
    bool swallowed;
    std::vector<std::pair<int, int>> snapshots;
  } cases[] = {
      {Qt::Key_Print, Qt::NoModifier, 1, false, {}},  // left to the system
      {Qt::Key_Print, Qt::ShiftModifier, 1, true, {{0, 2}}},
      {Qt::Key_Print, Qt::AltModifier | Qt::ShiftModifier, 1, true, {{0, 3}}},
      {Qt::Key_Print, Qt::ControlModifier, 0, false, {{0, 1}}},
      {Qt::Key_Pause, Qt::NoModifier, 1, false, {}},
      {Qt::Key_Pause, Qt::ShiftModifier, 1, true, {{2, 2}}},
      {Qt::Key_Pause, Qt::ControlModifier, 0, false, {{2, 1}}},
      {Qt::Key_P, Qt::ControlModifier, 1, true, {{2, 1}}},
      {Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier, 1, true, {{2, 2}}},
      {Qt::Key_P, Qt::ControlModifier | Qt::AltModifier, 1, true, {{2, 3}}},
      {Qt::Key_P, Qt::NoModifier, 1, false, {}},
      {Qt::Key_F10, Qt::NoModifier, 1, false, {}},
  };
  for (const auto& c : cases) {
    Recorded recorded;
    recorded.answer = c.answer;
    EXPECT_EQ(Press(recorded, c.key, c.modifiers), c.swallowed) << c.key << " " << c.modifiers;
    EXPECT_EQ(recorded.snapshots, c.snapshots) << c.key << " " << c.modifiers;
  }
}

TEST(PrintKeys, F5RedrawsOnceAndNotWithAlt) {
  Recorded first, repeated, alt;
  EXPECT_TRUE(Press(first, Qt::Key_F5, Qt::NoModifier));
  EXPECT_EQ(first.redraws, 1);
  EXPECT_FALSE(Press(repeated, Qt::Key_F5, Qt::NoModifier, true));
  EXPECT_EQ(repeated.redraws, 0);
  EXPECT_FALSE(Press(alt, Qt::Key_F5, Qt::AltModifier));
  EXPECT_EQ(alt.redraws, 0);
}
