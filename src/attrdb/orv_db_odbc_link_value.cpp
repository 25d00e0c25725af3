/*
 * Turns the text of a date, a time or both into a day serial, and keeps a capped record of cells
 * whose values could not be stored. The parser moves one position through the text: an optional
 * date, then hours and minutes, optional seconds and fraction, and last a zone that must reach the
 * end. Whole days and the fraction of a day are joined only after the ranges are checked. The cell
 * record counts every addition but keeps details of the first few, from which the message is
 * built.
 */
#include "attrdb/orv_db_odbc_link_value.h"

#include <string>

#include "attrdb/day_serial.h"
#include "platform/plat_utf8.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// `n` digits at `at` read into `value`.
bool ReadDigits(std::string_view text, size_t at, size_t n, int* value) {
  // The bounds are checked before any character is read, and value is written only when all n
  // characters are digits.
  if (at + n > text.size()) return false;
  int v = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (!IsDigit(text[i])) return false;
    v = v * 10 + (text[i] - '0');
  }
  *value = v;
  return true;
}

// A zone after a time: "Z", or a sign and hours, with minutes and seconds
// after an optional ":" each. True when it runs to the end of the text.
bool ReadZone(std::string_view text, size_t at) {
  if (at == text.size()) return true;
  if (text[at] == 'Z' || text[at] == 'z') return at + 1 == text.size();
  if (text[at] != '+' && text[at] != '-') return false;
  int part = 0;
  if (!ReadDigits(text, at + 1, 2, &part) || part > 23) return false;
  size_t p = at + 3;
  // At most two more parts follow the hours. Each colon must be followed by two digits, so "+09:"
  // fails.
  for (int i = 0; i < 2 && p < text.size(); ++i) {
    if (text[p] == ':') ++p;
    if (!ReadDigits(text, p, 2, &part) || part > 59) return false;
    p += 2;
  }
  return p == text.size();
}

}  // namespace

bool OrvLinkDateSerial(std::string_view text, bool timeOfDay, double* serial) {
  // Only trailing blanks are dropped; a leading one makes the text unreadable.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  int year = 0, month = 0, day = 0;
  const bool hasDate = text.size() >= 10 && ReadDigits(text, 0, 4, &year) && text[4] == '-' &&
                       ReadDigits(text, 5, 2, &month) && text[7] == '-' && ReadDigits(text, 8, 2, &day);
  double days = kOrvLinkTimeOfDayBase;
  size_t p = 0;
  if (hasDate) {
    if (month < 1 || day < 1) return false;
    days = OrvDateFromParts(year, month, day, 0, 0, 0);
    if (days == OrvDateInvalid) return false;
    p = 10;
    if (p == text.size()) {
      *serial = days;
      // The serial has already been stored even when this returns false, so callers must go by the
      // result.
      return OrvDateIsValid(days) != 0;
    }
    if (text[p] != ' ' && text[p] != 'T') return false;
    ++p;
  } else if (!timeOfDay) {
    return false;
  }
  int hour = 0, minute = 0, second = 0;
  if (!ReadDigits(text, p, 2, &hour) || p + 2 >= text.size() || text[p + 2] != ':' ||
      !ReadDigits(text, p + 3, 2, &minute))
    return false;
  p += 5;
  double fraction = 0;
  if (p < text.size() && text[p] == ':') {
    if (!ReadDigits(text, p + 1, 2, &second)) return false;
    p += 3;
    if (p < text.size() && text[p] == '.') {
      ++p;
      const size_t start = p;
      double scale = 0.1;
      // Each digit adds a tenth of the weight before it: ".25" gives 2 * 0.1 + 5 * 0.01.
      for (; p < text.size() && IsDigit(text[p]); ++p, scale /= 10) fraction += (text[p] - '0') * scale;
      if (p == start) return false;
    }
  }
  if (!ReadZone(text, p)) return false;
  // With no date, 24:00:00 gives 1.0 + 1.0 = 2.0.
  const bool endOfDay = !hasDate && hour == 24 && minute == 0 && second == 0 && fraction == 0;
  if ((hour > 23 && !endOfDay) || minute > 59 || second > 59) return false;
  // 06:00 is 0.25 of a day. Below serial 0 the time is subtracted, so day -2 at 06:00 becomes
  // -2.25.
  const double time = (hour * 3600.0 + minute * 60.0 + second + fraction) / 86400.0;
  *serial = days >= 0 ? days + time : days - time;
  return OrvDateIsValid(*serial) != 0;
}

void OrvLinkUnreadCells::Add(const std::u16string& column, int32_t record, std::string_view text) {
  // Counted before the cap is tested, so the total includes cells whose details are dropped.
  ++count_;
  if (cells_.size() >= kNamed) return;
  // At most 64 bytes of the text, not cutting a character.
  size_t n = text.size() <= 64 ? text.size() : 64;
  while (n < text.size() && n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  // For 22 three-byte characters (66 bytes), n steps back from 64 to 63, keeping 21 whole ones.
  cells_.push_back({column, record, std::string(text.substr(0, n))});
}

// This object's cells come first. Merging 10 into 15 gives a count of 25 but 20 kept cells.
void OrvLinkUnreadCells::Merge(const OrvLinkUnreadCells& other) {
  count_ += other.count_;
  for (const Cell& cell : other.cells_)
    if (cells_.size() < kNamed) cells_.push_back(cell);
}

std::u16string OrvLinkUnreadCells::Message(const std::u16string& linkName) const {
  if (count_ == 0) return {};
  std::u16string text = u"「" + linkName + u"」のデータベースリンクにはフィールドの型に入らない値(日付として読めない値、NaN)が" +
                        plat::FromUtf8(std::to_string(count_)) +
                        u"件あったため、そのセルを空のままにしました。";
  for (const Cell& cell : cells_)
    text += u"\r\n列「" + cell.column + u"」" + plat::FromUtf8(std::to_string(cell.record)) + u"行目: 「" +
            plat::FromUtf8(cell.text) + u"」";
  // With 25 counted and 20 kept, this line reports the other 5.
  if (count_ > static_cast<long long>(cells_.size()))
    text += u"\r\nほか" + plat::FromUtf8(std::to_string(count_ - static_cast<long long>(cells_.size()))) + u"件";
  return text;
}
