#include "mapview/map_zoom_commands.h"

#include "foundation/qy_angles.h"
#include "foundation/qy_char16.h"
#include "mapview/map_command_codes.h"

namespace {

constexpr double kDefaultZoomFactor = 2.0;
constexpr double kMinScaleDenominator = 10.0;
constexpr double kFullCircle = 360.0;
constexpr int kRecentringMode = 2;
constexpr int kHideRecordPane = -999;
constexpr int kRestoreRecordPane = 999;
constexpr int kInitialViewNoticeSeconds = 7;
constexpr char16_t kInitialViewNotice[] = u"現在の表示領域を初期表示領域としました";

// A decimal argument; text that is not a number reads as 0.
double DecimalArg(const std::vector<std::u16string>& args, size_t index) {
  return index < args.size() ? qy_text::ToDouble(args[index].c_str()) : 0.0;
}

int IntegerArg(const std::vector<std::u16string>& args, size_t index) {
  return index < args.size() ? qy_text::ToInt(args[index].c_str()) : 0;
}

}  // namespace

using namespace command_result;

int MapZoomCommands::OnZoomFit(const Args&) {
  if (!HasProject()) return kNotAvailableNow;
  view_.ZoomToExtent();
  view_.Redraw();
  return kDone;
}

int MapZoomCommands::OnZoomInit(const Args&) {
  if (!HasProject()) return kNotAvailableNow;
  view_.ReattachProject();
  view_.Redraw();
  return kDone;
}

int MapZoomCommands::ZoomStep(const Args& args, bool zoomIn) {
  if (!HasProject()) return kNotAvailableNow;
  const double factor = args.empty() ? kDefaultZoomFactor : DecimalArg(args, 0);
  if (factor <= 1.0) return kEmptyOrOutOfRange;
  QyRotRect area;
  if (view_.IsAtZoomLimit(zoomIn) || !view_.GetViewRect(area)) return kNotAvailableNow;
  // About the view centre: only the width and height change.
  const double change = zoomIn ? 1.0 / factor : factor;
  area.width *= change;
  area.height *= change;
  view_.SetViewRect(area);
  view_.Redraw();
  return kDone;
}

int MapZoomCommands::OnZoomScale(const Args& args) {
  if (!HasProject()) return kNotAvailableNow;
  const double scale = DecimalArg(args, 0);
  if (scale < kMinScaleDenominator) return kEmptyOrOutOfRange;
  view_.SetScaleDenominator(scale);
  view_.Redraw();
  return kDone;
}

int MapZoomCommands::OnZoomCenter(const Args& args) {
  if (!HasProject()) return kNotAvailableNow;
  // The tool takes a point given in the arguments at once and ends; whether
  // it started does not change the answer.
  view_.StartZoomTool(kRecentringMode, args);
  return kDone;
}

int MapZoomCommands::OnZoomRotate(const Args& args) {
  if (!HasProject()) return kNotAvailableNow;
  double degrees = 0;
  if (args.empty()) {
    degrees = view_.GetRotation();
    if (!shell_.AskRotation(degrees)) return kCancelled;
  } else {
    degrees = QyWrapValue(DecimalArg(args, 0), kFullCircle);
  }
  view_.SetRotation(degrees);
  view_.Redraw();
  return kDone;
}

int MapZoomCommands::OnViewSetInit(const Args&) {
  MapCommandProject* project = view_.Project();
  if (!project) return kNotAvailableNow;
  QyRotRect area;
  if (!view_.GetViewRect(area) || !project->StoreInitialView(area)) return kNotAvailableNow;
  shell_.ShowPopupNotice(kInitialViewNotice, kInitialViewNoticeSeconds);
  shell_.SetProjectModified();
  return kDone;
}

int MapZoomCommands::FullMapState() const {
  if (!HasProject()) return command_state::kDisabled;
  return shell_.IsRecordPaneHidden() ? command_state::kChecked : command_state::kUnchecked;
}

int MapZoomCommands::OnFullMap(const Args& args) {
  bool hide = false;
  if (!args.empty())
    hide = DecimalArg(args, 0) >= 1.0;
  else
    hide = FullMapState() == command_state::kUnchecked;  // a hidden pane, or no project, restores
  shell_.CalcDbPaneSize(hide ? kHideRecordPane : kRestoreRecordPane);
  return kDone;
}

int MapZoomCommands::DbViewState() const {
  if (!HasProject()) return command_state::kDisabled;
  return window_.IsMapViewShown() ? command_state::kUnchecked : command_state::kChecked;
}

int MapZoomCommands::OnDbView(const Args&) {
  const int state = DbViewState();
  if (state == command_state::kUnchecked) window_.ReloadRecordList();
  // Toggles; without a project the map is shown.
  window_.ShowMapView(state != command_state::kUnchecked);
  window_.UpdateButtonStates();
  return kDone;
}

int MapZoomCommands::SlaveViewState(const Args& args) const {
  const MapCommandProject* project = view_.Project();
  if (!project || args.empty()) return command_state::kDisabled;
  return IntegerArg(args, 0) == project->GetParamInt(kSlaveViewParam, 0) ? command_state::kChecked
                                                                         : command_state::kUnchecked;
}

int MapZoomCommands::OnSlaveView(const Args& args) {
  MapCommandProject* project = view_.Project();
  if (!project) return kNotAvailableNow;
  if (args.empty()) return kEmptyOrOutOfRange;
  const int value = IntegerArg(args, 0);
  if (value != project->GetParamInt(kSlaveViewParam, 0)) {
    project->SetParamInt(kSlaveViewParam, value);
    shell_.SetProjectModified();
    window_.LayoutChildren();
    window_.SyncSlaveView(0);
  }
  return kDone;
}
