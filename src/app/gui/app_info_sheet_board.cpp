// The application's information sheet services to the record pane: the
// record's board picture (saved by CopyPic, laid over photos by the board
// dialog by hand and in the automatic mode) and the workbooks beside the
// program that the attachment strip offers.
#include <QDir>
#include <QGuiApplication>
#include <QStringList>

#include <memory>

#include "app/app_message_box.h"
#include "app/gui/app_db_list_shell.h"
#include "app/gui/velunor_dlg.h"
#include "app/velunor_app.h"
#include "foundation/qy_profile_values.h"
#include "media/board_photo.h"
#include "media/gui/board_photo_dlg.h"
#include "platform/gui/plat_controls.h"
#include "raster/orv_image.h"
#include "survey/db_list_wnd.h"
#include "tools/info_sheet_picture.h"

namespace {

// The hooks capture the pane and the shell by reference and the table by pointer, so the result
// must not outlive the call it was made for. The picture width comes from App/CopyPicW, 2048 if
// unset.
InfoSheetEnv SheetEnv(DbListWnd& pane, OrvDb* table, DbListShell& shell) {
  InfoSheetEnv env;
  env.programFolder = GetVelunorApp().GetProgramFolder();
  env.width = QyGetProfileInt(u"App", u"CopyPicW", 2048);
  env.notice = [&shell](const std::u16string& text) { shell.ShowPopupNotice(text, mb::kIconInformation, 7); };
  env.report = [&shell](const std::u16string& text) { shell.MessageBox(text, mb::kIconInformation); };
  env.consent = [&pane, table] { return pane.AllowTableScript(table); };
  return env;
}

// The board picture under the wait cursor: the office suite takes seconds.
OrvImage* MakeBoard(OrvDb* table, const std::u16string* workbook, const InfoSheetEnv& env) {
  // Qt keeps override cursors on a stack, so this call needs exactly one matching restore. A
  // return added between the two would leave the wait cursor on.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  OrvImage* board = MakeInfoSheetPicture(table, workbook, env);
  QGuiApplication::restoreOverrideCursor();
  return board;
}

// Null for a file that does not open and also for an image without width, so the callers need one
// test.
std::unique_ptr<OrvImage> LoadPhoto(const std::u16string& path) {
  auto photo = std::make_unique<OrvImage>();
  int code = 0;
  if (!photo->OpenFile(path, &code, nullptr) || photo->GetWidth() <= 0) return nullptr;
  return photo;
}

}  // namespace

bool AppDbListShell::SaveInfoSheetPicture(DbListWnd& pane, OrvDb* table, const std::u16string* workbook,
                                          const std::u16string& path) {
  // A null workbook is passed on as it is. The unique_ptr owns the picture, so each return frees
  // it.
  std::unique_ptr<OrvImage> picture(MakeInfoSheetPicture(table, workbook, SheetEnv(pane, table, *this)));
  if (!picture || picture->GetWidth() <= 0) return false;
  int code = 0;
  return picture->SaveFile(path, &code, nullptr) != 0;
}

std::vector<std::u16string> AppDbListShell::FindInfoSheetWorkbooks() {
  const QDir folder(QString::fromStdU16String(GetVelunorApp().GetProgramFolder()));
  std::vector<std::u16string> found;
  // The .xlsx names come first, then the .xls names, each group sorted: 情報シートB.xlsx stands before
  // 情報シートA.xls. A pattern must match the whole name, so "*.xls" does not list an .xlsx file a
  // second time.
  for (const char* pattern : {"情報シート*.xlsx", "情報シート*.xls"}) {
    const QStringList names =
        folder.entryList(QStringList{QString::fromUtf8(pattern)}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : names) found.push_back(folder.filePath(name).toStdU16String());
  }
  return found;
}

// Returns the path of the saved copy. An empty string stands for every other end: no board, an
// unreadable photo, a cancelled dialog, no free number or a failed save.
std::u16string AppDbListShell::PlaceBoardOnPhoto(DbListWnd& pane, OrvDb* table, const std::u16string& photoPath,
                                                 const std::u16string& workbook) {
  std::unique_ptr<OrvImage> board(MakeBoard(table, &workbook, SheetEnv(pane, table, *this)));
  if (!board) return {};
  std::unique_ptr<OrvImage> photo = LoadPhoto(photoPath);
  if (!photo) return {};
  // The dialog receives plain pointers to the photo and the board. Both owners are declared before
  // it and so are destroyed after it; keep that order.
  CBoardPhotoDlg dialog(GetVelunorDlg());
  dialog.SetPhoto(photo.get());
  dialog.SetBoard(board.get());
  dialog.SetSheet(workbook);
  if (dialog.DoModal() != plat::IDOK) return {};
  // The composed picture is taken over from the dialog and owned here from now on.
  std::unique_ptr<OrvImage> result(dialog.TakeResult());
  if (!result) return {};
  // Every number taken: nothing is written over an earlier copy.
  const std::u16string copy = ManualBoardCopyName(photoPath);
  int code = 0;
  if (copy.empty()) {
    MessageBox(u"情報シートを貼り付けた写真の番号に空きがないため、保存しませんでした。", mb::kIconInformation, {});
    return {};
  }
  return result->SaveFile(copy, &code, nullptr) ? copy : std::u16string();
}

// 0 means that nothing was composed: the mode is off, or the board or the photo could not be had.
// 1 means that composing was tried, even if no file came of it; a name in copy is the sign of a
// saved file.
int AppDbListShell::AutoBoardOnPhoto(DbListWnd& pane, OrvDb* table, const std::u16string& photoPath,
                                     std::u16string* copy) {
  // Cleared before the first return, so no name from an earlier photo remains.
  if (copy) copy->clear();
  // Tested first, because making the board is the slow step.
  if (QyGetProfileInt(kBoardPhotoSection, u"Auto", 0) == 0) return 0;
  // An empty setting becomes a null workbook in the call below, not a pointer to an empty name.
  const std::u16string sheet = QyGetProfileString(kBoardPhotoSection, u"Xls", u"");
  std::unique_ptr<OrvImage> board(
      MakeBoard(table, sheet.empty() ? nullptr : &sheet, SheetEnv(pane, table, *this)));
  // No board to lay over the photo: nothing was composed.
  if (!board || board->GetWidth() <= 0) return 0;
  std::unique_ptr<OrvImage> photo = LoadPhoto(photoPath);
  if (!photo) return 0;
  std::unique_ptr<OrvImage> result = CBoardPhotoDlg::ComposeHidden(GetVelunorDlg(), *photo, *board, nullptr);
  if (!result) return 1;
  const std::u16string name = AutoBoardCopyName(photoPath);
  if (name.empty()) {
    // A timed notice is used here, where the route by hand shows a message box.
    ShowPopupNotice(u"情報シートを貼り付けた写真の番号に空きがないため、保存しませんでした。", mb::kIconInformation, 7);
    return 1;
  }
  int code = 0;
  if (result->SaveFile(name, &code, nullptr) && copy) *copy = name;
  return 1;
}
