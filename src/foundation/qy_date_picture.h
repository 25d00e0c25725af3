// Date and time pictures of the user's locale (Japanese), the way the
// system's date and time formatting calls read them:
//   d dd ddd dddd   day, two-digit day, short and long weekday name
//   M MM MMM MMMM   month, two-digit month, short and long month name
//   y yy yyyy       year without century, two digits, full year
//   g gg            era (西暦, or the Japanese era with the alternative calendar)
//   h hh H HH m mm s ss t tt   12/24-hour clock, minutes, seconds, 午前/午後
//   '...'           literal text ('' inside is one quote)
// With the Japanese era calendar the year is the era year, and a first year
// written directly before 年 reads 元 (平成元年).
#pragma once
#include <string>

// A calendar time of the local clock (the fields of the platform's system
// time record; the weekday is computed, not taken).
struct QyCalendarTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int milliseconds = 0;
};

// Flags of QyFormatDatePicture (the values of the system's date flags).
constexpr unsigned kQyDateShortDate = 0x1;
constexpr unsigned kQyDateLongDate = 0x2;
constexpr unsigned kQyDateUseAltCalendar = 0x4;
constexpr unsigned kQyDateYearMonth = 0x8;
constexpr unsigned kQyDateMonthDay = 0x80;

// The locale's pictures.
extern const char16_t kQyLocaleLongDate[];   // yyyy'年'M'月'd'日'
extern const char16_t kQyLocaleShortDate[];  // yyyy/MM/dd
extern const char16_t kQyLocaleYearMonth[];  // yyyy'年'M'月'
extern const char16_t kQyLocaleTimeFormat[]; // H:mm:ss

// 0 to 6 from Sunday.
int QyDayOfWeek(int year, int month, int day);
bool QyIsValidDate(int year, int month, int day);

// Formats the date by the picture, or by the locale's picture that the flags
// choose when the picture is null (short date by default). Fails (false, empty
// output) for an invalid date, a picture given together with a picture flag,
// or a date before the first era with the alternative calendar.
bool QyFormatDatePicture(const QyCalendarTime& time, const char16_t* picture, unsigned flags,
                         std::u16string& output);
// Formats the time by the picture (the locale's time picture when null).
// Fails for an invalid time.
bool QyFormatTimePicture(const QyCalendarTime& time, const char16_t* picture,
                         std::u16string& output);
