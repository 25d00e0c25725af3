#include "mapview/map_state_query.h"

#include <gtest/gtest.h>

#include "map_command_fixture.h"

using namespace command_state;

namespace {

class StateQuery : public MapCommandFixture {
 protected:
  int State(const std::vector<std::u16string>& command, int32_t id = 101) {
    std::vector<std::u16string> tokens = command;
    return query.QueryCommandState(id, tokens);
  }

  MapStateQuery query{view, shell, executor.ZoomCommands(), &records};
};

TEST_F(StateQuery, EmptyIsDisabled) { EXPECT_EQ(State({}), kDisabled); }

TEST_F(StateQuery, ViewCommandsAreDisabledWithoutAVisibleProject) {
  for (bool attached : {false, true}) {
    view.attached = attached;
    view.visible = !attached;  // once no project, once a hidden view
    for (const char16_t* name : {u"ZoomFit", u"zoominstep", u"ViewSetInit", u"NewPnt", u"SlaveView", u"RangeOp"})
      EXPECT_EQ(State({name, u"1"}), kDisabled);
  }
  EXPECT_TRUE(records.queried.empty());
}

TEST_F(StateQuery, ZoomFitWithAProjectIsTheRecordPanesAnswer) {
  EXPECT_EQ(State({u"ZoomFit"}), kUnknown);
  ASSERT_EQ(records.queried.size(), 1u);
  EXPECT_EQ(static_cast<uint32_t>(records.queried[0].id), 101u | kHandedOverBit);
  EXPECT_EQ(records.queried[0].tokens, std::vector<std::u16string>{u"ZoomFit"});
  records.states[u"ZoomFit"] = kChecked;
  EXPECT_EQ(State({u"ZoomFit"}), kChecked);
  // Handed over already: not asked again.
  records.queried.clear();
  EXPECT_EQ(State({u"ZoomFit"}, WithHandedOver(301)), kUnknown);
  EXPECT_TRUE(records.queried.empty());
}

TEST_F(StateQuery, RulesOfTheViewCommands) {
  struct Case {
    std::vector<std::u16string> command;
    bool recordPaneHidden;
    bool mapShown;
    int state;
  };
  project.params[kSlaveViewParam] = 1;
  const Case cases[] = {
      {{u"FullMap"}, false, true, kUnchecked},      {{u"FullMap"}, true, true, kChecked},
      {{u"DbView"}, false, true, kUnchecked},       {{u"DbView"}, false, false, kChecked},
      {{u"SlaveView", u"1"}, false, true, kChecked}, {{u"SlaveView", u"2"}, false, true, kUnchecked},
      {{u"SlaveView"}, false, true, kDisabled},
  };
  for (const Case& c : cases) {
    shell.recordPaneHidden = c.recordPaneHidden;
    window.mapShown = c.mapShown;
    EXPECT_EQ(State(c.command), c.state);
  }
  EXPECT_TRUE(records.queried.empty());
  // A rule reads and changes nothing.
  EXPECT_EQ(shell.paneCodes.size(), 0u);
  EXPECT_EQ(window.reloads, 0);
}

TEST_F(StateQuery, FullMapAndDbViewAreDisabledWithoutAProject) {
  view.attached = false;
  EXPECT_EQ(State({u"FullMap"}), kDisabled);
  EXPECT_EQ(State({u"DbView"}), kDisabled);
}

TEST_F(StateQuery, EditingCommandsAreDisabledInReadOnlyMode) {
  shell.editable = false;
  for (const char16_t* name : {u"NewPnt", u"MovePnt", u"GpsPnt"}) EXPECT_EQ(State({name}), kDisabled);
  EXPECT_TRUE(records.queried.empty());
}

TEST_F(StateQuery, LinkFixupRefreshesTheProjectOnlyHere) {
  EXPECT_EQ(State({u"LinkFixup"}), kChecked);
  EXPECT_EQ(project.refreshes, 1);
  EXPECT_TRUE(records.queried.empty());
  // It is no command of the executor.
  std::vector<std::u16string> tokens{u"LinkFixup"};
  EXPECT_EQ(executor.ExecuteCommand(101, tokens), command_result::kNoSuchCommand);
  EXPECT_EQ(project.refreshes, 1);
}

}  // namespace
