// Location reports in the GPS logic: a report kept by its message becomes a
// position once on the location timer, with speed and course derived from
// the previous one, an "@1" line in the log and the monitor, and, while
// sharing is on, a request to the sharing server (a server of the test's own
// on 127.0.0.1). Positions of the other sources are never shared.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>

#include "../support/nmea_sentence.h"
#include "gated_http_server.h"
#include "gps/gps_ctrl.h"
#include "gps_ctrl_fake_host.h"

namespace {

constexpr double kMetresPerDegree = 6371000 * M_PI / 180;  // on the sphere of the distances

GpsLocationReport Report(double lon, double lat, double utcDays, double radius = 5) {
  GpsLocationReport r;
  r.flags = gps_location::kLatitude | gps_location::kLongitude | gps_location::kTimeStamp |
            gps_location::kErrorRadius;
  r.longitude = lon;
  r.latitude = lat;
  r.errorRadius = radius;
  r.timeStamp = utcDays;
  return r;
}

// The local hhmmss and yyyymmdd of a UTC date-time, from the C library.
std::pair<int, int> LocalTimeAndDate(double utcDays) {
  const std::time_t t = static_cast<std::time_t>(std::llround((utcDays - 25569) * 86400));
  std::tm local{};
  localtime_r(&t, &local);
  return {local.tm_hour * 10000 + local.tm_min * 100 + local.tm_sec,
          (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday};
}

class GpsLocation : public ::testing::Test {
 protected:
  GpsCtrlSettings Sharing() {
    GpsCtrlSettings s = Quiet();
    s.shareServer = server.Base();
    return s;
  }
  // The report arrives and the location timer runs after the throttle.
  void Deliver(GpsCtrl& gps, const GpsLocationReport& report) {
    host.tick += 3000;
    gps.OnLocationEvent(gps_location::kPositionReport, report);
    gps.OnTimer(GpsCtrl::kLocationTimer);
  }

  GatedServer server;
  FakeHost host;
  const double t0 = 46371.25;  // 2026-12-15 06:00:00 UTC
};

TEST_F(GpsLocation, AReportBecomesOnePositionAndIsShared) {
  server.Open();
  GpsCtrl gps(&host, Sharing());
  gps.SetShareId(u"山田 太郎");
  Deliver(gps, Report(139.7671234567, 35.0, t0));
  ASSERT_EQ(1, gps.AcceptedCount());
  EXPECT_EQ(1, host.Count(gps_message::kPosition, 1));
  EXPECT_EQ(gps_source::kLocation, host.parent.back().lParam);
  EXPECT_EQ(1, gps.Fix().quality);
  const auto [time, date] = LocalTimeAndDate(t0);
  EXPECT_EQ(time, gps.Fix().time);
  EXPECT_EQ(date / 10000, gps.Fix().year);
  EXPECT_DOUBLE_EQ(0, gps.Fix().speed);  // nothing to measure from yet
  double radius = 0;
  _FPOINT at;
  ASSERT_EQ(1, gps.GetPosition(&at, nullptr, nullptr, nullptr, &radius));
  EXPECT_DOUBLE_EQ(139.7671234567, at.x);
  EXPECT_DOUBLE_EQ(5, radius);
  EXPECT_EQ(200, gps.Sharer().Wait());
  ASSERT_EQ(1u, server.Targets().size());
  EXPECT_EQ(server.Targets()[0],
            "/share/Req.ashx?app=req&proc=location_data_sendto&fSave=1&fSaveLogs=0&id=%8E%52%93%63%20%91%BE%98%59"
            "&lon=139.76712346&lat=35&d=0&speed=0&altitude=0&accuracy=0");

  // The report is used once: the timer again gives nothing.
  host.tick += 3000;
  host.now = t0 + 20.0 / 86400;
  gps.OnTimer(GpsCtrl::kLocationTimer);
  EXPECT_EQ(1, gps.AcceptedCount());

  // 0.0009 degrees north 10 s later: 100 m in 10 s, heading north.
  Deliver(gps, Report(139.7671234567, 35.0009, t0 + 10.0 / 86400));
  ASSERT_EQ(2, gps.AcceptedCount());
  EXPECT_NEAR(0.0009 * kMetresPerDegree / 10 * 3.6, gps.Fix().speed, 0.01);
  EXPECT_NEAR(0, gps.Fix().course, 1e-6);
  EXPECT_EQ(200, gps.Sharer().Wait());
  ASSERT_EQ(2u, server.Targets().size());
  EXPECT_NE(std::string::npos, server.Targets()[1].find("&lon=139.76712346&lat=35.0009&"));

  // Sharing off: positions are taken, nothing is sent.
  gps.SetShareId(nullptr);
  Deliver(gps, Report(139.768, 35.001, t0 + 20.0 / 86400));
  EXPECT_EQ(3, gps.AcceptedCount());
  gps.Sharer().Wait();
  EXPECT_EQ(2u, server.Targets().size());
}

TEST_F(GpsLocation, ReportsArriveInTheMonitorAndTheLogAndTooWideOnesAreNotTaken) {
  GpsCtrlSettings s = Sharing();
  GpsCtrl gps(&host, s);
  gps.SetShareId(u"A");
  GpsLocationReport wide = Report(139.7, 35.0, t0, 12000);
  wide.flags |= gps_location::kAltitude;
  wide.altitude = 41.26;
  wide.status = u"ok";
  Deliver(gps, wide);
  EXPECT_EQ(0, gps.AcceptedCount());
  const auto [time, date] = LocalTimeAndDate(t0);
  const std::u16string monitor = gps.TakeMonitorText();
  const std::string expectedLog = "@1,139.700000000,35.000000000,41.3,0.0,0.0," + std::to_string(time) + "," +
                                  std::to_string(date) + ",12000";
  EXPECT_EQ(monitor, u"LocationAPI[37] (139.700000 35.000000 41) R(12000) 2026/12/15 06:00:00 ok\r\n" +
                         std::u16string(expectedLog.begin(), expectedLog.end()) + u"\r\n");
  gps.Sharer().Wait();
  EXPECT_TRUE(server.Targets().empty());

  // Without a limit the same report is a position.
  s.minErrorRadial = 0;
  GpsCtrl unlimited(&host, s);
  Deliver(unlimited, wide);
  EXPECT_EQ(1, unlimited.AcceptedCount());
  EXPECT_DOUBLE_EQ(41.26, unlimited.Fix().pos.z);
  server.Open();
  unlimited.Sharer().Wait();

  // A report dropped by the throttle writes no line and is used up; a
  // report without a position gives nothing.
  GpsCtrl other(&host, Quiet());
  other.OnLocationEvent(gps_location::kPositionReport, Report(139.7, 35.0, t0));
  other.OnTimer(GpsCtrl::kLocationTimer);  // within the throttle of construction
  EXPECT_EQ(0, other.AcceptedCount());
  EXPECT_EQ(std::u16string::npos, other.TakeMonitorText().find(u"@1"));
  host.tick += 3000;
  other.OnTimer(GpsCtrl::kLocationTimer);
  EXPECT_EQ(0, other.AcceptedCount());
  GpsLocationReport noPosition = Report(139.7, 35.0, t0);
  noPosition.flags &= ~gps_location::kLongitude;
  Deliver(other, noPosition);
  EXPECT_EQ(0, other.AcceptedCount());
  EXPECT_EQ(std::u16string::npos, other.TakeMonitorText().find(u"@1"));
}

TEST_F(GpsLocation, AReportWithoutATimeStampTakesTheClockOnceASecond) {
  GpsCtrl gps(&host, Quiet());
  GpsLocationReport report = Report(139.7, 35.0, 0);
  report.flags &= ~gps_location::kTimeStamp;
  host.now = t0;
  Deliver(gps, report);
  ASSERT_EQ(1, gps.AcceptedCount());
  EXPECT_EQ(LocalTimeAndDate(t0).first, gps.Fix().time);
  // The same second again: the report waits for the next tick.
  report.latitude = 35.0009;
  Deliver(gps, report);
  EXPECT_EQ(1, gps.AcceptedCount());
  host.now = t0 + 10.0 / 86400;
  host.tick += 3000;
  gps.OnTimer(GpsCtrl::kLocationTimer);
  ASSERT_EQ(2, gps.AcceptedCount());
  EXPECT_NEAR(0.0009 * kMetresPerDegree / 10 * 3.6, gps.Fix().speed, 0.01);
}

TEST_F(GpsLocation, SerialAndPlaybackPositionsAreNotShared) {
  server.Open();
  GpsCtrl gps(&host, Sharing());
  gps.SetShareId(u"A");
  host.tick += 3000;
  gps.OnDataMessage(gps_line::kNmeaChecked,
                    NmeaSentence("GPGGA,010203,3540.0000,N,13945.0000,E,1,08,0.9,45.0,M,36.9,M,,"));
  host.tick += 3000;
  gps.OnDataMessage(gps_line::kLogLine, "@1,139.750000000,35.680000000,40.0,7.0,90.0,101010,20261215,0");
  EXPECT_EQ(2, gps.AcceptedCount());
  EXPECT_EQ(0, gps.Sharer().Wait());
  EXPECT_TRUE(server.Targets().empty());
}

}  // namespace
