// A DXF drawing read into a project the way a new project takes its CAD
// base, then drawn by the renderer into a bitmap: the lines, curves and
// blocks of the ezdxf sample drawing appear where the drawing puts them and
// the paper between them stays empty. The bitmap is written as a PNG (to
// VELUNOR_DXF_PNG when that names a file).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "../exchange/ogr_table.h"
#include "exchange/cad/dxf_project_import.h"
#include "exchange/cad/dxf_render_set.h"
#include "layers/orv_layer.h"
#include "mapview/paint_orv_mgr_project.h"
#include "platform/plat_gdi.h"
#include "project/orv_mgr.h"
#include "render/paint/orv_paint.h"
#include "render/symbology/render_params.h"

namespace {

constexpr int kWidth = 1200, kHeight = 600;

TEST(DxfDrawingPng, SampleDrawingIsDrawnWhereItLies) {
  TestScratch scratch;
  const std::string dxf = scratch.Path("sample.dxf");
  int status = 0;
  RunCommand("/usr/bin/python3 '" VELUNOR_SOURCE_DIR "/tests/data/cad/dxf_ezdxf_sample.py' '" + dxf + "' 2>&1", &status);
  ASSERT_EQ(status, 0) << "ezdxf could not write the drawing";

  OrvMgr project(1);
  int code = 0;
  ASSERT_EQ(DxfImportIntoProject(&project, plat::FromUtf8(dxf), 9, &code), 1) << code;
  ASSERT_GE(project.GetLayerCount(), 8);
  // The built-in set beside the sources: 25 pens and one brush.
  std::unique_ptr<RenderParams> builtIn(DxfLoadRenderSet(plat::FromUtf8(VELUNOR_SOURCE_DIR "/resources/DXF_RENDER.txt")));
  ASSERT_TRUE(builtIn);
  EXPECT_EQ(builtIn->GetArcPenCount(), 25);
  project.AddRenderParams(builtIn.release());

  PaintOrvMgrProject adapter(&project);
  HDC dc = PlatCreateSurfaceDC(kWidth, kHeight, 96);
  OrvPaint paint;
  // The drawing spans x -5 to 905 and y -5 to 215 (metres in zone 9).
  const double ground = 960;
  const double scale = ground / (kWidth / 96.0 * 0.0254);
  const QyRotRect view{450, 105, ground, ground * kHeight / kWidth, 0};
  const QyDRect client(0, 0, kWidth, kHeight);
  paint.Setup(nullptr, dc, {&adapter}, view, client, client, 0, 0, scale);
  ASSERT_EQ(1, paint.Paint());
  const char* wanted = std::getenv("VELUNOR_DXF_PNG");
  const std::string png = wanted && *wanted ? wanted : scratch.Path("sample.png");
  EXPECT_TRUE(PlatDcSavePng(dc, png.c_str()));

  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(PlatDcReadPixels(dc, &px, &w, &h));
  // Map (x, y) to the device: (x - 450) * 1.25 + 600, 300 - (y - 105) * 1.25.
  auto pixelNear = [&](double x, double y, auto test) {
    const int cx = static_cast<int>((x - 450) * kWidth / ground + kWidth / 2.0);
    const int cy = static_cast<int>(kHeight / 2.0 - (y - 105) * kWidth / ground);
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const int px0 = cx + dx, py0 = cy + dy;
        if (px0 < 0 || py0 < 0 || px0 >= w || py0 >= h) continue;
        if (test(px[static_cast<size_t>(py0 * w + px0)] & 0xFFFFFF)) return true;
      }
    return false;
  };
  auto notWhite = [](uint32_t c) { return c != 0xFFFFFF; };
  EXPECT_TRUE(pixelNear(50, 25.125, notWhite));    // the long line of LINES
  EXPECT_TRUE(pixelNear(210, 200, notWhite));      // the circle's east point
  EXPECT_TRUE(pixelNear(902, 3, notWhite));        // the nested block's line
  EXPECT_FALSE(pixelNear(600, 150, notWhite));     // empty paper
  DeleteDC(dc);
}

}  // namespace
