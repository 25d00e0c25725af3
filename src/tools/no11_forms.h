// The No.11 inspection forms: a workbook whose first sheet lists inspection
// rows, each naming a survey layer (four name parts) and a check item. The
// template tool turns such a workbook into a project definition file.
#pragma once
#include <string>

class OrvDb;
class ProjectToolHost;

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
