#include "mapview/map_selection_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "layers/orv_layer.h"
#include "mapview/map_command_codes.h"
#include "mapview/map_gps_follow.h"
#include "mapview/map_record_pane.h"
#include "platform/plat_fs.h"

using namespace command_result;

namespace {

constexpr int kNoticeSeconds = 7;
constexpr char16_t kCompanionSuffix[] = u"_POL";
// The fitted view is this much larger than the selection or the old view.
constexpr double kFitMargin = 1.2;
constexpr int kDispSelAll = 0;
constexpr int kDispSelSelection = 1;

std::u16string Number(long long n) {
  const std::string text = std::to_string(n);
  return std::u16string(text.begin(), text.end());
}

// The value after "-Layer" (without regard to case), empty when none.
std::u16string LayerOption(const std::vector<std::u16string>& args, bool* given) {
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (plat::EqualIgnoreCase(args[i], u"-Layer")) {
      *given = true;
      return args[i + 1];
    }
  *given = false;
  return {};
}

// Clears the left-out flag on the listed points after setting it on all:
// the record list shows exactly those.
void ShowOnly(OrvLayer& layer, const std::vector<int>& points) {
  layer.SetFlagsOfKind(kOrvKindPoint, 0, kPointLeftOut);
  layer.SetRecordFlagsMany(kOrvKindPoint, points, kPointLeftOut, 0);
}

// The four corners of a rectangle, as a polygon.
std::vector<_FPOINT> RectangleCorners(const _FPOINT& a, const _FPOINT& b) {
  return {a, _FPOINT(a.x, b.y), b, _FPOINT(b.x, a.y)};
}

}  // namespace

int FigureInLayerSystem(CoordInfo& drawnIn, CoordInfo& layer, int* kind, std::vector<_FPOINT>* figure) {
  if (&drawnIn == &layer || figure->empty()) return 1;
  std::vector<_FPOINT> points = *figure;
  int newKind = *kind;
  if (*kind == kAreaRect) {
    if (points.size() < 2) return 1;
    points = RectangleCorners(points[0], points[1]);
    newKind = kAreaPolygon;
  }
  std::vector<_FPOINT> converted(points.size());
  if (!CoordInfo::ConvertPoints(drawnIn, points.data(), layer, converted.data(), static_cast<int>(points.size())))
    return 0;
  *figure = std::move(converted);
  *kind = newKind;
  return 1;
}

std::vector<int> SurveyPointsInFigure(const OrvLayer& layer, int kind, const std::vector<_FPOINT>& figure) {
  std::vector<int> found;
  const size_t needed = kind == kAreaPolygon ? 3 : 2;
  if (figure.size() < needed || (kind != kAreaRect && kind != kAreaCircle && kind != kAreaPolygon)) return found;
  if (kind == kAreaCircle) {
    // The circle is the ellipse inscribed in its square: the layer's own
    // query, which also leaves out points the display mode does not show.
    const double radius = std::hypot(figure[1].x - figure[0].x, figure[1].y - figure[0].y);
    std::vector<_ITEMID> items;
    layer.QueryObjectsInEllipseSimple(
        QyDRect(figure[0].x - radius, figure[0].y - radius, figure[0].x + radius, figure[0].y + radius), items);
    for (const _ITEMID& item : items) found.push_back(static_cast<int>(item.number));
    return found;
  }
  // The rectangle and the polygon: the layer's query of the points inside
  // one ring, when the current display mode shows points. A point on the
  // figure's edge is not inside.
  const std::vector<_FPOINT> ring = kind == kAreaRect ? RectangleCorners(figure[0], figure[1]) : figure;
  QyArray<_FPOINT, const _FPOINT&> shape;
  shape.SetSize(static_cast<int>(ring.size()));
  for (size_t i = 0; i < ring.size(); ++i) shape[static_cast<int>(i)] = ring[i];
  std::vector<_ITEMID> items;
  layer.QueryObjectsInRing(shape, kOrvKindPoint, items, 0, 1);
  for (const _ITEMID& item : items) found.push_back(static_cast<int>(item.number));
  return found;
}

OrvLayer* MapSelectionCommands::SurveyLayer() const {
  if (view_.Project() == nullptr || !view_.IsWindowVisible() || records_ == nullptr) return nullptr;
  return records_->GetSurveyLayer();
}

void MapSelectionCommands::RefreshListKeepingView() {
  if (records_ == nullptr) return;
  QyRotRect area;
  const bool known = view_.GetViewRect(area);
  records_->RefreshRecordList(0);
  if (known) view_.SetViewRect(area);
}

int MapSelectionCommands::OnFindBy(int kind, std::vector<std::u16string>& args) {
  OrvLayer* layer = SurveyLayer();
  bool named = false;
  const std::u16string name = LayerOption(args, &named);
  MapCommandProject* project = view_.Project();
  if (named && project != nullptr) layer = project->FindLayer(name);
  if (layer == nullptr || project == nullptr || !view_.IsWindowVisible()) return kNotAvailableNow;
  if (kind != kClearSelection) {
    namedLayerId_ = named ? layer->GetObjectId() : 0;
    // The tool calls SelectPointsInArea when the figure is drawn.
    view_.StartZoomTool(kAreaSelectFirstMode + kind, args);
    return kStarted;
  }

  layer->SetFlagsOfKind(kOrvKindPoint, kPointSearchMark | kPointAreaSelected | kPointLeftOut, 0);
  layer->SetModified(1);
  if (OrvLayer* polygons = project->FindLayer(layer->GetTitle() + kCompanionSuffix))
    polygons->SetFlagsOfKind(kOrvKindPolygon, kPointAreaSelected, 0);
  if (!named) RefreshListKeepingView();
  view_.Redraw();
  return kDone;
}

int MapSelectionCommands::OnDispSel(const std::vector<std::u16string>& args) {
  OrvLayer* layer = SurveyLayer();
  if (layer == nullptr || args.empty()) return kNotAvailableNow;
  const std::string narrow(args[0].begin(), args[0].end());
  const int value = std::atoi(narrow.c_str());
  if (value == kDispSelAll) {
    layer->SetFlagsOfKind(kOrvKindPoint, kPointLeftOut, 0);
  } else if (value == kDispSelSelection) {
    std::vector<int> selected;
    layer->CollectByFlag(kOrvKindPoint, kPointAreaSelected, selected);
    ShowOnly(*layer, selected);
  }
  RefreshListKeepingView();
  view_.Redraw();
  return kStarted;
}

int MapSelectionCommands::OnGpsPnt(const std::vector<std::u16string>& args, const MapGpsFollow* gps) {
  OrvLayer* layer = SurveyLayer();
  if (layer == nullptr) return kNotAvailableNow;
  const bool camera = std::any_of(args.begin(), args.end(),
                                  [](const std::u16string& a) { return plat::EqualIgnoreCase(a, u"-camera"); });
  _FPOINT lonLat;
  if (gps == nullptr || !gps->GetRecentGpsPosition(&lonLat)) {
    shell_.ShowPopupNotice(u"GPS位置情報が取得できていません", kNoticeSeconds);
    return kNotAvailableNow;
  }
  if (!view_.MakeLayerCurrent(layer->GetObjectId())) return kNotAvailableNow;
  _FPOINT position;
  int zone = 0;
  if (!layer->FromWorldLonLat(lonLat, position, zone)) return kNotAvailableNow;
  // The new attribute record copies record 0, the initial values.
  const int point = layer->AddPoint(1, &position, 0);
  if (point <= 0) return kNotAvailableNow;
  records_->AppendNewRecord(point);
  view_.Redraw();
  if (camera) records_->TakePhoto(-1, -1);
  return kDone;
}

OrvLayer* MapSelectionCommands::SelectionLayer() const {
  if (namedLayerId_ != 0)
    if (OrvLayer* layer = OrvFindLayerById(namedLayerId_)) return layer;
  return records_ != nullptr ? records_->GetSurveyLayer() : nullptr;
}

int MapSelectionCommands::SelectPointsInArea(int kind, const std::vector<_FPOINT>& drawn, int flags) {
  OrvLayer* layer = SelectionLayer();
  if (layer == nullptr) return 0;
  const bool surveyLayer = records_ != nullptr && layer == records_->GetSurveyLayer();
  // The view tool drew the figure in the current layer's coordinates; once
  // another layer is current (the GPS trace after a log import, a layer
  // chosen from the layer menu) they are not the selection layer's.
  MapCommandProject* project = view_.Project();
  OrvLayer* current = project != nullptr ? project->GetCurrentLayer() : nullptr;
  std::vector<_FPOINT> figure = drawn;
  if (current != nullptr && !FigureInLayerSystem(*current, *layer, &kind, &figure)) current = nullptr;
  const std::vector<int> candidates = SurveyPointsInFigure(*layer, kind, figure);
  if (candidates.empty()) {
    shell_.ShowPopupNotice(u"指定範囲に対象点はありません。", kNoticeSeconds);
    view_.Redraw();
    return 0;
  }
  layer->SetFlagsOfKind(kOrvKindPoint, kPointAreaSelected, 0);
  layer->SetRecordFlagsMany(kOrvKindPoint, candidates, 0, kPointAreaSelected);
  if (!(flags & kAreaKeepShown)) layer->SetFlagsOfKind(kOrvKindPoint, 0, kPointLeftOut);
  layer->SetRecordFlagsMany(kOrvKindPoint, candidates, kPointLeftOut, 0);

  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool first = true;
  for (int n : candidates) {
    const OrvPointRecord* p = layer->GetPoint(n, 0);
    if (first) x1 = x2 = p->P[0], y1 = y2 = p->P[1];
    first = false;
    x1 = std::min(x1, p->P[0]), x2 = std::max(x2, p->P[0]);
    y1 = std::min(y1, p->P[1]), y2 = std::max(y2, p->P[1]);
  }
  OrvLayer* polygons = project != nullptr ? project->FindLayer(layer->GetTitle() + kCompanionSuffix) : nullptr;
  if (polygons != nullptr) {
    // The marks follow the new selection: none stays from an earlier one.
    polygons->SetFlagsOfKind(kOrvKindPolygon, kPointAreaSelected, 0);
    for (int n : candidates) {
      const OrvPointRecord* p = layer->GetPoint(n, 0);
      const int polygon = polygons->FindPolygonAt(_FPOINT(p->P[0], p->P[1]), 0, 0);
      if (polygon > 0) polygons->SetRecordFlags(kOrvKindPolygon, polygon, 0, kPointAreaSelected);
    }
  }

  // The record list shows the survey layer: another layer's marks leave it.
  if (surveyLayer) RefreshListKeepingView();
  if (current != nullptr && current != layer) {
    // The selection's box in the view's coordinates.
    const std::vector<_FPOINT> corners = RectangleCorners(_FPOINT(x1, y1), _FPOINT(x2, y2));
    std::vector<_FPOINT> shown(corners.size());
    if (CoordInfo::ConvertPoints(*layer, corners.data(), *current, shown.data(), static_cast<int>(corners.size()))) {
      x1 = x2 = shown[0].x, y1 = y2 = shown[0].y;
      for (const _FPOINT& c : shown) {
        x1 = std::min(x1, c.x), x2 = std::max(x2, c.x);
        y1 = std::min(y1, c.y), y2 = std::max(y2, c.y);
      }
    }
  }
  QyRotRect area;
  if (view_.GetViewRect(area)) {
    // Centred on the selection, never closer in than before.
    area.cx = (x1 + x2) / 2, area.cy = (y1 + y2) / 2;
    area.width = std::max(x2 - x1, area.width) * kFitMargin;
    area.height = std::max(y2 - y1, area.height) * kFitMargin;
    view_.SetViewRect(area);
  }
  view_.Redraw();
  layer->SetModified(1);
  const int count = static_cast<int>(candidates.size());
  shell_.ShowPopupNotice(Number(count) + u" 点　選択しました", kNoticeSeconds);
  return count;
}
