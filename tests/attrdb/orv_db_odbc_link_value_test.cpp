// The reading of a driver's date and time texts into day serials, and the
// message that names the cells a load left empty.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "attrdb/day_serial.h"
#include "attrdb/orv_db_odbc_link_value.h"
#include "platform/plat_utf8.h"

namespace {

// One row of the date table: the text, how it is to be read, whether it must be accepted, and the
// value expected when it is.
struct DateCase {
  const char* text;
  // Handed to the reader as its mode. The same kind of text can pass in one mode only: "10:20:30"
  // is refused when this is false, while "10:20" reads when it is true.
  bool timeOfDay;
  bool reads;
  // The expected serial as calendar parts and seconds with their fraction
  // (year 0: a time of day alone, from 1899-12-31).
  int year, month, day;
  // Seconds since midnight, so 10:20:30 is 36000 + 1200 + 30 = 37230. "24:00:00" gives 86400, a
  // full day, which is accepted for a time of day alone.
  double seconds;
};

TEST(OrvLinkDateSerial, IsoTextsReadAndOthersRefused) {
  // The rows with a zone expect the clock time as written: "+09", "-03:30" and "Z" must be well
  // formed but do not shift the result.
  const DateCase cases[] = {
      {"2024-02-29", false, true, 2024, 2, 29, 0},
      {"2024-02-29 10:20:30", false, true, 2024, 2, 29, 37230},
      {"2024-02-29T10:20:30.125", false, true, 2024, 2, 29, 37230.125},
      {"2024-02-29 10:20", false, true, 2024, 2, 29, 37200},
      {"2024-02-29 23:59:59.999999", false, true, 2024, 2, 29, 86399.999999},
      {"2024-02-29 10:20:30+09", false, true, 2024, 2, 29, 37230},
      {"2024-02-29 10:20:30.5-03:30", false, true, 2024, 2, 29, 37230.5},
      {"2024-02-29 10:20:30+0900", false, true, 2024, 2, 29, 37230},
      {"2024-02-29 10:20:30Z", false, true, 2024, 2, 29, 37230},
      {"1850-06-01 06:00:00", false, true, 1850, 6, 1, 21600},
      {"0000-01-01", false, true, 0, 1, 1, 0},
      {"9999-12-31", false, true, 9999, 12, 31, 0},
      {"2024-02-29  ", false, true, 2024, 2, 29, 0},
      {"00:00:00", true, true, 0, 0, 0, 0},
      {"23:59:59.999999", true, true, 0, 0, 0, 86399.999999},
      {"24:00:00", true, true, 0, 0, 0, 86400},
      {"10:20", true, true, 0, 0, 0, 37200},
      {"10:20:30+09:00", true, true, 0, 0, 0, 37230},
      {"2024-02-29 10:20:30", true, true, 2024, 2, 29, 37230},
      // Refused: no date a date field holds, or no ISO text of one.
      {"10:20:30", false, false, 0, 0, 0, 0},
      {"1899-12-30", false, false, 0, 0, 0, 0},
      {"9999-12-31 00:00:01", false, false, 0, 0, 0, 0},
      {"9999-12-31 23:59:59", false, false, 0, 0, 0, 0},
      {"0044-03-15 BC", false, false, 0, 0, 0, 0},
      {"10000-01-01", false, false, 0, 0, 0, 0},
      {"0000-00-00", false, false, 0, 0, 0, 0},
      {"1000-00-00", false, false, 0, 0, 0, 0},
      {"2024-13-45", false, false, 0, 0, 0, 0},
      {"2023-02-29", false, false, 0, 0, 0, 0},
      {"2024-1-2", false, false, 0, 0, 0, 0},
      {"2024-02-29 24:00:00", false, false, 0, 0, 0, 0},
      {"2024-02-29 10:60:00", false, false, 0, 0, 0, 0},
      {"2024-02-29 10:20:60", false, false, 0, 0, 0, 0},
      {"2024-02-29 10:20:30.", false, false, 0, 0, 0, 0},
      {"2024-02-29 10:20:30+25", false, false, 0, 0, 0, 0},
      {"2024-02-29x", false, false, 0, 0, 0, 0},
      {"24:00:01", true, false, 0, 0, 0, 0},
      {"yesterday", true, false, 0, 0, 0, 0},
      {"now", false, false, 0, 0, 0, 0},
      {"20240229", false, false, 0, 0, 0, 0},
      {"2460000.5", true, false, 0, 0, 0, 0},
      {"infinity", false, false, 0, 0, 0, 0},
      {"", true, false, 0, 0, 0, 0},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.text);
    // A value no row expects, so a reader that reports success without storing a serial fails the
    // comparison below.
    double serial = -12345;
    ASSERT_EQ(OrvLinkDateSerial(c.text, c.timeOfDay, &serial), c.reads);
    if (!c.reads) continue;
    // Both year and month are tested because "0000-01-01" is a real date of year 0; only a row
    // with month 0 as well is a time alone.
    const double day = c.year == 0 && c.month == 0 ? kOrvLinkTimeOfDayBase : OrvDateFromParts(c.year, c.month, c.day, 0, 0, 0);
    // Before day zero the time of day is subtracted, so the fraction's size still tells the time:
    // 06:00 on day -100 is -100.25, not -99.75.
    const double expected = day >= 0 ? day + c.seconds / 86400 : day - c.seconds / 86400;
    // The relative part allows for rounding that grows with the serial. Around 45351 (2024-02-29)
    // the two parts make about 2.8e-11 days, some 2.4 microseconds.
    EXPECT_NEAR(serial, expected, 1e-11 + std::fabs(expected) * 4e-16);
  }
}

TEST(OrvLinkUnreadCells, MessageCountsAllAndNamesTheFirstTwenty) {
  OrvLinkUnreadCells none;
  EXPECT_TRUE(none.Message(u"地点").empty());
  // Two collectors of 15 and 10 cells, so the limit of twenty falls inside the merged part: rows 1
  // to 15 come from the first, 16 to 20 from the second.
  OrvLinkUnreadCells cells, more;
  for (int r = 1; r <= 15; ++r) cells.Add(u"観測日", r, "yesterday" + std::to_string(r));
  for (int r = 16; r <= 25; ++r) more.Add(u"観測日", r, r == 16 ? std::string(100, 'x') + "é" : "x");
  cells.Merge(more);
  EXPECT_EQ(cells.Count(), 25);
  const std::string text = plat::ToUtf8(cells.Message(u"地点"));
  EXPECT_NE(text.find("「地点」のデータベースリンク"), std::string::npos) << text;
  EXPECT_NE(text.find("25件"), std::string::npos) << text;
  EXPECT_NE(text.find("列「観測日」1行目: 「yesterday1」"), std::string::npos) << text;
  EXPECT_NE(text.find("列「観測日」20行目"), std::string::npos) << text;
  // Row 21 is counted but not named; 25 cells less the 20 named leave the 5 of the closing phrase.
  EXPECT_EQ(text.find("列「観測日」21行目"), std::string::npos) << text;
  EXPECT_NE(text.find("ほか5件"), std::string::npos) << text;
  // A long text is cut to 64 bytes.
  EXPECT_NE(text.find("16行目: 「" + std::string(64, 'x') + "」"), std::string::npos) << text;
}

}  // namespace
