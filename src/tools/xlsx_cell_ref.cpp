#include "tools/xlsx_cell_ref.h"

#include <algorithm>

std::string XlsxColumnLetters(int column) {
  std::string letters;
  while (column > 0) {
    const int digit = (column - 1) % 26;
    letters.insert(letters.begin(), static_cast<char>('A' + digit));
    column = (column - 1) / 26;
  }
  return letters;
}

int XlsxColumnNumber(std::string_view letters) {
  if (letters.empty() || letters.size() > 3) return 0;
  int column = 0;
  for (char c : letters) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') return 0;
    column = column * 26 + (c - 'A' + 1);
  }
  return column;
}

std::string XlsxCellName(int column, int row) { return XlsxColumnLetters(column) + std::to_string(row); }

std::string XlsxRange::Text() const {
  const std::string first = XlsxCellName(col1, row1);
  if (col1 == col2 && row1 == row2) return first;
  return first + ":" + XlsxCellName(col2, row2);
}

bool XlsxParseCell(std::string_view text, int* column, int* row) {
  size_t i = 0;
  if (i < text.size() && text[i] == '$') ++i;
  const size_t lettersBegin = i;
  while (i < text.size() && ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z'))) ++i;
  const int col = XlsxColumnNumber(text.substr(lettersBegin, i - lettersBegin));
  if (i < text.size() && text[i] == '$') ++i;
  long number = 0;
  const size_t digitsBegin = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && number < 10000000) number = number * 10 + (text[i++] - '0');
  if (col == 0 || i == digitsBegin || i != text.size() || number < 1 || number > 1048576) return false;
  *column = col;
  *row = static_cast<int>(number);
  return true;
}

bool XlsxParseRange(std::string_view text, XlsxRange* range) {
  const size_t bang = text.rfind('!');
  if (bang != std::string_view::npos) text = text.substr(bang + 1);
  const size_t colon = text.find(':');
  XlsxRange parsed;
  if (!XlsxParseCell(text.substr(0, colon), &parsed.col1, &parsed.row1)) return false;
  if (colon == std::string_view::npos) {
    parsed.col2 = parsed.col1;
    parsed.row2 = parsed.row1;
  } else if (!XlsxParseCell(text.substr(colon + 1), &parsed.col2, &parsed.row2)) {
    return false;
  }
  if (parsed.col1 > parsed.col2) std::swap(parsed.col1, parsed.col2);
  if (parsed.row1 > parsed.row2) std::swap(parsed.row1, parsed.row2);
  *range = parsed;
  return true;
}
