// The sketch commands through the map command executor over a real map view
// window: every name has a handler; their answers for the edge cases as a
// table; the presets of "SakuzuTrack"; deleting all after a question; the
// display switch and its button state.
#include "mapview/map_sketch_commands.h"

#include <gtest/gtest.h>

#include <cstring>

#include "layers/orv_disp_mode.h"
#include "map_command_fakes.h"
#include "mapview/map_command_executor.h"
#include "mapview/map_state_query.h"
#include "mapview/map_view_commands.h"
#include "mapview/map_zoom_commands.h"
#include "render/symbology/render_params.h"
#include "sketch_tool_fixture.h"

namespace {

using namespace command_result;

struct AskingShell : FakeShell {
  bool AskYesNo(const std::u16string& text) override {
    questions.push_back(text);
    return yes;
  }
  std::vector<std::u16string> questions;
  bool yes = false;
};

class SketchCommands : public SketchToolTest {
 protected:
  void SetUp() override {
    SketchToolTest::SetUp();
    commands.SetLayerStack(&stack);
  }
  int Run(const std::vector<std::u16string>& command) {
    std::vector<std::u16string> tokens = command;
    return executor.ExecuteCommand(110, tokens);
  }
  int State(const char16_t* name) {
    std::vector<std::u16string> tokens{name};
    return query.QueryCommandState(110, tokens);
  }
  // A point element in the first sketch.
  void AddPoint() {
    ZQShape::ZQPoint point;
    point.Position = At(QPoint(100, 100));
    AddToSketch(point);
  }

  bool visible = true;
  MapViewCommands commands{view, [this] { return visible; }};
  FakeWindow window;
  AskingShell commandShell;
  MapCommandExecutor executor{commands, window, commandShell, nullptr};
  MapZoomCommands zoom{commands, window, commandShell};
  MapStateQuery query{commands, commandShell, zoom, nullptr};
};

TEST_F(SketchCommands, EveryNameHasAHandler) {
  for (const char16_t* name : {u"Sakuzu", u"SakuzuTrack", u"SakuzuEdit", u"DispSakuzu"})
    EXPECT_FALSE(IsMapCommandWithoutHandler(name)) << std::string(name, name + std::char_traits<char16_t>::length(name));
}

TEST_F(SketchCommands, AnswersOfTheEdgeCases) {
  const struct {
    const char* name;
    std::vector<std::u16string> command;
    bool editable, visible, withElement;
    int result;
    int toolMode;  // -1: no sketch tool afterwards
  } cases[] = {
      {"Sakuzu starts the palette tool", {u"Sakuzu"}, true, true, false, kDone, 0},
      {"Sakuzu read-only", {u"Sakuzu"}, false, true, false, kNotAvailableNow, -1},
      {"Sakuzu hidden view", {u"Sakuzu"}, true, false, false, kNotAvailableNow, -1},
      {"SakuzuTrack without a kind", {u"SakuzuTrack"}, true, true, false, kNotAvailableNow, -1},
      {"SakuzuTrack kind 6", {u"SakuzuTrack", u"6"}, true, true, false, kNotAvailableNow, -1},
      {"SakuzuTrack line", {u"SakuzuTrack", u"2"}, true, true, false, kDone, kSketchModeLine},
      {"SakuzuTrack circle", {u"SakuzuTrack", u"4"}, true, true, false, kDone, kSketchModeCircle},
      {"SakuzuTrack double line", {u"SakuzuTrack", u"5"}, true, true, false, kDone, kSketchModeFreeHand},
      {"SakuzuTrack read-only", {u"SakuzuTrack", u"2"}, false, true, false, kNotAvailableNow, -1},
      {"SakuzuEdit without an action", {u"SakuzuEdit"}, true, true, true, kNotAvailableNow, -1},
      {"SakuzuEdit move, no live element", {u"SakuzuEdit", u"1"}, true, true, false, kNotAvailableNow, -1},
      {"SakuzuEdit move", {u"SakuzuEdit", u"1"}, true, true, true, kDone, kSketchModeMove},
      {"SakuzuEdit information", {u"SakuzuEdit", u"2", u"1"}, true, true, true, kDone, kSketchModeAttributes},
      {"SakuzuEdit delete", {u"SakuzuEdit", u"5"}, true, true, true, kDone, kSketchModeDelete},
      {"SakuzuEdit undo with nothing to undo", {u"SakuzuEdit", u"3"}, true, true, true, kDone, -1},
      {"SakuzuEdit redo with nothing to redo", {u"SakuzuEdit", u"4"}, true, true, true, kDone, -1},
      {"SakuzuEdit action 7", {u"SakuzuEdit", u"7"}, true, true, true, kNotAvailableNow, -1},
      {"SakuzuEdit read-only", {u"SakuzuEdit", u"1"}, false, true, true, kNotAvailableNow, -1},
      {"DispSakuzu", {u"DispSakuzu"}, true, true, false, kDone, -1},
      {"DispSakuzu read-only is no edit", {u"DispSakuzu"}, false, true, false, kDone, -1},
      {"DispSakuzu hidden view", {u"DispSakuzu"}, true, false, false, kNotAvailableNow, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QyTrackKillAll();
    if (ZQShape* sketch = Sketch()) sketch->DeleteAll();
    if (c.withElement) AddPoint();
    commandShell.editable = c.editable;
    visible = c.visible;
    EXPECT_EQ(Run(c.command), c.result);
    OrvTrackZQShape* tool = Tool();
    if (c.toolMode < 0) {
      EXPECT_EQ(tool, nullptr);
    } else {
      ASSERT_NE(tool, nullptr);
      EXPECT_EQ(tool->StartMode(), c.toolMode);
    }
  }
  // The style lock of the information edit comes from its second argument.
  QyTrackKillAll();
  commandShell.editable = visible = true;
  AddPoint();
  ASSERT_EQ(Run({u"SakuzuEdit", u"2", u"1"}), kDone);
  Click(QPoint(100, 100));
  ASSERT_FALSE(dialogs.menus.empty());
  EXPECT_EQ(dialogs.menus.back().styleLock, 1);
}

TEST_F(SketchCommands, ARedLineOfWidthThreeAndAHalfEndsTheToolAfterOneLine) {
  // As a button's command string runs it.
  ASSERT_EQ(executor.RunCommandString(110, u"SakuzuTrack 2 #FF0000 3.5 道 拡幅予定"), kDone);
  Click(QPoint(80, 80));
  DoubleClick(QPoint(300, 200));
  EXPECT_EQ(Tool(), nullptr);
  ASSERT_EQ(Sketch()->GetCount(), 1);
  auto* line = static_cast<ZQShape::ZQLine*>(Sketch()->GetElement(1));
  EXPECT_EQ(line->Color, 0xFF0000FFu);
  EXPECT_EQ(line->Width, 3.5);
  EXPECT_EQ(line->Name, u"道");
  EXPECT_EQ(line->Description, u"拡幅予定");
  EXPECT_TRUE(dialogs.menus.empty());
}

TEST_F(SketchCommands, APointPresetByIconNameAsksForItsMenuWithTheDialogOption) {
  auto* symbols = new RenderParams;
  symbols->SetTitle(kSketchSymbols);
  PntPat caution{};
  std::memcpy(caution.Caption, u"注意", sizeof(u"注意"));
  caution.Range0 = caution.Range1 = 1;
  symbols->AppendPntPats(&caution, 1, 0);
  Project()->AddRenderParams(symbols);
  ASSERT_EQ(Run({u"SakuzuTrack", u"1", u"注意", u"@dialog", u"2", u"#00FF00"}), kDone);
  EXPECT_EQ(Tool()->PointTemplate().Url, u"1");
  EXPECT_EQ(Tool()->PointTemplate().Factor, 2);
  EXPECT_EQ(Tool()->PointTemplate().TextColor, 0xFF00FF00u);
  Click(QPoint(150, 150));
  ASSERT_EQ(dialogs.menus.size(), 1u);
  EXPECT_EQ(dialogs.menus[0].kind, ZQShape::kPoint);
  EXPECT_EQ(Sketch()->GetCount(), 1);
}

TEST_F(SketchCommands, ARefusedToolGivesTheLayerBack) {
  OrvLayer* roads = Project()->FindLayer(u"roads");
  MakeLayerCurrent(view, static_cast<uint32_t>(roads->GetObjectId()), 0);
  // A resident tool of a higher kind stays through the layer change and
  // refuses the sketch tool.
  struct ResidentTool : OrvTrack {
    ResidentTool() : OrvTrack(kOrvTrackKindAttr) {}
    int IsResident() override { return 1; }
  };
  ASSERT_EQ(view.StartTrack([] { return static_cast<OrvTrack*>(new ResidentTool); }, {}, 0), 4);
  EXPECT_EQ(Run({u"SakuzuTrack", u"2"}), kNotAvailableNow);
  EXPECT_EQ(Tool(), nullptr);
  EXPECT_EQ(Project()->GetCurrentLayer(), roads);
  EXPECT_EQ(stack.Size(), 0);
}

TEST_F(SketchCommands, DeletingAllAsksFirst) {
  AddPoint();
  AddPoint();
  ASSERT_EQ(Run({u"SakuzuEdit", u"6"}), kDone);
  ASSERT_EQ(commandShell.questions.size(), 1u);
  EXPECT_EQ(commandShell.questions[0], u"作図したすべての図形を削除してよろしいですか？\r\n＊この操作は取り消せません");
  EXPECT_EQ(Sketch()->CountLiveElements(), 2);
  commandShell.yes = true;
  ASSERT_EQ(Run({u"SakuzuEdit", u"6"}), kDone);
  EXPECT_EQ(Sketch()->CountLiveElements(), 0);
  // With nothing left there is no question.
  ASSERT_EQ(Run({u"SakuzuEdit", u"6"}), kDone);
  EXPECT_EQ(commandShell.questions.size(), 2u);
}

TEST_F(SketchCommands, UndoAndRedoTakeTheSketchSteps) {
  ASSERT_EQ(Run({u"SakuzuTrack", u"1"}), kDone);
  Click(QPoint(150, 150));
  ASSERT_EQ(Sketch()->GetCount(), 1);
  ASSERT_EQ(Run({u"SakuzuEdit", u"3"}), kDone);
  EXPECT_EQ(Sketch()->GetCount(), 0);
  ASSERT_EQ(Run({u"SakuzuEdit", u"4"}), kDone);
  EXPECT_EQ(Sketch()->GetCount(), 1);
}

TEST_F(SketchCommands, DisplaySwitchTwiceRestoresThree) {
  OrvDispMode* display = Project()->GetDispMode();
  display->GetSwitches().Set(kDmSketchDisp, 3);
  EXPECT_EQ(State(u"DispSakuzu"), command_state::kChecked);
  ASSERT_EQ(Run({u"DispSakuzu"}), kDone);
  EXPECT_EQ(display->GetSwitches().Get(kDmSketchDisp), 0);
  EXPECT_EQ(State(u"DispSakuzu"), command_state::kUnchecked);
  ASSERT_EQ(Run({u"DispSakuzu"}), kDone);
  EXPECT_EQ(display->GetSwitches().Get(kDmSketchDisp), 3);
  EXPECT_EQ(commandShell.modified, 2);
  visible = false;
  EXPECT_EQ(State(u"DispSakuzu"), command_state::kDisabled);
}

}  // namespace
