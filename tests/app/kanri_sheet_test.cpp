// The management tool: the settings each page reads and writes, the lists
// and number texts, the page-save rules of the sheet, the backup deletion, and
// the about box's build number.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <ctime>
#include <filesystem>
#include <functional>

#include "app/about_build_number.h"
#include "app/gui/about_dlg.h"
#include "app/gui/kanri_sheet.h"
#include "app/kanri_settings.h"
#include "app/velunor_app.h"
#include "platform/plat_utf8.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_resources.h"
#include "foundation/qy_profile_values.h"
#include "platform/gui/plat_controls.h"
#include "platform/gui/plat_qt_icon.h"
#include "ui/gui/qy_static_controls.h"
#include "ui/gui/qy_url_link_button.h"
#include "../support/scoped_env.h"
#include "../support/test_scratch.h"
#include "gps/gps_ctrl.h"

namespace {

// Checks the settings helpers as plain functions first, then the dialogs built on them. The
// fixture points the process-wide profile store at an ini file in a scratch folder, so a test
// seeds keys, runs a sheet or box modally and reads the keys back. Control reaches an open dialog
// through a zero-delay timer that fires inside its modal loop; the callback inspects and edits
// controls, then closes it. Values pass from the ini file to a page's controls and return when the
// page is left or OK is pressed. Controls are looked up by numeric id, so the ids here must match
// the pages.
TEST(KanriSettings, BaudRatesPortsAndNumberTexts) {
  // Each row is the stored rate, the list index it selects and the rate written back. A rate
  // outside the four-entry list selects index 0, so 57600 comes back as 4800.
  for (auto [stored, index, written] : std::vector<std::tuple<int, int, int>>{
           {4800, 0, 4800}, {9600, 1, 9600}, {19200, 2, 19200}, {38400, 3, 38400}, {57600, 0, 4800}, {0, 0, 4800}}) {
    EXPECT_EQ(KanriBaudIndex(stored), index) << stored;
    EXPECT_EQ(KanriBaudOfIndex(KanriBaudIndex(stored)), written) << stored;
  }
  // The first argument holds the ports that are present, the second the previous selection. Entry
  // i is COM i + 1, and a port not in the set gets the "no device" suffix; the list has 99 entries
  // unless the previous selection is larger.
  const auto entries = KanriComPortEntries({1, 3}, 0);
  ASSERT_EQ(entries.size(), 99u);
  EXPECT_EQ(entries[0], u"COM 1");
  EXPECT_EQ(entries[1], u"COM 2 デバイスなし");
  EXPECT_EQ(entries[2], u"COM 3");
  EXPECT_EQ(entries[98], u"COM 99 デバイスなし");
  EXPECT_EQ(KanriComPortEntries({}, 120).size(), 120u) << "a larger previous selection keeps its entry";
  // The port box's text: a COM entry or number keeps the number, any other
  // text is a device path.
  const std::vector<std::tuple<std::u16string, int, std::u16string>> choices = {
      {u"COM 3", 3, u""},
      {u"COM 2 デバイスなし", 2, u""},
      {u"COM3", 3, u""},
      {u" /dev/ttyUSB0 ", 0, u"/dev/ttyUSB0"},
      {u"/dev/serial/by-id/usb-u-blox_GNSS-if00", 0, u"/dev/serial/by-id/usb-u-blox_GNSS-if00"},
      {u"", 0, u""},
  };
  // The choice is judged by the text alone: "COM3" without a space still gives 3, the suffix is
  // ignored, and a device path loses its surrounding blanks. Port 0 together with an empty device
  // means nothing was chosen.
  for (const auto& [text, port, device] : choices) {
    const KanriPortChoice choice = KanriChoosePort(text, entries);
    EXPECT_EQ(choice.port, port) << plat::ToUtf8(text);
    EXPECT_EQ(choice.device, device) << plat::ToUtf8(text);
  }
  // The links are written in reverse order so that the checks below prove the paths are sorted by
  // name.
  TestScratch byId;
  byId.Write("b-link", "");
  byId.Write("a-link", "");
  const std::vector<std::u16string> paths = KanriSerialDevicePaths(byId.Path().c_str());
  ASSERT_GE(paths.size(), 2u);
  EXPECT_EQ(paths[0], plat::FromUtf8(byId.Path("a-link")));
  EXPECT_EQ(paths[1], plat::FromUtf8(byId.Path("b-link")));
  // After the two links come the serial devices of the machine running the test. Only their number
  // is compared, since the devices themselves differ between machines.
  EXPECT_EQ(paths.size() - 2, GpsListSerialDevices().size());
  // The selection is held to 0 through count - 1: with 99 entries, -1 becomes 0 and 150 becomes
  // 98.
  EXPECT_EQ(KanriClampSelection(-1, 99), 0);
  EXPECT_EQ(KanriClampSelection(150, 99), 98);
  // Factors are rounded to at most two decimals and lose trailing zeros: 1.256 gives "1.26", 5.0
  // gives "5".
  for (auto [value, text] : std::vector<std::pair<double, std::u16string>>{
           {1.0, u"1"}, {1.5, u"1.5"}, {1.25, u"1.25"}, {1.256, u"1.26"}, {5.0, u"5"}, {0.0, u"0"}, {12.1, u"12.1"}})
    EXPECT_EQ(KanriFormatFactor(value), text) << value;
  // The check works inversely on the bit of value 4: checking clears it (143 - 4 = 139) and
  // unchecking sets it again (139 + 4 = 143). The other bits must survive.
  EXPECT_EQ(KanriGestureWithCheck(143, true), 139);
  EXPECT_EQ(KanriGestureWithCheck(139, false), 143);
  // Two checks fold into one stored number: 0 without the first, 1 with the first alone, 2 with
  // both. The second check is therefore lost when the first is off, and the serial value below
  // follows the same rule.
  EXPECT_EQ(KanriSearchPointValue(false, true), 0) << "speech alone does not search";
  EXPECT_EQ(KanriSearchPointValue(true, false), 1);
  EXPECT_EQ(KanriSearchPointValue(true, true), 2);
  EXPECT_EQ(KanriSerialValue(true, true), 2);
  EXPECT_EQ(KanriSerialValue(false, true), 0);
}

// The number is the count of whole quarter hours since the start of 2006, taken from the local
// calendar fields.
TEST(AboutBox, BuildNumberCountsQuarterHoursOfLocalTime) {
  auto local = [](int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    // A negative value lets mktime decide whether summer time applies on that date, so the fields
    // given are read as wall-clock time in the zone of the machine.
    t.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&t));
  };
  // A started quarter hour does not count: 14 minutes give 0 and 15 give 1. A full day gives 24 *
  // 4 = 96.
  EXPECT_EQ(AboutBuildNumber(local(2006, 1, 1, 0, 14)), 0);
  EXPECT_EQ(AboutBuildNumber(local(2006, 1, 1, 0, 15)), 1);
  EXPECT_EQ(AboutBuildNumber(local(2006, 1, 2, 0, 0)), 96);
  // 1 July is 181 days after 1 January in 2006, so noon gives (4344 + 12) * 4 = 17424. Counting
  // elapsed seconds would come out 4 lower in a zone that is one hour ahead in summer.
  EXPECT_EQ(AboutBuildNumber(local(2006, 7, 1, 12, 0)), (181LL * 24 + 12) * 4) << "a summer-time date counts wall-clock time";
  // -1 stands for a file whose time can't be read, and the subtitle then leaves out the build
  // part, as the last check shows.
  EXPECT_EQ(AboutBuildNumberOf(u"/nonexistent/velunor"), -1);
  EXPECT_EQ(AboutSubtitle(u"Version 2.03", 5), u"Version 2.03  Build 5");
  EXPECT_EQ(AboutSubtitle(u"Version 2.03", -1), u"Version 2.03");
}

class KanriSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store outlives a single test, so values held from an earlier one are dropped before the
    // new file is named.
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  }
  void TearDown() override { QyResetProfileStore(); }

  // Runs the sheet modally; `act` runs once it shows, then OK or Cancel.
  int RunSheet(const std::function<void(CKanriSheet&)>& act, bool ok = true) {
    CKanriSheet sheet;
    // The timer can fire only once DoModal runs its event loop, so the controls exist when `act`
    // sees them. The captured references stay valid because DoModal returns before this function
    // does. A failed ASSERT inside `act` leaves only `act`, so the sheet is still closed.
    QTimer::singleShot(0, &sheet, [&] {
      act(sheet);
      ok ? sheet.PressOk() : sheet.PressCancel();
    });
    return sheet.DoModal();
  }
  // The cast yields null when the id belongs to another kind of control, so the id and the helper
  // must agree.
  static QCheckBox* Check(QyDialogBase& page, int id) { return qobject_cast<QCheckBox*>(page.GetDlgItem(id)); }
  static QComboBox* Combo(QyDialogBase& page, int id) { return qobject_cast<QComboBox*>(page.GetDlgItem(id)); }

  // Members are destroyed after TearDown, so the store has let go of the ini file before the
  // scratch folder goes away.
  TestScratch scratch;
};

TEST_F(KanriSheetTest, PageOneWithNoStoredKeysWritesItsDefaults) {
  EXPECT_EQ(RunSheet([](CKanriSheet& sheet) {
              CKanriPage1& page = sheet.Page1();

              EXPECT_TRUE(Check(page, 3601)->isChecked());
              EXPECT_TRUE(Check(page, 3602)->isChecked());
              EXPECT_TRUE(Check(page, 3603)->isChecked());
              EXPECT_FALSE(Check(page, 3604)->isChecked());
              // The box lists the 99 COM entries and then the device paths found on this machine,
              // so the expected count is computed rather than fixed.
              EXPECT_EQ(Combo(page, 3201)->count(), 99 + static_cast<int>(KanriSerialDevicePaths().size()));
              EXPECT_EQ(Combo(page, 3201)->currentIndex(), 0);
              EXPECT_EQ(Combo(page, 3202)->currentText(), "4800");
              EXPECT_EQ(page.GetDlgItemText(3102), u"100");
              EXPECT_EQ(page.GetDlgItemText(3121), u"1.5");
              EXPECT_EQ(page.GetDlgItemText(3122), u"5");
              EXPECT_FALSE(Check(page, 3622)->isChecked()) << "Gesture 15 has the bit value 4";
              EXPECT_TRUE(Combo(page, 3201)->isEnabled());
              EXPECT_TRUE(page.GetDlgItem(3102)->isEnabled());
            }),
            plat::IDOK);
  // The fallbacks of -1, 0.0 and empty text differ from the expected values, so a key that was not
  // written fails its check.
  EXPECT_EQ(QyGetProfileInt(u"GpsCtrl", u"Serial", -1), 1);
  EXPECT_EQ(QyGetProfileInt(u"GpsCtrl", u"Garmin", -1), 1);
  EXPECT_EQ(QyGetProfileInt(u"GpsCtrl", u"LocAPI", -1), 1);
  // The stored port is the list index plus one: index 0 above is saved as 1.
  EXPECT_EQ(QyGetProfileInt(u"GpsCtrl", u"Port", -1), 1);
  EXPECT_EQ(QyGetProfileInt(u"GpsCtrl", u"BaudRate", -1), 4800);
  EXPECT_EQ(QyGetProfileString(u"GpsCtrl", u"MinErrorRadial", u""), u"100");
  EXPECT_EQ(QyGetProfileDouble(u"App", u"MessageBoxFactor", 0.0), 1.5);
  EXPECT_EQ(QyGetProfileInt(u"MapCtrlView", u"Gesture", -1), 143) << "unchecked sets the bit on the stored default";
  EXPECT_EQ(QyGetProfileInt(u"GPS", u"SearchPoint", -1), -1) << "page 2 was never shown, so it wrote nothing";
}

TEST_F(KanriSheetTest, StoredValuesRoundTripAndChecksCombine) {
  QyWriteProfileInt(u"GpsCtrl", u"BaudRate", 19200);
  // Port 0 maps to index -1, an empty selection, and must be saved as 0 again rather than as the
  // first port.
  QyWriteProfileInt(u"GpsCtrl", u"Port", 0);
  // Serial 2 is the serial check and the free-port search together, which is why 3604 starts
  // checked and the port box is disabled.
  QyWriteProfileInt(u"GpsCtrl", u"Serial", 2);
  QyWriteProfileInt(u"MapCtrlView", u"Gesture", 143);
  QyWriteProfileString(u"App", u"Project", u"/data/site.orv");
  RunSheet([](CKanriSheet& sheet) {
    CKanriPage1& page = sheet.Page1();
    EXPECT_EQ(Combo(page, 3202)->currentText(), "19200");
    EXPECT_EQ(Combo(page, 3201)->currentIndex(), -1) << "port 0 selects no entry";
    EXPECT_TRUE(Check(page, 3604)->isChecked());
    EXPECT_FALSE(Combo(page, 3201)->isEnabled()) << "the free-port search needs no port";
    EXPECT_EQ(page.GetDlgItemText(3103), u"/data/site.orv");
    // Gesture 143 contains the bit of 4, so the box starts unchecked; checking it removes the bit
    // and 139 is stored.
    Check(page, 3622)->setChecked(true);
    // Page 2: speech without the search saves SearchPoint 0.
    ASSERT_TRUE(sheet.SetActivePage(1));
    CKanriPage2& second = sheet.Page2();
    // The speech check stays on while the search is off, so the saved 0 shows that the combination
    // is reduced on saving and not in the controls.
    Check(second, 3601)->setChecked(false);
    Check(second, 3602)->setChecked(true);
    second.SetDlgItemText(3103, u"250.5");
  });
  EXPECT_EQ(QyGetProfileInt(u"GpsCtrl", u"BaudRate", -1), 19200);
  EXPECT_EQ(QyGetProfileInt(u"GpsCtrl", u"Port", -1), 0);
  EXPECT_EQ(QyGetProfileInt(u"GpsCtrl", u"Serial", -1), 2);
  EXPECT_EQ(QyGetProfileInt(u"MapCtrlView", u"Gesture", -1), 139);
  EXPECT_EQ(QyGetProfileString(u"App", u"Project", u""), u"/data/site.orv");
  EXPECT_EQ(QyGetProfileInt(u"GPS", u"SearchPoint", -1), 0);
  EXPECT_EQ(QyGetProfileDouble(u"GPS", u"SearchPointR", 0.0), 250.5);
  // The test never sets this key or its control, so the 60 is page 2's own default, written
  // because OK saved that page.
  EXPECT_EQ(QyGetProfileInt(u"App", u"CameraWaitSec", -1), 60);
}

TEST_F(KanriSheetTest, APortTypedAsADevicePathIsStoredAsTheDevice) {
  QyWriteProfileInt(u"GpsCtrl", u"Port", 3);
  RunSheet([](CKanriSheet& sheet) {
    QComboBox* ports = Combo(sheet.Page1(), 3201);
    EXPECT_TRUE(ports->isEditable());
    // Only the start is compared, because the entry also carries the "no device" suffix on a
    // machine without that port.
    EXPECT_TRUE(ports->currentText().startsWith("COM 3")) << ports->currentText().toStdString();
    ports->setEditText("/dev/serial/by-id/usb-GNSS-if00");
  });
  EXPECT_EQ(QyGetProfileString(u"GpsCtrl", u"Device", u""), u"/dev/serial/by-id/usb-GNSS-if00");
  EXPECT_EQ(QyGetProfileInt(u"GpsCtrl", u"Port", -1), 3) << "the stored number stays";
  // A second sheet reads back what the first one saved: the device path is shown although Port
  // still holds 3.
  RunSheet([](CKanriSheet& sheet) {
    QComboBox* ports = Combo(sheet.Page1(), 3201);
    EXPECT_EQ(ports->currentText(), "/dev/serial/by-id/usb-GNSS-if00");
    // Index 1 is the entry for COM 2, hence the port 2 expected below.
    ports->setCurrentIndex(1);
  });
  // The fallback "none" tells a removed key from one stored as empty text, which an empty fallback
  // could not do.
  EXPECT_EQ(QyGetProfileString(u"GpsCtrl", u"Device", u"none"), u"none") << "a COM entry removes the device";
  EXPECT_EQ(QyGetProfileInt(u"GpsCtrl", u"Port", -1), 2);
}

TEST_F(KanriSheetTest, LeavingAPageSavesItEvenWhenTheSheetIsCancelled) {
  EXPECT_EQ(RunSheet(
                [](CKanriSheet& sheet) {
                  // Index 3 is 38400, a value other than the default, so a missing save would
                  // show.
                  Combo(sheet.Page1(), 3202)->setCurrentIndex(3);
                  // Changing the page is what saves page 1; the later Cancel does not take that
                  // back.
                  sheet.SetActivePage(1);
                  sheet.Page2().SetDlgItemText(3104, u"9");
                },
                false),
            plat::IDCANCEL);
  EXPECT_EQ(QyGetProfileInt(u"GpsCtrl", u"BaudRate", -1), 38400) << "page 1 was saved when left";
  EXPECT_EQ(QyGetProfileInt(u"GPS", u"SpeakInterval", -1), -1) << "the active page is not saved on Cancel";
}

TEST_F(KanriSheetTest, EveryPageShowsItsControlsWhenFirstVisited) {
  // The resource folder is a process-wide setting, so the previous one is kept and put back at the
  // end for the tests that follow.
  const std::u16string previous = QyResources::SetMainFolder(plat::FromUtf8(VELUNOR_SOURCE_DIR "/resources/"));
  RunSheet(
      [](CKanriSheet& sheet) {
        for (int i = 0; i < 3; ++i) {
          ASSERT_TRUE(sheet.SetActivePage(i));
          QyPropertyBase* page = sheet.GetPage(i);
          EXPECT_TRUE(page->isVisible()) << i;
          // The third page is probed through 3302, the other two through 3101. A visible page with
          // hidden children would pass the check above but not this one.
          EXPECT_TRUE(page->GetDlgItem(i == 2 ? 3302 : 3101)->isVisible()) << i;
          // Pictures are saved only when the variable is set, numbered from 1; the checks do not
          // depend on them.
          if (const char* shots = std::getenv("VELUNOR_SHOTS_DIR"))
            sheet.grab().save(QString(shots) + QString("/kanri-%1.png").arg(i + 1));
        }
        EXPECT_FALSE(sheet.Page3().GetDlgItem(3302)->isEnabled()) << "no backups, nothing to delete";
        // The sheet shows the program's own icon.
        HICON icon = QyResources::LoadIconById(kQyAppIconId);
        ASSERT_NE(icon, nullptr);
        // The icons are compared as pixels drawn at 32 x 32, since two separately made icon
        // objects share no identity to compare.
        EXPECT_EQ(sheet.windowIcon().pixmap(32, 32).toImage(), plat::QtIcon(icon).pixmap(32, 32).toImage());
      },
      false);
  QyResources::SetMainFolder(previous);
}

TEST_F(KanriSheetTest, BackupFilesAreCountedAndDeleted) {
  // The functions take the folder that contains `bak`, not `bak` itself.
  for (const char* name : {"bak/velunor$1", "bak/velunor$2"}) scratch.Write(name, "x");
  ASSERT_EQ(KanriCountBackupFiles(scratch.Wide("")), 2);
  EXPECT_EQ(KanriBackupStatusText(2), u"プログラム更新に伴う 2 のバックアップファイルを削除します");
  KanriDeleteBackups(scratch.Wide(""));
  // Deletion removes the folder along with its files, and counting in a missing folder gives 0
  // rather than an error.
  EXPECT_FALSE(std::filesystem::exists(scratch.Path("bak")));
  EXPECT_EQ(KanriCountBackupFiles(scratch.Wide("")), 0);
  EXPECT_EQ(KanriBackupStatusText(0), u"バックアップファイルはありません");
}

// The box shows the logo resource when there is one, the banner's texts, and
// links to the maker's pages and the GSI terms of use.
TEST_F(KanriSheetTest, AboutBoxShowsLogoVersionAndLinks) {
  const std::u16string previous = QyResources::SetMainFolder(plat::FromUtf8(VELUNOR_SOURCE_DIR "/resources/"));
  {
    // The template is registered before the first box is built. The second box further down is
    // created without registering again.
    CAboutDlg::RegisterTemplate();
    CAboutDlg about;
    QTimer::singleShot(0, &about, [&] {
      EXPECT_TRUE(about.HasLogo());
      // The logo is shown through an image static, fitted with its aspect
      // kept inside a margin of the control's grey.
      auto* logo = dynamic_cast<QyImageStatic*>(about.GetDlgItem(3754));
      ASSERT_NE(logo, nullptr);
      EXPECT_EQ(logo->useGdiPlus, 1);
      const QImage shot = logo->grab().toImage();
      // The mask drops the alpha byte, leaving 0xRRGGBB. The corner pixel must belong to the grey
      // margin.
      EXPECT_EQ(shot.pixel(0, 0) & 0xFFFFFF, 0xF0F0F0u);
      // Counts pixels that differ from the grey, leaving out a two-pixel rim, so a frame at the
      // edge can't pass for a drawn logo.
      int drawn = 0;
      for (int y = 2; y < shot.height() - 2; ++y)
        for (int x = 2; x < shot.width() - 2; ++x) drawn += (shot.pixel(x, y) & 0xFFFFFF) != 0xF0F0F0u;
      EXPECT_GT(drawn, 0);
      EXPECT_EQ(about.TitleText(), u"Velunor2");
      // rfind with position 0 tests whether the subtitle starts with the version text. The rest is
      // left open because a build number may follow it.
      EXPECT_EQ(about.SubtitleText().rfind(GetVelunorApp().GetVersionText(), 0), 0u);
      EXPECT_EQ(about.LinkAddress(3303), u"https://maps.gsi.go.jp/help/use.html");
      EXPECT_NE(about.LinkAddress(3301).find(u"/velu2/download.html"), std::u16string::npos);
      // The three links are link buttons that carry their addresses.
      for (int id : {3301, 3302, 3303}) {
        // The cast checks the control's class as well as its presence; a plain button with the
        // same id would give null.
        auto* link = dynamic_cast<QyURLLinkButton*>(about.GetDlgItem(id));
        ASSERT_NE(link, nullptr) << id;
        EXPECT_EQ(link->Address(), about.LinkAddress(id));
        EXPECT_EQ(link->toolTip().toStdU16String(), about.LinkAddress(id));
      }
      EXPECT_EQ(plat::GetWindowText(about.GetDlgItem(3302)).toStdU16String(), u"製品ページ");
      if (const char* shots = std::getenv("VELUNOR_SHOTS_DIR")) about.grab().save(QString(shots) + "/about.png");
      about.EndDialog(plat::IDOK);
    });
    EXPECT_EQ(about.DoModal(), plat::IDOK);
  }
  // The scratch folder holds no logo, and the first box is already destroyed, so the new one has
  // to look the resource up again in this folder.
  QyResources::SetMainFolder(scratch.Wide("") + u"/");
  {
    CAboutDlg about;
    QTimer::singleShot(0, &about, [&] {
      EXPECT_FALSE(about.HasLogo()) << "without the resource the image stays empty";
      about.EndDialog(plat::IDCANCEL);
    });
    about.DoModal();
  }
  QyResources::SetMainFolder(previous);
}

}  // namespace

namespace {

// Page 2 on this desktop: the camera roll of the desktop's camera program
// replaces a stored one, and the hand-memo program is the desktop's note
// program found on the PATH.
TEST_F(KanriSheetTest, TheCameraRollAndHandMemoComeFromTheDesktopsPrograms) {
  ScopedEnv home("HOME", scratch.Path("home"));
  ScopedEnv config("XDG_CONFIG_HOME", scratch.Path("config"));
  // PATH holds the scratch folder alone, so programs installed on the machine can't be picked
  // instead of the ones made here. HOME and the config folder are redirected for the same reason.
  ScopedEnv path("PATH", scratch.Path("bin"));
  for (const char* program : {"cheese", "xournalpp"}) {
    const std::string file = scratch.Write(std::string("bin/") + program, "#!/bin/sh\n");
    // The files need the execute permission to count as programs in a PATH search; their content
    // is never run by the test itself.
    ASSERT_EQ(chmod(file.c_str(), 0755), 0);
  }
  // A stored folder that differs from the expected one shows that the page replaces it, instead of
  // merely filling in a missing key.
  QyWriteProfileString(u"App", u"CameraFolder8", u"/edited/by/hand/");
  EXPECT_EQ(RunSheet([&](CKanriSheet& sheet) {
              ASSERT_TRUE(sheet.SetActivePage(1));
              // The folder is built from the redirected HOME. The test does not create it, so the
              // page must offer it without its being there.
              EXPECT_EQ(sheet.Page2().GetDlgItemText(3107), scratch.Wide("home/Pictures/Webcam/"));
              EXPECT_EQ(sheet.Page2().GetDlgItemText(3106), scratch.Wide("bin/xournalpp"));
            }),
            plat::IDOK);
  // Page 2 is the active page when OK is pressed, so both texts shown above are written to the
  // profile.
  EXPECT_EQ(QyGetProfileString(u"App", u"CameraFolder8", u""), scratch.Wide("home/Pictures/Webcam/"));
  EXPECT_EQ(QyGetProfileString(u"App", u"HandMemo", u""), scratch.Wide("bin/xournalpp"));
}

}  // namespace
