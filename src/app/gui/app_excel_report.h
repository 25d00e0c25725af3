// Running the Excel report for a survey table from the tool's settings
// (section "ExcelToolDlg") and a report definition file, with a progress
// window whose "中止" button stops the run. The record pane's "DbExcelTool"
// command is the entry that calls it.
#pragma once
#include <string>

class OrvDb;
class QWidget;

// The run's result (1 done; 0 nothing done, refused or cancelled; below 0
// a failure), its messages shown through the application's message box.
int AppRunExcelReport(OrvDb* table, const std::u16string& definitionPath, QWidget* parent);
