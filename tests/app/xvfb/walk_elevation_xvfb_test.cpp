// Elevation meshes from the background menu: a GeoTIFF of hills over the
// middle of the view and a tiled-mesh file over its left part are read with
// "標高メッシュ読込...", the map shows the hill-shaded terrain beneath the
// survey points at the mesh stage, "標高メッシュ書出..." writes the mesh as
// a GeoTIFF that gdalinfo reads with its extent, EPSG code and heights and as
// a CSV equal to GDAL's XYZ of it, the project keeps one elevation layer
// holding the mesh and the tiled mesh, and "標高メッシュを消す" takes the
// terrain away again. A second scene opens a project in degrees shown in Web
// Mercator that holds a mesh and a tiled mesh, and finds the terrain's rows
// at their Mercator places.
#include <cmath>
#include <fstream>
#include <sstream>

#include "../../raster/mesh/mesh_test_util.h"
#include "../../support/tiled_mesh_file.h"
#include "../survey_project_fixture.h"
#include "acceptance_walk.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "crs/view_transform.h"
#include "raster/mesh/orv_hwmesh.h"

#include <QColor>
#include "layers/orv_layer.h"
#include "raster/mesh/orv_hmesh.h"
#include "raster/mesh/orv_hmesh_mgr.h"
#include "ui/gui/qy_file_dialogs.h"

namespace acceptance_walk {
namespace {

// Pixels of the two images that differ by more than a trace in a channel.
int CountChanged(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y)
    for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 40) ++n;
    }
  return n;
}

// Pixels in the ramp's colours: light blue through orange-red, darkened by
// the shading, never grey.
int CountTerrain(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      const int r = qRed(c), g = qGreen(c), b = qBlue(c);
      const int spread = std::max({r, g, b}) - std::min({r, g, b});
      if (spread > 60 && std::max({r, g, b}) > 120 && !(g > r + 40 && g > b + 40)) ++n;
    }
  return n;
}

TEST_F(AcceptanceWalk, ElevationMeshesFromTheBackgroundMenu) {
  RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr* project) {
    OrvLayer* layer = project->GetCurrentLayer();
    ASSERT_NE(layer, nullptr);
    const CoordBlock& system = layer->GetBlock();
    ASSERT_TRUE(system.Type == kCoordPlane || system.Type == kCoordDegrees);
    const QyRotRect view = map->View()->viewArea;
    const double w = view.width, h = view.height;
    // Hills over the middle of the view, heights 0 to 900 m.
    OrvHMesh hills;
    hills.Allocate(160, 120, 0);
    hills.SetExtent(QyDRect(view.cx - w * 0.3, view.cy - h * 0.3, view.cx + w * 0.3, view.cy + h * 0.3),
                    system.Type == kCoordPlane ? kHMeshPlane : kHMeshDegrees);
    hills.KEI = system.RectKei, hills.JGD = system.JGD, hills.UtmZone = system.UtmZone;
    for (int r = 0; r < 120; ++r)
      for (int c = 0; c < 160; ++c)
        hills.Cells[static_cast<size_t>(r * 160 + c)] =
            static_cast<int32_t>(450 + 400 * std::sin(c / 13.0) * std::cos(r / 11.0));
    hills.ComputeMinMax(0);
    const std::string tif = scratch.Path("hills.tif");
    ASSERT_EQ(hills.ExportFile(plat::FromUtf8(tif)), 1);
    const std::string tiled = scratch.Write(
        "terrain.hwm", TiledMeshFileBytes(QyDRect(view.cx - w * 0.48, view.cy - h * 0.45, view.cx - w * 0.3,
                                                  view.cy + h * 0.45),
                                          system.Type, system.RectKei, system.JGD, 1,
                                          [](int c, int r) { return 300 + 5 * c + 2 * r; }, 1.0));
    const QImage before = map->grab().toImage();
    Shot("elevation-0-before");

    std::u16string pick = plat::FromUtf8(tif);
    QyPickerHook previous = QySetPickerHook([&pick](QWidget*, const QyPickRequest&) { return pick; });
    QAbstractButton* background = ButtonNamed(&dialog, QString::fromUtf16(u"背景"));
    ASSERT_NE(background, nullptr);
    EXPECT_TRUE(ChooseFromMenu(background, QString::fromUtf16(u"標高メッシュ読込...")));
    ASSERT_TRUE(WaitFor([&] { return project->GetHMeshMgrCount() == 1; })) << "the mesh was not read";
    ASSERT_TRUE(WaitFor([&] { return CountTerrain(map->grab().toImage()) > CountTerrain(before) + 20000; }))
        << "no shaded terrain on the map";
    Shot("elevation-1-hills");
    OrvHMeshMgr* manager = project->GetHMeshMgr(0);
    EXPECT_EQ(manager->GetCount(), 1);
    double height = 0;
    EXPECT_NE(manager->HeightAt(_FPOINT(view.cx, view.cy, 0), &height, 1, nullptr), nullptr);
    EXPECT_NEAR(height, 450, 400);

    // The mesh written through the menu as a GeoTIFF and as a CSV.
    if (mesh_test::HaveGdal()) {
      const std::string outTif = scratch.Path("hills-out.tif"), outCsv = scratch.Path("hills-out.csv");
      pick = plat::FromUtf8(outTif);
      EXPECT_TRUE(ChooseFromMenu(background, QString::fromUtf16(u"標高メッシュ書出...")));
      ASSERT_TRUE(WaitFor([&] { return TestScratch::Exists(outTif); })) << "no GeoTIFF was written";
      const std::string info = RunCommand("gdalinfo " + mesh_test::Quote(outTif));
      EXPECT_NE(info.find("Size is 160, 120"), std::string::npos) << info;
      if (system.Type == kCoordPlane && system.JGD == 2 && system.RectKei == 9) {
        EXPECT_NE(info.find("ID[\"EPSG\",6677]]"), std::string::npos) << info;
      }
      EXPECT_NE(info.find("ID[\"EPSG\","), std::string::npos) << info;
      for (double v : {hills.Rect.x1, hills.Rect.y1, hills.Rect.x2, hills.Rect.y2}) {
        char text[64];
        std::snprintf(text, sizeof text, system.Type == kCoordPlane ? "%.3f" : "%.7f", v);
        EXPECT_NE(info.find(text), std::string::npos) << text << "\n" << info;
      }
      std::vector<std::pair<double, double>> points;
      std::vector<int32_t> expected;
      const double cw = (hills.Rect.x2 - hills.Rect.x1) / 160, ch = (hills.Rect.y2 - hills.Rect.y1) / 120;
      for (int c = 3; c < 160; c += 31)
        for (int r = 2; r < 120; r += 23) {
          points.emplace_back(hills.Rect.x1 + (c + 0.5) * cw, hills.Rect.y1 + (r + 0.5) * ch);
          expected.push_back(hills.Cells[static_cast<size_t>(r * 160 + c)]);
        }
      const std::vector<double> heights = mesh_test::GdalValuesAt(outTif, points);
      for (size_t i = 0; i < points.size(); ++i) EXPECT_EQ(heights[i], expected[i]) << i;

      pick = plat::FromUtf8(outCsv);
      EXPECT_TRUE(ChooseFromMenu(background, QString::fromUtf16(u"標高メッシュ書出...")));
      ASSERT_TRUE(WaitFor([&] { return TestScratch::Exists(outCsv); })) << "no CSV was written";
      const std::string xyzPath = scratch.Path("hills-out.xyz");
      ASSERT_EQ(std::system(("gdal_translate -q -of XYZ " + mesh_test::Quote(outTif) + " " +
                             mesh_test::Quote(xyzPath)).c_str()), 0);
      // The CSV holds the stored values: the heights over the imported
      // mesh's height factor (millimetres from a GeoTIFF).
      OrvHMesh* imported = project->GetHMeshMgr(0)->GetMesh(0);
      ASSERT_NE(imported, nullptr);
      const double factor = imported->GetHeightFactor();
      std::istringstream xyz(TestScratch::ReadFile(xyzPath));
      std::string fromGdal, line;
      int column = 0;
      while (std::getline(xyz, line)) {
        std::istringstream fields(line);
        double x = 0, y = 0, z = 0;
        fields >> x >> y >> z;
        fromGdal += (column ? "," : "") + std::to_string(HMeshRound(z / factor));
        if (++column == 160) fromGdal += "\r\n", column = 0;
      }
      EXPECT_EQ(TestScratch::ReadFile(outCsv), fromGdal);
    }

    pick = plat::FromUtf8(tiled);
    const QImage withHills = map->grab().toImage();
    EXPECT_TRUE(ChooseFromMenu(background, QString::fromUtf16(u"標高メッシュ読込...")));
    ASSERT_TRUE(WaitFor([&] { return manager->GetTiledCount() == 1; })) << "the tiled mesh was not read";
    ASSERT_TRUE(WaitFor([&] { return CountChanged(withHills, map->grab().toImage()) > 5000; }))
        << "the tiled mesh did not show";
    Shot("elevation-2-hills-and-tiled");
    QySetPickerHook(previous);

    EXPECT_TRUE(ChooseFromMenu(background, QString::fromUtf16(u"標高メッシュを消す")));
    ASSERT_TRUE(WaitFor([&] { return CountChanged(before, map->grab().toImage()) < 2000; }))
        << "the terrain stayed on the map";
    EXPECT_EQ(manager->IsVisible(), 0);
    Shot("elevation-3-hidden");
    EXPECT_TRUE(ChooseFromMenu(background, QString::fromUtf16(u"標高メッシュを表示")));
    ASSERT_TRUE(WaitFor([&] { return CountTerrain(map->grab().toImage()) > CountTerrain(before) + 20000; }));

    // The project saved with its elevation layer opens with the mesh and the
    // tiled mesh in it.
    const std::u16string saved = scratch.Wide("site/with-elevation.orv");
    int code = 0;
    ASSERT_EQ(project->SaveFile(saved, &code, nullptr), 1) << code;
    OrvMgr reopened(1);  // owns the tables it reads
    ASSERT_EQ(reopened.OpenFile(saved, &code, nullptr), 1) << code;
    ASSERT_EQ(reopened.GetHMeshMgrCount(), 1);
    EXPECT_EQ(reopened.GetHMeshMgr(0)->GetCount(), 1);
    EXPECT_EQ(reopened.GetHMeshMgr(0)->GetTiledCount(), 1);
    double again = 0;
    EXPECT_NE(reopened.GetHMeshMgr(0)->HeightAt(_FPOINT(view.cx, view.cy, 0), &again, 1, nullptr), nullptr);
    EXPECT_DOUBLE_EQ(again, height);
  });
}

// A project in degrees shown in Web Mercator, with a mesh of two heights
// divided at 38 degrees north and a tiled mesh west of it, opens and draws
// the terrain: the division lies on the view's Mercator row of 38 degrees,
// not where an even spacing of latitudes would put it.
TEST_F(AcceptanceWalk, ElevationMeshesInAWebMercatorView) {
  const QyDRect area(128, 30, 146, 46), hillsRect(130, 32, 144, 44), tiledRect(128.4, 34.0, 130.0, 35.2);
  {
    // The survey project of the other start-up tests, its survey layer in
    // degrees of JGD2011 shown in Web Mercator.
    OrvMgr built;
    survey_fixture::BuildSurveyProject(built, u"Mercator terrain", false);
    OrvLayer* layer = built.GetCurrentLayer();
    ASSERT_NE(layer, nullptr);
    CoordBlock& b = layer->Block();
    b.Type = kCoordDegrees, b.JGD = 2, b.Projection = 1;
    const _FPOINT corners[4] = {_FPOINT(area.x1, area.y1), _FPOINT(area.x1, area.y2), _FPOINT(area.x2, area.y2),
                                _FPOINT(area.x2, area.y1)};
    for (int i = 0; i < 4; ++i) b.DegQP[i] = corners[i];
    layer->Recompute();
    OrvHMeshMgr* manager = built.GetOrMakeHMeshMgr();
    auto* hills = new OrvHMesh();
    hills->Allocate(280, 240, 0);
    hills->SetExtent(hillsRect, kHMeshDegrees);
    hills->JGD = 2;
    for (int r = 0; r < 240; ++r)
      for (int c = 0; c < 280; ++c)
        hills->Cells[static_cast<size_t>(r * 280 + c)] =
            static_cast<int32_t>((r < 120 ? 150 : 750) + 100 * std::sin(c / 9.0) * std::cos(r / 7.0));
    hills->ComputeMinMax(0);
    ASSERT_EQ(manager->AddMeshChecked(hills), 1);
    const std::string tiled = scratch.Write(
        "site/west.hwm", TiledMeshFileBytes(tiledRect, kCoordDegrees, 0, 2, 1,
                                            [](int c, int r) { return 200 + 3 * c + 4 * r; }, 1.0));
    auto tiledMesh = std::make_unique<OrvHWMesh>();
    ASSERT_TRUE(tiledMesh->Open(plat::FromUtf8(tiled)));
    manager->AddTiledMesh(tiledMesh.release());
    manager->Rebuild(0);
    int code = 0;
    ASSERT_EQ(built.SaveFile(scratch.Wide("site/mercator.orv"), &code, nullptr), 1) << code;
  }
  QyResetProfileStore();
  QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
  QyWriteProfileString(u"App", u"Project", scratch.Wide("site/mercator.orv").c_str());
  QyResetProfileStore();

  RunProgram([&](CVelunorDlg& dialog) {
    MapCtrlViewWidget* map = MainViewWidget(dialog);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(WaitFor([&] { return map->isVisible() && map->View()->viewSet; }));
    MapCtrlView* view = map->View();
    OrvMgr* project = view->GetProject();
    ASSERT_NE(project, nullptr);
    ASSERT_EQ(project->GetHMeshMgrCount(), 1);
    EXPECT_EQ(project->GetHMeshMgr(0)->GetCount(), 1);
    EXPECT_EQ(project->GetHMeshMgr(0)->GetTiledCount(), 1);
    // The whole area in view.
    view->SetViewRect(QyRotRect{(area.x1 + area.x2) / 2, (area.y1 + area.y2) / 2, area.x2 - area.x1,
                                area.y2 - area.y1, 0},
                      0);
    view->Redraw(1);
    ASSERT_TRUE(WaitFor([&] { return view->Transform().WebMercatorMode() != 0; })) << "the view is not in Web Mercator";
    ASSERT_TRUE(WaitFor([&] { return CountTerrain(map->grab().toImage()) > 20000; })) << "no terrain on the map";
    Shot("elevation-4-web-mercator");
    const QImage image = map->grab().toImage();
    const double scale = image.width() / static_cast<double>(map->width());
    auto pixel = [&](double lon, double lat) {
      const tagPOINT p = view->Transform().DataToPixel(lon, lat);
      return QPoint(static_cast<int>(p.x * scale), static_cast<int>(p.y * scale));
    };
    // The division at 38 degrees: rows a few pixels north of it are in the
    // high colour, rows south in the low one.
    const QPoint division = pixel(136.3, 38), north = pixel(136.3, 41), south = pixel(136.3, 35);
    const QPoint top = pixel(136.3, 44), bottom = pixel(136.3, 32);
    const double evenRow = top.y() + (bottom.y() - top.y()) * (44.0 - 38.0) / 12.0;
    ASSERT_GT(std::abs(division.y() - evenRow), 6) << "the view's rows are even in latitude";
    auto hue = [&](QPoint p) { return QColor(image.pixel(p)).hue(); };
    auto redness = [&](QPoint p) { return qRed(image.pixel(p)) - qBlue(image.pixel(p)); };
    EXPECT_GT(redness(north), redness(south) + 60) << hue(north) << " " << hue(south);
    EXPECT_NEAR(redness(QPoint(division.x(), division.y() - 4)), redness(north), 90);
    EXPECT_NEAR(redness(QPoint(division.x(), division.y() + 4)), redness(south), 90);
    // The mesh's edges at their places; the tiled mesh west of it.
    EXPECT_EQ(CountTerrain(image.copy(QRect(pixel(137, 45.5), pixel(138, 44.4)))), 0) << "terrain north of 44";
    EXPECT_GT(CountTerrain(image.copy(QRect(pixel(137, 43.6), pixel(138, 42.5)))), 20);
    EXPECT_GT(CountTerrain(image.copy(QRect(pixel(128.6, 35.0), pixel(129.8, 34.2)))), 20) << "no tiled mesh";
  });
}

}  // namespace
}  // namespace acceptance_walk
