// The walk: a scanned sheet of a few pixels attached to the survey layer
// (an 8 x 8 board of red and blue), zoomed in far past two screen pixels an
// image pixel: every image pixel stands as a square of one colour, its edges
// turning from one colour to the other without a pixel of neither between.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "acceptance_walk.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"

namespace acceptance_walk {
namespace {

constexpr int kBoard = 8;

// The board as a PNG beside the project (ImageMagick from a PPM), attached
// by its name to the sample's survey layer and shown; 1 when saved.
int SaveWithBoard(const fs::path& path) {
  const fs::path folder = path.parent_path();
  std::string ppm = "P6\n" + std::to_string(kBoard) + " " + std::to_string(kBoard) + "\n255\n";
  for (int y = 0; y < kBoard; ++y)
    for (int x = 0; x < kBoard; ++x) ppm += (x + y) % 2 == 0 ? std::string("\xFF\x00\x00", 3) : std::string("\x00\x00\xFF", 3);
  TestScratch::WriteBytes((folder / "board.ppm").string(), std::vector<uint8_t>(ppm.begin(), ppm.end()));
  const std::string convert = "convert '" + (folder / "board.ppm").string() + "' '" + (folder / "board.png").string() + "'";
  if (std::system(convert.c_str()) != 0) return 0;
  OrvMgr office(1);
  int code = 0;
  if (office.OpenFile(plat::FromUtf8(path.string()), &code, nullptr) != 1) return 0;
  OrvLayer* survey = nullptr;
  for (int i = 0; i < office.GetLayerCount() && survey == nullptr; ++i)
    if (OrvLayer* layer = office.GetLayerAt(i); layer && layer->GetParamInt(u"@SurveyLayer", 0) > 0) survey = layer;
  if (survey == nullptr) return 0;
  LayerBkImage& settings = survey->GetLayerBkImage();
  settings.ImagePath = u"board.png";
  settings.ImageInLayer = 0;
  settings.Disp = 1;
  settings.ZoomPixels = 1;
  return office.SaveFile(plat::FromUtf8(path.string()), &code, nullptr);
}

}  // namespace

TEST_F(AcceptanceWalk, AZoomedInSheetKeepsEachPixelASquareOfOneColour) {
  ASSERT_EQ(SaveWithBoard(project), 1) << "the sample did not take the board";
  RunProgramOnMap([&](CVelunorDlg&, MapCtrlViewWidget* map, OrvMgr*) {
    map->View()->Redraw(kRedrawNow);
    QCoreApplication::processEvents();
    const QImage drawn = map->grab().toImage();
    Shot("sharp-pixels-1-board");
    // Where the board turns from one colour to the other, a smoothed image
    // leaves a pixel of neither between a red and a blue one.
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
    auto pure = [&](int x, int y) { const QRgb c = drawn.pixel(x, y); return c == red || c == blue; };
    int reds = 0, blues = 0, blends = 0, edges = 0;
    for (int y = 1; y + 1 < drawn.height(); ++y)
      for (int x = 1; x + 1 < drawn.width(); ++x) {
        const QRgb c = drawn.pixel(x, y);
        reds += c == red;
        blues += c == blue;
        for (const auto& [ax, ay, bx, by] : {std::array<int, 4>{x - 1, y, x + 1, y}, {x, y - 1, x, y + 1}}) {
          if (!pure(ax, ay) || !pure(bx, by) || drawn.pixel(ax, ay) == drawn.pixel(bx, by)) continue;
          if (pure(x, y)) ++edges;
          else ++blends;
        }
      }
    std::printf("sharp pixels: red %d, blue %d, sharp edge pixels %d, blended %d\n", reds, blues, edges, blends);
    EXPECT_GT(reds, drawn.width() * drawn.height() / 10);
    EXPECT_GT(blues, drawn.width() * drawn.height() / 10);
    EXPECT_GT(edges, 1000) << "no edges between the squares";
    EXPECT_LT(blends, edges / 100) << "the board's edges are smoothed";
  });
}

}  // namespace acceptance_walk
