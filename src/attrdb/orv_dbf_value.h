// Options of OrvDb::FormatDbfValue.
#pragma once

enum OrvDbfValueOptions : int {
  kDbfValueFollowLinks = 0x01,  // the value through the table's links; enumeration texts
  kDbfValueUtf8 = 0x10,         // UTF-8 output
  kDbfValueRound = 0x20,        // reals rounded by the field's rounding mode
  kDbfValueZeroEmpty = 0x40,    // a zero of a ZeroNul field is empty
  kDbfValueUtf8Units = 0x80,    // UTF-8 unit by unit (wins over 0x10)
};
