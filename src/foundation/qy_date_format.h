// Date and time texts: the fixed trace-style text of a time, the reader of
// typed date-and-time texts and the user's locale formats of OLE dates.
#pragma once
#include <cstdint>
#include <string>

struct QyCalendarTime;

// "%4d/%2d/%2d %2d:%02d:%02d" of the local time of `time` (seconds since
// 1970-01-01 UTC; 0 means now). Returns `output`.
const std::u16string& QyFormatDateTime(std::u16string& output, uint32_t time);

// Reads "year/month/day hour:minute:second" (any of / space : \ ; , . between
// the parts) as local time, in seconds since 1970. A missing part takes the
// current local time's value; a year of 100 or less is 2000 + year below 40,
// else 1900 + year. A null or empty text gives the current time.
int64_t QyParseDateTime(const char16_t* text);

// The date of an OLE date (days since 1899-12-30) in the format of the setting
// DATEFORMAT/FMT (default: the locale's long date) with the date flags of the
// setting DATEFORMAT/CAL (default 0; 4 selects the Japanese era calendar). An
// invalid date, or a failing format, gives an empty text. Returns `output`.
const std::u16string& QyFormatDateLocal(std::u16string& output, double date);
// The same with the format and flags given (null: the locale's long date).
const std::u16string& QyFormatDateLocal(std::u16string& output, double date,
                                        const char16_t* format, unsigned flags);
// The time of an OLE date in the locale's time format.
const std::u16string& QyFormatTimeLocal(std::u16string& output, double date);

// An OLE date as a calendar time rounded to the second; false outside the
// range of OLE dates (years 100 to 9999) or for a value that is not a number.
bool QyOleDateToCalendarTime(double date, QyCalendarTime& time);
