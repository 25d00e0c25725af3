// Project pictures of a project document: a second road project, kept in a
// file of its own or stored inside the picture, shown in a 300 x 100 metre
// rectangle about the view's centre, its roads placed where its view record
// puts them; the background opaque or keyed out; on a turned map upright or
// turning with the map; a project that shows itself. The pictures are also
// written as PNGs for a person to look at (VELUNOR_PICTURE_SHOTS, else the
// scratch folder).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../support/plane_blocks.h"
#include "../support/test_scratch.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "mapview/paint_orv_mgr_project.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "project/orv_picture_content.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"
#include "road_project_fixture.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr double kCx = kRoadCx, kCy = kRoadCy;
constexpr uint32_t kWhite = 0xFFFFFF;

uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
const uint32_t kRed = Rgb(kRoadClasses[0].color), kBlue = Rgb(kRoadClasses[1].color),
               kGreen = Rgb(kRoadClasses[2].color);

int Distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift = 0; shift < 24; shift += 8)
    d += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
  return d;
}

struct Shot {
  std::vector<uint32_t> px;
  // The device point of a map point in the outer view.
  std::vector<POINT> mapped;

  uint32_t At(int x, int y) const {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return 0xFF000000u;
    return px[static_cast<size_t>(y * kWidth + x)] & 0xFFFFFF;
  }
  // Whether a pixel within two of (x, y) is (nearly) the colour: lines are
  // one to four pixels wide and smoothed through GDI+.
  bool Near(int x, int y, uint32_t colour) const {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (Distance(At(x + dx, y + dy), colour) < 40) return true;
    return false;
  }
};

void SaveShot(HDC dc, const std::string& path) { ASSERT_TRUE(PlatDcSavePng(dc, path.c_str())); }

// The outer view: 400 metres across the 800 x 600 pixels about the roads'
// centre, x = (mx - cx) * 2 + 400, y = 300 - (my - cy) * 2 unturned; the
// roads' class numbers are written beside them, over the pictures. The
// nested roads' centre lies 30 m west and 25 m north of the picture's
// centre, so that the nested east-west road runs along y = 350 and its
// north-south roads along x = 260 and x = 660, beside the outer ones (y =
// 300, x = 200 and x = 600).
class ProjectPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    SetOrvPictureContentServices(OrvProjectPictureContent());
    OrvMgr nested;
    BuildRoadProject(nested);
    int code = 0;
    ASSERT_EQ(1, nested.SaveFile(scratch.Wide("nested.orv"), &code, nullptr)) << code;
    BuildRoadProject(*outer);
    picture = new OrvPicture();
    picture->SetType(kOrvPictureProject, kOrvPictureReleaseOld);
    picture->SetPathName(scratch.Wide("nested.orv").c_str());
    Place(*picture, kCx - 150, kCy - 50, kCx + 150, kCy + 50);
    picture->ProjectViewRect = QyRotRect{kCx - 30, kCy + 25, 300, 100, 0};
    picture->Level = 3;  // over the features
    outer->AddPicture(picture);
  }

  static void Place(OrvPicture& p, double x1, double y1, double x2, double y2) {
    p.SetBlock(TestPlaneBlock(x1, y1, x2, y2));
    p.Recompute();
  }

  // Paints the outer project, turned by `rotation`, through GDI+ when asked;
  // `probes` are map points whose device positions come back.
  Shot Draw(const std::string& name, double rotation = 0, bool gdiplus = false,
            const std::vector<_FPOINT>& probes = {}) {
    PaintOrvMgrProject adapter(outer.get());
    HDC dc = PlatCreateSurfaceDC(kWidth, kHeight, 96);
    std::unique_ptr<QyGdiGraphics> g;
    if (gdiplus) {
      QyGdiLib::Instance()->Startup();
      g.reset(QyGdiLib::Instance()->CreateGraphics(dc));
      EXPECT_NE(nullptr, g);
    }
    Shot shot;
    {
      OrvPaint paint;
      const double ground = 400;
      const QyRotRect view{kCx, kCy, ground, ground * kHeight / kWidth, 0};
      const QyDRect client(0, 0, kWidth, kHeight);
      paint.Setup(g.get(), dc, {&adapter}, view, client, client, rotation, 0, ground / (kWidth / 96.0 * 0.0254));
      EXPECT_EQ(1, paint.Paint());
      for (const _FPOINT& p : probes) {
        POINT d{};
        paint.MapToDevicePoint(p, d);
        shot.mapped.push_back(d);
      }
    }
    if (g) g->Flush();
    int w = 0, h = 0;
    EXPECT_TRUE(PlatDcReadPixels(dc, &shot.px, &w, &h));
    if (!name.empty()) {
      const char* folder = std::getenv("VELUNOR_PICTURE_SHOTS");
      SaveShot(dc, (folder && *folder ? std::string(folder) : scratch.Path()) + "/" + name);
    }
    g.reset();
    DeleteDC(dc);
    return shot;
  }

  TestScratch scratch;
  std::unique_ptr<OrvMgr> outer = std::make_unique<OrvMgr>(1);
  OrvPicture* picture = nullptr;
};

TEST_F(ProjectPictures, AnOpaquePictureShowsTheNestedViewOverTheMap) {
  picture->ClearBackground = 1;
  const Shot shot = Draw("project_picture_opaque.png");
  // The nested roads where the view record puts them.
  EXPECT_TRUE(shot.Near(430, 350, kRed));
  EXPECT_TRUE(shot.Near(260, 250, kBlue));
  EXPECT_TRUE(shot.Near(660, 380, kGreen));
  // The outer roads under the picture are covered by its white background
  // up to its edges, and run on outside it.
  EXPECT_EQ(kWhite, shot.At(470, 300));
  EXPECT_EQ(kWhite, shot.At(200, 250));
  EXPECT_EQ(kWhite, shot.At(600, 250));
  EXPECT_EQ(kWhite, shot.At(103, 300));
  EXPECT_EQ(kWhite, shot.At(696, 300));
  EXPECT_TRUE(shot.Near(50, 300, kRed));
  EXPECT_TRUE(shot.Near(200, 150, kBlue));
  EXPECT_TRUE(shot.Near(600, 450, kGreen));
  // Nothing of the nested project beyond the picture.
  EXPECT_EQ(kWhite, shot.At(260, 180));
  EXPECT_EQ(kWhite, shot.At(750, 350));
}

TEST_F(ProjectPictures, AKeyedPictureLetsTheMapShowWhereTheNestedProjectDrawsNothing) {
  picture->ClearBackground = 0;
  const Shot shot = Draw("project_picture_keyed.png");
  EXPECT_TRUE(shot.Near(430, 350, kRed));
  EXPECT_TRUE(shot.Near(260, 250, kBlue));
  EXPECT_TRUE(shot.Near(660, 380, kGreen));
  EXPECT_TRUE(shot.Near(470, 300, kRed)) << "the outer road under the picture";
  EXPECT_TRUE(shot.Near(200, 250, kBlue));
  EXPECT_TRUE(shot.Near(600, 250, kGreen));
  EXPECT_EQ(kWhite, shot.At(430, 250)) << "the key colour never shows";
  EXPECT_EQ(kWhite, shot.At(500, 390));
}

TEST_F(ProjectPictures, AProjectStoredInThePictureReadsFromItsBytes) {
  // The nested project as the picture's content, written inside the outer
  // project's file and read back from there.
  auto* content = new OrvMgr(1);
  int code = 0;
  ASSERT_EQ(1, content->OpenFile(scratch.Wide("nested.orv"), &code, nullptr)) << code;
  content->SetPathName(u"");
  picture->SetPathName(u"");
  picture->AdoptContent(content, content, kOrvPictureReleaseOld | kOrvPictureKeepFrame);
  picture->ClearBackground = 1;
  ASSERT_EQ(1, outer->SaveFile(scratch.Wide("outer.orv"), &code, nullptr)) << code;
  ASSERT_EQ(0, std::remove(scratch.Path("nested.orv").c_str())) << "the file is not needed";
  outer = std::make_unique<OrvMgr>(1);
  ASSERT_EQ(1, outer->OpenFile(scratch.Wide("outer.orv"), &code, nullptr)) << code;
  ASSERT_EQ(1, outer->GetPictureCount());
  picture = outer->GetPicture(0);
  EXPECT_TRUE(picture->GetStoredPathName().empty());
  const Shot shot = Draw("");
  EXPECT_TRUE(shot.Near(430, 350, kRed));
  EXPECT_TRUE(shot.Near(260, 250, kBlue));
  EXPECT_EQ(kWhite, shot.At(470, 300));
}

TEST_F(ProjectPictures, APictureKeptUprightOnATurnedMapShowsTheNestedViewUnturned) {
  picture->SuspendRotation = 1;
  picture->ClearBackground = 0;
  const Shot shot = Draw("project_picture_upright.png", M_PI / 2);
  // The picture stays 600 x 200 about the view's centre with its roads as
  // unturned; the outer east-west road now runs up the screen at x = 400.
  EXPECT_TRUE(shot.Near(500, 350, kRed));
  EXPECT_TRUE(shot.Near(260, 250, kBlue));
  EXPECT_TRUE(shot.Near(660, 380, kGreen));
  EXPECT_TRUE(shot.Near(400, 250, kRed)) << "the turned outer road through the keyed background";
  EXPECT_EQ(kWhite, shot.At(500, 250));
}

TEST_F(ProjectPictures, APictureTurningWithTheMapPutsTheNestedRoadsOnTheirTurnedPlaces) {
  picture->SuspendRotation = 0;
  picture->ClearBackground = 1;
  // The nested roads in the outer map: the east-west one 25 m south of the
  // centre, the north-south ones 70 m west and 130 m east.
  const std::vector<_FPOINT> probes = {P(kCx - 100, kCy - 25), P(kCx + 60, kCy - 25), P(kCx - 70, kCy + 30),
                                       P(kCx + 130, kCy + 30), P(kCx + 40, kCy), P(kCx - 100, kCy + 70)};
  const Shot shot = Draw("project_picture_turning.png", M_PI / 6, true, probes);
  ASSERT_EQ(probes.size(), shot.mapped.size());
  EXPECT_TRUE(shot.Near(shot.mapped[0].x, shot.mapped[0].y, kRed));
  EXPECT_TRUE(shot.Near(shot.mapped[1].x, shot.mapped[1].y, kRed));
  EXPECT_TRUE(shot.Near(shot.mapped[2].x, shot.mapped[2].y, kBlue));
  EXPECT_TRUE(shot.Near(shot.mapped[3].x, shot.mapped[3].y, kGreen));
  EXPECT_EQ(kWhite, shot.At(shot.mapped[4].x, shot.mapped[4].y)) << "the outer road under the opaque picture";
  EXPECT_TRUE(shot.Near(shot.mapped[5].x, shot.mapped[5].y, kBlue)) << "the outer road beyond the picture";
}

TEST_F(ProjectPictures, WithoutGdiplusAPictureTurningWithTheMapIsNotDrawn) {
  picture->ClearBackground = 1;
  const std::vector<_FPOINT> probes = {P(kCx + 40, kCy)};
  const Shot shot = Draw("", M_PI / 6, false, probes);
  EXPECT_TRUE(shot.Near(shot.mapped[0].x, shot.mapped[0].y, kRed)) << "the outer road stays uncovered";
}

TEST_F(ProjectPictures, APictureLargerThanTheViewRendersThePartUnderItAtTheViewsResolution) {
  // Ten times the size: 3000 x 1000 m about the view's centre, its nested
  // view as large, 60 m west and 40 m north: the nested roads run along
  // y = 380, x = 320 and x = 720.
  Place(*picture, kCx - 1500, kCy - 500, kCx + 1500, kCy + 500);
  picture->ProjectViewRect = QyRotRect{kCx - 60, kCy + 40, 3000, 1000, 0};
  picture->ClearBackground = 1;
  const Shot shot = Draw("project_picture_large.png");
  EXPECT_TRUE(shot.Near(430, 380, kRed));
  EXPECT_TRUE(shot.Near(320, 250, kBlue));
  EXPECT_TRUE(shot.Near(720, 400, kGreen));
  // The picture covers the whole view.
  EXPECT_EQ(kWhite, shot.At(470, 300));
  EXPECT_EQ(kWhite, shot.At(200, 250));
  EXPECT_EQ(kWhite, shot.At(600, 450));
  // The 1 mm road is drawn about 4 pixels wide, as in the outer map.
  int red = 0;
  for (int y = 360; y <= 400; ++y) red += Distance(shot.At(430, y), kRed) < 40 ? 1 : 0;
  EXPECT_GE(red, 3);
  EXPECT_LE(red, 5);
}

TEST_F(ProjectPictures, AProjectFileShowingItselfEndsAfterFiveLevels) {
  // The picture shows the whole view of its own project, 0.4 times as
  // large: level k draws the west road at x = 400 - 200 x 0.4^k.
  picture->SetPathName(scratch.Wide("self.orv").c_str());
  Place(*picture, kCx - 80, kCy - 60, kCx + 80, kCy + 60);
  picture->ProjectViewRect = QyRotRect{kCx, kCy, 400, 300, 0};
  picture->ClearBackground = 1;
  int code = 0;
  ASSERT_EQ(1, outer->SaveFile(scratch.Wide("self.orv"), &code, nullptr)) << code;
  const Shot shot = Draw("project_picture_self.png");
  EXPECT_TRUE(shot.Near(200, 450, kBlue));
  EXPECT_TRUE(shot.Near(320, 380, kBlue)) << "level 1";
  EXPECT_TRUE(shot.Near(368, 335, kBlue)) << "level 2";
  EXPECT_TRUE(shot.Near(387, 310, kBlue)) << "level 3";
  // The nested projects loaded, one inside the other, end: the stage loads
  // the picture of the fifth level before the limit turns it away.
  int depth = 0;
  for (OrvPicture* p = picture; p != nullptr && p->GetContent() != nullptr;) {
    auto* nested = dynamic_cast<OrvMgr*>(p->GetContent());
    ASSERT_NE(nullptr, nested);
    ++depth;
    p = nested->GetPictureCount() > 0 ? nested->GetPicture(0) : nullptr;
  }
  EXPECT_EQ(6, depth);
}

}  // namespace
