/*
 * Connects the survey tables with spreadsheets and Access files through short-lived ExcelDriver
 * objects and the Access table functions. Listing and reading choose the route by IsAccessFile;
 * writing goes to the driver. A driver must connect, with a result of 1, before it is used.
 */
#include "app/gui/app_excel_report.h"

#include "app/app_message_box.h"
#include "app/velunor_dlg_progress.h"
#include "survey/gui/attr_db_dlg.h"
#include "survey/gui/db_load_excel_dlg.h"
#include "tools/access_tables.h"
#include "tools/excel_driver.h"
#include "tools/gui/excel_tool_dlg.h"

namespace {

// 1 for Yes and 0 for any other answer. "No" is the default button, so a stray Enter lets the work
// go on.
int ConfirmStop() {
  return VelunorMessageBox(u"処理を中止しますか？", mb::kYesNo | mb::kIconInformation | mb::kDefButton2) == mb::kIdYes;
}

}  // namespace

int WriteAttrDbTable(const std::u16string& path, OrvDb& table) {
  ExcelDriver driver;
  if (driver.Connect() != 1) return 0;
  return driver.WriteDbToFile(path, nullptr, u"", &table, 0, 0, nullptr, nullptr);
}

int ListOutsideTables(const std::u16string& path, const std::u16string& password, std::vector<std::u16string>& names) {
  if (IsAccessFile(path)) return ListAccessTables(path, names);
  ExcelDriver driver;
  if (driver.Connect() != 1) return 0;
  return driver.GetSheetNames(path, password, names);
}

OrvDb* ReadOutsideTable(const std::u16string& path, const std::u16string& name, const std::u16string& password,
                        QyProgress* progress) {
  // The password and the progress serve the workbook route alone; an Access table is read without
  // them.
  if (IsAccessFile(path)) return ReadAccessTable(path, name);
  ExcelDriver driver;
  if (driver.Connect() != 1) return nullptr;
  // The first row gives the field names.
  return driver.ReadSheetToDb(path, name, password, 1, progress);
}

// The progress is handed over already begun and with its text set; the caller owns it.
std::unique_ptr<QyProgress> BeginOutsideTableProgress(int flags, const std::u16string& text) {
  auto progress = std::make_unique<VelunorDlgProgress>();
  progress->Begin(flags);
  progress->SetText(text.c_str());
  return progress;
}

int AppRunExcelToolDialog(OrvDb* table, QWidget* parent) {
  CExcelToolDlg dialog(table, parent);
  // The dialog's messages and its stop question are connected before DoModal, which returns only
  // when the window has closed.
  dialog.showMessage = [](const std::u16string& text) { VelunorMessageBox(text, mb::kIconInformation); };
  dialog.confirmStop = ConfirmStop;
  return dialog.DoModal();
}

