// The map following the GPS: the follow step over a view of the road project
// (plane zone IX) with a scripted GPS window, and the GPS commands.
#include "mapview/map_gps_follow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "layers/orv_layer.h"
#include "map_command_fixture.h"
#include "map_view_test_host.h"
#include "mapview/map_command_codes.h"
#include "platform/plat_utf8.h"
#include "staff_fixture.h"

namespace {

using namespace command_result;

struct ScriptedSource : MapGpsSource {
  int flags = 0x0301;  // COM3
  bool hasFix = false;
  MapGpsFix fix;
  int closes = 0;
  int flushes = 0;
  std::u16string shareId;
  int Start() override { return flags; }
  std::u16string ShareId() const override { return shareId; }
  void SetShareId(const std::u16string& id) override { shareId = id; }
  void MonitorFlush() override { ++flushes; }
  bool GetPosition(MapGpsFix* out) override {
    if (hasFix) *out = fix;
    return hasFix;
  }
  void CloseSources() override { ++closes; }
};

struct RecordingHost : MapGpsHost {
  ScriptedSource* made = nullptr;  // what GpsStart makes
  std::unique_ptr<ScriptedSource> source;
  int starts = 0;
  std::map<unsigned, unsigned> timers;  // running timers and their periods
  bool waitCursor = false;
  std::vector<std::u16string> notices, informations;
  std::vector<MapGpsMenuItem> lastMenu;
  int menuChoice = 0;

  int GpsStart() override {
    ++starts;
    source.reset(made);
    made = nullptr;
    return source ? source->Start() : 0;
  }
  MapGpsSource* GpsSource() override { return source.get(); }
  void SetTimer(unsigned id, unsigned ms) override { timers[id] = ms; }
  void KillTimer(unsigned id) override { timers.erase(id); }
  void SetWaitCursor(bool on) override { waitCursor = on; }
  void ShowPopupNotice(const std::u16string& text, int) override { notices.push_back(text); }
  void ShowInformation(const std::u16string& text) override { informations.push_back(text); }
  int PopupMenu(const std::vector<MapGpsMenuItem>& items, int32_t) override {
    lastMenu = items;
    return menuChoice;
  }

  // The point search.
  OrvLayer* survey = nullptr;
  std::vector<bool> markers;  // true: shown, false: removed
  _FPOINT markerAt;
  int alarms = 0;
  std::vector<std::u16string> spoken;
  uint64_t now = 100000;
  std::map<int32_t, std::u16string> images;
  bool monitorShown = false;
  int logPlayToggles = 0;
  OrvLayer* SurveyLayer() override { return survey; }
  std::u16string SurveyPointName(int record) override { return u"杭" + plat::FromUtf8(std::to_string(record)); }
  void ShowTargetMarker(const _FPOINT* lonLat) override {
    markers.push_back(lonLat != nullptr);
    if (lonLat) markerAt = *lonLat;
  }
  void PlayAlarm() override { ++alarms; }
  int Speak(const std::u16string& text) override {
    spoken.push_back(text);
    return 1;
  }
  uint64_t TickCount() override { return now; }
  void SetCommandImage(int32_t id, const std::u16string& image) override { images[id] = image; }
  bool MonitorVisible() override { return monitorShown; }
  void ShowMonitor(int mode) override { monitorShown = mode > 0; }
  void ToggleLogPlay() override { ++logPlayToggles; }
};

// A view of the road project, a GPS host and settings of their own.
struct GpsFixture {
  GpsFixture() {
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  }
  ~GpsFixture() { QyResetProfileStore(); }

  // The longitude/latitude of a point offset from the view's centre by
  // fractions of half the view's width and height.
  _FPOINT LonLatAt(double fx, double fy) {
    const QyRotRect& area = v.view.viewArea;
    const _FPOINT plane(area.cx + fx * area.width / 2, area.cy + fy * area.height / 2);
    _FPOINT lonLat;
    EXPECT_TRUE(v.view.GetCurrentLayer()->ToLonLat(plane, lonLat));
    return lonLat;
  }
  // Starts the GPS with a fix at that place.
  void StartWithFix(const _FPOINT& lonLat, unsigned age = 1000) {
    host.source = std::make_unique<ScriptedSource>();
    host.source->hasFix = true;
    host.source->fix.lonLat = lonLat;
    host.source->fix.ageMs = age;
  }

  TestScratch scratch;
  AttachedView v;
  RecordingHost host;
  RecordingPanes panes;
  MapGpsFollow gps{v.view, host};
};

TEST(MapGpsFollow, StaleAndSourceTexts) {
  EXPECT_EQ(u"", GpsStaleText(29000));
  EXPECT_EQ(u"", GpsStaleText(30000));
  EXPECT_EQ(u"30 秒以前の古い位置情報です", GpsStaleText(35000));
  EXPECT_EQ(u"50 秒以前の古い位置情報です", GpsStaleText(59999));
  EXPECT_EQ(u"1 分以前の古い位置情報です", GpsStaleText(95000));
  EXPECT_EQ(u"2 分以前の古い位置情報です", GpsStaleText(125000));
  EXPECT_EQ(u"", GpsSourceText(0));
  EXPECT_EQ(u"シリアルポート(COM3)\r\n", GpsSourceText(0x0301));
  EXPECT_EQ(u"シリアルポート(COM12)\r\n機器組込GPS\r\nGarminGPS\r\n", GpsSourceText(0x0C07));
}

TEST(MapGpsFollow, GpsPosWithoutReceiverSaysSoAndStartsNothing) {
  GpsFixture f;
  EXPECT_EQ(kNotAvailableNow, f.gps.OnGpsPos());
  EXPECT_EQ((std::vector<std::u16string>{u"GPSデバイスを検出できませんでした"}), f.host.informations);
  EXPECT_TRUE(f.host.timers.empty());
}

TEST(MapGpsFollow, GpsPosWaitsForTheFirstFixThenCentresOnIt) {
  GpsFixture f;
  f.host.made = new ScriptedSource();
  ASSERT_EQ(kStarted, f.gps.OnGpsPos());
  EXPECT_EQ((std::vector<std::u16string>{u"シリアルポート(COM3)\r\n"}), f.host.notices);
  EXPECT_TRUE(f.host.waitCursor);
  EXPECT_EQ(u"GPS情報受信待機中です．．．", f.panes.texts[0]);
  EXPECT_EQ(0x00C000u, f.panes.colors[0]);
  EXPECT_EQ(1000u, f.host.timers.at(kGpsWaitTimer));

  // Ticks without a fix keep waiting.
  f.gps.OnTimer(kGpsWaitTimer);
  EXPECT_EQ(2, f.gps.WaitCounter());
  EXPECT_EQ(1u, f.host.timers.count(kGpsWaitTimer));

  // The fix arrives far right of the centre: the wait ends and the map moves.
  const _FPOINT lonLat = f.LonLatAt(0.8, 0);
  f.host.source->hasFix = true;
  f.host.source->fix.lonLat = lonLat;
  const double before = f.v.view.viewArea.cx;
  f.gps.OnTimer(kGpsWaitTimer);
  EXPECT_EQ(0, f.gps.WaitCounter());
  EXPECT_EQ(0u, f.host.timers.count(kGpsWaitTimer));
  EXPECT_FALSE(f.host.waitCursor);
  EXPECT_EQ(u"", f.panes.texts[0]);
  EXPECT_GT(f.v.view.viewArea.cx, before);
  EXPECT_NEAR(f.gps.LastPosition().x, f.v.view.viewArea.cx, 1e-3);
}

TEST(MapGpsFollow, TheMapMovesOnlyWhenThePositionLeavesTheInnerPart) {
  struct Case {
    int centerTh;     // written to GPS/CenterTh
    double fraction;  // offset right of the centre, of half the width
    bool moves;
  };
  const Case cases[] = {{3, 0.25, false}, {3, 0.30, true}, {0, 0.05, false}, {0, 0.12, true},
                        {9, 0.65, false}, {9, 0.72, true}};
  for (const Case& c : cases) {
    GpsFixture f;
    QyWriteProfileInt(u"GPS", u"CenterTh", c.centerTh);
    f.StartWithFix(f.LonLatAt(c.fraction, 0));
    const double before = f.v.view.viewArea.cx;
    EXPECT_EQ(kDone, f.gps.FollowGps(0)) << c.centerTh << " " << c.fraction;
    EXPECT_EQ(c.moves, std::fabs(f.v.view.viewArea.cx - before) > 1e-6) << c.centerTh << " " << c.fraction;
  }
}

TEST(MapGpsFollow, StaleMissingAndUnmovedFixes) {
  {
    // A stale fix is remembered but does not move the map.
    GpsFixture f;
    f.StartWithFix(f.LonLatAt(0.8, 0), 35000);
    const double before = f.v.view.viewArea.cx;
    EXPECT_EQ(kNotAvailableNow, f.gps.FollowGps(kFollowAskedByUser));
    EXPECT_EQ(before, f.v.view.viewArea.cx);
  }
  {
    // At the centre nothing moves; the stale text goes to pane 0.
    GpsFixture f;
    f.StartWithFix(f.LonLatAt(0, 0), 95000);
    EXPECT_EQ(kNothingToDo, f.gps.FollowGps(0));
    EXPECT_EQ(u"1 分以前の古い位置情報です", f.panes.texts[0]);
  }
  {
    // No position: a notice only when the user asked.
    GpsFixture f;
    f.host.source = std::make_unique<ScriptedSource>();
    EXPECT_EQ(kNotAvailableNow, f.gps.FollowGps(0));
    EXPECT_TRUE(f.host.notices.empty());
    EXPECT_EQ(kNotAvailableNow, f.gps.FollowGps(kFollowAskedByUser));
    EXPECT_EQ((std::vector<std::u16string>{u"GPS 位置情報取得できませんでした"}), f.host.notices);
  }
}

TEST(MapGpsFollow, HeadingUpTurnsTheMapAboveTheMinimumSpeedAndTenDegrees) {
  struct Case {
    double speed, course, rotation;
    bool turns;
  };
  const Case cases[] = {{9.9, 90, 0, false}, {10, 90, 0, true}, {10, 355, 5, false}, {20, 340, 5, true}};
  for (const Case& c : cases) {
    GpsFixture f;
    QyWriteProfileInt(u"GPS", u"GpsDir", 1);
    f.v.view.SetRotation(c.rotation);
    f.StartWithFix(f.LonLatAt(0.1, 0.1));
    f.host.source->fix.speed = c.speed;
    f.host.source->fix.course = c.course;
    f.gps.FollowGps(0);
    EXPECT_NEAR(c.turns ? c.course : c.rotation, f.v.view.rotation, 1e-9) << c.speed << " " << c.course;
  }
}

TEST(MapGpsFollow, IntervalsFromTheMenuAndGpsUpdate) {
  GpsFixture f;
  // The menu marks the current interval and a choice starts updating.
  f.host.made = new ScriptedSource();
  f.host.menuChoice = 10012;
  EXPECT_EQ(kDone, f.gps.OnGpsMenu(101));
  ASSERT_EQ(8u, f.host.lastMenu.size());
  EXPECT_TRUE(f.host.lastMenu[7].checked);  // "自動更新 なし" while the interval was 0
  EXPECT_EQ(2000, f.gps.Interval());
  EXPECT_EQ(2000u, f.host.timers.at(kGpsUpdateTimer));
  EXPECT_EQ(2000, QyGetProfileInt(u"GPS", u"Interval", -1));
  f.gps.OnGpsMenu(101);
  EXPECT_TRUE(f.host.lastMenu[3].checked);

  // No choice is a cancel.
  f.host.menuChoice = 0;
  EXPECT_EQ(kCancelled, f.gps.OnGpsMenu(101));

  // GpsUpdate and its state rule.
  std::vector<std::u16string> five = {u"5"}, zero = {u"0"}, none;
  EXPECT_EQ(kEmptyOrOutOfRange, f.gps.OnGpsUpdate(none));
  EXPECT_EQ(kDone, f.gps.OnGpsUpdate(five));
  EXPECT_EQ(5000u, f.host.timers.at(kGpsUpdateTimer));
  EXPECT_EQ(command_state::kChecked, f.gps.GpsUpdateState(five));
  EXPECT_EQ(command_state::kUnchecked, f.gps.GpsUpdateState(zero));
  EXPECT_EQ(command_state::kDisabled, f.gps.GpsUpdateState(none));
  EXPECT_EQ(kDone, f.gps.OnGpsUpdate(zero));
  EXPECT_EQ(0u, f.host.timers.count(kGpsUpdateTimer));
  EXPECT_EQ(0, QyGetProfileInt(u"GPS", u"Interval", -1));
  EXPECT_EQ(command_state::kChecked, f.gps.GpsUpdateState(zero));

  // An update tick with a position follows it silently.
  f.StartWithFix(f.LonLatAt(0.8, 0));
  const double before = f.v.view.viewArea.cx;
  f.gps.OnTimer(kGpsUpdateTimer);
  EXPECT_GT(f.v.view.viewArea.cx, before);
}

TEST(MapGpsFollow, TheMenuSaysWhenNoReceiverIsFound) {
  GpsFixture f;
  f.host.menuChoice = 10011;
  EXPECT_EQ(kNotAvailableNow, f.gps.OnGpsMenu(101));
  EXPECT_EQ((std::vector<std::u16string>{u"GPSデバイスを検出できませんでした"}), f.host.notices);
  EXPECT_EQ(1000, f.gps.Interval());  // kept, but not applied
  EXPECT_EQ(0u, f.host.timers.count(kGpsUpdateTimer));
}

// A survey layer (the view's plane layer) with points placed at metre
// offsets from a GPS position off the view's centre.
struct SearchFixture : GpsFixture {
  SearchFixture() {
    QyWriteProfileInt(u"GPS", u"SearchPoint", 2);
    host.survey = v.view.GetCurrentLayer();
    // Inside the view's inner part: the map does not move, so every follow
    // step searches again.
    StartWithFix(LonLatAt(0.1, 0.1));
    int zone = 0;
    EXPECT_TRUE(host.survey->FromLonLat(host.source->fix.lonLat, here, zone));
  }
  int AddPointAt(double dx, double dy) {
    const _FPOINT at(here.x + dx, here.y + dy);
    return host.survey->AddPoint(1, &at, -999);
  }
  _FPOINT here;
};

TEST(MapGpsPointSearch, DistancesRoundToFiftyMetres) {
  struct Case {
    double metres;
    int rounded;
  };
  const Case cases[] = {{0, 0}, {24, 0}, {25, 50}, {74.9, 50}, {75, 100}, {124, 100}, {125, 150}, {-25, -50}};
  for (const Case& c : cases) EXPECT_EQ(c.rounded, RoundSearchDistance(c.metres)) << c.metres;
  EXPECT_EQ(u"杭1 まで約 100 M", PointSearchStatusText(u"杭1", 100));
  EXPECT_EQ(u"杭1 のすぐ近くです", PointSearchStatusText(u"杭1", 0));
  EXPECT_EQ(u"杭1 まで やく 100 メートルです", PointSearchSpeechText(u"杭1", 100));
  EXPECT_EQ(u"杭1 のすぐ近くです", PointSearchSpeechText(u"杭1", 0));
}

TEST(MapGpsPointSearch, TheNearestPointInTheSquareIsShownMarkedAndSpoken) {
  struct Case {
    std::vector<_FPOINT> offsets;  // points placed, metres east and north
    int nearest;                   // index into offsets, -1 for none found
    std::u16string status, speech;
  };
  const Case cases[] = {
      {{{24, 0}}, 0, u"のすぐ近くです", u"のすぐ近くです"},
      {{{0, 75}}, 0, u"まで約 100 M", u"まで やく 100 メートルです"},
      {{{0, -124}, {140, 0}}, 0, u"まで約 100 M", u"まで やく 100 メートルです"},
      // The square's corner lies farther than its side's middle.
      {{{140, 140}, {0, 149}}, 1, u"まで約 150 M", u"まで やく 150 メートルです"},
      // Outside the 300 m square, also diagonally inside the circle.
      {{{151, 0}, {0, -160}}, -1, u"", u""},
      // Of two points at one distance the first is kept.
      {{{60, 0}, {-60, 0}}, 0, u"まで約 50 M", u"まで やく 50 メートルです"},
  };
  for (const Case& c : cases) {
    SearchFixture f;
    std::vector<int> records;
    for (const _FPOINT& o : c.offsets) records.push_back(f.AddPointAt(o.x, o.y));
    ASSERT_EQ(kDone, f.gps.FollowGps(0));
    ASSERT_EQ(1u, f.host.markers.size());
    if (c.nearest < 0) {
      EXPECT_FALSE(f.host.markers[0]);
      EXPECT_EQ(0, f.host.alarms);
      continue;
    }
    const std::u16string name = u"杭" + plat::FromUtf8(std::to_string(records[static_cast<size_t>(c.nearest)]));
    EXPECT_EQ(name + u" " + c.status, f.panes.texts[0]);
    EXPECT_EQ(0x006400u, f.panes.colors[0]);
    EXPECT_TRUE(f.host.markers[0]);
    _FPOINT expected;
    const _FPOINT& o = c.offsets[static_cast<size_t>(c.nearest)];
    ASSERT_TRUE(f.host.survey->ToLonLat(_FPOINT(f.here.x + o.x, f.here.y + o.y), expected));
    EXPECT_NEAR(expected.x, f.host.markerAt.x, 1e-9);
    EXPECT_NEAR(expected.y, f.host.markerAt.y, 1e-9);
    EXPECT_EQ(1, f.host.alarms);
    EXPECT_EQ((std::vector<std::u16string>{name + u" " + c.speech}), f.host.spoken);
  }
}

TEST(MapGpsPointSearch, AnnouncementsRepeatOnlyAfterTheirIntervals) {
  SearchFixture f;  // SpeakInterval 6 s by default
  const int first = f.AddPointAt(0, 100);
  struct Step {
    uint64_t advanceMs;
    double firstNorth;  // where the first point lies now
    bool announced;
  };
  const Step steps[] = {
      {0, 100, true},       // the first announcement
      {29999, 100, false},  // same point, same distance: five intervals
      {1, 100, true},
      {5999, 140, false},   // a new distance waits one interval
      {1, 140, true},
  };
  int alarms = 0;
  for (const Step& s : steps) {
    f.host.now += s.advanceMs;
    f.host.survey->MovePoint(first, _FPOINT(f.here.x, f.here.y + s.firstNorth));
    f.gps.FollowGps(0);
    if (s.announced) ++alarms;
    EXPECT_EQ(alarms, f.host.alarms) << s.advanceMs << " " << s.firstNorth;
  }
  // Another point is announced at once.
  f.AddPointAt(0, -10);
  f.host.now += 1;
  f.gps.FollowGps(0);
  EXPECT_EQ(alarms + 1, f.host.alarms);
  EXPECT_EQ(static_cast<size_t>(alarms + 1), f.host.spoken.size());

  // Mode 1 sounds the alarm without speech; mode 0 searches nothing.
  QyWriteProfileInt(u"GPS", u"SearchPoint", 1);
  f.host.now += 60000;
  f.gps.FollowGps(0);
  EXPECT_EQ(alarms + 2, f.host.alarms);
  EXPECT_EQ(static_cast<size_t>(alarms + 1), f.host.spoken.size());
  QyWriteProfileInt(u"GPS", u"SearchPoint", 0);
  const size_t markers = f.host.markers.size();
  f.gps.FollowGps(0);
  EXPECT_EQ(markers, f.host.markers.size());
}

TEST(MapGpsPointSearch, SpeechSwitchesBetweenAlarmAndSpeechOnly) {
  GpsFixture f;
  // With the search off the command refuses and writes nothing.
  EXPECT_EQ(kNotAvailableNow, f.gps.OnSpeech({}, 120));
  EXPECT_EQ(-7, QyGetProfileInt(u"GPS", u"SearchPoint", -7));
  EXPECT_EQ(command_state::kDisabled, f.gps.SpeechState({}, 120));

  struct Case {
    int before;
    std::vector<std::u16string> args;
    int after;
    const char16_t* image;
  };
  const Case cases[] = {{1, {}, 2, u"86.png"}, {2, {}, 1, u"87.png"}, {1, {u"1"}, 2, u"86.png"},
                        {2, {u"0"}, 1, u"87.png"}, {2, {u"5"}, 2, u"86.png"}};
  for (const Case& c : cases) {
    QyWriteProfileInt(u"GPS", u"SearchPoint", c.before);
    f.host.images.clear();
    EXPECT_EQ(kDone, f.gps.OnSpeech(c.args, 120));
    EXPECT_EQ(c.after, QyGetProfileInt(u"GPS", u"SearchPoint", 0));
    EXPECT_EQ(c.image, f.host.images[120]);
    // With an argument the state names the mode without touching the image.
    f.host.images.clear();
    EXPECT_EQ(c.after == 2 ? command_state::kChecked : command_state::kUnchecked, f.gps.SpeechState({u"1"}, 120));
    EXPECT_EQ(c.after == 1 ? command_state::kChecked : command_state::kUnchecked, f.gps.SpeechState({u"0"}, 120));
    EXPECT_TRUE(f.host.images.empty());
  }
}

TEST(MapGpsFollow, MonitorSharingAndPlaybackCommands) {
  GpsFixture f;
  // Playback starts the GPS window it feeds, then opens its dialog.
  f.host.made = new ScriptedSource();
  EXPECT_EQ(kDone, f.gps.OnGpsLogPlay());
  EXPECT_EQ(1, f.host.starts);
  EXPECT_EQ(1, f.host.logPlayToggles);
  EXPECT_EQ(kDone, f.gps.OnGpsLogPlay());
  EXPECT_EQ(1, f.host.starts);
  EXPECT_EQ(2, f.host.logPlayToggles);

  // The monitor toggles; showing it hands over the waiting text.
  EXPECT_EQ(command_state::kUnchecked, f.gps.GpsMonitorState());
  EXPECT_EQ(kDone, f.gps.OnGpsMonitor());
  EXPECT_EQ(command_state::kChecked, f.gps.GpsMonitorState());
  EXPECT_EQ(1, f.host.source->flushes);
  EXPECT_EQ(kDone, f.gps.OnGpsMonitor());
  EXPECT_FALSE(f.host.monitorShown);
  EXPECT_EQ(1, f.host.source->flushes);

  // Sharing needs the staff table.
  EXPECT_EQ(command_state::kChecked, f.gps.GpsPosPutState());
  EXPECT_EQ(kEmptyOrOutOfRange, f.gps.OnGpsPosPut());
  AddStaffTable(*f.v.project);
  f.panes.staffId = 9;
  EXPECT_EQ(kDone, f.gps.OnGpsPosPut());
  EXPECT_EQ(u"佐藤", f.host.source->shareId);
  EXPECT_EQ(command_state::kUnchecked, f.gps.GpsPosPutState());
  EXPECT_EQ(kDone, f.gps.OnGpsPosPut());
  EXPECT_EQ(u"", f.host.source->shareId);
  // A staff id without a record shares nothing.
  f.panes.staffId = 8;
  EXPECT_EQ(kDone, f.gps.OnGpsPosPut());
  EXPECT_EQ(u"", f.host.source->shareId);
}

class MapExecutorGps : public MapCommandFixture {};

TEST_F(MapExecutorGps, GpsCommandsReachTheFollowStepOnceItIsThere) {
  // Without the map window's GPS the names go on to the record pane.
  EXPECT_EQ(kNoSuchCommand, Run({u"GpsUpdate", u"3"}));
  EXPECT_EQ(1u, records.executed.size());

  GpsFixture g;
  g.host.made = new ScriptedSource();
  executor.SetGpsFollow(&g.gps);
  records.executed.clear();
  EXPECT_EQ(kDone, Run({u"gpsupdate", u"3"}));
  EXPECT_EQ(3000, g.gps.Interval());
  // The GPS runs already but has no fix yet.
  EXPECT_EQ(kNotAvailableNow, Run({u"GpsPos"}));
  EXPECT_EQ(u"GPS 位置情報取得できませんでした", g.host.notices.back());
  EXPECT_TRUE(records.executed.empty());
}

}  // namespace
