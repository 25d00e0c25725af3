// ExcelDriver: the spreadsheet driver (sheet names, a sheet read into a new
// attribute table, a table written as a new workbook or text file), here
// over the workbook layer, in this process: there is no spreadsheet program
// to start, so connecting always succeeds.
//
// Workbooks encrypted with a password (an OLE compound file in place of the
// zip package) are refused with a message, on reading and on writing alike.
#pragma once
#include <memory>
#include <string>
#include <vector>

class OrvDb;
class Workbook;
class QyProgress;

// Option bits of WriteDbToFile.
constexpr int kExcelWriteSelected = 1;    // only the selected records
constexpr int kExcelWriteNoHidden = 2;    // leave out fields hidden in the table window
constexpr int kExcelWriteJoined = 8;      // joined texts of fields linked to several values

// Excel's file-format codes, by the path's extension (with its dot, any
// case): .xlsx 51, .xlsm 52, .xlsb 50, .csv 6, .txt -4158, .prn 36, anything
// else 56, or 43 for a spreadsheet program before version 12.
int ExcelFileFormatCode(const std::u16string& extension, int programVersion);
// A sheet name as Excel takes it: characters 0-47, 58-63, 91-96 and
// 123-127 become "_", an empty result "S", cut to 31 characters.
std::u16string ExcelSafeSheetName(const std::u16string& name);
// The A1-style reference of a cell (column 1 is "A", 27 "AA", 703 "AAA");
// empty for a column below 1. Answers the output text.
std::u16string& ExcelCellRef(int row, int column, std::u16string& out);
// An Excel serial date (days from 1899-12-30, the 1900 leap-year slip
// kept below day 61) as "yyyy/mm/dd hh:mm:ss", to the nearest second.
std::u16string ExcelSerialDateText(double serial);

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
  // Writes the table (the listed fields, or all in order) as a new
  // workbook or text file in the format of the path's extension, the field
  // titles in row 1 and one record per row below; 1 on success, 0 with an
  // error text. A null sheet name takes the table's title. A non-zero
  // displayForm writes every cell as the table shows it. A progress object
  // that asks to stop leaves the rows written so far, saved (answer 1).
  // The binary formats (.xlsb, .xls) and a password are refused: the
  // workbook layer writes neither, and a file asked to be protected is
  // never written unprotected.
  int WriteDbToFile(const std::u16string& path, const char16_t* sheetName, const std::u16string& password,
                    OrvDb* table, int displayForm, int options, const std::vector<int>* fields,
                    QyProgress* progress);

  int RowOffset = 0;

 private:
  // Opens the workbook at the path (a binary one through its converted
  // copy); false with the error text.
  bool OpenWorkbook(const std::u16string& path, Workbook* book);

  int connected_ = 0;
  std::u16string errorText_;
};
