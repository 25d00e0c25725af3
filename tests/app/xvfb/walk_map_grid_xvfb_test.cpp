// The coordinate grid of the map, switched on and off from the background
// menu: its lines cover the map in the grid pen's colour with coordinate
// values along the edges, the display mode remembers the switch and the kind
// drawn, and switching it off leaves the map as it was.
#include "acceptance_walk.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_records.h"

namespace acceptance_walk {
namespace {

constexpr QRgb kGridLine = qRgb(255, 0, 255);
constexpr int kGridLinePen = 143;

int CountNear(const QImage& image, QRgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      if (std::abs(qRed(c) - qRed(colour)) < 40 && std::abs(qGreen(c) - qGreen(colour)) < 40 &&
          std::abs(qBlue(c) - qBlue(colour)) < 40)
        ++n;
    }
  return n;
}

TEST_F(AcceptanceWalk, CoordinateGridFromTheBackgroundMenu) {
  RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr* project) {
    // The grid pen of the system palette, in a colour the scene can find.
    RenderParams* palette = project->GetSystemPaletteCached();
    ASSERT_NE(palette, nullptr);
    ArcPen* pen = palette->FindArcPen(kGridLinePen, 1, nullptr);
    if (pen == nullptr) {
      ArcPen line{};
      line.Range0 = line.Range1 = kGridLinePen;
      palette->AppendArcPens(&line, 1, 1);
      pen = palette->FindArcPen(kGridLinePen, 1, nullptr);
    }
    ASSERT_NE(pen, nullptr);
    pen->Color = RGB(255, 0, 255);
    pen->Color2 = RGB(0, 0, 128);
    pen->Width = 0.3f;
    const int before = CountNear(map->grab().toImage(), kGridLine);

    QAbstractButton* background = ButtonNamed(&dialog, QString::fromUtf16(u"背景"));
    ASSERT_NE(background, nullptr);
    EXPECT_TRUE(ChooseFromMenu(background, QString::fromUtf16(u"座標グリッドを表示")));
    ASSERT_TRUE(WaitFor([&] { return CountNear(map->grab().toImage(), kGridLine) > before + 500; }))
        << "no grid lines on the map";
    Shot("map-grid-1-shown");
    OrvDispMode* mode = project->GetDispMode();
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(1, mode->GetSwitches().Get(kDmGrid));
    // The automatic kind follows the sample layer's plane-rectangular system.
    EXPECT_EQ(1, mode->GetSwitches().Get(kDmGridDrawnType));

    EXPECT_TRUE(ChooseFromMenu(background, QString::fromUtf16(u"座標グリッドを消す")));
    ASSERT_TRUE(WaitFor([&] { return CountNear(map->grab().toImage(), kGridLine) <= before + 50; }));
    EXPECT_EQ(0, mode->GetSwitches().Get(kDmGrid));
    Shot("map-grid-2-hidden");
  });
}

}  // namespace
}  // namespace acceptance_walk
