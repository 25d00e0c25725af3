// The No.11 inspection forms: a workbook whose first sheet lists inspection
// rows, each naming a survey layer (four name parts) and a check item. The
// template tool turns such a workbook into a project definition file; the
// export fills the rows from the open project and hands them to the script
// sub-program "jop11.js".
#pragma once
#include <string>
#include <vector>

class OrvDb;
class OrvMgr;
class ProjectToolHost;
class QyLogHelper;

// The No.11 table of a workbook: its first sheet read with three rows
// skipped, titles from row 4, records from row 5, and the first two fields
// removed (field 1 is then column D when the sheet's cells start at column
// A). Null when the workbook has no readable sheet. Owned by the caller.
OrvDb* No11ReadTable(const std::u16string& templatePath);

// The layer name "%s_%s_%s_%s" of fields 1, 2, 4 and 5 of a No.11 record;
// empty when any of them is empty.
std::u16string No11LayerName(OrvDb& table, int record);

// Writes the project definition text of the No.11 table: a layer block per
// run of rows of one layer (UID offsets 1000, 2000, ...), a dictionary item,
// value and threshold fields and an attachment item per row, and five staff
// lines; lines end in CR LF.
std::u16string No11DefinitionText(OrvDb& table);

// The template tool: asks for the template, writes the definition beside it
// (its name with ".txt", Shift_JIS without a mark) and says where. 9 when the
// choice was cancelled, 0 when the template gives no table or the file
// cannot be written, 1 when it was written.
int No11TemplateToDefinition(ProjectToolHost& host);

// Fills the rows of the No.11 table from the survey layers of the project:
// per row the first survey record whose field after the check item's
// ("@@" + item) holds a count above 0, its following values and up to three
// photos; every row that cannot be filled gets a log line.
void No11FillTable(OrvMgr* project, OrvDb& no11, QyLogHelper& log);
// The table as text: each record's fields joined by TAB, then LF.
std::u16string No11DataText(OrvDb& no11);

// Running a JScript sub-program (in the script sandbox). RunScriptText: 0
// for an empty script, -1 for an empty function name, -3 with the engine's
// error when it cannot load or the call fails, 1 with the function's result.
// RunScriptFile: -1 when the file cannot be loaded. LoadScriptFile: 1 with
// the text of an existing local file, its encoding detected.
int RunScriptText(const std::u16string& script, const std::u16string& function,
                  const std::vector<std::u16string>& arguments, std::u16string& result, int windowFlag,
                  std::u16string& error);
int RunScriptFile(const std::u16string& path, const std::u16string& function,
                  const std::vector<std::u16string>& arguments, std::u16string& result, int windowFlag,
                  std::u16string& error);
int LoadScriptFile(const std::u16string& path, std::u16string& text);

// The export: asks for the template, fills its rows from the project, runs
// "jop11.js" (found beside the settings file, then in the program's search
// folders) with the function "Cmd" and the texts of the rows, the template
// path and the project's title, and shows the log. 9 when the choice was
// cancelled, -3 when the template gives no table (nothing shown), else 1.
int No11ExcelExport(OrvMgr* project, ProjectToolHost& host);
