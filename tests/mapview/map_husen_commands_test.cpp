// The sticky-note and stamp commands over the command fakes and a real
// project: every command resolves to its handler, each answers its codes
// for the edge cases, the paste composes and places the note, the tour
// steps and wraps, and the button states follow the notes.
#include "mapview/map_husen_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qy_resources.h"
#include "map_command_fakes.h"
#include "mapview/map_command_executor.h"
#include "mapview/map_state_query.h"
#include "platform/plat_clipboard.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"
#include "render/symbology/render_params.h"

namespace {

using Args = std::vector<std::u16string>;

// Fixed geometry makes the expected note sizes computable: the window is 800 x 600 pixels and a
// pixel is half a data unit in both directions. Document() follows the attached flag, so detaching
// the view takes the document away from the commands as well.
struct HusenView : FakeView {
  OrvMgr* Document() const override { return attached ? document : nullptr; }
  bool GetClientPixels(int& width, int& height) const override {
    width = 800, height = 600;
    return true;
  }
  double PixelsToDataLength(double pixels, bool /*alongX*/) const override { return pixels * 0.5; }
  void RedrawNow() override { ++redrawsNow; }
  void PanTo(double x, double y) override { pans.push_back({x, y}); }
  int StartStickyNoteTool(int mode, const Args& /*args*/, uint32_t pictureId) override {
    toolModes.push_back(mode);
    toolPicture = pictureId;
    return noteToolAnswer;
  }
  int StartStampTool(int classCode, double size, bool continuing) override {
    stamp = {classCode, size, continuing};
    return stampToolAnswer;
  }

  OrvMgr* document = nullptr;
  int redrawsNow = 0;
  std::vector<std::pair<double, double>> pans;
  // Modes in the order the tools were started: the tests see 0 for paste, 1 for move and 2 for
  // delete.
  std::vector<int> toolModes;
  uint32_t toolPicture = 0;
  int noteToolAnswer = command_result::kStarted;
  struct {
    int code = 0;
    double size = 0;
    bool continuing = false;
  } stamp;
  int stampToolAnswer = command_result::kDone;
};

struct HusenWindow : FakeWindow {
  void RunStickyNoteManager() override { ++managers; }
  bool RunImageEditor(int width, int height) override {
    editorSize = {width, height};
    return editorOk;
  }
  // Records which patterns the command offers, taking codes from 10000 up, before it answers. On a
  // cancel it returns false and leaves code and sizeChoice untouched, so a caller must not read
  // them then.
  bool ChooseStamp(RenderParams& palette, int& code, int& sizeChoice) override {
    offered.clear();
    for (int i = 0; i < palette.GetPntPatCount(); ++i)
      if (PntPatEntry* entry = palette.GetPntPatAt(i); entry && entry->Rec.Range0 >= 10000)
        offered.push_back(entry->Rec.Range0);
    if (!chooserOk) return false;
    code = chosenCode, sizeChoice = chosenSize;
    return true;
  }
  int managers = 0;
  std::pair<int, int> editorSize;
  bool editorOk = true;
  std::vector<int> offered;
  bool chooserOk = true;
  int chosenCode = 10001, chosenSize = 2;
};

// The answer is No unless a test sets it, so a delete-all that is not prepared for is declined.
struct HusenShell : FakeShell {
  bool AskYesNo(const std::u16string& text) override {
    questions.push_back(text);
    return yesNoAnswer;
  }
  std::vector<std::u16string> questions;
  bool yesNoAnswer = false;
};

// The collector receives only the document, so the list it answers with lies at file scope. The
// fixture's constructor clears it, which keeps stamps from carrying over into the next test.
std::vector<_FPOINT> g_stamps;
std::vector<_FPOINT> FixedStamps(OrvMgr&) { return g_stamps; }

// Builds a note 20 units wide and 10 high with its left edge at x, so its centre is (x + 10, 5);
// the tour test relies on that centre. The status is 1 for shown, 0 for hidden and 2 for the
// tour's current note.
OrvPicture* NotePicture(const std::u16string& title, double x, int status = 1) {
  auto* image = new OrvImage();
  image->CreateDibFilled(4, 4, 24, 0, nullptr, 1, 0xFFFF00u);
  auto* picture = new OrvPicture();
  picture->SetImage(image, kOrvPictureReleaseOld);
  picture->SetTitle(title.c_str());
  picture->SetStatus(status);
  CoordBlock block = picture->GetBlock();
  block.Type = kCoordPlane;
  block.RectQP[0] = _FPOINT(x, 0, 0);
  block.RectQP[1] = _FPOINT(x, 10, 0);
  block.RectQP[2] = _FPOINT(x + 20, 10, 0);
  block.RectQP[3] = _FPOINT(x + 20, 0, 0);
  picture->SetBlock(block);
  picture->Recompute();
  return picture;
}

// A failed ASSERT in this helper and the next one leaves only the helper: the failure is recorded,
// but the calling test runs on.
void PutImageOnClipboard(int width, int height, uint32_t colour) {
  OrvImage image;
  image.CreateDibFilled(width, height, 24, 0, nullptr, 1, colour);
  ASSERT_TRUE(image.CopyToClipboard(2, nullptr));
}

void EmptyTheClipboard() {
  ASSERT_TRUE(plat::OpenClipboard());
  plat::EmptyClipboard();
  plat::CloseClipboard();
}

// Joins a real document to the fakes and drives both the executor and the state query over them.
// The stamp collector and the resource folder are shared by the whole process, so the constructor
// keeps the previous values and the destructor puts them back.
class HusenCommands : public ::testing::Test {
 public:
  HusenCommands() {
    view.project = &project;
    view.document = &document;
    previousCollector = MapSetStampCollector(FixedStamps);
    previousFolder = QyResources::SetMainFolder(plat::FromUtf8(VELUNOR_SOURCE_DIR "/resources/"));
    g_stamps.clear();
  }
  ~HusenCommands() override {
    MapSetStampCollector(previousCollector);
    QyResources::SetMainFolder(previousFolder);
  }
  // The copy keeps the caller's list unchanged whatever the executor does with its tokens. State
  // does the same, which lets one case table be queried several times.
  int Run(const Args& command) {
    Args tokens = command;
    return executor.ExecuteCommand(101, tokens);
  }
  int State(const Args& command) {
    Args tokens = command;
    return query.QueryCommandState(101, tokens);
  }
  // x grows before it is used, so the notes stand at 100, 200, 300 and so on. It starts again in
  // every call: notes from a second call lie over those of the first.
  void AddNotes(const std::vector<std::u16string>& titles) {
    double x = 0;
    for (const std::u16string& title : titles) document.AddPicture(NotePicture(title, x += 100));
  }
  OrvPicture* Picture(int index) { return document.GetPicture(index); }

  OrvMgr document;
  FakeCommandProject project;
  HusenView view;
  HusenWindow window;
  HusenShell shell;
  FakeRecordPane records;
  // The executor and the query hold on to the fakes above, and the query also takes the executor's
  // zoom commands. Members are built in the order of declaration, so this order must stay.
  MapCommandExecutor executor{view, window, shell, &records};
  MapStateQuery query{view, shell, executor.ZoomCommands(), &records};
  MapStampCollector previousCollector = nullptr;
  std::u16string previousFolder;
};

TEST_F(HusenCommands, EveryCommandResolvesToAHandler) {
  for (const char16_t* name : {u"Husen@@@@", u"HusenPaste", u"HusenClear", u"HusenClearAll", u"HusenDisp",
                               u"HusenMove", u"HusenUndo", u"HusenRedo", u"HusenCir", u"HusenCirClear",
                               u"HusenKml", u"HusenKanri", u"Stamp", u"StampCir"}) {
    EXPECT_FALSE(IsMapCommandWithoutHandler(name)) << plat::ToUtf8(name);
    EXPECT_NE(std::find(MapCommandNames().begin(), MapCommandNames().end(), std::u16string(name)),
              MapCommandNames().end());
  }
}

TEST_F(HusenCommands, ResultCodesOfTheEdgeCases) {
  struct Case {
    const char* what;
    Args command;
    std::function<void(HusenCommands&)> setUp;
    int expected;
  };
  // The set-ups can be combined. Where notes are added before the view is hidden, the -3 comes
  // from the hidden view and not from a lack of notes.
  auto hidden = [](HusenCommands& t) { t.view.visible = false; };
  auto detached = [](HusenCommands& t) { t.view.attached = false; };
  auto notes = [](HusenCommands& t) { t.AddNotes({u"付箋紙B1", u"付箋紙R2"}); };
  auto nothing = [](HusenCommands&) {};
  const std::vector<Case> cases = {
      {"paste without a project", {u"HusenPaste"}, detached, -3},
      {"paste on a hidden view", {u"HusenPaste"}, hidden, -3},
      {"paste with an empty clipboard", {u"HusenPaste"}, [](HusenCommands&) { EmptyTheClipboard(); }, -3},
      {"paste refused by the tool stack", {u"HusenPaste"},
       [](HusenCommands& t) {
         PutImageOnClipboard(42, 37, 0x000080);
         t.view.noteToolAnswer = -3;
       },
       -3},
      {"paste", {u"HusenPaste", u"-y"}, [](HusenCommands&) { PutImageOnClipboard(42, 37, 0x000080); }, 4},
      {"show without notes", {u"HusenDisp"}, nothing, -3},
      {"show without a matching colour", {u"HusenDisp", u"-g"}, notes, -3},
      {"show", {u"HusenDisp", u"-r"}, notes, 1},
      {"show on a hidden view", {u"HusenDisp"}, [&](HusenCommands& t) { notes(t), hidden(t); }, -3},
      {"move", {u"HusenMove"}, notes, 4},
      {"move on a hidden view", {u"HusenMove"}, hidden, -3},
      {"delete", {u"HusenClear"}, notes, 4},
      {"delete refused by the tool stack", {u"HusenClear"}, [](HusenCommands& t) { t.view.noteToolAnswer = -3; }, -3},
      {"delete all declined", {u"HusenClearAll"}, notes, 9},
      {"delete all", {u"HusenClearAll"}, [&](HusenCommands& t) { notes(t), t.shell.yesNoAnswer = true; }, 1},
      {"delete all on a hidden view", {u"HusenClearAll"}, hidden, -3},
      {"undo without a step", {u"HusenUndo"}, nothing, -3},
      {"undo", {u"HusenUndo"}, [](HusenCommands& t) { t.document.BeginUndoStep(u"付箋紙"); }, 4},
      {"redo without a step", {u"HusenRedo"}, nothing, -3},
      {"tour without notes", {u"HusenCir"}, nothing, -3},
      {"tour", {u"HusenCir", u"-b"}, notes, 1},
      {"tour on a hidden view", {u"HusenCir"}, [&](HusenCommands& t) { notes(t), hidden(t); }, -3},
      {"tour's end on a hidden view", {u"HusenCirClear"}, hidden, 1},
      {"tour's end without a project", {u"HusenCirClear"}, detached, -3},
      {"manager", {u"HusenKanri"}, nothing, 1},
      {"manager without a project", {u"HusenKanri"}, detached, -3},
      {"editor closed with OK", {u"Husen@@@@"}, nothing, 1},
      {"editor cancelled", {u"Husen@@@@"}, [](HusenCommands& t) { t.window.editorOk = false; }, 9},
      {"stamp without a project", {u"Stamp"}, detached, -3},
      {"stamp without the palette", {u"Stamp"}, nothing, -3},
      {"stamp tour without stamps", {u"StampCir"}, nothing, -3},
      {"stamp tour", {u"StampCir"}, [](HusenCommands&) { g_stamps = {_FPOINT(139.7, 35.6, 0)}; }, 1},
      {"stamp tour on a hidden view", {u"StampCir"},
       [&](HusenCommands& t) { g_stamps = {_FPOINT(139.7, 35.6, 0)}, hidden(t); }, -3},
  };
  for (const Case& c : cases) {
    // Each case on a fresh project and fresh fakes.
    while (document.GetPictureCount() > 0)
      document.RemovePicture(static_cast<uint32_t>(document.GetPicture(0)->GetObjectId()), 1);
    // Steps from earlier cases must go too: the one left by the confirmed delete-all would turn
    // "undo without a step" from -3 into 4.
    document.ClearUndo();
    view.visible = true, view.attached = true, view.noteToolAnswer = 4;
    window.editorOk = true;
    shell.yesNoAnswer = false;
    g_stamps.clear();
    // Runs after the reset, so that its changes last until the command. The clipboard is not
    // reset, so a case that depends on its content fills or empties it here.
    c.setUp(*this);
    EXPECT_EQ(Run(c.command), c.expected) << c.what;
  }
}

TEST_F(HusenCommands, PasteComposesTheNoteNamesItByColourAndAddsOneUndoStep) {
  // The scale bar is not a note, yet the first note below is numbered 2 and the next one 3: the
  // number takes in other pictures and runs on across colours.
  AddNotes({u"scale bar"});
  // The clipboard width sets the scale of the paper: 840 / 420 = 2 turns 700 x 410 into 1400 x
  // 820. The later 42 x 37 image has the same proportions and gives 0.1, hence a width of 70.
  PutImageOnClipboard(840, 740, 0x102030);
  ASSERT_EQ(Run({u"HusenPaste", u"-r"}), 4);
  ASSERT_EQ(document.GetPictureCount(), 2);
  OrvPicture* note = Picture(1);
  EXPECT_EQ(note->GetTitle(), u"付箋紙R2");
  EXPECT_EQ(note->Level, 3);
  EXPECT_EQ(note->GetTransparentColor(), 0xFFFFFFu);
  OrvImage* image = note->GetImage();
  ASSERT_NE(image, nullptr);
  // HusenR.png is 700 x 410: the note image is twice its size, the picture from (280, 40).
  EXPECT_EQ(image->GetWidth(), 1400);
  EXPECT_EQ(image->GetHeight(), 820);
  EXPECT_EQ(image->GetParam(u"DateTime").size(), 14u);
  std::vector<uint32_t> pixels;
  // Both corners are inclusive, so naming the same pixel twice reads exactly one. Reading 280 and
  // then 279 pins the picture's left edge to the pixel.
  image->ReadPixels(280, 40, 280, 40, &pixels, 1);
  ASSERT_EQ(pixels.size(), 1u);
  EXPECT_EQ(pixels[0], 0xFF302010u);  // the colour reference 0x102030 read as 0xRRGGBB, with PictureAlpha2
  image->ReadPixels(279, 40, 279, 40, &pixels, 1);
  EXPECT_LE(pixels[0] >> 24, 200u);  // paper, its alpha limited
  EXPECT_EQ(view.toolModes, std::vector<int>{0});
  EXPECT_EQ(view.toolPicture, static_cast<uint32_t>(note->GetObjectId()));
  EXPECT_EQ(view.redrawsNow, 1);
  std::u16string title;
  EXPECT_EQ(document.GetUndoTitle(&title), 1);
  EXPECT_EQ(title, u"付箋紙");
  // A fifth of the 800 x 600 view at half a unit a pixel, in the image's proportions.
  QyRotRect extent;
  ASSERT_TRUE(note->GetExtent(&extent));
  // That makes 80 units wide and about 46.86 high. The height follows from the width; a fifth of
  // the view's own 600 pixels would give 60.
  EXPECT_NEAR(extent.width, 800 * 0.5 * 0.2, 1e-9);
  EXPECT_NEAR(extent.height, 800 * 820.0 / 1400 * 0.5 * 0.2, 1e-9);
  EXPECT_NEAR(extent.cx, view.area.cx, 1e-9);

  PutImageOnClipboard(42, 37, 0x000080);
  ASSERT_EQ(Run({u"HusenPaste"}), 4);
  // Without a colour option the note is blue, B.
  EXPECT_EQ(Picture(2)->GetTitle(), u"付箋紙B3");
  EXPECT_EQ(Picture(2)->GetImage()->GetWidth(), 70);  // Husen.png at 42 / 420

  // One undo takes back only the second paste, from 3 pictures to 2, so the two pastes are
  // separate steps. The redo brings the same note back.
  ASSERT_EQ(Run({u"HusenUndo"}), 4);
  EXPECT_EQ(document.GetPictureCount(), 2);
  ASSERT_EQ(Run({u"HusenRedo"}), 4);
  EXPECT_EQ(document.GetPictureCount(), 3);
}

TEST_F(HusenCommands, AnEmptyClipboardIsNoticed) {
  EmptyTheClipboard();
  EXPECT_EQ(Run({u"HusenPaste"}), -3);
  // Must stop the test here, because back() on an empty vector is undefined.
  ASSERT_FALSE(shell.notices.empty());
  EXPECT_EQ(shell.notices.back(), u"クリップボードに画像データがありません");
  EXPECT_EQ(document.GetPictureCount(), 0);
}

TEST_F(HusenCommands, TheTourStepsWrapsAndKeepsAPositionPerColour) {
  AddNotes({u"付箋紙R1", u"付箋紙Y2", u"付箋紙R3", u"付箋紙R4"});
  // Gives the index of the first picture marked as the tour's current note, or -1 when no tour is
  // under way.
  auto current = [&] {
    for (int i = 0; i < document.GetPictureCount(); ++i)
      if (Picture(i)->GetStatus() == 2) return i;
    return -1;
  };
  // The red notes are pictures 0, 2 and 3; the tour starts at position 0.
  const std::vector<int> forwards = {2, 3, 0};
  for (int expected : forwards) {
    // Notices of earlier steps are dropped, so the check below sees only this step's; just the
    // step back to picture 0 may report a full round.
    shell.notices.clear();
    ASSERT_EQ(Run({u"HusenCir", u"-r"}), 1);
    EXPECT_EQ(current(), expected);
    EXPECT_EQ(!shell.notices.empty(), expected == 0);
  }
  EXPECT_EQ(shell.notices.back(), u"付箋紙巡回　一巡しました");
  // Going back from position 0 wraps to position 2, the last red note, which is picture 3.
  ASSERT_EQ(Run({u"HusenCir", u"-r", u"-back"}), 1);
  EXPECT_EQ(current(), 3);
  ASSERT_EQ(Run({u"HusenCir", u"-y"}), 1);  // the yellow tour wraps from its own position 0
  EXPECT_EQ(current(), 1);
  // The yellow step has left the red position at 2. With a single yellow note, (0 + 1) modulo 1 is
  // 0 again.
  EXPECT_EQ(executor.HusenCommands().TourIndex(1), 2);
  EXPECT_EQ(executor.HusenCommands().TourIndex(2), 0);
  ASSERT_FALSE(view.pans.empty());
  EXPECT_NEAR(view.pans.back().first, 200 + 10, 1e-9);  // the yellow note's centre
  EXPECT_NEAR(view.pans.back().second, 5, 1e-9);

  ASSERT_EQ(Run({u"HusenCirClear"}), 1);
  EXPECT_EQ(current(), -1);
  // Ending the tour returns its current note to plain shown, not to hidden.
  EXPECT_EQ(Picture(1)->GetStatus(), 1);
}

TEST_F(HusenCommands, CommandStringsRunTheCommandsInTurn) {
  AddNotes({u"付箋紙R1", u"付箋紙R2"});
  // The tour moves from position 0 to 1 and marks Picture(1) as current. That counts as shown for
  // the second command, which therefore hides the red notes.
  EXPECT_EQ(executor.RunCommandString(101, u"HusenCir -r; HusenDisp -r"), 1);
  EXPECT_EQ(Picture(1)->GetStatus(), 0);
  EXPECT_EQ(executor.RunCommandString(101, u"HusenDisp -r; HusenCirClear; HusenKanri"), 1);
  EXPECT_EQ(Picture(1)->GetStatus(), 1);
  EXPECT_EQ(window.managers, 1);
  // A started tool does not stop the string: the delete still runs after the move has answered 4.
  EXPECT_EQ(executor.RunCommandString(101, u"HusenMove; HusenClear"), 4);
  EXPECT_EQ(view.toolModes, (std::vector<int>{1, 2}));
}

TEST_F(HusenCommands, ShowHidesEveryMatchingNoteWhenTheLastIsShown) {
  AddNotes({u"付箋紙B1", u"付箋紙B2", u"付箋紙R3"});
  // The first note is hidden and the last one shown. The last matching note decides, so the
  // command hides the notes and does not swap them one by one.
  Picture(0)->SetStatus(0);
  ASSERT_EQ(Run({u"HusenDisp"}), 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Picture(i)->GetStatus(), 0) << i;
  // Among the blue notes the last is Picture(1), now hidden, so both blue ones are shown and the
  // red one stays as it was.
  ASSERT_EQ(Run({u"HusenDisp", u"-b"}), 1);
  EXPECT_EQ(Picture(0)->GetStatus(), 1);
  EXPECT_EQ(Picture(1)->GetStatus(), 1);
  EXPECT_EQ(Picture(2)->GetStatus(), 0);
  // One change is reported per command, not per note: two runs touched three notes and then two.
  EXPECT_EQ(shell.modified, 2);
}

TEST_F(HusenCommands, DeleteAllAsksByPatternAndIsOneUndoStep) {
  AddNotes({u"付箋紙B1", u"付箋紙R2", u"付箋紙R3"});
  shell.yesNoAnswer = true;
  // The colour option narrows the question, the deletion and the undo title alike; the blue note
  // survives. A single undo then restores both red notes.
  ASSERT_EQ(Run({u"HusenClearAll", u"-r"}), 1);
  ASSERT_FALSE(shell.questions.empty());
  EXPECT_EQ(shell.questions.back(), u"すべての付箋紙Rを削除します よろしいですか？");
  ASSERT_EQ(document.GetPictureCount(), 1);
  std::u16string title;
  document.GetUndoTitle(&title);
  EXPECT_EQ(title, u"付箋紙R全削除");
  ASSERT_EQ(Run({u"HusenUndo"}), 4);
  EXPECT_EQ(document.GetPictureCount(), 3);
}

TEST_F(HusenCommands, StampsArePlacedByCodeOrChoiceAndToured) {
  auto* palette = new RenderParams();
  palette->SetTitle(u"@Velunor");
  document.AddRenderParams(palette);
  // The chooser would answer OK at this point, so the -3 comes from the missing code and not from
  // a cancel.
  EXPECT_EQ(Run({u"Stamp", u"-range", u"10005"}), -3);  // no pattern of that code
  window.chooserOk = false;
  // The palette is present now, so the command gets as far as the chooser and its cancel gives 9;
  // without a palette it answers -3.
  EXPECT_EQ(Run({u"Stamp"}), 9);

  g_stamps = {_FPOINT(139.7, 35.6, 0)};
  // With a single stamp every step is a full round. Clearing the notices first proves that the
  // second run reports it again.
  for (int i = 0; i < 2; ++i) {
    shell.notices.clear();
    ASSERT_EQ(Run({u"StampCir"}), 1);
    ASSERT_FALSE(shell.notices.empty());
    EXPECT_EQ(shell.notices.back(), u"スタンプ巡回　一巡しました");
  }
  g_stamps.clear();
  EXPECT_EQ(Run({u"StampCir"}), -3);
  EXPECT_EQ(shell.notices.back(), u"該当するスタンプはありません");
}

TEST_F(HusenCommands, ButtonStatesFollowTheNotesAndTheHistory) {
  // The expected states are for an empty document and for one with an undo step and one blue note:
  // -1 is disabled, 0 enabled and 1 checked. The green show command stays at -1 because the only
  // note is blue.
  struct Case {
    Args command;
    int without, with;
  } cases[] = {{{u"HusenPaste"}, 0, 0},    {{u"HusenClear"}, -1, 0}, {{u"HusenClearAll"}, -1, 0},
               {{u"HusenMove"}, -1, 0},    {{u"HusenDisp"}, -1, 1},  {{u"HusenDisp", u"-g"}, -1, -1},
               {{u"HusenCir"}, -1, 0},     {{u"HusenUndo"}, -1, 0},  {{u"HusenRedo"}, -1, -1},
               {{u"StampCir"}, -1, -1}};
  for (const Case& c : cases) EXPECT_EQ(State(c.command), c.without) << plat::ToUtf8(c.command[0]);
  // The open step is what enables undo; redo stays disabled because nothing has been undone yet.
  document.BeginUndoStep(u"付箋紙");
  AddNotes({u"付箋紙B1"});
  for (const Case& c : cases) EXPECT_EQ(State(c.command), c.with) << plat::ToUtf8(c.command[0]);
  // A hidden view disables even the paste, which needed no notes, and the undo, although its step
  // still exists.
  view.visible = false;
  for (const Case& c : cases) EXPECT_EQ(State(c.command), -1) << plat::ToUtf8(c.command[0]);
}

}  // namespace
