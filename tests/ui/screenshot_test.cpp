// The test dialog in a real X server, photographed for a person to look at.
// Run on purpose only, with DISPLAY naming the server:
//   VELUNOR_UI_DISPLAY=1 VELUNOR_UI_SHOT=/tmp/shot.png test_ui
//     --gtest_also_run_disabled_tests --gtest_filter='*Screenshot*'
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>

#include <cstdlib>
#include <string>

#include "foundation/qy_profile_values.h"
#include "ui/gui/qy_balloon_tip.h"
#include "ui/gui/qy_calc_edit.h"
#include "ui/gui/qy_static_controls.h"
#include "ui_test_dialog.h"

namespace {

using namespace ui_test;

class ScreenshotTest : public ::testing::Test, public DialogFixtureBase {};

TEST_F(ScreenshotTest, DISABLED_TestDialogInAnXServer) {
  const char* shot = std::getenv("VELUNOR_UI_SHOT");
  ASSERT_NE(shot, nullptr);
  QyWriteProfileInt(u"TestDlg", u"XPos", 20);
  QyWriteProfileInt(u"TestDlg", u"YPos", 20);
  TestDialog dialog(kQyPlacePosition);
  dialog.init = [](TestDialog* d) {
    d->AttachButton(plat::IDOK, 2003);
    d->AttachButton(plat::IDCANCEL, 2004);
    d->AttachPlainButton(kBrowseButton);
    d->AttachMenuButton(kMenuButton, 0, {{2001, u"写真を追加"}, {2002, u"削除"}});
    d->AttachStaticText(kNote, 1.0, kDtLeft | kDtVCenter | kDtSingleLine);
    d->AttachCalcEdit(kCalcEdit, 1);
    d->AttachBrowseDirEdit(kFolderEdit, u"記録フォルダ", 0, u"TestDlg", nullptr);
    d->AttachBrowseFileEdit(kFileEdit, u"JPEG (*.jpg)|*.jpg||", u"写真", 1, u"jpg", u"TestDlg");
    d->SetDlgItemText(kNameEdit, u"北側水路 No.12");
    d->SetDlgItemText(kValueEdit, u"35:30:00.0");
    d->SetDlgItemText(kCalcEdit, u"1250.75");
    d->SetDlgItemText(kFolderEdit, u"/home/調査/記録");
    d->SetDlgItemText(kFileEdit, u"/home/調査/写真/地点12.jpg");
  };
  ASSERT_TRUE(dialog.Create(kTestTemplate));
  QyBalloonTip tip;
  const QPoint nearName = dialog.GetDlgItem(kNameEdit)->mapToGlobal(QPoint(60, 0));
  tip.Show(nearName.x(), nearName.y() + 280, u"必須項目です。\n地点名を入力してください。");
  QDeadlineTimer settle(700);
  while (!settle.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  const std::string command = std::string("import -window root '") + shot + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
  dialog.DestroyWindow();
}

}  // namespace
