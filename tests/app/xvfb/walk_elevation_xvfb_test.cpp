// Elevation meshes from the background menu: a GeoTIFF of hills over the
// middle of the view and a tiled-mesh file over its left part are read with
// "標高メッシュ読込...", the map shows the hill-shaded terrain beneath the
// survey points at the mesh stage, the project keeps one elevation layer
// holding the mesh and the tiled mesh, and "標高メッシュを消す" takes the
// terrain away again.
#include <cmath>

#include "../../support/tiled_mesh_file.h"
#include "acceptance_walk.h"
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
  RunProgram([&](CVelunorDlg& dialog) {
    MapCtrlViewWidget* map = MainViewWidget(dialog);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(WaitFor([&] { return map->isVisible() && map->View()->viewSet; }));
    OrvMgr* project = map->View()->GetProject();
    ASSERT_NE(project, nullptr);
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
    OrvMgr reopened;
    ASSERT_EQ(reopened.OpenFile(saved, &code, nullptr), 1) << code;
    ASSERT_EQ(reopened.GetHMeshMgrCount(), 1);
    EXPECT_EQ(reopened.GetHMeshMgr(0)->GetCount(), 1);
    EXPECT_EQ(reopened.GetHMeshMgr(0)->GetTiledCount(), 1);
    double again = 0;
    EXPECT_NE(reopened.GetHMeshMgr(0)->HeightAt(_FPOINT(view.cx, view.cy, 0), &again, 1, nullptr), nullptr);
    EXPECT_DOUBLE_EQ(again, height);
  });
}

}  // namespace
}  // namespace acceptance_walk
