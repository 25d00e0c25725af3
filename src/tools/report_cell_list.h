// One record of the survey table as the cell list of its report sheet:
// entries of a cell reference, a code and the code's arguments, made from
// the report definition's mappings and the record's values and photos.
#pragma once
#include <string>
#include <vector>

class ExcelToolDef;
class OrvDb;

// The record's attachment folder, or empty.
std::u16string ExcelToolRecordFolder(OrvDb* table, int record);
// The folder picture file names are resolved against.
std::u16string ExcelToolPictureBaseFolder(OrvDb* table);
// Appends the record's photo files (sorted by name, three folder levels
// deep, thumbnails left out); their number.
int ExcelToolListRecordPhotos(OrvDb* table, int record, std::vector<std::u16string>& paths);

// The formatted text of a cell as the report writes it (up to 4096
// characters): links to other tables followed, so that a code field shows
// its linked value (a staff code its staff's name).
std::u16string ExcelToolCellText(OrvDb* table, int field, int record);

// Per mapping of the definition: a field index of the table, 10000 + n for
// photo n (from 0), or -1 for a field the table does not have.
std::vector<int> ExcelToolResolveFieldIndexes(const ExcelToolDef& definition, OrvDb* table);

struct ExcelToolCellListContext {
  std::u16string templatePath;             // macro references name its file
  std::vector<std::u16string>* temporaryFiles = nullptr;  // converted pictures go here
};

// Appends the record's entries to the cell list; 1.
int ExcelToolBuildCellList(OrvDb* table, const ExcelToolDef& definition, int record,
                           const std::vector<int>& fieldIndexes, std::vector<std::u16string>& cellList,
                           const ExcelToolCellListContext& context);
