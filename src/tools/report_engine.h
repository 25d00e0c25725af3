// The report engine: fills copies of a report template from the records of
// an attribute table by a report definition, one file per record, one
// sheet per record or record blocks on one sheet, and saves the result as
// .xlsx, .xlsm or PDF. It reports the run's outcome as a number and a
// message.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "tools/report_definition.h"

class OrvDb;
class QyProgress;
class excel_drv;

// Results of a run.
constexpr int kExcelToolDone = 1;
constexpr int kExcelToolNothing = 0;  // nothing done, refused, or cancelled (with its message)
constexpr int kExcelToolOleError = -1;
constexpr int kExcelToolComError = -2;
constexpr int kExcelToolError = -3;
constexpr int kExcelToolUnknownError = -4;
constexpr int kExcelToolNoOutputFolder = -9;

// Output modes and formats.
constexpr int kExcelToolFilePerRecord = 0;
constexpr int kExcelToolSheetPerRecord = 1;
constexpr int kExcelToolRecordsOnOneSheet = 2;
constexpr int kExcelToolXlsx = 0, kExcelToolXlsm = 1, kExcelToolPdf = 2;

// 1 when every cell position of a mapping's cell text is one or two
// letters and at most three digits (an empty text passes).
int ExcelToolCheckCellList(const std::u16string& cells);

// A name from a record field as a file name that stays inside its folder.
std::u16string ExcelToolSafeFileName(const std::u16string& name);

class ExcelReportEngine {
 public:
  // Inputs (the tool's settings and the table it was opened for).
  OrvDb* table = nullptr;
  std::u16string templatePath;  // TemplPath
  int sheetIndex = 0;           // Sheet, from 0
  std::u16string outDir;        // OutDir (mode 0)
  std::u16string outPath;       // OutPath (modes 1 and 2)
  int outFile = kExcelToolXlsx;   // OutFile
  int outMode = kExcelToolSheetPerRecord;  // OutMode
  int selRec = 0;               // SelRec
  int noTitleMode0 = 0;         // NoTitleMode0
  ExcelToolDef definition;
  std::vector<std::u16string> temporaryFiles;
  int cancel = 0;

  // Progress and cancel: OnProgress answers non-zero to stop; SetText shows
  // the status. May be null.
  QyProgress* progress = nullptr;
  // Shows a message to the user (information icon); may be empty.
  std::function<void(const std::u16string&)> showMessage;
  // Called with true when the fill starts and false when it ended, so that
  // the tool's window can switch into and out of its running state; may be
  // empty.
  std::function<void(bool)> onBusy;
  // Opens a finished output with its program; may be empty.
  std::function<void(const std::u16string&)> openOutput;
  // The PDF converter (full path); see excel_drv.
  std::string pdfConverter = "/usr/bin/libreoffice";

  // Checks the inputs, opens the template and fills the report; the result
  // (kExcelTool...) with the message kept in lastMessage.
  int Run();
  // Fills the report through an open driver whose template is open.
  int FillReport(excel_drv& driver, const std::vector<int>& records, std::u16string& message);

  std::u16string lastMessage;
  // The files a run wrote, in order.
  std::vector<std::u16string> outputs;

 private:
  void Show(const std::u16string& text);
};
