// The system's location service over D-Bus: a bus of the test's own plays
// the system bus, and a stand-in of the service (tests/data/gps/
// fake_geoclue.py) answers the client, sends one location per start or
// refuses access. The reports, their flags, the status texts and the
// calls the service saw are checked.
#include "gps/gui/qy_location.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/run_command.h"
#include "../support/test_scratch.h"

namespace {

const char kFake[] = VELUNOR_TEST_DATA_DIR "/fake_geoclue.py";

// The service stand-in as a child process whose output goes to a file.
class FakeService {
 public:
  FakeService(const std::string& address, const std::string& log, const std::vector<std::string>& args) : log_(log) {
    pid_ = fork();
    if (pid_ == 0) {
      std::vector<std::string> all = {"/usr/bin/python3", kFake, address};
      all.insert(all.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (std::string& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      if (freopen(log.c_str(), "w", stdout) == nullptr) _exit(127);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~FakeService() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  std::string Log() const {
    std::ifstream in(log_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Runs the event loop until the log holds the text (at most 10 s).
  bool WaitFor(const std::string& text) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Log().find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > until) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
  }

 private:
  std::string log_;
  pid_t pid_ = -1;
};

class Location : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (RunCommand("/usr/bin/python3 -c 'import dbus, gi; print(1)' 2>/dev/null").find('1') == std::string::npos)
      return;
    // A private bus as the system bus, before the program first reaches it.
    const std::string out = RunCommand("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null");
    std::istringstream lines(out);
    std::getline(lines, address_);
    lines >> busPid_;
    if (address_.empty() || busPid_ <= 0) return;
    setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), 1);
  }
  static void TearDownTestSuite() {
    if (busPid_ > 0) kill(busPid_, SIGTERM);
  }
  void SetUp() override {
    if (busPid_ <= 0) GTEST_SKIP() << "dbus-daemon or python3-dbus is missing";
    if (!QDBusConnection::systemBus().isConnected()) GTEST_SKIP() << "the system bus was reached before this test";
  }
  std::unique_ptr<FakeService> Service(const std::vector<std::string>& args) {
    auto service = std::make_unique<FakeService>(address_, scratch.Path("service.log"), args);
    EXPECT_TRUE(service->WaitFor("ready"));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!QDBusConnection::systemBus().interface()->isServiceRegistered("org.freedesktop.GeoClue2") &&
           std::chrono::steady_clock::now() < until)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return service;
  }

  static std::string address_;
  static pid_t busPid_;
  TestScratch scratch;
  std::vector<GpsLocationReport> posted;
};

std::string Location::address_;
pid_t Location::busPid_ = 0;

TEST_F(Location, WithoutTheServiceThereIsNoLocation) {
  QyLocation location;
  EXPECT_EQ(location.QyLocationStart([this](int, const GpsLocationReport& r) { posted.push_back(r); }), 0);
  ASSERT_NE(location.Sink(), nullptr);
  EXPECT_EQ(location.Sink()->Report().status, u"位置センサー（GPS）がインストールされていません");
}

TEST_F(Location, ARefusedStartIsAccessDenied) {
  auto service = Service({"deny"});
  QyLocation location;
  EXPECT_EQ(location.QyLocationStart([this](int, const GpsLocationReport& r) { posted.push_back(r); }), 0);
  EXPECT_EQ(location.Sink()->Report().status, u"位置センサー（GPS）へのアクセスが許可されていません");
  EXPECT_TRUE(service->WaitFor("DeleteClient /org/freedesktop/GeoClue2/Client/1"));
  EXPECT_TRUE(posted.empty());
}

// One location per start: its values and flags, with an unknown altitude
// left unflagged at 0 and a latitude that is not a number never posted.
TEST_F(Location, EachLocationBecomesAReportWithTheFlagsOfItsValues) {
  const double seconds = 1797397200.5;  // 2026-12-15 06:00:00.5 UTC
  struct Case {
    const char* latitude;
    const char* altitude;
    unsigned flags;
  } cases[] = {{"35.68", "40", 0x37}, {"35.68", "-1.7976931348623157e308", 0x33}, {"nan", "40", 0}};
  for (const Case& c : cases) {
    posted.clear();
    auto service = Service({"ok", c.latitude, "139.75", c.altitude, "12.5", std::to_string(seconds)});
    QyLocation location;
    ASSERT_EQ(location.QyLocationStart([this](int kind, const GpsLocationReport& r) {
      EXPECT_EQ(kind, gps_location::kPositionReport);
      posted.push_back(r);
    }), 1) << c.altitude;
    ASSERT_TRUE(service->WaitFor("Get Altitude")) << c.latitude;
    QCoreApplication::processEvents();
    const std::string log = service->Log();
    EXPECT_NE(log.find("Set DesktopId velunor"), std::string::npos);
    EXPECT_NE(log.find("Set RequestedAccuracyLevel 8"), std::string::npos);
    EXPECT_NE(log.find("Start velunor"), std::string::npos);
    if (c.flags == 0) {
      EXPECT_TRUE(posted.empty()) << c.latitude;
      continue;
    }
    ASSERT_EQ(posted.size(), 1u) << c.altitude;
    const GpsLocationReport& r = posted[0];
    EXPECT_EQ(r.flags, c.flags) << c.altitude;
    EXPECT_DOUBLE_EQ(r.latitude, 35.68);
    EXPECT_DOUBLE_EQ(r.longitude, 139.75);
    EXPECT_DOUBLE_EQ(r.errorRadius, 12.5);
    EXPECT_DOUBLE_EQ(r.altitude, c.flags & gps_location::kAltitude ? 40.0 : 0.0);
    EXPECT_NEAR(r.timeStamp, 25569 + seconds / 86400, 1e-9);
    EXPECT_EQ(r.status, u"動作中...");
    location.QyLocationStop();
    EXPECT_TRUE(service->WaitFor("Stop\nDeleteClient"));
  }
}

// The request for the best accuracy may be refused: the start goes on and
// the locations come as before.
TEST_F(Location, ARefusedAccuracyRequestStillStarts) {
  auto service = Service({"noaccuracy"});
  QyLocation location;
  ASSERT_EQ(location.QyLocationStart([this](int, const GpsLocationReport& r) { posted.push_back(r); }), 1);
  ASSERT_TRUE(service->WaitFor("Get Altitude"));
  QCoreApplication::processEvents();
  const std::string log = service->Log();
  EXPECT_NE(log.find("Refused RequestedAccuracyLevel"), std::string::npos) << log;
  EXPECT_NE(log.find("Start velunor"), std::string::npos) << log;
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].status, u"動作中...");
}

// The status text goes with the first report after it changed; the next
// reports carry none.
TEST_F(Location, TheStatusGoesWithTheFirstReportOnly) {
  auto service = Service({"twice"});
  QyLocation location;
  ASSERT_EQ(location.QyLocationStart([this](int, const GpsLocationReport& r) { posted.push_back(r); }), 1);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (posted.size() < 2 && std::chrono::steady_clock::now() < until)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].status, u"動作中...");
  EXPECT_EQ(posted[1].status, u"");
  EXPECT_EQ(posted[1].flags, posted[0].flags);
}

TEST(LocationStatus, TextsByStatusValue) {
  EXPECT_EQ(QyLocationStatusText(1), u"レポートエラー");
  EXPECT_EQ(QyLocationStatusText(3), u"初期化中...");
  EXPECT_EQ(QyLocationStatusText(7), u"");
}

}  // namespace
