// ExcelDriver: the reading side of the spreadsheet driver (sheet names and a
// sheet read into a new attribute table), here over the workbook layer, in
// this process: there is no spreadsheet program to start, so connecting
// always succeeds. Writing tables as workbooks is not part of this driver.
#pragma once
#include <memory>
#include <string>
#include <vector>

class OrvDb;
class QyProgress;

class ExcelDriver {
 public:
  ExcelDriver();
  virtual ~ExcelDriver();
  ExcelDriver(const ExcelDriver&) = delete;
  ExcelDriver& operator=(const ExcelDriver&) = delete;

  // 1: the driver is connected.
  int Connect();
  // The last error text; when none was set, "未定義のエラーです" once
  // connected, "MS-Excelがインストールされている必要があります" before.
  std::u16string GetErrorText();
  // Appends the workbook's sheet names; the list's size, 0 on failure.
  int GetSheetNames(const std::u16string& path, const std::u16string& password, std::vector<std::u16string>& names);
  // The sheet's used range as a new table of text fields (owned by the
  // caller), RowOffset rows above the table skipped; flags bit 0: the first
  // row of the table names the fields, else "Field01"... An empty sheet name
  // takes the first sheet; "Data$" finds the sheet Data. Null when the
  // workbook or the sheet cannot be read. A progress object that asks to
  // stop leaves the remaining records empty.
  OrvDb* ReadSheetToDb(const std::u16string& path, const std::u16string& sheetName, const std::u16string& password,
                       int flags, QyProgress* progress);

  int RowOffset = 0;

 private:
  int connected_ = 0;
  std::u16string errorText_;
};
