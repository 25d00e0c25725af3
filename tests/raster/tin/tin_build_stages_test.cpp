// The TIN builder's stages as its progress object sees them, a build
// cancelled while it triangulates, the points that arcs of one vertex give,
// and break lines that need no flip or whose end was merged away.
#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

#include "foundation/qy_progress.h"
#include "tin_fixture.h"
#include "tin_source_layers.h"

namespace {

// Records what the builder tells it; with cancel set it asks to stop at the
// first report.
class RecordingProgress : public QyProgress {
 public:
  explicit RecordingProgress(bool cancel = false) : cancel_(cancel) {}
  unsigned GetUpdateMask(uint64_t total, unsigned limit) override {
    stageTotals.push_back(total);
    return QyProgress::GetUpdateMask(total, limit);
  }
  int SetProgress(int64_t done, int64_t total) override {
    ++reports;
    EXPECT_GT(done, 0);
    EXPECT_LT(done, total);
    return cancel_ ? 1 : 0;
  }
  int OnProgress(double value) override {
    stageEnds.push_back(value);
    return 0;
  }
  std::vector<uint64_t> stageTotals;  // a tenth of each stage's total
  std::vector<double> stageEnds;
  int reports = 0;

 private:
  bool cancel_;
};

// A hill: square contours of height 10 (side 400) and 20 (side 200).
std::unique_ptr<OrvLayer> HillLayer() {
  auto layer = PlaneLayer();
  for (const auto& [half, z] : {std::pair{200.0, 10.0}, std::pair{100.0, 20.0}}) {
    const _FPOINT ring[] = {{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}, {-half, -half, z}};
    layer->AddArc(ring, 5, 0, 0);
  }
  return layer;
}

// Source mode 0 with both options runs four stages, whose first total is the
// point count times 2.5 times 4; source mode 1 ignores the options and runs
// one stage of the point count times 2.5.
TEST(TinBuildStages, TheSourceModeAndOptionsGiveTheStages) {
  const struct {
    const char* what;
    int mode;
    int stages;
    size_t ends;  // stage ends reported through OnProgress
  } cases[] = {
      {"contours, both refinements", TinSourceArcs, 4, 3},
      {"points, both options ignored", TinSourcePoints, 1, 0},
  };
  for (const auto& c : cases) {
    auto layer = HillLayer();
    for (const auto& [x, y, z] : {std::tuple{-150.0, 0.0, 15.0}, std::tuple{150.0, 10.0, 15.0}, std::tuple{0.0, 150.0, 15.0}}) {
      const _FPOINT p(x, y, z);
      layer->AddPoint(1, &p, -999);
    }
    RecordingProgress progress;
    OrvTin tin;
    ASSERT_EQ(tin.BuildFromLayer(layer.get(), c.mode, TinFlatCorrection | TinBreakLines, -1, &progress), 1) << c.what;
    ASSERT_GT(tin.GetTriangleCount(), 0) << c.what;
    ASSERT_EQ(progress.stageTotals.size(), static_cast<size_t>(c.stages)) << c.what;
    const int points = c.mode == TinSourceArcs ? 8 : 3;
    EXPECT_EQ(progress.stageTotals[0], static_cast<uint64_t>(points * 2.5 * c.stages) / 10) << c.what;
    EXPECT_EQ(progress.stageEnds.size(), c.ends) << c.what;
  }
}

// A build cancelled while its triangles are found leaves an empty TIN,
// still returns 1, and keeps the cancel as its reason.
TEST(TinBuildStages, ACancelWhileTriangulatingEmptiesTheTin) {
  auto layer = PointLayer(RandomPoints(PointSetKind::kUniform, 3000, 23));
  RecordingProgress watching;
  OrvTin tin;
  ASSERT_EQ(tin.BuildFromLayer(layer.get(), TinSourcePoints, 0, 0, &watching), 1);
  ASSERT_GT(tin.GetTriangleCount(), 0);
  EXPECT_GT(watching.reports, 0) << "the triangulation reports its progress";

  RecordingProgress cancelling(true);
  EXPECT_EQ(tin.BuildFromLayer(layer.get(), TinSourcePoints, 0, 0, &cancelling), 1);
  EXPECT_EQ(cancelling.reports, 1);
  EXPECT_EQ(tin.GetTriangleCount(), 0);
  EXPECT_EQ(tin.GetPointCount(), 0);
  EXPECT_EQ(tin.GetLastBuildError(), kTinErrCancelled);
  EXPECT_EQ(tin.GetErrorWord(), 0) << "the release at the end clears the word";
}

// Arcs of one vertex do not count towards the reservation, but their vertex
// is collected: three of them alone are too few; beside an arc of two
// vertices their points take part.
// An arc record of the one vertex.
void AddSingleVertexArc(OrvLayer& layer, const _FPOINT& p) {
  const int a = layer.AddArcBuffer(1, 1, 0, 0, -999);
  ASSERT_GT(a, 0);
  double* vertex = layer.GetArc(a, 1)->AP;
  vertex[0] = p.x, vertex[1] = p.y, vertex[2] = p.z;
}

TEST(TinBuildStages, ArcsOfOneVertexGiveTheirPointButDoNotCount) {
  const _FPOINT singles[] = {{0, 0, 1}, {100, 0, 2}, {50, 80, 3}};
  auto alone = PlaneLayer();
  for (const _FPOINT& p : singles) AddSingleVertexArc(*alone, p);
  OrvTin tin;
  EXPECT_EQ(tin.BuildFromLayer(alone.get(), TinSourceArcs, 0, 0, nullptr), 1);
  EXPECT_EQ(tin.GetTriangleCount(), 0);
  EXPECT_NE(tin.GetLastBuildError() & kTinErrTooFewPoints, 0) << tin.GetLastBuildError();

  auto mixed = PlaneLayer();
  const _FPOINT pair[] = {{0, 100, 4}, {100, 100, 5}};
  mixed->AddArc(pair, 2, 0, 0);
  for (const _FPOINT& p : singles) AddSingleVertexArc(*mixed, p);
  ASSERT_EQ(tin.BuildFromLayer(mixed.get(), TinSourceArcs, 0, 0, nullptr), 1);
  EXPECT_EQ(tin.GetPointCount(), 5);
  EXPECT_EQ(tin.GetTriangleCount(), 4) << "the square and the point inside it";
}

// A rhombus A(0,0) B(100,30) C(200,0) D(100,-30): the Delaunay diagonal is
// B-D. A break line B-D is an edge already and flips nothing; a break line
// A-C whose end A lost its point to a lower one at the same place is not
// found by its coordinates, is still scanned and is forced in.
TEST(TinBuildStages, BreakLinesThatAreEdgesOrLostTheirEnd) {
  const _FPOINT a(0, 0, 1), b(100, 30, 5), c(200, 0, 1), d(100, -30, 5);
  auto along = PlaneLayer();
  const _FPOINT bd[] = {b, d};
  along->AddArc(bd, 2, 0, 0);
  along->AddPoint(1, &a, -999);
  along->AddPoint(1, &c, -999);
  OrvTin plain, forced;
  ASSERT_EQ(plain.BuildFromLayer(along.get(), TinSourceBoth, 0, 0, nullptr), 1);
  ASSERT_EQ(forced.BuildFromLayer(along.get(), TinSourceBoth, TinBreakLines, 0, nullptr), 1);
  ASSERT_EQ(forced.GetTriangleCount(), 2);
  EXPECT_TRUE(TinHasEdge(forced, b, d));
  for (int i = 1; i <= 2; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(forced.GetTriangles()[i].P[k], plain.GetTriangles()[i].P[k]) << i;

  auto merged = PlaneLayer();
  const _FPOINT ac[] = {a, c};
  merged->AddArc(ac, 2, 0, 0);
  const _FPOINT lowerA(0, 0, 0.5);
  for (const _FPOINT* p : {&b, &d, &lowerA}) merged->AddPoint(1, p, -999);
  OrvTin tin;
  ASSERT_EQ(tin.BuildFromLayer(merged.get(), TinSourceBoth, TinBreakLines, 0, nullptr), 1);
  ASSERT_EQ(tin.GetPointCount(), 4);
  ASSERT_EQ(tin.FindPointXYZ(a), 0) << "the arc's end was merged away";
  EXPECT_TRUE(TinHasEdge(tin, a, c));
  EXPECT_FALSE(TinHasEdge(tin, b, d));
}

}  // namespace
