/*
 * Feeds single NMEA sentences to a GpsFixRecord and checks both the returned code and the fields
 * left in the record. A positive result names the kind of sentence stored, 0 means nothing to
 * report, -1 a failed checksum and -2 a sentence without a usable fix. Most input goes through
 * WithChecksum, so a case fails for the reason it is about and not for a bad sum. Records keep
 * their values from one ParseNmea call to the next, which the satellite and epoch tests rely on.
 * The last two tests call the tokenizer and the angle helpers directly.
 */
#include "gps/gps_fix_record.h"

#include "../support/nmea_sentence.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The sentence with its checksum computed here, as a receiver sends it.
std::string WithChecksum(const std::string& body, bool lower = false) { return NmeaSentence(body, lower, "\r\n"); }

// The body alone, without "$" and checksum, so that cases can frame it rightly or wrongly. The
// time has a fraction on purpose: 123519.50 is stored as the whole number 123519.
const std::string kGga = "GPGGA,123519.50,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";

}  // namespace

TEST(GpsNmea, GgaStoresTimePositionQualityAndAltitude) {
  GpsFixRecord r;
  ASSERT_EQ(1, r.ParseNmea(WithChecksum(kGga).c_str(), 1));
  EXPECT_EQ(123519, r.time);
  // Angles come as ddmm.mmm, so 4807.038 is 48 degrees and 7.038 minutes; x holds the longitude
  // and y the latitude.
  EXPECT_NEAR(48 + 7.038 / 60, r.pos.y, 1e-12);
  EXPECT_NEAR(11 + 31.0 / 60, r.pos.x, 1e-12);
  // The altitude is the field before the first M; the 46.9 after it is not added.
  EXPECT_DOUBLE_EQ(545.4, r.pos.z);
  EXPECT_EQ(1, r.quality);
  EXPECT_EQ(1, r.flags);
  EXPECT_EQ(1, r.HasFix());
  EXPECT_EQ(1, r.HasTime());
  EXPECT_EQ(0, r.HasMotion());
}

TEST(GpsNmea, ResultsOfSentencesOnATable) {
  struct Case {
    std::string line;
    int checkSum;
    // The sentence's own positive code, 0 for a line that is skipped, or a negative code for one
    // that is refused.
    int result;
  };
  const Case cases[] = {
      {WithChecksum(kGga), 1, 1},
      {WithChecksum(kGga, true), 1, 1},  // lower-case checksum digits
      {"$" + kGga + "*00\r\n", 1, -1},    // wrong checksum
      {"$" + kGga + "*00\r\n", 0, 1},     // ignored with checking off
      {"$" + kGga + "\r\n", 1, -1},       // no "*"
      {"$" + kGga, 0, 1},                 // no line end, no checksum
      {WithChecksum("GPGGA,123519,4807.038,N,01131.000,E,0,08,0.9,545.4,M,46.9,M,,"), 1, -2},  // quality 0
      {WithChecksum("GPGGA,123519,4807.038,N,01131.000,E,,08,0.9,545.4,M,46.9,M,,"), 1, 1},   // empty quality
      {WithChecksum("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9"), 1, -2},  // too few fields
      {WithChecksum("GPRMC,123519,V,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"), 1, -2},
      {WithChecksum("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1"), 1, -2},  // eleven fields
      {WithChecksum("GPGLL,4916.45,N,12311.12,W,225444,A,N"), 1, -2},  // mode N
      {WithChecksum("GPGLL,4916.45,N,12311.12,W,225444,A"), 1, 2},     // older GLL without mode
      {WithChecksum("GPGLL,4916.45,N,12311.12,W,225444,V,A"), 1, -2},
      {WithChecksum("PTNL,GGK,102939.00,051910,5000.97323841,N,00827.62010742,E,0,09,1.9,EHT150.790,M"), 1, -2},
      {WithChecksum("PTNL,PJK,102939.00,051910,5000.97323841,N,00827.62010742,E,5,09,1.9,EHT150.790,M"), 1, -2},
      {WithChecksum("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1"), 1, 0},
      {WithChecksum("GPTXT,01,01,02,ANTSTATUS=OK"), 1, 0},
      {"!AIVDM,1,1,,A,13aG?P,0*00\r\n", 1, 0},
      {"  " + WithChecksum(kGga), 1, -1},  // blanks before "$": split right, checksum fails
      {"  " + WithChecksum(kGga), 0, 1},
      {"", 1, 0},
      {"$GP", 0, 0},
  };
  for (const Case& c : cases) {
    // A new record for each case, so no earlier sentence can supply a value that this one lacks.
    GpsFixRecord r;
    const GpsFixRecord before = r;
    EXPECT_EQ(c.result, r.ParseNmea(c.line.c_str(), c.checkSum)) << c.line;
    // A refused sentence must leave the record as it was, so a caller can go on using the previous
    // fix.
    if (c.result < 0) {
      EXPECT_EQ(before.flags, r.flags) << c.line;
      EXPECT_EQ(before.time, r.time) << c.line;
      EXPECT_EQ(before.pos.x, r.pos.x) << c.line;
    }
  }
  EXPECT_EQ(0, GpsFixRecord().ParseNmea(nullptr, 1));
}

TEST(GpsNmea, RmcDateSpeedAndCourse) {
  struct Case {
    const char* date;
    int year, month, day;
  };
  // The two-digit year turns between 90 and 91: 91 and 94 read as 1991 and 1994, while 20 and 90
  // read as 2020 and 2090.
  for (const Case& c : {Case{"230394", 1994, 3, 23}, Case{"010120", 2020, 1, 1}, Case{"010191", 1991, 1, 1},
                        Case{"311290", 2090, 12, 31}}) {
    GpsFixRecord r;
    const std::string line =
        WithChecksum(std::string("GNRMC,225446,A,4916.45,N,12311.12,W,010.0,054.7,") + c.date + ",020.3,E");
    ASSERT_EQ(4, r.ParseNmea(line.c_str(), 1)) << line;
    EXPECT_EQ(c.year, r.year);
    EXPECT_EQ(c.month, r.month);
    EXPECT_EQ(c.day, r.day);
    // RMC gives the speed in knots and the record holds km/h: 10.0 * 1.852 = 18.52.
    EXPECT_DOUBLE_EQ(18.52, r.speed);
    EXPECT_DOUBLE_EQ(54.7, r.course);
    // RMC has no quality field; an accepted status A is stored as quality 1.
    EXPECT_EQ(1, r.quality);
    EXPECT_NEAR(-(123 + 11.12 / 60), r.pos.x, 1e-12);
  }
  // An empty speed keeps the previous one.
  GpsFixRecord r;
  r.speed = 7;
  ASSERT_EQ(4, r.ParseNmea(WithChecksum("GPRMC,225446,A,4916.45,S,12311.12,E,,,191194,020.3,E").c_str(), 1));
  EXPECT_DOUBLE_EQ(7, r.speed);
  EXPECT_LT(r.pos.y, 0);
}

TEST(GpsNmea, VtgFromAnyTalkerWithoutChecksum) {
  GpsFixRecord r;
  EXPECT_EQ(8, r.ParseNmea("$GNVTG,054.7,T,034.4,M,005.5,N,010.2,K", 0));
  EXPECT_DOUBLE_EQ(54.7, r.course);
  // The speed is taken from the knots field, 5.5 * 1.852 = 10.186, and not from the rounded 10.2
  // km/h field.
  EXPECT_NEAR(10.186, r.speed, 1e-12);
  EXPECT_EQ(1, r.HasMotion());
  EXPECT_EQ(0, r.HasFix());
}

TEST(GpsNmea, ZdaSetsTheDateAndFixTimeBuildsIt) {
  GpsFixRecord r;
  ASSERT_EQ(16, r.ParseNmea(WithChecksum("GPZDA,201530.00,04,07,2002,00,00").c_str(), 1));
  EXPECT_EQ(201530, r.time);
  EXPECT_EQ(2002, r.year);
  EXPECT_EQ(7, r.month);
  EXPECT_EQ(4, r.day);
  // 2002-07-04 is day 37441 after 1899-12-30.
  EXPECT_NEAR(37441 + (20 * 3600 + 15 * 60 + 30) / 86400.0, r.FixTime(), 1e-9);
}

TEST(GpsNmea, GsvGroupCollectsItsSatellites) {
  GpsFixRecord r;
  // A leftover entry: if message 1 of 3 did not drop it, the counts below would be 5 and 12.
  r.satellites.push_back({99, 0, 0, 0});
  EXPECT_EQ(0, r.ParseNmea(WithChecksum("GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00").c_str(), 1));
  EXPECT_EQ(4u, r.satellites.size());  // emptied first
  EXPECT_EQ(0, r.ParseNmea(WithChecksum("GPGSV,3,2,11,14,25,170,00,16,57,208,39,18,67,296,40,19,40,246,00").c_str(), 1));
  // The code 256 comes with the last message of the group, once 4 + 4 + 3 satellites are gathered;
  // the earlier messages answer 0.
  EXPECT_EQ(256, r.ParseNmea(WithChecksum("GPGSV,3,3,11,22,42,067,42,24,14,311,43,27,05,244,").c_str(), 1));
  ASSERT_EQ(11u, r.satellites.size());
  EXPECT_EQ(16, r.satellites[5].prn);
  EXPECT_EQ(57, r.satellites[5].elevation);
  EXPECT_EQ(208, r.satellites[5].azimuth);
  EXPECT_EQ(39, r.satellites[5].snr);
  EXPECT_EQ(0, r.satellites[10].snr);  // empty SNR
  // A finished satellite group sets no flag, so it passes for neither time, motion nor fix.
  EXPECT_EQ(0, r.flags);
}

TEST(GpsNmea, GgkCountsAsNoFixAndClearEpochForgetsTheBurst) {
  GpsFixRecord r;
  ASSERT_EQ(32, r.ParseNmea(
                    WithChecksum("PTNL,GGK,102939.00,051910,5000.97323841,N,00827.62010742,E,5,09,1.9,EHT150.790,M")
                        .c_str(),
                    1));
  EXPECT_EQ(102939, r.time);
  EXPECT_EQ(5, r.quality);
  // The sentence was stored, position included, yet HasFix stays 0 until the GGA below arrives.
  EXPECT_EQ(0, r.HasFix());
  EXPECT_NEAR(50 + 0.97323841 / 60, r.pos.y, 1e-12);
  ASSERT_EQ(1, r.ParseNmea(WithChecksum(kGga).c_str(), 1));
  EXPECT_EQ(1, r.HasFix());
  r.ClearEpoch();
  EXPECT_EQ(0, r.HasTime() + r.HasMotion() + r.HasFix());
  EXPECT_EQ(1, r.quality);  // kept
}

TEST(GpsNmea, TokenizerFieldsQuotesAndDoubleByteCharacters) {
  struct Case {
    std::string line;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"a,,b\r\n", {"a", "", "b"}},
      {"a,b,", {"a", "b"}},  // the end of the text gives no field
      {"a,b,\n", {"a", "b", ""}},
      {"  x,\ty", {"x", "y"}},
      {"\"q,\"\"r\"\"\",s", {"q,\"r\"", "s"}},
      {"\"open", {"open"}},
      // A Shift_JIS lead byte takes the byte after it, whatever it is.
      {"\x81\x5C,z", {"\x81\x5C", "z"}},
      {"\x81,a,b", {"\x81,a", "b"}},
  };
  for (const Case& c : cases) {
    // The tokenizer takes a writable char pointer, so each line is copied into a buffer that must
    // outlive the loop over its fields.
    std::vector<char> text(c.line.begin(), c.line.end());
    text.push_back('\0');
    std::vector<std::string> got;
    // The first call passes the text and later calls pass nullptr to go on from the remembered
    // place, until nullptr comes back.
    for (char* f = GpsNmeaTokenize(text.data()); f != nullptr; f = GpsNmeaTokenize(nullptr)) got.push_back(f);
    EXPECT_EQ(c.fields, got) << c.line;
  }
}

TEST(GpsNmea, DegreesAndHemispheres) {
  EXPECT_NEAR(48.1173, GpsNmeaDegrees("4807.038"), 1e-12);
  EXPECT_NEAR(-(123 + 11.12 / 60), GpsNmeaLongitude("12311.12", "W"), 1e-12);
  EXPECT_NEAR(-(35 + 30.0 / 60), GpsNmeaLatitude("3530.0", "S"), 1e-12);
  // Empty text and "nan" both give 0, the same as a real angle of zero, so the result alone cannot
  // tell a caller that the field was unusable.
  EXPECT_DOUBLE_EQ(0, GpsNmeaDegrees(""));
  EXPECT_DOUBLE_EQ(0, GpsNmeaDegrees("nan"));
}
