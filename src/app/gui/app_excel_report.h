// The Excel report for a survey table: the tool's window on the table (the
// record pane's "DbExcelTool" command opens it), and a run straight from the
// tool's settings (section "ExcelToolDlg") and a report definition file,
// with a progress window whose "中止" button stops the run.
#pragma once
#include <string>

class OrvDb;
class QWidget;

// The run's result (1 done; 0 nothing done, refused or cancelled; below 0
// a failure), its messages shown through the application's message box.
// Runs the tool's window modally on the table, its messages and questions
// through the application's message box; the window's result.
int AppRunExcelToolDialog(OrvDb* table, QWidget* parent);

int AppRunExcelReport(OrvDb* table, const std::u16string& definitionPath, QWidget* parent);
