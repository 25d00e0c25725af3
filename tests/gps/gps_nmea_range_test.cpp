// Positions out of range or out of form make an NMEA sentence invalid: a
// latitude beyond 90, a longitude beyond 180, minutes of 60 or more, a number
// too long to read or not finite, a coordinate that is not digits, one point
// and digits, a hemisphere that is not one letter N/S or E/W. Valid edge values still give a fix, on the parser and through a
// pseudo-terminal into the GPS control.
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>

#include "../support/nmea_sentence.h"
#include "gps/gps_ctrl.h"
#include "gps/gps_fix_record.h"
#include "gps_ctrl_fake_host.h"

namespace {

std::string Gga(const std::string& lat, const std::string& ns, const std::string& lon, const std::string& ew) {
  return NmeaSentence("GPGGA,010203," + lat + "," + ns + "," + lon + "," + ew + ",1,08,0.9,45.0,M,36.9,M,,");
}
std::string Rmc(const std::string& lat, const std::string& lon) {
  return NmeaSentence("GPRMC,010203,A," + lat + ",N," + lon + ",E,010.0,045.0,151226,,,A");
}
std::string Gll(const std::string& lat, const std::string& lon) {
  return NmeaSentence("GPGLL," + lat + ",N," + lon + ",E,010203,A,A");
}

struct BadCase {
  const char* what;
  std::string sentence;
};

std::vector<BadCase> BadSentences() {
  const std::string ninety(90, '9');
  const std::string huge(400, '1');
  return {
      {"latitude 100.65", Gga("9999.0", "N", "13945.0000", "E")},
      {"latitude just beyond 90", Gga("9000.0001", "N", "13945.0000", "E")},
      {"a 90-digit latitude", Gga(ninety, "N", "13945.0000", "E")},
      {"a 400-digit latitude", Gga(huge, "N", "13945.0000", "E")},
      {"latitude minutes of 60", Gga("3560.0000", "N", "13945.0000", "E")},
      {"longitude beyond 180", Gga("3540.0000", "N", "18000.0001", "E")},
      {"longitude 181", Gga("3540.0000", "N", "18100.0000", "W")},
      {"longitude minutes of 75", Gga("3540.0000", "N", "13975.0000", "E")},
      {"a negative latitude", Gga("-3540.0000", "N", "13945.0000", "E")},
      {"a 90-digit longitude in RMC", Rmc("3540.0000", ninety)},
      {"minutes of 60 in RMC", Rmc("3540.0000", "13960.0")},
      {"latitude 91 in GLL", Gll("9100.0000", "13945.0000")},
      // Not digits, one point, digits; or no hemisphere letter of its own.
      {"a hexadecimal latitude", Gga("0x10", "N", "13945.0000", "E")},
      {"a latitude with an exponent", Gga("1e3", "N", "13945.0000", "E")},
      {"a latitude with a trailing letter", Gga("3540.0000x", "N", "13945.0000", "E")},
      {"a latitude with a sign", Gga("+3540.0000", "N", "13945.0000", "E")},
      {"a latitude without its point", Gga("3540", "N", "13945.0000", "E")},
      {"a latitude with two points", Gga("3540.00.00", "N", "13945.0000", "E")},
      {"a latitude with no digits after the point", Gga("3540.", "N", "13945.0000", "E")},
      {"a latitude with no digits before the point", Gga(".5", "N", "13945.0000", "E")},
      {"a longitude with an exponent", Gga("3540.0000", "N", "1.3945e4", "E")},
      {"an empty hemisphere", Gga("3540.0000", "", "13945.0000", "E")},
      {"an empty east-west letter", Gga("3540.0000", "N", "13945.0000", "")},
      {"a hemisphere of two letters", Gga("3540.0000", "NS", "13945.0000", "E")},
      {"a latitude's hemisphere E", Gga("3540.0000", "E", "13945.0000", "E")},
      {"a longitude's hemisphere N", Gga("3540.0000", "N", "13945.0000", "N")},
      {"a lower-case hemisphere", Gga("3540.0000", "n", "13945.0000", "E")},
  };
}

struct GoodCase {
  std::string sentence;
  double lat, lon;
};

std::vector<GoodCase> GoodSentences() {
  return {
      {Gga("9000.0000", "N", "18000.0000", "E"), 90, 180},
      {Gga("9000.0000", "S", "18000.0000", "W"), -90, -180},
      {Gga("0000.0000", "N", "00000.0000", "E"), 0, 0},
      {Gga("3559.9999", "N", "13959.9999", "E"), 35 + 59.9999 / 60, 139 + 59.9999 / 60},
      {Rmc("3540.0000", "13945.0000"), 35 + 40.0 / 60, 139.75},
      {Gll("3540.5000", "13945.0000"), 35 + 40.5 / 60, 139.75},
  };
}

TEST(GpsNmeaRange, OutOfRangeAnglesGiveNoFixAndChangeNothing) {
  for (const BadCase& c : BadSentences()) {
    GpsFixRecord fix;
    fix.pos = {1.0, 2.0, 3.0};
    EXPECT_EQ(fix.ParseNmea(c.sentence.c_str(), 1), gps_sentence::kNoFix) << c.what;
    EXPECT_EQ(fix.pos.x, 1.0) << c.what;
    EXPECT_EQ(fix.pos.y, 2.0) << c.what;
    EXPECT_EQ(fix.flags, 0) << c.what;
  }
}

TEST(GpsNmeaRange, EdgeValuesStillGiveAFix) {
  for (const GoodCase& c : GoodSentences()) {
    GpsFixRecord fix;
    EXPECT_GT(fix.ParseNmea(c.sentence.c_str(), 1), 0) << c.sentence;
    EXPECT_NEAR(fix.pos.y, c.lat, 1e-12) << c.sentence;
    EXPECT_NEAR(fix.pos.x, c.lon, 1e-12) << c.sentence;
  }
}

// Every bad sentence and then one good one go down a pseudo-terminal, once
// for each edge value: only the good ones become accepted positions.
class NmeaThroughTerminal {
 public:
  NmeaThroughTerminal() {
    opened = openpty(&master, &slave, name, nullptr, nullptr) == 0;
    host.devices = {name};
  }
  ~NmeaThroughTerminal() {
    if (!opened) return;
    close(master);
    close(slave);
  }
  // Writes the lines and hands the reader's messages to the GPS logic until
  // one more position was accepted (or five seconds went by).
  void Send(GpsCtrl& gps, const std::string& lines) {
    const int before = gps.AcceptedCount();
    ASSERT_EQ(static_cast<ssize_t>(lines.size()), write(master, lines.data(), lines.size()));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (gps.AcceptedCount() == before && std::chrono::steady_clock::now() < deadline) {
      std::unique_lock<std::mutex> hold(host.serial.lock);
      host.serial.changed.wait_for(hold, std::chrono::milliseconds(200),
                                   [&] { return host.serial.posted.size() > handled; });
      std::vector<std::pair<intptr_t, intptr_t>> todo(
          host.serial.posted.begin() + static_cast<std::ptrdiff_t>(handled), host.serial.posted.end());
      handled = host.serial.posted.size();
      hold.unlock();
      for (const auto& [w, l] : todo) gps.OnSerialEvent(w, l);
    }
  }
  bool opened = false;
  int master = -1, slave = -1;
  char name[128] = {};
  FakeHost host;
  std::size_t handled = 0;
};

TEST(GpsNmeaRange, ThroughAPseudoTerminalOnlyTheValidSentencesAreAccepted) {
  NmeaThroughTerminal terminal;
  ASSERT_TRUE(terminal.opened);
  GpsCtrlSettings s = Quiet();
  s.serial = 1;
  s.port = 1;
  GpsCtrl gps(&terminal.host, s);
  terminal.host.tick += 3000;
  ASSERT_EQ(1, gps.Start() & 1);
  std::string bad;
  for (const BadCase& c : BadSentences()) bad += c.sentence + "\r\n";
  const std::vector<GoodCase> good = GoodSentences();
  for (std::size_t k = 0; k < good.size(); ++k) {
    terminal.host.tick += 3000;  // past the interval between accepted positions
    terminal.Send(gps, bad + good[k].sentence + "\r\n");
    EXPECT_EQ(static_cast<int>(k) + 1, gps.AcceptedCount()) << good[k].sentence;
    EXPECT_NEAR(gps.Fix().pos.y, good[k].lat, 1e-12) << good[k].sentence;
    EXPECT_NEAR(gps.Fix().pos.x, good[k].lon, 1e-12) << good[k].sentence;
  }
  EXPECT_EQ(static_cast<int>(good.size()), terminal.host.Count(gps_message::kPosition, gps_source::kNmea));
  gps.Stop();
}

}  // namespace

// A receiver without a position sends its sentences with empty coordinate
// fields; text or a lone sign there is no number either. None of them is a
// fix at 0, 0, and the position the record held stays.
TEST(GpsNmeaRange, EmptyOrNonNumericCoordinatesGiveNoFix) {
  const BadCase cases[] = {
      {"GGA with both fields empty", Gga("", "N", "", "E")},
      {"GGA with an empty latitude", Gga("", "N", "13945.0000", "E")},
      {"GGA with an empty longitude", Gga("3540.0000", "N", "", "E")},
      {"GGA with empty hemispheres too", Gga("", "", "", "")},
      {"GGA with a word for the latitude", Gga("abc", "N", "13945.0000", "E")},
      {"GGA with a lone sign", Gga("3540.0000", "N", "-", "E")},
      {"GGA with a lone point", Gga(".", "N", "13945.0000", "E")},
      {"GGA with blanks", Gga(" ", "N", " ", "E")},
      {"RMC with empty coordinates", Rmc("", "")},
      {"RMC with nan", Rmc("nan", "13945.0000")},
      {"GLL with empty coordinates", Gll("", "")},
      {"GLL with inf", Gll("3540.0000", "inf")},
      {"GGK with empty coordinates",
       NmeaSentence("PTNL,GGK,102939.00,051910,,N,,E,5,09,1.9,EHT150.790,M")},
  };
  for (const BadCase& c : cases) {
    GpsFixRecord fix;
    fix.pos = {1.0, 2.0, 3.0};
    EXPECT_EQ(fix.ParseNmea(c.sentence.c_str(), 1), gps_sentence::kNoFix) << c.what;
    EXPECT_EQ(fix.pos.x, 1.0) << c.what;
    EXPECT_EQ(fix.pos.y, 2.0) << c.what;
    EXPECT_EQ(fix.flags, 0) << c.what;
  }
  // A latitude of half a minute reads when written as receivers write it,
  // with a digit before its point (".5" alone is no coordinate).
  GpsFixRecord fix;
  EXPECT_EQ(fix.ParseNmea(Gga("0.5", "N", "13945.0000", "E").c_str(), 1), gps_sentence::kGga);
  EXPECT_NEAR(fix.pos.y, 0.5 / 60, 1e-12);
}
