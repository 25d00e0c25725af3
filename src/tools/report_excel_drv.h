// The report tool's connection to its workbooks: the template opened once
// for the run, fresh copies of it for the outputs, the writing of cell
// lists into sheets, and saving as .xlsx, .xlsm or PDF. It works on the
// workbook layer, in this process; there is no spreadsheet program to start,
// and nothing goes through the clipboard.
#pragma once
#include <memory>
#include <string>
#include <vector>

class Workbook;
class WorkbookSheet;

class excel_drv {
 public:
  excel_drv();
  virtual ~excel_drv();
  excel_drv(const excel_drv&) = delete;
  excel_drv& operator=(const excel_drv&) = delete;

  // Drops every workbook without saving; nothing when already closed.
  void Close();
  // Opens the workbook (kept as the template) and appends its sheet names;
  // the list's size, 0 when it did not open.
  int GetSheetNames(const std::u16string& path, std::vector<std::u16string>& names);
  // Opens the template and keeps it with its sheet of that number (1 for 0
  // or less) and its sheet "図形"; null when it does not open. The sheet is
  // null when the number is beyond the sheet count.
  Workbook* OpenTemplate(const std::u16string& path, int sheetNumber);
  // The kept template opened again as a new workbook with that title; null
  // when it does not open.
  Workbook* OpenTemplateCopy(const std::u16string& title);
  // Drops a copy without saving.
  void CloseCopy(Workbook* book);
  // Writes the cell list into the sheet, rows moved down by the offset;
  // 0 with the reason when an entry cannot be written (what came before
  // stays written).
  int WriteCells(const std::vector<std::u16string>& list, WorkbookSheet* sheet, WorkbookSheet* shapeSheet,
                 int rowOffset, std::u16string* error);
  // Saves under the base path plus ".xlsx" (format 0), ".xlsm" (1) or
  // ".pdf" (any other); 0 with the reason on failure.
  int SaveOutput(Workbook* book, int format, const std::u16string& basePath, std::u16string* error);
  // The converter's time limit for the book, in milliseconds.
  int PdfTimeLimitMs(const Workbook& book) const;

  int open = 0;
  std::unique_ptr<Workbook> workbook;
  WorkbookSheet* sheet = nullptr;
  WorkbookSheet* shapeSheet = nullptr;
  std::u16string templatePath;
  // The PDF converter program (a full path) and its time limit: the base,
  // and what each page of the book adds (a page per sheet and per page
  // break), so that a report of a thousand pages is not cut short while a
  // converter that hangs is still stopped.
  std::string pdfConverter = "/usr/bin/libreoffice";
  int pdfTimeoutMs = 120000;
  int pdfPageTimeoutMs = 250;

 private:
  std::vector<std::unique_ptr<Workbook>> copies_;
  int conversions_ = 0;
};

// Deletes the last n - 1 sheets (n of 0 or less: all but the first).
void ExcelToolDeleteLastSheets(Workbook* book, int n);
// The sheet of that name, or null.
WorkbookSheet* ExcelToolFindSheet(Workbook* book, const std::u16string& name);
