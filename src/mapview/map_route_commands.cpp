#include "mapview/map_route_commands.h"

#include <cmath>
#include <cstdio>

#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "mapview/map_command_codes.h"
#include "mapview/map_record_pane.h"
#include "platform/plat_utf8.h"

using namespace command_result;

namespace {

constexpr const char16_t* kNoNetwork = u"この機能を実行するには道路ネットワークレイヤーが必要です";
constexpr const char16_t* kNoTargets = u"巡回対象箇所を選択指定ください";
constexpr const char16_t* kTargetRange = u"巡回対象箇所は 3 ～ 50 の範囲で設定してください";

double RoundedUp(double metres) { return std::ceil(metres / 10.0) * 10.0; }

// The name padded to 16 columns, as "%-16s" does with the name's bytes in
// the program's code page: a full-width character takes two.
std::u16string Padded(const std::u16string& name) {
  int width = 0;
  for (char16_t c : name) width += c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F) ? 1 : 2;
  std::u16string out = name;
  for (; width < 16; ++width) out += u' ';
  return out;
}

std::u16string Metres(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%6.0f m\r\n", value);
  return plat::FromUtf8(text);
}

}  // namespace

std::u16string TourReport(const std::vector<std::u16string>& names, const std::vector<double>& legs) {
  std::u16string text;
  double total = 0;
  for (size_t i = 0; i < legs.size(); ++i) {
    total += legs[i];
    if (i < names.size())
      text += Padded(names[i]) + u"  まで " + Metres(RoundedUp(legs[i]));
    else
      text += Padded(u"出発地点") + u"まで " + Metres(RoundedUp(legs[i]));
  }
  return text + Padded(u"計") + u"  　　  " + Metres(RoundedUp(total));
}

int MapRouteCommands::OnTsp() {
  MapCommandProject* project = view_.Project();
  OrvLayer* survey = records_ != nullptr ? records_->GetSurveyLayer() : nullptr;
  if (project == nullptr || survey == nullptr || survey->GetCount(kOrvKindPoint, 0) <= 0) return kCannotRunWithData;
  OrvLayer* network = project->FindLayerInFolders(kRoadNetworkTitle);
  if (network == nullptr) {
    shell_.ShowInformation(kNoNetwork);
    return kNotAvailableNow;
  }
  std::vector<int> targets;
  survey->CollectByFlag(kOrvKindPoint, kTourTargetFlag, targets);
  if (targets.empty()) {
    shell_.ShowInformation(kNoTargets);
    return kCannotRunWithData;
  }
  const int count = static_cast<int>(targets.size());
  if (count < kTourMinTargets || count > kTourMaxTargets) {
    shell_.ShowInformation(kTargetRange);
    return kCannotRunWithData;
  }
  QyRotRect area;
  if (!view_.GetViewRect(area)) return kNotAvailableNow;
  std::vector<int> order;
  std::vector<double> legs;
  if (!project->SolveTour(area.cx, area.cy, *survey, targets, *network, order, legs)) return kNotAvailableNow;
  if (OrvDispMode* mode = project->GetDispMode()) mode->GetSwitches().Set(kDmTourDisplay, kTourDisplayOn);
  view_.Redraw();
  std::vector<std::u16string> names;
  for (int position : order)
    if (position >= 0 && position < count) names.push_back(records_->GetPointDisplayName(targets[position]));
  shell_.ShowInformation(TourReport(names, legs));
  return kDone;
}

int MapRouteCommands::RemoveElements(const char16_t* name, bool purge) {
  MapCommandProject* project = view_.Project();
  if (project == nullptr || project->RemoveSketchElements(name, purge) == 0) return kNothingToDo;
  view_.Redraw();
  return kDone;
}

int MapRouteCommands::OnTspClear() { return RemoveElements(kTourElementName, false); }

int MapRouteCommands::OnRouteClear() { return RemoveElements(kRouteElementName, true); }
