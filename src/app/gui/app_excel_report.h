// The Excel tools for survey tables: the report tool's window on a table
// (the record pane's "DbExcelTool" command opens it), and the attribute
// database dialog's save of its table as a workbook or CSV file.
#pragma once
#include <memory>
#include <string>
#include <vector>

class OrvDb;
class QWidget;
class QyProgress;

// Runs the tool's window modally on the table, its messages and questions
// through the application's message box; the window's result.
int AppRunExcelToolDialog(OrvDb* table, QWidget* parent);

// The attribute database dialog's table writer: the table with all its
// fields, on a sheet named after its title, through the spreadsheet driver,
// in the format of the path's extension.
int WriteAttrDbTable(const std::u16string& path, OrvDb& table);
// The attribute database dialog's readers: the sheets of a workbook (a
// binary one through its converted copy) or the tables of an Access file,
// and one of them as a new table (a sheet reporting to the progress), under
// the main dialog's status-bar progress begun with the flags and the text.
int ListOutsideTables(const std::u16string& path, const std::u16string& password, std::vector<std::u16string>& names);
OrvDb* ReadOutsideTable(const std::u16string& path, const std::u16string& name, const std::u16string& password,
                        QyProgress* progress);
std::unique_ptr<QyProgress> BeginOutsideTableProgress(int flags, const std::u16string& text);
