// The walk's map-sheet scene: the display mode asks for the grid of level
// 500 map sheets instead of the automatic grid; the program draws the
// sheets' edges over the plan in the grid pen with each sheet's number,
// and the grid goes when the switch is off.
//
// Run by ctest through xvfb-run; the screenshot goes to VELUNOR_E2E_SHOTS.
#include "acceptance_walk.h"
#include "layers/orv_disp_mode.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_records.h"

namespace acceptance_walk {
namespace {

constexpr int kGridLinePen = 143, kSheets500 = 10;

int Magenta(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      n += qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) > 200 ? 1 : 0;
    }
  return n;
}

}  // namespace

TEST_F(AcceptanceWalk, MapSheetsOfLevel500StandOverThePlan) {
  RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr* project) {
    RenderParams* palette = project->GetSystemPaletteCached();
    ASSERT_NE(palette, nullptr);
    ArcPen* pen = palette->FindArcPen(kGridLinePen, 1, nullptr);
    ASSERT_NE(pen, nullptr);
    pen->Color = RGB(255, 0, 255);
    pen->Width = 0.5f;
    pen->Style = 0;
    const int before = Magenta(map->grab().toImage());
    OrvDispMode* mode = project->GetDispMode();
    ASSERT_NE(mode, nullptr);
    mode->GetSwitches().Set(kDmGrid, 1);
    mode->GetSwitches().Set(kDmGridAuto, 0);
    mode->GetSwitches().Set(kDmGridType, kSheets500);
    map->View()->Redraw(kRedrawNow);
    QCoreApplication::processEvents();
    const int shown = Magenta(map->grab().toImage());
    std::printf("map sheets: %d magenta pixels, %d before\n", shown, before);
    EXPECT_GT(shown, before + 300) << "no sheet edges on the map";
    Shot("walk_map_sheets");
    mode->GetSwitches().Set(kDmGrid, 0);
    map->View()->Redraw(kRedrawNow);
    QCoreApplication::processEvents();
    EXPECT_LE(Magenta(map->grab().toImage()), before + 50);
  });
}

}  // namespace acceptance_walk
