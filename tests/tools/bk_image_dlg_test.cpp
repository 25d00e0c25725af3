// The background-image list window: the stored rows, adding, the zone menu,
// removing and OK writing the list and the transparency back.
#include "tools/gui/bk_image_dlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>

#include "foundation/qy_profile_values.h"
#include "platform/plat_utf8.h"
#include "project_def_fixture.h"
#include "raster/orv_image.h"
#include "ui/gui/qy_file_dialogs.h"

namespace {

// The stored list starts with north.tif alone; south.tif and plain.bmp exist on disk only, to be
// added by the tests.
class BkImageWindow : public project_def_fixture::NewProjectFixture {
 protected:
  BkImageWindow() {
    std::filesystem::create_directories(scratch.Path("in"));
    for (const char* name : {"in/north.tif", "in/south.tif"}) {
      OrvImage image;
      image.CreateDib(16, 16, 24, 0, nullptr, 0);
      CoordBlock block = image.GetBlock();
      block.Type = kCoordDegrees;
      block.JGD = 2;
      // Corners in degrees, longitude first, in the order lower left, upper left, upper right,
      // lower right.
      block.DegQP[0] = _FPOINT(139.7, 35.6, 0);
      block.DegQP[1] = _FPOINT(139.7, 35.7, 0);
      block.DegQP[2] = _FPOINT(139.8, 35.7, 0);
      block.DegQP[3] = _FPOINT(139.8, 35.6, 0);
      image.SetBlock(block);
      image.SaveFile(scratch.Wide(name), nullptr, nullptr);
    }
    OrvImage plain;
    plain.CreateDib(8, 8, 24, 0, nullptr, 0);
    plain.SaveFile(scratch.Wide("in/plain.bmp"), nullptr, nullptr);
    QyWriteProfileString(u"BkImageDlg", u"WPath1", scratch.Wide("in/north.tif").c_str());
    // Zone 0 shows as 経緯度 in the list. No transparency is stored, which is why the window opens at
    // alpha 192.
    QyWriteProfileInt(u"BkImageDlg", u"COORD1", 0);
  }
};

}  // namespace

TEST_F(BkImageWindow, EditsTheListAndOkStoresIt) {
  CBkImageDlg dialog;
  std::u16string shown;
  // The three callbacks stand in for the message box, the file dialog and the popup menu, so the
  // test runs without waiting for a user.
  dialog.showMessage = [&shown](const std::u16string& text) { shown += text; };
  dialog.chooseFiles = [this] {
    return std::vector<std::u16string>{scratch.Wide("in/south.tif"), scratch.Wide("in/plain.bmp")};
  };
  int menuItems = 0;
  dialog.trackMenu = [&menuItems](const std::vector<QyMenuItem>& items, QPoint) {
    menuItems = static_cast<int>(items.size());
    // The menu starts with zone 1 at index 0, so zone 9 is item 8. The callback's return value is
    // the command the user would have picked.
    EXPECT_EQ(items[8].text, u"平面直角座標 9 系");
    return CBkImageDlg::kZoneCommandBase + 9;
  };
  ASSERT_TRUE(dialog.Create(CBkImageDlg::kTemplateId));
  dialog.resize(640, 360);
  QTreeWidget* view = dialog.ListView();
  ASSERT_EQ(view->topLevelItemCount(), 1);
  EXPECT_EQ(view->topLevelItem(0)->text(0), "north.tif");
  EXPECT_EQ(view->topLevelItem(0)->text(2), QString::fromUtf16(u"経緯度"));
  EXPECT_FALSE(dialog.GetDlgItem(CBkImageDlg::kRemove)->isEnabled()) << "nothing selected";
  auto* alpha = qobject_cast<QComboBox*>(dialog.GetDlgItem(CBkImageDlg::kAlphaCombo));
  ASSERT_TRUE(alpha);
  EXPECT_EQ(alpha->count(), 10);
  EXPECT_EQ(alpha->currentIndex(), 2) << "alpha 192 is 20 percent";
  EXPECT_EQ(alpha->itemText(2), " 20  %");

  dialog.OnCommand(CBkImageDlg::kAdd);
  ASSERT_EQ(view->topLevelItemCount(), 2);
  // One refused file does not stop the adding: south.tif became the second row and only plain.bmp
  // is reported.
  EXPECT_EQ(shown, scratch.Wide("in/plain.bmp") + u" この画像には座標情報がないため取り込めません\r\n");

  dialog.SelectRows({1});
  EXPECT_TRUE(dialog.GetDlgItem(CBkImageDlg::kZone)->isEnabled());
  // Opens the menu through trackMenu and applies the command it returns to the selected row, here
  // south.tif.
  dialog.OnCommand(CBkImageDlg::kZone);
  EXPECT_EQ(menuItems, 19);
  EXPECT_EQ(view->topLevelItem(1)->text(2), QString::fromUtf16(u"09系"));
  const char* shots = std::getenv("VELUNOR_SHOTS");
  // The picture is saved only when the environment variable is set; no check depends on it.
  if (shots != nullptr) {
    dialog.show();
    dialog.grab().save(QString::fromUtf8(shots) + "/bk-image-dialog.png");
  }

  dialog.SelectRows({0});
  dialog.OnCommand(CBkImageDlg::kRemove);
  ASSERT_EQ(view->topLevelItemCount(), 1);
  // Selection 3 is 30 percent, stored as 255 * 7 / 10 = 178.5 cut to 178.
  alpha->setCurrentIndex(3);
  dialog.OnOK();
  // With north.tif removed, south.tif moves up to number 1 and takes along the zone 9 set through
  // the menu.
  EXPECT_EQ(QyGetProfileString(u"BkImageDlg", u"WPath1", u""), scratch.Wide("in/south.tif"));
  EXPECT_EQ(QyGetProfileInt(u"BkImageDlg", u"COORD1", -1), 9);
  EXPECT_EQ(QyGetProfileString(u"BkImageDlg", u"WPath2", u""), u"");
  EXPECT_EQ(QyGetProfileInt(u"BkImageDlg", u"Alpha", 0), 178);
}

TEST_F(BkImageWindow, AddingAsksTheFileDialogAndAZoneCommandSetsTheSelectedRows) {
  CBkImageDlg dialog;
  dialog.showMessage = [](const std::u16string&) {};
  QyPickRequest asked;
  // chooseFiles is left unset here, so Add goes through the picker, and the hook keeps the request
  // for the checks below.
  QyPickerHook previous = QySetPickerHook([&](QWidget*, const QyPickRequest& request) {
    asked = request;
    return scratch.Wide("in/south.tif");
  });
  ASSERT_TRUE(dialog.Create(CBkImageDlg::kTemplateId));
  dialog.OnCommand(CBkImageDlg::kAdd);
  // The hook refers to the local variable asked, so it is put back before that variable's life
  // ends.
  QySetPickerHook(previous);
  EXPECT_EQ(asked.kind, QyPickKind::kOpenFiles);
  EXPECT_EQ(asked.filter, u"座標付き画像ファイル|*.tif;*.png;*.jpg;*.nai;*.wnai||");
  EXPECT_EQ(asked.defaultExtension, u"tif");
  QTreeWidget* view = dialog.ListView();
  ASSERT_EQ(view->topLevelItemCount(), 2);
  // The zone menu's command 30000 + z reaches the window as a command.
  dialog.SelectRows({0, 1});
  // No menu is opened here; the command alone sets the zone of both selected rows, replacing the
  // 経緯度 of the first.
  EXPECT_TRUE(dialog.OnCommand(CBkImageDlg::kZoneCommandBase + 12));
  EXPECT_EQ(view->topLevelItem(0)->text(2), QString::fromUtf16(u"12系"));
  EXPECT_EQ(view->topLevelItem(1)->text(2), QString::fromUtf16(u"12系"));
}
