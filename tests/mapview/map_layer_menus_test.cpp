// The layer display menu and the staff choice through the map executor.
#include "mapview/map_layer_menus.h"

#include <gtest/gtest.h>

#include "map_command_fixture.h"
#include "mapview/map_status_panes.h"

namespace {

// Keeps the pane texts in call order, while colour holds just the value of the latest call. The
// two getters give neutral answers, so what a test finds in texts came in through SetPaneText.
struct RecordingPanes : MapStatusPanes {
  void SetPaneText(int pane, const std::u16string& text, uint32_t colorRef) override {
    texts.push_back({pane, text});
    colour = colorRef;
  }
  int GetCurrentStaffId() override { return 0; }
  std::u16string GetCurrentSurveyLayerTitle() override { return {}; }
  std::vector<std::pair<int, std::u16string>> texts;
  uint32_t colour = 0;
};

class MapLayerMenusTest : public MapCommandFixture {
 protected:
  // The ids 0, 2 and 3 leave a gap on purpose of the checks: menu ids count list positions from
  // 10000, so the layer with id 3 must appear as 10002, not 10003. The two flags are shown and
  // current; the middle layer is the current one.
  MapLayerMenusTest() {
    project.layers = {{0, u"道路", true, false}, {2, u"街区現況調査", true, true}, {3, u"背景", false, false}};
    project.staff = {{901, u"調査員名1"}, {902, u"調査員名2"}};
  }
  std::vector<bool> Shown() const {
    std::vector<bool> shown;
    for (const MapLayerChoice& layer : project.layers) shown.push_back(layer.shown);
    return shown;
  }
};

TEST_F(MapLayerMenusTest, TheMenuListsTheLayersWithTheirMarksAndTheCurrentOneGreyed) {
  // The scripted answer picks the first entry. The recorded menu holds the state from before that
  // choice, so 道路 is still checked in items although Shown() reports it hidden afterwards.
  window.cursorChoices = {10000};
  EXPECT_EQ(Run({u"LayerDisp"}), 1);
  ASSERT_EQ(window.menus.size(), 1u);
  const std::vector<MapMenuItem>& items = window.menus[0];
  ASSERT_EQ(items.size(), 3u);
  const struct {
    int id;
    const char16_t* text;
    bool checked, greyed;
  } expected[] = {{10000, u"道路", true, false}, {10001, u"街区現況調査", true, true}, {10002, u"背景", false, false}};
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].id, expected[i].id);
    EXPECT_EQ(items[i].text, expected[i].text);
    EXPECT_EQ(items[i].checked, expected[i].checked) << i;
    EXPECT_EQ(items[i].greyed, expected[i].greyed) << i;
  }
  // Choosing a shown layer hides it: {true, true, false} becomes {false, true, false}, with one
  // modification and one redraw for the one change.
  EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(shell.modified, 1);
  EXPECT_EQ(view.redraws, 1);
}

TEST_F(MapLayerMenusTest, ChoicesAsATable) {
  const struct {
    const char* name;
    std::vector<std::u16string> command;
    std::vector<int> choices;
    int discard;  // the record pane's answer about unsaved input
    std::vector<bool> shown;
    // How often the menu opened. With -multi it opens again after each choice until 10999 or a
    // dismissal: choices 10000, 10002 and 10999 give three menus. With 10000 alone the script runs
    // out at the second menu, which counts as dismissed, hence two.
    size_t menus;
  } cases[] = {
      {"the hidden layer shown", {u"LayerDisp"}, {10002}, 1, {true, true, true}, 1},
      {"the current layer left alone", {u"LayerDisp"}, {10001}, 1, {true, true, false}, 1},
      {"dismissed", {u"LayerDisp"}, {}, 1, {true, true, false}, 1},
      {"unsaved input kept", {u"LayerDisp"}, {10000}, 0, {true, true, false}, 1},
      {"-multi: two in a row, then 終了", {u"LayerDisp", u"-MULTI"}, {10000, 10002, 10999}, 1, {false, true, true}, 3},
      {"-multi: dismissed", {u"LayerDisp", u"-multi"}, {10000}, 1, {false, true, false}, 2},
  };
  for (const auto& c : cases) {
    // A case changes the shown flags in place, so the layers are set afresh; otherwise a layer
    // hidden by one case would be shown again by the next. The menus are cleared too, because they
    // are counted per case.
    project.layers = {{0, u"道路", true, false}, {2, u"街区現況調査", true, true}, {3, u"背景", false, false}};
    window.menus.clear();
    window.cursorChoices = c.choices;
    records.discardAnswer = c.discard;
    EXPECT_EQ(Run(c.command), 1) << c.name;
    EXPECT_EQ(Shown(), c.shown) << c.name;
    EXPECT_EQ(window.menus.size(), c.menus) << c.name;
    // A second token means -multi here, and that form alone is checked for the closing entry 10999
    // at the end. The assertion comes first because back() on an empty vector is undefined.
    if (c.command.size() > 1) {
      ASSERT_FALSE(window.menus.empty());
      EXPECT_EQ(window.menus[0].back().id, 10999) << c.name;
      EXPECT_EQ(window.menus[0].back().text, u"終  了") << c.name;
    }
  }
}

TEST_F(MapLayerMenusTest, ASingleLayerOrNoProjectOpensNothing) {
  // One layer leaves nothing to choose, yet the command still counts as done and returns 1. A
  // detached view is a different result, -3.
  project.layers.resize(1);
  EXPECT_EQ(Run({u"LayerDisp"}), 1);
  EXPECT_TRUE(window.menus.empty());
  view.attached = false;
  EXPECT_EQ(Run({u"LayerDisp"}), -3);
}

TEST_F(MapLayerMenusTest, TheChosenStaffMemberBecomesCurrentAndIsNamedInTheStatusBar) {
  RecordingPanes panes;
  // Installing the panes hands back the earlier ones. They are put back at the end because panes
  // is a local object and the registered pointer must not outlive it.
  MapStatusPanes* previous = SetMapStatusPanes(&panes);
  shell.staffId = 902;
  // One scripted choice serves the first run only. The second StaffChange finds none left, which
  // acts as a dismissal and returns 9 with staff 901 still current.
  window.cursorChoices = {10000};
  EXPECT_EQ(Run({u"StaffChange"}), 1);
  ASSERT_EQ(window.menus.size(), 1u);
  ASSERT_EQ(window.menus[0].size(), 2u);
  // The marks date from the moment the menu opened, when 902 was current; the switch to 901
  // follows the choice.
  EXPECT_FALSE(window.menus[0][0].checked);
  EXPECT_TRUE(window.menus[0][1].checked);  // the current member
  EXPECT_EQ(shell.staffId, 901);
  ASSERT_EQ(panes.texts.size(), 1u);
  EXPECT_EQ(panes.texts[0], (std::pair<int, std::u16string>{kPaneStaff, u"調査員名1"}));
  EXPECT_EQ(panes.colour, kPaneNavy);
  // Dismissed: nothing changes; without staff: -1.
  EXPECT_EQ(Run({u"StaffChange"}), 9);
  EXPECT_EQ(shell.staffId, 901);
  project.staff.clear();
  EXPECT_EQ(Run({u"StaffChange"}), -1);
  SetMapStatusPanes(previous);
}

}  // namespace

#include "layers/orv_layer.h"
#include "platform/plat_utf8.h"

namespace {

// Survey layers of the shell, the second one current.
class SurveyLayerMenus : public MapCommandFixture {
 protected:
  // The fixture's layers own the objects and the shell holds raw pointers to them, so both lists
  // are rebuilt together. The index is set to 1 whatever the count; with a single layer it
  // therefore lies past the list and currentLayer is null.
  void MakeSurveyLayers(int count) {
    layers.clear();
    shell.surveyLayers.clear();
    for (int i = 0; i < count; ++i) {
      layers.push_back(std::make_unique<OrvLayer>());
      layers.back()->SetTitle((u"調査" + plat::FromUtf8(std::to_string(i + 1))).c_str());
      layers.back()->SetStatus(1);
      shell.surveyLayers.push_back(layers.back().get());
    }
    shell.surveyIndex = 1;
    project.currentLayer = layers.size() > 1 ? layers[1].get() : nullptr;
  }
  std::vector<std::unique_ptr<OrvLayer>> layers;
};

TEST_F(SurveyLayerMenus, SurveyDispSwitchesSurveyLayersButNotTheCurrentOne) {
  MakeSurveyLayers(3);
  // Entry 10002 hides the third layer, 10001 is the current one and changes nothing, 10000 hides
  // the first, and 10999 ends the loop. That makes four menus but two modifications.
  window.cursorChoices = {10002, 10001, 10000, 10999};
  EXPECT_EQ(Run({u"SurveyDisp", u"-MULTI"}), 1);
  ASSERT_EQ(window.menus.size(), 4u);
  const std::vector<MapMenuItem>& items = window.menus[0];
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[1].text, u"調査2");
  EXPECT_TRUE(items[1].checked && items[1].greyed);
  EXPECT_EQ(items[4].text, u"終  了");
  EXPECT_EQ(layers[0]->GetStatus(), 0);
  EXPECT_EQ(layers[1]->GetStatus(), 1);
  EXPECT_EQ(layers[2]->GetStatus(), 0);
  EXPECT_FALSE(window.menus[1][2].checked);  // the menu opened again with the change
  EXPECT_EQ(shell.modified, 2);
  MakeSurveyLayers(1);
  window.menus.clear();
  EXPECT_EQ(Run({u"SurveyDisp"}), 1);
  EXPECT_TRUE(window.menus.empty());
}

TEST_F(SurveyLayerMenus, SurveyChangeUsesAMenuUpToTenLayersThenTheListDialog) {
  struct Case {
    int layers;
    int menuChoice, listChoice;
    int discard;
    int indexAfter;
  };
  const Case cases[] = {
      {1, 0, -1, 1, 1},       // a single layer: nothing opens
      {2, 10000, -1, 1, 0},   // the menu, first entry
      {10, 10009, -1, 1, 9},  // ten still by menu
      {10, 10001, -1, 1, 1},  // the current one: nothing changes
      {10, 0, -1, 1, 1},      // dismissed
      {11, 0, 10, 1, 10},     // eleven: the dialog
      {11, 0, -1, 1, 1},      // dialog cancelled
      {11, 0, 3, 0, 1},       // the record pane keeps its input
  };
  for (const Case& c : cases) {
    MakeSurveyLayers(c.layers);
    window.menus.clear();
    shell.listDialogs.clear();
    view.currentLayerIds.clear();
    // A choice of 0 matches no menu entry and stands for a dismissal, as -1 does for the list
    // dialog. Each case sets both answers, and the layer count decides which one is used.
    window.cursorChoices = {c.menuChoice};
    shell.listChoice = c.listChoice;
    records.discardAnswer = c.discard;
    // The shell's reload counter runs on through the cases, so the check below compares the
    // difference instead of the total.
    const int reloads = shell.surveyReloads;
    EXPECT_EQ(Run({u"SurveyChange"}), 1);
    EXPECT_EQ(shell.surveyIndex, c.indexAfter) << c.layers << " " << c.menuChoice;
    EXPECT_EQ(window.menus.size(), c.layers >= 2 && c.layers <= 10 ? 1u : 0u);
    ASSERT_EQ(shell.listDialogs.size(), c.layers > 10 ? 1u : 0u);
    if (c.layers > 10) {
      EXPECT_EQ(shell.listDialogs[0].title, u"調査対象レイヤー選択");
      EXPECT_EQ(shell.listDialogs[0].current, 1);
    }
    if (c.layers >= 2 && c.layers <= 10) EXPECT_TRUE(window.menus[0][1].checked);
    const bool changed = c.indexAfter != 1;
    EXPECT_EQ(shell.surveyReloads - reloads, changed ? 1 : 0);
    EXPECT_EQ(view.currentLayerIds.size(), changed ? 1u : 0u);
    // The view is given the layer's object id, not its position in the list, so the expected value
    // is looked up through the index.
    if (changed) EXPECT_EQ(view.currentLayerIds[0], layers[static_cast<size_t>(c.indexAfter)]->GetObjectId());
  }
}

// The switch the status bar's survey-layer pane also uses: a new index
// fills the record pane and the record views and makes the layer current,
// once the record pane lets go of its record.
TEST_F(SurveyLayerMenus, SwitchingTheSurveyLayerAsksTheRecordPaneFirst) {
  struct Case {
    int index;
    int discard;
    bool switched;
  };
  const Case cases[] = {
      {2, 1, true},    // another layer
      {0, 1, true},    // the first one
      {1, 1, false},   // the current one
      {3, 1, false},   // past the list
      {-1, 1, false},  // before it
      {2, 0, false},   // the record pane keeps its input
  };
  for (const Case& c : cases) {
    MakeSurveyLayers(3);
    view.currentLayerIds.clear();
    records.discardAnswer = c.discard;
    // These three counters are never reset between cases. Reading them just before the call lets a
    // refused switch be told from a successful one by a difference of 0 or 1.
    const int reloads = shell.surveyReloads, listReloads = window.reloads, modified = shell.modified;
    EXPECT_EQ(executor.LayerMenus().SwitchSurveyLayer(c.index), c.switched) << c.index;
    EXPECT_EQ(shell.surveyIndex, c.switched ? c.index : 1) << c.index;
    EXPECT_EQ(shell.surveyReloads - reloads, c.switched ? 1 : 0) << c.index;
    EXPECT_EQ(window.reloads - listReloads, c.switched ? 1 : 0) << c.index;
    EXPECT_EQ(shell.modified - modified, c.switched ? 1 : 0) << c.index;
    ASSERT_EQ(view.currentLayerIds.size(), c.switched ? 1u : 0u) << c.index;
    if (c.switched) {
      // The index is converted to size_t only after a successful switch; the refused case -1 would
      // turn into a huge position.
      EXPECT_EQ(view.currentLayerIds[0], layers[static_cast<size_t>(c.index)]->GetObjectId());
    }
  }
}

TEST_F(SurveyLayerMenus, StaffChangeOpensTheListDialogAboveTenStaff) {
  // Eleven members with ids 900 to 910, so id and position differ by 900: current member 903 is
  // preselected at position 3, and choice 10 gives 910.
  for (int i = 0; i < 11; ++i) project.staff.push_back({900 + i, u"調査員" + plat::FromUtf8(std::to_string(i))});
  shell.staffId = 903;
  shell.listChoice = 10;
  EXPECT_EQ(Run({u"StaffChange"}), 1);
  ASSERT_EQ(shell.listDialogs.size(), 1u);
  EXPECT_EQ(shell.listDialogs[0].title, u"調査員選択");
  EXPECT_EQ(shell.listDialogs[0].current, 3);
  EXPECT_EQ(shell.staffId, 910);
  EXPECT_TRUE(window.menus.empty());
  shell.listChoice = -1;
  EXPECT_EQ(Run({u"StaffChange"}), 9);
  // Ten members is the upper limit for the menu. Entry 10002 is position 2, hence 902, and the one
  // menu counted below comes from this run.
  project.staff.resize(10);
  window.cursorChoices = {10002};
  EXPECT_EQ(Run({u"StaffChange"}), 1);
  EXPECT_EQ(shell.staffId, 902);
  EXPECT_EQ(window.menus.size(), 1u);
}

}  // namespace
