// Dates and times over day serials.
#include <cstdint>

#include "attrdb/day_serial.h"
#include "attrdb/expr_builtin_args.h"
#include "attrdb/expr_evaluator.h"

namespace expr_fn {
namespace {

// A date or time part: truncated and cut to 16 bits.
int Part16(double x) { return static_cast<uint16_t>(static_cast<uint32_t>(Truncated(x))); }

// Each part goes through Part16, so a fraction is dropped and a value outside 0 to 65535 wraps:
// 2024.9 becomes 2024 and -1 becomes 65535. The time of day is passed as zeros.
int Date(OrvCalcContext& c) {
  if (c.Size() < 3) return 0;
  return Number(c, 3, OrvDateFromParts(Part16(Num(c, 3, 0)), Part16(Num(c, 3, 1)), Part16(Num(c, 3, 2)), 0, 0, 0));
}

int Time(OrvCalcContext& c) {
  if (c.Size() < 3) return 0;
  return Number(c, 3, OrvTimeOfDay(Part16(Num(c, 3, 0)), Part16(Num(c, 3, 1)), Part16(Num(c, 3, 2))));
}

// All six parts are cut by Part16 into the array before the call, in the order year, month, day,
// then the time of day, as in Date and Time.
int DateTime(OrvCalcContext& c) {
  if (c.Size() < 6) return 0;
  int parts[6];
  for (int k = 0; k < 6; ++k) parts[k] = Part16(Num(c, 6, k));
  return Number(c, 6, OrvDateFromParts(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]));
}

// The low eight bits of the second argument go on as flags, so 256 counts as 0 and -1 as 255. The
// result text is the serial printed as a number, not the date in the form it was given.
int DateFromString(OrvCalcContext& c) {
  if (c.Size() < 2) return 0;
  const int flags = Rounded(Num(c, 2, 1)) & 0xFF;
  const double serial = OrvParseDateTime(Txt(c, 2, 0).c_str(), flags);
  char16_t text[32];
  OrvCalcFormatNumber(text, serial, 15);
  return Text(c, 2, text, serial);
}

// F returns an int and takes the serial from the top entry, so one template serves the calendar
// parts, the weekday number and the validity test alike.
template <int (*F)(double)>
int DatePart(OrvCalcContext& c) {
  return Number(c, 1, F(c.Number(c.Top())));
}

// Slot 0 is an empty name, slot 1 is Sunday and slot 7 Saturday. The range test keeps an
// unexpected weekday from indexing past the table, and the number result stays the serial, not the
// weekday.
int WeekdayName(OrvCalcContext& c) {
  static const char16_t* const kNames[8] = {u"", u"日曜", u"月曜", u"火曜", u"水曜", u"木曜", u"金曜", u"土曜"};
  const int i = c.Top();
  const int weekday = OrvDateWeekday(c.Number(i));
  return Text(c, 1, weekday >= 0 && weekday < 8 ? kNames[weekday] : u"", c.Number(i));
}

// The amount is truncated toward zero, so 1.9 adds 1 and -1.9 takes off 1, while the third
// argument is rounded.
int DateTimeAdd(OrvCalcContext& c) {
  if (c.Size() < 3) return 0;
  return Number(c, 3, OrvDateAdd(Num(c, 3, 0), Truncated(Num(c, 3, 1)), Rounded(Num(c, 3, 2))));
}

int DateTimeDiff(OrvCalcContext& c) {
  if (c.Size() < 3) return 0;
  return Number(c, 3, OrvDateDiff(Num(c, 3, 0), Num(c, 3, 1), Rounded(Num(c, 3, 2))));
}

constexpr OrvCalcFunctionEntry kFunctions[] = {
    {u"date", 0, Date},
    {u"time", 0, Time},
    {u"datetime", 0, DateTime},
    {u"datefromstring", 0, DateFromString},
    {u"year", 0, DatePart<OrvDateYear>},
    {u"month", 0, DatePart<OrvDateMonth>},
    {u"day", 0, DatePart<OrvDateDay>},
    {u"hour", 0, DatePart<OrvDateHour>},
    {u"minute", 0, DatePart<OrvDateMinute>},
    {u"second", 0, DatePart<OrvDateSecond>},
    {u"yearb", 0, DatePart<OrvDateFiscalYear>},
    {u"weekday", 0, DatePart<OrvDateWeekday>},
    {u"weekdaystr", 0, WeekdayName},
    {u"datetimeadd", 0, DateTimeAdd},
    {u"datetimediff", 0, DateTimeDiff},
    {u"datetimevalid", 0, DatePart<OrvDateIsValid>},
};

}  // namespace

std::span<const OrvCalcFunctionEntry> DateFunctions() { return kFunctions; }

}  // namespace expr_fn
