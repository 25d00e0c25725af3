// Stage 31 drawing a project's elevation layers: the hill-shaded image laid
// over the mesh's cells in a plane view, and in a view shown in Web Mercator,
// where a degree mesh's rows follow the Mercator spacing of their latitudes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "crs/coord_info.h"
#include "crs/view_transform.h"
#include "paint_project_fixture.h"
#include "raster/mesh/orv_hmesh.h"
#include "raster/mesh/orv_hmesh_mgr.h"
#include "render/paint/paint_hmesh.h"

namespace {

class MeshProject : public FakeProject {
 public:
  int GetHMeshMgrCount() override { return static_cast<int>(managers.size()); }
  OrvHMeshMgr* GetHMeshMgr(int i) override {
    return i >= 0 && i < GetHMeshMgrCount() ? managers[static_cast<size_t>(i)] : nullptr;
  }
  std::vector<OrvHMeshMgr*> managers;
};

void SetSystem(CoordInfo* ci, int type, int projection) {
  CoordBlock b = ci->GetBlock();
  b.Type = static_cast<uint8_t>(type);
  b.JGD = 2;
  b.RectKei = 9;
  b.Projection = static_cast<uint8_t>(projection);
  ci->SetBlock(b);
}

// Mercator ordinate of a latitude in degrees.
double MercatorY(double lat) { return std::log(std::tan(M_PI / 4 + lat * M_PI / 360)); }

int ColourDistance(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
         std::abs(GetBValue(a) - GetBValue(b));
}

class PaintHMesh : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    paint.project = &project;
    paint.viewCrs = &view;
    project.managers.push_back(&manager);
    background = GetPixel(dc, 5, 5);
  }

  // One mesh of the size over the rectangle, its heights from the function.
  void AddMesh(int width, int height, const QyDRect& rect, int type, const std::function<int32_t(int, int)>& value) {
    auto* mesh = new OrvHMesh();
    mesh->Allocate(width, height, 0);
    mesh->SetExtent(rect, type);
    mesh->KEI = 9, mesh->JGD = 2;
    for (int r = 0; r < height; ++r)
      for (int c = 0; c < width; ++c) mesh->Cells[static_cast<size_t>(r * width + c)] = value(c, r);
    mesh->ComputeMinMax(0);
    ASSERT_EQ(manager.AddMeshChecked(mesh), 1);
    manager.Rebuild(0);
  }

  COLORREF At(int x, int y) { return GetPixel(dc, x, y); }
  bool Painted(int x, int y) { return ColourDistance(At(x, y), background) > 20; }
  bool Same(int x0, int y0, int x1, int y1) { return ColourDistance(At(x0, y0), At(x1, y1)) <= 12; }

  CoordInfo view;
  OrvHMeshMgr manager;
  MeshProject project;
  COLORREF background = 0;
};

TEST(HMeshEnlarge, SmallImagesOfTransparencyKindOneAreEnlargedByWholeCells) {
  struct Case {
    int kind;
    double scale;
    int w, h;
    double dw, dh;
    int factor;
  } cases[] = {{1, 1.17, 100, 80, 1000, 600, 10},  // ratios 10 and 7.5
               {2, 1.17, 100, 80, 1000, 600, 1},   // another kind
               {1, 1.0, 100, 80, 1000, 600, 1},    // scale not above 1
               {1, 2.0, 256, 256, 1000, 600, 1},   // not small
               {1, 2.0, 300, 100, 1000, 600, 6},   // low, though wide
               {1, 2.0, 100, 300, 1000, 600, 10},
               {1, 2.0, 200, 200, 260, 240, 1},    // ratio 1.3 rounds to 1
               {1, 2.0, 0, 80, 1000, 600, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(HMeshEnlargeFactor(c.kind, c.scale, c.w, c.h, c.dw, c.dh), c.factor)
        << c.kind << " " << c.scale << " " << c.w << "x" << c.h;
}

TEST_F(PaintHMesh, APlaneMeshCoversItsCellsInAPlaneView) {
  SetSystem(&view, kCoordPlane, 0);
  // Map 0..200 on both axes; the mesh over (50,50)-(150,150), low on its
  // left half and high on its right.
  AddMesh(100, 100, QyDRect(50, 50, 150, 150), kHMeshPlane, [](int c, int) { return c < 50 ? 100 : 900; });
  paint.DrawHMesh();
  EXPECT_TRUE(Painted(60, 100));
  EXPECT_TRUE(Painted(140, 100));
  EXPECT_GT(ColourDistance(At(70, 100), At(130, 100)), 60) << "both heights in one colour";
  EXPECT_TRUE(Same(60, 60, 90, 140));
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{45, 100}, {155, 100}, {100, 45}, {100, 155}})
    EXPECT_FALSE(Painted(x, y)) << x << "," << y;
}

TEST_F(PaintHMesh, AnEnlargedSmallImageLandsOnTheSameCells) {
  // A view of 1000 x 600 pixels over the map (0, 0)-(1000, 600), filled by a
  // mesh of 300 x 6 cells: the layer renders it six pixels a cell, 1800 x 36,
  // and kind 1 enlarges that 17 times (600 / 36 rounded); the edges and the
  // change of height stay where the cells are.
  DeleteDC(dc);
  dc = PlatCreateSurfaceDC(1000, 600, 96);
  ASSERT_NE(dc, nullptr);
  paint.dc = dc;
  paint.viewArea = QyRotRect{500, 300, 1000, 600, 0};
  paint.clientRect = paint.drawRect = QyDRect(0, 0, 1000, 600);
  paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, 0, 1);
  paint.savedViewTransform->CopyFrom(*paint.viewTransform);
  paint.BindViewWindow();
  background = GetPixel(dc, 5, 5);
  SetSystem(&view, kCoordPlane, 0);
  AddMesh(300, 6, QyDRect(0, 0, 1000, 600), kHMeshPlane, [](int c, int) { return c < 150 ? 100 : 900; });
  manager.SetBlendMode(1);
  manager.SetBlendLevel(255);
  paint.DrawHMesh();
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{2, 300}, {997, 300}, {500, 2}, {500, 597}})
    EXPECT_TRUE(Painted(x, y)) << x << "," << y;
  EXPECT_TRUE(Same(150, 100, 450, 500));
  EXPECT_TRUE(Same(550, 100, 850, 500));
  // The change of height between the cells of x 496.7-500 and 500-503.3.
  EXPECT_TRUE(Same(440, 300, 494, 300));
  EXPECT_TRUE(Same(560, 300, 506, 300));
  EXPECT_GT(ColourDistance(At(450, 300), At(550, 300)), 60) << "both heights in one colour";
}

TEST_F(PaintHMesh, AHiddenManagerOrOneOutsideTheViewDrawsNothing) {
  SetSystem(&view, kCoordPlane, 0);
  AddMesh(10, 10, QyDRect(50, 50, 150, 150), kHMeshPlane, [](int c, int) { return 100 + 80 * c; });
  manager.SetVisible(0);
  paint.DrawHMesh();
  EXPECT_FALSE(Painted(100, 100));
  manager.SetVisible(1);
  paint.viewArea = QyRotRect{5000, 5000, 200, 200, 0};
  paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, 0, 1);
  paint.BindViewWindow();
  paint.DrawHMesh();
  for (int y = 0; y < 200; y += 10)
    for (int x = 0; x < 200; x += 10) ASSERT_FALSE(Painted(x, y)) << x << "," << y;
}

// With "@HMeshDispSyncLayer" a manager follows the project's layer of its
// title: hidden by the layer's status or by the display mode's record of the
// layer, shown by either even when its own shown word is clear. Its own
// scale range holds whether or not the paint controls scales.
TEST_F(PaintHMesh, ASynchronisedManagerFollowsItsLayerAndItsOwnScaleRange) {
  SetSystem(&view, kCoordPlane, 0);
  AddMesh(10, 10, QyDRect(50, 50, 150, 150), kHMeshPlane, [](int c, int) { return 100 + 80 * c; });
  manager.SetTitle(u"heights");
  OrvLayer twin;
  twin.SetTitle(u"heights");
  project.AddLayer(&twin);
  project.options[u"@HMeshDispSyncLayer"] = u"1";
  struct Case {
    const char* name;
    int managerShown, layerStatus, modeRecord;  // modeRecord -1: none
    bool drawn;
  } cases[] = {
      {"layer hidden by its status", 1, 0, -1, false}, {"layer hidden by the mode", 1, 1, 0, false},
      {"layer shown by its status", 0, 1, -1, true},   {"layer shown by the mode", 0, 0, 1, true},
      {"both shown", 1, 1, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PatBlt(dc, 0, 0, 200, 200, WHITENESS);
    manager.SetVisible(c.managerShown);
    twin.SetStatus(c.layerStatus);
    paint.layerVisibility.clear();
    if (c.modeRecord >= 0) paint.layerVisibility[twin.GetObjectId()] = c.modeRecord;
    paint.DrawHMesh();
    EXPECT_EQ(Painted(100, 100), c.drawn);
  }
  // A range the view's scale lies outside of: nothing, also when the paint
  // does not control scales.
  paint.layerVisibility.clear();
  manager.SetVisible(1);
  ScaleDispControl range{};
  range.Ctrl = 1;
  range.MaxDenomi = 1e9f;
  ASSERT_GT(paint.scaleDenominator, 0);
  ASSERT_LT(paint.scaleUpper, 1e9);
  manager.SetScaleDispControl(range);
  for (int control : {0, 1}) {
    SCOPED_TRACE(control);
    PatBlt(dc, 0, 0, 200, 200, WHITENESS);
    paint.scaleControl = control;
    paint.DrawHMesh();
    EXPECT_FALSE(Painted(100, 100));
    EXPECT_EQ(paint.scaleControl, control);
  }
}

TEST_F(PaintHMesh, ADegreeMeshFollowsTheMercatorRowsOfAWebMercatorView) {
  // The view: longitudes 127 to 147, latitudes 30 to 60, in Web Mercator.
  SetSystem(&view, kCoordDegrees, 1);
  paint.viewArea = QyRotRect{137, 45, 20, 30, 0};
  paint.viewTransform->SetMapping(paint.viewArea, paint.clientRect, 0, 1, &view, 1);
  paint.viewTransform->SetWebMercatorMode(1);
  paint.BindViewWindow();
  // Longitudes 130 to 144, latitudes 32 to 58, tenth-degree cells: one
  // height north of 45 degrees and another south of it.
  AddMesh(140, 260, QyDRect(130, 32, 144, 58), kHMeshDegrees, [](int, int r) { return r < 130 ? 100 : 900; });
  paint.DrawHMesh();
  const double top = MercatorY(60), span = top - MercatorY(30);
  auto row = [&](double lat) { return 200 * (top - MercatorY(lat)) / span; };
  const int north = static_cast<int>(row(58)), south = static_cast<int>(row(32)), middle = static_cast<int>(row(45));
  ASSERT_EQ(middle, 113);  // evenly in latitude it would be row 103
  EXPECT_FALSE(Painted(100, north - 3));
  EXPECT_TRUE(Painted(100, north + 3));
  EXPECT_TRUE(Painted(100, south - 3));
  EXPECT_FALSE(Painted(100, south + 3));
  EXPECT_FALSE(Painted(27, 100));  // west of 130 degrees
  EXPECT_TRUE(Painted(33, 100));
  EXPECT_GT(ColourDistance(At(100, 60), At(100, 160)), 60) << "both heights in one colour";
  // The change of height lies at the Mercator row of 45 degrees.
  EXPECT_TRUE(Same(100, middle - 5, 100, 60));
  EXPECT_TRUE(Same(100, middle + 5, 100, 160));
}

}  // namespace
