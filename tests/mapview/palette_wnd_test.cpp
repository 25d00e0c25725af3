// The legend window of the survey points: where it opens beside the main
// dialog, the symbol scales of its rows, the registry by title that makes a
// second opening close it, an empty set's list and a row without a symbol.
#include "mapview/gui/palette_wnd.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "../render/symbology/symbol_golden.h"
#include "../support/test_scratch.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "mapview/palette_layout.h"
#include "render/symbology/render_params.h"

namespace {

TEST(PaletteLayout, PlacementBesideTheMainDialog) {
  // The main dialog's window rectangle: (100, 50) to (1100, 750).
  const struct {
    const char* name;
    // A value of -1 stands for one that is not stored. A stored position counts from the dialog's
    // upper left corner: 20, 30 gives 100 + 20 = 120 and 50 + 30 = 80.
    int xPos, yPos, xSize, ySize;
    // The axes are corrected independently: x 950 would put the right edge at 100 + 950 + 300 =
    // 1350, beyond 1100, so left falls back to 1100 - 300 - 8 = 792 while top stays 80. An
    // oversized window is cut to 1000 x 700 and still keeps the margins of 8 and 48, which puts it
    // at (92, 2), left of and above the dialog's own corner.
    PalettePlace place;
  } cases[] = {
      {"nothing stored: 128 x 128 at the lower right", -1, -1, -1, -1, {1100 - 128 - 8, 750 - 128 - 48, 128, 128}},
      {"a size without a position", -1, -1, 300, 200, {1100 - 300 - 8, 750 - 200 - 48, 300, 200}},
      {"a position without a size", 20, 30, -1, -1, {120, 80, 128, 128}},
      {"stored inside", 20, 30, 300, 200, {120, 80, 300, 200}},
      {"beyond the right edge: pulled back", 950, 30, 300, 200, {1100 - 300 - 8, 80, 300, 200}},
      {"beyond the bottom edge: pulled back", 20, 690, 300, 200, {120, 750 - 200 - 48, 300, 200}},
      {"larger than the dialog: cut to it", 0, 0, 5000, 4000, {1100 - 1000 - 8, 750 - 700 - 48, 1000, 700}},
  };
  for (const auto& c : cases) {
    const PalettePlace p = PalettePlacement(c.xPos, c.yPos, c.xSize, c.ySize, 100, 50, 1100, 750);
    EXPECT_EQ(p.left, c.place.left) << c.name;
    EXPECT_EQ(p.top, c.place.top) << c.name;
    EXPECT_EQ(p.width, c.place.width) << c.name;
    EXPECT_EQ(p.height, c.place.height) << c.name;
  }
}

TEST(PaletteLayout, RowsAndSymbolScales) {
  // The height is 32 pixels at 96 DPI and grows in proportion: 32 x 144 / 96 = 48.
  EXPECT_EQ(PaletteRowHeight(96), 32);
  EXPECT_EQ(PaletteRowHeight(144), 48);
  EXPECT_EQ(PaletteRowHeight(120), 40);
  const golden::Bytes wide = golden::DibBlock(200, 10, 24, 0);
  const golden::Bytes tall = golden::DibBlock(10, 44, 24, 0);
  // 0.9 x min((row - 10) / height, 80 / width).
  EXPECT_DOUBLE_EQ(PaletteImageScale(wide.data(), static_cast<uint32_t>(wide.size()), 32), 0.9 * 80 / 200);
  // Here the height decides: a 32 pixel row leaves 22, and 22 / 44 = 0.5 is less than 80 / 10 = 8.
  // The wide image above is bound by its width instead, 80 / 200 = 0.4 against 22 / 10 = 2.2.
  EXPECT_DOUBLE_EQ(PaletteImageScale(tall.data(), static_cast<uint32_t>(tall.size()), 32), 0.9 * 22 / 44);
  const golden::Bytes vector = golden::VSymbolBlock(10, 10, 3, 0, 0xFF0000);
  // A vector block, like a missing one, has no image scale and gives 0; PaletteVectorScale works
  // from a size in millimetres instead.
  EXPECT_DOUBLE_EQ(PaletteImageScale(vector.data(), static_cast<uint32_t>(vector.size()), 32), 0);
  EXPECT_DOUBLE_EQ(PaletteImageScale(nullptr, 0, 32), 0);
  // 25.4 mm at 96 DPI are 96 pixels.
  EXPECT_DOUBLE_EQ(PaletteVectorScale(25.4, 25.4, 96, 32), 0.9 * 22 / 96);
  // 254 mm are 960 pixels and 2.54 mm are 9.6, so the width decides: 80 / 960 is below 22 / 9.6.
  EXPECT_DOUBLE_EQ(PaletteVectorScale(254, 2.54, 96, 32), 0.9 * 80 / 960);
}

class PaletteWindow : public ::testing::Test {
 protected:
  PaletteWindow() {
    // With the profile reset and pointed at a scratch file, no placement stored outside the test
    // decides where a window opens.
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("velunor.ini").c_str());
    main.setGeometry(100, 100, 900, 700);
  }
  ~PaletteWindow() override {
    // Closing comes before the reset, because a closed window leaves its placement in the profile,
    // which must still be the scratch file then.
    ClosePaletteWindow(u"杭記号");
    QyResetProfileStore();
  }
  // Declared before main, so that it is destroyed after it.
  TestScratch scratch;
  QWidget main;
};

TEST_F(PaletteWindow, ASecondShowingReplacesTheFirstAndCloseForgetsTheTitle) {
  RenderParams set;
  set.SetTitle(u"杭記号");
  auto* first = new CPaletteWnd(&main);
  ASSERT_TRUE(first->Show(set));
  EXPECT_TRUE(IsPaletteWindowOpen(u"杭記号"));
  EXPECT_EQ(FindPaletteWindow(u"杭記号"), first);
  EXPECT_EQ(first->windowTitle(), QString::fromStdU16String(u"杭記号"));
  EXPECT_FALSE(IsPaletteWindowOpen(u"杭記号 "));  // titles compare exactly
  auto* second = new CPaletteWnd(&main);
  // From here on first is not used again: showing a second window under the same title replaces it
  // in the registry.
  ASSERT_TRUE(second->Show(set));
  QApplication::processEvents();
  EXPECT_EQ(FindPaletteWindow(u"杭記号"), second);
  ClosePaletteWindow(u"杭記号");
  QApplication::processEvents();
  EXPECT_FALSE(IsPaletteWindowOpen(u"杭記号"));
  // The closed window kept its placement beside the main dialog.
  EXPECT_EQ(QyGetProfileInt(u"PaletteWindow", u"XSize", -1), 128);
  // 128 is the default size, as the scratch profile held none when the window opened.
  EXPECT_EQ(QyGetProfileInt(u"PaletteWindow", u"YSize", -1), 128);
}

TEST_F(PaletteWindow, AnEmptySetShowsAnEmptyListOnItsBackground) {
  RenderParams set;
  set.SetTitle(u"杭記号");
  auto* window = new CPaletteWnd(&main);
  ASSERT_TRUE(window->Show(set));
  EXPECT_EQ(window->List()->count(), 0);
  EXPECT_EQ(window->List()->palette().color(QPalette::Base), QColor(240, 240, 255));
  EXPECT_EQ(window->List()->geometry(), window->rect());
}

TEST_F(PaletteWindow, RowsShowSymbolsAndCaptionsAndAPatternWithoutAnImageOnlyItsCaption) {
  RenderParams set;
  set.SetTitle(u"杭記号");
  golden::OwnedPattern vector(golden::VSymbolBlock(6, 6, 3, 0x000080, 0xFF0000));
  std::u16string(u"境界杭").copy(vector.p.Caption, 3);
  golden::OwnedPattern image(golden::DibBlock(8, 8, 24, 0));
  std::u16string(u"写真").copy(image.p.Caption, 2);
  PntPat none{};
  // copy writes no terminating null; the zeroed none supplies it.
  std::u16string(u"なし").copy(none.Caption, 2);
  set.AppendPntPats(&vector.p, 1, 0);
  set.AppendPntPats(&image.p, 1, 0);
  set.AppendPntPats(&none, 1, 0);
  auto* window = new CPaletteWnd(&main);
  ASSERT_TRUE(window->Show(set));
  ASSERT_EQ(window->List()->count(), 3);
  const int h = window->List()->RowHeight();
  // Counts the pixels that differ from the list's background in the symbol cell, which is 80 wide
  // and h - 10 high, the same area the symbol scales fit to.
  const auto symbolPixels = [&](int row) {
    const QImage picture = window->RowImage(row, 300);
    int marked = 0;
    for (int y = 5; y < h - 5; ++y)
      for (int x = 5; x < 85; ++x)
        if (picture.pixelColor(x, y) != QColor(240, 240, 255)) ++marked;
    return marked;
  };
  // Counts from x 100 on, clear of the symbol cell that ends at x 84, so a symbol cannot pass for
  // a caption.
  const auto captionPixels = [&](int row) {
    const QImage picture = window->RowImage(row, 300);
    int marked = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 100; x < 300; ++x)
        if (picture.pixelColor(x, y) != QColor(240, 240, 255)) ++marked;
    return marked;
  };
  EXPECT_GT(symbolPixels(0), 0);
  EXPECT_GT(symbolPixels(1), 0);
  EXPECT_EQ(symbolPixels(2), 0);
  for (int row = 0; row < 3; ++row) EXPECT_GT(captionPixels(row), 0) << row;
  // The window draws from its own copy: the set may change meanwhile.
  set.RemovePntPat(0);
  EXPECT_GT(symbolPixels(0), 0);
}

}  // namespace
