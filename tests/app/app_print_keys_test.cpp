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
#include "ui/qy_track.h"

namespace {

struct Recorded {
  std::vector<std::pair<int, int>> snapshots;
  int redraws = 0;
  int answer = 1;
  int helps = 0;
  int helpAnswer = 1;
};

// The filter with its event hook open to the test.
struct OpenFilter : AppPrintKeyFilter {
  using AppPrintKeyFilter::AppPrintKeyFilter;
  using AppPrintKeyFilter::eventFilter;
};

// Hands the key press to the filter as the program's window receives it;
// true when the filter swallowed it. The same press at a widget that is no
// window is not looked at.
bool Press(Recorded& recorded, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false) {
  OpenFilter filter(
      [&](int mode, int area) {
        recorded.snapshots.emplace_back(mode, area);
        return recorded.answer;
      },
      [&] { ++recorded.redraws; },
      [&] {
        ++recorded.helps;
        return recorded.helpAnswer;
      });
  QWidget widget;
  QWindow window;
  QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
  EXPECT_FALSE(filter.eventFilter(&widget, &press));
  EXPECT_TRUE(recorded.snapshots.empty() && recorded.redraws == 0 && recorded.helps == 0);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  EXPECT_FALSE(filter.eventFilter(&window, &release));
  return filter.eventFilter(&window, &press);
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

TEST(PrintKeys, F1OpensTheManualAndIsSwallowedWhenItOpened) {
  Recorded opened, missing, shifted, repeated;
  EXPECT_TRUE(Press(opened, Qt::Key_F1, Qt::NoModifier));
  EXPECT_EQ(opened.helps, 1);
  missing.helpAnswer = 0;  // no manual: the key goes on to the window
  EXPECT_FALSE(Press(missing, Qt::Key_F1, Qt::NoModifier));
  EXPECT_EQ(missing.helps, 1);
  EXPECT_FALSE(Press(shifted, Qt::Key_F1, Qt::ShiftModifier));
  EXPECT_FALSE(Press(repeated, Qt::Key_F1, Qt::NoModifier, true));
  EXPECT_EQ(shifted.helps + repeated.helps, 0);
  EXPECT_TRUE(opened.snapshots.empty() && opened.redraws == 0);
}

namespace {

// A map tool that takes the keys it is told to and remembers every offer.
struct KeyTool : QyTrack {
  KeyTool(int taken) : QyTrack(0), taken(taken) {}
  int OnFunctionKey(int virtualKey) override {
    offered.push_back(virtualKey);
    return virtualKey == taken ? 1 : 0;
  }
  int taken;
  std::vector<int> offered;
};

}  // namespace

TEST(PrintKeys, FunctionKeysGoToTheCurrentToolFirst) {
  const struct {
    int key;
    bool withTool;
    bool swallowed;
    std::vector<int> offered;
    int redraws;
  } cases[] = {
      {Qt::Key_F2, true, true, {kQyVkF1 + 1}, 0},    // taken by the tool
      {Qt::Key_F3, true, false, {kQyVkF1 + 2}, 0},   // offered, not taken: goes on
      {Qt::Key_F5, true, true, {kQyVkF5}, 1},        // not taken: redraws as before
      {Qt::Key_F12, true, false, {kQyVkF12}, 0},
      {Qt::Key_F2, false, false, {}, 0},             // no tool: nothing takes it
      {Qt::Key_A, true, false, {}, 0},               // no function key: not offered
  };
  for (const auto& c : cases) {
    QyTrackResetChain();
    auto* tool = new KeyTool(kQyVkF1 + 1);
    if (c.withTool) ASSERT_EQ(QyTrackPush(tool), 1);
    Recorded recorded;
    EXPECT_EQ(Press(recorded, c.key, Qt::NoModifier), c.swallowed) << c.key;
    EXPECT_EQ(tool->offered, c.offered) << c.key;
    EXPECT_EQ(recorded.redraws, c.redraws) << c.key;
    QyTrackResetChain();
    delete tool;
  }
}
