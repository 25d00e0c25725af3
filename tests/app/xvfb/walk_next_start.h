// The walk's way of opening another project: the user picks the file with
// the browse button of 次回起動時に開くプロジェクト in the management tool
// (ツール > 管理ツール), confirms the sheet with OK, and the program opens
// the chosen file at its next start.
#pragma once
#include <QToolButton>

#include <string>

#include "acceptance_walk.h"
#include "app/gui/kanri_sheet.h"
#include "ui/gui/qy_file_dialogs.h"

namespace acceptance_walk {

// Chooses the file as the next start project in the running program; the
// filter the file dialog offered goes to *filter when given. The sheet's
// screenshot is taken under the name given. The program's offer to restart
// at once is declined (a restart would leave a real program running past
// the scene): the scene starts the program again itself.
inline void ChooseNextStartProject(CVelunorDlg& dialog, const std::u16string& path, const std::string& shot,
                                   std::u16string* filter = nullptr) {
  QyPickerHook previous = QySetPickerHook([&](QWidget*, const QyPickRequest& request) {
    if (filter != nullptr) *filter = request.filter;
    return path;
  });
  bool restartOffered = false;
  const MessageBoxPresenter answers = SetMessageBoxPresenter([&](const MessageBoxRequest& request) {
    if (request.text.find(u"今すぐ再起動しますか") == std::u16string::npos) return mb::kIdYes;
    restartOffered = true;
    return mb::kIdNo;
  });
  QAbstractButton* tools = ButtonNamed(&dialog, QString::fromUtf16(u"ツール"));
  ASSERT_NE(tools, nullptr);
  bool chosen = false;
  WhenModalShows<CKanriSheet>([&](CKanriSheet& sheet) {
    ASSERT_TRUE(sheet.SetActivePage(0));
    QWidget* edit = sheet.Page1().GetDlgItem(3103);
    ASSERT_NE(edit, nullptr);
    QList<QToolButton*> browse = edit->findChildren<QToolButton*>();
    ASSERT_FALSE(browse.isEmpty());
    Click(browse.front());
    ShotOfDialog(sheet, shot);
    chosen = true;
    QAbstractButton* ok = ButtonNamed(&sheet, QStringLiteral("OK"));
    ASSERT_NE(ok, nullptr);
    Click(ok);
  });
  ChooseFromMenu(tools, QString::fromUtf16(u"管理ツール"));
  EXPECT_TRUE(WaitFor([&] { return chosen; }));
  SetMessageBoxPresenter(answers);
  QySetPickerHook(previous);
  EXPECT_TRUE(restartOffered);
}

}  // namespace acceptance_walk
