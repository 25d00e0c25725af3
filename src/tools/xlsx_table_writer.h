// A table of texts as a new one-sheet workbook package, the way a
// spreadsheet program takes typed values: plain decimal numbers become
// numbers, dates "yyyy/m/d" (with an optional time "h:mm" or "h:mm:ss"
// after blanks) become date cells, every other text (a leading "=" included:
// no formula is ever made from data) a string; an empty text no cell.
#pragma once
#include <string>
#include <vector>

struct XlsxTable {
  std::string sheetName;                      // UTF-8, already safe for a sheet
  std::vector<std::vector<std::string>> rows;  // UTF-8; row 0 is sheet row 1
};

// Writes the package (macro-enabled content type when asked); false with
// nothing left behind when it cannot be written.
bool XlsxWriteTable(const XlsxTable& table, const std::string& path, bool macroEnabled);
// The serial of a date text as above, or a negative number when it is none.
double XlsxDateTextSerial(const std::string& text, bool* hasTime);
