#include "foundation/qy_date_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "foundation/qy_date_picture.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_utf8.h"
#include "../support/test_scratch.h"

namespace {

// OLE date of a calendar day: days since 1899-12-30.
double OleDate(int y, int m, int d, double day_fraction = 0) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = m - 1;
  t.tm_mday = d;
  const std::time_t utc = timegm(&t);
  return static_cast<double>(utc) / 86400.0 + 25569.0 + day_fraction;
}

std::tm Local(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm parts{};
  localtime_r(&t, &parts);
  return parts;
}

TEST(QyFormatDateTime, PadsMonthDayAndHourWithBlanks) {
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 5;
  t.tm_hour = 7;
  t.tm_min = 3;
  t.tm_sec = 9;
  t.tm_isdst = -1;
  const std::time_t when = std::mktime(&t);
  std::u16string out;
  EXPECT_EQ(QyFormatDateTime(out, static_cast<uint32_t>(when)), u"2024/ 1/ 5  7:03:09");
  EXPECT_EQ(QyFormatDateTime(out, 0).size(), 19u);  // now
}

TEST(QyParseDateTime, FillsMissingPartsFromNowAndWidensYears) {
  const std::tm now = Local(std::time(nullptr));
  std::tm got = Local(QyParseDateTime(u"24/1/5"));
  EXPECT_EQ(got.tm_year + 1900, 2024);
  EXPECT_EQ(got.tm_mon + 1, 1);
  EXPECT_EQ(got.tm_mday, 5);
  EXPECT_NEAR(got.tm_hour * 60 + got.tm_min, now.tm_hour * 60 + now.tm_min, 2);

  got = Local(QyParseDateTime(u"99/12/31 23:59:59"));
  EXPECT_EQ(got.tm_year + 1900, 1999);
  EXPECT_EQ(got.tm_mon + 1, 12);
  EXPECT_EQ(got.tm_mday, 31);
  EXPECT_EQ(got.tm_hour, 23);
  EXPECT_EQ(got.tm_min, 59);
  EXPECT_EQ(got.tm_sec, 59);

  struct Case { const char16_t* text; int year; };
  const Case years[] = {{u"0/6/1", 2000}, {u"39.6.1", 2039}, {u"40;6;1", 1940},
                        {u"100,6,1", 2000}, {u"2019\\5\\1", 2019}};
  for (const auto& c : years) EXPECT_EQ(Local(QyParseDateTime(c.text)).tm_year + 1900, c.year);
  EXPECT_NEAR(static_cast<double>(QyParseDateTime(u"")), static_cast<double>(std::time(nullptr)), 2);
  EXPECT_NEAR(static_cast<double>(QyParseDateTime(nullptr)), static_cast<double>(std::time(nullptr)), 2);
}

// Dates read in several zones agree with mktime, also beside summer-time
// changes and with parts past their ranges; a change of TZ between two reads
// is followed.
TEST(QyParseDateTime, AgreesWithMktimeInEveryZoneAndFollowsAChangeOfZone) {
  const char* saved = std::getenv("TZ");
  const std::string before = saved != nullptr ? saved : "";
  struct Civil { int y, mo, d, h, mi, s; };
  const Civil civils[] = {{2024, 1, 5, 7, 3, 9},     {1999, 12, 31, 23, 59, 59}, {2024, 3, 10, 1, 59, 59},
                          {2024, 3, 10, 3, 0, 0},    {2024, 11, 3, 0, 59, 59},   {2024, 11, 3, 2, 0, 0},
                          {2024, 3, 31, 0, 30, 0},   {2024, 10, 27, 3, 0, 1},    {2023, 13, 1, 0, 0, 0},
                          {2024, 3, 0, 12, 0, 0},    {2024, 2, 29, 25, 75, 70},  {1970, 1, 1, 0, 0, 0},
                          {2038, 1, 19, 3, 14, 8},   {2100, 6, 30, 12, 0, 0}};
  for (const char* zone : {"UTC", "Asia/Tokyo", "America/New_York", "Europe/London", "Australia/Adelaide"}) {
    setenv("TZ", zone, 1);
    for (const Civil& c : civils) {
      char text[64];
      std::snprintf(text, sizeof text, "%d/%d/%d %d:%d:%d", c.y, c.mo, c.d, c.h, c.mi, c.s);
      std::tm wanted{};
      wanted.tm_year = c.y - 1900;
      wanted.tm_mon = c.mo - 1;
      wanted.tm_mday = c.d;
      wanted.tm_hour = c.h;
      wanted.tm_min = c.mi;
      wanted.tm_sec = c.s;
      wanted.tm_isdst = -1;
      const std::time_t expected = std::mktime(&wanted);
      EXPECT_EQ(QyParseDateTime(plat::FromUtf8(text).c_str()), static_cast<int64_t>(expected)) << zone << " " << text;
    }
  }
  setenv("TZ", "UTC", 1);
  const int64_t utc = QyParseDateTime(u"2024/6/1 12:00:00");
  setenv("TZ", "Asia/Tokyo", 1);
  EXPECT_EQ(QyParseDateTime(u"2024/6/1 12:00:00"), utc - 9 * 3600);
  if (saved != nullptr)
    setenv("TZ", before.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(QyOleDate, ConvertsToCalendarTime) {
  struct Case { double date; int y, m, d, hh, mm, ss; };
  const Case cases[] = {
      {0.0, 1899, 12, 30, 0, 0, 0},      {2.25, 1900, 1, 1, 6, 0, 0},
      {-1.25, 1899, 12, 29, 6, 0, 0},    {-0.5, 1899, 12, 30, 12, 0, 0},
      {1.9999999999, 1900, 1, 1, 0, 0, 0},  // rounds up into the next day
      {OleDate(2019, 5, 1, 0.75), 2019, 5, 1, 18, 0, 0},
  };
  for (const auto& c : cases) {
    QyCalendarTime t;
    ASSERT_TRUE(QyOleDateToCalendarTime(c.date, t)) << c.date;
    EXPECT_EQ(t.year, c.y);
    EXPECT_EQ(t.month, c.m);
    EXPECT_EQ(t.day, c.d);
    EXPECT_EQ(t.hour, c.hh);
    EXPECT_EQ(t.minute, c.mm);
    EXPECT_EQ(t.second, c.ss);
  }
  QyCalendarTime t;
  EXPECT_FALSE(QyOleDateToCalendarTime(3e6, t));
  EXPECT_FALSE(QyOleDateToCalendarTime(-7e5, t));
  EXPECT_FALSE(QyOleDateToCalendarTime(std::nan(""), t));
}

TEST(QyFormatDateLocal, GregorianAndEraCalendars) {
  struct Case { int y, m, d; const char16_t* format; unsigned flags; const char16_t* text; };
  const Case cases[] = {
      {2024, 1, 5, nullptr, 0, u"2024年1月5日"},
      {2024, 1, 5, u"yyyy/MM/dd (ddd)", 0, u"2024/01/05 (金)"},
      {2024, 1, 5, u"gg yy'年' dddd MMMM", 0, u"西暦 24年 金曜日 1月"},
      {1989, 1, 7, u"ggy'年'M'月'd'日'", 4, u"昭和64年1月7日"},
      {1989, 1, 8, u"ggy'年'M'月'd'日'", 4, u"平成元年1月8日"},
      {1989, 1, 8, u"ggy年", 4, u"平成元年"},
      {1989, 1, 8, u"gg y/M/d", 4, u"平成 1/1/8"},       // no 年: the digit stays
      {2019, 4, 30, u"ggy'年'M'月'd'日'", 4, u"平成31年4月30日"},
      {2019, 5, 1, u"ggy'年'M'月'd'日'", 4, u"令和元年5月1日"},
      {2020, 5, 1, u"ggyy'年'", 4, u"令和02年"},
      {1926, 12, 25, u"gg y'年'", 4, u"昭和 元年"},
      {1912, 7, 29, u"ggy", 4, u"明治45"},
      {1912, 7, 30, u"ggy", 4, u"大正1"},
      {2024, 1, 5, u"'It''s' yyyy", 0, u"It's 2024"},
      {1850, 1, 1, u"ggy", 4, u""},                        // before the first era
      {2024, 1, 5, u"yyyy", 2, u""},                       // a picture with a picture flag
  };
  for (const auto& c : cases) {
    std::u16string out = u"stale";
    EXPECT_EQ(QyFormatDateLocal(out, OleDate(c.y, c.m, c.d), c.format, c.flags), c.text)
        << c.y << "-" << c.m << "-" << c.d;
  }
  std::u16string out = u"stale";
  EXPECT_EQ(QyFormatDateLocal(out, 1e9, nullptr, 0), u"");
  EXPECT_EQ(QyFormatDateLocal(out, OleDate(2024, 3, 9)), u"2024年3月9日");
}

TEST(QyFormatDateLocal, ReadsFormatAndCalendarFromTheSettings) {
  TestScratch scratch;
  QyResetProfileStore();
  QySetProfileFile(plat::FromUtf8(scratch.Path("velunor.ini")).c_str());
  std::u16string out;
  EXPECT_EQ(QyFormatDateLocal(out, OleDate(1989, 1, 8)), u"1989年1月8日");
  ASSERT_NE(QyWriteProfileString(u"DATEFORMAT", u"FMT", u"ggy'年'M'月'd'日'"), 0);
  ASSERT_NE(QyWriteProfileInt(u"DATEFORMAT", u"CAL", 4), 0);
  EXPECT_EQ(QyFormatDateLocal(out, OleDate(1989, 1, 7)), u"昭和64年1月7日");
  EXPECT_EQ(QyFormatDateLocal(out, OleDate(1989, 1, 8)), u"平成元年1月8日");
  ASSERT_NE(QyWriteProfileInt(u"DATEFORMAT", u"CAL", 0), 0);
  EXPECT_EQ(QyFormatDateLocal(out, OleDate(1989, 1, 8)), u"西暦89年1月8日");  // y: the year without century
  ASSERT_NE(QyWriteProfileInt(u"DATEFORMAT", u"CAL", 2), 0);   // a picture flag beside a format fails
  EXPECT_EQ(QyFormatDateLocal(out, OleDate(1989, 1, 8)), u"");
  QyResetProfileStore();
}

TEST(QyFormatDatePicture, LocalePicturesByFlags) {
  const QyCalendarTime t{2019, 5, 1, 13, 4, 5, 0};
  std::u16string out;
  struct Case { unsigned flags; const char16_t* text; };
  const Case cases[] = {
      {0, u"2019/05/01"},           {kQyDateLongDate, u"2019年5月1日"},
      {kQyDateYearMonth, u"2019年5月"}, {kQyDateMonthDay, u"5月1日"},
      {kQyDateLongDate | kQyDateUseAltCalendar, u"令和 元年5月1日"},
      {kQyDateUseAltCalendar, u"令和 1/5/1"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(QyFormatDatePicture(t, nullptr, c.flags, out));
    EXPECT_EQ(out, c.text);
  }
  EXPECT_FALSE(QyFormatDatePicture(QyCalendarTime{2019, 2, 29}, nullptr, 0, out));
  EXPECT_TRUE(QyFormatDatePicture(QyCalendarTime{2020, 2, 29}, nullptr, 0, out));
}

TEST(QyFormatTimeLocal, TwentyFourHourClockAndPictures) {
  std::u16string out;
  EXPECT_EQ(QyFormatTimeLocal(out, OleDate(2024, 1, 5, (9 * 3600 + 5 * 60 + 7) / 86400.0)), u"9:05:07");
  const QyCalendarTime t{2024, 1, 5, 0, 30, 0, 0};
  ASSERT_TRUE(QyFormatTimePicture(t, u"tt hh:mm 'h' t", out));
  EXPECT_EQ(out, u"午前 12:30 h 午");
  ASSERT_TRUE(QyFormatTimePicture(QyCalendarTime{2024, 1, 5, 23, 1, 2, 0}, u"tth時m分s秒", out));
  EXPECT_EQ(out, u"午後11時1分2秒");
  EXPECT_FALSE(QyFormatTimePicture(QyCalendarTime{2024, 1, 5, 24, 0, 0, 0}, nullptr, out));
}

}  // namespace
