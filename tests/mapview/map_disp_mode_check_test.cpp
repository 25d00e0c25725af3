// "DispModeCheck": single switches of the current display mode (the scale
// bar, the grid, the background layers) set or flipped by name, and the
// state rule that reads the first named one.
#include <gtest/gtest.h>

#include "layers/orv_disp_mode.h"
#include "map_command_fixture.h"
#include "mapview/map_state_query.h"

namespace {

// Puts a display mode into the fixture's project, so that commands and state queries work on the
// same switches as the checks.
class DispModeCheck : public MapCommandFixture {
 protected:
  DispModeCheck() { project.dispMode = &mode; }
  int Get(int offset) const { return mode.GetSwitches().Get(offset); }
  // Puts the command name in front, so tests pass the arguments alone. The 101 is merely a button
  // id to ask with.
  int State(std::vector<std::u16string> tokens) {
    tokens.insert(tokens.begin(), u"DispModeCheck");
    return query.QueryCommandState(101, tokens);
  }
  OrvDispMode mode;
  // Shares the view, shell and zoom commands with the executor, so a state read here reflects what
  // a command has just done.
  MapStateQuery query{view, shell, executor.ZoomCommands(), &records};
};

}  // namespace

TEST_F(DispModeCheck, WordsSetOrFlipTheNamedSwitches) {
  struct Case {
    std::vector<std::u16string> args;
    int scaleBarBefore, scaleBarAfter;
  } const cases[] = {
      {{u"on", u"ScaleBar"}, 0, 1},
      {{u"off", u"scalebar"}, 2, 0},          // names and words ignore case
      {{u"toggle", u"ScaleBar"}, 0, 1},
      {{u"TOGGLE", u"ScaleBar"}, 2, 0},       // any value but 0 flips to 0
      {{u"on", u"off", u"ScaleBar"}, 1, 0},   // the last word wins
      {{u"ScaleBar", u"on"}, 0, 1},           // in any order
      {{u"toggle", u"ScaleBar", u"ScaleBar"}, 0, 0},  // flipped twice
  };
  for (const Case& c : cases) {
    // Each case starts from its own value, so the cases do not depend on their order.
    mode.GetSwitches().Set(kDmScaleBar2, static_cast<uint8_t>(c.scaleBarBefore));
    const int redraws = view.redraws, changes = shell.modified;
    std::vector<std::u16string> command = {u"DispModeCheck"};
    command.insert(command.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(command_result::kDone, Run(command));
    EXPECT_EQ(c.scaleBarAfter, Get(kDmScaleBar2)) << c.args.size() << " args";
    // One redraw and one change per command, however many switches it names. The last case flips 0
    // to 1 and back to 0 and is still counted once.
    EXPECT_EQ(redraws + 1, view.redraws);
    EXPECT_EQ(changes + 1, shell.modified);
  }
  EXPECT_EQ(1, mode.IsModified());
}

// Compares the whole switch block, so a name that also wrote a neighbouring byte would be caught.
// The flips add up from one name to the next.
TEST_F(DispModeCheck, EachNameReachesItsSwitch) {
  const struct {
    const char16_t* name;
    int offset;
  } switches[] = {{u"Grid", kDmGrid}, {u"ScaleBar", kDmScaleBar2}, {u"D2Scale", kDmD2Scale},
                  {u"Wai", kDmWai},   {u"WaLine", kDmWaLine},      {u"BkPicture", kDmBkPicture}};
  for (const auto& s : switches) {
    // A copy taken before the command. The expected flip is made in it by hand, and every other
    // offset must match as it was.
    OrvDispModeSwitches before = mode.GetSwitches();
    before.Set(s.offset, before.Get(s.offset) != 0 ? 0 : 1);
    EXPECT_EQ(command_result::kDone, Run({u"DispModeCheck", u"toggle", s.name}));
    for (int i = 0; i < OrvDispModeSwitches::kSize; ++i) ASSERT_EQ(before.Get(i), Get(i)) << "offset " << i;
    EXPECT_EQ(Get(s.offset) != 0 ? command_state::kChecked : command_state::kUnchecked, State({s.name}));
  }
  // Several in one command.
  EXPECT_EQ(command_result::kDone, Run({u"DispModeCheck", u"on", u"Grid", u"ScaleBar"}));
  EXPECT_EQ(1, Get(kDmGrid));
  EXPECT_EQ(1, Get(kDmScaleBar2));
}

TEST_F(DispModeCheck, WithoutAWordOrASwitchNothingChanges) {
  EXPECT_EQ(command_result::kNotAvailableNow, Run({u"DispModeCheck", u"Grid"}));
  EXPECT_EQ(command_result::kNotAvailableNow, Run({u"DispModeCheck", u"on"}));
  // "Scale" is part of two known names but matches neither: names have to be given in full.
  EXPECT_EQ(command_result::kNotAvailableNow, Run({u"DispModeCheck", u"on", u"Scale"}));
  EXPECT_EQ(0, Get(kDmGrid));
  EXPECT_EQ(0, view.redraws);
  EXPECT_EQ(0, shell.modified);
  view.visible = false;
  // A valid command is refused as well while the view is hidden, and its state becomes disabled.
  EXPECT_EQ(command_result::kNotAvailableNow, Run({u"DispModeCheck", u"on", u"Grid"}));
  EXPECT_EQ(0, Get(kDmGrid));
  EXPECT_EQ(command_state::kDisabled, State({u"Grid"}));
  // The refusals come from the map commands themselves; none of them was passed on to the record
  // pane.
  EXPECT_TRUE(records.executed.empty());
}

// The state skips words such as "toggle" and looks at the first switch name. ScaleBar holds 2,
// which counts as checked like any value but 0. With Grid first the answer is unchecked although
// ScaleBar is on, and without a name it is disabled.
TEST_F(DispModeCheck, TheStateReadsTheFirstNamedSwitchAndChangesNothing) {
  mode.GetSwitches().Set(kDmScaleBar2, 2);
  EXPECT_EQ(command_state::kChecked, State({u"toggle", u"ScaleBar", u"Grid"}));
  EXPECT_EQ(command_state::kUnchecked, State({u"Grid", u"ScaleBar"}));
  EXPECT_EQ(command_state::kDisabled, State({u"toggle"}));
  EXPECT_EQ(2, Get(kDmScaleBar2));
  EXPECT_EQ(0, view.redraws);
}
