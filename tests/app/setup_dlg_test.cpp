// The installer's and uninstaller's dialogs under the offscreen platform:
// what they propose, the install from OK, the question before the system's
// programs folder, cancelling the copy, and the uninstall from OK.
#include "app/gui/setup_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>

#include <filesystem>

#include "support/recorded_messages.h"
#include "app/app_install.h"
#include "app/app_message_box.h"
#include "app/gui/unsetup_dlg.h"
#include "platform/gui/plat_controls.h"
#include "platform/plat_shell_folders.h"

namespace {

namespace fs = std::filesystem;

class SetupDialogs : public ScratchHome {
 protected:
  SetupDialogs() {
    for (const char* name : {"prog/velunor", "prog/a.dat", "prog/b.dat", "prog/res/c.png"}) scratch.Write(name);
    CSetupDlg::RegisterTemplate();
    CUnsetupDlg::RegisterTemplate();
  }
  static QAbstractButton* Button(QyDialogBase& dialog, int id) {
    return qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id));
  }

};

TEST_F(SetupDialogs, ProposesTheLocalDataFolderWithBothPlacesAndHidesTheBusyControls) {
  CSetupDlg dialog;
  dialog.SetSource(scratch.Wide("prog/"), u"velunor");
  bool checked = false;
  QTimer::singleShot(0, &dialog, [&] {
    EXPECT_EQ(dialog.windowTitle().toStdU16String(), u"Velunor2 のインストール");
    EXPECT_EQ(dialog.GetDlgItemText(CSetupDlg::kBaseFolder), scratch.Wide("home/.local/share/"));
    EXPECT_TRUE(Button(dialog, CSetupDlg::kStartMenu)->isChecked());
    EXPECT_TRUE(Button(dialog, CSetupDlg::kDesktop)->isChecked());
    EXPECT_FALSE(Button(dialog, CSetupDlg::kAllUsers)->isChecked());
    EXPECT_EQ(Button(dialog, CSetupDlg::kAllUsers)->isEnabled(), plat::IsProcessElevated());
    for (const int id : {CSetupDlg::kBusyText, CSetupDlg::kStatus, CSetupDlg::kProgress, CSetupDlg::kStop})
      EXPECT_FALSE(dialog.GetDlgItem(id)->isVisible()) << id;
    EXPECT_NE(qobject_cast<QProgressBar*>(dialog.GetDlgItem(CSetupDlg::kProgress)), nullptr);
    checked = true;
    Button(dialog, plat::IDCANCEL)->click();
  });
  EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
  EXPECT_TRUE(checked);
}

TEST_F(SetupDialogs, OkInstallsIntoTheBaseFoldersProductFolderAndCloses) {
  CSetupDlg dialog;
  dialog.SetSource(scratch.Wide("prog/"), u"velunor");
  QTimer::singleShot(0, &dialog, [&] {
    dialog.SetDlgItemText(CSetupDlg::kBaseFolder, scratch.Wide("base"));
    Button(dialog, CSetupDlg::kDesktop)->setChecked(false);
    Button(dialog, plat::IDOK)->click();
  });
  EXPECT_EQ(dialog.DoModal(), plat::IDOK);
  EXPECT_EQ(dialog.InstallFolder(), scratch.Wide("base/Velunor2/"));
  EXPECT_EQ(TestScratch::ReadFile(scratch.Path("base/Velunor2/res/c.png")), "x");
  EXPECT_TRUE(fs::is_empty(scratch.Path("home/Desktop")));
  EXPECT_TRUE(fs::exists(scratch.Path("home/.local/share/applications/Velunor2/Velunor2.desktop")));
  EXPECT_TRUE(messages.empty());
}

TEST_F(SetupDialogs, TheSystemsProgramsFolderAsksAndNoChangesNothing) {
  answer = mb::kIdNo;
  CSetupDlg dialog;
  dialog.SetSource(scratch.Wide("prog/"), u"velunor");
  bool stayed = false;
  QTimer::singleShot(0, &dialog, [&] {
    dialog.SetDlgItemText(CSetupDlg::kBaseFolder, u"/opt");
    Button(dialog, plat::IDOK)->click();
    stayed = dialog.isVisible() && Button(dialog, plat::IDOK)->isVisible();
    Button(dialog, plat::IDCANCEL)->click();
  });
  EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
  EXPECT_TRUE(stayed);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], u"Program filesフォルダへのインストールは推奨できません 管理者としての実行が要求されます\r\n"
                         u"　このまま強行しますか？");
}

TEST_F(SetupDialogs, TheCancelButtonAsksAndStopsTheCopy) {
  answer = mb::kIdYes;
  CSetupDlg dialog;
  dialog.SetSource(scratch.Wide("prog/"), u"velunor");
  bool inputsBack = false;
  QTimer::singleShot(0, &dialog, [&] {
    dialog.SetDlgItemText(CSetupDlg::kBaseFolder, scratch.Wide("base"));
    // Pressed while the copy runs: the install pumps the queue.
    QTimer::singleShot(0, &dialog, [&] { Button(dialog, CSetupDlg::kStop)->click(); });
    Button(dialog, plat::IDOK)->click();
    inputsBack = dialog.isVisible() && Button(dialog, plat::IDOK)->isVisible() &&
                 !dialog.GetDlgItem(CSetupDlg::kStop)->isVisible() &&
                 dialog.GetDlgItem(CSetupDlg::kBaseFolder)->isEnabled();
    Button(dialog, plat::IDCANCEL)->click();
  });
  EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
  EXPECT_TRUE(inputsBack);
  EXPECT_EQ(messages, std::vector<std::u16string>{u"インストールを中止しますか？"});
  EXPECT_FALSE(fs::exists(scratch.Path("base/Velunor2/b.dat")));
  EXPECT_FALSE(fs::exists(scratch.Path("home/.local/share/applications")));
}

TEST_F(SetupDialogs, TheUninstallerShowsItsFolderAndRemovesItOnOk) {
  InstallRequest request;
  request.sourceFolder = scratch.Wide("prog/");
  request.installFolder = InstallFolderOf(scratch.Wide("base"));
  request.programName = u"velunor";
  ASSERT_EQ(InstallProgramFolder(request, nullptr), 1);
  CUnsetupDlg dialog;
  dialog.SetFolder(request.installFolder);
  bool readOnly = false;
  QTimer::singleShot(0, &dialog, [&] {
    EXPECT_EQ(dialog.windowTitle().toStdU16String(), u"Velunor2 のアンインストール");
    EXPECT_EQ(dialog.GetDlgItemText(CUnsetupDlg::kFolder), request.installFolder);
    readOnly = qobject_cast<QLineEdit*>(dialog.GetDlgItem(CUnsetupDlg::kFolder))->isReadOnly();
    Button(dialog, plat::IDOK)->click();
  });
  EXPECT_EQ(dialog.DoModal(), plat::IDOK);
  EXPECT_TRUE(readOnly);
  EXPECT_FALSE(fs::exists(scratch.Path("base/Velunor2/velunor")));
  EXPECT_FALSE(fs::exists(scratch.Path("home/Desktop/Velunor2.desktop")));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], u"OKボタンで、アンインストールが完了します\r\n （" + request.installFolder +
                             u" のフォルダを閲覧している場合は、そのエクスプローラを先に閉じてください");
}

}  // namespace
