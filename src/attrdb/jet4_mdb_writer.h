// A small Access 2000 (Jet 4) database written page by page: the
// header page, a page of table usage maps, one table definition page per
// table (the catalog MSysObjects always on page 2) and data pages of rows,
// then the bitmap pages of the usage maps of tables too large for a map
// kept in its row. The catalog names the system tables (flagged as such,
// so that readers leave them out of their table lists) and the user
// tables. Text and memo values are stored as plain UCS-2. Memo and long
// binary values are kept inline in their row; when a row does not fit in a
// page that way, its memo and long binary values go to long-value pages of
// their own (one page for a value that fits in one, else a chain of
// pages), referenced from the row. No indexes.
//
// Values are given as text, NULL as no value: a long or an integer as its
// digits, a double as a number, a currency as a decimal with up to four
// places, a date as "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS", a boolean as "1"
// or "0" (a boolean is never NULL: NULL writes false), a long binary value
// as its bytes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace jet4 {

enum class Kind : std::uint8_t {
  kBoolean = 0x01,
  kByte = 0x02,
  kInteger = 0x03,
  kLong = 0x04,
  kCurrency = 0x05,
  kDouble = 0x07,
  kDateTime = 0x08,
  kText = 0x0A,
  kOle = 0x0B,
  kMemo = 0x0C,
};

struct Column {
  std::string name;
  Kind kind = Kind::kText;
  int textChars = 50;  // a text column's length in characters
};

using Cell = std::optional<std::string>;
using Row = std::vector<Cell>;

struct Table {
  std::string name;
  std::vector<Column> columns;
  std::vector<Row> rows;
};

// The catalog's system tables, MSysObjects first; the others are written
// empty.
std::vector<std::string> SystemTableNames();

// Writes the database, each page to the file as it is made (the tables are
// read, not copied); false (with the reason, and no file left at the path)
// when a row (its memo and long binary values aside) or a definition does
// not fit in a page, a date is not one, the tables outgrow one page of
// usage maps (more than 28 with the system tables) or the file its 2 GB,
// or the file cannot be written.
bool WriteMdb(const std::string& path, const std::vector<Table>& userTables, std::string* error = nullptr);

}  // namespace jet4
