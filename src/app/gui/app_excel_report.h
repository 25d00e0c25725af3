// The Excel report for a survey table: the tool's window on the table (the
// record pane's "DbExcelTool" command opens it).
#pragma once

class OrvDb;
class QWidget;

// Runs the tool's window modally on the table, its messages and questions
// through the application's message box; the window's result.
int AppRunExcelToolDialog(OrvDb* table, QWidget* parent);
