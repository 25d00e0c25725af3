// "DispCJ": the web-tile switch of the current display mode and the
// background's display options, through the executor and the state query.
#include <gtest/gtest.h>

#include "layers/orv_disp_mode.h"
#include "display_command_fixture.h"
#include "project/orv_web_tile_member.h"
#include "raster/orv_wai.h"

namespace {

class DispCJ : public DisplayCommandFixture {
 protected:
  // The base class gets the command name that State() asks about. The background object takes the
  // options that are not display mode switches.
  DispCJ() : DisplayCommandFixture(u"DispCJ") { project.webTile = &background; }
  int Value() const { return mode.GetSwitches().Get(kDmWebTileMode); }
  OrvWebTileMember background;
};

}  // namespace

// Without "-on", "-on30" or "-off" the value is toggled; with them the last one decides. From 20,
// "-off" and "-on" end at 20 again, and "-on30" followed by "-off" ends at 0.
TEST_F(DispCJ, ArgumentsSetTheWebTileValueInOrder) {
  struct Case {
    int before;
    std::vector<std::u16string> args;
    int after;
  } cases[] = {
      {0, {}, 20},                  // a toggle: off becomes 20
      {30, {}, 0},                  // any value but 0 becomes 0
      {20, {u"-on"}, 20},
      {0, {u"-ON30"}, 30},          // options ignore case
      {0, {u"-on30", u"-off"}, 0},  // the later of two contrary options wins
      {20, {u"-off", u"-on"}, 20},
      {0, {u"-Alpha"}, 20},         // -Alpha without its value changes nothing but the toggle
      {0, {u"whatever"}, 20},
  };
  for (const Case& c : cases) {
    mode.GetSwitches().Set(kDmWebTileMode, static_cast<uint8_t>(c.before));
    const int redraws = view.redraws, changes = shell.modified;
    // The lambda puts the command name in front of the case's arguments and is called on the spot.
    EXPECT_EQ(command_result::kDone, Run([&] {
                std::vector<std::u16string> command = {u"DispCJ"};
                command.insert(command.end(), c.args.begin(), c.args.end());
                return command;
              }()));
    EXPECT_EQ(c.after, Value()) << "from " << c.before << " with " << c.args.size() << " args";
    EXPECT_EQ(redraws + 1, view.redraws);
    EXPECT_EQ(changes + 1, shell.modified);
    EXPECT_EQ(1, mode.IsModified());
  }
  // Checked after the loop: "-Alpha" as the last argument found no value and left the blending at
  // 0.
  EXPECT_EQ(0, background.Alpha);
}

// Options apply from left to right, so "-NoMono" takes back the earlier "-Mono" while Fit, Alpha
// and GammaLevel keep what they were given.
TEST_F(DispCJ, OptionsReachTheBackground) {
  EXPECT_EQ(command_result::kDone,
            Run({u"DispCJ", u"-on", u"-Fit", u"-Mono", u"-Alpha", u"40", u"-gammaLevel", u"3", u"-NoMono"}));
  EXPECT_EQ(20, Value());
  EXPECT_EQ(1, background.Fit);
  EXPECT_EQ(0, background.Mono);
  EXPECT_EQ(40, background.Alpha);
  EXPECT_EQ(3, background.GammaLevel);
  // A value argument is taken and skipped, even when it reads as an option.
  EXPECT_EQ(command_result::kDone, Run({u"DispCJ", u"-on", u"-Alpha", u"-off"}));
  // Here "-off" was used up as the value of "-Alpha". The tiles therefore stay at 20, and as the
  // text is no number Alpha becomes 0 instead of 40.
  EXPECT_EQ(20, Value());
  EXPECT_EQ(0, background.Alpha);
  EXPECT_EQ(command_result::kDone, Run({u"DispCJ", u"-on", u"-NoFit"}));
  EXPECT_EQ(0, background.Fit);
}

// The state is checked for any value but 0, here 30. A hidden view and a view without a project
// both disable the command, and the value stays at 30 through the refusals.
TEST_F(DispCJ, StateFollowsTheValueAndNeedsAVisibleProject) {
  EXPECT_EQ(command_state::kUnchecked, State());
  Run({u"DispCJ", u"-on30"});
  EXPECT_EQ(command_state::kChecked, State());
  view.visible = false;
  EXPECT_EQ(command_state::kDisabled, State());
  EXPECT_EQ(command_result::kNotAvailableNow, Run({u"DispCJ"}));
  EXPECT_EQ(30, Value());
  view.visible = true;
  // The view is visible again at this point, so the missing project alone has to cause the
  // refusal.
  view.attached = false;
  EXPECT_EQ(command_state::kDisabled, State());
  EXPECT_EQ(command_result::kNotAvailableNow, Run({u"DispCJ", u"-on"}));
  EXPECT_TRUE(records.executed.empty());  // answered here, not handed to the record pane
}

// The fake window answers each menu with menuChoice, and 10001 is the id of the first item.
// Choosing it toggles as DispCJ does, 0 to 20 and 30 to 0, with a redraw but without marking the
// project changed.
TEST_F(DispCJ, TheBackgroundMenuSwitchesTheTilesWithoutMarkingTheProjectChanged) {
  window.menuChoice = 10001;
  EXPECT_EQ(command_result::kDone, Run({u"DispMenu"}, 207));
  ASSERT_EQ(1u, window.menus.size());
  ASSERT_EQ(1u, window.menus[0].size());
  EXPECT_EQ(u"地理院地図を背景に表示", window.menus[0][0].text);
  EXPECT_FALSE(window.menus[0][0].checked);
  EXPECT_EQ(207, window.menuCommandIds[0]);  // opened at the button of the command
  EXPECT_EQ(20, Value());
  EXPECT_EQ(1, view.redraws);
  EXPECT_EQ(0, shell.modified);

  mode.GetSwitches().Set(kDmWebTileMode, 30);
  EXPECT_EQ(command_result::kDone, Run({u"DispMenu"}));
  EXPECT_TRUE(window.menus[1][0].checked);
  EXPECT_EQ(0, Value());

  // A choice of 0 stands for a closed menu: the command is cancelled, and the redraw count stays
  // at the 2 of the choices above.
  window.menuChoice = 0;  // dismissed
  EXPECT_EQ(command_result::kCancelled, Run({u"DispMenu"}));
  EXPECT_EQ(0, Value());
  EXPECT_EQ(2, view.redraws);
}

namespace {

// "DispWai": the pre-imported background images of the current display mode.
class DispWai : public DisplayCommandFixture {
 protected:
  DispWai() : DisplayCommandFixture(u"DispWai") {
    project.wai = &wai;
    // The loop variable is a reference to the pointer, so the array itself is filled and tests can
    // reach the layers later.
    for (OrvWaiLayer*& layer : layers) {
      layer = new OrvWaiLayer;
      wai.AddLayer(layer);
    }
  }
  // Gives an image to the second layer alone. One image anywhere is enough to make the command
  // available, and the first layer stays empty on purpose.
  void LoadImage() {
    CoordBlock coord{};
    BITMAPINFOHEADER header{};
    header.biWidth = header.biHeight = 16;
    header.biBitCount = 24;
    ASSERT_GE(layers[1]->AddImageRecord(u"/site/WAI/Velunor/back.tif", coord, header, 0), 0);
  }
  int Wai() const { return mode.GetSwitches().Get(kDmWai); }
  OrvWai wai;
  OrvWaiLayer* layers[2] = {};
};

}  // namespace

// Both layers exist but hold no image. The command is then refused and disabled, and the
// background menu leaves out its image entry along with the separator.
TEST_F(DispWai, WithoutAnImageNothingSwitches) {
  mode.GetSwitches().Set(kDmWai, 0);
  EXPECT_EQ(command_result::kNotAvailableNow, Run({u"DispWai", u"-on"}));
  EXPECT_EQ(0, Wai());
  EXPECT_EQ(command_state::kDisabled, State());
  window.menuChoice = 0;
  Run({u"DispMenu"});
  ASSERT_EQ(1u, window.menus.size());
  EXPECT_EQ(1u, window.menus[0].size());  // the tiles alone
}

// The value after "-Alpha" or "-Multi" is a percentage turned into a byte and rounded down: 50 *
// 255 / 100 = 127.5 gives 127, and 30 gives 76.5 and so 76. Blend becomes 1 for "-Alpha" and 2 for
// "-Multi".
TEST_F(DispWai, ArgumentsSwitchTheImagesAndTheirBlending) {
  LoadImage();
  const struct {
    int before;
    std::vector<std::u16string> args;
    int after, blend, alpha;  // alpha -1: the layers keep theirs
  } cases[] = {
      {0, {}, 1, 0, -1},
      {1, {}, 0, 0, -1},
      {1, {u"-ON"}, 1, 0, -1},
      {1, {u"-off"}, 0, 0, -1},
      {0, {u"-on", u"-Alpha", u"50"}, 1, 1, 127},
      {0, {u"-Multi", u"30", u"-on"}, 1, 2, 76},
      {0, {u"-on", u"-Alpha"}, 1, 0, -1},  // no value, nothing applied
  };
  for (const auto& c : cases) {
    // The comma makes both assignments the body of the loop. 128 comes from none of the
    // percentages used, so an untouched layer can be recognised.
    for (OrvWaiLayer* layer : layers) layer->Blend = 0, layer->Alpha = 128;
    mode.GetSwitches().Set(kDmWai, static_cast<uint8_t>(c.before));
    std::vector<std::u16string> command = {u"DispWai"};
    command.insert(command.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(command_result::kDone, Run(command));
    EXPECT_EQ(c.after, Wai());
    // The state is 1 for checked and 0 for unchecked, the same numbers as the switch here.
    EXPECT_EQ(c.after, State());
    // Blending goes to both layers, including the one that has no image.
    for (OrvWaiLayer* layer : layers) {
      EXPECT_EQ(c.blend, layer->Blend);
      EXPECT_EQ(c.alpha < 0 ? 128 : c.alpha, layer->Alpha);
    }
  }
  // One change and one redraw for each of the seven cases, also where the switch already had the
  // wanted value.
  EXPECT_EQ(7, shell.modified);
  EXPECT_EQ(7, view.redraws);
}

// The separator has id 0 and takes no number, so the image entry at position 2 is 10002. As with
// the tiles, choosing it flips the switch, 0 to 1 and back, without marking the project changed.
TEST_F(DispWai, TheBackgroundMenuOffersTheImagesOnceThereAreAny) {
  LoadImage();
  mode.GetSwitches().Set(kDmWai, 0);
  window.menuChoice = 10002;
  EXPECT_EQ(command_result::kDone, Run({u"DispMenu"}));
  ASSERT_EQ(1u, window.menus.size());
  ASSERT_EQ(3u, window.menus[0].size());
  EXPECT_EQ(0, window.menus[0][1].id);  // a separator
  EXPECT_EQ(u"事前取り込み済画像を背景に表示", window.menus[0][2].text);
  EXPECT_FALSE(window.menus[0][2].checked);
  EXPECT_EQ(1, Wai());
  EXPECT_EQ(0, shell.modified);
  EXPECT_EQ(command_result::kDone, Run({u"DispMenu"}));
  EXPECT_TRUE(window.menus[1][2].checked);
  EXPECT_EQ(0, Wai());
}
