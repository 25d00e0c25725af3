// A PDF page placed by six registration pairs through the TIN: the TIN's
// triangles against scipy's Delaunay triangulation of the pairs, every
// output pixel against scipy's LinearNDInterpolator over the same pairs (no
// data outside the hull), the pairs' pixels at their map positions; and the
// builder's in-place clean-up against the layer pass it replaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <sstream>

#include "../../support/plane_blocks.h"
#include "../../support/replay_cases.h"
#include "../../support/run_command.h"
#include "../../support/scoped_profile_file.h"
#include "../../support/test_scratch.h"
#include "layers/orv_layer.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster/pdf_rasterise.h"
#include "raster/pdf_registration.h"
#include "raster/pdf_tin_placement.h"
#include "raster/tin/orv_tin.h"
#include "raster/tin/tin_pdf_placement.h"
#include "pdf_placement_target.h"
#include "tin_source_layers.h"

namespace {

constexpr int kPageWidth = 200, kPageHeight = 160;

// The page: red is the column, green the row.
std::unique_ptr<OrvImage> Page() {
  auto page = std::make_unique<OrvImage>();
  page->CreateDib(kPageWidth, kPageHeight, 24, 0, nullptr, 0);
  PackedDib* dib = page->GetDib();
  const size_t stride = QyDibHeaderStride(*dib);
  for (int y = 0; y < kPageHeight; ++y)
    for (int x = 0; x < kPageWidth; ++x) {
      uint8_t* p = QyDibBits(dib) + static_cast<size_t>(kPageHeight - 1 - y) * stride + 3 * x;
      p[0] = 0, p[1] = static_cast<uint8_t>(y), p[2] = static_cast<uint8_t>(x);
    }
  page->SetResolution(144);
  return page;
}

OrvControlPoint Pair(double lon, double lat, double u, double v) {
  OrvControlPoint p{};
  p.used = 1;
  p.weight = 1;
  p.map[0] = lon, p.map[1] = lat;
  p.pixel[0] = u, p.pixel[1] = v;
  return p;
}

// Six pairs of a sheet whose map is not an affine image of the page.
const std::vector<OrvControlPoint> kPairs = {
    Pair(139.10, 35.12, 0.08, 0.90), Pair(139.13, 35.93, 0.10, 0.07), Pair(139.88, 35.90, 0.93, 0.11),
    Pair(139.91, 35.08, 0.90, 0.95), Pair(139.47, 35.52, 0.47, 0.55), Pair(139.62, 35.27, 0.70, 0.71)};

TEST(TinPdfPlacement, PixelsAndTrianglesAsScipyHasThem) {
  auto page = Page();
  std::unique_ptr<OrvImage> placed(TinPlacePdfPage(*page, kPairs));
  ASSERT_NE(placed, nullptr);
  ASSERT_EQ(placed->GetBlock().Type, kCoordDegrees);
  QyDRect box;
  placed->GetBoundingRect(&box);
  EXPECT_DOUBLE_EQ(box.x1, 139.10);
  EXPECT_DOUBLE_EQ(box.y2, 35.93);
  const int width = placed->GetWidth(), height = placed->GetHeight();

  TestScratch scratch;
  std::string lines;
  for (const OrvControlPoint& p : kPairs) {
    char line[128];
    std::snprintf(line, sizeof line, "%.12f %.12f %.12f %.12f\n", p.map[0], p.map[1], p.pixel[0], p.pixel[1]);
    lines += line;
  }
  const std::string file = scratch.Write("pairs.txt", lines);
  char grid[256];
  std::snprintf(grid, sizeof grid, " %d %d %.12f %.12f %.12f %.12f", width, height, box.x1, box.y1, box.x2, box.y2);
  std::istringstream peer(RunCommand("/usr/bin/python3 '" VELUNOR_SOURCE_DIR "/tests/raster/tin/scipy_tin_peer.py' '" + file +
                                     "'" + grid));
  std::set<std::array<int, 3>> theirs;
  std::vector<std::pair<double, double>> positions;
  std::string tag;
  while (peer >> tag) {
    if (tag == "T") {
      std::array<int, 3> t{};
      peer >> t[0] >> t[1] >> t[2];
      theirs.insert(t);
    } else {
      std::string u, v;
      peer >> u >> v;
      positions.emplace_back(u == "nan" ? NAN : std::stod(u), v == "nan" ? NAN : std::stod(v));
    }
  }
  ASSERT_EQ(positions.size(), static_cast<size_t>(width) * height);

  // The TIN the placement builds, as pair numbers.
  OrvLayer layer;
  CoordBlock block = placed->GetBlock();
  layer.SetBlock(block);
  for (size_t i = 0; i < kPairs.size(); ++i) {
    const _FPOINT p(kPairs[i].map[0], kPairs[i].map[1], static_cast<double>(i + 1));
    layer.AddPoint(1, &p, -999);
  }
  OrvTin tin;
  ASSERT_EQ(tin.BuildFromLayer(&layer, TinSourcePoints, 0, 0, nullptr), 1);
  std::set<std::array<int, 3>> ours;
  for (int t = 1; t <= tin.GetTriangleCount(); ++t) {
    std::array<int, 3> corners{};
    for (int k = 0; k < 3; ++k) corners[k] = static_cast<int>(std::lround(tin.GetPoints()[tin.GetTriangles()[t].P[k]].z));
    std::sort(corners.begin(), corners.end());
    ours.insert(corners);
  }
  EXPECT_EQ(ours, theirs);

  const PackedDib* dib = placed->GetDib();
  const size_t stride = QyDibHeaderStride(*dib);
  int inside = 0, wrong = 0;
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) {
      const uint8_t* p = QyDibBits(const_cast<PackedDib*>(dib)) + static_cast<size_t>(height - 1 - row) * stride + 3 * column;
      const auto [u, v] = positions[static_cast<size_t>(row) * width + column];
      if (std::isnan(u)) {
        wrong += !(p[0] == 255 && p[1] == 255 && p[2] == 255);
        continue;
      }
      ++inside;
      // The page pixel the interpolated position falls in (a position on a
      // pixel border may fall on either side).
      wrong += std::abs(p[2] - u * kPageWidth + 0.5) > 1.01 || std::abs(p[1] - v * kPageHeight + 0.5) > 1.01;
    }
  EXPECT_GT(inside, width * height / 2);
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(placed->IsTransparent());

  // Each pair's page pixel lies at its map position, within half a pixel.
  ASSERT_EQ(placed->GetControlPointCount() >= static_cast<int>(kPairs.size()), true);
  int found = 0;
  for (int i = 0; i < placed->GetControlPointCount(); ++i) {
    const OrvControlPoint* cp = placed->GetControlPoint(i);
    if (!cp->used) continue;
    ++found;
    const double dx = (box.x2 - box.x1) / width, dy = (box.y2 - box.y1) / height;
    EXPECT_NEAR(cp->pixel[0], (cp->map[0] - box.x1) / dx, 0.5);
    EXPECT_NEAR(cp->pixel[1], (box.y2 - cp->map[1]) / dy, 0.5);
  }
  EXPECT_EQ(found, static_cast<int>(kPairs.size()));
}

TEST(TinPdfPlacement, TheRasterModulesHookReachesIt) {
  const PdfPairPlacement previous = PdfSetPairPlacement(&TinPlacePdfPage);
  auto page = Page();
  std::unique_ptr<OrvImage> placed(PdfPlaceByPairs(page.get(), kPairs));
  EXPECT_NE(placed, nullptr);
  PdfSetPairPlacement(previous);
  EXPECT_EQ(std::unique_ptr<OrvImage>(PdfPlaceByPairs(page.get(), kPairs)), nullptr);
}

// A page saved as a PDF with its six control points reopens through the
// import placed on them: each pair's page pixel at its map position.
TEST(TinPdfPlacement, APageWrittenWithSixControlPointsReopensOnThem) {
  ScopedProfileFile profile;
  QyWriteProfileInt(kPdfImportSection, kPdfConvDpiKey, 72);
  const PdfPairPlacement previous = PdfSetPairPlacement(&TinPlacePdfPage);
  auto page = Page();
  page->SetResolution(72);
  page->SetBlock(TestDegreeBlock(139.10, 35.08, 139.91, 35.93));
  page->Recompute();
  for (size_t i = 0; i < kPairs.size(); ++i) {
    OrvControlPoint point = kPairs[i];
    point.pixel[0] *= kPageWidth, point.pixel[1] *= kPageHeight;
    if (i < 4) *page->GetControlPoint(static_cast<int>(i)) = point;
    else page->AddControlPoint(point);
  }
  const std::string pdf = profile.scratch.Path("six.pdf");
  ASSERT_EQ(page->SaveFile(plat::FromUtf8(pdf), nullptr, nullptr), 1);
  EXPECT_NE(TestScratch::ReadFile(pdf).find("/GPTS [ 35.120000000000 139.100000000000 35.930000000000"), std::string::npos);

  OrvImage reopened;
  ASSERT_EQ(reopened.OpenFile(plat::FromUtf8(pdf), nullptr, nullptr), 1);
  PdfSetPairPlacement(previous);
  ASSERT_EQ(reopened.GetBlock().Type, kCoordDegrees);
  QyDRect box;
  reopened.GetBoundingRect(&box);
  EXPECT_NEAR(box.x1, 139.10, 1e-9);
  EXPECT_NEAR(box.y2, 35.93, 1e-9);
  const double dx = (box.x2 - box.x1) / reopened.GetWidth(), dy = (box.y2 - box.y1) / reopened.GetHeight();
  const PackedDib* dib = reopened.GetDib();
  int pairs = 0;
  for (int i = 0; i < reopened.GetControlPointCount(); ++i) {
    const OrvControlPoint* cp = reopened.GetControlPoint(i);
    if (!cp->used) continue;
    ++pairs;
    EXPECT_NEAR(cp->pixel[0], (cp->map[0] - box.x1) / dx, 0.5);
    EXPECT_NEAR(cp->pixel[1], (box.y2 - cp->map[1]) / dy, 0.5);
    // The pixel there shows the page where the pair was taken.
    const OrvControlPoint* pair = nullptr;
    for (const OrvControlPoint& p : kPairs)
      if (p.map[0] == cp->map[0] && p.map[1] == cp->map[1]) pair = &p;
    ASSERT_NE(pair, nullptr);
    // A pair on the TIN's hull may have the centre of its pixel just
    // outside: the nearest pixel of the eight around it that has data
    // counts.
    double best = 1e9;
    for (int dr = -1; dr <= 1; ++dr)
      for (int dc = -1; dc <= 1; ++dc) {
        const int column = static_cast<int>(cp->pixel[0]) + dc, row = static_cast<int>(cp->pixel[1]) + dr;
        if (column < 0 || row < 0 || column >= reopened.GetWidth() || row >= reopened.GetHeight()) continue;
        const uint8_t* p = QyDibBits(const_cast<PackedDib*>(dib)) +
                           static_cast<size_t>(reopened.GetHeight() - 1 - row) * QyDibHeaderStride(*dib) + 3 * column;
        if (p[0] == 255 && p[1] == 255 && p[2] == 255) continue;
        best = std::min(best, std::max(std::abs(p[2] - pair->pixel[0] * kPageWidth),
                                       std::abs(p[1] - pair->pixel[1] * kPageHeight)));
      }
    EXPECT_LE(best, 1.5) << "pair " << i;
  }
  EXPECT_EQ(pairs, static_cast<int>(kPairs.size()));
}

// The builder drops the points no triangle uses in place; the layer pass it
// stands for (the TIN as a layer and back) gives the same TIN.
// The inputs the PDF placement fuzzer keeps place their pages without a
// fault: a Lambert page through the rectifier (whose control points are
// packed records: read with the sanitizers, a reference bound to one of
// their doubles stops the test), a plane-zone page by its corners and six
// pairs through the TIN.
TEST(TinPdfPlacement, ReplaysTheFuzzerCases) {
  const std::filesystem::path folder = std::filesystem::path(VELUNOR_TEST_DATA_DIR) / "pdf_placement_cases";
  EXPECT_GE(ReplayCases(folder, [](const uint8_t* data, size_t size) { raster_test::RunPdfPlacement(data, size); }), 4);
  auto kind = [&](const char* name) {
    std::ifstream in(folder / name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return raster_test::RunPdfPlacement(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  };
  EXPECT_EQ(kPdfRegLambert, kind("seed-lambert"));
  EXPECT_EQ(kPdfRegTransverseMercator, kind("seed-plane-zone"));
  EXPECT_LT(kPdfRegNone, kind("seed-six-pairs"));
}

// Pairs said to lie far outside the page (a crafted registration's) place
// the page on an output no larger than the page, every pixel taken from it.
TEST(TinPdfPlacement, PairsOutsideThePageSizeNoOutputBeyondIt) {
  const std::unique_ptr<OrvImage> page = Page();
  std::vector<OrvControlPoint> pairs = kPairs;
  pairs[1].pixel[0] = 1e9;
  pairs[2].pixel[1] = -1e12;
  std::unique_ptr<OrvImage> placed(TinPlacePdfPage(*page, pairs));
  ASSERT_NE(nullptr, placed);
  EXPECT_LE(placed->GetWidth(), kPageWidth);
  EXPECT_LE(placed->GetHeight(), kPageHeight);
  // A pair that is no number places nothing (the fuzzer's case took one
  // into the TIN's point grid, whose cell index overflowed).
  for (const int value : {0, 1, 2, 3}) {
    std::vector<OrvControlPoint> damaged = kPairs;
    const double bad = value % 2 ? std::nan("") : HUGE_VAL;
    if (value < 2) damaged[4].map[value] = bad;
    else damaged[4].pixel[value - 2] = bad;
    EXPECT_EQ(nullptr, std::unique_ptr<OrvImage>(TinPlacePdfPage(*page, damaged))) << value;
  }
}

TEST(TinPdfPlacement, ABuiltTinComesBackWholeFromAnotherLayerPass) {
  std::mt19937 random(92);
  std::uniform_real_distribution<double> spread(-900, 900), near(-5, 5);
  std::vector<std::vector<_FPOINT>> sets(3);
  for (int i = 0; i < 60; ++i) sets[0].emplace_back(spread(random), spread(random), i);
  for (int c = 0; c < 4; ++c) {
    const double cx = spread(random), cy = spread(random);
    for (int i = 0; i < 15; ++i) sets[1].emplace_back(cx + near(random), cy + near(random), c * 15 + i);
  }
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) sets[2].emplace_back(i * 100.0 - 400, j * 100.0 - 400, i + j);  // ties: a square grid
  const char* names[] = {"random", "clustered", "tied"};
  for (size_t s = 0; s < sets.size(); ++s) {
    SCOPED_TRACE(names[s]);
    auto layer = PointLayer(sets[s]);
    OrvTin built;
    ASSERT_EQ(built.BuildFromLayer(layer.get(), TinSourcePoints, 0, 0, nullptr), 1);
    ASSERT_GT(built.GetTriangleCount(), 0);
    std::unique_ptr<OrvLayer> asLayer(built.ToLayer(nullptr));
    ASSERT_NE(asLayer, nullptr);
    OrvTin back;
    ASSERT_EQ(back.FromLayer(asLayer.get(), nullptr, nullptr), 1);
    auto triangles = [](const OrvTin& tin) {
      std::set<std::array<double, 6>> set;
      for (int t = 1; t <= tin.GetTriangleCount(); ++t) {
        std::array<std::pair<double, double>, 3> c;
        for (int k = 0; k < 3; ++k) {
          const _FPOINT& p = tin.GetPoints()[tin.GetTriangles()[t].P[k]];
          c[k] = {p.x, p.y};
        }
        std::sort(c.begin(), c.end());
        set.insert({c[0].first, c[0].second, c[1].first, c[1].second, c[2].first, c[2].second});
      }
      return set;
    };
    EXPECT_EQ(back.GetPointCount(), built.GetPointCount());
    EXPECT_EQ(triangles(back), triangles(built));
  }
}

}  // namespace
