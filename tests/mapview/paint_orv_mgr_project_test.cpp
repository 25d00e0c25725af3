// A project document drawn through the renderer's adapter: a road layer of
// arcs with class codes and its rendering parameters, saved as a project
// file and opened again, then drawn into a memory bitmap in the classes'
// colours; and what the adapter answers for the document and its layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "platform/plat_logfont.h"
#include "road_project_fixture.h"
#include "layers/orv_disp_mode.h"
#include "project/orv_mgr.h"
#include "project/orv_web_tile_member.h"
#include "mapview/map_view_env.h"
#include "mapview/paint_orv_mgr_project.h"
#include "render/symbology/render_params.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr double kCx = kRoadCx, kCy = kRoadCy;
constexpr const RoadClass* kClasses = kRoadClasses;

uint32_t Pixel(const std::vector<uint32_t>& px, int x, int y) { return px[static_cast<size_t>(y * kWidth + x)] & 0xFFFFFF; }
uint32_t Rgb(COLORREF c) {
  return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) |
         static_cast<uint32_t>(GetBValue(c));
}

class SavedRoadProject : public ::testing::Test {
 protected:
  void SetUp() override {
    OrvMgr source;
    BuildRoadProject(source);
    int code = 0;
    ASSERT_EQ(1, source.SaveFile(scratch.Wide("roads.orv"), &code, nullptr)) << code;
    ASSERT_EQ(1, project.OpenFile(scratch.Wide("roads.orv"), &code, nullptr)) << code;
    ASSERT_EQ(2, project.GetLayerCount());
    roads = project.FindLayer(u"roads");
    ASSERT_NE(nullptr, roads);
  }

  TestScratch scratch;
  OrvMgr project{1};
  OrvLayer* roads = nullptr;
};

TEST_F(SavedRoadProject, ArcsOfTheReopenedProjectAreDrawnInTheirClassColours) {
  PaintOrvMgrProject adapter(&project);
  HDC dc = PlatCreateSurfaceDC(kWidth, kHeight, 96);
  OrvPaint paint;
  const double ground = 400;  // metres across the view
  const double scale = ground / (kWidth / 96.0 * 0.0254);
  const QyRotRect view{kCx, kCy, ground, ground * kHeight / kWidth, 0};
  const QyDRect client(0, 0, kWidth, kHeight);
  paint.Setup(nullptr, dc, {&adapter}, view, client, client, 0, 0, scale);
  ASSERT_EQ(1, paint.Paint());
  EXPECT_NEAR(1889.76, project.GetLastScaleDenominator(), 0.01);

  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(PlatDcReadPixels(dc, &px, &w, &h));
  // Device: x = (mx - cx) * 2 + 400, y = 300 - (my - cy) * 2.
  EXPECT_EQ(Rgb(kClasses[0].color), Pixel(px, 700, 300));
  EXPECT_EQ(Rgb(kClasses[0].color), Pixel(px, 0, 300));
  EXPECT_EQ(Rgb(kClasses[1].color), Pixel(px, 200, 150));
  EXPECT_EQ(Rgb(kClasses[2].color), Pixel(px, 600, 400));
  EXPECT_EQ(0xFFFFFFu, Pixel(px, 790, 10));  // paper
  DeleteDC(dc);
}

// The class code is the displayed field of the front side: every road of
// the reopened project is labelled with its code by the layer's own
// label-text builder.
TEST_F(SavedRoadProject, RoadsAreLabelledWithTheirDisplayedFieldThroughTheLayersTextBuilder) {
  roads->GetDispFields(kOrvKindArc, 0)->Font->lfHeight = -14;
  PaintOrvMgrProject adapter(&project);
  HDC dc = PlatCreateSurfaceDC(kWidth, kHeight, 96);
  OrvPaint paint;
  RecordingLabelSink sink;
  paint.drawStr = &sink;
  const double ground = 400;
  const QyRotRect view{kCx, kCy, ground, ground * kHeight / kWidth, 0};
  const QyDRect client(0, 0, kWidth, kHeight);
  paint.Setup(nullptr, dc, {&adapter}, view, client, client, 0, 0, ground / (kWidth / 96.0 * 0.0254));
  ASSERT_EQ(1, paint.Paint());
  std::vector<std::u16string> texts;
  // Integer values come as their display texts, right-aligned in the
  // field's display width.
  for (const RecordedLabel& label : sink.labels) texts.push_back(label.text.substr(label.text.find_first_not_of(u' ')));
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ((std::vector<std::u16string>{u"1", u"2", u"3"}), texts);
  DeleteDC(dc);

  // The text of one record, as the feature drawers ask for it.
  PaintLayerServices* services = adapter.GetLayerServices(roads);
  const int fields[] = {0, -1};
  std::u16string text;
  int flags = -1;
  ASSERT_NE(0, services->BuildLabelText(kOrvKindArc, 2, nullptr, 1, 0, 0, nullptr, nullptr,
                                        roads->GetKindDb(kOrvKindArc), fields, &flags, u" / ", &text));
  EXPECT_NE(std::u16string::npos, text.find(u"2"));
  EXPECT_NE(std::u16string::npos, text.find(u" / "));
  EXPECT_EQ(0, flags & 2);
}

TEST_F(SavedRoadProject, TheAdapterAnswersForTheDocumentAndItsLayers) {
  PaintOrvMgrProject adapter(&project);
  EXPECT_EQ(2, adapter.GetLayerCount());
  EXPECT_EQ(roads, adapter.GetCurrentLayer());
  EXPECT_EQ(static_cast<uint32_t>(roads->GetObjectId()), adapter.ValidateCurrentLayer());
  std::vector<uint32_t> ids;
  ASSERT_EQ(2, adapter.GetLayerIdList(ids));
  EXPECT_EQ(roads, adapter.GetLayerById(ids[0]));
  EXPECT_EQ(nullptr, adapter.FindLayer(u"no such layer"));

  PaintLayerServices* services = adapter.GetLayerServices(roads);
  ASSERT_NE(nullptr, services);
  EXPECT_EQ(services, adapter.GetLayerServices(roads));
  EXPECT_EQ(nullptr, adapter.GetLayerServices(nullptr));
  EXPECT_EQ(project.FindRenderParams(u"RoadPens"), services->GetKindRenderParams(kOrvKindArc));
  EXPECT_NE(nullptr, services->GetKindRenderParams(kOrvKindArc));
  EXPECT_EQ(nullptr, services->GetKindRenderParams(kOrvKindPolygon));
  EXPECT_EQ(std::vector<uint8_t>{1}, services->GetFieldRenderFlags(kOrvKindArc));
  double length = 0;
  ASSERT_EQ(1, services->GetArcLength(2, &length));
  EXPECT_NEAR(400, length, 1.0);
  _FPOINT mid;
  ASSERT_EQ(1, services->GetArcLabelPoint(1, &mid));
  EXPECT_NEAR(kCx, mid.x, 1e-6);
  // Arc 1 reversed after arc 2: the vertices of both in that order, the
  // last point of arc 2 dropped as the joint of the chain.
  std::vector<_FPOINT> chain;
  ASSERT_EQ(1, services->CollectArcVertices({2, -1}, &chain));
  ASSERT_EQ(3u, chain.size());
  EXPECT_DOUBLE_EQ(kCx + 1000, chain[1].x);
  EXPECT_EQ(0, services->CollectArcVertices({9}, &chain));

  // The class code is shown on the front side only.
  LabelFieldMap map;
  std::vector<int> fields;
  EXPECT_EQ(1, services->MapLabelFields(kOrvKindArc, 0, &map, &fields));
  EXPECT_EQ(std::vector<int>{0}, fields);
  EXPECT_EQ(-1, map.fontField);
  EXPECT_EQ(0, services->MapLabelFields(kOrvKindArc, 1, &map, &fields));
  EXPECT_TRUE(fields.empty());

  adapter.SetViewRotation(12.5);
  EXPECT_DOUBLE_EQ(12.5, project.GetLastViewRotation());
}

// A 100 m square polygon whose boundary is four arcs between four nodes,
// the last one stored backwards, with a 20 m square hole polygon of one
// closed arc.
TEST(PaintOrvLayerServices, PolygonOutlinesRingsMeasuresAndArcChains) {
  OrvLayer layer;
  auto arc = [&](std::vector<_FPOINT> v, int n1, int n2) {
    const int n = AddArcToLayer(layer, v);
    layer.GetArc(n, 1)->N1 = n1;
    layer.GetArc(n, 1)->N2 = n2;
    return n;
  };
  arc({P(0, 0), P(100, 0)}, 1, 2);
  arc({P(100, 0), P(100, 100)}, 2, 3);
  arc({P(100, 100), P(0, 100)}, 3, 4);
  arc({P(0, 0), P(0, 100)}, 1, 4);  // backwards in the ring
  arc(Square(40, 40, 60, 60), 5, 5);
  FakePaintServices unused;
  const int outer = AddPolygonToLayer(layer, unused, Square(0, 0, 100, 100));
  const int hole = AddPolygonToLayer(layer, unused, Square(40, 40, 60, 60), 0, {}, outer);
  auto setBoundary = [&](int polygon, std::vector<int32_t> arcs) {
    OrvPolygonRecord* r = layer.GetPolygon(polygon, 1);
    std::free(r->PBA);
    r->PBA = static_cast<int32_t*>(std::malloc(arcs.size() * sizeof(int32_t)));
    std::copy(arcs.begin(), arcs.end(), r->PBA);
    r->BoundaryCount = static_cast<int32_t>(arcs.size());
  };
  setBoundary(outer, {1, 2, 3, -4});
  setBoundary(hole, {5});
  // The nodes with the arcs that meet there (+ starting, - ending).
  auto node = [&](const _FPOINT& p, std::vector<int32_t> arcs) {
    const int n = layer.AddNode(1, static_cast<int>(arcs.size()), &p, -999);
    std::copy(arcs.begin(), arcs.end(), layer.GetNode(n, 1)->Arcs);
  };
  node(P(0, 0), {1, 4});
  node(P(100, 0), {-1, 2});
  node(P(100, 100), {-2, 3});
  node(P(0, 100), {-3, -4});
  node(P(40, 40), {5, -5});

  OrvMgr project;
  PaintOrvLayerServices services(&project, &layer);
  std::vector<_FPOINT> outline;
  ASSERT_EQ(1, services.GetPolygonOutline(outer, &outline));
  ASSERT_EQ(5u, outline.size());  // closed: back at the start
  EXPECT_DOUBLE_EQ(100, outline[2].x);
  EXPECT_DOUBLE_EQ(100, outline[2].y);
  EXPECT_EQ(0, services.GetPolygonOutline(99, &outline));
  double area = 0, perimeter = 0;
  ASSERT_EQ(1, services.GetPolygonArea(outer, &area));
  ASSERT_EQ(1, services.GetPolygonPerimeter(outer, &perimeter));
  EXPECT_NEAR(10000 - 400, area, 1e-6);  // the hole is subtracted
  EXPECT_NEAR(400, perimeter, 1e-6);
  std::vector<std::vector<_FPOINT>> rings;
  ASSERT_EQ(1, services.GetPolygonRings(outer, &rings));
  EXPECT_EQ(5u, rings[0].size());

  // Arcs used once: the square's four close one chain, turned to run
  // clockwise, the hole's arc its own; an arc used twice is never taken.
  std::map<int, int> uses{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 2}};
  std::vector<int> chain;
  ASSERT_EQ(1, services.CollectPolygonArcs(&uses, &chain));
  EXPECT_EQ((std::vector<int>{4, -3, -2, -1}), chain);
  std::vector<_FPOINT> ring;
  ASSERT_EQ(1, services.CollectArcVertices(chain, &ring));
  EXPECT_EQ(5u, ring.size());  // closed: back at the start
  EXPECT_DOUBLE_EQ(0, ring.back().x);
  EXPECT_DOUBLE_EQ(0, ring.back().y);
  std::map<int, int> open{{1, 1}, {2, 1}, {5, 2}};
  EXPECT_EQ(0, services.CollectPolygonArcs(&open, &chain));
  std::map<int, int> loop{{5, 1}};
  ASSERT_EQ(1, services.CollectPolygonArcs(&loop, &chain));
  EXPECT_EQ(std::vector<int>{5}, chain);
}

TEST(PaintDefaultDisplayMode, DefaultOrderAndTheShownLayers) {
  OrvMgr project;
  BuildRoadProject(project);
  PaintOrvMgrProject adapter(&project);
  PaintDisplayMode* mode = adapter.GetDispMode();
  ASSERT_NE(nullptr, mode);
  std::vector<_OrvPaintDrawOrder> order, expected;
  mode->CopyDrawOrder(order);
  OrvPaint::FillDefaultDrawOrder(expected);
  ASSERT_EQ(expected.size(), order.size());
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(expected[i].ID, order[i].ID);
  EXPECT_EQ(1, mode->GetSideRecord(0)[kSwArcLine]);
  EXPECT_EQ(1, mode->GetSideRecord(1)[kSwPolFill]);
  EXPECT_EQ(0, mode->GetSideRecord(0)[kSwArcVertex]);

  mode->TakeLayersFrom(&adapter, 1);
  ASSERT_EQ(1, mode->GetLayerDispModeCount());
  std::u16string title;
  int status = 0;
  ASSERT_EQ(1, mode->GetLayerDispMode(0, &title, &status));
  EXPECT_EQ(u"roads", title);
  EXPECT_EQ(1, status);
  mode->TakeLayersFrom(&adapter, 0);
  ASSERT_EQ(2, mode->GetLayerDispModeCount());
  ASSERT_EQ(1, mode->GetLayerDispMode(1, &title, &status));
  EXPECT_EQ(u"hidden", title);
  EXPECT_EQ(0, status);
  EXPECT_EQ(0, mode->GetLayerDispMode(2, &title, &status));
}

TEST(PaintOrvMgrProject, BackgroundProjectsAreAnsweredThroughAdaptersOfTheirOwn) {
  OrvMgr project;
  OrvMgr* background = new OrvMgr;
  BuildRoadProject(*background);
  ASSERT_EQ(1, project.AddBackgroundProject(background));
  PaintOrvMgrProject adapter(&project);
  ASSERT_EQ(1, adapter.GetBackgroundProjectCount());
  PaintProject* answered = adapter.GetBackgroundProject(0);
  ASSERT_NE(nullptr, answered);
  EXPECT_EQ(answered, adapter.GetBackgroundProject(0));
  EXPECT_EQ(background, static_cast<PaintOrvMgrProject*>(answered)->GetOrvMgr());
  EXPECT_EQ(2, answered->GetLayerCount());
  EXPECT_EQ(nullptr, adapter.GetBackgroundProject(1));
}

TEST(PaintOrvMgrProject, TheRendererFindsItsProjectsSystemParameters) {
  OrvMgr project;
  RenderParams* system = new RenderParams;
  system->SetTitle(u"System");
  project.AddRenderParams(system);
  PaintOrvMgrProject adapter(&project);
  HDC dc = PlatCreateSurfaceDC(100, 100, 96);
  OrvPaint paint;
  paint.Setup(nullptr, dc, {&adapter}, QyRotRect{0, 0, 100, 100, 0}, QyDRect(0, 0, 100, 100),
              QyDRect(0, 0, 100, 100), 0, 0, 1000);
  EXPECT_EQ(system, paint.systemRenderParams);
  OrvPaint without;
  without.Setup(nullptr, dc, {}, QyRotRect{0, 0, 100, 100, 0}, QyDRect(0, 0, 100, 100), QyDRect(0, 0, 100, 100), 0,
                0, 1000);
  EXPECT_EQ(nullptr, without.systemRenderParams);
  DeleteDC(dc);
}

// The point-mark size and style the renderer draws with are the view's.
TEST(PaintOrvMgrProject, PointMarksTakeTheViewsSizeAndStyle) {
  OrvMgr project;
  PaintOrvMgrProject adapter(&project);
  PaintSysEnv env;
  adapter.GetSysEnv(&env);
  EXPECT_EQ(2.5, env.pntMetric);
  EXPECT_EQ(0, env.pntPattern);
  MapViewSysEnv view;
  view.PntMetric = 4.0;
  view.PntPattern = 1;
  adapter.SetViewEnv(&view);
  adapter.GetSysEnv(&env);
  EXPECT_EQ(4.0, env.pntMetric);
  EXPECT_EQ(1, env.pntPattern);
  HDC dc = PlatCreateSurfaceDC(100, 100, 96);
  OrvPaint paint;
  paint.Setup(nullptr, dc, {&adapter}, QyRotRect{0, 0, 100, 100, 0}, QyDRect(0, 0, 100, 100),
              QyDRect(0, 0, 100, 100), 0, 0, 1000);
  EXPECT_EQ(4.0, paint.sysEnv.pntMetric);
  EXPECT_EQ(1, paint.sysEnv.pntPattern);
  DeleteDC(dc);
}

TEST(PaintOrvLayerServicesArrows, TheShownArrowFieldIsMappedForTheArrowPass) {
  OrvLayer layer;
  OrvDb* table = new OrvDb;
  table->AddFieldNamed(kOrvFieldInteger, u"code", 0, 0);
  table->AddFieldNamed(kOrvFieldArcArrow, u"矢印", 0, 0);
  layer.SetKindDb(kOrvKindArc, table, 1);
  PaintOrvLayerServices services(nullptr, &layer);
  LabelFieldMap map;
  std::vector<int> fields;
  services.MapLabelFields(kOrvKindArc, 0, &map, &fields);
  EXPECT_EQ(-1, map.arcArrowField);  // not shown
  table->GetField(1)->DispKeyF = 1;
  services.MapLabelFields(kOrvKindArc, 0, &map, &fields);
  EXPECT_EQ(1, map.arcArrowField);
}

}  // namespace

TEST(PaintOrvDisplayMode, SwitchesAndDrawOrderComeFromTheProjectsDisplayMode) {
  OrvMgr project;
  PaintOrvMgrProject adapter(&project);
  PaintDisplayMode* mode = adapter.GetDispMode();
  // A new display mode: Wai, WaLine, Union and the TIN on, no web tiles.
  PaintDispModeSwitches s = mode->GetSwitches();
  EXPECT_EQ(1, s.Wai);
  EXPECT_EQ(1, s.WaLine);
  EXPECT_EQ(1, s.Union);
  EXPECT_EQ(1, s.Tin);
  EXPECT_EQ(1, s.SemiCoordConv);
  EXPECT_EQ(0, s.WebTileKind);
  EXPECT_EQ(0, s.Grid2);
  EXPECT_EQ(0, s.ScaleBar2);  // no scale bar
  OrvDispModeSwitches& block = project.GetDispMode()->GetSwitches();
  block.Set(kDmWebTileMode, 30);
  block.Set(kDmSecondGrid, 1);
  block.Set(kDmNodePointOptions, 3);
  block.Set(kDmMeshDraw, 2);
  block.Set(kDmBackProject, 8);
  block.Set(kDmScaleBar2, 2);
  s = mode->GetSwitches();
  EXPECT_EQ(30, s.WebTileKind);
  EXPECT_EQ(1, s.Grid2);
  EXPECT_EQ(1, s.SelectionMarks);  // bit 0 of the byte after Union
  EXPECT_EQ(2, s.MeshText);
  EXPECT_EQ(8, s.BackProject);
  EXPECT_EQ(2, s.ScaleBar2);  // in nautical miles
  // A stored draw order is handed over as it stands.
  project.GetDispMode()->GetDrawOrder() = {{1, 0, 42}, {0, 0, 8201}};
  std::vector<_OrvPaintDrawOrder> order;
  mode->CopyDrawOrder(order);
  ASSERT_EQ(2u, order.size());
  EXPECT_EQ(1, order[0].Skip);
  EXPECT_EQ(42, order[0].ID);
  EXPECT_EQ(8201, order[1].ID);
  // The web-tile background is the project's.
  EXPECT_EQ(static_cast<OrvBase*>(project.GetWebTileBackground()), adapter.GetWebTileObject());
}

namespace {

// The credit of the project's system environment, saved with the project,
// stands on the reopened project's map: a blue box in the upper right.
TEST(PaintOrvMgrProjectCredit, TheSavedCreditIsDrawnOverTheReopenedMap) {
  TestScratch scratch;
  {
    OrvMgr source;
    BuildRoadProject(source);
    OrvSysEnv& env = source.SysEnv();
    env.creditText = u"© 測量 2026";
    env.creditFlags = 0x03;
    env.creditPlace = 0x05;
    env.creditFont->lfHeight = -14;
    env.creditTextColor = RGB(255, 255, 255);
    env.creditBackColor = RGB(0, 0, 255);
    int code = 0;
    ASSERT_EQ(1, source.SaveFile(scratch.Wide("credit.orv"), &code, nullptr)) << code;
  }
  OrvMgr project{1};
  int code = 0;
  ASSERT_EQ(1, project.OpenFile(scratch.Wide("credit.orv"), &code, nullptr)) << code;
  EXPECT_EQ(u"© 測量 2026", project.SysEnv().creditText);
  PaintOrvMgrProject adapter(&project);
  HDC dc = PlatCreateSurfaceDC(kWidth, kHeight, 96);
  OrvPaint paint;
  const QyRotRect view{kCx, kCy, 400, 400.0 * kHeight / kWidth, 0};
  const QyDRect client(0, 0, kWidth, kHeight);
  paint.Setup(nullptr, dc, {&adapter}, view, client, client, 0, 0, 1890);
  EXPECT_EQ(0x05, paint.sysEnv.creditPlace);
  ASSERT_EQ(1, paint.Paint());
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(PlatDcReadPixels(dc, &px, &w, &h));
  EXPECT_EQ(0x0000FFu, Pixel(px, kWidth - 1, 1)) << "the box reaches the right edge at the top";
  EXPECT_EQ(0x0000FFu, Pixel(px, kWidth - 1, 10));
  int white = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = kWidth - 120; x < kWidth; ++x) white += Pixel(px, x, y) == 0xFFFFFF;
  EXPECT_GT(white, 20) << "the text on it";
  EXPECT_NE(0x0000FFu, Pixel(px, 5, 5)) << "nothing at the upper left";
  DeleteDC(dc);
}

}  // namespace
