/*
 * Converts file times, date-times, currency, GUIDs and decimals to and from text or numbers. Dates
 * go through a day count based on 1970-01-01, which kOleEpoch shifts to the date-time's own day
 * zero, 1899-12-30. The text readers first narrow the input to ASCII and trim blanks, and those
 * for dates, currency and GUIDs store a result only once the whole text has been accepted. The
 * writers build ASCII in a local buffer or string and widen it at the end.
 */
#include "platform/plat_ole_types.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace plat {

namespace {

constexpr double kSecondsPerDay = 86400.0;
// Days from 1601-01-01 to 1899-12-30.
constexpr double kFileTimeEpochDays = 109205.0;

// Days since 1970-01-01 of a civil date, and back.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // comes last. For 1899-12-30, era is 4, yoe 299, doy 304 and doe 109511, which gives 584388 +
  // 109511 - 719468 = -25569.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are moved down by 399 first to land in the
  // 400-year era below.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // The -3 is converted to unsigned and wraps, but the sum wraps back to the right month number:
  // March gives 0 and February 11. The factor 153 is the length of five months from March on,
  // which spreads the 30- and 31-day months correctly.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int* year, int* month, int* day) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days that have built up by this day of the era, so that dividing by 365
  // gives the year and the last day of a leap year does not spill into the next.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *year = static_cast<int>(yoe + era * 400 + (*month <= 2));
}

// Days from 1970-01-01 to 1899-12-30.
const long long kOleEpoch = DaysFromCivil(1899, 12, 30);

// The month must be 1 to 12, as it indexes the table. Callers test it earlier in the same
// condition, and that order must stay.
int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Copies char by char, which is right only for ASCII; the callers here pass nothing else.
std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// ASCII of a text, or empty when it has other characters.
bool Narrow(const std::u16string& text, std::string* out) {
  out->clear();
  for (char16_t c : text) {
    if (c > 0x7F) return false;
    out->push_back(static_cast<char>(c));
  }
  return true;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool ParseTime(const std::string& text, double* fraction) {
  int hour = 0, minute = 0, second = 0;
  char rest = 0;
  const int count = std::sscanf(text.c_str(), "%d:%d:%d%c", &hour, &minute, &second, &rest);
  if (count != 2 && count != 3) return false;
  // With two numbers read, the first scan cannot tell a clean end from leftover text. This second
  // scan can: "12:30" gives 2, while "12:30x" and "12:30:" also fill rest, give 3 and are refused.
  if (count == 2 && std::sscanf(text.c_str(), "%d:%d%c", &hour, &minute, &rest) != 2) return false;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return false;
  *fraction = (hour * 3600 + minute * 60 + second) / kSecondsPerDay;
  return true;
}

bool ParseDate(const std::string& text, double* days) {
  int year = 0, month = 0, day = 0;
  char separator1 = 0, separator2 = 0, rest = 0;
  // The last %c catches trailing text: "2024-1-5" gives 5 and "2024-1-5x" gives 6, which is
  // refused.
  if (std::sscanf(text.c_str(), "%d%c%d%c%d%c", &year, &separator1, &month, &separator2, &day, &rest) != 5) {
    return false;
  }
  if (separator1 != separator2 || (separator1 != '/' && separator1 != '-')) return false;
  if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
    return false;
  }
  *days = static_cast<double>(DaysFromCivil(year, month, day) - kOleEpoch);
  return true;
}

}  // namespace

std::u16string FormatDateTimeText(double days) {
  // Rounding down keeps the time of day from going negative before day zero: -0.25 becomes day -1
  // at 18:00.
  const double whole = std::floor(days);
  long long seconds = std::llround((days - whole) * kSecondsPerDay);
  long long dayNumber = static_cast<long long>(whole);
  // Rounding to whole seconds can reach a full day, which has to carry over. For 0.999999 the
  // result is 86400 seconds, so the text is "1899/12/31" and not a time of 24:00:00.
  if (seconds >= 86400) {
    seconds -= 86400;
    ++dayNumber;
  }
  int year = 0, month = 0, day = 0;
  CivilFromDays(dayNumber + kOleEpoch, &year, &month, &day);
  char buffer[64];
  // Midnight on day zero is left to the next branch, so 0.0 prints as "1899/12/30" and not as a
  // time.
  if (dayNumber == 0 && seconds != 0) {
    std::snprintf(buffer, sizeof buffer, "%d:%02d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  } else if (seconds == 0) {
    std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d", year, month, day);
  } else {
    std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d %d:%02d:%02d", year, month, day,
                  static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                  static_cast<int>(seconds % 60));
  }
  return Widen(buffer);
}

bool ParseDateTimeText(const std::u16string& text_in, double* days) {
  std::string text;
  if (!Narrow(text_in, &text)) return false;
  text = Trimmed(text);
  if (text.empty()) return false;
  // The text is already trimmed, so a space found here has something on both sides: a date before
  // it and a time after it.
  const size_t space = text.find(' ');
  double date = 0.0, time = 0.0;
  if (space == std::string::npos) {
    if (text.find(':') != std::string::npos) {
      if (!ParseTime(text, &time)) return false;
    } else if (!ParseDate(text, &date)) {
      return false;
    }
  } else if (!ParseDate(text.substr(0, space), &date) || !ParseTime(Trimmed(text.substr(space)), &time)) {
    return false;
  }
  *days = date + time;
  return true;
}

double FileTimeToDays(const FILETIME& time) {
  const uint64_t ticks = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  // Fractions of a second are dropped here, whereas DaysToFileTime rounds to the nearest second.
  const uint64_t seconds = ticks / 10000000u;
  return static_cast<double>(seconds / 86400) - kFileTimeEpochDays +
         static_cast<double>(seconds % 86400) / kSecondsPerDay;
}

FILETIME DaysToFileTime(double days) {
  const double whole = std::floor(days);
  const long long seconds = std::llround((days - whole) * kSecondsPerDay) +
                            (static_cast<long long>(whole) + static_cast<long long>(kFileTimeEpochDays)) * 86400;
  // A date before 1601 has no unsigned tick count and becomes zero.
  const uint64_t ticks = seconds < 0 ? 0 : static_cast<uint64_t>(seconds) * 10000000u;
  return FILETIME{static_cast<uint32_t>(ticks & 0xFFFFFFFFu), static_cast<uint32_t>(ticks >> 32)};
}

bool MakeDateTime(int year, int month, int day, int hour, int minute, int second, double* days) {
  // Only the date is checked. The time is added as given, so hour 24 lands on midnight of the next
  // day.
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  *days = static_cast<double>(DaysFromCivil(year, month, day) - kOleEpoch) +
          (hour * 3600 + minute * 60 + second) / kSecondsPerDay;
  return true;
}

std::u16string FormatCurrencyText(int64_t value) {
  const bool negative = value < 0;
  // Negating in unsigned arithmetic also works for the smallest int64_t, whose magnitude does not
  // fit the signed type.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string text = std::to_string(magnitude / 10000);
  uint64_t fraction = magnitude % 10000;
  // 125000 leaves a fraction of 5000, padded to "5000" and stripped to "12.5". The stripping loop
  // ends because a nonzero fraction has a nonzero digit.
  if (fraction != 0) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04u", static_cast<unsigned>(fraction));
    std::string decimals = digits;
    while (decimals.back() == '0') decimals.pop_back();
    text += "." + decimals;
  }
  return Widen(negative ? "-" + text : text);
}

bool ParseCurrencyText(const std::u16string& text_in, int64_t* value) {
  std::string text;
  if (!Narrow(text_in, &text)) return false;
  text = Trimmed(text);
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  unsigned long long whole = 0;
  int digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    whole = whole * 10 + static_cast<unsigned>(text[i] - '0');
    if (whole > 922337203685477ULL) return false;
  }
  long long fraction = 0;
  int decimals = 0;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
      if (decimals < 5) {
        fraction = fraction * 10 + (text[i] - '0');
        ++decimals;
      }
    }
  }
  // Digits on both sides of the point are counted together, so ".5" and "5." are accepted while
  // "." or a lone sign is not.
  if (digits == 0 || i != text.size()) return false;
  while (decimals < 5) {
    fraction *= 10;
    ++decimals;
  }
  // The fraction now holds exactly five digits, and the fifth rounds the fourth: "1.23456" gives
  // 10000 + 23461 / 10 = 12346. A carry into the whole part works too, as "0.99996" gives 10000.
  // The sign is applied afterwards, so halves round away from zero.
  const long long total = static_cast<long long>(whole) * 10000 + (fraction + 5) / 10;
  *value = negative ? -total : total;
  return true;
}

std::u16string FormatGuidText(const GUID& g) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2,
                g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                g.Data4[7]);
  return Widen(buffer);
}

bool ParseGuidText(const std::u16string& text_in, GUID* guid) {
  std::string text;
  if (!Narrow(text_in, &text)) return false;
  text = Trimmed(text);
  static const char kShape[] = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
  if (text.size() != sizeof kShape - 1) return false;
  std::string hex;
  for (size_t i = 0; i < text.size(); ++i) {
    if (kShape[i] == 'X') {
      if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
      hex.push_back(text[i]);
    } else if (text[i] != kShape[i]) {
      return false;
    }
  }
  // The digits now stand without braces and dashes, 32 in a row, so the fields start at 0, 8, 12
  // and 16.
  auto field = [&hex](size_t at, size_t count) {
    return static_cast<uint32_t>(std::strtoul(hex.substr(at, count).c_str(), nullptr, 16));
  };
  guid->Data1 = field(0, 8);
  guid->Data2 = static_cast<uint16_t>(field(8, 4));
  guid->Data3 = static_cast<uint16_t>(field(12, 4));
  for (int i = 0; i < 8; ++i) guid->Data4[i] = static_cast<uint8_t>(field(16 + 2 * i, 2));
  return true;
}

std::u16string FormatDecimalText(const DECIMAL& value) {
  double number = 0.0;
  VarR8FromDec(&value, &number);
  char buffer[64];
  // The value passes through a double, so digits beyond the fifteenth are lost. Large values take
  // an exponent, which ParseDecimalText can read back.
  std::snprintf(buffer, sizeof buffer, "%.15g", number);
  return Widen(buffer);
}

bool ParseDecimalText(const std::u16string& text_in, DECIMAL* value) {
  std::string text;
  if (!Narrow(text_in, &text)) return false;
  text = Trimmed(text);
  if (text.empty()) return false;
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  // The number must use up the whole text, so "12 kg" is refused.
  if (end != text.c_str() + text.size()) return false;
  return VarDecFromR8(number, value) == kDecOk;
}

}  // namespace plat

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second) {
  // An impossible date leaves m_dt at its initial 0.0, so m_status is what tells it from a real
  // day zero.
  if (!plat::MakeDateTime(year, month, day, hour, minute, second, &m_dt)) m_status = invalid;
}
