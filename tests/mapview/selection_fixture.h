// The point selection's test bench: the map tools' bench with a map command
// executor over the real view, a record pane that also records list rebuilds
// and photographs, and a view window that records the tool's overlay and
// hands drawn areas to the executor's selection, as the map window does.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "map_command_fakes.h"
#include "mapview/map_command_executor.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/map_view_commands.h"
#include "track_fixture.h"

class SelectionRecordPane : public TrackRecordPane {
 public:
  // Going to a record moves the map, and the view repaints under the tool.
  void GoToRecord(int record) override {
    TrackRecordPane::GoToRecord(record);
    if (repaintOnGoTo)
      if (OrvTrack* tool = OrvTrackGetCurrent()) tool->AfterViewPaint();
  }
  bool repaintOnGoTo = false;
  void RefreshRecordList(int flags) override { calls.push_back(u"RefreshRecordList " + Num(flags)); }
  void TakePhoto(int field, int record) override { calls.push_back(u"TakePhoto " + Num(field) + u" " + Num(record)); }
  std::u16string GetPointDisplayName(int record) const override { return u"杭" + Num(record); }
};

class SelectionViewHost : public TrackViewHost {
 public:
  void SetToolOverlay(const MapToolOverlay* shown) override {
    overlay = shown != nullptr ? std::make_unique<MapToolOverlay>(*shown) : nullptr;
    ++overlayChanges;
  }
  void SelectByArea(int kind, const std::vector<_FPOINT>& figure, int flags) override {
    areas.push_back({kind, figure, flags});
    if (executor != nullptr) executor->SelectionCommands().SelectPointsInArea(kind, figure, flags);
  }
  struct Area {
    int kind;
    std::vector<_FPOINT> figure;
    int flags;
  };
  std::unique_ptr<MapToolOverlay> overlay;
  int overlayChanges = 0;
  std::vector<Area> areas;
  MapCommandExecutor* executor = nullptr;
};

class SelectionFixture : public TrackFixture {
 protected:
  SelectionFixture() {
    view.SetHost(&selectionHost);
    selectionHost.view = &view;
    selectionHost.records = &pane;
    selectionHost.executor = &executor;
    pane.survey = survey;
  }
  ~SelectionFixture() override {
    // The tools end while their window is still there.
    QyTrackKillAll();
    QyTrackDeleteFinished();
    view.SetHost(&host);
  }
  int Run(const std::vector<std::u16string>& command) {
    std::vector<std::u16string> tokens = command;
    return executor.ExecuteCommand(101, tokens);
  }
  // Adds a survey point; answers its number.
  int AddPoint(double x, double y) {
    const _FPOINT p(kSurveyCx + x, kSurveyCy + y);
    return survey->AddPoint(1, &p, -999);
  }
  uint32_t FlagOf(int point) { return survey->GetPoint(point, 0)->Flag; }

  bool visible = true;
  SelectionRecordPane pane;
  SelectionViewHost selectionHost;
  MapViewCommands commands{view, [this] { return visible; }};
  FakeWindow window;
  FakeShell shell;
  MapCommandExecutor executor{commands, window, shell, &pane};
};
