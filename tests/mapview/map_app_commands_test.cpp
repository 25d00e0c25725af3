// The application, web-link, display, route and program-run commands reach
// their handlers; the application entries answer as their table says.
#include "mapview/map_app_commands.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "map_command_fixture.h"
#include "mapview/map_state_query.h"
#include "platform/plat_utf8.h"

namespace {

using MapAppCommandsTest = MapCommandFixture;

// The names are checked twice: the table search proves the name is listed, the second check that
// it has a handler. The answer of each run is left unread, because what counts is the empty log of
// the record pane at the end.
TEST_F(MapAppCommandsTest, EveryCommandOfTheseGroupsHasItsHandler) {
  const char16_t* names[] = {u"Test",         u"GoogleMaps",  u"MapView",        u"AttrDisp",   u"AddrJump",
                             u"PalWnd",       u"MCompass",    u"SurveyChange",   u"SurveyDisp", u"DispWaiLayer",
                             u"DispWaLine",   u"DispWaLineSlot", u"DispBkPic",   u"CheckUpdate", u"DispMode",
                             u"Tsp",          u"TspClear",    u"RouteClear",     u"Exec",       u"HandMemo",
                             u"HandMemoExec", u"CopyUpdate",  u"SearchAll"};
  const std::vector<std::u16string>& table = MapCommandNames();
  for (const char16_t* name : names) {
    EXPECT_NE(std::find(table.begin(), table.end(), name), table.end()) << plat::ToUtf8(name);
    EXPECT_FALSE(IsMapCommandWithoutHandler(name)) << plat::ToUtf8(name);
    // Run without a project, none of them reaches the record pane.
    view.attached = false;
    Run({name});
  }
  EXPECT_TRUE(records.executed.empty());
}

TEST_F(MapAppCommandsTest, ApplicationEntriesAnswerAsTheirTable) {
  struct Case {
    const char16_t* name;
    bool attached, searchOpen;
    int addressSearch;
    int result;
  };
  // The rows run in order on one fixture, so the counters below are sums over the whole table. The
  // three SearchAll rows answer 1 alike and differ in effect: the first starts the tool, the
  // second has no project, the third finds the search window open and shows it. A new or moved row
  // can change these sums.
  const Case cases[] = {
      {u"SearchAll", true, false, -3, 1},  {u"SearchAll", false, false, -3, 1}, {u"SearchAll", true, true, -3, 1},
      {u"CheckUpdate", true, false, -3, 1}, {u"MCompass", true, false, -3, 1},  {u"MCompass", true, false, -3, 1},
      {u"AddrJump", true, false, -3, -3},  {u"AddrJump", true, false, 4, 4},    {u"Test", true, false, -3, 1},
  };
  for (const Case& c : cases) {
    view.attached = c.attached;
    shell.searchOpen = c.searchOpen;
    // AddrJump passes on what the address search answers, so -3 and 4 must both come back
    // unchanged.
    shell.addressSearch = c.addressSearch;
    // The extra token lets the check of the tool's arguments show that SearchAll does not hand its
    // own on.
    EXPECT_EQ(Run({c.name, u"ignored"}), c.result) << plat::ToUtf8(c.name);
  }
  EXPECT_EQ(view.toolMode, kZoomToolSearchMode);  // once, with a project and no search window
  EXPECT_TRUE(view.toolArgs.empty());
  EXPECT_EQ(shell.searchShown, 1);
  EXPECT_EQ(shell.updateChecks, 1);
  EXPECT_EQ(shell.compassShown, 2);
  ASSERT_EQ(shell.waitWindows.size(), 1u);
  EXPECT_EQ(shell.waitWindows[0].first, u"属性検索");
  EXPECT_EQ(shell.waitWindows[0].second, u"検索中...");
}

// Buttons of the commands that need the main view's project are disabled
// without it; the program-run and application commands stay available.
TEST_F(MapAppCommandsTest, StatesWithoutAVisibleProject) {
  MapStateQuery query{view, shell, executor.ZoomCommands(), &records};
  // Only the window's visibility is changed here, so the answers below follow from a hidden view.
  view.visible = false;
  for (const char16_t* name : {u"AttrDisp", u"PalWnd", u"DispWaiLayer", u"DispWaLine", u"DispWaLineSlot",
                               u"SurveyChange", u"SurveyDisp", u"DispMode", u"Tsp", u"TspClear", u"RouteClear"}) {
    std::vector<std::u16string> tokens = {name, u"x"};
    // The answer -1 stands for the disabled button; the commands of the second list must answer -2
    // instead.
    EXPECT_EQ(query.QueryCommandState(101, tokens), -1) << plat::ToUtf8(name);
  }
  for (const char16_t* name : {u"Exec", u"HandMemo", u"CopyUpdate", u"SearchAll", u"CheckUpdate", u"MCompass"}) {
    std::vector<std::u16string> tokens = {name};
    EXPECT_EQ(query.QueryCommandState(101, tokens), -2) << plat::ToUtf8(name);
  }
}

}  // namespace
