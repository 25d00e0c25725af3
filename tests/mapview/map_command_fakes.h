// Fakes of the map commands' surroundings: a view with a visible area, a
// project with parameters, a window, a shell and a record pane that record
// what the commands asked of them.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "mapview/map_command_codes.h"
#include "mapview/map_command_services.h"
#include "mapview/map_record_pane.h"

struct FakeCommandProject : MapCommandProject {
  int GetParamInt(const char16_t* key, int defaultValue) const override {
    auto it = params.find(key);
    return it == params.end() ? defaultValue : it->second;
  }
  void SetParamInt(const char16_t* key, int value) override { params[key] = value; }
  bool StoreInitialView(const QyRotRect& area) override {
    initialViews.push_back(area);
    return true;
  }
  void RefreshObjects() override { ++refreshes; }
  OrvDispMode* GetDispMode() override { return dispMode; }
  OrvWebTileMember* GetWebTileBackground() override { return webTile; }
  OrvWai* GetWai() override { return wai; }
  std::vector<MapLayerChoice> DisplayLayers() override { return layers; }
  void ToggleLayerShown(int index) override {
    for (MapLayerChoice& layer : layers)
      if (layer.index == index) layer.shown = !layer.shown;
  }
  std::vector<StaffEntry> StaffList() override { return staff; }

  std::vector<MapLayerChoice> layers;
  std::vector<StaffEntry> staff;
  std::map<std::u16string, int> params;
  OrvDispMode* dispMode = nullptr;
  OrvWebTileMember* webTile = nullptr;
  OrvWai* wai = nullptr;
  std::vector<QyRotRect> initialViews;
  int refreshes = 0;
};

struct FakeView : MapCommandView {
  MapCommandProject* Project() const override { return attached ? project : nullptr; }
  bool IsWindowVisible() const override { return visible; }
  bool GetViewRect(QyRotRect& out) const override {
    out = area;
    return true;
  }
  void SetViewRect(const QyRotRect& in) override { area = in; }
  bool IsAtZoomLimit(bool zoomIn) const override { return zoomIn ? atInLimit : atOutLimit; }
  void ZoomToExtent() override { area = extent; }
  void ReattachProject() override {
    FakeCommandProject* fake = static_cast<FakeCommandProject*>(project);
    area = fake && !fake->initialViews.empty() ? fake->initialViews.back() : extent;
  }
  void SetScaleDenominator(double value) override { scale = value; }
  double GetRotation() const override { return rotation; }
  void SetRotation(double degrees) override { rotation = degrees; }
  int StartZoomTool(int mode, const std::vector<std::u16string>& args) override {
    toolMode = mode;
    toolArgs = args;
    return toolAnswer;
  }
  void Redraw() override { ++redraws; }

  MapCommandProject* project = nullptr;
  bool attached = true;
  bool visible = true;
  QyRotRect area{100, 200, 40, 20, 0};
  QyRotRect extent{0, 0, 1000, 500, 0};
  bool atInLimit = false;
  bool atOutLimit = false;
  double scale = 2500;
  double rotation = 0;
  int toolMode = -1;
  std::vector<std::u16string> toolArgs;
  int toolAnswer = command_result::kStarted;
  int redraws = 0;
};

struct FakeWindow : MapCommandWindow {
  void LayoutChildren() override { ++layouts; }
  void SyncSlaveView(int direction) override { syncs.push_back(direction); }
  bool IsMapViewShown() const override { return mapShown; }
  void ShowMapView(bool show) override { mapShown = show; }
  void ReloadRecordList() override { ++reloads; }
  void UpdateButtonStates() override { ++buttonUpdates; }
  int PopupMenu(const std::vector<MapMenuItem>& items, int32_t commandId) override {
    menus.push_back(items);
    menuCommandIds.push_back(commandId);
    return menuChoice;
  }
  // Answers the next of the queued choices, 0 (dismissed) when none is left.
  int PopupMenuAtCursor(const std::vector<MapMenuItem>& items) override {
    menus.push_back(items);
    menuCommandIds.push_back(-1);
    if (cursorChoices.empty()) return 0;
    const int choice = cursorChoices.front();
    cursorChoices.erase(cursorChoices.begin());
    return choice;
  }

  std::vector<int> cursorChoices;
  int layouts = 0;
  std::vector<int> syncs;
  bool mapShown = true;
  int reloads = 0;
  int buttonUpdates = 0;
  std::vector<std::vector<MapMenuItem>> menus;
  std::vector<int32_t> menuCommandIds;
  int menuChoice = 0;
};

struct FakeShell : MapCommandShell {
  bool IsEditable() const override { return editable; }
  bool SaveProject() override {
    ++saves;
    return saveSucceeds;
  }
  bool Restart() override {
    ++restarts;
    return restartSucceeds;
  }
  void KillAllTracks() override { ++kills; }
  // Commands end at ";", tokens at blanks; "%Count%" reads as ten times
  // the number of commands tokenised so far.
  int SplitCommandString(const std::u16string& text, std::vector<std::u16string>& commands) override {
    std::u16string current;
    for (char16_t c : text + u";") {
      if (c != u';') {
        current += c;
        continue;
      }
      if (current.find_first_not_of(u' ') != std::u16string::npos) commands.push_back(current);
      current.clear();
    }
    return static_cast<int>(commands.size());
  }
  int TokenizeCommand(const std::u16string& command, std::vector<std::u16string>& tokens) override {
    ++tokenizeCalls;
    std::u16string current;
    for (char16_t c : command + u" ") {
      if (c != u' ') {
        current += c;
      } else if (!current.empty()) {
        tokens.push_back(current == u"%Count%" ? std::u16string(1, char16_t(u'0' + tokenizeCalls)) + u"0" : current);
        current.clear();
      }
    }
    return static_cast<int>(tokens.size());
  }
  void ShowPopupNotice(const std::u16string& text, int seconds) override {
    notices.push_back(text);
    noticeSeconds = seconds;
  }
  void SetProjectModified() override { ++modified; }
  int PrintSnapshotImage(int mode, int area) override {
    snapshots.push_back({mode, area});
    return 0;
  }
  std::vector<std::pair<int, int>> snapshots;  // (mode, area) of each snapshot
  bool IsRecordPaneHidden() const override { return recordPaneHidden; }
  void PostCloseMainDialog() override { ++closeRequests; }
  int closeRequests = 0;
  int GetStaffId() const override { return staffId; }
  void SetStaffId(int id) override { staffId = id; }
  int staffId = 0;
  void CalcDbPaneSize(int code) override {
    paneCodes.push_back(code);
    recordPaneHidden = code == -999;
  }
  bool AskRotation(double& degrees) override {
    askedWith = degrees;
    if (dialogOk) degrees = dialogAngle;
    return dialogOk;
  }

  bool editable = true;
  bool saveSucceeds = true;
  bool restartSucceeds = true;
  int saves = 0, restarts = 0, kills = 0, modified = 0, tokenizeCalls = 0;
  std::vector<std::u16string> notices;
  int noticeSeconds = 0;
  bool recordPaneHidden = false;
  std::vector<int> paneCodes;
  bool dialogOk = true;
  double dialogAngle = 0;
  double askedWith = -1;
};

// A record pane that knows the names it is given and records every call.
struct FakeRecordPane : MapRecordPane {
  struct Call {
    int32_t id;
    std::vector<std::u16string> tokens;
  };
  int ExecuteCommand(int32_t id, std::vector<std::u16string>& tokens) override {
    executed.push_back({id, tokens});
    auto it = results.find(tokens.empty() ? u"" : tokens[0]);
    return it == results.end() ? command_result::kNoSuchCommand : it->second;
  }
  int QueryCommandState(int32_t id, std::vector<std::u16string>& tokens) override {
    queried.push_back({id, tokens});
    auto it = states.find(tokens.empty() ? u"" : tokens[0]);
    return it == states.end() ? command_state::kUnknown : it->second;
  }
  std::u16string GetCurrentUid() const override { return {}; }
  bool IsEditing() const override { return false; }
  int ConfirmDiscardEdit() override {
    ++confirmations;
    return discardAnswer;
  }

  int discardAnswer = 1;
  int confirmations = 0;
  std::map<std::u16string, int> results;
  std::map<std::u16string, int> states;
  std::vector<Call> executed;
  std::vector<Call> queried;
};
