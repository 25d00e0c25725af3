// The Excel report tool's window in the program under a real X server: the
// record pane's "DbExcelTool" command opens it on the survey points, the
// template's sheets load, cells and a paste attribute are mapped, a report
// of one file per record is filled, and closing keeps the mapping in the
// table. Screenshots of the whole screen go to VELUNOR_E2E_SHOTS for a
// person to look at.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include "../../tools/report_test_support.h"
#include "../survey_project_fixture.h"
#include "app/app_message_box.h"
#include "app/gui/velunor_dlg.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_path.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "survey/db_list_wnd.h"
#include "survey/gui/db_list_wnd_widget.h"
#include "tools/gui/excel_tool_dlg.h"
#include "tools/report_definition.h"
#include "ui/gui/qy_list_controls.h"
#include "xvfb_shots.h"

namespace {

using xvfb_shots::Screenshot;
using xvfb_shots::Settle;

// The survey project of `records` points (UID 1000 + n, 名称 "地点n") saved
// as the start project, the report template and the tool's settings for one
// file per record into "out".
std::string PrepareProject(const TestScratch& scratch, int records) {
  xvfb_shots::UseScratchSettings(scratch);
  scratch.Write("Command.prm", "\xEF\xBB\xBF"
                               "101,全体,ZoomFit,,0,全体表示\n");
  {
    OrvMgr project;
    survey_fixture::BuildSurveyProject(project);
    OrvDb* table = project.GetCurrentLayer()->GetKindDb(kOrvKindPoint);
    table->AddFieldNamed(0, u"名称", 0, 32);
    table->AddFieldNamed(12, u"色", 0, 8);
    OrvLayer* survey = project.GetCurrentLayer();
    for (int i = 0; table->GetCount(0) < records && i < records; ++i) {
      const _FPOINT at(survey_fixture::kCx - 300 + i % 40 * 15, survey_fixture::kCy - 100 + i / 40 * 15);
      table->SetRecordCount(survey->AddPoint(1, &at, 0));
    }
    for (int n = 1; n <= records; ++n) {
      table->SetCellInt(table->FindField(u"UID"), n, 1000 + n);
      table->SetCellParsed(table->FindField(u"名称"), n, (u"地点" + plat::FromUtf8(std::to_string(n))).c_str(), 0);
    }
    int code = 0;
    EXPECT_EQ(project.SaveFile(scratch.Wide("road.orv"), &code, nullptr), 1) << code;
  }
  const std::string templatePath = MakeReportTemplate(scratch);
  QyWriteProfileString(u"App", u"Project", scratch.Wide("road.orv").c_str());
  QyWriteProfileString(u"ExcelToolDlg", u"TemplPath", plat::FromUtf8(templatePath).c_str());
  QyWriteProfileString(u"ExcelToolDlg", u"OutDir", scratch.Wide("out").c_str());
  QyWriteProfileInt(u"ExcelToolDlg", u"OutMode", 0);
  return templatePath;
}

std::unique_ptr<CVelunorDlg> ShowProgram() {
  auto dialog = std::make_unique<CVelunorDlg>();
  EXPECT_TRUE(dialog->OnInitDialog());
  dialog->setGeometry(0, 0, 1260, 780);
  dialog->show();
  Settle();
  dialog->ArrangePanes();
  return dialog;
}

// Maps 名称 to B2 and UID to B3 in the tool's grid, 名称 naming the files.
void MapNameAndUid(CExcelToolDlg* tool, OrvDb* table) {
  tool->move(260, 60);
  tool->LoadSheetNames();
  auto* keys = qobject_cast<QComboBox*>(tool->GetDlgItem(CExcelToolDlg::kKeyFieldCombo));
  keys->setCurrentIndex(table->FindField(u"名称"));
  CExcelToolDlg::FieldCellCug* grid = tool->Grid();
  grid->SetCellText(table->FindField(u"名称"), 1, u"B2");
  grid->SetCellText(table->FindField(u"UID"), 1, u"B3");
}

}  // namespace

TEST(ExcelToolUnderX, DbExcelToolOpensTheReportWindowOnTheSurveyPoints) {
  TestScratch scratch;
  const std::string templatePath = PrepareProject(scratch, 3);
  std::vector<std::u16string> messages;
  MessageBoxPresenter previousBox = SetMessageBoxPresenter([&](const MessageBoxRequest& request) {
    messages.push_back(request.text);
    return mb::kIdYes;
  });

  auto dialog = ShowProgram();
  DbListWnd& pane = dialog->GetDbListWnd()->Pane();
  ASSERT_NE(pane.GetSurveyLayer(), nullptr);
  OrvDb* table = pane.GetSurveyLayer()->GetKindDb(kOrvKindPoint);

  int opened = 0;
  bool busySeen = false;
  QTimer::singleShot(0, [&] {
    auto* tool = dynamic_cast<CExcelToolDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(tool, nullptr);
    ++opened;
    MapNameAndUid(tool, table);
    auto* sheets = qobject_cast<QComboBox*>(tool->GetDlgItem(CExcelToolDlg::kSheetCombo));
    EXPECT_EQ(sheets->count(), 2);
    CExcelToolDlg::FieldCellCug* grid = tool->Grid();
    grid->SetCellText(table->FindField(u"色"), 1, u"B4");
    grid->SetCellText(table->FindField(u"色"), 2, u"セルの背景色");
    Screenshot("1-excel-tool-window");
    // The key-field box is the library's combo: its drop-down opens as wide
    // as its widest field name and with room for every field (up to 20 rows).
    auto* keyBox = dynamic_cast<QyComboBox*>(tool->GetDlgItem(CExcelToolDlg::kKeyFieldCombo));
    ASSERT_NE(keyBox, nullptr);
    int widest = 0;
    for (int i = 0; i < keyBox->count(); ++i)
      widest = std::max(widest, keyBox->fontMetrics().horizontalAdvance(keyBox->itemText(i)));
    keyBox->showPopup();
    Settle();
    EXPECT_GT(keyBox->DroppedWidth(), widest);
    EXPECT_EQ(keyBox->DroppedRows(), std::clamp(keyBox->count() + 1, 3, 20));
    EXPECT_GE(keyBox->view()->window()->width(), keyBox->DroppedWidth());
    Screenshot("1b-excel-tool-key-fields-dropped");
    keyBox->hidePopup();
    // The running state, taken while the report is being filled.
    int rounds = 0;
    std::function<void()> probe = [&] {
      if (!tool->IsBusy()) {
        if (++rounds < 1000) QTimer::singleShot(0, tool, probe);
        return;
      }
      busySeen = true;
      tool->repaint();
      Screenshot("2-excel-tool-running");
    };
    QTimer::singleShot(0, tool, probe);
    qobject_cast<QAbstractButton*>(tool->GetDlgItem(CExcelToolDlg::kRunButton))->click();
    Screenshot("3-excel-tool-after-run");
    tool->reject();
  });
  std::vector<std::u16string> tokens = {u"DbExcelTool"};
  pane.ExecuteCommand(0, tokens);
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(busySeen);
  EXPECT_TRUE(messages.empty()) << plat::ToUtf8(messages.empty() ? u"" : messages[0]);
  for (const char* name : {"地点1.xlsx", "地点2.xlsx", "地点3.xlsx"})
    EXPECT_TRUE(std::filesystem::exists(scratch.Path("out/") + name)) << name;
  const std::string read = RunPython(scratch, R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])['地点3']
print(ws['B2'].value, ws['B3'].value)
)", "'" + scratch.Path("out/地点3.xlsx") + "'");
  EXPECT_EQ(read, "地点3 1003\n");
  // The mapping and the template path stay with the table.
  QyMemFile* block = table->GetIdBlob(CExcelToolDlg::kDefinitionBlock);
  ASSERT_NE(block, nullptr);
  ExcelToolDef stored;
  ASSERT_EQ(stored.Read(block), 1);
  EXPECT_EQ(stored.keyField, table->FindField(u"名称"));
  EXPECT_EQ(stored.mappings[static_cast<size_t>(table->FindField(u"色"))].op, u"セルの背景色");
  EXPECT_EQ(table->GetParam(u"@ExcelToolTemplPath"), plat::FromUtf8(templatePath));

  pane.SaveChangedData();
  dialog.reset();
  SetMessageBoxPresenter(previousBox);
  QySetHomeFolder(nullptr);
  QyResetProfileStore();
}

// A long report stopped by the user: 中止 asks "処理を中止しますか？", はい
// stops the run after the record being written, the tool says so, and only
// the records written before the stop have their files.
TEST(ExcelToolUnderX, AReportCancelledMidRunSaysSoAndKeepsWhatWasWritten) {
  constexpr int kRecords = 400;
  TestScratch scratch;
  PrepareProject(scratch, kRecords);
  auto dialog = ShowProgram();
  DbListWnd& pane = dialog->GetDbListWnd()->Pane();
  ASSERT_NE(pane.GetSurveyLayer(), nullptr);
  OrvDb* table = pane.GetSurveyLayer()->GetKindDb(kOrvKindPoint);
  ASSERT_GE(table->GetCount(0), kRecords);

  // The program's message boxes are answered as a user would: はい to the
  // question, OK to the outcome, each after a screenshot of the tool.
  std::vector<QString> boxes;
  MessageBoxPresenter previousBox = SetMessageBoxPresenter([&](const MessageBoxRequest& request) {
    boxes.push_back(QString::fromStdU16String(request.text));
    Screenshot(boxes.size() == 1 ? "5-excel-tool-stop-question" : "6-excel-tool-cancelled");
    return mb::kIdYes;
  });
  int written = -1;
  QTimer::singleShot(0, [&] {
    auto* tool = dynamic_cast<CExcelToolDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(tool, nullptr);
    MapNameAndUid(tool, table);
    std::function<void()> probe = [&] {
      // Stop once a few files are out.
      const bool some = std::filesystem::exists(scratch.Path("out/地点3.xlsx"));
      if (!tool->IsBusy() || !some) {
        QTimer::singleShot(0, tool, probe);
        return;
      }
      tool->repaint();
      Screenshot("4-excel-tool-before-stop");
      qobject_cast<QAbstractButton*>(tool->GetDlgItem(CExcelToolDlg::kStopButton))->click();
    };
    QTimer::singleShot(0, tool, probe);
    qobject_cast<QAbstractButton*>(tool->GetDlgItem(CExcelToolDlg::kRunButton))->click();
    written = static_cast<int>(std::distance(std::filesystem::directory_iterator(scratch.Path("out")),
                                             std::filesystem::directory_iterator()));
    EXPECT_FALSE(tool->IsBusy());
    EXPECT_TRUE(tool->GetDlgItem(CExcelToolDlg::kRunButton)->isEnabled());
    tool->reject();
  });
  std::vector<std::u16string> tokens = {u"DbExcelTool"};
  pane.ExecuteCommand(0, tokens);
  SetMessageBoxPresenter(previousBox);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], QStringLiteral("処理を中止しますか？"));
  EXPECT_TRUE(boxes[1].startsWith(QStringLiteral("処理を中止しました"))) << boxes[1].toStdString();
  EXPECT_GE(written, 3);
  EXPECT_LT(written, kRecords);
  // The count the tool reports is the number of files written.
  EXPECT_TRUE(boxes[1].contains(QString::number(written))) << boxes[1].toStdString();
  dialog.reset();
  QySetHomeFolder(nullptr);
  QyResetProfileStore();
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
