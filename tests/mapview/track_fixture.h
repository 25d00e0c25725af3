// The map tools' test bench: a view of 800 x 600 pixels over a small project
// whose current layer is a survey layer (plane zone IX, 400 by 300 metres,
// three survey points and a point table), a window that records what the
// tools ask of it (timers, capture, beeps, waits, the confirmation panel,
// the button refresh), a record pane that records the tools' calls, and a
// tick clock the test moves by hand. The tool stack starts and ends empty.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "layers/orv_layer.h"
#include "map_view_test_host.h"
#include "mapview/map_record_pane.h"
#include "mapview/orv_track.h"
#include "mapview/track_shell.h"
#include "project/orv_mgr.h"

// What a tool asked of its window, beside the fake view window's own record.
class TrackViewHost : public FakeViewHost {
 public:
  struct Panel {
    int show, kind;
    std::u16string caption;
  };
  void StartTimer(unsigned id, unsigned ms) override { timers.push_back({static_cast<int>(id), static_cast<int>(ms)}); }
  void StopTimer(unsigned id) override { stoppedTimers.push_back(static_cast<int>(id)); }
  void SetMouseCapture(int on) override { capture = on; }
  void TakeFocus() override { ++focus; }
  void Beep() override { ++beeps; }
  void WaitPumping(unsigned ms) override { waits.push_back(static_cast<int>(ms)); }
  void ShowTrackFixDlg(int show, int kind, const std::u16string& caption) override {
    panels.push_back({show, kind, caption});
  }
  void UpdateMapButtonStates() override { ++buttonUpdates; }
  void HideAttrTip() override { ++tipHides; }
  MapRecordPane* GetRecordPane() override { return records; }
  std::vector<OrvLayer*> JopSurveyLayers() override { return jopLayers; }
  void SwitchSurveyLayer(int index, OrvLayer* layer) override { switches.push_back({index, layer}); }

  std::vector<OrvLayer*> jopLayers;                    // the jop mode's survey layers
  std::vector<std::pair<int, OrvLayer*>> switches;     // index, layer
  std::vector<std::pair<int, int>> timers;  // id, ms
  std::vector<int> stoppedTimers;
  std::vector<int> waits;
  std::vector<Panel> panels;
  int capture = 0, focus = 0, beeps = 0, buttonUpdates = 0, tipHides = 0;
  MapRecordPane* records = nullptr;
};

// A record pane that records the point tools' calls.
class TrackRecordPane : public MapRecordPane {
 public:
  int ExecuteCommand(int32_t, std::vector<std::u16string>&) override { return 0; }
  int QueryCommandState(int32_t, std::vector<std::u16string>&) override { return -2; }
  std::u16string GetCurrentUid() const override { return {}; }
  bool IsEditing() const override { return false; }
  OrvLayer* GetSurveyLayer() const override { return survey; }
  int ConfirmDiscardEdit() override {
    ++discardQuestions;
    return discardAnswer;
  }
  void GoToRecord(int record) override { calls.push_back(u"GoToRecord " + Num(record)); }
  void AppendNewRecord(int record) override { calls.push_back(u"AppendNewRecord " + Num(record)); }
  void ApplyBasePolygonLayer(int record) override { calls.push_back(u"ApplyBasePolygonLayer " + Num(record)); }
  void MarkRecordChanged(int record) override { calls.push_back(u"MarkRecordChanged " + Num(record)); }

  static std::u16string Num(int n) {
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
  }

  OrvLayer* survey = nullptr;
  int discardAnswer = 1;
  int discardQuestions = 0;
  std::vector<std::u16string> calls;
};

// A message box that records its texts and answers as told.
class RecordingTrackShell : public OrvTrackShell {
 public:
  RecordingTrackShell() { previous = SetOrvTrackShell(this); }
  ~RecordingTrackShell() override { SetOrvTrackShell(previous); }
  int MessageBox(const std::u16string& text, unsigned flags) override {
    texts.push_back(text);
    this->flags.push_back(flags);
    return answer;
  }
  std::vector<std::u16string> texts;
  std::vector<unsigned> flags;
  int answer = kTrackIdYes;

 private:
  OrvTrackShell* previous = nullptr;
};

// The survey layer's place: zone IX near Tokyo Station.
constexpr double kSurveyCx = -5900, kSurveyCy = -35400;

class TrackFixture : public ::testing::Test {
 protected:
  static uint32_t now;
  static uint32_t Ticks() { return now; }

  TrackFixture() : view(&host) {
    QyTrackResetChain();
    savedClock = OrvTrack::clock;
    OrvTrack::clock = &Ticks;
    now = 100000;
    host.view = &view;
    host.records = &records;
    project = new OrvMgr(1);
    survey = new OrvLayer;
    survey->SetTitle(u"survey");
    CoordBlock& b = survey->Block();
    b.Type = kCoordPlane;
    b.JGD = 2;
    b.RectKei = 9;
    b.RectScaleDenomi = 2500;
    survey->Recompute();
    const _FPOINT extent[4] = {{kSurveyCx - 200, kSurveyCy - 150}, {kSurveyCx - 200, kSurveyCy + 150},
                               {kSurveyCx + 200, kSurveyCy + 150}, {kSurveyCx + 200, kSurveyCy - 150}};
    for (int i = 0; i < 4; ++i) survey->Block().RectQP[i] = extent[i];
    auto* table = new OrvDb;
    table->AddFieldNamed(kOrvFieldInteger, u"code", 0, 0);
    survey->SetKindDb(kOrvKindPoint, table, 1);
    for (const _FPOINT& p : kPoints) survey->AddPoint(1, &p, -999);
    project->AddLayer(survey);
    project->RebuildLayerList();
    project->SetCurrentLayer(static_cast<uint32_t>(survey->GetObjectId()), 0);
    view.SetProject(project);
    records.survey = survey;
  }
  ~TrackFixture() override {
    QyTrackKillAll();
    QyTrackDeleteFinished();
    QyTrackResetChain();
    OrvTrack::clock = savedClock;
  }

  // The data point under a client pixel.
  _FPOINT At(int x, int y) {
    _FPOINT p;
    view.ClientToData(x, y, &p);
    return p;
  }
  // The client pixel of a data point.
  POINT PixelOf(const _FPOINT& p) {
    POINT out{};
    view.DataToClient(p, &out);
    return out;
  }
  // Data metres per client pixel along x.
  double MetresPerPixel() { return view.PixelsToDataLength(1, 1); }

  // The three survey points: the centre, 50 m east, 50 m north.
  static inline const _FPOINT kPoints[3] = {{kSurveyCx, kSurveyCy}, {kSurveyCx + 50, kSurveyCy}, {kSurveyCx, kSurveyCy + 50}};

  TrackViewHost host;
  MapCtrlView view;
  OrvMgr* project = nullptr;  // owned by the view
  OrvLayer* survey = nullptr;
  TrackRecordPane records;
  RecordingPanes panes;
  uint32_t (*savedClock)() = nullptr;
};

inline uint32_t TrackFixture::now = 0;
