// The board over a photo: the composition checked pixel by pixel against a
// reference that Pillow computes from the published rule, the transparency
// items, the placement from CX, CY and Factor, the zoom steps of the view and
// the names of the composed copies.
#include "media/board_photo.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"

namespace {

const std::string kReference = std::string(VELUNOR_SOURCE_DIR) + "/tests/media/scripts/board_compose_reference.py";

class BoardCompose : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + kReference + "' make '" + scratch.Path() + "'").c_str()), 0);
  }
  std::unique_ptr<OrvImage> Open(const std::string& name) {
    auto image = std::make_unique<OrvImage>();
    int code = 0;
    if (!image->OpenFile(scratch.Wide(name), &code, nullptr)) return nullptr;
    return image;
  }
  TestScratch scratch;
};

struct ComposeCase {
  const char* name;
  const char* board;
  BoardRect display, placed;
  int alpha;
  int x1, y1, w, h;  // B in photo pixels, as the rule maps it
};

TEST_F(BoardCompose, EveryCaseEqualsPillowsReferencePixelByPixel) {
  // The photo is 120 x 90 and the board 40 x 30.
  const ComposeCase cases[] = {
      {"opaque by 0", "board24.png", {0, 0, 120, 90}, {10, 20, 49, 49}, 0, 10, 20, 40, 30},
      {"half", "board24.png", {0, 0, 120, 90}, {10, 20, 49, 49}, 127, 10, 20, 40, 30},
      {"ten percent", "board24.png", {0, 0, 120, 90}, {10, 20, 49, 49}, 229, 10, 20, 40, 30},
      {"opaque by 255", "board24.png", {0, 0, 120, 90}, {10, 20, 49, 49}, 255, 10, 20, 40, 30},
      {"scaled up", "board24.png", {0, 0, 120, 90}, {5, 5, 84, 64}, 127, 5, 5, 80, 60},
      {"display twice the photo", "board24.png", {0, 0, 240, 180}, {20, 30, 99, 89}, 127, 10, 15, 40, 30},
      {"dragged out on the right and bottom", "board24.png", {0, 0, 120, 90}, {100, 70, 139, 99}, 127, 100, 70, 40, 30},
      {"dragged out on the left and top", "board24.png", {0, 0, 120, 90}, {-25, -12, 14, 17}, 127, -25, -12, 40, 30},
      {"32 bits with its own alpha", "board32.png", {0, 0, 120, 90}, {30, 30, 69, 59}, 0, 30, 30, 40, 30},
      {"32 bits at half", "board32.png", {0, 0, 120, 90}, {30, 30, 69, 59}, 127, 30, 30, 40, 30},
      {"8 bits are not blended", "board8.png", {0, 0, 120, 90}, {10, 20, 49, 49}, 127, 10, 20, 40, 30},
  };
  std::unique_ptr<OrvImage> photo = Open("photo.png");
  ASSERT_TRUE(photo);
  ASSERT_EQ(photo->GetBitCount(), 24);
  for (const ComposeCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<OrvImage> board = Open(c.board);
    ASSERT_TRUE(board);
    std::unique_ptr<OrvImage> result(ComposeBoard(*photo, *board, c.display, c.placed, c.alpha));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->GetWidth(), 120);
    EXPECT_EQ(result->GetHeight(), 90);
    const std::string out = scratch.Path(std::string("result-") + std::to_string(&c - cases) + ".png");
    int code = 0;
    ASSERT_TRUE(result->SaveFile(plat::FromUtf8(out), &code, nullptr)) << code;
    const std::string answer =
        RunCommand("/usr/bin/python3 '" + kReference + "' check '" + scratch.Path("photo.png") + "' '" +
                   scratch.Path(c.board) + "' '" + out + "' " + std::to_string(c.x1) + " " + std::to_string(c.y1) +
                   " " + std::to_string(c.w) + " " + std::to_string(c.h) + " " + std::to_string(c.alpha));
    EXPECT_EQ(answer, "0\n") << "pixels that differ: " << answer;
  }
}

TEST_F(BoardCompose, TheJpegQualityIsRaisedTo95AndAboveKept) {
  std::unique_ptr<OrvImage> photo = Open("photo.png"), board = Open("board24.png");
  ASSERT_TRUE(photo && board);
  for (const auto& [given, kept] : {std::pair{80, 95}, std::pair{95, 95}, std::pair{98, 98}}) {
    photo->SetJpegQuality(given);
    std::unique_ptr<OrvImage> result(ComposeBoard(*photo, *board, {0, 0, 120, 90}, {0, 0, 39, 29}, 0));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->GetJpegQuality(), kept) << "JpegQ " << given;
  }
}

TEST_F(BoardCompose, APhotoWithoutPicturesGivesNoResult) {
  OrvImage empty;
  std::unique_ptr<OrvImage> board = Open("board24.png");
  EXPECT_EQ(ComposeBoard(empty, *board, {0, 0, 120, 90}, {0, 0, 39, 29}, 0), nullptr);
}

TEST(BoardAlpha, TheTransparencyItemsStoreAndShowTheirValues) {
  const int stored[] = {0, 229, 204, 178, 153, 127, 102, 76, 51, 25};
  for (int item = 0; item < kBoardAlphaItemCount; ++item) {
    EXPECT_EQ(BoardAlphaOfItem(item), stored[item]) << "item " << item;
    EXPECT_EQ(BoardItemOfAlpha(stored[item]), item) << "alpha " << stored[item];
  }
  EXPECT_EQ(plat::ToUtf8(BoardAlphaItemText(0)), " 0  %");
  EXPECT_EQ(plat::ToUtf8(BoardAlphaItemText(5)), " 50  %");
  // Any stored value shows the nearest item: 255 is opaque, a faint board
  // the last item.
  const std::pair<int, int> shown[] = {{255, 0}, {240, 1}, {140, 5}, {1, 9}, {12, 9}};
  for (const auto& [alpha, item] : shown) EXPECT_EQ(BoardItemOfAlpha(alpha), item) << "alpha " << alpha;
}

TEST(BoardPlacementRules, TheBoardTakesItsSizeAndCentreFromTheSettings) {
  // A board of 400 x 300 on a photo shown at 640 x 480 with factor 0.25 is
  // drawn 160 x 120, its centre at 65 % of the photo's width and height.
  const BoardPlacement placed = PlaceBoardRects(1280, 960, 640, 480, 400, 300, 0.25, 0.65, 0.65);
  EXPECT_DOUBLE_EQ(placed.display.Width(), 640);
  EXPECT_DOUBLE_EQ(placed.display.Height(), 480);
  EXPECT_DOUBLE_EQ(placed.scale, 0.5);
  EXPECT_DOUBLE_EQ(placed.board.Width(), 160);
  EXPECT_DOUBLE_EQ(placed.board.Height(), 120);
  EXPECT_DOUBLE_EQ((placed.board.x1 + placed.board.x2) / 2, 640 * 0.65);
  EXPECT_DOUBLE_EQ((placed.board.y1 + placed.board.y2) / 2, 480 * 0.65);
  EXPECT_DOUBLE_EQ(placed.cx, 0.65);
  EXPECT_DOUBLE_EQ(placed.view.x2, 1279);
  // A tall client area fits the photo by its width.
  const BoardPlacement tall = PlaceBoardRects(1000, 500, 300, 600, 100, 100, 0.5, 0.5, 0.5);
  EXPECT_DOUBLE_EQ(tall.display.Width(), 300);
  EXPECT_DOUBLE_EQ(tall.display.Height(), 150);
  EXPECT_DOUBLE_EQ(tall.board.Width(), 75);
}

TEST(BoardPlacementRules, PhotosOfOtherSizesGetTheSamePlaceInAutomaticMode) {
  // The same view, settings and board over two photos of other resolutions
  // give the board the same place and size relative to each photo.
  std::vector<std::array<double, 4>> relative;
  for (const auto& [w, h] : {std::pair{640, 480}, std::pair{4000, 3000}}) {
    const BoardPlacement placed = PlaceBoardRects(w, h, 600, 450, 400, 300, 0.3, 0.7, 0.6);
    const double sx = w / placed.display.Width(), sy = h / placed.display.Height();
    relative.push_back({placed.board.x1 * sx / w, placed.board.y1 * sy / h, placed.board.Width() * sx / w,
                        placed.board.Height() * sy / h});
  }
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(relative[0][k], relative[1][k], 1e-9) << k;
}

TEST(BoardPlacementRules, TheSizeStepsStopAtTheirLimits) {
  EXPECT_DOUBLE_EQ(BoardFactorStep(0.8, 0.1, true), 0.8);
  EXPECT_DOUBLE_EQ(BoardFactorStep(0.15, 0.1, false), 0.1);
  EXPECT_DOUBLE_EQ(BoardFactorStep(0.25, 0.1, true), 0.35);
  EXPECT_DOUBLE_EQ(BoardFactorStep(0.75, 0.1, true), 0.8);
}

TEST(BoardZoom, TheVisiblePartFollowsTheWantedRectangle) {
  // A 200 x 100 part in a 400 x 400 view: the height is what fits, so the
  // part shown is 200 x 200 about the same centre, not left of 0.
  BoardRect v = BoardVisiblePart({100, 50, 300, 150}, 400, 400);
  EXPECT_DOUBLE_EQ(v.x1, 100);
  EXPECT_DOUBLE_EQ(v.x2, 299);
  EXPECT_DOUBLE_EQ(v.y1, 0);
  EXPECT_DOUBLE_EQ(v.y2, 199);
  // A rectangle under 4 pixels is widened to 4.
  v = BoardVisiblePart({10, 10, 11, 11}, 100, 100);
  EXPECT_DOUBLE_EQ(v.x2 - v.x1 + 1, 4);
  // In by 2 about a point, out by 2 about the centre, a pan by the offset.
  const BoardRect view{0, 0, 400, 300};
  const BoardRect in = BoardZoomIn(view, 100, 100);
  EXPECT_DOUBLE_EQ(in.Width(), 200);
  EXPECT_DOUBLE_EQ((in.x1 + in.x2) / 2, 100);
  const BoardRect out = BoardZoomOut(view);
  EXPECT_DOUBLE_EQ(out.Width(), 800);
  EXPECT_DOUBLE_EQ((out.y1 + out.y2) / 2, 150);
  const BoardRect moved = BoardPan(view, -20, 30);
  EXPECT_DOUBLE_EQ(moved.x1, -20);
  EXPECT_DOUBLE_EQ(moved.y2, 330);
  const BoardRect span = BoardSpan(50, 80, 10, 20);
  EXPECT_DOUBLE_EQ(span.x1, 10);
  EXPECT_DOUBLE_EQ(span.y2, 80);
}

TEST(BoardCopyNames, TheFirstFreeNumberNamesTheCopyAndNoneIsOverwritten) {
  TestScratch scratch;
  const std::u16string photo = scratch.Wide("a.jpg");
  EXPECT_EQ(plat::ToUtf8(ManualBoardCopyName(photo)), scratch.Path("a-2-BM.jpg"));
  EXPECT_EQ(plat::ToUtf8(AutoBoardCopyName(photo)), scratch.Path("a-BM.jpg"));
  TestScratch::WriteBytes(scratch.Path("a-BM.jpg"), "x");
  TestScratch::WriteBytes(scratch.Path("a-2-BM.jpg"), "x");
  EXPECT_EQ(plat::ToUtf8(ManualBoardCopyName(photo)), scratch.Path("a-3-BM.jpg"));
  EXPECT_EQ(plat::ToUtf8(AutoBoardCopyName(photo)), scratch.Path("a-1-BM.jpg"));
  // Every manual number taken: no name, so no copy is lost.
  for (int n = 3; n <= 999; ++n) TestScratch::WriteBytes(scratch.Path("a-" + std::to_string(n) + "-BM.jpg"), "x");
  EXPECT_EQ(ManualBoardCopyName(photo), u"");
}

}  // namespace
