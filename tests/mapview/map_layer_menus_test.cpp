// The layer display menu and the staff choice through the map executor.
#include "mapview/map_layer_menus.h"

#include <gtest/gtest.h>

#include "map_command_fixture.h"
#include "mapview/map_status_panes.h"

namespace {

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
    project.layers = {{0, u"道路", true, false}, {2, u"街区現況調査", true, true}, {3, u"背景", false, false}};
    window.menus.clear();
    window.cursorChoices = c.choices;
    records.discardAnswer = c.discard;
    EXPECT_EQ(Run(c.command), 1) << c.name;
    EXPECT_EQ(Shown(), c.shown) << c.name;
    EXPECT_EQ(window.menus.size(), c.menus) << c.name;
    if (c.command.size() > 1) {
      ASSERT_FALSE(window.menus.empty());
      EXPECT_EQ(window.menus[0].back().id, 10999) << c.name;
      EXPECT_EQ(window.menus[0].back().text, u"終  了") << c.name;
    }
  }
}

TEST_F(MapLayerMenusTest, ASingleLayerOrNoProjectOpensNothing) {
  project.layers.resize(1);
  EXPECT_EQ(Run({u"LayerDisp"}), 1);
  EXPECT_TRUE(window.menus.empty());
  view.attached = false;
  EXPECT_EQ(Run({u"LayerDisp"}), -3);
}

TEST_F(MapLayerMenusTest, TheChosenStaffMemberBecomesCurrentAndIsNamedInTheStatusBar) {
  RecordingPanes panes;
  MapStatusPanes* previous = SetMapStatusPanes(&panes);
  shell.staffId = 902;
  window.cursorChoices = {10000};
  EXPECT_EQ(Run({u"StaffChange"}), 1);
  ASSERT_EQ(window.menus.size(), 1u);
  ASSERT_EQ(window.menus[0].size(), 2u);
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
