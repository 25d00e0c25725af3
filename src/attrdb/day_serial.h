// Day serials: dates and times as a double counting days since 1899-12-30
// 00:00, the fraction being the time of day (taken as an absolute value, so
// -1.25 is 1899-12-29 06:00). Conversions to calendar parts and back, calendar
// arithmetic, the reader of typed date texts and the Gregorian and Japanese
// era date texts. Every function is free and keeps no state.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

// Lowest and highest valid serials (0000-01-01 and 9999-12-31); 0 is no date.
constexpr double kOrvDateMin = -693959.0;
constexpr double kOrvDateMax = 2958465.0;
// The result of a failed conversion.
constexpr double OrvDateInvalid = 2958466.0;
// Accepted by the formatter as the current local date and time.
constexpr double OrvDateNow = 2958467.0;

// Calendar parts of a serial. The first six are what OrvDateFromRecord reads.
struct OrvDateParts {
  int32_t second = 0;   // 0-59
  int32_t minute = 0;   // 0-59
  int32_t hour = 0;     // 0-23
  int32_t day = 0;      // 1-31
  int32_t month = 0;    // 1-12
  int32_t year = 0;     // 0-9999
  int32_t weekday = 0;  // 1 Sunday to 7 Saturday
  int32_t yday = 0;     // 1-366
};

// Units of OrvDateAdd and OrvDateDiff.
enum OrvDateUnit : int { kOrvDateYears = 0, kOrvDateMonths, kOrvDateDays, kOrvDateHours, kOrvDateMinutes, kOrvDateSeconds };

// 1 when kOrvDateMin <= serial <= kOrvDateMax and serial != 0.
int OrvDateIsValid(double serial);
// 1 and the parts; 0 (parts untouched) for a serial that is not valid. The
// serial is moved half a second away from zero first, so times round to the
// nearest second.
int OrvDateToParts(double serial, OrvDateParts& parts);
// Each argument is taken as an unsigned 16-bit number; a month or day of 0 is
// 1. OrvDateInvalid for an impossible date or time.
double OrvDateFromParts(int year, int month, int day, int hour, int minute, int second);
double OrvDateFromRecord(const OrvDateParts& parts);
// The serial of the local time of a C time value.
double OrvDateFromTimeT(int64_t time);
// (hour * 3600 + minute * 60 + second) / 86400, each as an unsigned 16-bit number.
double OrvTimeOfDay(int hour, int minute, int second);

// One part of a serial; 0 for a serial that is not valid.
int OrvDateYear(double serial);
int OrvDateMonth(double serial);
int OrvDateDay(double serial);
int OrvDateHour(double serial);
int OrvDateMinute(double serial);
int OrvDateSecond(double serial);
int OrvDateWeekday(double serial);
// The year, less 1 for January to March.
int OrvDateFiscalYear(double serial);

// The serial moved by an amount of a unit. Years and months go through the
// calendar parts (0 for a serial that is not valid; a 29 February moved to a
// common year is OrvDateInvalid; months cut the day to the new month's
// length); days to seconds are plain arithmetic. Other units give 0.
double OrvDateAdd(double serial, int32_t amount, int unit);
// a - b in whole units, positive when a is later. Years and months compare
// calendar dates (not times); days to seconds are truncated toward zero.
double OrvDateDiff(double a, double b, int unit);

// Reads a typed date and time: up to six numbers, an era (letter, name or
// historical name) before the year, the separators of `flags` (high four
// bits the date separator, low four bits the time separator: 1 '-', 2 '.',
// otherwise '/' and ':'). A text of three or fewer numbers with a time mark is
// a time of today. OrvDateInvalid for an empty text or an impossible date; 0
// when every number is 0.
double OrvParseDateTime(const char16_t* text, int flags);

// Date texts by code 1-13 and 15 (Gregorian, era letter or name, 年月日 forms,
// first-year 元年 forms). The separator kind is 1 '-', 2 '.', otherwise '/'.
// 0 and `out` unchanged for another code.
int OrvFormatJapaneseEra(int code, int separator_kind, const OrvDateParts& parts, std::u16string& out);
// Time texts by code 1-6 and 15. The separator kind is 1 '-', 2 '.', otherwise ':'.
int OrvFormatTimeOfDay(int code, int separator_kind, const OrvDateParts& parts, std::u16string& out);
// The date part (high four bits of the format byte) and the time part (low
// four bits) joined by a space; the OR of the two answers.
int OrvFormatDateParts(int format, int separators, const OrvDateParts& parts, std::u16string& out);
// OrvDateNow is the current local time; 0 for a serial that is not valid.
int OrvFormatSerial(int format, int separators, double serial, std::u16string& out);
// The text of OrvFormatSerial, empty on failure.
std::u16string OrvFormatSerialText(int format, int separators, double serial);

// The local calendar time of a C time value, and the current C time value.
std::tm OrvLocalTime(int64_t time);
int64_t OrvCurrentTime();
