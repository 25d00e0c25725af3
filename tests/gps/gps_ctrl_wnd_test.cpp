/*
 * Runs the GPS logic inside its real window, with the serial, Garmin and location sources turned
 * off. Lines and reports are posted to the window and reach the logic only when processEvents()
 * runs, so each test posts, lets the events run and then looks at the logic or at what the parent
 * was sent.
 */
#include "gps/gui/gps_ctrl_wnd.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <thread>
#include <vector>

namespace {

// Keeps what the window posts to its parent, in order. It has no lock, so it must be used from one
// thread only.
class ParentRecorder : public plat::MessageTarget {
 public:
  bool PostMessage(unsigned message, uintptr_t wParam, intptr_t lParam) override {
    posts.push_back({message, wParam, lParam});
    return true;
  }
  struct Post {
    unsigned message;
    uintptr_t wParam;
    intptr_t lParam;
  };
  std::vector<Post> posts;
};

}  // namespace

TEST(GpsCtrlWnd, PostedLinesReachTheLogicAndTheParentHearsOfThem) {
  ParentRecorder parent;
  GpsCtrlSettings settings;
  settings.serial = 0;
  settings.garmin = 0;
  settings.locApi = 0;
  settings.interval = 0;
  QWidget owner;
  GpsCtrlWnd gps(&owner, &parent, settings);
  EXPECT_FALSE(gps.isVisible());
  // With the three sources off no bit is set, yet the watchdog timer runs.
  ASSERT_EQ(0, gps.Start());
  EXPECT_TRUE(gps.HasTimer(GpsCtrl::kWatchdogTimer));
  // The throttle clock started 100 ms before the window; wait it out on the
  // steady clock through a line that is dropped, then one that is taken.
  gps.PostLine(gps_line::kLogLine, "@1,139.75,35.68,40.0,7.0,90.0,101010,20261215,0");
  QCoreApplication::processEvents();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  // Each turn posts one line and handles it before the count is read again, so the loop ends at
  // exactly one accepted fix, or after three seconds.
  while (gps.Ctrl().AcceptedCount() == 0 && std::chrono::steady_clock::now() < until) {
    gps.PostLine(gps_line::kNmeaUnchecked, "$GPGGA,101011,3540.8,N,13945.0,E,1,08,0.9,40.0,M,36.9,M,,");
    QCoreApplication::processEvents();
  }
  ASSERT_EQ(1, gps.Ctrl().AcceptedCount());
  bool told = false;
  for (const auto& p : parent.posts) told |= p.message == gps_message::kPosition && p.wParam == 1;
  EXPECT_TRUE(told);
  _FPOINT where;
  EXPECT_EQ(1, gps.Ctrl().GetPosition(&where, nullptr, nullptr, nullptr, nullptr));
}

// A report posted from the location service's thread reaches the logic as
// the copy sent with the message.
TEST(GpsCtrlWnd, LocationReportsPostedFromAnotherThreadReachTheLogic) {
  ParentRecorder parent;
  GpsCtrlSettings settings;
  settings.serial = 0;
  settings.garmin = 0;
  settings.locApi = 0;
  QWidget owner;
  GpsCtrlWnd gps(&owner, &parent, settings);
  std::thread service([&gps] {
    GpsLocationReport report;
    report.flags = gps_location::kLatitude | gps_location::kLongitude;
    report.longitude = 139.75;
    report.latitude = 35.68;
    report.status = u"fix";
    gps.PostLocationReport(gps_location::kPositionReport, report);
  });
  // The thread's report is gone after the join, and only then are the events handled, so the logic
  // cannot be reading the original.
  service.join();
  QCoreApplication::processEvents();
  const std::u16string monitor = gps.Ctrl().TakeMonitorText();
  // A find result of 0 means that the monitor text begins with this line; longitude comes first,
  // with six decimals.
  EXPECT_EQ(0u, monitor.find(u"LocationAPI[03] (139.750000 35.680000 0) R(0) ")) << std::string(monitor.begin(), monitor.end());
  EXPECT_NE(std::u16string::npos, monitor.find(u" fix\r\n"));
}
