// The city scene of the renderer benchmarks: 50,000 buildings (rotated
// rectangles), 20,000 named roads (bent polylines, their names written along
// them) and 5,000 named places (marks with labels) over a town three times as
// wide and high as the 1920 x 1080 view at 1:2,500 in its middle (plane zone
// IX; about a ninth of the features lie in the view),
// made once from one seed; VELUNOR_BENCH_CITY_BUILDINGS (or the benchmarks'
// scale) sets the buildings, the roads and places follow in proportion. The
// styles are those the QGIS peer (bench/render_city_qgis.py) is given.
#pragma once

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <random>
#include <string>
#include <vector>

#include "bench_render_scene.h"
#include "platform/plat_logfont.h"

namespace city_scene {

using namespace paint_scene;
using render_scene::FillArcRecord;
using render_scene::FillPolygonRecords;
using render_scene::kCx;
using render_scene::kCy;
using render_scene::kHeight;
using render_scene::kWidth;
using render_scene::OutlineServices;
using render_scene::ScenePaintProject;

constexpr double kScale = 2500;
constexpr double kMetresPerPixel = 0.0254 / 96 * kScale;
constexpr double kViewWidth = kWidth * kMetresPerPixel, kViewHeight = kHeight * kMetresPerPixel;
constexpr double kViewX1 = kCx - kViewWidth / 2, kViewY1 = kCy - kViewHeight / 2;
// The town around the view: three times its width and height.
constexpr double kTownSpan = 3;
constexpr double kTownX1 = kCx - kTownSpan * kViewWidth / 2, kTownY1 = kCy - kTownSpan * kViewHeight / 2;
inline const int kBuildings = static_cast<int>(BenchSize("VELUNOR_BENCH_CITY_BUILDINGS", 50000));
inline const int kRoads = std::max(1, kBuildings * 2 / 5);
inline const int kPlaces = std::max(1, kBuildings / 10);

// The styles, in both renderers.
constexpr uint32_t kBuildingColour = RGB(217, 208, 201), kRoadColour = RGB(150, 150, 150),
                   kRoadTextColour = RGB(40, 40, 40), kPlaceColour = RGB(200, 0, 0),
                   kPlaceTextColour = RGB(0, 0, 160);
constexpr float kRoadWidthMm = 0.5f;
constexpr int kTextPixels = 12;
constexpr int kBuildingCode = 10, kRoadCode = 1;
// The system pens of point marks: of the current layer, of the others.
constexpr int kMarkPens[2] = {131, 132};

inline std::u16string RoadName(int record) {
  const std::string n = "Street " + std::to_string(record);
  return std::u16string(n.begin(), n.end());
}
inline std::u16string PlaceName(int record) {
  const std::string n = "Place " + std::to_string(record);
  return std::u16string(n.begin(), n.end());
}

struct City {
  std::vector<std::vector<_FPOINT>> buildings, roads;
  std::vector<_FPOINT> places;
};

inline const City& Town() {
  static const City city = [] {
    City c;
    std::mt19937 rng(73);
    std::uniform_real_distribution<double> x(kTownX1, kTownX1 + kTownSpan * kViewWidth),
        y(kTownY1, kTownY1 + kTownSpan * kViewHeight), unit(0, 1);
    // The street grid's direction, and a building's or road's own turn off it.
    const double grid = 0.3;
    auto heading = [&] { return grid + (rng() % 4) * 1.5707963267948966 + (unit(rng) - 0.5) * 0.2; };
    c.buildings.resize(static_cast<size_t>(kBuildings));
    for (auto& ring : c.buildings) {
      const double cx = x(rng), cy = y(rng), w = 4 + 6 * unit(rng), h = 4 + 4 * unit(rng), a = heading();
      const double ux = std::cos(a), uy = std::sin(a);
      static constexpr int kCorners[5][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
      for (const auto& [sx, sy] : kCorners)
        ring.emplace_back(cx + sx * w / 2 * ux - sy * h / 2 * uy, cy + sx * w / 2 * uy + sy * h / 2 * ux);
    }
    c.roads.resize(static_cast<size_t>(kRoads));
    for (auto& line : c.roads) {
      _FPOINT p(x(rng), y(rng));
      double a = heading();
      const int segments = 1 + static_cast<int>(rng() % 2);
      line.push_back(p);
      for (int k = 0; k < segments; ++k) {
        const double length = 20 + 25 * unit(rng);
        p = _FPOINT(p.x + length * std::cos(a), p.y + length * std::sin(a));
        line.push_back(p);
        a += (unit(rng) - 0.5) * 0.4;
      }
    }
    c.places.resize(static_cast<size_t>(kPlaces));
    for (_FPOINT& p : c.places) p = _FPOINT(x(rng), y(rng));
    return c;
  }();
  return city;
}

// A layer's services: its class styles, building outlines, and names as labels.
class CityServices : public OutlineServices {
 public:
  std::u16string (*name)(int) = nullptr;
  int MapLabelFields(int, int, LabelFieldMap* map, std::vector<int>* fields) override {
    map->Clear();
    fields->clear();
    if (name != nullptr) fields->push_back(0);
    return static_cast<int>(fields->size());
  }
  int BuildLabelText(int, int record, const _FPOINT*, int, int, int, const double*, const double*, OrvDb*, const int*,
                     int* textFlags, const char16_t*, std::u16string* text) override {
    if (name == nullptr) return 0;
    *textFlags = 0;
    *text = name(record);
    return 1;
  }
};

inline void SetLabelFont(LayerDisp* disp, uint32_t colour) {
  LOGFONTW& font = *disp->Font;
  font = {};
  font.lfHeight = -kTextPixels;
  font.lfWeight = 400;
  const std::u16string face = u"DejaVu Sans";
  std::copy(face.begin(), face.end(), font.lfFaceName);
  disp->FontColor = colour;
  disp->SizeFix = 1;
}

// Gives the layer's features of the kind a table of `records` records: the
// class code `code` in field "code", then the extra fields, empty.
inline void ClassTable(OrvLayer& layer, int kind, int records, int code,
                       std::initializer_list<std::pair<int, const char16_t*>> extra) {
  OrvDb* table = new OrvDb;
  table->AddFieldNamed(kOrvFieldInteger, u"code", 0, 0);
  for (const auto& [type, name] : extra) table->AddFieldNamed(type, name, 0, 0);
  layer.SetKindDb(kind, table, 0);
  table->SetRecordCount(records + 1);
  for (int i = 1; i <= records; ++i) table->SetCellInt(0, i, code);
}

// Buildings, roads (the current layer) and places, with their styles; the
// text is drawn without anti-aliasing when asked.
class CityProject : public ScenePaintProject {
 public:
  CityProject() {
    const City& c = Town();
    for (OrvLayer* layer : {&roads_, &buildings_, &places_}) SetZoneIX(*layer);
    roads_.SetTitle(u"roads");
    buildings_.SetTitle(u"buildings");
    places_.SetTitle(u"places");
    // Roads: a class code and the curved annotation's spacing, offset and
    // position, so that each name is written along its road.
    ClassTable(roads_, kOrvKindArc, kRoads, kRoadCode,
               {{kOrvFieldReal, u"字隔"}, {kOrvFieldReal, u"オフセット"}, {kOrvFieldString, u"表示位置"}});
    roads_.ReserveArcs(kRoads + 1);
    roads_.SetCount(kOrvKindArc, kRoads);
    for (int i = 1; i <= kRoads; ++i) FillArcRecord(roads_.GetArc(i, 1), c.roads[static_cast<size_t>(i - 1)]);
    ClassTable(buildings_, kOrvKindPolygon, kBuildings, kBuildingCode, {});
    FillPolygonRecords(buildings_, c.buildings);
    ClassTable(places_, kOrvKindPoint, kPlaces, 1, {});
    places_.ReservePoints(kPlaces + 1);
    places_.SetCount(kOrvKindPoint, kPlaces);
    for (int i = 1; i <= kPlaces; ++i) {
      OrvPointRecord* p = places_.GetPoint(i, 1);
      const _FPOINT& at = c.places[static_cast<size_t>(i - 1)];
      p->Valid = 1;
      p->P[0] = at.x, p->P[1] = at.y, p->P[2] = 0;
    }
    LayerDisp* road = roads_.GetDispFields(kOrvKindArc, 0);
    road->LDShape[0] = 1;
    SetLabelFont(road, kRoadTextColour);
    buildings_.GetDispFields(kOrvKindPolygon, 1)->LDShape[0] = 1;
    LayerDisp* place = places_.GetDispFields(kOrvKindPoint, 1);
    place->LDShape[0] = 1;
    SetLabelFont(place, kPlaceTextColour);

    ArcPen pen{};
    pen.Range0 = pen.Range1 = kRoadCode;
    pen.Color = kRoadColour;
    pen.Width = kRoadWidthMm;
    roadPens_.AppendArcPens(&pen, 1, 0);
    PolBrush brush{};
    brush.Range0 = brush.Range1 = kBuildingCode;
    brush.Color = kBuildingColour;
    buildingBrushes_.AppendPolBrushes(&brush, 1, 0);
    for (int code : kMarkPens) {
      ArcPen mark{};
      mark.Range0 = mark.Range1 = code;
      mark.Color = kPlaceColour;
      mark.Width = 0.26f;
      SystemPalette().AppendArcPens(&mark, 1, 0);
    }
    AppendWhiteBrush(SystemPalette());

    roadServices_.params = &roadPens_;
    roadServices_.name = RoadName;
    buildingServices_.params = &buildingBrushes_;
    buildingServices_.outlines = &c.buildings;
    placeServices_.params = &placeStyles_;
    placeServices_.name = PlaceName;
    AddSceneLayer(&roads_, &roadServices_);
    AddSceneLayer(&buildings_, &buildingServices_);
    AddSceneLayer(&places_, &placeServices_);
  }
  void SetTextAntialiased(bool on) { SetParamInt(u"TEXT_NONANTIALIASED", on ? 0 : 1); }

 private:
  OrvLayer roads_, buildings_, places_;
  RenderParams roadPens_, buildingBrushes_, placeStyles_;
  CityServices roadServices_, buildingServices_, placeServices_;
};

}  // namespace city_scene
