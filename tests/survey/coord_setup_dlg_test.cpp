// The coordinate setup dialog: its controls for each choice, the selections
// kept when the choice changes, the stored mode, and what OK and Cancel do to
// the table.
#include "survey/gui/coord_setup_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "../support/fake_opener.h"
#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_resources.h"
#include "platform/plat_utf8.h"
#include "platform/gui/plat_controls.h"

namespace {

using Dlg = CCoordSetupDlg;

// Each test has a profile file of its own and a one-record table. Fields count from 0 and records
// from 1, so X is field 1 and Y field 2 of record 1; the name and the zone field stay blank.
struct CoordSetupDialog : ::testing::Test {
  TestScratch scratch;
  OrvDb table;
  CoordSetupDialog() {
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("velunor.ini").c_str());
    for (const char16_t* name : {u"名前", u"X", u"Y", u"系"}) table.AddFieldNamed(kOrvFieldReal, name, 0, 16);
    table.SetRecordCount(1);
    table.SetCellDouble(1, 1, -35000);
    table.SetCellDouble(2, 1, 12000);
  }
  // The body runs before the members go, so the store is reset while the scratch folder with its
  // file still exists.
  ~CoordSetupDialog() override { QyResetProfileStore(); }
  static QAbstractButton* Button(Dlg& dialog, int id) { return qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id)); }
  static QComboBox* Combo(Dlg& dialog, int n) { return qobject_cast<QComboBox*>(dialog.GetDlgItem(Dlg::kFirstCombo + n)); }
  static QString Label(Dlg& dialog, int n) { return qobject_cast<QLabel*>(dialog.GetDlgItem(Dlg::kFirstLabel + n))->text(); }
};

}  // namespace

TEST_F(CoordSetupDialog, ChoosingXYAndOneZoneKeepsTheFieldsAndWritesTheTableOnOk) {
  QyWriteProfileInt(u"CoordSetupDlg", u"Mode", 2);
  Dlg dialog;
  dialog.SetTable(&table);
  bool checked = false;
  // DoModal blocks, so the steps are queued first and run from its event loop. The lambda may hold
  // locals by reference because DoModal returns before they go.
  QTimer::singleShot(0, &dialog, [&] {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("座標データ"));
    EXPECT_TRUE(Button(dialog, Dlg::kFirstRadio + 2)->isChecked());
    EXPECT_EQ(Label(dialog, 2), QStringLiteral("\"系\"のフィールド"));
    ASSERT_EQ(Combo(dialog, 2)->count(), 4);
    EXPECT_EQ(Combo(dialog, 0)->itemText(1), QStringLiteral("[ 2]  X"));
    // An item's index is the field's number: 1 is X, 2 is Y and 3 is the zone field.
    Combo(dialog, 0)->setCurrentIndex(1);
    Combo(dialog, 1)->setCurrentIndex(2);
    Combo(dialog, 2)->setCurrentIndex(3);
    Button(dialog, Dlg::kFirstRadio + 3)->click();  // one zone for all
    EXPECT_EQ(Label(dialog, 2), QStringLiteral("19座標の系を指定"));
    ASSERT_EQ(Combo(dialog, 2)->count(), 19);
    EXPECT_EQ(Combo(dialog, 2)->currentIndex(), 3);
    EXPECT_EQ(Combo(dialog, 0)->currentIndex(), 1);
    EXPECT_EQ(Combo(dialog, 1)->currentIndex(), 2);
    Combo(dialog, 2)->setCurrentIndex(8);  // zone IX
    // This choice needs no second field. Going there and back must lose neither the Y field nor
    // zone index 8, which the coordinates at the end depend on.
    Button(dialog, Dlg::kFirstRadio + 4)->click();  // "X, Y" in one field
    EXPECT_FALSE(Combo(dialog, 1)->isEnabled());
    EXPECT_TRUE(Combo(dialog, 2)->isEnabled());
    Button(dialog, Dlg::kFirstRadio + 3)->click();
    // Reached only if no ASSERT above failed, since a failed ASSERT leaves just the lambda and not
    // the test.
    checked = true;
    Button(dialog, plat::IDOK)->click();
  });
  ASSERT_EQ(dialog.DoModal(), plat::IDOK);
  EXPECT_TRUE(checked);
  EXPECT_EQ(QyGetProfileInt(u"CoordSetupDlg", u"Mode", -1), 3);
  ASSERT_EQ(dialog.ApplyToTable(), 1);
  ASSERT_GE(table.FindField(u"@緯度"), 0);
  // Zone IX has its origin at 36° north, 139°50' east; 35 km south and 12 km east of it give about
  // 35.684 and 139.96. The texts are cut to six characters, not rounded.
  EXPECT_EQ(table.CellText(table.FindField(u"@緯度"), 1).substr(0, 6), u"35.684");
  EXPECT_EQ(table.CellText(table.FindField(u"@経度"), 1).substr(0, 6), u"139.96");
}

TEST_F(CoordSetupDialog, CancelLeavesTheTableAndTheStoredModeAlone) {
  QyWriteProfileInt(u"CoordSetupDlg", u"Mode", 1);
  // RunCoordSetup makes the dialog itself, so the queued step has to look for it among the visible
  // top-level windows.
  QTimer::singleShot(0, [] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* dialog = dynamic_cast<Dlg*>(top);
      if (dialog == nullptr || !dialog->isVisible()) continue;
      EXPECT_EQ(CoordSetupDialog::Label(*dialog, 0), QStringLiteral("\"緯度\"のフィールド"));
      EXPECT_FALSE(CoordSetupDialog::Combo(*dialog, 2)->isEnabled());
      // The choice is changed before Cancel, so that a mode stored by mistake would read 3 and not
      // 1.
      CoordSetupDialog::Button(*dialog, Dlg::kFirstRadio + 3)->click();
      CoordSetupDialog::Button(*dialog, plat::IDCANCEL)->click();
    }
  });
  EXPECT_EQ(RunCoordSetup(table, nullptr), 0);
  EXPECT_EQ(QyGetProfileInt(u"CoordSetupDlg", u"Mode", -1), 1);
  EXPECT_EQ(table.GetFieldCount(), 4);
}

namespace {

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(CoordSetupDialog, TheZoneHelpButtonOpensTheDocumentOfTheNineteenZones) {
  const std::u16string previous = QyResources::SetMainFolder(plat::FromUtf8(VELUNOR_SOURCE_DIR "/resources/"));
  FakeOpener opener;
  std::string opened;
  QTimer::singleShot(0, [&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* dialog = dynamic_cast<Dlg*>(top);
      if (dialog == nullptr || !dialog->isVisible()) continue;
      Button(*dialog, Dlg::kZoneHelp)->click();
      opened = opener.ReadArguments();
      Button(*dialog, plat::IDCANCEL)->click();
    }
  });
  RunCoordSetup(table, nullptr);
  // Put back before the first ASSERT, which could end the test and leave the folder changed for
  // later ones.
  QyResources::SetMainFolder(previous);
  const std::string prefix = "xdg-open|";
  ASSERT_EQ(opened.compare(0, prefix.size(), prefix), 0) << opened;
  ASSERT_EQ(opened.back(), '|') << opened;
  // The path lies between the prefix of 9 characters and the closing bar, hence the size less 10.
  const std::string path = opened.substr(prefix.size(), opened.size() - prefix.size() - 1);
  EXPECT_NE(path.find("CoordRect.pdf"), std::string::npos) << path;
  EXPECT_EQ(FileBytes(path), FileBytes(VELUNOR_SOURCE_DIR "/resources/PDF/CoordRect.pdf"));
  // Poppler reads it as a one-page PDF with its title.
  const std::string info = RunCommand("pdfinfo '" + path + "' 2>&1");
  EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
  EXPECT_NE(info.find("平面直角座標系"), std::string::npos) << info;
  const std::string text = RunCommand("pdftotext -layout '" + path + "' - 2>&1");
  // Every zone with its number and origin as PROJ gives it.
  for (int zone = 1; zone <= 19; ++zone) {
    SCOPED_TRACE(zone);
    // EPSG 6669 to 6687 are the JGD2011 zones in order; zone 9 is 6677.
    const std::string proj = RunCommand("projinfo -q -o PROJ EPSG:" + std::to_string(6668 + zone));
    // stod stops at the blank after the number. A missing key gives -1, which the ASSERT below
    // catches for the latitude.
    const auto number = [&](const char* key) {
      const size_t at = proj.find(key);
      return at == std::string::npos ? -1.0 : std::stod(proj.substr(at + std::char_traits<char>::length(key)));
    };
    const auto dm = [](double degrees) {
      // Rounded to whole minutes before the split: 139.8333 degrees is 8390 minutes, so 139 and
      // 50. Cutting off instead could give 49.
      const int minutes = static_cast<int>(std::lround(degrees * 60));
      char out[32];
      std::snprintf(out, sizeof out, "%d度%02d分", minutes / 60, minutes % 60);
      return std::string(out);
    };
    const double lat = number("+lat_0="), lon = number("+lon_0=");
    ASSERT_GT(lat, 0) << proj;
    const std::string line = std::to_string(zone) + " 系";
    // The blank in front keeps zone 1 from being found inside "11 系".
    const size_t at = text.find(" " + line + " ");
    ASSERT_NE(at, std::string::npos) << text;
    // Only the rest of this line is searched, so the origin of another zone cannot pass.
    const std::string rest = text.substr(at, text.find('\n', at) - at);
    EXPECT_NE(rest.find("北緯 " + dm(lat)), std::string::npos) << rest;
    EXPECT_NE(rest.find("東経 " + dm(lon)), std::string::npos) << rest;
  }
  for (const char* area : {"長崎県", "北海道", "沖縄県", "南鳥島", "沖ノ鳥島", "東京都", "神奈川県"})
    EXPECT_NE(text.find(area), std::string::npos) << area;
}

}  // namespace
