// A project's drawing elements painted by the renderer through the shipped
// start-up: an arrow line, an area and a text of its drawing object over the
// road plan, in the pens and brushes of its "EShape" rendering parameters.
// The bitmap is written as a PNG (VELUNOR_ESHAPE_PNG when that names a file).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../mapview/road_project_fixture.h"
#include "../support/test_scratch.h"
#include "app/app_services.h"
#include "mapview/paint_orv_mgr_project.h"
#include "platform/plat_gdi.h"
#include "project/project_file_layout.h"
#include "render/paint/orv_paint.h"
#include "shapes/eshape_elements.h"
#include "shapes/orv_eshape.h"

namespace {

constexpr int kWidth = 801, kHeight = 601;

// Device x = (mx - cx) * 2 + 400, y = 300 - (my - cy) * 2.
double Mx(int x) { return kRoadCx + (x - 400) / 2.0; }
double My(int y) { return kRoadCy + (300 - y) / 2.0; }

}  // namespace

TEST(EShapeStagePng, TheDrawingObjectsElementsLieOverThePlan) {
  VelunorInstallServices();
  OrvMgr project{1};
  BuildRoadProject(project);
  auto* styles = new RenderParams;
  styles->SetTitle(u"EShape");
  ArcPen pen{};
  pen.Range0 = pen.Range1 = 5;
  pen.Width = 0.5f;
  styles->AppendArcPens(&pen, 1, 0);
  PolBrush brush{};
  brush.Range0 = brush.Range1 = 5;
  styles->AppendPolBrushes(&brush, 1, 1);
  project.AddRenderParams(styles);

  auto* drawing = new OrvEShape;
  drawing->SetBlock(project.GetCurrentLayer()->GetBlock());
  drawing->Recompute();
  EShapeLayer* layer = drawing->CreateLayer(1, u"作図");
  layer->refscale = 1000;
  auto arrow = std::make_unique<OrvEShapeElmLine>();
  arrow->Type = OrvEShapeElm::kArrowLine;
  arrow->Layer = 1;
  arrow->Points = {_FPOINT(Mx(100), My(450)), _FPOINT(Mx(300), My(450))};
  arrow->LinePack.type = 5;
  arrow->LinePack.arrowS = 0;
  arrow->LinePack.arrowE = 1;
  arrow->LinePack.arrowES = 5;
  arrow->LinePack.fix = 1;
  arrow->LinePack.width = 1.0f;  // 4 pixels
  arrow->LinePack.col = 0xFF0080FF;  // orange
  drawing->AddElement(std::move(arrow));
  auto area = std::make_unique<OrvEShapeElmArea>();
  area->Layer = 1;
  area->Points = {_FPOINT(Mx(450), My(500)), _FPOINT(Mx(450), My(400)), _FPOINT(Mx(560), My(400)),
                  _FPOINT(Mx(560), My(500))};
  area->LinePack.type = 5;
  area->LinePack.col = 0xFF000000;
  area->FillPack.type = 5;
  area->FillPack.col = 0xFFC08000;  // blue-green
  drawing->AddElement(std::move(area));
  project.SetDrawingMember(kOrvSectionEShape, drawing, {});

  PaintOrvMgrProject adapter(&project);
  HDC dc = PlatCreateSurfaceDC(kWidth, kHeight, 96);
  OrvPaint paint;
  const double ground = kWidth / 2.0;
  const double scale = ground / (kWidth / 96.0 * 0.0254);
  const QyRotRect view{kRoadCx, kRoadCy, ground, ground * kHeight / kWidth, 0};
  const QyDRect client(0, 0, kWidth, kHeight);
  paint.Setup(nullptr, dc, {&adapter}, view, client, client, 0, 0, scale);
  EXPECT_EQ(1, paint.Paint());
  TestScratch scratch;
  const char* wanted = std::getenv("VELUNOR_ESHAPE_PNG");
  EXPECT_TRUE(PlatDcSavePng(dc, wanted && *wanted ? wanted : scratch.Path("eshape.png").c_str()));
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(PlatDcReadPixels(dc, &px, &w, &h));
  DeleteDC(dc);
  auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * w + x] & 0xFFFFFF; };
  EXPECT_EQ(0xFF8000u, at(150, 450)) << "the line";
  EXPECT_EQ(0xFF8000u, at(296, 452)) << "its arrow head";
  EXPECT_EQ(0x0080C0u, at(500, 450)) << "the area";
  EXPECT_EQ(0xFFFFFFu, at(580, 450)) << "beside the area";
}
