/*
 * Sends the point commands through the map executor to a real view and checks which drawing tool
 * becomes current, in which mode and on which layer. The executor and the state query share the
 * view commands, the fake shell and the record pane's fake, so a test changes a fake's answer and
 * then watches the result code, the button state and the tool. Here 4 means that a tool was
 * started, 1 that it was ended, and negative results are refusals.
 */
#include "mapview/map_point_commands.h"

#include <gtest/gtest.h>

#include "map_command_fakes.h"
#include "mapview/map_command_executor.h"
#include "mapview/map_state_query.h"
#include "mapview/map_view_commands.h"
#include "mapview/survey_point_tool.h"
#include "track_fixture.h"

namespace {

// The map executor over the real view of the tools' bench.
class MapPointCommandsTest : public TrackFixture {
 protected:
  // The second layer takes over the survey layer's coordinate block, so switching between the two
  // does not change the coordinate system.
  MapPointCommandsTest() {
    // Another layer is current at first: the commands make the survey layer current.
    auto* other = new OrvLayer;
    other->SetTitle(u"other");
    other->Block() = survey->Block();
    other->Recompute();
    project->AddLayer(other);
    project->RebuildLayerList();
    project->SetCurrentLayer(static_cast<uint32_t>(other->GetObjectId()), 0);
  }
  int Run(std::vector<std::u16string> tokens) { return executor.ExecuteCommand(101, tokens); }
  int State(std::vector<std::u16string> tokens) { return query.QueryCommandState(101, tokens); }
  // Null both when no tool is current and when the current one is of another type, so a non-null
  // result also proves the tool's class.
  OrvTrackDrawPt* Current() { return dynamic_cast<OrvTrackDrawPt*>(OrvTrackGetCurrent()); }

  // Members are initialised in this order: the executor refers to the three before it, and the
  // query takes the zoom commands from the executor, so it has to stay last.
  MapViewCommands commands{view, [] { return true; }};
  FakeWindow window;
  FakeShell shell;
  MapCommandExecutor executor{commands, window, shell, &records};
  MapStateQuery query{commands, shell, executor.ZoomCommands(), &records};
};

TEST_F(MapPointCommandsTest, NewPntStartsTheToolOnTheSurveyLayerAndASecondPressEndsIt) {
  EXPECT_EQ(State({u"NewPnt"}), 0);
  EXPECT_EQ(Run({u"NewPnt"}), 4);
  ASSERT_NE(Current(), nullptr);
  EXPECT_EQ(Current()->Mode(), kDrawPtNew);
  EXPECT_EQ(project->GetCurrentLayer(), survey);
  EXPECT_EQ(records.discardQuestions, 1);
  EXPECT_EQ(State({u"NewPnt"}), 1);
  EXPECT_EQ(State({u"MovePnt"}), 0);
  EXPECT_EQ(Run({u"NewPnt"}), 1);
  EXPECT_EQ(Current(), nullptr);
  EXPECT_EQ(State({u"NewPnt"}), 0);
}

TEST_F(MapPointCommandsTest, NewPntOptionsReachTheToolAndTheRestAreItsArguments) {
  EXPECT_EQ(Run({u"NewPnt", u"-ASK", u"1", u"-r"}), 4);
  ASSERT_NE(Current(), nullptr);
  EXPECT_EQ(Current()->Confirms(), 1);
  EXPECT_EQ(Current()->UsesRightButton(), 1);
  EXPECT_EQ(Current()->Repeat(), 1);
}

TEST_F(MapPointCommandsTest, KeptRecordInputStopsNewPnt) {
  records.discardAnswer = 0;
  EXPECT_EQ(Run({u"NewPnt"}), -9);
  EXPECT_EQ(Current(), nullptr);
  // The question about the unsaved input comes before the change of layer, so a refusal leaves the
  // current layer as it was.
  EXPECT_NE(project->GetCurrentLayer(), survey);
}

TEST_F(MapPointCommandsTest, ReadOnlyRefusesTheEditingCommands) {
  shell.editable = false;
  EXPECT_EQ(Run({u"NewPnt"}), -3);
  EXPECT_EQ(Run({u"MovePnt"}), -3);
  EXPECT_EQ(Current(), nullptr);
  EXPECT_EQ(State({u"NewPnt"}), -1);
  // Picking a record stays possible.
  EXPECT_EQ(Run({u"SelPnt"}), 4);
  EXPECT_EQ(Current()->Mode(), kDrawPtPick);
}

TEST_F(MapPointCommandsTest, CommandsStartTheirModes) {
  struct Case {
    const char16_t* name;
    int mode;
  } cases[] = {{u"MovePnt", kDrawPtMove}, {u"SelPnt", kDrawPtPick}, {u"SelectPnt", kDrawPtSelect}, {u"Route", kDrawPtMeasure}};
  // The tools are not ended between cases; each command names a mode other than the running one,
  // so it starts a tool.
  for (const Case& c : cases) {
    // The label is the name's first three characters narrowed to char, which works because the
    // names are ASCII and longer than that.
    EXPECT_EQ(Run({c.name}), 4) << std::string(c.name, c.name + 3);
    ASSERT_NE(Current(), nullptr);
    // A kind-0 tool replaces the one before.
    EXPECT_EQ(Current()->Mode(), c.mode);
  }
  EXPECT_EQ(Run({u"SelectPnt", u"-r"}), 4);
  EXPECT_EQ(Current()->UsesRightButton(), 1);
}

TEST_F(MapPointCommandsTest, WithoutASurveyLayerTheCommandsAreNotAvailable) {
  // The project still holds the layer; what counts is the survey layer that the record pane hands
  // out.
  records.survey = nullptr;
  for (const char16_t* name : {u"NewPnt", u"MovePnt", u"SelPnt", u"SelectPnt", u"Route"})
    EXPECT_EQ(Run({name}), -3);
  EXPECT_EQ(Current(), nullptr);
}

TEST_F(MapPointCommandsTest, NewPointPlacedThroughTheCommandReachesTheRecordPane) {
  ASSERT_EQ(Run({u"NewPnt"}), 4);
  const _FPOINT where = At(420, 310);
  Current()->OnLButtonDown(&view, kMapKeyLeft, where);
  // Any other count stops the test here, before point 4 is dereferenced.
  ASSERT_EQ(survey->GetCount(kOrvKindPoint, 1), 4);
  EXPECT_DOUBLE_EQ(survey->GetPoint(4, 0)->P[0], where.x);
  // Comparing the whole list also proves that the pane got no other call.
  EXPECT_EQ(records.calls, std::vector<std::u16string>{u"AppendNewRecord 4"});
}

}  // namespace
