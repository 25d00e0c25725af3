#include "mapview/map_survey_pick.h"

#include <algorithm>
#include <utility>

#include "foundation/qy_profile_values.h"
#include "layers/orv_layer.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/map_record_pane.h"
#include "mapview/map_view_host.h"
#include "mapview/orv_track.h"
#include "mapview/orv_track_m_attr.h"
#include "mapview/survey_point_tool.h"
#include "project/orv_mgr.h"

namespace {

constexpr double kToleranceMm = 5;
// MapCtrlView/MAttr: what several points under the cursor do.
constexpr int kChooseNearest = 0;
constexpr int kChooser = 1;

// The chooser of overlapping points over the view, listing the points in
// their order with the names the record pane shows; false when the tool
// stack refuses it.
bool StartChooser(MapCtrlView& view, const OrvLayer& survey, MapRecordPane& pane, const _FPOINT& at,
                  const std::vector<int>& points) {
  auto* chooser = new OrvTrackMAttr;
  if (!QyTrackPush(chooser)) {
    delete chooser;
    return false;
  }
  std::vector<OrvObjectRef> refs;
  std::vector<std::u16string> labels;
  for (int n : points) {
    refs.push_back({kOrvKindPoint, survey.GetObjectId(), n, 0});
    labels.push_back(pane.GetPointDisplayName(n));
  }
  chooser->AttachView(&view);
  chooser->SetItems(&view, at, refs, labels);
  chooser->Activate();
  return true;
}

// The jop mode: with no point of the survey layer under the click, the
// first other survey layer, in the order of their index, with points there
// becomes the pane's survey layer and the current layer, and the pane goes
// to its nearest point. False when no survey layer has a point there. A
// pane that keeps its unsaved record keeps its layer too: the click is
// taken and nothing changes.
bool PickInOtherSurveyLayer(MapCtrlView& view, MapRecordPane& pane, const OrvLayer& survey, const _FPOINT& at,
                            double halfX, double halfY) {
  MapViewHost* host = view.GetHost();
  const std::vector<OrvLayer*> layers = host->JopSurveyLayers();
  for (size_t index = 0; index < layers.size(); ++index) {
    OrvLayer* layer = layers[index];
    if (layer == nullptr || layer == &survey) continue;
    const std::vector<int> points = SurveyPointsNear(*layer, at, halfX, halfY);
    if (points.empty()) continue;
    if (pane.ConfirmDiscardEdit() == 0) return true;
    host->SwitchSurveyLayer(static_cast<int>(index), layer);
    pane.GoToRecord(points[0]);
    return true;
  }
  return false;
}

}  // namespace

std::vector<int> SurveyPointsNear(const OrvLayer& layer, const _FPOINT& at, double halfX, double halfY) {
  std::vector<int> points;
  if (halfX <= 0 || halfY <= 0) return points;
  std::vector<double> distances;
  std::vector<_FPOINT> positions;
  layer.PointsNear(at, _FPOINT(halfX, halfY), points, distances, positions);
  return points;
}

int PickSurveyPoint(MapCtrlView& view, unsigned flags, int x, int y) {
  OrvMgr* project = view.GetProject();
  if (project == nullptr || (flags & (kMapKeyShift | kMapKeyCtrl)) != 0 || (flags & kPickNothing) != 0) return 0;
  MapRecordPane* pane = view.GetHost() != nullptr ? view.GetHost()->GetRecordPane() : nullptr;
  OrvLayer* survey = pane != nullptr ? pane->GetSurveyLayer() : nullptr;
  if (survey == nullptr || !survey->IsShownAtScale(view.GetScaleDenominator())) return 0;
  _FPOINT at;
  if (!view.ClientToData(x, y, &at)) return 0;
  if ((flags & kPickSkipPoints) == 0) {
    double halfX = 0, halfY = 0;
    view.PixelsToDataSize(view.GetDpi() * kToleranceMm / 25.4, &halfX, &halfY);
    const std::vector<int> points = SurveyPointsNear(*survey, at, halfX, halfY);
    if (points.size() == 1) {
      pane->GoToRecord(points[0]);
      return 1;
    }
    if (points.size() > 1) {
      const int several = QyGetProfileInt(u"MapCtrlView", u"MAttr", kChooser);
      if (several == kChooseNearest) {
        pane->GoToRecord(points[0]);
        return 1;
      }
      if (several != kChooser) return 0;
      if (StartChooser(view, *survey, *pane, at, points)) return 1;
      // The tool stack refused the chooser: the click goes on.
    }
    if (points.empty() && view.GetHost() != nullptr &&
        PickInOtherSurveyLayer(view, *pane, *survey, at, halfX, halfY))
      return 1;
  }
  if ((flags & kPickSkipPolygon) == 0) {
    if (const int point = SurveyPointInCompanionPolygon(project, survey, at)) {
      pane->GoToRecord(point);
      return 1;
    }
  }
  return 0;
}
