// The rows and cells of a worksheet's sheetData read straight from the
// part's UTF-8 bytes when their markup is plain (see the source).
#pragma once
#include <cstddef>
#include <string_view>

class WorkbookSheet;

// Reads the rows from `contentStart` (just after "<sheetData>") into the
// sheet, as the tree reader would; true with `contentEnd` at
// "</sheetData>", or false (rows may be half read) when the markup is not
// plain, and the caller reads the sheet as a tree.
bool WorkbookReadPlainSheetData(std::string_view xml, size_t contentStart, WorkbookSheet* sheet, size_t* contentEnd);
