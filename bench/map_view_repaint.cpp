// The map view window over the renderer: one 1920 x 1080 view of a project
// document holding the renderer benchmark's scene (1,000,000 arcs and
// 200,000 polygons, three class codes each, plane zone IX).
//   BM_RendererOnProject: the renderer drawing that view of the project into
//     a memory bitmap, as the renderer benchmark does;
//   BM_ViewPanRepaint: a pan of the view (50 m each way in turn) to the end
//     of the window's repaint, through the view window under the offscreen
//     platform;
//   BM_ViewCancel: a repaint whose cancel request comes a quarter of a
//     repaint's time after the paint began, from the request to the paint's
//     end (the cancel button's path: another thread asks the view to abort).
// Prints the fastest repaint and renderer times and their ratio (goal below
// 1.10), and the slowest cancel latency (goal below 100 ms).
#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "bench_render_scene.h"
#include "layers/orv_layer.h"
#include "mapview/gui/map_ctrl_view_widget.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/map_view_host.h"
#include "mapview/paint_orv_mgr_project.h"
#include "platform/plat_gdi.h"
#include "project/orv_mgr.h"
#include "render/paint/orv_paint.h"
#include "render/symbology/render_params.h"

namespace {

using namespace render_scene;

// The renderer benchmark's features as a project document: a road layer
// (arcs, current) and an area layer (one closed arc a polygon), each class
// code a render-key field naming the layer's rendering parameters.
OrvMgr* BuildProject() {
  const Features& d = Data();
  auto* project = new OrvMgr;
  auto* roads = new OrvLayer;
  auto* areas = new OrvLayer;
  OrvDb* rt = nullptr;
  OrvDb* at = nullptr;
  SetUpRoadsAndAreas(*roads, *areas, 1, &rt, &at);
  for (OrvDb* table : {rt, at}) table->GetField(0)->RenderKey = 1;
  roads->SetKindTitle(kOrvKindArc, u"BenchPens");
  areas->SetKindTitle(kOrvKindPolygon, u"BenchBrushes");
  roads->ReserveArcs(kArcs + 1);
  roads->SetCount(kOrvKindArc, kArcs);
  rt->SetRecordCount(kArcs + 1);
  for (int i = 1; i <= kArcs; ++i) {
    FillArcRecord(roads->GetArc(i, 1), d.arcs[static_cast<size_t>(i - 1)]);
    rt->SetCellInt(0, i, d.arcCodes[static_cast<size_t>(i - 1)]);
  }
  areas->ReserveArcs(kPolygons + 1);
  areas->SetCount(kOrvKindArc, kPolygons);
  areas->ReservePolygons(kPolygons + 1);
  areas->SetCount(kOrvKindPolygon, kPolygons);
  at->SetRecordCount(kPolygons + 1);
  OrvPolygonRecord* root = areas->GetPolygon(0, 1);
  root->ChildCount = kPolygons;
  root->PCH = static_cast<int32_t*>(std::malloc(kPolygons * sizeof(int32_t)));
  for (int i = 1; i <= kPolygons; ++i) {
    const auto& ring = d.polygons[static_cast<size_t>(i - 1)];
    OrvArcRecord* arc = areas->GetArc(i, 1);
    FillArcRecord(arc, ring);
    OrvPolygonRecord* p = areas->GetPolygon(i, 1);
    p->Valid = 1;
    p->BoundaryCount = 1;
    p->PBA = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
    p->PBA[0] = i;
    std::memcpy(p->Bounds, arc->Bounds, sizeof p->Bounds);
    root->PCH[i - 1] = i;
    at->SetCellInt(0, i, d.polygonCodes[static_cast<size_t>(i - 1)]);
  }
  ShowSceneShapes(*roads, *areas);
  auto* pens = new RenderParams;
  pens->SetTitle(u"BenchPens");
  auto* brushes = new RenderParams;
  brushes->SetTitle(u"BenchBrushes");
  AppendSceneStyles(*pens, *brushes);
  project->AddRenderParams(pens);
  project->AddRenderParams(brushes);
  if (RenderParams* system = project->GetSystemPalette()) AppendWhiteBrush(*system);
  project->AddLayer(areas);
  project->AddLayer(roads);
  project->RebuildLayerList();
  project->SetCurrentLayer(static_cast<uint32_t>(roads->GetObjectId()), 0);
  return project;
}

// The cancel button's stand-in: a thread that asks the view to abort after
// a delay, noting when it asked.
class DelayedCancel : public MapPaintCancelHook {
 public:
  std::chrono::milliseconds delay{0};
  std::chrono::steady_clock::time_point requested;
  bool asked = false;
  void StartCancelButton(MapCtrlView* view) override {
    asked = false;
    thread_ = std::thread([this, view] {
      std::this_thread::sleep_for(delay);
      requested = std::chrono::steady_clock::now();
      asked = true;
      view->AbortPaint();
    });
  }
  void StopCancelButton(MapCtrlView*) override {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

struct Scene {
  MapCtrlView view;
  std::unique_ptr<MapCtrlViewWidget> window;
  Scene() {
    window = std::make_unique<MapCtrlViewWidget>(&view, nullptr);
    window->resize(kWidth, kHeight);
    window->show();
    QApplication::processEvents();
    view.SetProject(BuildProject());
    view.SetViewRect(QyRotRect{kCx, kCy, kWidth, kHeight, 0}, 0);
    window->repaint();
  }
};

// Made at the first use, gone before the application object.
std::unique_ptr<Scene> g_scene;

Scene& TheScene() {
  if (!g_scene) g_scene = std::make_unique<Scene>();
  return *g_scene;
}

void BM_RendererOnProject(benchmark::State& state) {
  Scene& scene = TheScene();
  MapCtrlView& view = scene.view;
  PaintOrvMgrProject adapter(view.GetProject());
  HDC dc = PlatCreateSurfaceDC(kWidth, kHeight, 96);
  Timed(state, "renderer", [&] {
    OrvPaint paint;
    PaintMapSettings map;
    map.project = &adapter;
    paint.Setup(nullptr, dc, map, view.viewArea, view.displayRect, QyDRect(0, 0, kWidth, kHeight), 0, 96,
                view.GetScaleDenominator());
    return paint.Paint() == 1;
  });
  DeleteDC(dc);
}

void BM_ViewPanRepaint(benchmark::State& state) {
  Scene& scene = TheScene();
  MapCtrlView& view = scene.view;
  int step = 0;
  Timed(state, "view", [&] {
    QyRotRect area;
    view.GetViewRect(&area);
    area.cx += (step++ % 2 == 0) ? 50 : -50;
    view.SetViewRect(area, 0);
    view.Redraw(kRedrawNow);
    return view.paintPending == 0;
  });
  if (const char* keep = std::getenv("VELUNOR_BENCH_PNG")) scene.window->Picture().save(keep);
}

void BM_ViewCancel(benchmark::State& state) {
  Scene& scene = TheScene();
  MapCtrlView& view = scene.view;
  DelayedCancel cancel;
  const double repaint = Times()["view"] > 0 ? Times()["view"] : 1.0;
  cancel.delay = std::chrono::milliseconds(static_cast<int>(repaint * 1000 / 4));
  MapPaintCancelHook* previous = SetMapPaintCancelHook(&cancel);
  view.cancelButton = 1;
  for (auto _ : state) {
    view.Redraw(kRedrawNow);
    const auto ended = std::chrono::steady_clock::now();
    if (!cancel.asked) {
      state.SkipWithError("the paint ended before the cancel request");
      break;
    }
    const double s = std::chrono::duration<double>(ended - cancel.requested).count();
    state.SetIterationTime(s);
    // The slowest answer to a cancel request is the one that counts.
    Times()["cancel"] = std::max(Times()["cancel"], s);
  }
  view.cancelButton = 0;
  SetMapPaintCancelHook(previous);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  PlatStartDrawing();
  benchmark::Initialize(&argc, argv);
  using Run = void (*)(benchmark::State&);
  const std::pair<const char*, Run> runs[] = {
      {"BM_RendererOnProject", BM_RendererOnProject}, {"BM_ViewPanRepaint", BM_ViewPanRepaint},
      {"BM_ViewCancel", BM_ViewCancel}};
  for (const auto& [name, run] : runs)
    benchmark::RegisterBenchmark(name, run)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  const double renderer = Times()["renderer"], view = Times()["view"], cancel = Times()["cancel"];
  if (renderer > 0 && view > 0)
    std::printf("renderer %.3f s, pan to repainted view %.3f s: the view takes %.2f of the renderer's time (goal below 1.10)\n",
                renderer, view, view / renderer);
  if (cancel > 0) std::printf("cancel request to the paint's end %.1f ms (goal below 100 ms)\n", cancel * 1000);
  std::fflush(stdout);
  g_scene.reset();
  return 0;
}
