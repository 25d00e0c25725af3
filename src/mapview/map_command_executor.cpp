/*
 * Runs map commands given as text. RunCommandString splits a string into commands and passes each
 * one's tokens to ExecuteCommand, which finds the name in a constant table, applies the read-only
 * check and lets RunHandler call the object in charge. An answer of 0 has a special role: it sends
 * the command on to the record pane, once at most, with the top bit of the id marking that it was
 * handed over. The same table serves the two name queries at the end, so it is the one place where
 * a command name is defined.
 */
#include "mapview/map_command_executor.h"

#include "mapview/map_command_codes.h"
#include "mapview/map_gps_follow.h"
#include "mapview/map_record_pane.h"
#include "platform/plat_fs.h"

namespace {

// What a table row runs.
enum Handler {
  kNone,  // no handler in this build yet: answers 0
  kZoomFit,
  kZoomInit,
  kZoomInStep,
  kZoomOutStep,
  kZoomScale,
  kZoomCenter,
  kZoomRotate,
  kViewSetInit,
  kDbView,
  kSlaveView,
  kFullMap,
  kKillTrack,
  kNewPnt,
  kMovePnt,
  kSelPnt,
  kSelectPnt,
  kRoute,
  kReboot,
  kNop,
  kGpsPos,
  kGpsMenu,
  kGpsUpdate,
  kGpsMonitor,
  kGpsPosPut,
  kGpsLogPlay,
  kSpeech,
  kPrint,
  kDispCJ,
  kDispMenu,
  kDispModeCheck,
  kSaveShapeAsShp,
  kHusenKml,
  kKanri,
  kLayerDisp,
  kStaffChange,
  kDispWai,
  kHMeshImport,
  kHMeshExport,
  kDispHMesh,
  kClose,
  // Survey point selection by area.
  kFindByRect,
  kFindByCir,
  kFindByArea,
  kClearSel,
  kDispSel,
  kGpsPnt,
  // Web-map links, display, route, program-run and application commands.
  kTest,
  kGoogleMaps,
  kMapView,
  kAttrDisp,
  kAddrJump,
  kPalWnd,
  kMCompass,
  kSurveyChange,
  kSurveyDisp,
  kDispWaiLayer,
  kDispWaLine,
  kDispWaLineSlot,
  kDispBkPic,
  kCheckUpdate,
  kDispMode,
  kTsp,
  kTspClear,
  kRouteClear,
  kExec,
  kHandMemo,
  kCopyUpdate,
  kSearchAll,
  // Measuring, GPS log import, refresh and waits.
  kRangeOp,
  kGpsLogTrace,
  kGpsLogClear,
  kTrackWait,
  kRefreshMgr,
  kWait,
  // The sketch commands.
  kSakuzu,
  kSakuzuTrack,
  kSakuzuEdit,
  kDispSakuzu,
  // Sticky notes and stamps.
  kHusenEditor,
  kHusenPaste,
  kHusenClear,
  kHusenClearAll,
  kHusenDisp,
  kHusenMove,
  kHusenUndo,
  kHusenRedo,
  kHusenCir,
  kHusenCirClear,
  kHusenKanri,
  kStamp,
  kStampCir,
};

// Ties a command name to its handler. A new command needs a Handler value, a row here and a case
// in RunHandler; without the case it answers 0 and goes to the record pane. Several rows may share
// one handler, as Speech and Speach do, but a name must not occur twice, not even in different
// case, or both rows would run and the later answer would win.
struct CommandRow {
  const char16_t* name;
  bool editing;  // refused with -3 in read-only mode
  Handler handler;
};

// The table of map commands in the order of comparison.
constexpr CommandRow kCommandTable[] = {
    {u"Test", false, kTest},
    {u"ZoomFit", false, kZoomFit},
    {u"ZoomInit", false, kZoomInit},
    {u"ZoomInStep", false, kZoomInStep},
    {u"ZoomOutStep", false, kZoomOutStep},
    {u"ZoomScale", false, kZoomScale},
    {u"ZoomCenter", false, kZoomCenter},
    {u"ZoomRotate", false, kZoomRotate},
    {u"ViewSetInit", false, kViewSetInit},
    {u"GoogleMaps", false, kGoogleMaps},
    {u"MapView", false, kMapView},
    {u"DbView", false, kDbView},
    {u"GpsPos", false, kGpsPos},
    {u"GpsMenu", false, kGpsMenu},
    {u"GpsUpdate", false, kGpsUpdate},
    {u"GpsMonitor", false, kGpsMonitor},
    {u"GpsLogTrace", false, kGpsLogTrace},
    {u"GpsLogClear", false, kGpsLogClear},
    {u"GpsLogPlay", false, kGpsLogPlay},
    {u"GpsPosPut", false, kGpsPosPut},
    {u"Sakuzu", true, kSakuzu},
    {u"SakuzuTrack", true, kSakuzuTrack},
    {u"SakuzuEdit", true, kSakuzuEdit},
    {u"DispSakuzu", false, kDispSakuzu},
    {u"AttrDisp", false, kAttrDisp},
    {u"AddrJump", false, kAddrJump},
    {u"GpsPnt", true, kGpsPnt},
    {u"NewPnt", true, kNewPnt},
    {u"MovePnt", true, kMovePnt},
    {u"SelPnt", false, kSelPnt},
    {u"PalWnd", false, kPalWnd},
    {u"DispMenu", false, kDispMenu},
    {u"DispCJ", false, kDispCJ},
    {u"DispWai", false, kDispWai},
    {u"HMeshImport", false, kHMeshImport},
    {u"HMeshExport", false, kHMeshExport},
    {u"DispHMesh", false, kDispHMesh},
    {u"DispWaiLayer", false, kDispWaiLayer},
    {u"DispWaLine", false, kDispWaLine},
    {u"DispWaLineSlot", false, kDispWaLineSlot},
    {u"DispBkPic", false, kDispBkPic},
    {u"Kanri", false, kKanri},
    {u"CheckUpdate", false, kCheckUpdate},
    {u"StaffChange", false, kStaffChange},
    {u"SurveyChange", false, kSurveyChange},
    {u"SurveyDisp", false, kSurveyDisp},
    {u"LayerDisp", false, kLayerDisp},
    {u"DispMode", false, kDispMode},
    {u"DispModeCheck", false, kDispModeCheck},
    {u"FindByRect", false, kFindByRect},
    {u"FindByCir", false, kFindByCir},
    {u"FindByArea", false, kFindByArea},
    {u"SelectPnt", false, kSelectPnt},
    {u"DispSel", false, kDispSel},
    {u"ClearSel", false, kClearSel},
    {u"Speech", false, kSpeech},
    {u"Speach", false, kSpeech},
    {u"Print", false, kPrint},
    {u"Tsp", false, kTsp},
    {u"TspClear", false, kTspClear},
    {u"Route", false, kRoute},
    {u"RouteClear", false, kRouteClear},
    {u"Husen@@@@", false, kHusenEditor},
    {u"Exec", false, kExec},
    {u"HandMemo", false, kHandMemo},
    {u"HandMemoExec", false, kHandMemo},
    {u"HusenPaste", false, kHusenPaste},
    {u"HusenClear", false, kHusenClear},
    {u"HusenClearAll", false, kHusenClearAll},
    {u"HusenDisp", false, kHusenDisp},
    {u"HusenMove", false, kHusenMove},
    {u"HusenUndo", false, kHusenUndo},
    {u"HusenRedo", false, kHusenRedo},
    {u"HusenCir", false, kHusenCir},
    {u"HusenCirClear", false, kHusenCirClear},
    {u"HusenKml", false, kHusenKml},
    {u"HusenKanri", false, kHusenKanri},
    {u"Stamp", false, kStamp},
    {u"StampCir", false, kStampCir},
    {u"RangeOp", false, kRangeOp},
    {u"MCompass", false, kMCompass},
    {u"SlaveView", false, kSlaveView},
    {u"FullMap", false, kFullMap},
    {u"CopyUpdate", false, kCopyUpdate},
    {u"SearchAll", false, kSearchAll},
    {u"Close", false, kClose},
    {u"KillTrack", false, kKillTrack},
    {u"TrackWait", false, kTrackWait},
    {u"SaveShapeAsSHP", false, kSaveShapeAsShp},
    {u"RefreshMgr", false, kRefreshMgr},
    {u"Wait", false, kWait},
    {u"Reboot", false, kReboot},
    {u"nop", false, kNop},
};

}  // namespace

using namespace command_result;

// Expects args without the command name and id without the handed-over bit. The read-only check
// has already been made by ExecuteCommand, so a call from elsewhere would bypass it. The handlers
// get args by reference and may change it.
int MapCommandExecutor::RunHandler(int handler, int32_t id, std::vector<std::u16string>& args) {
  switch (handler) {
    case kZoomFit: return zoom_.OnZoomFit(args);
    case kZoomInit: return zoom_.OnZoomInit(args);
    case kZoomInStep: return zoom_.OnZoomInStep(args);
    case kZoomOutStep: return zoom_.OnZoomOutStep(args);
    case kZoomScale: return zoom_.OnZoomScale(args);
    case kZoomCenter: return zoom_.OnZoomCenter(args);
    case kZoomRotate: return zoom_.OnZoomRotate(args);
    case kViewSetInit: return zoom_.OnViewSetInit(args);
    case kDbView: return zoom_.OnDbView(args);
    case kSlaveView: return zoom_.OnSlaveView(args);
    case kFullMap: return zoom_.OnFullMap(args);
    case kNewPnt: return points_.OnNewPnt(args);
    case kMovePnt: return points_.OnMovePnt(args);
    case kSelPnt: return points_.OnSelPnt(args);
    case kSelectPnt: return points_.OnSelectPnt(args);
    case kRoute: return points_.OnRoute(args);
    case kKillTrack:
      shell_.KillAllTracks();
      return kDone;
    case kReboot:
      // The order matters: the restart is tried only after the project was saved, so a failed save
      // leaves the program running. Failure of either step answers -3.
      return shell_.SaveProject() && shell_.Restart() ? kDone : kNotAvailableNow;
    case kNop: return kDone;
    case kKanri:
      window_.RunManagementTool();
      return kDone;
    case kClose:
      shell_.PostCloseMainDialog();
      return kDone;
    // gps_ may be null. The answer is then 0 and not -3, so ExecuteCommand still offers the
    // command to the record pane; the same holds for the GPS cases below and for Speech.
    case kGpsPos: return gps_ ? gps_->OnGpsPos() : kNoSuchCommand;
    case kGpsMenu: return gps_ ? gps_->OnGpsMenu(id) : kNoSuchCommand;
    case kGpsUpdate: return gps_ ? gps_->OnGpsUpdate(args) : kNoSuchCommand;
    case kGpsMonitor: return gps_ ? gps_->OnGpsMonitor() : kNoSuchCommand;
    case kGpsPosPut: return gps_ ? gps_->OnGpsPosPut() : kNoSuchCommand;
    case kGpsLogPlay: return gps_ ? gps_->OnGpsLogPlay() : kNoSuchCommand;
    // Serves both spellings in the table, Speech and Speach.
    case kSpeech: return gps_ ? gps_->OnSpeech(args, id) : kNoSuchCommand;
    case kPrint:
      // The snapshot print and save dialog over the active window.
      shell_.PrintSnapshotImage(9, 3);
      return kDone;
    case kDispCJ: return display_.OnDispCJ(args);
    case kLayerDisp: return menus_.OnLayerDisp(args);
    case kDispWai: return display_.OnDispWai(args);
    case kHMeshImport: return hmesh_.OnHMeshImport(args);
    case kHMeshExport: return hmesh_.OnHMeshExport(args);
    case kDispHMesh: return hmesh_.OnDispHMesh(args);
    case kStaffChange: return menus_.OnStaffChange();
    case kDispMenu: return display_.OnDispMenu(id);
    case kDispModeCheck: return display_.OnDispModeCheck(args);
    case kSaveShapeAsShp: {
      MapCommandProject* project = view_.Project();
      // Without a project the answer is -3, which ends the command here; 0 would pass it on to the
      // record pane.
      return project ? project->SaveSketchesAsShp() : kNotAvailableNow;
    }
    case kHusenKml: {
      MapCommandProject* project = view_.Project();
      return project ? project->SaveStickyNotesAsKml(args, shell_) : kNotAvailableNow;
    }
    // The three area searches and ClearSel share one method and differ only in the mode passed, so
    // a change in OnFindBy touches all four commands.
    case kFindByRect: return selection_.OnFindBy(kAreaRect, args);
    case kFindByCir: return selection_.OnFindBy(kAreaCircle, args);
    case kFindByArea: return selection_.OnFindBy(kAreaPolygon, args);
    case kClearSel: return selection_.OnFindBy(kClearSelection, args);
    case kDispSel: return selection_.OnDispSel(args);
    // Unlike the GPS cases above, gps_ is passed on as it is, null included, so this command
    // reaches its handler even without it.
    case kGpsPnt: return selection_.OnGpsPnt(args, gps_);
    case kTest: return apps_.OnTest();
    case kGoogleMaps: return web_.OnGoogleMaps(args);
    case kMapView: return web_.OnMapView(args);
    case kAttrDisp: return display_.OnAttrDisp(args);
    case kAddrJump: return apps_.OnAddrJump();
    case kPalWnd: return display_.OnPalWnd();
    case kMCompass: return apps_.OnMCompass();
    case kSurveyChange: return menus_.OnSurveyChange();
    case kSurveyDisp: return menus_.OnSurveyDisp(args);
    case kDispWaiLayer: return display_.OnDispWaiLayer(args);
    case kDispWaLine: return display_.OnDispWaLine(args);
    case kDispWaLineSlot: return display_.OnDispWaLineSlot(args);
    case kDispBkPic: return display_.OnDispBkPic(args);
    case kCheckUpdate: return apps_.OnCheckUpdate();
    case kDispMode: return display_.OnDispMode(args);
    case kTsp: return routes_.OnTsp();
    case kTspClear: return routes_.OnTspClear();
    case kRouteClear: return routes_.OnRouteClear();
    case kExec: return programs_.OnExec(args);
    // HandMemo and HandMemoExec both end here, and since the name is not among args, OnHandMemo
    // cannot tell them apart.
    case kHandMemo: return programs_.OnHandMemo(args);
    case kCopyUpdate: return programs_.OnCopyUpdate(args);
    case kSearchAll: return apps_.OnSearchAll();
    case kRangeOp: return refresh_.OnRangeOp(args);
    case kGpsLogTrace: return gpsLog_.OnGpsLogTrace();
    case kGpsLogClear: return gpsLog_.OnGpsLogClear();
    case kTrackWait: return refresh_.OnTrackWait(args);
    case kRefreshMgr: return refresh_.OnRefreshMgr(args);
    case kWait: return refresh_.OnWait(args);
    // The rows of Sakuzu, SakuzuTrack and SakuzuEdit are marked as editing, so these three cases
    // are reached only while the shell is editable. DispSakuzu is not marked and runs in read-only
    // mode too.
    case kSakuzu: return sketches_.OnSakuzu(args);
    case kSakuzuTrack: return sketches_.OnSakuzuTrack(args);
    case kSakuzuEdit: return sketches_.OnSakuzuEdit(args);
    case kDispSakuzu: return sketches_.OnDispSakuzu(args);
    // No row of the sticky note and stamp group is marked as editing, so the table does not hold
    // these commands back in read-only mode.
    case kHusenEditor: return husen_.OnHusenEditor();
    case kHusenPaste: return husen_.OnHusenPaste(args);
    case kHusenClear: return husen_.OnHusenClear(args);
    case kHusenClearAll: return husen_.OnHusenClearAll(args);
    case kHusenDisp: return husen_.OnHusenDisp(args);
    case kHusenMove: return husen_.OnHusenMove(args);
    case kHusenUndo: return husen_.OnHusenUndo();
    case kHusenRedo: return husen_.OnHusenRedo();
    case kHusenCir: return husen_.OnHusenCir(args);
    case kHusenCirClear: return husen_.OnHusenCirClear();
    case kHusenKanri: return husen_.OnHusenKanri();
    case kStamp: return husen_.OnStamp(args);
    case kStampCir: return husen_.OnStampCir(args);
    // Also catches kNone, which has no case of its own.
    default: return kNoSuchCommand;
  }
}

// Expects the command name as the first token and changes the caller's vector: the name is taken
// off for the handler and put back only when the command goes to the record pane. An empty list
// answers -1 before anything is touched.
int MapCommandExecutor::ExecuteCommand(int32_t id, std::vector<std::u16string>& tokens) {
  if (tokens.empty()) return kEmptyOrOutOfRange;
  // Handlers see the plain id; the original one is kept, because the handover test below needs its
  // top bit.
  const int32_t handlerId = WithoutHandedOver(id);
  // Has to be a copy, since the erase below removes the token itself, and the name is still needed
  // for the comparison and the handover.
  const std::u16string name = tokens.front();
  tokens.erase(tokens.begin());
  const bool editable = shell_.IsEditable();
  int result = kNoSuchCommand;
  // The whole table is compared; names are distinct, so one handler runs.
  for (const CommandRow& row : kCommandTable) {
    if (!plat::EqualIgnoreCase(name, row.name)) continue;
    // A refused editing command answers -3. As that is not 0, the record pane does not get it
    // either: NewPnt in read-only mode ends here without running any handler.
    result = row.editing && !editable ? kNotAvailableNow : RunHandler(row.handler, handlerId, tokens);
  }
  // Reached with 0 for an unknown name and also for a handler that itself answered 0. An id that
  // already carries the bit came from the other pane and stops here, otherwise a name that neither
  // side knows could go back and forth endlessly. Example: id 5 is handed over as 0x80000005, and
  // if it came back with that value, the test would fail and the answer would stay 0.
  if (result == kNoSuchCommand && !IsHandedOver(id) && records_) {
    // Restores the form the executor expects, name first. The remaining tokens are as the handler
    // left them, if one ran.
    tokens.insert(tokens.begin(), name);
    result = records_->ExecuteCommand(WithHandedOver(id), tokens);
  }
  return result;
}

// Runs the commands in order and answers with the last one's result only. A failure does not stop
// the rest, so answers of -3 and then 1 give 1. A text that yields no commands answers 0.
int MapCommandExecutor::RunCommandString(int32_t id, const std::u16string& text) {
  std::vector<std::u16string> commands;
  shell_.SplitCommandString(text, commands);
  int result = kNoSuchCommand;
  for (const std::u16string& command : commands) {
    // Tokenised only now, so %...% sees what the earlier commands changed.
    std::vector<std::u16string> tokens;
    shell_.TokenizeCommand(command, tokens);
    // The id goes in unchanged for each command, so a handed-over bit set by the caller keeps all
    // of them from being passed on again.
    result = ExecuteCommand(id, tokens);
  }
  return result;
}

const std::vector<std::u16string>& MapCommandNames() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The names keep the table's order and spelling, and alternative spellings appear as
  // entries of their own.
  static const std::vector<std::u16string> names = [] {
    std::vector<std::u16string> list;
    for (const CommandRow& row : kCommandTable) list.emplace_back(row.name);
    return list;
  }();
  return names;
}

// True only for a name that is in the table with kNone as its handler. An unknown name gives false
// as well, so false does not prove that the command can run. Case is ignored, as in
// ExecuteCommand.
bool IsMapCommandWithoutHandler(const std::u16string& name) {
  for (const CommandRow& row : kCommandTable)
    if (plat::EqualIgnoreCase(name, row.name)) return row.handler == kNone;
  return false;
}
