// A project's drawing elements painted by the renderer through the shipped
// start-up: an arrow line, an area and a text of its drawing object over the
// road plan, in the pens and brushes of its "EShape" rendering parameters.
// The bitmap is written as a PNG (VELUNOR_ESHAPE_PNG when that names a file).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "road_view_paint.h"
#include "../support/test_scratch.h"
#include "eshape_test_drawing.h"
#include "app/app_services.h"
#include "project/project_file_layout.h"
#include "shapes/eshape_elements.h"
#include "shapes/orv_eshape.h"

namespace {

// Device x = (mx - cx) * 2 + 400, y = 300 - (my - cy) * 2.
double Mx(int x) { return kRoadCx + (x - 400) / 2.0; }
double My(int y) { return kRoadCy + (300 - y) / 2.0; }

}  // namespace

TEST(EShapeStagePng, TheDrawingObjectsElementsLieOverThePlan) {
  VelunorInstallServices();
  OrvMgr project{1};
  BuildRoadProject(project);
  OrvEShape* drawing = NewTestDrawing(project);
  auto arrow = std::make_unique<OrvEShapeElmLine>();
  arrow->Type = OrvEShapeElm::kArrowLine;
  arrow->Layer = 1;
  arrow->Points = {_FPOINT(Mx(100), My(450)), _FPOINT(Mx(300), My(450))};
  arrow->LinePack.type = kTestEShapeStyle;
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
  area->LinePack.type = kTestEShapeStyle;
  area->LinePack.col = 0xFF000000;
  area->FillPack.type = kTestEShapeStyle;
  area->FillPack.col = 0xFFC08000;  // blue-green
  drawing->AddElement(std::move(area));
  project.SetDrawingMember(kOrvSectionEShape, drawing, {});

  TestScratch scratch;
  const char* wanted = std::getenv("VELUNOR_ESHAPE_PNG");
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  PaintRoadView(project, wanted && *wanted ? wanted : scratch.Path("eshape.png"), &px, &w, &h);
  ASSERT_EQ(px.size(), static_cast<size_t>(w) * h);
  auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * w + x] & 0xFFFFFF; };
  EXPECT_EQ(0xFF8000u, at(150, 450)) << "the line";
  EXPECT_EQ(0xFF8000u, at(296, 452)) << "its arrow head";
  EXPECT_EQ(0x0080C0u, at(500, 450)) << "the area";
  EXPECT_EQ(0xFFFFFFu, at(580, 450)) << "beside the area";
}
