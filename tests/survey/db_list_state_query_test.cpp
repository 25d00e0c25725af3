// The record pane's state query: read-only disabling, the states it knows,
// the hand-over to the map pane's query.
#include "survey/db_list_state_query.h"

#include <gtest/gtest.h>

#include "mapview/map_command_codes.h"
#include "support/pane_fixture.h"

using namespace pane_fixture;

namespace {
// Asks with a command of one token. The default id does not carry the handed-over bit, so an
// unknown name may still go on to the map.
int Query(DbListWnd& pane, const char16_t* name, int32_t id = 310) {
  std::vector<std::u16string> tokens{name};
  return pane.QueryCommandState(id, tokens);
}
}  // namespace

TEST(DbListStateQuery, ReadOnlyDisablesEditingButtonsButNotDoUpdate) {
  PaneRig rig;
  rig.shell.editable = false;
  // The map answers with something other than disabled, so a name that slipped through to it would
  // fail the comparisons below.
  rig.shell.mapState = command_state::kUnknown;
  TestPane& pane = rig.Make();
  for (const char16_t* name : {u"ClearRec", u"delpnt", u"DelUndo", u"AttachAttr", u"ToPattern", u"FromPattern",
                               u"SaveCSV", u"SaveKml", u"_SaveShp_", u"SaveNdv", u"SaveNav", u"SaveCsvKml"}) {
    EXPECT_EQ(Query(pane, name), command_state::kDisabled);
  }
  // The pane has to refuse these names by itself; the map must not have been asked about a single
  // one.
  EXPECT_TRUE(rig.shell.mapQueries.empty());
  EXPECT_EQ(Query(pane, u"DoUpdate"), command_state::kUnknown);  // enabled, asked of the map once
  EXPECT_EQ(rig.shell.mapQueries.size(), 1u);
  // The pane is the same one as before, so the edit permission has to be read at each query and
  // not kept from its construction.
  rig.shell.editable = true;
  EXPECT_EQ(Query(pane, u"AttachAttr"), command_state::kUnknown);
}

TEST(DbListStateQuery, TheStatesItKnows) {
  PaneRig rig;
  TestPane& pane = rig.Make();
  EXPECT_EQ(Query(pane, u"DbView2"), command_state::kUnchecked);
  rig.host.listViewShown = true;
  // Command names match without regard to case, and the tick follows whether the list view is
  // shown at that moment.
  EXPECT_EQ(Query(pane, u"dbview2"), command_state::kChecked);
  EXPECT_EQ(Query(pane, u"VoidRecog"), command_state::kDisabled);
  rig.shell.recorderPresent = true;
  EXPECT_EQ(Query(pane, u"VoidRecog"), command_state::kUnchecked);
  EXPECT_TRUE(rig.shell.recorderRuns.empty());  // asking starts nothing
  EXPECT_EQ(Query(pane, u"AutoCameraBoard"), command_state::kUnchecked);
  // Every name asked above has its answer in the pane, so none of them may reach the map.
  EXPECT_TRUE(rig.shell.mapQueries.empty());
}

TEST(DbListStateQuery, OtherNamesGoOnceToTheMapQuery) {
  PaneRig rig;
  rig.shell.mapState = command_state::kChecked;
  TestPane& pane = rig.Make();
  std::vector<std::u16string> tokens{u"GpsMode", u"on"};
  EXPECT_EQ(pane.QueryCommandState(312, tokens), command_state::kChecked);
  ASSERT_EQ(rig.shell.mapQueries.size(), 1u);
  // The bit is added to the id on the way out and marks the query as already passed on; the tokens
  // go along unchanged.
  EXPECT_EQ(static_cast<uint32_t>(rig.shell.mapQueries[0].id), 312u | kHandedOverBit);
  EXPECT_EQ(rig.shell.mapQueries[0].tokens, (std::vector<std::u16string>{u"GpsMode", u"on"}));
  // An id that already carries the bit is not handed over again, which keeps a query from going
  // back and forth between the two panes. The answer is therefore unknown although the map would
  // say checked.
  EXPECT_EQ(Query(pane, u"GpsMode", WithHandedOver(120)), command_state::kUnknown);
  EXPECT_EQ(rig.shell.mapQueries.size(), 1u);
  // An empty command is answered as disabled.
  std::vector<std::u16string> none;
  EXPECT_EQ(pane.QueryCommandState(312, none), command_state::kDisabled);
}
