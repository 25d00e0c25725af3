// Project pictures at the renderer: a project whose picture shows the
// project itself is drawn five levels deep and ends; the off-screen bitmap
// and strips stay within their share of the memory. And the picture stage's
// clip: pictures clipped to their own box, the clip removed or left alone
// by the switch, and the view's clip back after the stage.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../../support/dc_pixels.h"
#include "../../support/plane_blocks.h"
#include "paint_fixture.h"
#include "paint_project_fixture.h"
#include "platform/plat_memory.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"
#include "render/paint/paint_picture_nested.h"
#include "render/paint/paint_stage_codes.h"

namespace {

using test_support::PixelAt;

void PlaceOnPlane(CoordInfo& object, double x1, double y1, double x2, double y2) {
  object.SetBlock(TestPlaneBlock(x1, y1, x2, y2));
  object.Recompute();
}

// What every view of the self-showing project shares: one empty layer, the
// pictures stage, one project picture in the middle showing the project's
// whole extent, and the count of nested views opened.
struct SelfShowing {
  SelfShowing() {
    PlaceOnPlane(layer, 0, 0, 200, 200);
    mode.switches.BkPicture = 1;
    mode.SetOrder({paint_stage::kPicturesLevel0});
    picture.SetType(kOrvPictureProject, kOrvPictureReleaseOld);
    PlaceOnPlane(picture, 50, 50, 150, 150);
    picture.ProjectViewRect = QyRotRect{100, 100, 200, 200, 0};
    picture.ClearBackground = 1;
  }
  OrvLayer layer;
  FakeDisplayMode mode;
  OrvPicture picture;
  int opened = 0;
};

class SelfShowingProject : public FakeProject {
 public:
  explicit SelfShowingProject(SelfShowing& shared) : shared(shared) {
    AddLayer(&shared.layer);
    mode = &shared.mode;
  }
  int GetPictureCount() override { return 1; }
  OrvPicture* GetPicture(int) override { return &shared.picture; }
  int TouchPictureCache(OrvPicture*) override { return 1; }
  std::unique_ptr<PaintProject> OpenPictureProject(OrvPicture* picture) override {
    if (picture != &shared.picture) return nullptr;
    ++shared.opened;
    return std::make_unique<SelfShowingProject>(shared);
  }
  SelfShowing& shared;
};

}  // namespace

TEST(NestedProjects, AProjectShowingItselfIsDrawnFiveLevelsDeepAndEnds) {
  SelfShowing shared;
  SelfShowingProject project(shared);
  HDC dc = PlatCreateSurfaceDC(200, 200, 96);
  OrvPaint paint;
  const QyDRect client(0, 0, 200, 200);
  paint.Setup(nullptr, dc, {&project}, QyRotRect{100, 100, 200, 200, 0}, client, client, 0, 0, 1000);
  EXPECT_EQ(1, paint.Paint());
  EXPECT_EQ(5, shared.opened) << "the outer map and four nested views each open the next one";
  // A second paint starts from the top again.
  shared.opened = 0;
  OrvPaint again;
  again.Setup(nullptr, dc, {&project}, QyRotRect{100, 100, 200, 200, 0}, client, client, 0, 0, 1000);
  again.Paint();
  EXPECT_EQ(5, shared.opened);
  DeleteDC(dc);
}

TEST(NestedProjects, TheOffscreenBitmapKeepsAFittingSizeAndStripsStayWithinTheirShare) {
  const uint64_t memory = plat::PhysicalMemoryBytes();
  ASSERT_GT(memory, 0u);
  int small = 300, tall = 200;
  HBITMAP bitmap = paint_picture::CreateNestedBitmap(&small, &tall);
  ASSERT_NE(nullptr, bitmap);
  EXPECT_EQ(300, small);
  EXPECT_EQ(200, tall);
  DeleteObject(bitmap);
  int none = 0, one = 5;
  EXPECT_EQ(nullptr, paint_picture::CreateNestedBitmap(&none, &one));

  for (int w : {1, 800, 30000}) {
    const uint64_t rows = static_cast<uint64_t>(paint_picture::NestedStripRows(w));
    EXPECT_LE(rows * (3ull * w + 1), std::min<uint64_t>(memory / 4, 512ull << 20)) << w;
    EXPECT_GT((rows + 1) * (3ull * w + 1), std::min<uint64_t>(memory / 4, 512ull << 20)) << w;
  }
}

TEST(NestedProjects, ThePartOfANestedViewUnderTheView) {
  // A picture spanning -1 to 2 across and -0.5 to 1.5 upwards: the view
  // shows its second third across and its middle half upwards.
  const QyRotRect view{1000, 2000, 300, 400, 0};
  const QyRotRect part = paint_picture::NarrowViewToFraction(view, -1, -0.5, 2, 1.5);
  EXPECT_DOUBLE_EQ(100, part.width);
  EXPECT_DOUBLE_EQ(200, part.height);
  EXPECT_DOUBLE_EQ(1000, part.cx);
  EXPECT_DOUBLE_EQ(2000, part.cy);
  // Centred on the view's lower left corner: the view sees the picture's
  // upper right quarter.
  const QyRotRect corner = paint_picture::NarrowViewToFraction(view, -2, -2, 2, 2);
  EXPECT_DOUBLE_EQ(75, corner.width);
  EXPECT_DOUBLE_EQ(100, corner.height);
  EXPECT_DOUBLE_EQ(1000 + 0.5 * 75, corner.cx);
  EXPECT_DOUBLE_EQ(2000 + 0.5 * 100, corner.cy);
  const QyRotRect shifted = paint_picture::NarrowViewToFraction(view, -3, -3, 1, 1);
  EXPECT_DOUBLE_EQ(1000 + 1.5 * 75, shifted.cx) << "the view sees the picture's right quarter";
  EXPECT_DOUBLE_EQ(2000 + 1.5 * 100, shifted.cy);
}

namespace {

// The fixture's view with pictures of a project, each a 2 x 2 red image on
// a map square; the surface grey.
class PictureStageClip : public PaintFixture {
 protected:
  class Pictures : public FakeProject {
   public:
    int GetPictureCount() override { return static_cast<int>(pictures.size()); }
    OrvPicture* GetPicture(int i) override { return pictures[static_cast<size_t>(i)].get(); }
    int TouchPictureCache(OrvPicture* picture) override { return picture->EnsureContent(); }
    std::vector<std::unique_ptr<OrvPicture>> pictures;
  };

  void SetUp() override {
    PaintFixture::SetUp();
    paint.project = &project;
    HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
    RECT all{0, 0, 200, 200};
    FillRect(dc, &all, grey);
    DeleteObject(grey);
  }
  // A red picture on the map square (x1, y1)-(x2, y2): device x1..x2,
  // 200 - y2..200 - y1.
  OrvPicture* AddImage(double x1, double y1, double x2, double y2) {
    auto* image = new OrvImage();
    image->CreateDib(2, 2, 24, 0, nullptr, 0);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) {
        uint8_t* p = image->GetBits() + y * image->GetRowBytes() + 3 * x;
        p[0] = 0, p[1] = 0, p[2] = 0xE0;
      }
    PlaceOnPlane(*image, x1, y1, x2, y2);
    auto picture = std::make_unique<OrvPicture>();
    picture->SetImage(image, kOrvPictureReleaseOld);
    project.pictures.push_back(std::move(picture));
    return project.pictures.back().get();
  }

  Pictures project;
};

constexpr uint32_t kRed = 0xE00000, kGrey = 0x808080;

}  // namespace

TEST_F(PictureStageClip, TheSwitchClipsEachPictureToItsBoxRemovesTheClipOrLeavesIt) {
  AddImage(120, 120, 160, 160);  // device x 120-160, y 40-80
  const RECT corner{0, 0, 50, 50};
  struct Case {
    int clipping;
    uint32_t inPicture;
  } cases[] = {
      {0, kGrey},  // left alone: the corner clip keeps the picture out
      {1, kRed},   // clipped to its own box
      {-1, kRed},  // no clip at all
  };
  for (const Case& c : cases) {
    RECT all{0, 0, 200, 200};
    HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
    SelectClipRgn(dc, nullptr);
    FillRect(dc, &all, grey);
    DeleteObject(grey);
    paint.SetDeviceClip(corner);
    paint.pictureClipping = c.clipping;
    paint.DrawPicturesOfLevel(0);
    EXPECT_EQ(c.inPicture, PixelAt(dc, 140, 60)) << c.clipping;
    RECT box{};
    paint.GetClipBox(&box);
    if (c.clipping == 0) {
      EXPECT_EQ(50, box.right) << "the clip was not touched";
    } else {
      EXPECT_EQ(0, box.left) << "the view's clip is back";
      EXPECT_EQ(200, box.right);
      EXPECT_EQ(200, box.bottom);
    }
  }
}
