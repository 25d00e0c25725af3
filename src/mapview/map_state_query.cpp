/*
 * Finds the state of a command button by running the command name through a chain of rules in
 * which the first match wins. QueryCommandState takes the name off the tokens, disables names that
 * need a visible project when there is none, and then lets the zoom, sticky-note, display, GPS and
 * drawing-tool rules answer from the remaining tokens. A state still unknown after the chain is
 * passed to the record pane, with a mark in the id that keeps the query from being handed on
 * again.
 */
#include "mapview/map_state_query.h"

#include "mapview/map_command_codes.h"
#include "mapview/map_display_commands.h"
#include "mapview/map_hmesh_commands.h"
#include "mapview/map_gps_follow.h"
#include "mapview/map_husen_commands.h"
#include "mapview/map_point_commands.h"
#include "mapview/map_record_pane.h"
#include "mapview/map_web_link_commands.h"
#include "mapview/map_sketch_commands.h"
#include "mapview/map_zoom_commands.h"
#include "mapview/orv_track_range_op.h"
#include "mapview/survey_point_tool.h"
#include "platform/plat_fs.h"

namespace {

// Buttons of these commands are disabled while the main view shows no
// project or is hidden.
constexpr const char16_t* kNeedVisibleProject[] = {
    u"ZoomFit", u"ZoomInit", u"ZoomInStep", u"ZoomOutStep", u"ZoomScale", u"ZoomCenter", u"ZoomRotate",
    u"ViewSetInit", u"GpsPos", u"GpsMenu", u"GpsUpdate", u"GpsLogTrace", u"GpsLogClear", u"GpsLogPlay",
    u"Sakuzu", u"SakuzuTrack", u"SakuzuEdit", u"DispSakuzu", u"AttrDisp", u"AddrJump", u"GpsPnt", u"NewPnt",
    u"MovePnt", u"SelPnt", u"PalWnd", u"DispMenu", u"DispCJ", u"DispWai", u"DispWaiLayer", u"DispWaLine",
    u"DispWaLineSlot", u"SurveyChange", u"SurveyDisp", u"LayerDisp", u"DispMode", u"FindByRect", u"FindByCir",
    u"FindByArea", u"SelectPnt", u"DispSel", u"Tsp", u"TspClear", u"Route", u"RouteClear", u"Husen@@@@",
    u"HusenPaste", u"HusenClear", u"HusenClearAll", u"HusenDisp", u"HusenMove", u"HusenUndo", u"HusenRedo",
    u"HusenCir", u"RangeOp", u"SlaveView"};

// Editing commands whose state is -1 in read-only mode.
constexpr const char16_t* kEditingStates[] = {u"MovePnt", u"NewPnt", u"GpsPnt"};

// Compares without regard to case. The list is taken by reference to the array itself, so its
// length is kept and lists of different sizes work with the same loop.
bool IsOneOf(const std::u16string& name, const auto& list) {
  for (const char16_t* entry : list)
    if (plat::EqualIgnoreCase(name, entry)) return true;
  return false;
}

}  // namespace

// QueryCommandState uses this same test, so a name added to the list is disabled there before its
// own rule is reached.
bool NeedsVisibleMapProject(const std::u16string& name) { return IsOneOf(name, kNeedVisibleProject); }

// The caller's vector is changed: on return the name is gone from it unless the query went on to
// the record pane. An empty vector answers disabled.
int MapStateQuery::QueryCommandState(int32_t id, std::vector<std::u16string>& tokens) {
  if (tokens.empty()) return command_state::kDisabled;
  // A copy is needed, as the erase on the next line removes the element a reference would point
  // at.
  const std::u16string name = tokens.front();
  tokens.erase(tokens.begin());
  MapCommandProject* project = view_.Project();
  // Rules for listed names can count on a visible project from here on. Names outside the list,
  // such as "HusenKml" and "LinkFixup", still reach their rules without one and test the project
  // themselves.
  if ((!project || !view_.IsWindowVisible()) && NeedsVisibleMapProject(name)) return command_state::kDisabled;

  // Unknown doubles as "no rule matched". A GPS name with no gps_ set passes its rule by and stays
  // unknown, so the record pane may still answer it.
  int state = command_state::kUnknown;
  // The order matters in two places. MapHusenCommandState is called for each name the rules before
  // it did not take, and its answer is used unless it is unknown. The read-only test stands ahead
  // of "NewPnt", "MovePnt" and "GpsPnt", so those are disabled before their tool state is looked
  // at.
  if (plat::EqualIgnoreCase(name, u"DbView"))
    state = zoom_.DbViewState();
  else if (plat::EqualIgnoreCase(name, u"SlaveView"))
    state = zoom_.SlaveViewState(tokens);
  else if (plat::EqualIgnoreCase(name, u"FullMap"))
    state = zoom_.FullMapState();
  else if (plat::EqualIgnoreCase(name, u"HusenKml"))
    state = project ? project->StickyNoteKmlState(tokens) : command_state::kDisabled;
  else if (const int husen = MapHusenCommandState(name, view_.Document(), view_.IsWindowVisible(), tokens);
           husen != command_state::kUnknown)
    state = husen;
  else if (plat::EqualIgnoreCase(name, u"DispCJ"))
    state = DispCJState(view_);
  else if (plat::EqualIgnoreCase(name, u"DispWai"))
    state = DispWaiState(view_, tokens);
  else if (plat::EqualIgnoreCase(name, u"DispHMesh"))
    state = DispHMeshState(view_);
  else if (plat::EqualIgnoreCase(name, u"DispModeCheck"))
    state = DispModeCheckState(view_, tokens);
  else if (plat::EqualIgnoreCase(name, u"MapView"))
    state = MapViewState(view_, shell_, tokens);
  else if (plat::EqualIgnoreCase(name, u"DispWaiLayer"))
    state = DispWaiLayerState(view_, tokens);
  else if (plat::EqualIgnoreCase(name, u"DispWaLine"))
    state = DispWaLineState(view_);
  else if (plat::EqualIgnoreCase(name, u"DispWaLineSlot"))
    state = DispWaLineSlotState(view_, tokens);
  else if (plat::EqualIgnoreCase(name, u"DispMode"))
    state = DispModeState(view_, tokens);
  else if (plat::EqualIgnoreCase(name, u"AttrDisp"))
    state = AttrDispState(view_);
  else if (plat::EqualIgnoreCase(name, u"PalWnd"))
    state = PalWndState(view_, shell_);
  else if (plat::EqualIgnoreCase(name, u"DispSakuzu"))
    state = DispSakuzuState(view_);
  else if (gps_ && plat::EqualIgnoreCase(name, u"GpsUpdate"))
    state = gps_->GpsUpdateState(tokens);
  else if (gps_ && (plat::EqualIgnoreCase(name, u"Speech") || plat::EqualIgnoreCase(name, u"Speach")))
    state = gps_->SpeechState(tokens, WithoutHandedOver(id));
  else if (gps_ && plat::EqualIgnoreCase(name, u"GpsMonitor"))
    state = gps_->GpsMonitorState();
  else if (gps_ && plat::EqualIgnoreCase(name, u"GpsPosPut"))
    state = gps_->GpsPosPutState();
  else if (IsOneOf(name, kEditingStates) && !shell_.IsEditable())
    state = command_state::kDisabled;
  else if (plat::EqualIgnoreCase(name, u"NewPnt"))
    state = SurveyPointToolState(kDrawPtNew);
  else if (plat::EqualIgnoreCase(name, u"MovePnt"))
    state = SurveyPointToolState(kDrawPtMove);
  else if (plat::EqualIgnoreCase(name, u"GpsPnt"))
    state = command_state::kUnchecked;
  else if (plat::EqualIgnoreCase(name, u"RangeOp"))
    state = RangeOpToolState();
  else if (plat::EqualIgnoreCase(name, u"LinkFixup")) {
    // This rule acts as well as answers: each state query refreshes the project's objects. The
    // state is checked even without a project.
    if (project) project->RefreshObjects();
    state = command_state::kChecked;
  }

  // A query whose id already carries the mark stops here, which prevents two state queries from
  // passing it back and forth without end. The record pane is optional and may be null.
  if (state == command_state::kUnknown && !IsHandedOver(id) && records_) {
    // The record pane gets the full command, so the name goes back to the front where it was on
    // entry.
    tokens.insert(tokens.begin(), name);
    state = records_->QueryCommandState(WithHandedOver(id), tokens);
  }
  return state;
}
