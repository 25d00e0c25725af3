#include "mapview/map_route_commands.h"

#include <gtest/gtest.h>

#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "map_command_fixture.h"
#include "platform/plat_utf8.h"

namespace {

class RouteCommands : public MapCommandFixture {
 protected:
  RouteCommands() {
    project.dispMode = &mode;
    records.surveyLayer = &survey;
    project.folderLayers[kRoadNetworkTitle] = &network;
  }
  // Survey points 1..count, the first `chosen` of them tour targets.
  void AddPoints(int count, int chosen) {
    OrvLayer& survey = *records.surveyLayer;
    for (int i = 0; i < count; ++i) {
      const _FPOINT at(100.0 + i, 200.0);
      const int n = survey.AddPoint(1, &at, -999);
      records.pointNames[n] = u"No." + plat::FromUtf8(std::to_string(n));
      if (i < chosen) survey.SetRecordFlags(kOrvKindPoint, n, 0, kTourTargetFlag);
    }
  }

  OrvDispMode mode;
  OrvLayer survey, network;
};

TEST_F(RouteCommands, TourTargetsMustNumberThreeToFifty) {
  struct Case {
    int points, chosen, result;
    const char16_t* message;  // null: the solver ran
  };
  const Case cases[] = {
      {0, 0, -2, nullptr},
      {5, 0, -2, u"巡回対象箇所を選択指定ください"},
      {5, 2, -2, u"巡回対象箇所は 3 ～ 50 の範囲で設定してください"},
      {5, 3, 1, nullptr},
      {50, 50, 1, nullptr},
      {51, 51, -2, u"巡回対象箇所は 3 ～ 50 の範囲で設定してください"},
  };
  for (const Case& c : cases) {
    OrvLayer layer;
    records.surveyLayer = &layer;
    records.pointNames.clear();
    shell.informations.clear();
    project.tourTargets.clear();
    AddPoints(c.points, c.chosen);
    project.tourOrder.clear();
    for (int i = 0; i < c.chosen; ++i) project.tourOrder.push_back(i);
    project.tourLegs.assign(static_cast<size_t>(c.chosen) + 1, 100.0);
    EXPECT_EQ(Run({u"Tsp"}), c.result) << c.points << " " << c.chosen;
    if (c.message) {
      ASSERT_EQ(shell.informations.size(), 1u);
      EXPECT_EQ(shell.informations[0], c.message);
    }
    EXPECT_EQ(project.tourTargets.size(), c.result == 1 ? static_cast<size_t>(c.chosen) : 0u);
  }
}

TEST_F(RouteCommands, TourReportRoundsEachLegAndTheExactTotalUp) {
  AddPoints(4, 3);
  project.tourOrder = {2, 0, 1};
  project.tourLegs = {1234, 1230.5, 10, 996};  // rounded 1240, 1240, 10, 1000: 3490; exact total 3470.5 -> 3480
  mode.GetSwitches().Set(kDmTourDisplay, 0);
  EXPECT_EQ(Run({u"Tsp"}), 1);
  EXPECT_EQ(project.tourStart, std::make_pair(100.0, 200.0));  // the view's centre
  EXPECT_EQ(mode.GetSwitches().Get(kDmTourDisplay), kTourDisplayOn);
  EXPECT_EQ(view.redraws, 1);
  ASSERT_EQ(shell.informations.size(), 1u);
  EXPECT_EQ(plat::ToUtf8(shell.informations[0]),
            "No.3              まで   1240 m\r\n"
            "No.1              まで   1240 m\r\n"
            "No.2              まで     10 m\r\n"
            "出発地点        まで   1000 m\r\n"
            "計                　　    3480 m\r\n");
}

TEST_F(RouteCommands, TourRefusalsChangeNothing) {
  AddPoints(4, 3);
  project.tourSolves = false;
  EXPECT_EQ(Run({u"Tsp"}), -3);  // the solver fails
  project.folderLayers.clear();
  EXPECT_EQ(Run({u"Tsp"}), -3);
  ASSERT_EQ(shell.informations.size(), 1u);
  EXPECT_EQ(shell.informations[0], u"この機能を実行するには道路ネットワークレイヤーが必要です");
  records.surveyLayer = nullptr;
  EXPECT_EQ(Run({u"Tsp"}), -2);
  EXPECT_EQ(view.redraws, 0);
  EXPECT_EQ(mode.GetSwitches().Get(kDmTourDisplay), OrvDispModeSwitches().Get(kDmTourDisplay));
}

TEST_F(RouteCommands, ClearingRemovesOnlyTheirOwnElements) {
  project.sketchNames = {u"RouteMin", u"TSPGA", u"memo", u"TSPGA"};
  EXPECT_EQ(Run({u"TspClear"}), 1);
  EXPECT_EQ(project.sketchNames, (std::vector<std::u16string>{u"RouteMin", u"memo"}));
  EXPECT_EQ(Run({u"TspClear"}), -4);
  EXPECT_EQ(Run({u"RouteClear"}), 1);
  EXPECT_EQ(Run({u"RouteClear"}), -4);
  EXPECT_EQ(project.sketchNames, (std::vector<std::u16string>{u"memo"}));
  EXPECT_EQ(view.redraws, 2);  // none for the refusals
  ASSERT_EQ(project.removals.size(), 4u);
  EXPECT_FALSE(project.removals[0].second);  // tours are removed one by one
  EXPECT_TRUE(project.removals[2].second);   // routes are marked and purged
}

}  // namespace
