// The values of a linked table's date and time columns as the drivers give
// them, ISO 8601 texts of SQL's DATE, TIME and TIMESTAMP ("2024-02-29",
// "23:59:59.999999", "2024-02-29 10:20:30.5+09"), read into day serials
// (day_serial.h) with their fractions of a second; and the cells left
// empty because their values are none the field's type holds (a text that
// is no date, a NaN), kept for the message that names them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Where a time of day alone is put: 1899-12-31, so that midnight is a
// value (the serial 0 is no date).
constexpr double kOrvLinkTimeOfDayBase = 1.0;

// The serial of a driver's text: a date "YYYY-MM-DD" (0000 to 9999), a date
// and a time joined by " " or "T", or, when `timeOfDay`, a time alone
// (counted from kOrvLinkTimeOfDayBase; 24:00:00 is the end of its day). A
// time is "HH:MM", "HH:MM:SS" or "HH:MM:SS.digits", and may carry a zone
// ("Z", "+09", "+09:00", "+0900", "-03:30:00"), which is set aside: the
// serial holds the time as written. False for any other text (a word, a
// number, a BC date, a month 13, 2023-02-29, 24:00 after a date) and for a
// value past 9999-12-31 00:00, the last serial.
bool OrvLinkDateSerial(std::string_view text, bool timeOfDay, double* serial);

// The cells of one load left empty because the field's type holds no such
// value: how many, and the first ones with their columns, records and
// texts.
class OrvLinkUnreadCells {
 public:
  struct Cell {
    std::u16string column;
    int32_t record = 0;
    std::string text;
  };
  void Add(const std::u16string& column, int32_t record, std::string_view text);
  void Merge(const OrvLinkUnreadCells& other);
  long long Count() const { return count_; }
  // The message for the user, naming the link, the count and the cells
  // kept (Japanese); empty when there are none.
  std::u16string Message(const std::u16string& linkName) const;

 private:
  static constexpr size_t kNamed = 20;
  long long count_ = 0;
  std::vector<Cell> cells_;
};
