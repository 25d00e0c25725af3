// Tracing of two-colour pictures into arcs: the edge cases of both modes as
// a table, outlines against gdal_polygonize and centre lines of thinned
// strokes against the strokes (distances by shapely), the move onto the
// map, refusals and a cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "crs/coord_info.h"
#include "foundation/qy_progress.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "raster/orv_image.h"
#include "../bilevel_test_image.h"
#include "../../support/run_command.h"
#include "../../support/test_scratch.h"

namespace {

using namespace bilevel_test;

constexpr int kCentreLines = 0, kPaddedOutlines = 1, kOutlines = 2;
constexpr int kNoCrossings = 0x2000;

struct Arc {
  std::vector<double> x, y;
};

std::vector<Arc> ArcsOf(const OrvLayer& layer) {
  std::vector<Arc> arcs;
  for (int a = 1; a <= layer.GetCount(kOrvKindArc, 1); ++a) {
    const OrvArcRecord* record = layer.GetArc(a, 0);
    if (record == nullptr || record->Valid != 1) continue;
    Arc arc;
    for (int i = 0; i < record->PointCount; ++i) {
      arc.x.push_back(record->AP[3 * i]);
      arc.y.push_back(record->AP[3 * i + 1]);
    }
    arcs.push_back(arc);
  }
  return arcs;
}

std::unique_ptr<OrvLayer> Trace(OrvImage& image, int flags, double simplifyMm = 0.3, double minLengthMm = 0.3) {
  return std::unique_ptr<OrvLayer>(
      image.TraceToLayer(flags, simplifyMm, minLengthMm, 0.3, 0, 0, 0, 0, nullptr));
}

TEST(OrvImageTrace, EdgeCases) {
  struct Case {
    const char* name;
    int flags;
    void (*draw)(OrvImage&);
    bool darkFirst;
    int arcs;
  };
  const Case cases[] = {
      {"isolated pixel, centre lines", kCentreLines, [](OrvImage& i) { SetDark(i, 10, 10); }, false, 0},
      {"isolated pixel, outlines", kPaddedOutlines, [](OrvImage& i) { SetDark(i, 10, 10); }, false, 0},
      {"two-pixel line", kCentreLines, [](OrvImage& i) { SetDark(i, 10, 10), SetDark(i, 11, 10); }, false, 0},
      {"diamond ring", kCentreLines,
       [](OrvImage& i) { SetDark(i, 10, 9), SetDark(i, 11, 10), SetDark(i, 10, 11), SetDark(i, 9, 10); }, false, 1},
      {"dark entry 0", kCentreLines, [](OrvImage& i) { FillRect(i, 3, 5, 22, 5); }, true, 1},
      {"filled block, outlines", kPaddedOutlines, [](OrvImage& i) { FillRect(i, 4, 4, 14, 12); }, false, 1},
  };
  for (const Case& c : cases) {
    auto image = Blank(30, 25, c.darkFirst);
    c.draw(*image);
    auto layer = Trace(*image, c.flags | kNoCrossings);
    ASSERT_NE(layer, nullptr) << c.name;
    EXPECT_EQ(ArcsOf(*layer).size(), static_cast<size_t>(c.arcs)) << c.name;
  }
}

// Arcs that run between the same two points, either way round.
int DuplicateArcs(const std::vector<Arc>& arcs) {
  int duplicates = 0;
  for (size_t i = 0; i < arcs.size(); ++i)
    for (size_t j = i + 1; j < arcs.size(); ++j) {
      const Arc &a = arcs[i], &b = arcs[j];
      if (a.x.size() != b.x.size()) continue;
      bool same = true, reversed = true;
      for (size_t k = 0, n = a.x.size(); k < n; ++k) {
        same = same && a.x[k] == b.x[k] && a.y[k] == b.y[k];
        reversed = reversed && a.x[k] == b.x[n - 1 - k] && a.y[k] == b.y[n - 1 - k];
      }
      if (same || reversed) ++duplicates;
    }
  return duplicates;
}

// Adjacent junction pixels are traced from both sides; the crossing step of
// the centre-line clean-up removes the second copy of each such arc.
TEST(OrvImageTrace, TheCrossingStepRemovesArcsTracedFromBothSides) {
  auto image = Blank(30, 25);
  FillRect(*image, 3, 10, 26, 10);
  FillRect(*image, 14, 3, 14, 20);
  auto kept = Trace(*image, kCentreLines | kNoCrossings);
  auto cleaned = Trace(*image, kCentreLines);
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(cleaned, nullptr);
  EXPECT_GT(DuplicateArcs(ArcsOf(*kept)), 0);
  EXPECT_EQ(DuplicateArcs(ArcsOf(*cleaned)), 0);
  EXPECT_LT(ArcsOf(*cleaned).size(), ArcsOf(*kept).size());
}

// A corner drawn with a short diagonal cut: the corner factor of the
// centre-line clean-up puts the corner back (the cut is shorter than the
// factor times the simplifying length, here 0.09 pixels without a map
// system); without it the cut stays.
TEST(OrvImageTrace, TheCornerFactorSquaresACutCorner) {
  auto image = Blank(30, 30);
  FillRect(*image, 3, 5, 17, 5);
  SetDark(*image, 18, 6);
  SetDark(*image, 19, 7);
  FillRect(*image, 20, 8, 20, 24);
  auto cornerOf = [&](int cornerFactor) {
    std::unique_ptr<OrvLayer> layer(image->TraceToLayer(kCentreLines, 0.3, 0.3, 0.3, 0, 0, cornerFactor, 0, nullptr));
    EXPECT_NE(layer, nullptr);
    const auto arcs = layer ? ArcsOf(*layer) : std::vector<Arc>();
    EXPECT_EQ(arcs.size(), 1u) << cornerFactor;
    std::vector<std::pair<double, double>> vertices;
    for (const Arc& arc : arcs)
      for (size_t i = 0; i < arc.x.size(); ++i) vertices.emplace_back(arc.x[i], arc.y[i]);
    return vertices;
  };
  // Rows counted from the bottom: the top row 5 is y 24, row 24 is y 5.
  const std::vector<std::pair<double, double>> cut = cornerOf(0), squared = cornerOf(50);
  ASSERT_EQ(cut.size(), 4u);
  ASSERT_EQ(squared.size(), 3u);
  const std::pair<double, double> corner(20, 24);
  EXPECT_EQ(std::count(cut.begin(), cut.end(), corner), 0);
  EXPECT_EQ(squared[1], corner);
  EXPECT_EQ(squared.front(), cut.front());
  EXPECT_EQ(squared.back(), cut.back());
}

TEST(OrvImageTrace, StraightLineIsOneSegmentBetweenItsEndPixels) {
  auto image = Blank(30, 10);
  FillRect(*image, 5, 4, 24, 4);  // 20 pixels, row 4 from the top = row 5 from the bottom
  auto layer = Trace(*image, kCentreLines | kNoCrossings);
  ASSERT_NE(layer, nullptr);
  const auto arcs = ArcsOf(*layer);
  ASSERT_EQ(arcs.size(), 1u);
  ASSERT_EQ(arcs[0].x.size(), 2u);
  EXPECT_DOUBLE_EQ(std::fmin(arcs[0].x[0], arcs[0].x[1]), 5);
  EXPECT_DOUBLE_EQ(std::fmax(arcs[0].x[0], arcs[0].x[1]), 24);
  EXPECT_DOUBLE_EQ(arcs[0].y[0], 5);
  EXPECT_DOUBLE_EQ(arcs[0].y[1], 5);
  // The ends share nodes built at their positions.
  EXPECT_EQ(layer->GetCount(kOrvKindNode, 0), 2);
}

TEST(OrvImageTrace, ClosedRingStartsAndEndsAtOnePixel) {
  auto image = Blank(20, 20);
  SetDark(*image, 10, 9), SetDark(*image, 11, 10), SetDark(*image, 10, 11), SetDark(*image, 9, 10);
  auto layer = Trace(*image, kCentreLines | kNoCrossings, 0.0);
  ASSERT_NE(layer, nullptr);
  const auto arcs = ArcsOf(*layer);
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_EQ(arcs[0].x.front(), arcs[0].x.back());
  EXPECT_EQ(arcs[0].y.front(), arcs[0].y.back());
}

TEST(OrvImageTrace, ShapesOnTheEdgeCloseOnlyOnThePaddedCopy) {
  auto image = Blank(30, 30);
  FillRect(*image, 0, 0, 12, 12);  // touches the left and top edges
  auto padded = Trace(*image, kPaddedOutlines);
  auto plain = Trace(*image, kOutlines);
  ASSERT_NE(padded, nullptr);
  ASSERT_NE(plain, nullptr);
  const auto closed = ArcsOf(*padded);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].x.front(), closed[0].x.back());
  EXPECT_EQ(closed[0].y.front(), closed[0].y.back());
  const auto cut = ArcsOf(*plain);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_FALSE(cut[0].x.front() == cut[0].x.back() && cut[0].y.front() == cut[0].y.back());
  // The run along the outermost rows and columns gives no vertices.
  for (size_t i = 0; i < cut[0].x.size(); ++i)
    EXPECT_FALSE(cut[0].x[i] < 1 && cut[0].y[i] > 28) << i;
}

TEST(OrvImageTrace, RefusesOtherPicturesAndEndsOnCancel) {
  OrvImage grey;
  ASSERT_TRUE(grey.CreateDib(8, 8, 8, 256, nullptr, 0));
  EXPECT_EQ(grey.TraceToLayer(0, 0.3, 0.3, 0.3, 0, 0, 0, 0, nullptr), nullptr);
  struct Cancel : QyProgress {
    int SetProgress(int64_t, int64_t) override { return 1; }
    unsigned GetUpdateMask(uint64_t, unsigned) override { return 0xFFFFFFFFu; }
  } cancel;
  auto image = Blank(30, 30);
  FillRect(*image, 5, 5, 20, 20);
  const std::vector<uint8_t> before(image->GetBits(), image->GetBits() + image->GetRowBytes() * 30);
  for (int mode : {kCentreLines, kPaddedOutlines})
    EXPECT_EQ(image->TraceToLayer(mode, 0.3, 0.3, 0.3, 0, 0, 0, 0, &cancel), nullptr) << mode;
  EXPECT_EQ(std::vector<uint8_t>(image->GetBits(), image->GetBits() + image->GetRowBytes() * 30), before);
}

// Rows count from the bottom: (2.4, 7.6) rounds to the pixel in column 2 and
// row 8 from the bottom, row 91 from the top; its centre is placed.
TEST(OrvImageTrace, TracedPointsMoveOntoTheMapFromTheCentreOfTheirRoundedPixel) {
  auto image = Blank(50, 100);
  OrvLayer layer;
  const int arc = layer.AddArcBuffer(1, 2, 0, 0, 0);
  OrvArcRecord* record = layer.GetArc(arc, 0);
  record->AP[0] = 2.4, record->AP[1] = 7.6;
  record->AP[3] = 10, record->AP[4] = 50;
  ASSERT_EQ(image->PixelLayerToMap(&layer), 1);
  _FPOINT expected;
  ASSERT_TRUE(image->PixelToMap(_FPOINT(2.5, 91.5, 0), &expected));
  EXPECT_DOUBLE_EQ(record->AP[0], expected.x);
  EXPECT_DOUBLE_EQ(record->AP[1], expected.y);
  ASSERT_TRUE(image->PixelToMap(_FPOINT(10.5, 49.5, 0), &expected));
  EXPECT_DOUBLE_EQ(record->AP[3], expected.x);
  EXPECT_DOUBLE_EQ(record->AP[4], expected.y);
}

// ---- Against independent tools.

bool HaveTools() {
  return std::system("command -v gdal_polygonize.py >/dev/null 2>&1 && /usr/bin/python3 -c 'import shapely' "
                     ">/dev/null 2>&1") == 0;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Arcs as lines of "x y ..." in the tools' frame: pixel corners, y down.
void WriteArcs(const std::vector<Arc>& arcs, int height, const std::string& path) {
  std::ofstream out(path);
  for (const Arc& arc : arcs) {
    for (size_t i = 0; i < arc.x.size(); ++i) out << arc.x[i] + 0.5 << ' ' << height - 1 - arc.y[i] + 0.5 << ' ';
    out << '\n';
  }
}

std::vector<double> Distances(const std::string& command) {
  std::istringstream text(RunCommand(command));
  std::vector<double> d(3, 1e9);
  text >> d[0] >> d[1] >> d[2];
  return d;
}

const std::string kScript = VELUNOR_SOURCE_DIR "/tests/raster/trace/line_distances.py";

TEST(OrvImageTrace, OutlinesLieWithinOnePixelOfGdalPolygonize) {
  if (!HaveTools()) GTEST_SKIP() << "gdal_polygonize.py or shapely missing";
  TestScratch scratch;
  auto image = Blank(120, 90);
  Disc(*image, 30, 30, 17);
  FillRect(*image, 60, 10, 100, 25);
  FillRect(*image, 60, 40, 70, 80), FillRect(*image, 60, 70, 110, 80);  // an L
  Disc(*image, 95, 50, 12);
  for (int y = 45; y <= 55; ++y)
    for (int x = 90; x <= 100; ++x)
      if (std::hypot(x - 95, y - 50) <= 5) SetDark(*image, x, y, false);  // a ring
  const std::string pgm = scratch.Path() + "/shapes.pgm", json = scratch.Path() + "/shapes.json",
                    traced = scratch.Path() + "/traced.txt";
  ASSERT_TRUE(WritePgm(*image, pgm));
  ASSERT_EQ(std::system(("gdal_polygonize.py -q " + Quote(pgm) + " -f GeoJSON " + Quote(json) + " >/dev/null 2>&1").c_str()), 0);
  // 0.1 mm: a quarter of a pixel on the picture's paper scale of 1:2500.
  auto layer = Trace(*image, kPaddedOutlines, 0.1);
  ASSERT_NE(layer, nullptr);
  const auto arcs = ArcsOf(*layer);
  EXPECT_GE(arcs.size(), 5u);
  // The padded copy moves the picture one column right; its added row is
  // the bottom one, so rows counted from the bottom stay.
  std::vector<Arc> shifted = arcs;
  for (Arc& arc : shifted)
    for (double& x : arc.x) x -= 1;
  WriteArcs(shifted, image->GetHeight(), traced);
  const auto d = Distances("/usr/bin/python3 " + Quote(kScript) + " " + Quote(traced) + " - --polygonized " +
                           Quote(json) + " 0");
  EXPECT_LE(d[0], 1.0) << d[1] << " " << d[2];
}

TEST(OrvImageTrace, CentreLinesOfThinnedStrokesLieWithinOnePixelOfTheStrokes) {
  if (!HaveTools()) GTEST_SKIP() << "shapely missing";
  TestScratch scratch;
  auto image = Blank(120, 100);
  const double strokes[][4] = {{10, 10, 110, 10}, {10, 30, 100, 90}, {60, 40, 60, 95}, {70, 50, 110, 30}};
  for (const auto& s : strokes) Stroke(*image, s[0], s[1], s[2], s[3], 1.5);
  ASSERT_EQ(image->Thin(image->GetHeight() + 16, nullptr), 1);
  auto layer = Trace(*image, kCentreLines | kNoCrossings);
  ASSERT_NE(layer, nullptr);
  const std::string traced = scratch.Path() + "/traced.txt", reference = scratch.Path() + "/strokes.txt";
  WriteArcs(ArcsOf(*layer), image->GetHeight(), traced);
  {
    std::ofstream out(reference);
    for (const auto& s : strokes) out << s[0] + 0.5 << ' ' << s[1] + 0.5 << ' ' << s[2] + 0.5 << ' ' << s[3] + 0.5 << '\n';
  }
  const auto d = Distances("/usr/bin/python3 " + Quote(kScript) + " " + Quote(traced) + " " + Quote(reference));
  EXPECT_LE(d[1], 1.0) << "traced to strokes";
  // Thinning shortens the ends of a stroke by its half-width.
  EXPECT_LE(d[2], 2.5) << "strokes to traced";
}

}  // namespace
