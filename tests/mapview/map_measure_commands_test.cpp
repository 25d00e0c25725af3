// The measuring, GPS-log, refresh and wait commands of the map executor:
// every name reaches its handler, the results of the edge cases, and the
// GPS trace layer of a real project.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../support/test_scratch.h"
#include "attrdb/day_serial.h"
#include "attrdb/orv_db.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "layers/orv_layer.h"
#include "map_command_fakes.h"
#include "mapview/map_command_executor.h"
#include "mapview/map_gps_log_import.h"
#include "mapview/map_refresh_commands.h"
#include "mapview/map_view_commands.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "ui/qy_track.h"

namespace {

using namespace command_result;

// Records what the commands ask of the view. rangeAnswer is the scripted result of the range tool,
// which lets a test see how the executor passes it on.
struct MeasureView : FakeView {
  int StartRangeTool(const std::vector<std::u16string>& args) override {
    rangeArgs = args;
    ++rangeStarts;
    return rangeAnswer;
  }
  void ZoomToDataRect(const QyDRect& rect) override { zooms.push_back(rect); }
  bool MakeLayerCurrent(int layerId) override {
    currentLayer = layerId;
    return true;
  }
  std::vector<std::u16string> rangeArgs;
  int rangeStarts = 0, rangeAnswer = kStarted, currentLayer = 0;
  std::vector<QyDRect> zooms;
};

// Answers the dialogs from preset fields and logs the calls. An empty chosen stands for a
// cancelled file dialog. WaitPumping only notes the time, so a Wait command costs a test nothing.
struct MeasureShell : FakeShell {
  std::u16string AskOpenFileName(const std::u16string& extension, const std::u16string& proposed,
                                 const std::u16string& filter) override {
    // The three arguments are joined with a bar, and the filter holds bars of its own. With no
    // proposed name the entry therefore begins with log followed by two bars.
    asked.push_back(extension + u"|" + proposed + u"|" + filter);
    return chosen;
  }
  void CloseGpsLog() override { calls.push_back(u"CloseGpsLog"); }
  void OpenGpsLog() override { calls.push_back(u"OpenGpsLog"); }
  void WaitPumping(unsigned ms) override { waits.push_back(static_cast<int>(ms)); }
  void SaveChangedSurveyData() override { calls.push_back(u"SaveChangedSurveyData"); }
  bool ReopenProject(int mode) override {
    reopenModes.push_back(mode);
    return reopenSucceeds;
  }
  bool AskYesNo(const std::u16string& text) override {
    questions.push_back(text);
    return answerYes;
  }
  std::u16string chosen;
  std::vector<std::u16string> asked, calls, questions;
  std::vector<int> waits, reopenModes;
  bool reopenSucceeds = true, answerYes = false;
};

struct MeasureProject : FakeCommandProject {
  std::vector<std::u16string> ModifiedSurveyLayerTitles() override { return modified; }
  std::vector<std::u16string> modified;
};

class MeasureCommandsTest : public ::testing::Test {
 protected:
  // A settings file of the test's own: tests running at the same time keep
  // apart the last log they chose.
  MeasureCommandsTest() {
    view.project = &project;
    QyResetProfileStore();
    QySetProfileFile(settings.Wide("velunor.ini").c_str());
  }
  ~MeasureCommandsTest() override { QyResetProfileStore(); }
  TestScratch settings;
  // Takes the command as a constant list and hands the executor a copy of its own, so a test's
  // tokens stay as written.
  int Run(const std::vector<std::u16string>& command) {
    std::vector<std::u16string> tokens = command;
    return executor.ExecuteCommand(101, tokens);
  }
  MeasureProject project;
  MeasureView view;
  FakeWindow window;
  MeasureShell shell;
  FakeRecordPane records;
  // Declared last because it is built from the view, window, shell and record pane above; members
  // are constructed in declaration order and destroyed in reverse.
  MapCommandExecutor executor{view, window, shell, &records};
};

TEST_F(MeasureCommandsTest, EveryCommandHasAHandler) {
  for (const char16_t* name : {u"RangeOp", u"GpsLogTrace", u"GpsLogClear", u"TrackWait", u"RefreshMgr", u"Wait"})
    EXPECT_FALSE(IsMapCommandWithoutHandler(name)) << plat::ToUtf8(name);
}

TEST_F(MeasureCommandsTest, RangeOpStartsTheToolWithItsArguments) {
  // The lower-case name still finds the command, and the tool receives just what follows the name.
  EXPECT_EQ(Run({u"rangeop", u"-x"}), kStarted);
  EXPECT_EQ(view.rangeArgs, std::vector<std::u16string>{u"-x"});
  const struct {
    bool attached;
    // The tool's kCannotRunWithData reaches the caller as kNotAvailableNow, whereas 0 passes
    // through unchanged. A detached view gives kNotAvailableNow even though the tool would have
    // answered kStarted.
    int toolAnswer, expected;
  } cases[] = {{false, kStarted, kNotAvailableNow}, {true, kCannotRunWithData, kNotAvailableNow}, {true, 0, 0}};
  for (const auto& c : cases) {
    view.attached = c.attached;
    view.rangeAnswer = c.toolAnswer;
    EXPECT_EQ(Run({u"RangeOp"}), c.expected) << c.attached << " " << c.toolAnswer;
  }
}

TEST_F(MeasureCommandsTest, WaitAndTrackWait) {
  EXPECT_EQ(Run({u"Wait", u"500"}), kDone);
  EXPECT_EQ(Run({u"Wait"}), kDone);
  // Two runs but one entry: Wait without a number is done at once and never reaches WaitPumping.
  EXPECT_EQ(shell.waits, std::vector<int>{500});
  // No current tool: returns at once.
  QyTrackResetChain();
  EXPECT_EQ(Run({u"TrackWait"}), kDone);
  EXPECT_EQ(Run({u"TrackWait", u"1"}), kDone);
}

TEST_F(MeasureCommandsTest, RefreshMgrAsksOnlyForModifiedSurveyLayersWithoutSaving) {
  const struct {
    std::vector<std::u16string> args;
    std::vector<std::u16string> modified;
    bool yes, reopens;
    int expected;
    // The question needs both mode 2 and a modified survey layer; either one alone asks nothing.
    // The option name is accepted as -mode and as -Mode.
    size_t questions;
  } cases[] = {
      {{}, {u"調査"}, false, true, kDone, 0},                       // mode 0 saves: no question
      {{u"-mode", u"1"}, {u"調査"}, false, true, kDone, 0},
      {{u"-Mode", u"2"}, {}, false, true, kDone, 0},              // nothing modified: at once
      {{u"-Mode", u"2"}, {u"調査"}, false, true, kCancelled, 1},   // keeps the edits
      {{u"-Mode", u"2"}, {u"調査"}, true, true, kDone, 1},
      {{u"-Mode", u"0"}, {}, false, false, kNotAvailableNow, 0},  // reopening fails
  };
  for (const auto& c : cases) {
    shell.questions.clear();
    shell.reopenModes.clear();
    shell.calls.clear();
    project.modified = c.modified;
    shell.answerYes = c.yes;
    shell.reopenSucceeds = c.reopens;
    std::vector<std::u16string> command = {u"RefreshMgr"};
    command.insert(command.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(Run(command), c.expected);
    EXPECT_EQ(shell.questions.size(), c.questions);
    // The record pane writes its data before every reopening.
    EXPECT_EQ(shell.calls.size(), c.expected == kCancelled ? 0u : 1u);
  }
  EXPECT_EQ(RefreshDiscardQuestion({u"A", u"B"}),
            u"編集済のレイヤーがあります。\r\nA\r\nB\r\n編集結果を破棄してリフレッシュしてよろしいですか？");
}

// ---- the GPS log import on a real project ----

class GpsLogImportTest : public MeasureCommandsTest {
 protected:
  // The base constructor has already pointed the view at the fake project; this body runs later
  // and replaces it with the adapter over a real OrvMgr.
  GpsLogImportTest() : orv(new OrvMgr(1)), commandProject(orv.get()) { view.project = &commandProject; }
  std::u16string Fixture(const char* name) { return plat::FromUtf8(std::string(VELUNOR_TEST_DATA_DIR "/gps_log/") + name); }
  OrvLayer* Trace() { return orv->FindLayer(kGpsTraceTitle); }
  // Gives -1 when there is no trace layer, so that a missing layer and an emptied one, which gives
  // 0, can be told apart.
  int TraceCount() { return Trace() ? Trace()->GetCount(kOrvKindPoint, 1) : -1; }

  // Must stay above commandProject, which is built from its raw pointer and has to be destroyed
  // before the manager.
  std::unique_ptr<OrvMgr> orv;
  OrvMgrCommandProject commandProject;
};

TEST_F(GpsLogImportTest, OwnLogLinesBecomePointsOfANewTraceLayer) {
  shell.chosen = Fixture("track_own.log");
  EXPECT_EQ(Run({u"GpsLogTrace"}), kDone);
  ASSERT_EQ(shell.asked.size(), 1u);
  EXPECT_EQ(shell.asked[0], u"log||GPSログファイル(*.log)|*.log;*.txt||");
  EXPECT_EQ(QyGetProfileString(kGpsLogSection, kGpsLogKey, u""), shell.chosen);
  // The running GPS log is closed before the import and opened again after it, in that order.
  EXPECT_EQ(shell.calls, (std::vector<std::u16string>{u"CloseGpsLog", u"OpenGpsLog"}));
  OrvLayer* trace = Trace();
  ASSERT_NE(trace, nullptr);
  EXPECT_TRUE(trace->IsDegrees());
  EXPECT_EQ(trace->GetBlock().JGD, 1);
  EXPECT_NE(trace->GetStatus(), 0);
  // The line with seven tokens is left out.
  ASSERT_EQ(TraceCount(), 5);
  // Points are numbered from 1. P holds longitude, latitude and altitude in that order.
  const OrvPointRecord* first = trace->GetPoint(1, 0);
  EXPECT_DOUBLE_EQ(first->P[0], 139.7671);
  EXPECT_DOUBLE_EQ(first->P[1], 35.6812);
  EXPECT_DOUBLE_EQ(first->P[2], 40.0);
  OrvDb* table = trace->GetKindDb(kOrvKindPoint);
  ASSERT_NE(table, nullptr);
  // 9:30:05 on 31 January 2024 (time written with five digits), value 1.
  EXPECT_DOUBLE_EQ(table->GetCellDouble(0, 1, 0), OrvDateFromParts(2024, 1, 31, 9, 30, 5));
  EXPECT_DOUBLE_EQ(table->GetCellDouble(1, 1, 0), 1);
  EXPECT_EQ(view.currentLayer, trace->GetObjectId());
  ASSERT_EQ(view.zooms.size(), 1u);
  // The zoom area spans the imported points, here from longitude 139.7671 to 139.7713.
  EXPECT_NEAR(view.zooms[0].x1, 139.7671, 1e-12);
  EXPECT_NEAR(view.zooms[0].x2, 139.7713, 1e-12);
  EXPECT_EQ(shell.modified, 1);
  EXPECT_EQ(shell.notices.back(), u"5 点　取り込みました (" + shell.chosen + u")");
}

TEST_F(GpsLogImportTest, ImportingTheSameFileTwiceKeepsOneCopyOfEachPoint) {
  shell.chosen = Fixture("track_own.log");
  ASSERT_EQ(Run({u"GpsLogTrace"}), kDone);
  ASSERT_EQ(Run({u"GpsLogTrace"}), kDone);
  EXPECT_EQ(TraceCount(), 5);
  // The second import succeeds but reports 0 points taken, since the five are already in the
  // layer. The next file brings six new ones: 5 + 6 = 11.
  EXPECT_EQ(shell.notices.back(), u"0 点　取り込みました (" + shell.chosen + u")");
  // Another file adds its own points.
  shell.chosen = Fixture("track_garmin.txt");
  ASSERT_EQ(Run({u"GpsLogTrace"}), kDone);
  EXPECT_EQ(TraceCount(), 11);
}

TEST_F(GpsLogImportTest, TrackpointLinesWithHemispheres) {
  shell.chosen = Fixture("track_garmin.txt");
  ASSERT_EQ(Run({u"GpsLogTrace"}), kDone);
  ASSERT_EQ(TraceCount(), 6);
  // The sixth and last point carries the southern and western hemispheres, which must come out as
  // negative latitude and longitude.
  const OrvPointRecord* south = Trace()->GetPoint(6, 0);
  EXPECT_DOUBLE_EQ(south->P[1], -35.5);
  EXPECT_DOUBLE_EQ(south->P[0], -58.5);
  EXPECT_DOUBLE_EQ(south->P[2], 12);
  EXPECT_DOUBLE_EQ(Trace()->GetKindDb(kOrvKindPoint)->GetCellDouble(0, 6, 0), OrvDateFromParts(2024, 1, 31, 1, 31, 0));
}

TEST_F(GpsLogImportTest, CancelMissingFileAndNoUsableLine) {
  // Cancelled: 9, the setting unchanged, nothing made.
  QyWriteProfileString(kGpsLogSection, kGpsLogKey, u"/before.log");
  shell.chosen.clear();
  EXPECT_EQ(Run({u"GpsLogTrace"}), kCancelled);
  EXPECT_EQ(QyGetProfileString(kGpsLogSection, kGpsLogKey, u""), u"/before.log");
  EXPECT_EQ(shell.asked.back(), u"log|/before.log|GPSログファイル(*.log)|*.log;*.txt||");
  EXPECT_EQ(Trace(), nullptr);
  // A file that does not open: -3 with the notice, the GPS log opened again.
  TestScratch scratch;
  // The name is in a fresh scratch directory and no file is written there, so opening fails. That
  // happens before the trace layer is made, which is why Trace() is still null.
  shell.chosen = scratch.Wide("missing.log");
  EXPECT_EQ(Run({u"GpsLogTrace"}), kNotAvailableNow);
  EXPECT_EQ(shell.notices.back(), u"指定のファイルを開くことができません " + shell.chosen);
  EXPECT_EQ(shell.calls.back(), u"OpenGpsLog");
  EXPECT_EQ(Trace(), nullptr);
  // No usable line: the notice, the layer made all the same, 0 points.
  std::ofstream(scratch.Path("empty.log")) << "hello\n@1,2,3\n";
  shell.chosen = scratch.Wide("empty.log");
  EXPECT_EQ(Run({u"GpsLogTrace"}), kDone);
  ASSERT_GE(shell.notices.size(), 2u);
  // The notice about missing data is the last but one, because the usual count of imported points
  // follows it.
  EXPECT_EQ(shell.notices[shell.notices.size() - 2], u"有効なデータはありませんでした " + shell.chosen);
  EXPECT_EQ(TraceCount(), 0);
}

TEST_F(GpsLogImportTest, GpsLogClearEmptiesTheTrace) {
  EXPECT_EQ(Run({u"GpsLogClear"}), kDone);  // no trace layer yet
  shell.chosen = Fixture("track_own.log");
  ASSERT_EQ(Run({u"GpsLogTrace"}), kDone);
  const int redraws = view.redraws;
  EXPECT_EQ(Run({u"GpsLogClear"}), kDone);
  EXPECT_EQ(TraceCount(), 0);
  // Clearing has to remove the attribute rows together with the points; the layer itself stays, so
  // the count above is 0 and not -1.
  EXPECT_EQ(Trace()->GetKindDb(kOrvKindPoint)->GetCount(0), 0);
  EXPECT_EQ(view.redraws, redraws + 1);
}

TEST(GpsLogLineTest, LinesOfTheThreeForms) {
  struct {
    const char* line;
    int taken;
    // Trackpoint positions are degrees and minutes: S35 30.0 is -(35 + 30 / 60) = -35.5, and E139
    // 15.0 is 139.25. Both forms need at least eight tokens. The accepted lines share altitude 10
    // and one time, so the table leaves those out.
    double lon, lat;
  } const cases[] = {
      {"@1,139.5,35.25,10.0,0,0,93005,20240131", 1, 139.5, 35.25},
      {"@1,139.5,35.25,10.0,0,0,93005", 0, 0, 0},  // seven tokens
      {"Trackpoint S35 30.0 E139 15.0 2024/01/31 09:30:05 10 m", 1, 139.25, -35.5},
      {"trackpoint N35 30.0 W139 15.0 2024/01/31 09:30:05 10", 1, -139.25, 35.5},
      {"Trackpoint N35 30.0 E139 15.0 2024/01/31 09:30:05", 0, 0, 0},  // seven tokens
      {"Waypoint N35 30.0 E139 15.0 2024/01/31 09:30:05 10", 0, 0, 0},
      {"$GPRMC,013000.00,A,3540.8720,N,13946.0260,E,0.5,45.0,310124,,,A*6F", 0, 0, 0},  // no NMEA reader
      {"", 0, 0, 0},
  };
  for (const auto& c : cases) {
    std::vector<GpsTracePoint> points;
    // The null argument means no NMEA reader is supplied, so the $GPRMC line yields 0 like an
    // unknown form.
    EXPECT_EQ(ReadGpsLogLine(c.line, nullptr, points), c.taken) << c.line;
    // A refused line has no point to look at, so the checks on points[0] are skipped.
    if (!c.taken) continue;
    EXPECT_DOUBLE_EQ(points[0].lon, c.lon) << c.line;
    EXPECT_DOUBLE_EQ(points[0].lat, c.lat) << c.line;
    EXPECT_DOUBLE_EQ(points[0].alt, 10) << c.line;
    EXPECT_DOUBLE_EQ(points[0].time, OrvDateFromParts(2024, 1, 31, 9, 30, 5)) << c.line;
  }
}

}  // namespace
