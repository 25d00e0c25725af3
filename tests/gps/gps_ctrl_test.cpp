/*
 * Drives the GPS logic through a fake host, without a window. Most tests move the host's clock
 * forward by hand, pass in sentences or log lines, and then read the fix, the messages to the
 * parent, the timers and the monitor text. The clock step matters: a fix that comes too soon after
 * the one before is dropped by the throttle. One test uses a real reader on a pseudo terminal,
 * whose posts wait in the host's queue until the test hands them to the logic on its own thread.
 */
#include "gps/gps_ctrl.h"

#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/plat_message_target.h"
#include "../support/nmea_sentence.h"
#include "gps_ctrl_fake_host.h"

namespace {

std::string Nmea(const std::string& body) { return NmeaSentence(body); }

// Latitude and longitude are in NMEA form, degrees followed by minutes: "3540.0000" is 35 + 40 /
// 60 degrees north and "13945.0000" is 139.75 degrees east.
std::string Gga(const std::string& time, const std::string& lat, const std::string& lon) {
  return Nmea("GPGGA," + time + "," + lat + ",N," + lon + ",E,1,08,0.9,45.0,M,36.9,M,,");
}

}  // namespace

// The limit is strict: with interval 2 a first fix 2800 ms after construction is dropped and one
// at 2801 ms is taken. Interval 0 takes one from 801 ms on.
TEST(GpsCtrl, TheThrottleDropsEarlyFixesAndKeepsTheirEpoch) {
  struct Case {
    int interval;
    uint64_t first;  // ms after construction of the first fix
    bool accepted;
  };
  for (const Case& c : {Case{2, 2800, false}, Case{2, 2801, true}, Case{1, 1800, false}, Case{5, 9801, true},
                        Case{0, 801, true}, Case{9, 800, false}}) {
    FakeHost host;
    GpsCtrlSettings s = Quiet();
    s.interval = c.interval;
    GpsCtrl gps(&host, s);
    host.tick += c.first;
    // VTG holds no position, so it only adds its flag to the epoch. The GGA after it is what gets
    // accepted or dropped; acceptance clears the flags of both.
    gps.OnDataMessage(gps_line::kNmeaChecked, Nmea("GPVTG,054.7,T,034.4,M,005.5,N,010.2,K"));
    gps.OnDataMessage(gps_line::kNmeaChecked, Gga("010203", "3540.0000", "13945.0000"));
    EXPECT_EQ(c.accepted ? 1 : 0, gps.AcceptedCount()) << c.interval << " " << c.first;
    // A dropped epoch keeps what it collected for the next position sentence.
    EXPECT_EQ(c.accepted ? 0 : (gps_sentence::kVtg | gps_sentence::kGga), gps.Fix().flags);
  }
  EXPECT_EQ(900, GpsThrottleLimit(7));
}

TEST(GpsCtrl, AcceptedPositionsTrackAndTellTheParent) {
  FakeHost host;
  GpsCtrl gps(&host, Quiet());
  _FPOINT p;
  // Without a position GetPosition returns 0. The outputs a caller does not want may be null.
  EXPECT_EQ(0, gps.GetPosition(&p, nullptr, nullptr, nullptr, nullptr));
  host.tick += 3000;
  gps.OnDataMessage(gps_line::kNmeaChecked, Gga("010203", "3540.0000", "13945.0000"));
  EXPECT_DOUBLE_EQ(0, gps.Fix().speed);  // the first fix has nothing to be measured from
  host.tick += 3000;
  gps.OnDataMessage(gps_line::kNmeaChecked, Gga("010206", "3540.0000", "13945.0000"));  // not moved
  host.tick += 3000;
  gps.OnDataMessage(gps_line::kNmeaChecked, Gga("010209", "3540.0100", "13945.0000"));  // 18.5 m north in 3 s
  // The fix that has not moved counts as accepted and is posted to the parent, but it adds no
  // track point: three positions, two points.
  EXPECT_EQ(3, gps.AcceptedCount());
  EXPECT_EQ(2u, gps.Track().size());
  EXPECT_EQ(2, host.Count(gps_message::kTrackPoint, 1));
  EXPECT_EQ(3, host.Count(gps_message::kPosition, 1));
  double speed = 0;
  unsigned age = 99;
  ASSERT_EQ(1, gps.GetPosition(&p, &speed, nullptr, &age, nullptr));
  EXPECT_NEAR(35 + 40.01 / 60, p.y, 1e-12);
  // 0.01 minutes of latitude is about 18.5 m; covered in 3 s that makes about 22.2 km/h, the unit
  // GetPosition gives.
  EXPECT_NEAR(0.01 / 60 * 111195.08 / 1000 / (3.0 / 3600), speed, 0.2);
  EXPECT_EQ(0u, age);
  // Start() is not called in this test, so the watchdog timer gets armed without it.
  EXPECT_EQ(1000u, host.timers[GpsCtrl::kWatchdogTimer]);

  // A position of exactly 0, 0 is no position.
  host.tick += 3000;
  // This line has no checksum and so goes in as unchecked. It still counts as accepted, yet it
  // takes away the position that GetPosition gave before.
  gps.OnDataMessage(gps_line::kNmeaUnchecked, "$GPGGA,010212,0000.0000,N,00000.0000,E,1,08,0.9,0,M,0,M,,");
  EXPECT_EQ(4, gps.AcceptedCount());
  EXPECT_EQ(0, gps.GetPosition(&p, nullptr, nullptr, nullptr, nullptr));
}

// The watchdog reports five silent seconds and restarts the location
// service, which the start opened with its timer when the system has one.
TEST(GpsCtrl, TheWatchdogReportsFiveSilentSecondsAndRestartsTheLocationService) {
  // bits is the expected result of Start(): 2 when the location service started, 0 when it did
  // not.
  struct Case {
    bool works;
    int bits;
    const char16_t* started;
    const char16_t* restarted;
  } cases[] = {{false, 0, u"ロケーションデバイス（GPS)を検出できませんでした", u"ロケーションデバイス（GPS) 再起動失敗"},
               {true, 2, u"ロケーションデバイス（GPS) 検出しました", u"ロケーションデバイス（GPS) 再起動しました"}};
  for (const Case& c : cases) {
    FakeHost host;
    host.locationWorks = c.works;
    GpsCtrlSettings s = Quiet();
    s.locApi = 1;
    s.locationTimer = 250;
    GpsCtrl gps(&host, s);
    ASSERT_EQ(c.bits, gps.Start());
    EXPECT_EQ(1000u, host.timers[GpsCtrl::kWatchdogTimer]);
    // count() comes first because operator[] would insert a missing timer and spoil the later
    // checks. For the same reason the period is read only when the service works.
    EXPECT_EQ(c.works ? 1u : 0u, host.timers.count(GpsCtrl::kLocationTimer));
    if (c.works) EXPECT_EQ(250u, host.timers[GpsCtrl::kLocationTimer]);
    // Taking the text also empties it, so what is taken after the timeout holds only newer lines.
    EXPECT_NE(std::u16string::npos, gps.TakeMonitorText().find(c.started));
    for (int i = 0; i < 4; ++i) gps.OnTimer(GpsCtrl::kWatchdogTimer);
    EXPECT_EQ(0, host.Count(gps_message::kPosition, 2));
    // The timer is removed by hand so that finding it again further down proves that the restart
    // set it.
    host.timers.erase(GpsCtrl::kLocationTimer);
    // The fifth tick without data posts the report with wParam 2 and ends the watchdog timer. The
    // service is then stopped and started again, even if its first start had failed.
    gps.OnTimer(GpsCtrl::kWatchdogTimer);
    EXPECT_EQ(1, host.Count(gps_message::kPosition, 2));
    EXPECT_EQ(0u, host.timers.count(GpsCtrl::kWatchdogTimer));
    EXPECT_EQ(2, host.locationStarts);
    EXPECT_EQ(1, host.locationStops);
    EXPECT_EQ(c.works ? 1u : 0u, host.timers.count(GpsCtrl::kLocationTimer));
    const std::u16string monitor = gps.TakeMonitorText();
    EXPECT_NE(std::u16string::npos, monitor.find(u"GPS WatchDog タイムアウト"));
    EXPECT_NE(std::u16string::npos, monitor.find(c.restarted));
    gps.Stop();
    EXPECT_EQ(2, host.locationStops);
  }
  FakeHost invalid;
  invalid.valid = false;
  EXPECT_EQ(0, GpsCtrl(&invalid, Quiet()).Start());
}

TEST(GpsCtrl, LogLinesPlayBackWithDerivedSpeed) {
  FakeHost host;
  GpsCtrl gps(&host, Quiet());
  host.tick += 3000;
  // A log line gives longitude before latitude, then among its nine fields speed, course, time and
  // date.
  gps.OnDataMessage(gps_line::kLogLine, "@1,139.750000000,35.680000000,40.0,7.0,90.0,101010,20261215,0");
  ASSERT_EQ(1, gps.AcceptedCount());
  EXPECT_DOUBLE_EQ(7, gps.Fix().speed);  // the first line keeps its own
  EXPECT_EQ(2026, gps.Fix().year);
  host.tick += 3000;
  gps.OnDataMessage(gps_line::kLogLine, "@1,139.750000000,35.680100000,40.0,7.0,90.0,101020,20261215,0");
  ASSERT_EQ(2, gps.AcceptedCount());
  // From the second line on, speed and course are worked out from the two positions and times, and
  // the written 7.0 and 90.0 are not used. 0.0001 degrees north in 10 s is about 4 km/h at course
  // 0.
  EXPECT_NEAR(0.0001 * 111195.08 / 10 * 3.6, gps.Fix().speed, 0.01);  // 11.1 m in 10 s
  EXPECT_NEAR(0, gps.Fix().course, 1e-9);
  // The clock moves on here too, so the throttle cannot be what rejects the short line.
  host.tick += 3000;
  gps.OnDataMessage(gps_line::kLogLine, "@1,139.75,35.69,40.0,7.0,90.0,101030");  // seven fields
  EXPECT_EQ(2, gps.AcceptedCount());
}

TEST(GpsCtrl, TheDailyLogHoldsEverySentence) {
  // The process id in the name keeps test runs at the same time out of each other's directory.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("velunor_gpslog_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  FakeHost host;
  GpsCtrlSettings s = Quiet();
  const std::string pattern = (dir / "track.txt").string();
  s.logFile = std::u16string(pattern.begin(), pattern.end());
  {
    GpsCtrl gps(&host, s);
    gps.Start();
    const std::string path(gps.LogPath().begin(), gps.LogPath().end());
    char today[16];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(today, sizeof today, "%Y%m%d", &local);
    // The local date goes between the stem and a new extension: track.txt becomes
    // track-YYYYMMDD.log.
    EXPECT_EQ((dir / ("track-" + std::string(today) + ".log")).string(), path);
    // The host's clock has not moved since construction, and the second line fails its checksum.
    // Both must be in the log all the same, unchanged and in order.
    gps.OnDataMessage(gps_line::kNmeaChecked, "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39");
    gps.OnDataMessage(gps_line::kNmeaChecked, Gga("010203", "3540.0000", "13945.0000") + "x");  // bad checksum
    gps.Stop();
    std::ifstream in(path);
    std::string a, b;
    std::getline(in, a);
    std::getline(in, b);
    EXPECT_EQ("$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39", a);
    EXPECT_EQ(Gga("010203", "3540.0000", "13945.0000") + "x", b);
  }
  std::filesystem::remove_all(dir);
}

TEST(GpsCtrl, SerialLinesFromAReceiverThroughAPseudoTerminal) {
  int master = -1, slave = -1;
  char name[128] = {};
  ASSERT_EQ(0, openpty(&master, &slave, name, nullptr, nullptr));
  FakeHost host;
  // The first device does not exist, so the start can succeed only if port 2 picks the second
  // entry.
  host.devices = {"/dev/ttyVelunorNone", name};
  GpsCtrlSettings s = Quiet();
  s.serial = 1;
  s.port = 2;  // COM2: the second device
  GpsCtrl gps(&host, s);
  host.tick += 3000;
  const int bits = gps.Start();
  // Bit 0 of the result says that a serial port was opened; the bits from 8 up hold its number.
  ASSERT_EQ(1, bits & 1);
  EXPECT_EQ(2, bits >> 8);

  // An empty line, an RMC split across two writes, junk without a line end.
  const std::string rmc = Nmea("GPRMC,010203,A,3540.0000,N,13945.0000,E,010.0,045.0,151226,,,A");
  const std::string first = "\r\n" + rmc.substr(0, 30), second = rmc.substr(30) + "\r\n";
  size_t handled = 0;
  // wanted is a total since the start of the test, not a number of new messages, hence handled + 1
  // below. The new messages are copied and the lock is released before the logic runs, so the
  // reader can go on posting meanwhile.
  auto pump = [&](size_t wanted) {
    std::unique_lock<std::mutex> hold(host.serial.lock);
    ASSERT_TRUE(host.serial.changed.wait_for(hold, std::chrono::seconds(5),
                                             [&] { return host.serial.posted.size() >= wanted; }));
    std::vector<std::pair<intptr_t, intptr_t>> todo(host.serial.posted.begin() + static_cast<std::ptrdiff_t>(handled),
                                                    host.serial.posted.end());
    handled = host.serial.posted.size();
    hold.unlock();
    for (const auto& [w, l] : todo) gps.OnSerialEvent(w, l);
  };
  ASSERT_EQ(static_cast<ssize_t>(first.size()), write(master, first.data(), first.size()));
  pump(1);
  EXPECT_EQ(0, gps.AcceptedCount());
  ASSERT_EQ(static_cast<ssize_t>(second.size()), write(master, second.data(), second.size()));
  pump(handled + 1);
  EXPECT_EQ(1, gps.AcceptedCount());
  // The RMC gives 10.0 knots, and 10 * 1.852 = 18.52 km/h.
  EXPECT_DOUBLE_EQ(18.52, gps.Fix().speed);
  EXPECT_EQ(1, host.Count(gps_message::kPosition, gps_source::kNmea));

  // The receiver goes away: the reader's failure becomes a status line.
  close(master);
  std::unique_lock<std::mutex> hold(host.serial.lock);
  // The reader posts its failure as -1 with the error number beside it. Other messages may come
  // before it, so the wait looks at the last one.
  ASSERT_TRUE(host.serial.changed.wait_for(hold, std::chrono::seconds(5), [&] {
    return !host.serial.posted.empty() && host.serial.posted.back().first == -1;
  }));
  const auto failure = host.serial.posted.back();
  hold.unlock();
  // Older text is thrown away first, so that any text found afterwards comes from the failure.
  gps.TakeMonitorText();
  gps.OnSerialEvent(failure.first, failure.second);
  EXPECT_FALSE(gps.TakeMonitorText().empty());
  // A reader that finds nothing to read for now says so in Japanese.
  gps.OnSerialEvent(-1, EAGAIN);
  EXPECT_NE(gps.TakeMonitorText().find(u"リソースが一時的に利用できません。"), std::u16string::npos);
  gps.Stop();
  close(slave);
}

TEST(GpsCtrl, SerialDevicesAreNumberedUsbFirst) {
  // This asks the machine the test runs on. Only neighbours are compared, so a list of none or one
  // passes.
  const std::vector<std::string> devices = GpsListSerialDevices();
  for (size_t i = 1; i < devices.size(); ++i) {
    auto rank = [](const std::string& d) {
      return d.find("ttyUSB") != std::string::npos ? 0 : d.find("ttyACM") != std::string::npos ? 1 : 2;
    };
    EXPECT_LE(rank(devices[i - 1]), rank(devices[i]));
  }
}
