// GPS log playback over a recorded trip (tests/data/gps/trip.log: 25 epochs
// of RMC, GGA and GSA with CR LF line ends, a cut-off sentence, one with a
// bad checksum, a location-service "@1" line and a last line without a line
// end), through the GPS logic as the GPS window would take the lines.
#include "gps/gps_log_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "gps/gps_ctrl.h"
#include "gps_ctrl_fake_host.h"
#include "platform/plat_utf8.h"

namespace {

const std::string kTrip = std::string(VELUNOR_TEST_DATA_DIR) + "/trip.log";

std::vector<std::string> FileLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// ddmm.mmmm (or dddmm.mmmm) as degrees.
double NmeaDegrees(const std::string& field) {
  const double value = std::stod(field);
  const double degrees = std::floor(value / 100);
  return degrees + (value - degrees * 100) / 60;
}

std::vector<std::string> Fields(const std::string& sentence) {
  std::vector<std::string> fields;
  std::stringstream in(sentence);
  std::string field;
  while (std::getline(in, field, ',')) fields.push_back(field);
  return fields;
}

struct Posted {
  int kind;
  std::string line;
};

TEST(GpsLogPlayer, PeriodsAndScrollRequests) {
  struct Period {
    int speed;
    bool afterMove;
    int ms;
  };
  for (const Period& p : {Period{10, false, 1000}, Period{10, true, 2000}, Period{29, false, 50},
                          Period{29, true, 100}, Period{0, false, 1500}})
    EXPECT_EQ(p.ms, GpsLogPlayPeriodMs(p.speed, p.afterMove)) << p.speed << " " << p.afterMove;

  struct Scroll {
    int request;
    int64_t thumb, current, expected;
  };
  const Scroll scrolls[] = {
      {gps_scroll::kLineRight, 0, 500, 510},  {gps_scroll::kLineLeft, 0, 5, 0},
      {gps_scroll::kPageRight, 0, 950, 1000}, {gps_scroll::kPageLeft, 0, 500, 400},
      {gps_scroll::kThumbTrack, 777, 0, 777}, {gps_scroll::kThumbPosition, 1200, 0, 1000},
      {gps_scroll::kLeft, 0, 640, 0},         {gps_scroll::kRight, 0, 640, 1000},
  };
  for (const Scroll& s : scrolls)
    EXPECT_EQ(s.expected, GpsLogScrollTarget(s.request, s.thumb, s.current, 1000)) << s.request;
}

TEST(GpsLogPlayer, TicksSendTwentySentencesAndStopAtAnotherLine) {
  const std::vector<std::string> lines = FileLines(kTrip);
  ASSERT_EQ(78u, lines.size());
  GpsLogPlayer player;
  ASSERT_TRUE(player.Open(plat::FromUtf8(kTrip)));
  std::vector<std::vector<Posted>> ticks;
  bool more = true;
  while (more) {
    ticks.emplace_back();
    more = player.Tick([&](int kind, const std::string& line) { ticks.back().push_back({kind, line}); });
  }
  EXPECT_FALSE(player.IsOpen());
  // 41 sentences, then the "@1" line ends the third tick; 36 sentences follow.
  std::vector<size_t> sizes;
  for (const auto& tick : ticks) sizes.push_back(tick.size());
  EXPECT_EQ((std::vector<size_t>{20, 20, 2, 20, 16}), sizes);
  EXPECT_EQ(gps_line::kLogLine, ticks[2].back().kind);
  // Every line arrives once, in order, without its line end, the last one
  // whole.
  std::vector<std::string> sent;
  for (const auto& tick : ticks)
    for (const Posted& p : tick) {
      sent.push_back(p.line);
      if (p.line[0] == '$') EXPECT_EQ(gps_line::kNmeaChecked, p.kind);
    }
  EXPECT_EQ(lines, sent);
}

TEST(GpsLogPlayer, ASeekMidLineSendsTheRestAsAnotherKindOfLine) {
  TestScratch scratch;
  const std::string path = scratch.Path("mid.txt");
  std::ofstream(path, std::ios::binary) << "$GPGSA,A,1*1E\n$GPGSA,A,2*1D\nGarmin text\n$GPGSA,A,3*1C\n";
  GpsLogPlayer player;
  EXPECT_FALSE(player.Open(plat::FromUtf8(scratch.Path("missing.log"))));
  ASSERT_TRUE(player.Open(plat::FromUtf8(path)));
  EXPECT_EQ(54, player.Size());
  player.Seek(4);
  std::vector<Posted> posted;
  const auto post = [&](int kind, const std::string& line) { posted.push_back({kind, line}); };
  EXPECT_TRUE(player.Tick(post));
  ASSERT_EQ(1u, posted.size());
  EXPECT_EQ(gps_line::kGarminText, posted[0].kind);
  EXPECT_EQ("SA,A,1*1E", posted[0].line);
  EXPECT_EQ(14, player.Position());
  // The next tick goes on from there: one sentence, then the text line.
  posted.clear();
  EXPECT_TRUE(player.Tick(post));
  ASSERT_EQ(2u, posted.size());
  EXPECT_EQ(gps_line::kNmeaChecked, posted[0].kind);
  EXPECT_EQ("Garmin text", posted[1].line);
  EXPECT_EQ(gps_line::kGarminText, posted[1].kind);
}

TEST(GpsLogPlayer, ARecordedTripMovesTheFixAsTheReceiverDid) {
  FakeHost host;
  GpsCtrl ctrl(&host, Quiet());
  GpsLogPlayer player;
  ASSERT_TRUE(player.Open(plat::FromUtf8(kTrip)));
  int sentences = 0;
  std::vector<_FPOINT> accepted;
  // Each line arrives after the throttle's step, as at the slowest pace.
  const auto post = [&](int kind, const std::string& line) {
    host.tick += 3001;
    sentences += kind == gps_line::kNmeaChecked;
    ctrl.OnDataMessage(kind, line);
    _FPOINT position;
    if (ctrl.GetPosition(&position, nullptr, nullptr, nullptr, nullptr) &&
        (accepted.empty() || accepted.back().x != position.x || accepted.back().y != position.y))
      accepted.push_back(position);
  };
  while (player.Tick(post)) {
  }
  EXPECT_EQ(77, sentences);

  // Every epoch's position, computed here from the file's GGA sentences;
  // the broken and the falsely summed sentences move nothing. The "@1" line
  // comes in between as a playback position.
  std::vector<_FPOINT> expected;
  for (const std::string& line : FileLines(kTrip)) {
    const std::vector<std::string> f = Fields(line);
    if (f[0] == "$GPGGA" && f.size() > 5) expected.push_back(_FPOINT(NmeaDegrees(f[4]), NmeaDegrees(f[2])));
    if (f[0] == "@1") expected.push_back(_FPOINT(std::stod(f[1]), std::stod(f[2])));
  }
  ASSERT_EQ(26u, expected.size());
  ASSERT_EQ(expected.size(), accepted.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(expected[i].x, accepted[i].x, 1e-9) << i;
    EXPECT_NEAR(expected[i].y, accepted[i].y, 1e-9) << i;
  }
  // The parent heard of the location line as a playback position.
  int playback = 0;
  for (const FakeHost::Post& p : host.parent)
    playback += p.message == gps_message::kPosition && p.wParam == 1 && p.lParam == gps_source::kPlayback;
  EXPECT_EQ(1, playback);
}

}  // namespace
