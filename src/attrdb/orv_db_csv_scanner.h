// The record scanner of the CSV readers, over a byte text in UTF-8 or in
// the ANSI code page: quoted cells may hold separators, line breaks and
// doubled quotes; a cell written as ="value" reads as the value; an empty
// line is no record.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

class CsvScanner {
 public:
  CsvScanner() = default;
  CsvScanner(const char* text, size_t length, char separator)
      : begin_(text), at_(text), end_(text + length), separator_(separator) {}

  // The next record's cells into cells[0..count); false at the end.
  bool Next(std::vector<std::string>& cells, size_t& count);
  size_t Position() const { return static_cast<size_t>(at_ - begin_); }
  void Seek(size_t position) { at_ = begin_ + position; }

 private:
  void ReadCell(std::string& cell);
  const char* begin_ = nullptr;
  const char* at_ = nullptr;
  const char* end_ = nullptr;
  char separator_ = ',';
};

// The bytes of a file as a text the scanner reads: a UTF-8 mark is dropped,
// UTF-16 (by its mark) becomes UTF-8; codePage receives 65001 for UTF-8
// (by its mark, by forceUtf8 or because every byte is valid UTF-8), else the
// ANSI code page.
std::string CsvDecodeText(std::string bytes, bool forceUtf8, unsigned* codePage);

// A cell in the code page as UTF-16.
void CsvCellToWide(const std::string& cell, unsigned codePage, std::u16string& out);
std::u16string CsvCellToWide(const std::string& cell, unsigned codePage);

// True when the bytes are well-formed UTF-8.
bool CsvIsValidUtf8(const char* bytes, size_t length);
