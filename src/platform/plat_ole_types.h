// The framework value types that dialogs exchange with their controls as
// text: file times, GUIDs, date-times (days since 1899-12-30, fractions for
// the time of day), currency (a 64-bit count of ten-thousandths) and decimals,
// with the text forms the framework reads and writes.
#pragma once
#include <cstdint>
#include <string>

#include "platform/plat_decimal.h"

struct FILETIME {
  uint32_t dwLowDateTime;
  uint32_t dwHighDateTime;
};

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};

using DECIMAL = plat::PlatDecimal;

class COleDateTime {
 public:
  enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };
  COleDateTime() = default;
  explicit COleDateTime(double days) : m_dt(days) {}
  COleDateTime(int year, int month, int day, int hour, int minute, int second);
  double m_dt = 0.0;
  DateTimeStatus m_status = valid;
};

struct COleCurrency {
  int64_t m_cur = 0;  // value x 10,000
};

namespace plat {

// "yyyy/mm/dd hh:mm:ss"; only the date when the time is midnight, only the
// time when the date is 1899/12/30.
std::u16string FormatDateTimeText(double days);
// Reads "yyyy/m/d" or "yyyy-m-d", optionally followed by "h:mm[:ss]", or a
// time alone; false for anything else or an impossible date or time.
bool ParseDateTimeText(const std::u16string& text, double* days);

// A civil date and time as a date-time; false for an impossible date.
bool MakeDateTime(int year, int month, int day, int hour, int minute, int second, double* days);

// 100-nanosecond units since 1601-01-01 as a date-time and back.
double FileTimeToDays(const FILETIME& time);
FILETIME DaysToFileTime(double days);

// The shortest decimal form with at most four decimals ("12.5", "-3").
std::u16string FormatCurrencyText(int64_t value);
// An optional sign, digits with an optional point and decimals (rounded to
// four), blanks around; false for anything else or an overflow.
bool ParseCurrencyText(const std::u16string& text, int64_t* value);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" and back (braces required, hex
// digits of either case).
std::u16string FormatGuidText(const GUID& guid);
bool ParseGuidText(const std::u16string& text, GUID* guid);

// A decimal as text with up to 15 significant digits, and back; false for
// text that is not a number.
std::u16string FormatDecimalText(const DECIMAL& value);
bool ParseDecimalText(const std::u16string& text, DECIMAL* value);

}  // namespace plat
