// A table linked to a workbook's sheet (a DAO link whose workbook moved
// beside the table) loads through the program's workbook reader, which the
// start-up services install; its records equal the cells LibreOffice reads
// from the same workbook.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app_services.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_links.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_mem_file.h"
#include "platform/plat_utf8.h"
#include "tools/excel_driver.h"
#include "../support/run_command.h"
#include "../support/test_scratch.h"

namespace {


TEST(LinkedWorkbook, ATableLinkedToAMovedWorkbookReadsItsSheet) {
  if (std::system("command -v soffice > /dev/null 2>&1") != 0) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  VelunorInstallServices();
  TestScratch scratch;
  OrvDb written;
  written.AddFieldNamed(kOrvFieldString, u"名称", 0, 16);
  written.AddFieldNamed(kOrvFieldString, u"値", 0, 16);
  written.SetRecordCount(3);
  const char16_t* cells[3][2] = {{u"北杭", u"12.5"}, {u"南 杭", u""}, {u"O'Neil", u"-3"}};
  for (int r = 0; r < 3; ++r)
    for (int f = 0; f < 2; ++f) written.SetCellParsed(f, r + 1, cells[r][f], 0);
  const std::string book = scratch.Path("台帳.xlsx");
  ExcelDriver driver;
  ASSERT_EQ(driver.Connect(), 1);
  ASSERT_EQ(driver.WriteDbToFile(plat::FromUtf8(book), u"調査", u"", &written, 0, 0, nullptr, nullptr), 1)
      << plat::ToUtf8(driver.GetErrorText());

  OrvDb table;
  table.AddFieldNamed(kOrvFieldString, u"名称", 0, 16);
  table.AddFieldNamed(kOrvFieldString, u"値", 0, 16);
  OrvDaoLink link;
  link.Mode = 0;
  link.Path = u"/where/it/was/台帳.xlsx";
  link.TableName = u"調査";
  table.SetDaoLink(link, 1, 1);
  QyMemFile file;
  int code = 0;
  ASSERT_EQ(table.SaveBinary(&file, &code, nullptr), 1);
  file.SeekToBegin();
  OrvDb loaded;
  loaded.SetPathName(plat::FromUtf8(scratch.Path("points.ndv")).c_str());
  ASSERT_EQ(loaded.LoadBinary(&file, &code, nullptr), 1) << code;
  EXPECT_EQ(code, 0);
  ASSERT_EQ(loaded.GetCount(0), 3);

  // The cells as LibreOffice reads them (its own profile, in the scratch
  // folder).
  const std::string command = "cd '" + scratch.Path() + "' && soffice -env:UserInstallation=file://" +
                              scratch.Path("profile") + " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' '" + book +
                              "' --outdir '" + scratch.Path() + "' > /dev/null 2>&1; cat '" + scratch.Path("台帳.csv") + "'";
  std::string csv = RunCommand(command);
  std::string shown = "名称,値\n";
  for (int r = 1; r <= 3; ++r) {
    char16_t a[64], b[64];
    loaded.GetCellText(0, r, a, 64, 0);
    loaded.GetCellText(1, r, b, 64, 0);
    shown += plat::ToUtf8(a) + "," + plat::ToUtf8(b) + "\n";
  }
  for (size_t at; (at = csv.find('\r')) != std::string::npos;) csv.erase(at, 1);
  EXPECT_EQ(csv, shown);
}

}  // namespace
