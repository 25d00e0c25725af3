// Fakes of the record pane's window and application, and a project with a
// survey layer, for the tests of the plain pane and its commands.
#pragma once
#include <fstream>

#include "platform/plat_utf8.h"
#include "platform/plat_logfont.h"
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_rect.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "project/orv_mgr.h"
#include "survey/db_list_host.h"
#include "survey/db_list_shell.h"
#include "survey/db_list_wnd.h"
#include "ui/command_defs.h"
#include "../../support/test_scratch.h"

namespace pane_fixture {

// Records what the pane asks of its window; the clock is set by the test.
class FakeHost : public DbListHost {
 public:
  void InvalidateLists() override { ++invalidations; }
  void LayoutControls() override { ++layouts; }
  void SetTimer(unsigned id, unsigned periodMs) override { timers[id] = periodMs; }
  void KillTimer(unsigned id) override { timers.erase(id); }
  void UpdateButtonStates() override { ++buttonUpdates; }
  void Beep() override { ++beeps; }
  void BeginWaitCursor() override {
    ++waitCursors;
    ++waitDepth;
  }
  void EndWaitCursor() override { --waitDepth; }
  int GetScreenDpi() const override { return dpi; }
  int64_t NowMs() const override { return now; }
  bool IsRecordListViewShown() const override { return listViewShown; }
  void ShowRecordFolder(const std::u16string& folder) override { shownFolders.push_back(folder); }
  FieldInputUi* GetFieldInputUi() override { return fieldInput; }

  FieldInputUi* fieldInput = nullptr;  // the field list's dialogs, set by a test
  int TrackItemMenu(const std::vector<std::u16string>& items, int callerId, int placement) override {
    menus.push_back({items, callerId, placement});
    return menuAnswer;
  }

  // A popup menu the pane opened.
  struct ItemMenu {
    std::vector<std::u16string> items;
    int callerId, placement;
  };
  std::vector<ItemMenu> menus;
  int menuAnswer = -1;  // the index chosen; -1 cancels
  std::vector<std::u16string> shownFolders;
  int invalidations = 0, layouts = 0, buttonUpdates = 0, beeps = 0;
  int waitCursors = 0, waitDepth = 0;  // wait cursors shown; how many are shown now
  int dpi = 96;
  int64_t now = 1'700'000'000'000;
  bool listViewShown = false;
  std::map<unsigned, unsigned> timers;
};

// One call handed to the map pane.
struct MapCall {
  int32_t id;
  std::vector<std::u16string> tokens;
};

// A text set in the main status bar.
struct StatusText {
  int pane;
  std::u16string text;
  uint32_t colour;
  bool operator==(const StatusText& o) const { return pane == o.pane && text == o.text && colour == o.colour; }
};

// The application side: settings in memory, commands split at ';' and cut at
// blanks, the map pane recorded with a configurable answer.
class FakeShell : public DbListShell {
 public:
  OrvLayer* GetSurveyLayer(OrvMgr* project) override { return project == surveyProject ? surveyLayer : nullptr; }
  bool IsEditable() const override { return editable; }
  RelationDesktop* GetRelationDesktop() override { return relationDesktop; }
  bool IsAdmin() const override { return admin; }
  int MessageBox(const std::u16string& text, unsigned, const std::u16string&) override {
    messages.push_back(text);
    return messageAnswer;
  }
  void CalcDbPaneSize(int step) override { paneSteps.push_back(step); }
  void StatusProgress(int pane, const std::u16string& text, uint32_t colorRef) override {
    statusTexts.push_back({pane, text, colorRef});
  }
  int GetProfileInt(const std::u16string& section, const std::u16string& key, int defaultValue) override {
    auto found = ints.find(section + u"/" + key);
    return found == ints.end() ? defaultValue : found->second;
  }
  void WriteProfileInt(const std::u16string& section, const std::u16string& key, int value) override {
    ints[section + u"/" + key] = value;
  }
  std::u16string GetProfileString(const std::u16string& section, const std::u16string& key,
                                  const std::u16string& defaultValue) override {
    auto found = texts.find(section + u"/" + key);
    return found == texts.end() ? defaultValue : found->second;
  }
  void WriteProfileString(const std::u16string& section, const std::u16string& key,
                          const std::u16string& value) override {
    texts[section + u"/" + key] = value;
  }
  std::vector<std::u16string> SplitCommandString(const std::u16string& text) override {
    return Cut(text, u";");
  }
  std::vector<std::u16string> TokenizeCommand(const std::u16string& command) override {
    return Cut(command, u" ,");
  }
  int ExecuteMapCommand(int32_t id, std::vector<std::u16string>& tokens) override {
    mapCommands.push_back({id, tokens});
    return mapResult;
  }
  int QueryMapCommandState(int32_t id, std::vector<std::u16string>& tokens) override {
    mapQueries.push_back({id, tokens});
    return mapState;
  }
  MapCtrlView* GetMapView() override { return mapView; }
  bool IsMapToolActive() const override { return toolActive; }
  int RunRecorderProgram(int flags, const std::vector<std::u16string>& args) override {
    if (!recorderPresent) return 0;
    if (flags & 1) return 1;
    recorderRuns.push_back(args);
    return 1;
  }

  void RunExcelReportTool(OrvDb* table) override { reportTables.push_back(table); }
  bool RunAttributeDatabase(DbListWnd& pane) override {
    attributeDatabaseLayers.push_back(pane.GetSurveyLayer());
    return attributeDatabaseShown;
  }
  std::vector<OrvLayer*> attributeDatabaseLayers;  // the pane's survey layer at each run
  bool attributeDatabaseShown = true;
  int ShowOnScreenKeyboard(int show) override {
    keyboardCalls.push_back(show);
    return show && keyboardAvailable ? 1 : 0;
  }
  std::vector<int> keyboardCalls;  // the show flags asked for, in order
  bool keyboardAvailable = true;
  void ShowPopupNotice(const std::u16string& text, unsigned, int seconds) override {
    notices.push_back(text);
    popupNotices.push_back({text, seconds});
  }
  std::vector<std::pair<std::u16string, int>> popupNotices;  // text, seconds
  void SetProjectModified() override { ++projectModified; }
  void ShowTextDialog(const std::u16string& text) override { textDialogs.push_back(text); }
  std::vector<std::u16string> ChooseFilesToOpen(const std::u16string& start, const std::u16string&,
                                                const std::u16string& filter) override {
    fileDialogs.push_back({start, filter});
    return chosenFiles;
  }
  bool ReadPhotoGps(const std::u16string& path, PhotoGps* gps) override {
    return photoReader ? photoReader(path, gps) : false;
  }
  // The interface font when a face is set, its height times the scale.
  int GetUiFont(LOGFONTW* font, double scale) override {
    if (uiFontFace.empty() || font == nullptr) return 0;
    *font = LOGFONTW{};
    font->lfHeight = -static_cast<int>(uiFontHeight * scale);
    for (size_t i = 0; i < uiFontFace.size() && i + 1 < plat::kLfFaceSize; ++i) font->lfFaceName[i] = uiFontFace[i];
    return 1;
  }
  std::u16string uiFontFace;
  int uiFontHeight = 12;
  // Picture names and the files they are found in.
  std::u16string FindImageFile(const std::u16string& name) override {
    const auto found = imageFiles.find(name);
    return found == imageFiles.end() ? std::u16string() : found->second;
  }
  std::map<std::u16string, std::u16string> imageFiles;
  void BeginProgress(int flags) override { progress.push_back(-flags); }
  bool StepProgress(int done, int) override {
    progress.push_back(done);
    return done == cancelAtStep;
  }
  void EndProgress() override { progress.push_back(0); }
  void PrintSnapshot(int area) override { printedAreas.push_back(area); }
  bool IsShiftDown() const override { return shiftDown; }
  void CloseMainDialog() override { ++closeRequests; }
  int projectModified = 0, closeRequests = 0;
  std::vector<std::u16string> textDialogs;
  std::vector<std::pair<std::u16string, std::u16string>> fileDialogs;  // start, filter
  std::vector<std::u16string> chosenFiles;
  std::function<bool(const std::u16string&, PhotoGps*)> photoReader;
  std::vector<int> progress;  // -flags at the start, each step's index, 0 at the end
  int cancelAtStep = -1;
  std::vector<int> printedAreas;
  bool shiftDown = false;
  // Writes a small PNG (when a picture is to be had) and remembers the path.
  // The information sheet services write small files where the
  // application would write pictures.
  bool SaveInfoSheetPicture(DbListWnd&, OrvDb*, const std::u16string* workbook, const std::u16string& path) override {
    sheetPictures.push_back(path);
    sheetWorkbooks.push_back(workbook ? *workbook : u"");
    if (!sheetPictureAvailable) return false;
    std::ofstream(plat::ToUtf8(path)) << "sheet";
    return true;
  }
  std::vector<std::u16string> sheetPictures, sheetWorkbooks;
  bool sheetPictureAvailable = true;
  int AutoBoardOnPhoto(DbListWnd&, OrvDb*, const std::u16string& photo, std::u16string* copy) override {
    if (!autoBoard) return 0;
    *copy = photo.substr(0, photo.rfind(u'.')) + u"-BM" + photo.substr(photo.rfind(u'.'));
    std::ofstream(plat::ToUtf8(*copy)) << "board";
    return 1;
  }
  bool autoBoard = false;
  bool SaveMapPicture(const std::u16string& path) override {
    mapPictures.push_back(path);
    if (!mapPictureAvailable) return false;
    static const unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    TestScratch::WriteBytes(plat::ToUtf8(path), std::string(reinterpret_cast<const char*>(kPng), sizeof kPng));
    return true;
  }
  std::vector<std::u16string> mapPictures;
  bool mapPictureAvailable = true;

  static std::vector<std::u16string> Cut(const std::u16string& text, const std::u16string& separators) {
    std::vector<std::u16string> parts;
    std::u16string part;
    for (char16_t c : text + separators.substr(0, 1)) {
      if (separators.find(c) == std::u16string::npos) {
        part += c;
      } else if (!part.empty()) {
        parts.push_back(std::move(part));
        part.clear();
      }
    }
    return parts;
  }

  OrvMgr* surveyProject = nullptr;
  OrvLayer* surveyLayer = nullptr;
  std::vector<OrvDb*> reportTables;  // the tables the report tool was opened on
  bool editable = true;
  RelationDesktop* relationDesktop = nullptr;
  bool admin = false;
  bool toolActive = false;
  bool recorderPresent = false;
  int messageAnswer = 1;
  int mapResult = 0;
  int mapState = -2;
  MapCtrlView* mapView = nullptr;
  std::map<std::u16string, int> ints;
  std::map<std::u16string, std::u16string> texts;
  std::vector<std::u16string> messages;
  std::vector<std::u16string> notices;
  std::vector<StatusText> statusTexts;
  std::vector<int> paneSteps;
  std::vector<MapCall> mapCommands, mapQueries;
  std::vector<std::vector<std::u16string>> recorderRuns;
};

// A project whose "Survey" layer has points 1..uids.size() with the point
// table fields "name" (field 0) and "UID" (field 1, text) unless withUidField
// is false.
inline OrvLayer* AddSurveyLayer(OrvMgr& project, const std::vector<std::u16string>& uids,
                                bool withUidField = true) {
  auto* layer = new OrvLayer;
  layer->SetTitle(u"Survey");
  auto* table = new OrvDb;
  table->AddFieldNamed(kOrvFieldString, u"name", 0, 64);
  if (withUidField) table->AddFieldNamed(kOrvFieldString, u"UID", 0, 64);
  layer->SetKindDb(kOrvKindPoint, table, 1);
  for (size_t i = 0; i < uids.size(); ++i) {
    const _FPOINT at(100.0 * static_cast<double>(i), 50.0);
    const int n = layer->AddPoint(1, &at, 0);
    table->SetRecordCount(n + 1);
    const std::u16string name = u"point " + std::u16string(1, static_cast<char16_t>(u'A' + i));
    table->SetCellParsed(0, n, name.c_str(), 0);
    if (withUidField) table->SetCellParsed(1, n, uids[i].c_str(), 0);
  }
  project.AddLayer(layer);
  return layer;
}

// The pane over the fakes; rows and current row can be set as the record
// list would set them.
class TestPane : public DbListWnd {
 public:
  TestPane(const CommandDefs& defs, DbListHost& host, DbListShell& shell) : DbListWnd(defs, host, shell) {}
  void SetRows(std::vector<int> records, int current) {
    rowRecords_ = std::move(records);
    currentRow_ = current;
  }
};

// Host, shell, definitions and pane in one.
struct PaneRig {
  FakeHost host;
  FakeShell shell;
  CommandDefs defs;
  TestScratch scratch;
  // Loads the definitions from this Command.prm text (UTF-8).
  void LoadDefs(const std::string& text) {
    defs.Load(plat::FromUtf8(scratch.Write("Command.prm", "\xEF\xBB\xBF" + text)));
  }
  std::unique_ptr<TestPane> pane;
  TestPane& Make() {
    pane = std::make_unique<TestPane>(defs, host, shell);
    return *pane;
  }
};

}  // namespace pane_fixture
