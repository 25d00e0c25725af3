// The report run from the tool's settings and a definition file.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_message_box.h"
#include "app/gui/app_excel_report.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "../tools/report_test_support.h"
#include "tools/report_definition.h"

TEST(AppExcelReport, RunsFromTheToolSettingsAndADefinitionFile) {
  TestScratch scratch;
  QyResetProfileStore();
  QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  std::vector<std::u16string> shown;
  auto previous = SetMessageBoxPresenter([&](const MessageBoxRequest& request) {
    shown.push_back(request.text);
    return mb::kIdOk;
  });
  OrvDb table;
  FillSurveyTable(table, 3);
  ExcelToolDef definition;
  definition.mappings = {{0, u"名称", u"B2", u""}, {2, u"備考", u"B4", u""}};
  ASSERT_EQ(definition.SaveFile(scratch.Wide("report.exdef")), 1);
  QyWriteProfileString(u"ExcelToolDlg", u"TemplPath", plat::FromUtf8(MakeReportTemplate(scratch)).c_str());
  QyWriteProfileString(u"ExcelToolDlg", u"OutDir", scratch.Wide("out").c_str());
  QyWriteProfileInt(u"ExcelToolDlg", u"OutMode", 0);
  EXPECT_EQ(AppRunExcelReport(&table, scratch.Wide("report.exdef"), nullptr), 1);
  EXPECT_TRUE(shown.empty());
  for (const char* name : {"名称1.xlsx", "名称2.xlsx", "名称3.xlsx"})
    EXPECT_TRUE(std::filesystem::exists(scratch.Path("out/") + name)) << name;
  EXPECT_EQ(AppRunExcelReport(&table, scratch.Wide("missing.exdef"), nullptr), 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], scratch.Wide("missing.exdef") + u" が開けません");
  SetMessageBoxPresenter(previous);
  QyResetProfileStore();
}
