// Rectification of rasterised PDF pages: the tiles against a per-pixel
// oracle through the page projection, the result's georeference, the wait
// cursor, and the refusals (no image, pixels or projection, tiles of no
// pixels, corners that span no area).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "core/orv_error_codes.h"
#include "foundation/qy_wait_cursor.h"
#include "crs/conic_formulas.h"
#include "raster/dib_pixels.h"
#include "raster/orv_image.h"
#include "raster/pdf_page_rectifier.h"
#include "raster/quad_mapping.h"
#include "../support/test_dib.h"

namespace {

// A gently curved page projection: plane metres from degrees.
struct PageProjection : geoTrans {
  int Forward(const double* in, double* out) override {
    const double lon = in[0] - 135, lat = in[1] - 35;
    const double x = 90000 * lon + 4000 * lat, y = 110000 * lat + 6000 * lon * lon;
    out[0] = x, out[1] = y;
    return 0;
  }
};

constexpr int kSize = 256;
constexpr double kLon[2] = {135.0, 136.0}, kLat[2] = {35.0, 36.0};

// The page: red follows the column, green the row, blue their sum.
std::unique_ptr<OrvImage> Page() {
  auto page = std::make_unique<OrvImage>();
  QyDibFree(page->SetDib(test_support::MakeDib24(kSize, kSize, [](int x, int y) {
    return static_cast<uint32_t>(x << 16 | y << 8 | ((x + y) & 0xFF));
  })));
  // The map area's corners on the picture's corners: NW, NE, SE, SW.
  const double lonlat[4][2] = {{kLon[0], kLat[1]}, {kLon[1], kLat[1]}, {kLon[1], kLat[0]}, {kLon[0], kLat[0]}};
  const double pixel[4][2] = {{0, 0}, {kSize, 0}, {kSize, kSize}, {0, kSize}};
  for (int i = 0; i < 4; ++i) {
    OrvControlPoint point{};
    point.used = 1;
    point.map[0] = lonlat[i][0], point.map[1] = lonlat[i][1];
    point.pixel[0] = pixel[i][0], point.pixel[1] = pixel[i][1];
    point.weight = 1;
    page->SetControlPoint(i, point);
  }
  return page;
}

CoordBlock Footprint() {
  CoordBlock block{};
  block.Type = kCoordDegrees;
  const double corners[4][2] = {{kLon[0], kLat[0]}, {kLon[0], kLat[1]}, {kLon[1], kLat[1]}, {kLon[1], kLat[0]}};
  for (int i = 0; i < 4; ++i) block.DegQP[i].x = corners[i][0], block.DegQP[i].y = corners[i][1];
  return block;
}

void Prepare(PdfPageRectifier& r, geoTrans* projection, int width, int height) {
  r.SetMethod(PdfPageRectifier::kMethodFourCorners);
  r.SetCornerMode(PdfPageRectifier::kCornersThroughProjection);
  r.SetProjection(projection);
  r.SetCoordBlock(Footprint());
  r.SetOutputSize(width, height);
  r.SetInterpolation(1);
  r.SetOption(0);
  r.SetMargins(0, 0, 0, 0);
}

TEST(PdfPageRectifier, TilesFollowThePageProjection) {
  auto page = Page();
  PageProjection projection;
  PdfPageRectifier rectifier;
  Prepare(rectifier, &projection, 250, 250);  // rounded down to whole tiles of 31
  int error = 0;
  std::unique_ptr<OrvImage> out(rectifier.GeoreferencePdfPage(page.get(), &error, nullptr));
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(out->GetWidth(), 248);
  ASSERT_EQ(out->GetHeight(), 248);
  EXPECT_EQ(out->GetBitCount(), 24);
  EXPECT_TRUE(out->IsDegrees());
  QyDRect box;
  ASSERT_TRUE(out->GetBoundingRect(&box));
  EXPECT_DOUBLE_EQ(box.x1, kLon[0]);
  EXPECT_DOUBLE_EQ(box.y2, kLat[1]);

  // The oracle: each output pixel centre in degrees, through the projection
  // into the page's plane quadrilateral and onto the picture.
  _FPOINT plane[4];
  const double lonlat[4][2] = {{kLon[0], kLat[1]}, {kLon[1], kLat[1]}, {kLon[1], kLat[0]}, {kLon[0], kLat[0]}};
  for (int i = 0; i < 4; ++i) {
    double p[2] = {lonlat[i][0], lonlat[i][1]};
    projection.ForwardInPlace(p);
    plane[i] = _FPOINT(p[0], p[1], 0);
  }
  const _FPOINT pixel[4] = {_FPOINT(0, 0, 0), _FPOINT(kSize, 0, 0), _FPOINT(kSize, kSize, 0), _FPOINT(0, kSize, 0)};
  QuadMapping mapping;
  mapping.SetCorners(plane);
  int far = 0;
  for (int row = 0; row < 248; ++row)
    for (int col = 0; col < 248; ++col) {
      double p[2] = {kLon[0] + (col + 0.5) / 248, kLat[1] - (row + 0.5) / 248};
      projection.ForwardInPlace(p);
      _FPOINT at;
      ASSERT_TRUE(mapping.MapPoint(_FPOINT(p[0], p[1], 0), pixel, &at));
      const uint8_t* q = DibRowFromTop(out->GetDib(), row) + 3 * col;
      // Where the curved footprint leaves the page the warp paints white.
      if (at.x < -1 || at.y < -1 || at.x > kSize + 1 || at.y > kSize + 1) {
        EXPECT_TRUE(q[0] == 255 && q[1] == 255 && q[2] == 255) << col << " " << row;
        continue;
      }
      if (at.x < 1 || at.y < 1 || at.x > kSize - 1 || at.y > kSize - 1) continue;
      // Within a tile the warp is bilinear in its corners: a pixel or two.
      if (std::abs(q[2] - at.x) > 2.5 || std::abs(q[1] - at.y) > 2.5) ++far;
    }
  EXPECT_EQ(far, 0);
  // The page is unchanged.
  EXPECT_EQ(page->GetWidth(), kSize);
}

TEST(PdfPageRectifier, RefusesWhatCannotGiveAPicture) {
  PageProjection projection;
  auto page = Page();
  struct Case {
    const char* name;
    geoTrans* projection;
    int width, height;
    bool withPixels;
    int error;
  };
  // No corner of the page maps when every corner projects onto one point.
  struct Flat : geoTrans {
    int Forward(const double*, double* out) override { return out[0] = out[1] = 0, 0; }
  } flat;
  const Case cases[] = {
      {"no projection", nullptr, 256, 256, true, 0},
      {"tiles of no pixels", &projection, 7, 256, true, 0},
      {"no size", &projection, 0, 0, true, 0},
      {"no pixels", &projection, 256, 256, false, 0},
      {"corners that do not map", &flat, 256, 256, true, kOrvErrorMalformed},
  };
  for (const Case& c : cases) {
    PdfPageRectifier rectifier;
    Prepare(rectifier, c.projection, c.width, c.height);
    OrvImage empty;
    int error = 0;
    std::unique_ptr<OrvImage> out(rectifier.GeoreferencePdfPage(c.withPixels ? page.get() : &empty, &error, nullptr));
    EXPECT_EQ(out, nullptr) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
  PdfPageRectifier rectifier;
  Prepare(rectifier, &projection, 256, 256);
  EXPECT_EQ(rectifier.GeoreferencePdfPage(nullptr, nullptr, nullptr), nullptr);
}

int g_waitBegun = 0, g_waitEnded = 0;

// The wait cursor shows while a page is rectified, and only then.
TEST(PdfPageRectifier, TheWaitCursorShowsWhileThePageIsRectified) {
  const QyWaitCursorService previous =
      QySetWaitCursorService({[] { ++g_waitBegun; }, [] { ++g_waitEnded; }});
  g_waitBegun = g_waitEnded = 0;
  PageProjection projection;
  auto page = Page();
  PdfPageRectifier rectifier;
  Prepare(rectifier, &projection, 64, 64);
  std::unique_ptr<OrvImage> out(rectifier.GeoreferencePdfPage(page.get(), nullptr, nullptr));
  EXPECT_NE(out, nullptr);
  EXPECT_EQ(g_waitBegun, 1);
  EXPECT_EQ(g_waitEnded, 1);
  EXPECT_EQ(rectifier.GeoreferencePdfPage(nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(g_waitBegun, 1) << "nothing to rectify: no wait cursor";
  QySetWaitCursorService(previous);
}

// A page squeezed to half its height is no similarity of its plane: the
// tiles follow the bilinear mapping of the page's plane corners onto its
// picture corners.
TEST(PdfPageRectifier, ASqueezedPageFollowsTheBilinearMappingOfItsCorners) {
  constexpr int kHeight = kSize / 2;
  auto page = std::make_unique<OrvImage>();
  QyDibFree(page->SetDib(test_support::MakeDib24(kSize, kHeight, [](int x, int y) {
    return static_cast<uint32_t>(x << 16 | (2 * y) << 8);
  })));
  const double lonlat[4][2] = {{kLon[0], kLat[1]}, {kLon[1], kLat[1]}, {kLon[1], kLat[0]}, {kLon[0], kLat[0]}};
  const double pixel[4][2] = {{0, 0}, {kSize, 0}, {kSize, kHeight}, {0, kHeight}};
  PageProjection projection;
  _FPOINT plane[4], picture[4];
  for (int i = 0; i < 4; ++i) {
    OrvControlPoint point{};
    point.used = 1, point.weight = 1;
    point.map[0] = lonlat[i][0], point.map[1] = lonlat[i][1];
    point.pixel[0] = pixel[i][0], point.pixel[1] = pixel[i][1];
    page->SetControlPoint(i, point);
    double p[2] = {lonlat[i][0], lonlat[i][1]};
    projection.ForwardInPlace(p);
    plane[i] = _FPOINT(p[0], p[1], 0);
    picture[i] = _FPOINT(pixel[i][0], pixel[i][1], 0);
  }
  QuadMapping mapping;
  mapping.SetCorners(plane);
  PdfPageRectifier rectifier;
  Prepare(rectifier, &projection, 248, 248);
  std::unique_ptr<OrvImage> out(rectifier.GeoreferencePdfPage(page.get(), nullptr, nullptr));
  ASSERT_NE(out, nullptr);
  int far = 0, compared = 0;
  for (int row = 0; row < 248; row += 3)
    for (int col = 0; col < 248; col += 3) {
      double p[2] = {kLon[0] + (col + 0.5) / 248, kLat[1] - (row + 0.5) / 248};
      projection.ForwardInPlace(p);
      _FPOINT at;
      ASSERT_TRUE(mapping.MapPoint(_FPOINT(p[0], p[1], 0), picture, &at));
      if (at.x < 2 || at.y < 2 || at.x > kSize - 2 || at.y > kHeight - 2) continue;
      const uint8_t* q = DibRowFromTop(out->GetDib(), row) + 3 * col;
      ++compared;
      if (std::abs(q[2] - at.x) > 2.5 || std::abs(q[1] / 2.0 - at.y) > 2.5) ++far;
    }
  EXPECT_GT(compared, 0);
  EXPECT_EQ(far, 0);
}

}  // namespace
