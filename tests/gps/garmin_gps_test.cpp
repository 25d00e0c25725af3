// The Garmin USB receiver: PVT packets into positions, times and log lines
// and back; the link's packets (interrupt chunks, the data-available notice,
// the zero-length packet after whole USB packets) over a receiver of the
// test's own; the reader's queue; and the GPS logic taking PVT packets and
// Garmin lines of a log.
#include "gps/garmin_gps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <mutex>

#include "../support/scoped_env.h"
#include "../support/test_scratch.h"
#include "gps/gps_ctrl.h"
#include "gps_ctrl_fake_host.h"
#include "refused_threads.h"

namespace {

struct PvtValues {
  float alt = 40.5f, epe = 2.5f, eph = 1.9f, epv = 1500.0f;
  int16_t fix = 3;
  double tow = 3617.7, latDeg = 35.681236123, lonDeg = 139.767125456;
  float east = 3, north = 4, up = 0.5f, msl = 36.9f;
  int16_t leap = 17;
  uint32_t days = 12600;
};

GarminPacket Pvt(const PvtValues& v) {
  uint8_t d[64] = {};
  auto put = [&](size_t at, auto value) { std::memcpy(d + at, &value, sizeof value); };
  put(0, v.alt), put(4, v.epe), put(8, v.eph), put(12, v.epv), put(16, v.fix), put(18, v.tow);
  put(26, v.latDeg * M_PI / 180), put(34, v.lonDeg * M_PI / 180);
  put(42, v.east), put(46, v.north), put(50, v.up), put(54, v.msl), put(58, v.leap), put(60, v.days);
  return garmin::MakePacket(garmin::kApplicationLayer, garmin::kPvt, d, 64);
}

// The process's time zone for one test, put back afterwards.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) : env_("TZ", zone) { tzset(); }
  ~TimeZone() { tzset(); }

 private:
  ScopedEnv env_;
};

TEST(GarminPvt, SpeedAndCourseFromTheVelocity) {
  struct Case {
    float east, north;
    double speed, course;
  } cases[] = {{3, 4, 18, 36.8698976}, {-1, 0, 3.6, 270}, {0, 2, 7.2, 0}, {1, 0, 3.6, 90}, {0, -1, 3.6, 180}};
  for (const Case& c : cases) {
    PvtValues v;
    v.east = c.east, v.north = c.north;
    _FPOINT p;
    double speed = 0, course = 0;
    int fix = 0;
    ASSERT_EQ(GarminPvtToFix(Pvt(v), &p, nullptr, &speed, &course, &fix), 1);
    EXPECT_NEAR(speed, c.speed, 1e-6) << c.east << "," << c.north;
    EXPECT_NEAR(course, c.course, 1e-6) << c.east << "," << c.north;
    EXPECT_NEAR(p.x, v.lonDeg, 1e-12);
    EXPECT_NEAR(p.y, v.latDeg, 1e-12);
    EXPECT_FLOAT_EQ(static_cast<float>(p.z), 40.5f);
    EXPECT_EQ(fix, 3);
  }
  EXPECT_EQ(GarminPvtToFix(garmin::MakePacket(garmin::kApplicationLayer, 52), nullptr, nullptr, nullptr, nullptr,
                           nullptr),
            0);
}

// Week days 12,600 and 3617.7 - 17 = 3600.7 s: an hour into 2024-06-30 UTC,
// in the process's local time.
TEST(GarminPvt, TheTimeIsTheReceiversInstantInLocalTime) {
  struct Case {
    const char* zone;
    int day, hour;
  } cases[] = {{"UTC0", 30, 1}, {"JST-9", 30, 10}, {"EST5EDT", 29, 21}};
  for (const Case& c : cases) {
    TimeZone zone(c.zone);
    std::tm local{};
    ASSERT_EQ(GarminPvtToFix(Pvt(PvtValues{}), nullptr, &local, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(local.tm_year + 1900, 2024) << c.zone;
    EXPECT_EQ(local.tm_mon + 1, 6) << c.zone;
    EXPECT_EQ(local.tm_mday, c.day) << c.zone;
    EXPECT_EQ(local.tm_hour, c.hour) << c.zone;
    EXPECT_EQ(local.tm_min, 0) << c.zone;
    EXPECT_EQ(local.tm_sec, 0) << c.zone;
  }
}

// A host that reads the log's last line at the moment a position is
// announced.
class LogWatchingHost : public FakeHost {
 public:
  void PostToParent(unsigned message, uintptr_t wParam, intptr_t lParam) override {
    if (message == gps_message::kPosition && !logPath.empty()) {
      std::ifstream in(logPath);
      std::string line, last;
      while (std::getline(in, line)) last = line;
      lastLogLineAtPosition.push_back(last);
    }
    FakeHost::PostToParent(message, wParam, lParam);
  }
  std::string logPath;
  std::vector<std::string> lastLogLineAtPosition;
};

// An accepted PVT packet's text line is in the log before its position is
// announced; a throttled one writes none.
TEST(GarminPvt, TheLogLineIsWrittenBeforeThePositionIsAnnounced) {
  TimeZone zone("JST-9");
  TestScratch scratch;
  LogWatchingHost host;
  GpsCtrlSettings s = Quiet();
  s.logFile = scratch.Wide("track.txt");
  GpsCtrl gps(&host, s);
  gps.Start();
  host.logPath = std::string(gps.LogPath().begin(), gps.LogPath().end());
  ASSERT_FALSE(host.logPath.empty());
  PvtValues v;
  std::string expected;
  ASSERT_EQ(GarminPvtToText(Pvt(v), &expected), 1);
  host.tick += 3000;
  ASSERT_EQ(gps.OnGarminPvt(Pvt(v)), 1);
  EXPECT_EQ(host.lastLogLineAtPosition, std::vector<std::string>{expected});
  v.lonDeg += 0.001;
  EXPECT_EQ(gps.OnGarminPvt(Pvt(v)), 0);  // throttled
  gps.Stop();
  std::ifstream in(host.logPath);
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) ++lines;
  EXPECT_EQ(lines, 1);
}

TEST(GarminPvt, TheLogLineAndBack) {
  TimeZone zone("JST-9");
  const GarminPacket packet = Pvt(PvtValues{});
  std::string line;
  ASSERT_EQ(GarminPvtToText(packet, &line), 1);
  EXPECT_EQ(line, "40.5,2.5,1.9,9999.0,3,3617.7,35.681236123,139.767125456,3.0,4.0,0.5,36.9,17,12600");
  const GarminPacket back = GarminTextToPvt(line);
  ASSERT_EQ(back.size(), 76u);
  _FPOINT a, b;
  std::tm ta{}, tb{};
  GarminPvtToFix(packet, &a, &ta, nullptr, nullptr, nullptr);
  ASSERT_EQ(GarminPvtToFix(back, &b, &tb, nullptr, nullptr, nullptr), 1);
  EXPECT_NEAR(a.x, b.x, 5e-10);
  EXPECT_NEAR(a.y, b.y, 5e-10);
  EXPECT_EQ(std::mktime(&ta), std::mktime(&tb));
  // Consecutive commas count as one field break.
  EXPECT_FALSE(GarminTextToPvt("40.5,,2.5,1.9,9999.0,3,3617.7,35.6,139.7,3.0,4.0,0.5,36.9,17,12600").empty());
  // Lines that are too short, too long or empty.
  EXPECT_TRUE(GarminTextToPvt("40.5,2.5,1.9,9999.0,3,3617.7,35.6,139.7,3.0,4.0,0.5,36.9,17").empty());
  EXPECT_TRUE(GarminTextToPvt(line + std::string(300 - line.size(), '0')).empty());
  EXPECT_TRUE(GarminTextToPvt("").empty());
  EXPECT_EQ(GarminPvtToText(garmin::MakePacket(garmin::kUsbLayer, garmin::kPvt), &line), 0);
}

// A receiver of the test's own behind the link: interrupt chunks and bulk
// transfers it was given, the writes it saw.
class FakeReceiver : public GarminUsbLink {
 public:
  explicit FakeReceiver(int packetSize) : packetSize_(packetSize) {}
  int PacketSize() override { return packetSize_; }
  int ReadInterrupt(uint8_t* buffer, int size) override { return Take(interrupt, buffer, size); }
  int ReadBulk(uint8_t* buffer, int size) override { return Take(bulk, buffer, size); }
  bool WriteBulk(const uint8_t* data, int size) override {
    std::lock_guard hold(lock);
    writes.emplace_back(data, data + size);
    return true;
  }
  // A packet as interrupt chunks of at most 64 bytes (a whole last chunk
  // gets an empty one behind it, as the device marks the end).
  void Interrupt(const GarminPacket& p) {
    std::lock_guard hold(lock);
    for (size_t at = 0; at < p.size(); at += 64) interrupt.emplace_back(p.begin() + at, p.begin() + std::min(p.size(), at + 64));
    if (p.size() % 64 == 0) interrupt.emplace_back();
  }
  void Bulk(const GarminPacket& p) {
    std::lock_guard hold(lock);
    bulk.push_back(p);
  }

  std::mutex lock;
  std::deque<GarminPacket> interrupt, bulk;
  std::vector<GarminPacket> writes;

 private:
  int Take(std::deque<GarminPacket>& from, uint8_t* buffer, int size) {
    std::lock_guard hold(lock);
    if (from.empty()) return 0;  // a time-out
    GarminPacket chunk = std::move(from.front());
    from.pop_front();
    if (chunk.empty()) return 0;
    const int n = std::min(size, static_cast<int>(chunk.size()));
    std::memcpy(buffer, chunk.data(), static_cast<size_t>(n));
    return n;
  }
  int packetSize_;
};

GarminPacket Product(const std::string& description) {
  std::vector<uint8_t> data = {0x34, 0x12, 0x2C, 0x01};
  data.insert(data.end(), description.begin(), description.end());
  data.push_back(0);
  data.insert(data.end(), {'x', 'y', 0});
  return garmin::MakePacket(garmin::kApplicationLayer, garmin::kProductData, data.data(),
                            static_cast<uint32_t>(data.size()));
}

// Installs the receiver as the one the next detection finds.
class Receiver : public ::testing::Test {
 protected:
  void Use(int packetSize) {
    receiver = new FakeReceiver(packetSize);
    previous = SetGarminLinkOpener([this] { return std::unique_ptr<GarminUsbLink>(receiver); });
  }
  void TearDown() override { SetGarminLinkOpener(previous); }
  // The link answers the start and product requests; a stray packet, a
  // data-available notice and a product packet longer than one chunk.
  void Answers(const std::string& description) {
    receiver->Interrupt(garmin::MakePacket(garmin::kApplicationLayer, 99));
    receiver->Interrupt(garmin::MakePacket(garmin::kUsbLayer, garmin::kSessionStarted));
    receiver->Interrupt(garmin::MakePacket(garmin::kUsbLayer, garmin::kDataAvailable));
    receiver->Bulk(Product(description));
  }
  FakeReceiver* receiver = nullptr;
  GarminLinkOpener previous;
};

TEST_F(Receiver, DetectionStartsTheLinkAndReadsTheDescription) {
  struct Case {
    int packetSize;
    bool zeroLength;  // a 12-byte request fills whole USB packets
  } cases[] = {{12, true}, {64, false}, {0, false}};
  for (const Case& c : cases) {
    Use(c.packetSize);
    Answers(std::string(70, 'G') + " eTrex");
    GarminGPS gps;
    ASSERT_EQ(gps.Detect(), 1) << c.packetSize;
    EXPECT_EQ(gps.ProductDescription(), std::string(70, 'G') + " eTrex");
    std::vector<GarminPacket> writes = receiver->writes;
    ASSERT_EQ(writes.size(), c.zeroLength ? 4u : 2u) << c.packetSize;
    EXPECT_EQ(writes[0], garmin::MakePacket(garmin::kUsbLayer, garmin::kStartSession));
    EXPECT_EQ(writes.back().size(), c.zeroLength ? 0u : 12u);
    if (c.zeroLength) EXPECT_TRUE(writes[1].empty());
    EXPECT_EQ(writes[c.zeroLength ? 2 : 1], garmin::MakePacket(garmin::kApplicationLayer, garmin::kProductRequest));
    // Start asks for PVT data with commands 49 and 110.
    ASSERT_EQ(gps.Start(), 1);
    gps.Stop();
    writes = receiver->writes;
    ASSERT_GE(writes.size(), 2u);
    const GarminPacket& second = writes[writes.size() - 1];
    const GarminPacket& first = writes[writes.size() - 2];
    EXPECT_EQ(garmin::IdOf(first), garmin::kCommand);
    EXPECT_EQ(first[12] | first[13] << 8, 49);
    EXPECT_EQ(second[12] | second[13] << 8, 110);
    TearDown();
  }
}

TEST_F(Receiver, WithoutAnswerOrDeviceThereIsNoReceiver) {
  Use(64);  // a receiver that never starts the link
  GarminGPS silent;
  EXPECT_EQ(silent.Detect(), 0);
  EXPECT_FALSE(silent.HasDevice());
  EXPECT_EQ(silent.Start(), 0);
  SetGarminLinkOpener([] { return std::unique_ptr<GarminUsbLink>(); });
  GarminGPS none;
  EXPECT_EQ(none.Detect(), 0);
}

// Without room for a thread, detection and the start of the reader answer 0.
TEST_F(Receiver, NoThreadMeansNoReceiver) {
  Use(64);
  Answers("eTrex");
  GarminGPS gps;
  ASSERT_EQ(gps.Detect(), 1);
  const int answer = RunWhereThreadsAreRefused([&] {
    GarminGPS fresh;
    return (gps.Start() == 0 ? 1 : 0) + (fresh.Detect() == 0 ? 2 : 0) + (fresh.HasDevice() ? 0 : 4);
  });
  if (answer == kThreadsNotRefused) GTEST_SKIP() << "the system started a thread all the same";
  EXPECT_EQ(answer, 1 + 2 + 4) << "1: Start answered 0, 2: Detect answered 0, 4: no device";
}

class Poster : public plat::MessageTarget {
 public:
  bool PostMessage(unsigned message, uintptr_t, intptr_t) override {
    std::lock_guard hold(lock);
    posts.push_back(message);
    changed.notify_all();
    return true;
  }
  std::mutex lock;
  std::condition_variable changed;
  std::vector<unsigned> posts;
};

TEST_F(Receiver, TheReaderQueuesPacketsAndTellsTheTarget) {
  Use(64);
  Answers("eTrex");
  GarminGPS gps;
  ASSERT_EQ(gps.Detect(), 1);
  Poster target;
  gps.SetTarget(&target, gps_message::kGarminPacket, 0, 0);
  PvtValues second;
  second.lonDeg = 140;
  receiver->Bulk(Pvt(PvtValues{}));
  receiver->Bulk(Pvt(second));
  ASSERT_EQ(gps.Start(), 1);
  {
    std::unique_lock hold(target.lock);
    ASSERT_TRUE(target.changed.wait_for(hold, std::chrono::seconds(10), [&] { return target.posts.size() >= 2; }));
  }
  gps.Stop();
  EXPECT_EQ(target.posts[0], gps_message::kGarminPacket);
  EXPECT_EQ(gps.QueuedCount(), 2);
  _FPOINT p;
  GarminPvtToFix(gps.PopPacket(), &p, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NEAR(p.x, 139.767125456, 1e-9);
  GarminPvtToFix(gps.PopPacket(), &p, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NEAR(p.x, 140, 1e-9);
  EXPECT_TRUE(gps.PopPacket().empty());
}

// The GPS logic: a receiver found at the start, its PVT packets taken as
// Garmin positions with the fix quality of their fix type, and the same
// packets coming back from the log's lines.
TEST_F(Receiver, TheGpsLogicTakesPvtPacketsAndTheirLogLines) {
  TimeZone zone("JST-9");
  Use(64);
  Answers("eTrex 30");
  FakeHost host;
  GpsCtrlSettings s = Quiet();
  s.garmin = 1;
  GpsCtrl gps(&host, s);
  EXPECT_EQ(gps.Start(), 4);
  EXPECT_NE(gps.TakeMonitorText().find(u"Garmin GPS : eTrex 30"), std::u16string::npos);
  struct Case {
    int16_t fix;
    int quality;
  } cases[] = {{5, 2}, {3, 1}, {2, 1}, {1, 0}};
  double lon = 139.5;
  for (const Case& c : cases) {
    PvtValues v;
    v.fix = c.fix;
    v.lonDeg = lon += 0.001;
    host.tick += 3000;
    ASSERT_EQ(gps.OnGarminPvt(Pvt(v)), 1) << c.fix;
    EXPECT_EQ(gps.Fix().quality, c.quality) << c.fix;
    EXPECT_NEAR(gps.Fix().pos.x, lon, 1e-9);
    EXPECT_EQ(gps.Fix().time, 100000);  // 10:00:00 JST
    EXPECT_EQ(gps.Fix().year * 10000 + gps.Fix().month * 100 + gps.Fix().day, 20240630);
    EXPECT_NEAR(gps.Fix().speed, 18, 1e-6);
    EXPECT_EQ(host.parent.back().message, gps_message::kPosition);
    EXPECT_EQ(host.parent.back().lParam, gps_source::kGarmin);
  }
  const std::u16string monitor = gps.TakeMonitorText();
  EXPECT_NE(monitor.find(u"40.5,2.5,1.9,9999.0,1,3617.7,35.681236123,139.504000000"), std::u16string::npos);
  // Not PVT, or throttled: nothing taken.
  host.tick += 3000;
  EXPECT_EQ(gps.OnGarminPvt(garmin::MakePacket(garmin::kApplicationLayer, 99)), 0);
  EXPECT_EQ(gps.OnGarminPvt(Pvt(PvtValues{})), 1);
  EXPECT_EQ(gps.OnGarminPvt(Pvt(PvtValues{})), 0);
  // A Garmin line of a played-back log.
  host.tick += 3000;
  const int before = gps.AcceptedCount();
  gps.OnDataMessage(gps_line::kGarminText, "12.0,3.0,2.0,4.0,3,3617.7,35.5,139.25,0.0,1.0,0.0,30.0,17,12600");
  EXPECT_EQ(gps.AcceptedCount(), before + 1);
  EXPECT_NEAR(gps.Fix().pos.x, 139.25, 1e-9);
  gps.OnDataMessage(gps_line::kGarminText, "not,a,line");
  EXPECT_EQ(gps.AcceptedCount(), before + 1);
  gps.Stop();
}

}  // namespace
