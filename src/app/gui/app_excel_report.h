// The Excel tools for survey tables: the report tool's window on a table
// (the record pane's "DbExcelTool" command opens it), and the attribute
// database dialog's save of its table as a workbook or CSV file.
#pragma once

class OrvDb;
class QWidget;

// Runs the tool's window modally on the table, its messages and questions
// through the application's message box; the window's result.
int AppRunExcelToolDialog(OrvDb* table, QWidget* parent);

// Gives the attribute database dialog the spreadsheet driver's table writer.
void InstallAttrDbTableWriter();
