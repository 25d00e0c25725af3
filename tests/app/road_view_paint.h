// The road project's view painted by the renderer as the tests of its
// background and drawing stages see it: 801 x 601 pixels about the roads'
// centre, 2 pixels a metre (device x = (mx - cx) x 2 + 400, y = 300 -
// (my - cy) x 2), saved as a PNG and read back.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../mapview/road_project_fixture.h"
#include "mapview/paint_orv_mgr_project.h"
#include "platform/plat_gdi.h"
#include "render/paint/orv_paint.h"

inline constexpr int kRoadViewWidth = 801, kRoadViewHeight = 601;

// The renderer set up to paint the road view of the adapter's project on
// the surface.
inline void SetupRoadView(OrvPaint& paint, HDC dc, PaintOrvMgrProject& adapter) {
  const double ground = kRoadViewWidth / 2.0;
  const double scale = ground / (kRoadViewWidth / 96.0 * 0.0254);
  const QyRotRect view{kRoadCx, kRoadCy, ground, ground * kRoadViewHeight / kRoadViewWidth, 0};
  const QyDRect client(0, 0, kRoadViewWidth, kRoadViewHeight);
  paint.Setup(nullptr, dc, {&adapter}, view, client, client, 0, 0, scale);
}

inline void PaintRoadView(OrvMgr& project, const std::string& png, std::vector<uint32_t>* px, int* w, int* h) {
  PaintOrvMgrProject adapter(&project);
  HDC dc = PlatCreateSurfaceDC(kRoadViewWidth, kRoadViewHeight, 96);
  OrvPaint paint;
  SetupRoadView(paint, dc, adapter);
  EXPECT_EQ(1, paint.Paint());
  EXPECT_TRUE(PlatDcSavePng(dc, png.c_str()));
  EXPECT_TRUE(PlatDcReadPixels(dc, px, w, h));
  DeleteDC(dc);
}
