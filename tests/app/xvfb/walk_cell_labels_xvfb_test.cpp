// Labels in the cells of the map: in a project whose display mode has its
// mesh-label switch on, an elevation mesh read with "標高メッシュ読込..."
// whose cells carry a purple square and their height at their centres (the
// heights those of gdallocationinfo at the same centres); and a layer that
// lays its grid cells over part of the survey area, whose cells show their
// column:row label and a purple dot when the display mode's grid-label
// switch is on, with a ring around the selected cell.
//
// Run by ctest through xvfb-run; the screenshots go to VELUNOR_E2E_SHOTS.
#include <cmath>
#include <cstdio>

#include "../../raster/mesh/mesh_test_util.h"
#include "acceptance_walk.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "layers/layer_disp.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "raster/mesh/orv_hmesh.h"
#include "raster/mesh/orv_hmesh_mgr.h"
#include "render/paint/paint_project.h"
#include "ui/gui/qy_file_dialogs.h"

namespace acceptance_walk {
namespace {

// Pixels near the point in the labels' purple.
int PurpleNear(const QImage& image, QPoint at, int radius) {
  int n = 0;
  for (int y = at.y() - radius; y <= at.y() + radius; ++y)
    for (int x = at.x() - radius; x <= at.x() + radius; ++x) {
      if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) continue;
      const QRgb c = image.pixel(x, y);
      if (std::abs(qRed(c) - 128) < 20 && qGreen(c) < 30 && std::abs(qBlue(c) - 128) < 20) ++n;
    }
  return n;
}

QPoint Client(MapCtrlViewWidget* map, const _FPOINT& p) {
  POINT at{};
  map->View()->DataToClient(p, &at);
  return QPoint(at.x, at.y);
}

TEST_F(AcceptanceWalk, MeshCellsCarryTheirHeightsWhenTheDisplayModeAsks) {
  // The office's display mode asks for the heights of elevation cells.
  {
    OrvMgr office(1);
    int code = 0;
    ASSERT_EQ(office.OpenFile(plat::FromUtf8(project.string()), &code, nullptr), 1);
    office.GetDispMode()->GetSwitches().Set(kDmMeshDraw, 1);
    ASSERT_EQ(office.SaveFile(plat::FromUtf8(project.string()), &code, nullptr), 1);
  }
  RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr* project) {
    OrvLayer* layer = project->GetCurrentLayer();
    ASSERT_NE(layer, nullptr);
    const CoordBlock& system = layer->GetBlock();
    ASSERT_EQ(system.Type, kCoordPlane);
    // A mesh of 6 x 4 cells over the middle of the view, each about 90
    // pixels wide and 70 high: enough room for a label.
    const QyRotRect view = map->View()->viewArea;
    const QyDRect rect(view.cx - view.width * 0.3, view.cy - view.height * 0.25, view.cx + view.width * 0.3,
                       view.cy + view.height * 0.25);
    OrvHMesh mesh;
    mesh_test::FillMesh(&mesh, 6, 4, rect, kHMeshPlane, 0.01, [](int c, int r) { return 12345 + 1111 * c - 507 * r; });
    mesh.KEI = system.RectKei, mesh.JGD = system.JGD;
    const std::string tif = scratch.Path("cells.tif");
    ASSERT_EQ(mesh.ExportFile(plat::FromUtf8(tif)), 1);
    std::u16string pick = plat::FromUtf8(tif);
    QyPickerHook previous = QySetPickerHook([&pick](QWidget*, const QyPickRequest&) { return pick; });
    QAbstractButton* background = ButtonNamed(&dialog, QString::fromUtf16(u"背景"));
    ASSERT_NE(background, nullptr);
    EXPECT_TRUE(ChooseFromMenu(background, QString::fromUtf16(u"標高メッシュ読込...")));
    QySetPickerHook(previous);
    ASSERT_TRUE(WaitFor([&] { return project->GetHMeshMgrCount() == 1; })) << "the mesh was not read";
    OrvHMeshMgr* manager = project->GetHMeshMgr(0);

    // The cells' centres, and their heights as gdallocationinfo reads them.
    const double cw = (rect.x2 - rect.x1) / 6, ch = (rect.y2 - rect.y1) / 4;
    std::vector<_FPOINT> centres;
    std::vector<std::pair<double, double>> asked;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 6; ++c) {
        centres.emplace_back(rect.x1 + (c + 0.5) * cw, rect.y1 + (r + 0.5) * ch, 0);
        asked.emplace_back(centres.back().x, centres.back().y);
      }
    const std::vector<double> gdal = mesh_test::GdalValuesAt(tif, asked);
    ASSERT_EQ(project->GetDispMode()->GetSwitches().Get(kDmMeshDraw), 1);
    map->View()->Redraw(kRedrawNow);
    QCoreApplication::processEvents();
    const QImage after = map->grab().toImage();
    Shot("cell-labels-1-mesh-heights");
    for (size_t i = 0; i < centres.size(); ++i) {
      // A square at the centre, and the height it is labelled with equals
      // GDAL's at that centre.
      EXPECT_GE(PurpleNear(after, Client(map, centres[i]), 3), 9) << "no square at cell " << i;
      double height = 0;
      ASSERT_NE(manager->HeightAt(centres[i], &height, 0, nullptr), nullptr) << i;
      char ours[32], theirs[32];
      std::snprintf(ours, sizeof ours, "%.2f", height);
      std::snprintf(theirs, sizeof theirs, "%.2f", gdal[i]);
      EXPECT_STREQ(ours, theirs) << "cell " << i;
    }
    // Without the switch: no squares.
    project->GetDispMode()->GetSwitches().Set(kDmMeshDraw, 0);
    map->View()->Redraw(kRedrawNow);
    QCoreApplication::processEvents();
    const QImage without = map->grab().toImage();
    for (const _FPOINT& centre : centres) EXPECT_EQ(PurpleNear(without, Client(map, centre), 3), 0);
  });
}

// The office's grid layer over the middle of the survey layer's extent:
// 8 x 5 cells, each with a field "番号", the cell (5, 2) selected; labels of
// other layers on with column:row and dots.
int SaveProjectWithGridLayer(const fs::path& path, QyDRect* cells) {
  OrvMgr office(1);
  int code = 0;
  if (office.OpenFile(plat::FromUtf8(path.string()), &code, nullptr) != 1) return 0;
  OrvLayer* survey = office.GetCurrentLayer();
  QyDRect extent;
  if (survey == nullptr || !survey->GetExtentRect(&extent)) return 0;
  const double cx = (extent.x1 + extent.x2) / 2, cy = (extent.y1 + extent.y2) / 2;
  const double w = (extent.x2 - extent.x1) / 4, h = (extent.y2 - extent.y1) / 4;
  *cells = QyDRect(cx - w, cy - h, cx + w, cy + h);
  auto* grid = new OrvLayer;
  grid->SetTitle(u"メッシュ区画");
  grid->SetBlock(survey->GetBlock());
  const _FPOINT corners[4] = {{cells->x1, cells->y1}, {cells->x1, cells->y2}, {cells->x2, cells->y2},
                              {cells->x2, cells->y1}};
  for (int i = 0; i < 4; ++i) grid->Block().RectQP[i] = corners[i];
  grid->Recompute();
  auto* table = new OrvDb;
  table->AddFieldNamed(kOrvFieldInteger, u"番号", 0, 0);
  grid->SetKindDb(kOrvKindGridCell, table, 1);
  grid->m_gridColumns = 8, grid->m_gridRows = 5;
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 8; ++c) {
      const int32_t cell[2] = {c, r};
      const int n = grid->AddCell(cell);
      table->SetCellInt(0, n, 100 + n);
    }
  table->AddSelected(grid->FindCell(5, 2), 1);
  LayerDisp* labels = grid->GetDispFields(kOrvKindGridCell, 1);
  labels->LDAttrib[7] = 1;
  labels->LDShape[0] = 1;
  labels->FontColor = RGB(0, 0, 160);
  office.AddLayer(grid);
  office.RebuildLayerList();
  office.GetDispMode()->GetSwitches().Set(kDmBackground + kSwGridCellLabels, 1);
  return office.SaveFile(plat::FromUtf8(path.string()), &code, nullptr);
}

TEST_F(AcceptanceWalk, GridCellsOfAnotherLayerCarryTheirLabels) {
  QyDRect cells;
  ASSERT_EQ(SaveProjectWithGridLayer(project, &cells), 1);
  RunProgramOnMap([&](CVelunorDlg&, MapCtrlViewWidget* map, OrvMgr* opened) {
    OrvLayer* grid = opened->FindLayer(u"メッシュ区画");
    ASSERT_NE(grid, nullptr) << "the grid layer did not open";
    ASSERT_EQ(grid->GetCount(kOrvKindGridCell, 1), 40);
    map->View()->Redraw(kRedrawNow);
    QCoreApplication::processEvents();
    const QImage shown = map->grab().toImage();
    Shot("cell-labels-2-grid-cells");
    const double cw = (cells.x2 - cells.x1) / 8, ch = (cells.y2 - cells.y1) / 5;
    int dotted = 0, inView = 0;
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 8; ++c) {
        const QPoint at = Client(map, _FPOINT(cells.x1 + (c + 0.5) * cw, cells.y1 + (r + 0.5) * ch, 0));
        if (!map->rect().adjusted(8, 8, -8, -8).contains(at)) continue;
        ++inView;
        dotted += PurpleNear(shown, at, 2) >= 4 ? 1 : 0;
      }
    EXPECT_GT(inView, 0);
    EXPECT_EQ(dotted, inView) << "cells without their dot";
    // The selected cell's ring: purple five pixels out from its centre.
    const QPoint selected = Client(map, _FPOINT(cells.x1 + 5.5 * cw, cells.y1 + 2.5 * ch, 0));
    ASSERT_TRUE(map->rect().adjusted(8, 8, -8, -8).contains(selected));
    int ring = 0;
    for (const QPoint& side : {QPoint(0, 5), QPoint(0, -5), QPoint(5, 0), QPoint(-5, 0)})
      ring += PurpleNear(shown, selected + side, 1) > 0 ? 1 : 0;
    EXPECT_GE(ring, 3) << "no ring around the selected cell";
    // The other cells have none.
    const QPoint other = Client(map, _FPOINT(cells.x1 + 6.5 * cw, cells.y1 + 2.5 * ch, 0));
    int none = 0;
    for (const QPoint& side : {QPoint(0, 5), QPoint(0, -5), QPoint(5, 0), QPoint(-5, 0)})
      none += PurpleNear(shown, other + side, 0) > 0 ? 1 : 0;
    EXPECT_LE(none, 1);
  });
}

}  // namespace
}  // namespace acceptance_walk
