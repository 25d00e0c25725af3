// A1-style cell references: column letters of any length ("A" .. "Z",
// "AA" .. "ZZ", "AAA" ...), cells with optional "$" marks and ranges.
#pragma once
#include <string>
#include <string_view>

// Column 1 is "A", 26 "Z", 27 "AA", 702 "ZZ", 703 "AAA"; empty below 1.
std::string XlsxColumnLetters(int column);
// The column of the letters (either case); 0 when they are not letters.
int XlsxColumnNumber(std::string_view letters);
std::string XlsxCellName(int column, int row);

struct XlsxRange {
  int col1 = 0, row1 = 0, col2 = 0, row2 = 0;
  bool Contains(int col, int row) const { return col >= col1 && col <= col2 && row >= row1 && row <= row2; }
  std::string Text() const;
};

// "B12", "$B$12": false unless letters then digits (either may be "$"
// marked) form the whole text.
bool XlsxParseCell(std::string_view text, int* column, int* row);
// "A1:C3" or one cell; an optional "Sheet!" prefix is skipped. The corners
// are put in order.
bool XlsxParseRange(std::string_view text, XlsxRange* range);
