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

// Answers come from the public fields a test fills in, and calls leave their trace in others. The
// layer and mode pointers are borrowed: nothing here deletes them, so the test must keep the
// objects alive.
struct FakeCommandProject : MapCommandProject {
  int GetParamInt(const char16_t* key, int defaultValue) const override {
    auto it = params.find(key);
    return it == params.end() ? defaultValue : it->second;
  }
  void SetParamInt(const char16_t* key, int value) override { params[key] = value; }
  // Areas are appended, not replaced; FakeView::ReattachProject takes the last one as the stored
  // view.
  bool StoreInitialView(const QyRotRect& area) override {
    initialViews.push_back(area);
    return true;
  }
  void RefreshObjects() override { ++refreshes; }
  OrvDispMode* GetDispMode() override { return dispMode; }
  OrvWebTileMember* GetWebTileBackground() override { return webTile; }
  OrvWai* GetWai() override { return wai; }
  std::vector<MapLayerChoice> DisplayLayers() override { return layers; }
  // The index is compared with the layer's own index field, not its position in the vector. An
  // index that no layer carries changes nothing.
  void ToggleLayerShown(int index) override {
    for (MapLayerChoice& layer : layers)
      if (layer.index == index) layer.shown = !layer.shown;
  }
  std::vector<StaffEntry> StaffList() override { return staff; }
  std::u16string GetFilePath() const override { return filePath; }
  // Removes every element with the name and answers how many went: "a" out of {a, b, a} gives 2
  // and leaves {b}. The call is logged even when nothing matches, and purge is recorded without
  // changing the result.
  int RemoveSketchElements(const std::u16string& name, bool purge) override {
    removals.push_back({name, purge});
    int removed = 0;
    for (auto it = sketchNames.begin(); it != sketchNames.end();)
      if (*it == name) {
        // erase returns the element after the removed one, so the iterator is advanced only in the
        // other branch; doing both would skip a neighbour of the same name.
        it = sketchNames.erase(it);
        ++removed;
      } else {
        ++it;
      }
    return removed;
  }
  OrvLayer* FindLayerInFolders(const std::u16string& title) override {
    auto it = folderLayers.find(title);
    return it == folderLayers.end() ? nullptr : it->second;
  }
  // The layers are ignored and no tour is computed: the start and targets are recorded, and the
  // prepared order and legs are handed out. Both outputs are written even when tourSolves is
  // false, so a caller has to go by the returned flag.
  bool SolveTour(double startX, double startY, OrvLayer&, const std::vector<int>& targets, OrvLayer&,
                 std::vector<int>& order, std::vector<double>& legs) override {
    tourStart = {startX, startY};
    tourTargets = targets;
    order = tourOrder;
    legs = tourLegs;
    return tourSolves;
  }
  std::vector<MapLineSlot> LineSlots() override { return lineSlots; }
  // The index is a position in lineSlots and is not checked, so it must come from the list that
  // LineSlots returned.
  void SetLineSlotVisible(int index, bool visible) override { lineSlots[static_cast<size_t>(index)].visible = visible; }
  // Answers the position of the first picture with that title, or -1. That position is what
  // SetPictureShown expects, which does not check it, so -1 must be caught before.
  int FindPictureByName(const std::u16string& title) override {
    for (size_t i = 0; i < pictures.size(); ++i)
      if (pictures[i].first == title) return static_cast<int>(i);
    return -1;
  }
  int GetPictureCount() override { return static_cast<int>(pictures.size()); }
  void SetPictureShown(int index, bool shown) override { pictures[static_cast<size_t>(index)].second = shown; }
  std::u16string GetDispModeTitle() override { return dispModeTitle; }
  // The current title changes only when the name is among dispModes; after a failed call
  // GetDispModeTitle still gives the old one.
  bool ApplyDisplayModeByName(const std::u16string& title) override {
    for (const std::u16string& mode : dispModes)
      if (mode == title) {
        dispModeTitle = title;
        return true;
      }
    return false;
  }
  std::vector<OrvLayer*> LayersInOrder() override { return allLayers; }
  // Only the presence of the key counts; the number stored with it is not read.
  bool HasRenderParams(const std::u16string& title) override { return renderParams.count(title) != 0; }
  OrvLayer* GetCurrentLayer() override { return currentLayer; }

  std::u16string filePath;
  std::vector<std::u16string> sketchNames;  // the first sketch shape's live elements
  std::vector<std::pair<std::u16string, bool>> removals;
  std::map<std::u16string, OrvLayer*> folderLayers;
  bool tourSolves = true;
  std::vector<int> tourOrder;
  std::vector<double> tourLegs;
  std::pair<double, double> tourStart{};
  std::vector<int> tourTargets;
  std::vector<MapLineSlot> lineSlots;
  std::vector<std::pair<std::u16string, bool>> pictures;  // title, shown
  std::u16string dispModeTitle;
  std::vector<std::u16string> dispModes;
  std::vector<OrvLayer*> allLayers;
  std::map<std::u16string, int> renderParams;
  OrvLayer* currentLayer = nullptr;

  std::vector<MapLayerChoice> layers;
  std::vector<StaffEntry> staff;
  std::map<std::u16string, int> params;
  OrvDispMode* dispMode = nullptr;
  OrvWebTileMember* webTile = nullptr;
  OrvWai* wai = nullptr;
  std::vector<QyRotRect> initialViews;
  int refreshes = 0;
};

// Zooming, rotation and scale are plain stored values that do not influence one another. Setting
// the scale does not resize the area, so a test can tell which of the two a command has changed.
struct FakeView : MapCommandView {
  // Clearing attached hides the project without losing the pointer, so a test can switch between
  // both states on one fixture.
  MapCommandProject* Project() const override { return attached ? project : nullptr; }
  bool IsWindowVisible() const override { return visible; }
  bool GetViewRect(QyRotRect& out) const override {
    out = area;
    return true;
  }
  void SetViewRect(const QyRotRect& in) override { area = in; }
  bool IsAtZoomLimit(bool zoomIn) const override { return zoomIn ? atInLimit : atOutLimit; }
  void ZoomToExtent() override { area = extent; }
  // Returns to the last stored initial view, or to the full extent when there is no project or
  // nothing was stored. The cast needs project to point to a FakeCommandProject. It reads the
  // pointer directly, so attached has no influence.
  void ReattachProject() override {
    FakeCommandProject* fake = static_cast<FakeCommandProject*>(project);
    area = fake && !fake->initialViews.empty() ? fake->initialViews.back() : extent;
  }
  void SetScaleDenominator(double value) override { scale = value; }
  double GetRotation() const override { return rotation; }
  // The angle is kept as given, without bringing it into a 0 to 360 range, so tests see exactly
  // what the command computed.
  void SetRotation(double degrees) override { rotation = degrees; }
  // Keeps the mode and arguments of the latest start only, then gives the answer the test has set.
  int StartZoomTool(int mode, const std::vector<std::u16string>& args) override {
    toolMode = mode;
    toolArgs = args;
    return toolAnswer;
  }
  void Redraw() override { ++redraws; }
  // The coordinates are written even when hasLonLat is false; the returned flag alone says whether
  // they count.
  bool GetCentreLonLat(double& outLon, double& outLat) const override {
    outLon = lon;
    outLat = lat;
    return hasLonLat;
  }
  double GetScaleDenominator() const override { return scale; }
  bool MakeLayerCurrent(int layerId) override {
    currentLayerIds.push_back(layerId);
    return true;
  }

  double lon = 139.7671, lat = 35.6812;
  bool hasLonLat = true;
  std::vector<int> currentLayerIds;
  MapCommandProject* project = nullptr;
  bool attached = true;
  bool visible = true;
  QyRotRect area{100, 200, 40, 20, 0};
  QyRotRect extent{0, 0, 1000, 500, 0};
  bool atInLimit = false;
  bool atOutLimit = false;
  double scale = 2500;
  double rotation = 0;
  // -1 means that no tool has been started yet.
  int toolMode = -1;
  std::vector<std::u16string> toolArgs;
  int toolAnswer = command_result::kStarted;
  int redraws = 0;
};

// Menus do not open: both popup methods log the offered items and answer at once with a prepared
// choice.
struct FakeWindow : MapCommandWindow {
  void LayoutChildren() override { ++layouts; }
  void SyncSlaveView(int direction) override { syncs.push_back(direction); }
  bool IsMapViewShown() const override { return mapShown; }
  void ShowMapView(bool show) override { mapShown = show; }
  void ReloadRecordList() override { ++reloads; }
  void UpdateButtonStates() override { ++buttonUpdates; }
  // Gives the same menuChoice on every call, unlike the cursor menu below, which uses up a queue.
  int PopupMenu(const std::vector<MapMenuItem>& items, int32_t commandId) override {
    menus.push_back(items);
    menuCommandIds.push_back(commandId);
    return menuChoice;
  }
  // Answers the next of the queued choices, 0 (dismissed) when none is left.
  int PopupMenuAtCursor(const std::vector<MapMenuItem>& items) override {
    menus.push_back(items);
    // The cursor menu has no command id; the -1 keeps menuCommandIds as long as menus, so one
    // index fits both.
    menuCommandIds.push_back(-1);
    if (cursorChoices.empty()) return 0;
    const int choice = cursorChoices.front();
    // A choice is used once. With {2, 5} queued, three menus in a row answer 2, 5 and 0.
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

// Dialogs, programs and saving are replaced by counters, logs and preset answers. Attempts are
// recorded before the preset success is returned, so a failed save, restart, program start or
// folder copy is counted as well.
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
    // The added ";" closes the last command, so no extra step is needed after the loop.
    for (char16_t c : text + u";") {
      if (c != u';') {
        current += c;
        continue;
      }
      // Pieces of blanks alone are dropped, while blanks around a command stay: "Close; ZoomFit"
      // gives "Close" and " ZoomFit", and the tokeniser removes the blank later.
      if (current.find_first_not_of(u' ') != std::u16string::npos) commands.push_back(current);
      current.clear();
    }
    return static_cast<int>(commands.size());
  }
  int TokenizeCommand(const std::u16string& command, std::vector<std::u16string>& tokens) override {
    // Counted before the tokens are read, so %Count% in the first command already sees 1.
    ++tokenizeCalls;
    std::u16string current;
    // The added blank ends the last token, as the added ";" does for commands.
    for (char16_t c : command + u" ") {
      if (c != u' ') {
        current += c;
      } else if (!current.empty()) {
        // The count is written as one digit followed by 0, so the second call gives "20". This
        // holds up to nine calls; a tenth would yield a character that is not a digit. The
        // placeholder must be a whole token to be replaced.
        tokens.push_back(current == u"%Count%" ? std::u16string(1, char16_t(u'0' + tokenizeCalls)) + u"0" : current);
        current.clear();
      }
    }
    return static_cast<int>(tokens.size());
  }
  // All texts are kept, but only the duration of the latest notice.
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
  // Code -999 hides the record pane, and any other code shows it again; IsRecordPaneHidden reports
  // the result.
  void CalcDbPaneSize(int code) override {
    paneCodes.push_back(code);
    recordPaneHidden = code == -999;
  }
  // The angle goes both ways: the incoming value is kept in askedWith before it is replaced. When
  // dialogOk is false the caller's angle stays as it was.
  bool AskRotation(double& degrees) override {
    askedWith = degrees;
    if (dialogOk) degrees = dialogAngle;
    return dialogOk;
  }

  void ShowInformation(const std::u16string& text) override { informations.push_back(text); }
  int ShowUrlQrCode(const std::u16string& text) override {
    qrCodes.push_back(text);
    return 1;
  }
  std::u16string WebPaneAddress() const override { return webPane; }
  void RestoreWebPane() override { ++webPaneRestores; }
  bool StartProgram(const std::vector<std::u16string>& argv) override {
    programs.push_back(argv);
    return programStarts;
  }
  bool StartFolderCopy(const std::u16string& source, const std::u16string& destination) override {
    copies.push_back({source, destination});
    return copyStarts;
  }
  std::vector<OrvLayer*> CollectSurveyLayers() override { return surveyLayers; }
  int GetSurveyLayerIndex() const override { return surveyIndex; }
  OrvLayer* GetSurveyLayer() const override {
    // The test for negative values comes first, because the cast would turn -1 into a huge index.
    // Outside the list the answer is null.
    return surveyIndex >= 0 && static_cast<size_t>(surveyIndex) < surveyLayers.size() ? surveyLayers[surveyIndex] : nullptr;
  }
  // Stores the index without a range check and answers whether it differs from the old one, so
  // choosing the current layer again gives false.
  bool SetSurveyLayerIndex(int index) override {
    const bool changed = index != surveyIndex;
    surveyIndex = index;
    return changed;
  }
  void ReloadSurveyLayer() override { ++surveyReloads; }
  // The entries and the preselected position are logged for the test; the answer is listChoice, -1
  // unless the test sets it.
  int ChooseFromList(const std::u16string& title, const std::vector<std::u16string>& entries, int current) override {
    listDialogs.push_back({title, entries, current});
    return listChoice;
  }
  bool IsSearchWindowOpen() const override { return searchOpen; }
  void ShowSearchWindow() override { ++searchShown; }
  void RunUpdateCheck() override { ++updateChecks; }
  void ShowMagnetCompass() override { ++compassShown; }
  int ShowAddressSearch() override { return addressSearch; }
  void ShowWaitWindow(const std::u16string& caption, const std::u16string& text) override {
    waitWindows.push_back({caption, text});
  }
  // A palette is open as long as its title is a key of the map. Opening it twice leaves one entry,
  // and closing one that is not open does nothing.
  bool IsPaletteOpen(const std::u16string& title) const override { return openPalettes.count(title) != 0; }
  void ClosePalettes(const std::u16string& title) override { openPalettes.erase(title); }
  bool OpenPalette(const std::u16string& title) override {
    openPalettes[title] = 1;
    return true;
  }

  struct ListDialog {
    std::u16string title;
    std::vector<std::u16string> entries;
    int current;
  };
  std::vector<std::u16string> informations, qrCodes;
  std::u16string webPane;
  int webPaneRestores = 0;
  std::vector<std::vector<std::u16string>> programs;
  bool programStarts = true;
  std::vector<std::pair<std::u16string, std::u16string>> copies;
  bool copyStarts = true;
  std::vector<OrvLayer*> surveyLayers;
  int surveyIndex = 0, surveyReloads = 0;
  std::vector<ListDialog> listDialogs;
  int listChoice = -1;
  bool searchOpen = false;
  // addressSearch is not a counter like its neighbours but the answer that ShowAddressSearch
  // returns.
  int searchShown = 0, updateChecks = 0, compassShown = 0, addressSearch = -3;
  std::vector<std::pair<std::u16string, std::u16string>> waitWindows;
  std::map<std::u16string, int> openPalettes;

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
  // The tokens are copied at the time of the call, so later changes to the caller's list do not
  // alter the log.
  struct Call {
    int32_t id;
    std::vector<std::u16string> tokens;
  };
  int ExecuteCommand(int32_t id, std::vector<std::u16string>& tokens) override {
    executed.push_back({id, tokens});
    // The lookup compares names exactly, with regard to case, so a test must enter the spelling it
    // sends. An empty list looks up an empty name instead of reading a first token that does not
    // exist.
    auto it = results.find(tokens.empty() ? u"" : tokens[0]);
    return it == results.end() ? command_result::kNoSuchCommand : it->second;
  }
  // Works like ExecuteCommand but with its own log and answers, so asking for a button's state
  // does not show up among the executed commands.
  int QueryCommandState(int32_t id, std::vector<std::u16string>& tokens) override {
    queried.push_back({id, tokens});
    auto it = states.find(tokens.empty() ? u"" : tokens[0]);
    return it == states.end() ? command_state::kUnknown : it->second;
  }
  std::u16string GetCurrentUid() const override { return {}; }
  bool IsEditing() const override { return false; }
  // The count shows whether a command asked before discarding; the answer is 1 unless the test
  // changes it.
  int ConfirmDiscardEdit() override {
    ++confirmations;
    return discardAnswer;
  }

  // Separate from the survey layer of FakeShell, which is picked by index; a test that needs both
  // has to set both.
  OrvLayer* GetSurveyLayer() const override { return surveyLayer; }
  // A record without an entry has an empty name.
  std::u16string GetPointDisplayName(int record) const override {
    auto it = pointNames.find(record);
    return it == pointNames.end() ? std::u16string() : it->second;
  }

  void EndClipboardWatch() override { ++clipboardWatchEnds; }

  OrvLayer* surveyLayer = nullptr;
  std::map<int, std::u16string> pointNames;
  int clipboardWatchEnds = 0;
  int discardAnswer = 1;
  int confirmations = 0;
  std::map<std::u16string, int> results;
  std::map<std::u16string, int> states;
  std::vector<Call> executed;
  std::vector<Call> queried;
};
