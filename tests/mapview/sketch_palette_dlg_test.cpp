/*
 * Presses the sketch palette's buttons by control id and checks what reaches a fake sketch tool,
 * which records requests instead of drawing. The fixture starts the tool on the view first and
 * then shows the palette, which acts on the tool that is current at the time of a press. Tests
 * read results from the tool's counters and from the enabled state of the palette's controls.
 */
#include "mapview/gui/sketch_palette_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QWidget>

#include "mapview/orv_track.h"
#include "mapview/sketch_palette_tool.h"
#include "track_fixture.h"

namespace {

// A sketch tool as the palette sees it, recording what it is asked.
class FakeSketchTool : public OrvTrack, public SketchPaletteTool {
 public:
  FakeSketchTool() : OrvTrack(kOrvTrackKindGeneral) {}
  int GetSketchMode() const override { return mode; }
  void SetSketchMode(int m) override { mode = m; }
  void SetSketchNumber(int n) override { number = n; }
  bool HasCurrentSketch() const override { return hasSketch; }
  // Undo is available only while undoSteps is above zero, so a test decides with one number
  // whether a press may get through to Undo.
  bool CanUndo() override { return undoSteps > 0; }
  void Undo() override { --undoSteps, ++undone; }
  bool CanRedo() override { return false; }
  void Redo() override { ++redone; }
  bool FirstSketchHasLiveElements() override { return liveElements; }
  void DeleteAllOfFirstSketch() override { ++deletions; }
  void OnFixPanel(int button) override { panel.push_back(button); }

  int mode = 0, number = -1, undoSteps = 0, undone = 0, redone = 0, deletions = 0;
  bool hasSketch = true, liveElements = false;
  std::vector<int> panel;
};

class SketchPaletteTest : public TrackFixture {
 protected:
  SketchPaletteTest() {
    // The view runs the tool, and the fixture never deletes it. The last test still reads its
    // fields after QyTrackKillAll.
    EXPECT_EQ(view.StartTrack([this] { return tool; }, {}, 0), 4);
    palette = ShowSketchPalette(&parent);
  }
  ~SketchPaletteTest() override {
    // A test may already have closed the palette, so this asks SketchPalette() and does not use
    // the `palette` member, which could be stale by then.
    if (SketchPalette() != nullptr) {
      SketchPalette()->DestroyWindow();
      delete SketchPalette();
    }
    QApplication::processEvents();
  }
  bool Enabled(int id) { return palette->GetDlgItem(id)->isEnabled(); }

  QWidget parent;
  FakeSketchTool* tool = new FakeSketchTool;
  CZQShapeDlg* palette = nullptr;
};

TEST_F(SketchPaletteTest, ModeButtonsToggleAndCircleAlwaysSetsItsMode) {
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->windowTitle().toStdU16String(), u"メモ作図");
  EXPECT_EQ(palette->GetDlgItemText(3302), u"ライン\n追加");
  palette->Press(3302);
  EXPECT_EQ(tool->mode, kSketchModeLine);
  palette->Press(3302);
  EXPECT_EQ(tool->mode, kSketchModeNone);
  palette->Press(3304);
  palette->Press(3304);
  EXPECT_EQ(tool->mode, kSketchModeCircle);
  palette->Press(3309);
  EXPECT_EQ(tool->mode, kSketchModeDelete);
  // The number starts at -1, so 0 shows that SetSketchNumber was really called.
  EXPECT_EQ(tool->number, 0);
  palette->Press(3312);
  // Comparing the whole list also shows that the mode buttons pressed before sent no panel button.
  EXPECT_EQ(tool->panel, std::vector<int>{kFixPanelConfirm});
}

TEST_F(SketchPaletteTest, AttributeEditLeavesOnlyItselfAndFinishPressable) {
  palette->Press(3306);
  EXPECT_EQ(tool->mode, kSketchModeAttributes);
  // Both sides are booleans: the button must be enabled exactly when its id is 3306, and disabled
  // for the ten others in the range.
  for (int id = 3301; id <= 3311; ++id) EXPECT_EQ(Enabled(id), id == 3306) << id;
  EXPECT_TRUE(Enabled(3312));
  palette->Press(3306);
  EXPECT_EQ(tool->mode, kSketchModeNone);
  for (int id = 3301; id <= 3312; ++id) EXPECT_TRUE(Enabled(id)) << id;
}

TEST_F(SketchPaletteTest, UndoOnlyWithAStepDeleteAllOnlyWithElementsAndYes) {
  palette->Press(3307);
  EXPECT_EQ(tool->undone, 0);
  tool->undoSteps = 1;
  palette->Press(3307);
  EXPECT_EQ(tool->undone, 1);
  // From here on the message box is answered by this shell, which also keeps the texts asked.
  RecordingTrackShell shell;
  palette->Press(3310);  // an empty first sketch: nothing asked
  EXPECT_TRUE(shell.texts.empty());
  tool->liveElements = true;
  shell.answer = 7;
  palette->Press(3310);
  EXPECT_EQ(tool->deletions, 0);
  ASSERT_EQ(shell.texts.size(), 1u);
  EXPECT_EQ(shell.texts[0], u"作図したすべての図形を削除してよろしいですか？\r\n＊この操作は取り消せません");
  shell.answer = kTrackIdYes;
  palette->Press(3310);
  EXPECT_EQ(tool->deletions, 1);
  // A confirmed deletion also ends the tool, while the refused one before left the sketch alone.
  EXPECT_EQ(OrvTrackGetCurrent(), nullptr);
}

TEST_F(SketchPaletteTest, EnableFunctionsAndClosingWithoutASketch) {
  EnableZQShapeFinish(false);
  EXPECT_FALSE(Enabled(3312));
  EnableZQShapeDlg(2);
  EXPECT_TRUE(palette->isEnabled());
  for (int id = 3301; id <= 3311; ++id) EXPECT_EQ(Enabled(id), id == 3306) << id;
  EnableZQShapeDlg(0);
  EXPECT_FALSE(palette->isEnabled());
  EnableZQShapeDlg(1);
  // Qt reports a child as disabled while its parent is, so this also shows that the dialog itself
  // is enabled again.
  EXPECT_TRUE(Enabled(3301));
  tool->hasSketch = false;
  palette->RefreshSketch();
  // The refresh closed the palette because the tool has no current sketch; `palette` must not be
  // used after this.
  EXPECT_EQ(SketchPalette(), nullptr);
  QApplication::processEvents();
}

TEST_F(SketchPaletteTest, ButtonsDoNothingWithoutASketchTool) {
  QyTrackKillAll();
  palette->Press(3302);
  palette->Press(3312);
  EXPECT_EQ(tool->mode, 0);
  EXPECT_TRUE(tool->panel.empty());
}

}  // namespace
