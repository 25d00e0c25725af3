// Inputs that the workbook package, worksheet row and project definition
// fuzzers keep must read or fail without a fault; the seeds are a small
// package, a few rows of a worksheet and a definition of two layers.
#include <gtest/gtest.h>

#include <filesystem>

#include "../support/replay_cases.h"
#include "project_def_target.h"
#include "workbook_sheet_data_target.h"
#include "xlsx_package_target.h"

TEST(ToolsReaderFuzzCases, ReplaysTheFuzzerCases) {
  const std::filesystem::path data(VELUNOR_TEST_DATA_DIR);
  EXPECT_GE(ReplayCases(data / "xlsx_package_cases", tools_test::RunXlsxPackage), 1);
  EXPECT_GE(ReplayCases(data / "project_def_cases", tools_test::RunProjectDefinition), 1);
  EXPECT_GE(ReplayCases(data / "sheet_data_cases", tools_test::RunWorkbookSheetData), 1);
  XlsxPackage package;
  ASSERT_TRUE(package.Load((data / "xlsx_package_cases" / "seed-book.xlsx").string()));
  EXPECT_EQ(package.Parts().size(), 3u);
}
