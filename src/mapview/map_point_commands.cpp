#include "mapview/map_point_commands.h"

#include "layers/orv_layer.h"
#include "mapview/map_command_codes.h"
#include "mapview/map_layer_stack.h"
#include "mapview/map_record_pane.h"
#include "mapview/survey_point_tool.h"
#include "platform/plat_fs.h"

using namespace command_result;

namespace {

// Removes every occurrence of the option (without regard to case), scanning
// from the last argument; true when there was one.
bool TakeOption(std::vector<std::u16string>& args, const char16_t* option) {
  bool found = false;
  for (size_t i = args.size(); i-- > 0;) {
    if (!plat::EqualIgnoreCase(args[i], option)) continue;
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
    found = true;
  }
  return found;
}

OrvTrackDrawPt* CurrentPointTool(int mode) {
  auto* tool = dynamic_cast<OrvTrackDrawPt*>(OrvTrackGetCurrent());
  return tool != nullptr && tool->Mode() == mode ? tool : nullptr;
}

}  // namespace

int SurveyPointToolState(int mode) {
  OrvTrackDrawPt* tool = CurrentPointTool(mode);
  return tool != nullptr && tool->IsUsable() ? 1 : 0;
}

bool MapPointCommands::PrepareSurveyLayer() {
  if (view_.Project() == nullptr || !view_.IsWindowVisible() || records_ == nullptr) return false;
  OrvLayer* survey = records_->GetSurveyLayer();
  if (survey == nullptr || !view_.MakeLayerCurrent(survey->GetObjectId())) return false;
  EndToolsForLayerChange();
  return true;
}

int MapPointCommands::Start(int mode, const std::vector<std::u16string>& args, int confirm, int rightButton) {
  view_.StartPointTool(mode, args);
  if (OrvTrackDrawPt* tool = CurrentPointTool(mode)) tool->SetOptions(confirm, rightButton);
  // A tool the stack refused still answers started; the button state tells.
  return kStarted;
}

int MapPointCommands::OnNewPnt(std::vector<std::u16string>& args) {
  const bool confirm = TakeOption(args, u"-ask");
  const bool rightButton = TakeOption(args, u"-r");
  if (OrvTrackDrawPt* running = CurrentPointTool(kDrawPtNew)) {
    running->Quit();
    return kDone;
  }
  if (records_ != nullptr && !records_->ConfirmDiscardEdit()) return kDeclinedDiscard;
  if (!PrepareSurveyLayer()) return kNotAvailableNow;
  return Start(kDrawPtNew, args, confirm, rightButton);
}

int MapPointCommands::OnMovePnt(std::vector<std::u16string>& args) {
  if (OrvTrackDrawPt* running = CurrentPointTool(kDrawPtMove)) {
    running->Quit();
    return kDone;
  }
  if (!PrepareSurveyLayer()) return kNotAvailableNow;
  return Start(kDrawPtMove, args, 0, 0);
}

int MapPointCommands::OnSelPnt(std::vector<std::u16string>& args) {
  const bool rightButton = TakeOption(args, u"-r");
  if (!PrepareSurveyLayer()) return kNotAvailableNow;
  return Start(kDrawPtPick, args, 0, rightButton);
}

int MapPointCommands::OnSelectPnt(std::vector<std::u16string>& args) {
  const bool rightButton = TakeOption(args, u"-r");
  if (!PrepareSurveyLayer()) return kNotAvailableNow;
  return Start(kDrawPtSelect, args, 0, rightButton);
}

int MapPointCommands::OnRoute(std::vector<std::u16string>& args) {
  if (view_.Project() == nullptr || !view_.IsWindowVisible() || records_ == nullptr ||
      records_->GetSurveyLayer() == nullptr)
    return kNotAvailableNow;
  if (OrvTrackDrawPt* running = CurrentPointTool(kDrawPtMeasure)) {
    running->Quit();
    return kDone;
  }
  if (!records_->ConfirmDiscardEdit()) return kDeclinedDiscard;
  if (!PrepareSurveyLayer()) return kNotAvailableNow;
  return Start(kDrawPtMeasure, args, 0, 0);
}
