// The project tools' windows: each path edit's button opens the program's
// file dialog with the edit's filter and title, and the chosen path fills it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "exchange/cad/cad_converter.h"
#include "foundation/qy_profile_values.h"
#include "platform/gui/plat_controls.h"
#include "project_def_fixture.h"
#include "raster/pdf_rasterise.h"
#include "tools/gui/project_def_window.h"
#include "ui/gui/qy_file_dialogs.h"

namespace {

struct Asked {
  int editId;
  bool save;
  std::u16string filter, title;
};

TEST(ProjectToolWindows, PathButtonsOpenTheFileDialogWithTheirFiltersAndTitles) {
  TestScratch scratch;
  QyResetProfileStore();
  QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  auto system = project_def_fixture::MakeSystemProject();
  project_def_fixture::RecordingHost host;

  std::vector<Asked> asked;
  std::vector<QString> filled;
  int current = 0;
  QyPickerHook previous = QySetPickerHook([&](QWidget*, const QyPickRequest& request) {
    asked.push_back({current, request.kind == QyPickKind::kSaveFile, request.filter, request.title});
    return u"/data/" + plat::FromUtf8(std::to_string(current));
  });
  const auto clickAll = [&](std::vector<int> ids) {
    QTimer::singleShot(0, [&asked, &filled, &current, ids] {
      QWidget* dialog = QApplication::activeModalWidget();
      ASSERT_TRUE(dialog);  // without it the window is never shown, and the run has ended
      for (int id : ids) {
        QLineEdit* edit = nullptr;
        for (QLineEdit* each : dialog->findChildren<QLineEdit*>())
          if (plat::ControlId(each) == id) edit = each;
        auto* button = edit ? edit->parentWidget()->findChild<QPushButton*>() : nullptr;
        EXPECT_TRUE(button) << id;
        if (!button) continue;
        current = id;
        button->click();
        filled.push_back(edit->text());
      }
      dialog->close();
    });
  };

  clickAll({3110, 3111, 3112, 3115});
  EXPECT_EQ(RunNewProjectWindow(*system, u"", host), 0);
  const std::u16string cad = IsCadConverterAvailable() ? u"CADファイル(DXF/DWG/SXF)|*.dxf;*.dwg;*.sfc;*.p21|"
                                                       : u"CADファイル(DXF/SXF)|*.dxf;*.sfc;*.p21|";
  const std::u16string image = PdfIsGhostscriptAvailable() ? u"画像ファイル(TIFF/JPEG/PNG/PDF)|*.tif;*.jpg;*.pdf;*.png||"
                                                           : u"画像ファイル(TIFF/JPEG/PNG)|*.tif;*.jpg;*.png||";
  const std::vector<Asked> expected = {
      {3110, false, u"定義ファイル(*.txt)|*.txt||", u"定義ファイル"},
      {3111, true, u"プロジェクト保存先(*.orv)|*.orv|パスワード保護プロジェクト保存先(*.orvs)|*.orvs||",
       u"プロジェクトファイル保存先"},
      {3112, false, u"KMLファイル(*.kml *.kmz)|*.kml;*.kmz||", u"初期表示位置KMLファイル"},
      {3115, false, cad + image, u""},
  };
  ASSERT_EQ(asked.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].editId);
    EXPECT_EQ(asked[i].editId, expected[i].editId);
    EXPECT_EQ(asked[i].save, expected[i].save);
    EXPECT_EQ(asked[i].filter, expected[i].filter);
    EXPECT_EQ(asked[i].title, expected[i].title);
  }
  EXPECT_EQ(filled, (std::vector<QString>{"/data/3110", "/data/3111", "/data/3112", "/data/3115"}));

  // The update tool's definition edit is the same.
  asked.clear();
  filled.clear();
  clickAll({3110});
  EXPECT_EQ(RunUpdateProjectWindow(*system, host), 0);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].filter, u"定義ファイル(*.txt)|*.txt||");
  EXPECT_EQ(asked[0].title, u"定義ファイル");

  // 追加... of the update and merge windows: several projects, from the
  // place last chosen, which the first chosen becomes.
  for (const char16_t* section : {u"UpdatePrjDlg", u"PrjMrgDlg"}) {
    SCOPED_TRACE(plat::ToUtf8(section));
    QyWriteProfileString(section, u"Path", u"/work/last.orv");
    QyPickRequest many;
    QySetPickerHook([&](QWidget*, const QyPickRequest& request) {
      many = request;
      return std::u16string(u"/data/a.orv\n/data/b.orvs");
    });
    QStringList listed;
    QTimer::singleShot(0, [&listed] {
      QWidget* dialog = QApplication::activeModalWidget();
      ASSERT_TRUE(dialog);
      for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("追加...")) button->click();
      for (QListWidget* list : dialog->findChildren<QListWidget*>())
        for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text();
      dialog->close();
    });
    if (std::u16string(section) == u"UpdatePrjDlg")
      EXPECT_EQ(RunUpdateProjectWindow(*system, host), 0);
    else
      EXPECT_EQ(RunMergeProjectWindow(host), 0);
    EXPECT_EQ(many.kind, QyPickKind::kOpenFiles);
    EXPECT_EQ(many.filter, u"プロジェクトファイル(*.orv *.orvs)|*.orv;*.orvs||");
    EXPECT_EQ(many.defaultExtension, u"orv");
    EXPECT_EQ(many.proposedName, u"/work/last.orv");
    EXPECT_TRUE(listed.contains("/data/a.orv") && listed.contains("/data/b.orvs")) << listed.join(",").toStdString();
    EXPECT_EQ(QyGetProfileString(section, u"Path", u""), u"/data/a.orv");
  }

  QySetPickerHook(previous);
  QyResetProfileStore();
}

}  // namespace
