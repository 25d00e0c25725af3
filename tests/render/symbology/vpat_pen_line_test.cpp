// Vector-pattern pen lines: a 4 x 2 mm symbol whose left half is a red
// square repeated along device polylines at 96 dpi (one period 15.118
// pixels, the square 7.56): where the squares fall, the phase carried
// between calls, Fit SEGMENT's whole number of copies, the band clip at a
// flat end and the reach of a round cap.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/plat_clip_region.h"
#include "platform/plat_gdi.h"
#include "render/symbology/vpat_pen_line.h"
#include "half_square_symbol.h"

namespace {

constexpr double kPeriod = 4 / 25.4 * 96, kSquare = kPeriod / 2;
constexpr uint32_t kRed = 0xE00000, kWhite = 0xFFFFFF;

using symbology_test::HalfSquareSymbol;
using symbology_test::PutAt;

class VpatPenLine : public ::testing::Test {
 protected:
  void SetUp() override {
    dc = PlatCreateSurfaceDC(200, 100, 96);
    PatBlt(dc, 0, 0, 200, 100, WHITENESS);
  }
  void TearDown() override { DeleteDC(dc); }
  uint32_t At(int x, int y) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    PlatDcReadPixels(dc, &px, &w, &h);
    return px[static_cast<size_t>(y * w + x)] & 0xFFFFFF;
  }
  std::vector<uint32_t> Row(int y) {
    std::vector<uint32_t> px, row;
    int w = 0, h = 0;
    PlatDcReadPixels(dc, &px, &w, &h);
    for (int x = 0; x < w; ++x) row.push_back(px[static_cast<size_t>(y * w + x)] & 0xFFFFFF);
    return row;
  }
  int Draw(POINT a, POINT b, uint32_t flags, double* phase) {
    const POINT line[2] = {a, b};
    return DrawVpatPenLine(nullptr, dc, symbol.data(), line, 2, 1, 1, 96, phase, flags);
  }

  HDC dc = nullptr;
  std::vector<uint8_t> symbol = HalfSquareSymbol();
};

}  // namespace

TEST_F(VpatPenLine, SquaresFallEveryPeriodAndStopAtAFlatEnd) {
  double phase = 0;
  ASSERT_EQ(1, Draw({10, 50}, {180, 50}, kVpatCapFlat, &phase));
  for (int k = 0; k <= 10; ++k) {
    const double start = 10 + k * kPeriod;
    EXPECT_EQ(kRed, At(static_cast<int>(start + kSquare / 2), 50)) << k;
    EXPECT_EQ(kWhite, At(static_cast<int>(start + kSquare * 1.5), 50)) << k;
    EXPECT_EQ(kRed, At(static_cast<int>(start + kSquare / 2), 47)) << "2 mm high: " << k;
    EXPECT_EQ(kWhite, At(static_cast<int>(start + kSquare / 2), 44)) << k;
  }
  // The twelfth square begins at 176.3 and is cut at the line's end.
  EXPECT_EQ(kRed, At(178, 50));
  EXPECT_EQ(kWhite, At(183, 50));
  EXPECT_EQ(kWhite, At(7, 50));
  EXPECT_NEAR(std::fmod(170 / kPeriod, 1.0), phase, 1e-9);
}

TEST_F(VpatPenLine, ThePhaseCarriesThePatternAcrossCalls) {
  double phase = 0;
  Draw({10, 50}, {100, 50}, kVpatCapFlat, &phase);
  const std::vector<uint32_t> whole = Row(50);
  PatBlt(dc, 0, 0, 200, 100, WHITENESS);
  phase = 0;
  Draw({10, 50}, {57, 50}, kVpatCapFlat, &phase);
  Draw({57, 50}, {100, 50}, kVpatCapFlat, &phase);
  const std::vector<uint32_t> split = Row(50);
  int differing = 0;
  for (size_t x = 0; x < whole.size(); ++x) differing += whole[x] != split[x] ? 1 : 0;
  EXPECT_LE(differing, 1) << "at most the joint's pixel";
}

TEST_F(VpatPenLine, FitSegmentStretchesAWholeNumberOfCopies) {
  double phase = 0;
  ASSERT_EQ(1, Draw({10, 50}, {180, 50}, kVpatFitSegment | kVpatCapFlat, &phase));
  const double period = 170.0 / 11;  // 11.2 natural copies become 11
  for (int k = 0; k < 11; ++k) {
    EXPECT_EQ(kRed, At(static_cast<int>(10 + k * period + period / 4), 50)) << k;
    EXPECT_EQ(kWhite, At(static_cast<int>(10 + k * period + period * 0.75), 50)) << k;
  }
  EXPECT_EQ(0, phase) << "a stretched segment leaves the phase";
}

TEST_F(VpatPenLine, ACopyTurnsWithItsSegment) {
  double phase = 0;
  Draw({50, 5}, {50, 95}, kVpatCapFlat, &phase);
  EXPECT_EQ(kRed, At(50, static_cast<int>(5 + kSquare / 2)));
  EXPECT_EQ(kWhite, At(50, static_cast<int>(5 + kSquare * 1.5)));
  EXPECT_EQ(kRed, At(53, static_cast<int>(5 + kSquare / 2))) << "2 mm across the line";
  EXPECT_EQ(kWhite, At(57, static_cast<int>(5 + kSquare / 2)));
}

TEST_F(VpatPenLine, ARoundCapReachesBeyondTheEnd) {
  // The cap adds half the symbol's height plus 1 (4.8 pixels) before the
  // start: the first square begins there.
  double phase = 0;
  Draw({20, 50}, {180, 50}, 0, &phase);
  EXPECT_EQ(kRed, At(17, 50));
  PatBlt(dc, 0, 0, 200, 100, WHITENESS);
  phase = 0;
  Draw({20, 50}, {180, 50}, kVpatCapFlat, &phase);
  EXPECT_EQ(kWhite, At(17, 50));
}

TEST_F(VpatPenLine, NothingWithoutPointsDeviceOrScale) {
  const POINT one[1] = {{10, 10}};
  const POINT two[2] = {{10, 10}, {100, 10}};
  double phase = 0;
  EXPECT_EQ(0, DrawVpatPenLine(nullptr, dc, symbol.data(), one, 1, 1, 1, 96, &phase, 0));
  EXPECT_EQ(0, DrawVpatPenLine(nullptr, nullptr, symbol.data(), two, 2, 1, 1, 96, &phase, 0));
  EXPECT_EQ(0, DrawVpatPenLine(nullptr, dc, symbol.data(), two, 2, 0, 1, 96, &phase, 0));
  EXPECT_EQ(0, DrawVpatPenLine(nullptr, dc, symbol.data(), two, 2, 1, -1, 96, &phase, 0));
  EXPECT_EQ(0, DrawVpatPenLine(nullptr, dc, symbol.data(), nullptr, 2, 1, 1, 96, &phase, 0));
  EXPECT_EQ(kWhite, At(50, 10));
}

TEST_F(VpatPenLine, ASymbolOfNoWidthToSpeakOfEnds) {
  // A period far below a pixel (here 1e-300 mm) cannot be counted off along
  // a segment: nothing is drawn and the call ends.
  PutAt<double>(symbol, 24, 1e-300);
  double phase = 0;
  EXPECT_EQ(1, Draw({10, 50}, {180, 50}, kVpatCapFlat, &phase));
  EXPECT_EQ(kWhite, At(50, 50));
}

TEST_F(VpatPenLine, TheCallersClipRegionIsPutBackAndHeldWhileCopiesAreCut) {
  // The caller clips to the left half; the line's overhanging copies are cut
  // to their band within it, and the clip is the caller's again afterwards.
  HRGN half = CreateRectRgn(0, 0, 100, 100);
  SelectClipRgn(dc, half);
  ASSERT_EQ(1, Draw({10, 50}, {180, 50}, kVpatCapFlat, nullptr));
  EXPECT_EQ(kRed, At(static_cast<int>(10 + kSquare / 2), 50));
  EXPECT_EQ(kWhite, At(static_cast<int>(10 + 7 * kPeriod + kSquare / 2), 50)) << "beyond the caller's clip";
  EXPECT_EQ(kWhite, At(178, 50)) << "the cut last copy stays within the caller's clip";
  HRGN after = CreateRectRgn(0, 0, 0, 0);
  ASSERT_EQ(1, GetClipRgn(dc, after));
  RECT box{};
  GetRgnBox(after, &box);
  EXPECT_EQ(0, box.left);
  EXPECT_EQ(100, box.right);
  EXPECT_EQ(100, box.bottom);
  // Without a clip of its own the context ends with none.
  SelectClipRgn(dc, nullptr);
  Draw({10, 50}, {180, 50}, kVpatCapFlat, nullptr);
  EXPECT_EQ(0, GetClipRgn(dc, after));
  DeleteObject(after);
  DeleteObject(half);
}

namespace {

// The symbol filled over its whole frame, so that copies cover the band.
std::vector<uint8_t> FullSquareSymbol() {
  std::vector<uint8_t> b = HalfSquareSymbol();
  const double pts[5][2] = {{0, -1}, {0, 1}, {4, 1}, {4, -1}, {0, -1}};
  for (int i = 0; i < 5; ++i) {
    PutAt<double>(b, 172 + 24 * i, pts[i][0]);
    PutAt<double>(b, 172 + 24 * i + 8, pts[i][1]);
  }
  return b;
}

}  // namespace

TEST_F(VpatPenLine, JoinsShapeTheOuterCornerOfABend) {
  // East, then south: the bend's outer corner is to the north-east of
  // (100, 50); three times the symbol's size gives a half band of 12.3 px.
  const std::vector<uint8_t> full = FullSquareSymbol();
  const POINT line[3] = {{20, 50}, {100, 50}, {100, 95}};
  struct Case {
    uint32_t join;
    const char* what;
    bool farCorner;  // (109, 41): beyond the circle and the bevel, inside the miter
    bool nearArc;    // (107, 43): within the circle, beyond the bevel
  } cases[] = {
      {kVpatJoinRound, "round", false, true},
      {kVpatJoinBevel, "bevel", false, false},
      {kVpatJoinMiter, "miter", true, true},
  };
  for (const Case& c : cases) {
    PatBlt(dc, 0, 0, 200, 100, WHITENESS);
    ASSERT_EQ(1, DrawVpatPenLine(nullptr, dc, full.data(), line, 3, 3, 3, 96, nullptr, kVpatCapFlat | c.join));
    EXPECT_EQ(c.farCorner ? kRed : kWhite, At(109, 41)) << c.what;
    EXPECT_EQ(c.nearArc ? kRed : kWhite, At(107, 43)) << c.what;
    EXPECT_EQ(kRed, At(95, 55)) << c.what << ": the inner corner is covered";
    EXPECT_EQ(kRed, At(104, 50)) << c.what << ": the joint itself";
    EXPECT_EQ(kWhite, At(100, 30)) << c.what << ": nothing spills north of the band";
  }
}

TEST_F(VpatPenLine, APrintPreviewLeavesOverhangingCopiesWhole) {
  double phase = 0;
  PlatMarkPreviewDc(dc, 1);
  Draw({10, 50}, {180, 50}, kVpatCapFlat, &phase);
  EXPECT_EQ(kRed, At(183, 50)) << "the last copy is not cut at the line's end";
  PlatMarkPreviewDc(dc, 0);
  PatBlt(dc, 0, 0, 200, 100, WHITENESS);
  phase = 0;
  Draw({10, 50}, {180, 50}, kVpatCapFlat, &phase);
  EXPECT_EQ(kWhite, At(183, 50));
}
