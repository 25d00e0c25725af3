// The scene of the renderer benchmarks: one 1920 x 1080 view of 1,000,000
// arcs and 200,000 polygons (three class codes each, plane zone IX), made
// once, with the pens and brushes of their classes, and optionally one label
// per arc.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "bench_timed.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "layers/orv_layer.h"
#include "platform/plat_gdi.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_project.h"
#include "render/symbology/render_params.h"
#include "../tests/render/paint/paint_scene_layers.h"

namespace render_scene {

using namespace paint_scene;

constexpr int kWidth = 1920, kHeight = 1080;
// VELUNOR_BENCH_SCENE_ARCS sets the arcs (the polygons are a fifth of them).
inline const int kArcs = static_cast<int>(BenchSize("VELUNOR_BENCH_SCENE_ARCS", 1000000));
inline const int kPolygons = std::max(1, kArcs / 5);
// The view: 1 metre a pixel around a centre in zone IX.
constexpr double kCx = -5900, kCy = -35400;
constexpr double kX1 = kCx - kWidth / 2.0, kY1 = kCy - kHeight / 2.0;


// The features, in map metres.
struct Features {
  std::vector<std::vector<_FPOINT>> arcs, polygons;
  std::vector<int> arcCodes, polygonCodes;
};

inline const Features& Data() {
  static const Features f = [] {
    Features d;
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> x(kX1, kX1 + kWidth), y(kY1, kY1 + kHeight), step(-12, 12);
    d.arcs.resize(kArcs);
    d.arcCodes.resize(kArcs);
    for (int i = 0; i < kArcs; ++i) {
      _FPOINT p(x(rng), y(rng));
      const int n = 2 + static_cast<int>(rng() % 3);
      for (int k = 0; k < n; ++k) {
        d.arcs[static_cast<size_t>(i)].push_back(p);
        p = _FPOINT(p.x + step(rng), p.y + step(rng));
      }
      d.arcCodes[static_cast<size_t>(i)] = 1 + static_cast<int>(rng() % 3);
    }
    d.polygons.resize(kPolygons);
    d.polygonCodes.resize(kPolygons);
    for (int i = 0; i < kPolygons; ++i) {
      const _FPOINT c(x(rng), y(rng));
      const int n = 3 + static_cast<int>(rng() % 4);
      auto& ring = d.polygons[static_cast<size_t>(i)];
      for (int k = 0; k < n; ++k) {
        const double a = 6.283185307179586 * k / n, r = 3 + (rng() % 8);
        ring.push_back(_FPOINT(c.x + r * std::cos(a), c.y + r * std::sin(a)));
      }
      ring.push_back(ring.front());
      d.polygonCodes[static_cast<size_t>(i)] = 10 * (1 + static_cast<int>(rng() % 3));
    }
    return d;
  }();
  return f;
}

// Makes an arc record hold the vertices (z 0) and their bounds.
inline void FillArcRecord(OrvArcRecord* a, const std::vector<_FPOINT>& v) {
  a->Valid = 1;
  a->PointCount = static_cast<int32_t>(v.size());
  a->AP = static_cast<double*>(std::malloc(v.size() * 3 * sizeof(double)));
  a->Bounds[0] = a->Bounds[2] = v[0].x;
  a->Bounds[1] = a->Bounds[3] = v[0].y;
  for (size_t k = 0; k < v.size(); ++k) {
    a->AP[3 * k] = v[k].x;
    a->AP[3 * k + 1] = v[k].y;
    a->AP[3 * k + 2] = 0;
    a->Bounds[0] = std::min(a->Bounds[0], v[k].x);
    a->Bounds[1] = std::min(a->Bounds[1], v[k].y);
    a->Bounds[2] = std::max(a->Bounds[2], v[k].x);
    a->Bounds[3] = std::max(a->Bounds[3], v[k].y);
  }
}

// Makes the layer's polygons 1 to n those of the rings (closed), all
// children of the root polygon, with their bounds; the rings themselves are
// handed out by the layer's services.
inline void FillPolygonRecords(OrvLayer& layer, const std::vector<std::vector<_FPOINT>>& rings) {
  const int n = static_cast<int>(rings.size());
  layer.ReservePolygons(n + 1);
  layer.SetCount(kOrvKindPolygon, n);
  OrvPolygonRecord* root = layer.GetPolygon(0, 1);
  root->ChildCount = n;
  root->PCH = static_cast<int32_t*>(std::malloc(static_cast<size_t>(n) * sizeof(int32_t)));
  for (int i = 1; i <= n; ++i) {
    const auto& ring = rings[static_cast<size_t>(i - 1)];
    OrvPolygonRecord* p = layer.GetPolygon(i, 1);
    p->Valid = 1;
    p->Bounds[0] = p->Bounds[2] = ring[0].x;
    p->Bounds[1] = p->Bounds[3] = ring[0].y;
    for (const _FPOINT& q : ring) {
      p->Bounds[0] = std::min(p->Bounds[0], q.x);
      p->Bounds[1] = std::min(p->Bounds[1], q.y);
      p->Bounds[2] = std::max(p->Bounds[2], q.x);
      p->Bounds[3] = std::max(p->Bounds[3], q.y);
    }
    root->PCH[i - 1] = i;
  }
}

// The roads' arcs and the areas' polygons are drawn.
inline void ShowSceneShapes(OrvLayer& roads, OrvLayer& areas) {
  roads.GetDispFields(kOrvKindArc, 0)->LDShape[0] = 1;
  roads.GetDispFields(kOrvKindArc, 0)->SizeFix = 1;
  areas.GetDispFields(kOrvKindPolygon, 1)->LDShape[0] = 1;
}

// The pens of the arc classes 1 to 3 and the brushes of the polygon classes 10, 20, 30.
inline void AppendSceneStyles(RenderParams& pens, RenderParams& brushes) {
  const uint32_t colours[3] = {RGB(220, 0, 0), RGB(0, 0, 230), RGB(0, 140, 0)};
  for (int c = 1; c <= 3; ++c) {
    ArcPen pen{};
    pen.Range0 = pen.Range1 = c;
    pen.Color = colours[c - 1];
    pen.Width = 0.1f;
    pens.AppendArcPens(&pen, 1, 0);
    PolBrush brush{};
    brush.Range0 = brush.Range1 = 10 * c;
    brush.Color = colours[3 - c];
    brushes.AppendPolBrushes(&brush, 1, 0);
  }
}

class OutlineServices : public PaintLayerServices {
 public:
  RenderParams* params = nullptr;
  const std::vector<std::vector<_FPOINT>>* outlines = nullptr;
  int labels = 0;  // every feature gets one label: its class and number
  RenderParams* GetKindRenderParams(int) override { return params; }
  std::vector<uint8_t> GetFieldRenderFlags(int) override { return {1}; }
  int MapLabelFields(int, int, LabelFieldMap* map, std::vector<int>* fields) override {
    map->Clear();
    fields->clear();
    if (labels) fields->push_back(0);
    return static_cast<int>(fields->size());
  }
  int GetPolygonOutline(int polygon, std::vector<_FPOINT>* out) override {
    if (outlines == nullptr || polygon < 1 || polygon > static_cast<int>(outlines->size())) return 0;
    *out = (*outlines)[static_cast<size_t>(polygon - 1)];
    return 1;
  }
  int GetPolygonRings(int, std::vector<std::vector<_FPOINT>>*) override { return 0; }
  int CollectPolygonArcs(std::map<int, int>*, std::vector<int>*) override { return 0; }
  int CollectArcVertices(const std::vector<int>&, std::vector<_FPOINT>*) override { return 0; }
  int GetArcLabelPoint(int, _FPOINT*) override { return 0; }
  int GetArcLength(int, double*) override { return 0; }
  int BuildLabelText(int, int record, const _FPOINT*, int, int, int, const double*, const double*, OrvDb*,
                     const int*, int* textFlags, const char16_t*, std::u16string* text) override {
    if (!labels) return 0;
    *textFlags = 0;
    const std::string number = std::to_string(record);
    *text = u"道" + std::u16string(number.begin(), number.end());
    return 1;
  }
  int FindLinkRecord(int, int, int*) override { return 0; }
  int GetUnionPilot(int, int) override { return -1; }
  int GetPolygonArea(int, double*) override { return 0; }
  int GetPolygonPerimeter(int, double*) override { return 0; }
};

class DefaultMode : public PaintDisplayMode {
 public:
  DefaultMode() {
    for (auto& side : sides_)
      for (uint8_t& b : side) b = 1;
  }
  PaintDispModeSwitches GetSwitches() override { return {}; }
  const uint8_t* GetSideRecord(int side) override { return sides_[side == 0 ? 0 : 1]; }
  void CopyDrawOrder(std::vector<_OrvPaintDrawOrder>& out) override { out.clear(); }
  void TakeLayersFrom(PaintProject*, int) override {}
  int GetLayerDispModeCount() override { return 0; }
  int GetLayerDispMode(int, std::u16string*, int*) override { return 0; }

 private:
  uint8_t sides_[2][kSideRecordSize];
};

// A project of scene layers, each with its services (the first added is the
// current layer), a system palette, the default display mode and integer
// project parameters.
class ScenePaintProject : public PaintProject {
 public:
  void AddSceneLayer(OrvLayer* layer, PaintLayerServices* services) { layers_.push_back({layer, services}); }
  void SetParamInt(const std::u16string& key, int value) { intParams_[key] = value; }
  RenderParams& SystemPalette() { return system_; }
  int GetLayerCount() override { return static_cast<int>(layers_.size()); }
  OrvLayer* GetCurrentLayer() override { return layers_.front().layer; }
  uint32_t ValidateCurrentLayer() override { return static_cast<uint32_t>(layers_.front().layer->GetObjectId()); }
  int GetLayerIdList(std::vector<uint32_t>& ids) override {
    ids.clear();
    for (const SceneLayer& l : layers_) ids.push_back(static_cast<uint32_t>(l.layer->GetObjectId()));
    return static_cast<int>(ids.size());
  }
  OrvLayer* GetLayerById(uint32_t id) override {
    for (const SceneLayer& l : layers_)
      if (static_cast<uint32_t>(l.layer->GetObjectId()) == id) return l.layer;
    return nullptr;
  }
  OrvLayer* GetLayerAt(int index) override {
    return index >= 0 && index < static_cast<int>(layers_.size()) ? layers_[static_cast<size_t>(index)].layer : nullptr;
  }
  PaintLayerServices* GetLayerServices(OrvLayer* layer) override {
    for (const SceneLayer& l : layers_)
      if (l.layer == layer) return l.services;
    return nullptr;
  }
  OrvLayer* FindLayer(const char16_t*) override { return nullptr; }
  PaintDisplayMode* GetDispMode() override { return &mode_; }
  RenderParams* GetSystemPaletteCached() override { return &system_; }
  RenderParams* FindRenderParamsInFolders(const char16_t*) override { return nullptr; }
  void GetSysEnv(PaintSysEnv*) override {}
  void SetViewScale(double) override {}
  void SetViewRotation(double) override {}
  OrvDb* FindDb(const char16_t*) override { return nullptr; }
  std::u16string GetParam(const char16_t*, const char16_t* def) override { return def != nullptr ? def : u""; }
  int GetParamInt(const char16_t* key, int def) override {
    const auto it = intParams_.find(key);
    return it != intParams_.end() ? it->second : def;
  }
  double GetParamDouble(const char16_t*, double def) override { return def; }
  int GetStatus() override { return 1; }
  ScaleDispControl GetScaleDispControl() override { return {}; }
  int GetBackgroundProjectCount() override { return 0; }
  PaintProject* GetBackgroundProject(int) override { return nullptr; }

 private:
  struct SceneLayer {
    OrvLayer* layer;
    PaintLayerServices* services;
  };
  std::vector<SceneLayer> layers_;
  std::map<std::u16string, int> intParams_;
  RenderParams system_;
  DefaultMode mode_;
};

// Roads (current layer) and areas, with the pens and brushes of their classes.
class BenchProject : public ScenePaintProject {
 public:
  BenchProject() {
    const Features& d = Data();
    OrvDb* rt = nullptr;
    OrvDb* at = nullptr;
    SetUpRoadsAndAreas(roads_, areas_, 0, &rt, &at);
    roads_.ReserveArcs(kArcs + 1);
    roads_.SetCount(kOrvKindArc, kArcs);
    rt->SetRecordCount(kArcs + 1);
    for (int i = 1; i <= kArcs; ++i) {
      const auto& v = d.arcs[static_cast<size_t>(i - 1)];
      FillArcRecord(roads_.GetArc(i, 1), v);
      rt->SetCellInt(0, i, d.arcCodes[static_cast<size_t>(i - 1)]);
    }
    FillPolygonRecords(areas_, d.polygons);
    at->SetRecordCount(kPolygons + 1);
    for (int i = 1; i <= kPolygons; ++i) at->SetCellInt(0, i, d.polygonCodes[static_cast<size_t>(i - 1)]);
    ShowSceneShapes(roads_, areas_);
    AppendSceneStyles(arcParams_, polygonParams_);
    AppendWhiteBrush(SystemPalette());
    roadServices_.params = &arcParams_;
    areaServices_.params = &polygonParams_;
    areaServices_.outlines = &d.polygons;
    AddSceneLayer(&roads_, &roadServices_);
    AddSceneLayer(&areas_, &areaServices_);
  }
  // One label per arc from now on (or none).
  void SetArcLabels(int on) { roadServices_.labels = on; }

 private:
  OrvLayer roads_, areas_;
  RenderParams arcParams_, polygonParams_;
  OutlineServices roadServices_, areaServices_;
};

using bench_timed::Times;
using bench_timed::Timed;

}  // namespace render_scene
