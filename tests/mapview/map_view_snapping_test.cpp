// Snapping of the visible area to a geographic mesh (cells at 300 pixels) and
// to web-map tiles (256 pixels), as sizes and through the view update of a
// degree layer with a web-tile background whose snapping is on.
#include <gtest/gtest.h>

#include "crs/tile_arithmetic.h"

#include <cmath>

#include "map_view_test_host.h"
#include "mapview/map_view_snapping.h"
#include "crs/view_transform.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "project/orv_web_tile_member.h"

namespace {

// The mesh level whose cells a width of degrees over the client shows at
// 300 pixels each.
double LevelShown(double width, int clientWidth) {
  const double cellSeconds = 300 / (clientWidth / width) * 3600;
  return cellSeconds == 3.0 ? 0 : cellSeconds / 7.5;
}

TEST(MapViewSnapping, MeshCellsShowAtThreeHundredPixelsAndTheLevelDoublesOnceWhenTooMany) {
  struct Case {
    QyDRect box;
    int level;
    double shownLevel;
  };
  const Case cases[] = {
      {QyDRect(139.765, 35.68, 139.767, 35.6815), 1, 1},
      {QyDRect(139.76, 35.67, 139.78, 35.69), 1, 2},   // 11 cells across: too many
      {QyDRect(139.5, 35.5, 140.0, 36.0), 4, 8},       // doubled once, then taken
      {QyDRect(139.765, 35.68, 139.7652, 35.6801), 0, 0},
  };
  for (const Case& c : cases) {
    MapSnapSize size;
    ASSERT_EQ(1, MeshSnapSize(c.box, 800, 600, c.level, &size));
    EXPECT_NEAR(c.shownLevel, LevelShown(size.width, 800), 1e-9) << c.box.x2 << " " << c.level;
    // Rows are 300 / cos(latitude) pixels high.
    const double cellDegrees = (c.shownLevel == 0 ? 3.0 : c.shownLevel * 7.5) / 3600;
    const double rowPixels = cellDegrees / size.height * 600;
    EXPECT_NEAR(300 / std::cos(c.box.CenterY() * M_PI / 180), rowPixels, 1.5);
  }
  MapSnapSize size;
  EXPECT_EQ(0, MeshSnapSize(QyDRect(139, 35, 140, 36), 800, 600, -1, &size));
}

TEST(MapViewSnapping, TilesShowAtTwoHundredFiftySixPixels) {
  for (int zoom : {2, 10, 15, 18}) {
    MapSnapSize size;
    ASSERT_EQ(1, TileSnapSize(QyDRect(139.76, 35.67, 139.78, 35.69), 800, 600, zoom, &size));
    EXPECT_NEAR(256, 360.0 / std::ldexp(1.0, zoom) / size.width * 800, 1e-6) << zoom;
    EXPECT_GT(size.height, 0);
  }
  MapSnapSize size;
  EXPECT_EQ(0, TileSnapSize(QyDRect(139.76, 35.67, 139.78, 35.69), 800, 600, 1, &size));
}

TEST(MapViewSnapping, TileArithmeticOfTheWebMercatorSquare) {
  double tx = 0, ty = 0;
  LonLatToTileXY(0, 0, 1, &tx, &ty);
  EXPECT_DOUBLE_EQ(1, tx);
  EXPECT_NEAR(1, ty, 1e-12);
  LonLatToTileXY(-180, 85.0511287798066, 3, &tx, &ty);
  EXPECT_DOUBLE_EQ(0, tx);
  EXPECT_NEAR(0, ty, 1e-9);
  // Tokyo Station at zoom 15 lies in tile (29105, 12903).
  LonLatToTileXY(139.7671, 35.6812, 15, &tx, &ty);
  EXPECT_EQ(29105, static_cast<int>(tx));
  EXPECT_EQ(12903, static_cast<int>(ty));
  TileLonLatRect tile;
  TileToLonLatRect(29105, 12903, 15, &tile);
  const double west = tile.x1, south = tile.y1, east = tile.x2, north = tile.y2;
  EXPECT_LT(west, 139.7671);
  EXPECT_GT(east, 139.7671);
  EXPECT_LT(south, 35.6812);
  EXPECT_GT(north, 35.6812);
  EXPECT_NEAR(360.0 / 32768, east - west, 1e-12);
}

class FakeTiles : public MapWebTileBackground {
 public:
  int IsSnapEnabled() override { return snap; }
  int MeshLevelForResolution(int, double) override { return level; }
  int ChooseTileZoom(double, int, int) override { return zoom; }
  int snap = 1, level = 1, zoom = 15;
};

struct DegreeView {
  DegreeView() : view(&host) {
    host.view = &view;
    view.SetProject(NewDegreeProject(QyDRect(139.76, 35.675, 139.77, 35.685)));
    view.SetWebTileBackground(&tiles);
  }
  FakeTiles tiles;
  FakeViewHost host;
  MapCtrlView view;
};

TEST(MapViewSnapping, TheUpdateOfADegreeLayerSnapsToTheMeshOrTheTiles) {
  {
    DegreeView v;
    // 3 by 2 cells of 7.5": taken at the first try.
    v.view.SetViewRect(QyRotRect{139.765, 35.68, 0.0034, 0.0001, 0}, 0);
    EXPECT_NEAR(1, LevelShown(v.view.viewArea.width, 799), 1e-9);
  }
  {
    // A snap that would show the map at less than 1 / 1.7 of the asked
    // scale halves the area.
    DegreeView v;
    v.view.SetViewRect(QyRotRect{139.765, 35.68, 0.003, 0.0001, 0}, 0);
    EXPECT_NEAR(0.5, LevelShown(v.view.viewArea.width, 799), 1e-9);
  }
  {
    DegreeView v;
    v.view.DisplaySwitches().BackgroundKind = 20;
    v.view.SetViewRect(QyRotRect{139.765, 35.68, 0.025, 0.001, 0}, 0);
    EXPECT_NEAR(256, 360.0 / 32768 / v.view.viewArea.width * 799, 1e-6);
  }
}

// On a layer shown in Web Mercator the tiles are chosen two levels finer and
// the snapped area keeps the client's aspect in Mercator units: its width
// shows a tile at 256 pixels and its height the latitudes the client's
// height covers at that scale.
TEST(MapViewSnapping, AWebMercatorLayerSnapsThroughTheConverter) {
  DegreeView v;
  OrvLayer* layer = v.view.GetCurrentLayer();
  ASSERT_NE(layer, nullptr);
  layer->Block().Projection = 1;
  layer->Recompute();
  ASSERT_EQ(IsLayerWebMercator(layer), 1);
  v.view.DisplaySwitches().BackgroundKind = 20;
  v.view.SetViewRect(QyRotRect{139.765, 35.68, 0.007, 0.004, 0}, 0);
  const double clientWidth = v.view.displayRect.Width(), clientHeight = v.view.displayRect.Height();
  EXPECT_NEAR(256, 360.0 / std::ldexp(1.0, 17) / v.view.viewArea.width * clientWidth, 1e-6);
  const auto mercatorY = [](double latitude) { return std::log(std::tan(M_PI / 4 + latitude * M_PI / 360)); };
  const double south = v.view.viewArea.cy - v.view.viewArea.height / 2;
  const double north = v.view.viewArea.cy + v.view.viewArea.height / 2;
  const double mercatorHeight = mercatorY(north) - mercatorY(south);
  const double mercatorWidth = v.view.viewArea.width * M_PI / 180;
  EXPECT_NEAR(mercatorHeight / mercatorWidth, clientHeight / clientWidth, 1e-6);
}

TEST(MapViewSnapping, NoSnappingWhenItIsOffOrTheViewTurned) {
  for (int turned : {0, 1}) {
    DegreeView v;
    if (turned) v.view.SetRotation(10);
    else v.tiles.snap = 0;
    v.view.SetViewRect(QyRotRect{139.765, 35.68, 0.002, 0.0005, 0}, 0);
    EXPECT_NEAR(0.002, v.view.viewArea.width, 1e-6) << turned;
  }
}

}  // namespace

// A background as the web-map module gives it: the fit option and a mesh map
// of level 1 for every view.
class FittedBackground : public OrvWebTileMember {
 public:
  int MeshLevelForResolution(int, double) const override { return 1; }
};

TEST(MapViewSnapping, WithoutASourceOfItsOwnTheViewSnapsToTheShownProjectsBackground) {
  const OrvWebTileMaker previous = OrvSetWebTileMaker([]() -> OrvWebTileMember* { return new FittedBackground; });
  for (int fit : {1, 0}) {
    FakeViewHost host;
    MapCtrlView view(&host);
    host.view = &view;
    view.SetProject(NewDegreeProject(QyDRect(139.76, 35.675, 139.77, 35.685)));
    ASSERT_NE(nullptr, view.GetProject()->GetWebTileBackground());
    view.GetProject()->GetWebTileBackground()->Fit = fit;
    view.SetViewRect(QyRotRect{139.765, 35.68, 0.0034, 0.0001, 0}, 0);
    if (fit) EXPECT_NEAR(1, LevelShown(view.viewArea.width, 799), 1e-9);
    else EXPECT_NEAR(0.0034, view.viewArea.width, 1e-6);
  }
  OrvSetWebTileMaker(previous);
}
