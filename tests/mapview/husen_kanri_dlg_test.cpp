// The sticky-note manager under the offscreen platform: its rows are the
// notes, its buttons follow the selection, deleting asks and is one undo
// step, and an export read back by an import brings every note in.
#include "mapview/gui/husen_kanri_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QTimer>

#include <cstdlib>
#include <functional>

#include "map_command_fakes.h"
#include "platform/gui/plat_controls.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"
#include "ui/gui/qy_file_dialogs.h"
#include "foundation/qy_profile_values.h"
#include "../support/test_scratch.h"

namespace {

// Drives the sticky-note manager as a user would, selecting rows and clicking buttons, and then
// checks the dialog, the project behind it and the shell it reports to. This shell answers yes to
// every question and records the text, so a deletion goes through without a person and its wording
// can be compared. The fixture's Run opens the dialog modally and performs a test's steps from
// inside its event loop. File paths are either handed straight to ExportTo and ImportFrom or
// supplied by a hook in place of the file dialog.
struct AskingShell : FakeShell {
  bool AskYesNo(const std::u16string& text) override {
    questions.push_back(text);
    return true;
  }
  std::vector<std::u16string> questions;
};

OrvPicture* Note(const char16_t* title, uint32_t colour, const char16_t* dateTime) {
  auto* image = new OrvImage();
  image->CreateDibFilled(60, 40, 24, 0, nullptr, 1, colour);
  if (dateTime) image->SetParam(u"DateTime", dateTime);
  auto* picture = new OrvPicture();
  picture->SetImage(image, kOrvPictureReleaseOld);
  picture->SetTitle(title);
  return picture;
}

class HusenKanri : public ::testing::Test {
 protected:
  // Picture 1 is no note, so list rows and picture indices differ: rows 0, 1 and 2 stand for
  // pictures 0, 2 and 3.
  void SetUp() override {
    project.AddPicture(Note(u"付箋紙B1", 0x80FFFF, u"20261216093015"));
    project.AddPicture(Note(u"legend", 0x808080, nullptr));
    project.AddPicture(Note(u"付箋紙R3", 0xC0C0FF, nullptr));
    project.AddPicture(Note(u"付箋紙G4", 0xC0FFC0, u"20261217101112"));
  }
  // Runs the dialog modally and the steps inside it.
  void Run(const std::function<void(CHusenKanriDlg&)>& steps) {
    CHusenKanriDlg dialog(&project, nullptr, &shell);
    // DoModal blocks until EndDialog, so the steps are queued beforehand and run once the dialog's
    // event loop turns.
    QTimer::singleShot(0, &dialog, [&] {
      // A failed ASSERT inside the steps returns from that lambda only, so EndDialog is still
      // reached and the test cannot hang in the modal loop.
      steps(dialog);
      dialog.EndDialog(plat::IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
  }
  static bool Enabled(CHusenKanriDlg& dialog, int id) { return dialog.GetDlgItem(id)->isEnabled(); }
  // Qt ignores click() on a disabled button, so a test has to make the selection a button needs
  // first.
  static void Click(CHusenKanriDlg& dialog, int id) { qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id))->click(); }

  TestScratch scratch;
  OrvMgr project;
  AskingShell shell;
};

TEST_F(HusenKanri, RowsAreTheNotesAndTheButtonsFollowTheSelection) {
  Run([&](CHusenKanriDlg& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf16(u"付箋紙の管理"));
    EXPECT_EQ(dialog.List().Rows(), (std::vector<int>{0, 2, 3}));
    const int ids[] = {CHusenKanriDlg::kJump, CHusenKanriDlg::kDelete, CHusenKanriDlg::kSelectAll,
                       CHusenKanriDlg::kSelectNone, CHusenKanriDlg::kExport, CHusenKanriDlg::kImport};
    // The flags follow the order of ids. Jump needs exactly one selected row; delete, select none
    // and export need at least one; select all and import stay enabled throughout.
    const bool none[] = {false, false, true, false, false, true};
    const bool one[] = {true, true, true, true, true, true};
    const bool two[] = {false, true, true, true, true, true};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Enabled(dialog, ids[i]), none[i]) << ids[i];
    dialog.List().Widget()->item(1)->setSelected(true);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Enabled(dialog, ids[i]), one[i]) << ids[i];
    // Row 1 stays selected, so this makes two rows and turns jump off again.
    dialog.List().Widget()->item(2)->setSelected(true);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Enabled(dialog, ids[i]), two[i]) << ids[i];
    Click(dialog, CHusenKanriDlg::kSelectNone);
    EXPECT_TRUE(dialog.List().SelectedRows().empty());
    Click(dialog, CHusenKanriDlg::kSelectAll);
    EXPECT_EQ(dialog.List().SelectedRows().size(), 3u);
    dialog.resize(520, 460);
    // Kept for a look when asked for (VELUNOR_E2E_SHOTS names the folder).
    if (const char* folder = std::getenv("VELUNOR_E2E_SHOTS")) dialog.grab().save(QString(folder) + "/husen_manager.png");
  });
}

TEST_F(HusenKanri, TheCloseButtonShowsItsPicture) {
  QImage(8, 8, QImage::Format_RGB32).save(QString::fromStdString(scratch.Path("cancel.png")));
  CHusenKanriDlg dialog(&project, nullptr, &shell);
  std::vector<std::u16string> looked;
  // The hook is set before DoModal because the picture is looked up when the dialog opens. The
  // record proves a single lookup, under this name.
  dialog.findImage = [&](const std::u16string& name) {
    looked.push_back(name);
    return scratch.Wide("cancel.png");
  };
  bool pictured = false;
  QTimer::singleShot(0, &dialog, [&] {
    // The icon is read while the dialog is open and the result kept for the check after it closes.
    pictured = !qobject_cast<QAbstractButton*>(dialog.GetDlgItem(plat::IDCANCEL))->icon().isNull();
    dialog.EndDialog(plat::IDCANCEL);
  });
  dialog.DoModal();
  EXPECT_TRUE(pictured);
  EXPECT_EQ(looked, std::vector<std::u16string>{u"cancel.png"});
}

TEST_F(HusenKanri, DeletingAsksWithTheCountAndIsOneUndoStep) {
  Run([&](CHusenKanriDlg& dialog) {
    dialog.List().Widget()->item(0)->setSelected(true);
    // Rows 0 and 2 are pictures 0 and 3.
    dialog.List().Widget()->item(2)->setSelected(true);
    Click(dialog, CHusenKanriDlg::kDelete);
    ASSERT_EQ(shell.questions.size(), 1u);
    EXPECT_EQ(shell.questions[0], u"選択された 2 件を削除します\r\nよろしいですか？");
    // Picture 2 is the only note left. With picture 0 gone it moves down to index 1, so the row
    // must have been read anew.
    EXPECT_EQ(dialog.List().Rows(), (std::vector<int>{1}));
  });
  EXPECT_EQ(project.GetPictureCount(), 2);
  std::u16string title;
  ASSERT_EQ(project.GetUndoTitle(&title), 1);
  EXPECT_EQ(title, u"付箋紙削除");
  // Deleting two notes reports one modification to the shell.
  EXPECT_EQ(shell.modified, 1);
}

TEST_F(HusenKanri, AnExportReadBackByAnImportBringsEveryNoteIn) {
  const std::u16string path = scratch.Wide("notes.husen");
  Run([&](CHusenKanriDlg& dialog) {
    Click(dialog, CHusenKanriDlg::kSelectAll);
    dialog.ExportTo(path);
    ASSERT_FALSE(shell.notices.empty());
    EXPECT_EQ(shell.notices.back(), path + u" に付箋紙情報を出力しました");
    dialog.ImportFrom(path);
    EXPECT_EQ(shell.notices.back(), path + u" から 3 件の付箋紙情報を取り込みました");
    // The three notes are still in the project, so their copies make six rows.
    EXPECT_EQ(dialog.List().Rows().size(), 6u);
    dialog.ImportFrom(scratch.Wide("missing.husen"));
    EXPECT_EQ(shell.notices.back(), scratch.Wide("missing.husen") + u" からの取り込みに失敗しました");
  });
  // Four pictures and three arrivals; the failed import of the missing file adds nothing.
  EXPECT_EQ(project.GetPictureCount(), 7);
}

// Both buttons open the program's file dialog for ".husen" files, starting
// at the path kept for each, and keep the chosen path.
TEST_F(HusenKanri, ExportAndImportAskThroughTheProgramsFileDialog) {
  const std::u16string path = scratch.Wide("picked.husen");
  std::vector<QyPickRequest> asked;
  // The hook gives the same path to both requests, so the import reads the file the export has
  // just written. The export must therefore come first.
  QyPickerHook before = QySetPickerHook([&](QWidget*, const QyPickRequest& request) {
    asked.push_back(request);
    return path;
  });
  // Emptying both kept paths makes sure the values checked at the end were written by this run.
  QyWriteProfileString(u"HusenKanriDlg", u"Export", u"");
  QyWriteProfileString(u"HusenKanriDlg", u"Import", u"");
  Run([&](CHusenKanriDlg& dialog) {
    Click(dialog, CHusenKanriDlg::kSelectAll);
    Click(dialog, CHusenKanriDlg::kExport);
    EXPECT_EQ(shell.notices.back(), path + u" に付箋紙情報を出力しました");
    Click(dialog, CHusenKanriDlg::kImport);
  });
  // The hook refers to local variables of this test, so the previous one must be back before they
  // go out of scope.
  QySetPickerHook(before);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].kind, QyPickKind::kSaveFile);
  EXPECT_EQ(asked[1].kind, QyPickKind::kOpenFile);
  for (const QyPickRequest& request : asked) {
    EXPECT_EQ(request.filter, u"付箋紙情報|*.husen||");
    EXPECT_EQ(request.defaultExtension, u"husen");
  }
  EXPECT_EQ(QyGetProfileString(u"HusenKanriDlg", u"Export", u""), path);
  EXPECT_EQ(QyGetProfileString(u"HusenKanriDlg", u"Import", u""), path);
}

}  // namespace
