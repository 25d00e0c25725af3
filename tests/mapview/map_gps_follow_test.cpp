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

namespace {

using namespace command_result;

struct ScriptedSource : MapGpsSource {
  int flags = 0x0301;  // COM3
  bool hasFix = false;
  MapGpsFix fix;
  int closes = 0;
  int Start() override { return flags; }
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
