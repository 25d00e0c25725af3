// Point-cloud index and point files: the cases a python3 script writes from
// the format's layout tables (good, damaged, cut and fuzzed files) load with
// the results the format gives, and the tree writer's files read back equal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../support/replay_cases.h"
#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "platform/plat_utf8.h"
#include "point_cloud_fuzz_target.h"
#include "point_cloud_index_writer.h"
#include "project/orv_wclp.h"
#include "project/orv_wclp_point_store.h"

namespace {

const double kCloudEverything[4] = {-1e300, -1e300, 1e300, 1e300};

// Points and the red sum a rectangle over the whole cloud delivers.
int64_t AllCloudPoints(OrvWClp& layer, int64_t* red) {
  std::vector<OrvWClp::Vertex> vertices;
  std::vector<OrvWClp::Colour> colours;
  OrvWClp::Rect all{kCloudEverything[0], kCloudEverything[1], kCloudEverything[2], kCloudEverything[3]};
  const int64_t n = layer.QueryRect(layer.GetMainRoot(), all, &vertices, &colours, 1);
  *red = 0;
  for (const auto& c : colours) *red += static_cast<int64_t>(c.red * 255.0f + 0.5f);
  EXPECT_EQ(vertices.size(), static_cast<size_t>(n));
  return n;
}

}  // namespace

TEST(PointCloudFiles, TheScriptWrittenCasesLoadAsTheFormatSays) {
  TestScratch scratch;
  const std::string script = std::string(VELUNOR_SOURCE_DIR) + "/tests/project/point_cloud_files.py";
  ASSERT_EQ(std::system(("/usr/bin/python3 '" + script + "' '" + scratch.Path() + "'").c_str()), 0);
  std::ifstream manifest(scratch.Path("cases.txt"));
  std::string line;
  int cases = 0;
  while (std::getline(manifest, line)) {
    if (line.empty()) continue;
    std::istringstream words(line);
    std::string name, expected, fact;
    words >> name >> expected;
    SCOPED_TRACE(line);
    ++cases;
    OrvWClp layer;
    const int result = layer.LoadIndex(scratch.Wide(name), 0);
    if (expected == "any") {
      EXPECT_TRUE(result == 1 || result == 0 || result == -1);
      // Whatever loaded answers its queries without reading outside the store.
      if (result == 1) {
        int64_t red = 0;
        if (layer.GetMainRoot()) AllCloudPoints(layer, &red);
        QyTransform3D::Matrix4 view;
        for (int root = 0; root <= layer.GetSubCloudCount(); ++root) layer.Query(view, root, nullptr, nullptr, 1);
      }
      continue;
    }
    ASSERT_EQ(result, std::stoi(expected));
    EXPECT_EQ(layer.IsIndexLoaded(), result == 1 ? 1 : 0);
    if (result == 1) {
      EXPECT_EQ(layer.GetPathName(), scratch.Wide(name));
    }
    if (result != 1) {
      EXPECT_EQ(layer.GetPointStore(), nullptr);
    }
    while (words >> fact) {
      const std::string key = fact.substr(0, fact.find('='));
      const std::string value = fact.substr(fact.find('=') + 1);
      if (key == "main") {
        EXPECT_EQ(layer.GetMainRoot() != nullptr, value == "1");
      }
      if (key == "subs") {
        EXPECT_EQ(layer.GetSubCloudCount(), std::stoi(value));
      }
      if (key == "title") {
        EXPECT_EQ(layer.GetTitle(), plat::FromUtf8(value));
      }
      if (key == "type") {
        EXPECT_EQ(layer.GetBlock().Type, std::stoi(value));
      }
      if (key == "points" || key == "red") {
        int64_t red = 0;
        const int64_t n = AllCloudPoints(layer, &red);
        EXPECT_EQ(key == "points" ? n : red, std::stoll(value));
      }
      if (key == "roots") {
        ASSERT_GT(layer.GetSubCloudCount(), 0);
        const OrvWClp::RootNode* root = layer.GetSubCloud(0);
        std::ostringstream text;
        text << root->rootValue << ',' << root->rootRealValue << ',' << root->rootFlagValue;
        EXPECT_EQ(text.str(), value);
        EXPECT_EQ(layer.GetMainRoot()->rootRealValue, 0.0);
        EXPECT_EQ(layer.GetMainRoot()->rootFlagValue, 1);
      }
      if (key == "bounds") {
        std::ostringstream text;
        for (int i = 0; i < 6; ++i) text << (i ? "," : "") << layer.GetCloudBounds()[i];
        EXPECT_EQ(text.str(), value);
        EXPECT_EQ(layer.GetMainRoot()->rootValue, 77);
      }
    }
  }
  EXPECT_GT(cases, 30);
}

TEST(PointCloudFiles, ThePointFileIsTheIndexFileNameWithCpsAppended) {
  EXPECT_EQ(OrvWClp::PointPathOf(u"/data/a.bin"), u"/data/a.bin.cps");
  EXPECT_EQ(OrvWClp::PointPathOf(u"/data/site.pcl"), u"/data/site.pcl.cps");
  OrvWClp layer;
  EXPECT_EQ(layer.GetBlock().Type, 1);
  EXPECT_EQ(layer.GetBlock().JGD, 1);
  EXPECT_EQ(layer.LoadIndex(u"", 0), -1);
}

namespace {

void ExpectSameCloudTree(const OrvWClp::Node* a, const OrvWClp::Node* b) {
  ASSERT_EQ(a->GetLevel(), b->GetLevel());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(a->GetBounds()[i], b->GetBounds()[i]) << i;
  ASSERT_EQ(a->HasChildren(), b->HasChildren());
  ASSERT_EQ(a->GetCount(), b->GetCount());
  if (a->HasChildren()) {
    for (int i = 0; i < 4; ++i) ExpectSameCloudTree(a->GetChild(i), b->GetChild(i));
    return;
  }
  const std::vector<OrvWClp::Point> pa = a->ReadPoints(), pb = b->ReadPoints();
  ASSERT_EQ(pa.size(), pb.size());
  if (!pa.empty()) {
    EXPECT_EQ(std::memcmp(pa.data(), pb.data(), pa.size() * sizeof(OrvWClp::Point)), 0);
  }
}

}  // namespace

// A tree built by insertion (splits down to level 8 in a crowded corner)
// is written by the tree writer and loaded back node for node, point for
// point; the writer reports its progress.
TEST(PointCloudFiles, TheTreeWriterFilesReadBackEqual) {
  TestScratch scratch;
  OrvWClp source;
  source.MakeEmptyPointStore();
  const double bounds[6] = {1000, 2000, 1256, 2256, 0, 0};
  source.MakeMainRoot(bounds);
  std::mt19937 random(5);
  std::uniform_real_distribution<double> spread(0, 256), corner(0, 1.5), height(-5, 40);
  std::vector<OrvWClp::Point> points;
  for (int i = 0; i < 30000; ++i) {
    OrvWClp::Point p;
    const bool crowded = i % 3 == 0;
    p.x = 1000 + (crowded ? corner(random) : spread(random));
    p.y = 2000 + (crowded ? corner(random) : spread(random));
    p.z = height(random);
    p.red = static_cast<uint8_t>(i);
    p.green = static_cast<uint8_t>(i >> 8);
    p.blue = 200;
    p.carried[0] = 0x5A;
    p.carriedTail[2] = 0xA5;
    points.push_back(p);
  }
  ASSERT_EQ(source.AddPoints(points), 1);
  EXPECT_TRUE(points.empty());
  std::vector<std::pair<int64_t, int64_t>> reports;
  source.SetWriteProgress(
      [&](int64_t written, int64_t toWrite) {
        reports.emplace_back(written, toWrite);
        return 0;
      },
      30000);
  CoordInfo crs;
  crs.Block().Type = 2;
  crs.Recompute();
  ASSERT_EQ(project_test::WritePointCloudFiles(scratch.Wide("tree.pcl"), u"書いた木", bounds,
                                               source.GetMainRoot(), &crs),
            1);
  EXPECT_EQ(source.GetPointsWritten(), 30000);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().second, 30000);
  for (size_t i = 1; i < reports.size(); ++i) EXPECT_GT(reports[i].first, reports[i - 1].first);

  OrvWClp copy;
  ASSERT_EQ(copy.LoadIndex(scratch.Wide("tree.pcl"), 0), 1);
  EXPECT_EQ(copy.GetTitle(), u"書いた木");
  EXPECT_EQ(copy.GetBlock().Type, 2);
  ExpectSameCloudTree(source.GetMainRoot(), copy.GetMainRoot());
  // The crowded corner went down to the deepest level.
  const OrvWClp::Node* node = copy.GetMainRoot();
  while (node->HasChildren()) node = node->GetChild(0);
  EXPECT_EQ(node->GetLevel(), OrvWClp::Node::kMaxLevel);
  // The point file holds the points and nothing else.
  EXPECT_EQ(copy.GetPointStore()->Size(), 30000u * 32u);
  int64_t red = 0;
  EXPECT_EQ(AllCloudPoints(copy, &red), 30000);
}

// The point store of a loaded layer is the file mapped privately: writes
// (here by insertion) change the copy in memory, never the file.
TEST(PointCloudFiles, InsertionsNeverReachThePointFile) {
  TestScratch scratch;
  OrvWClp source;
  source.MakeEmptyPointStore();
  const double bounds[6] = {0, 0, 10, 10, 0, 0};
  source.MakeMainRoot(bounds);
  std::vector<OrvWClp::Point> points(50);
  for (int i = 0; i < 50; ++i) points[static_cast<size_t>(i)].x = points[static_cast<size_t>(i)].y = i * 0.2;
  source.AddPoints(points);
  ASSERT_EQ(project_test::WritePointCloudFiles(scratch.Wide("c.pcl"), u"", bounds, source.GetMainRoot()), 1);
  const std::string before = TestScratch::ReadFile(scratch.Path("c.pcl.cps"));
  OrvWClp layer;
  ASSERT_EQ(layer.LoadIndex(scratch.Wide("c.pcl"), 0), 1);
  OrvWClp::Point p;
  p.x = p.y = 5;
  p.z = 99;
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(layer.AddPoint(p), 1);
  int64_t red = 0;
  EXPECT_EQ(AllCloudPoints(layer, &red), 2050);
  EXPECT_EQ(TestScratch::ReadFile(scratch.Path("c.pcl.cps")), before);
}

// Inputs the point-cloud fuzzer keeps load without a fault (the sanitizer
// build shows any); the seeds, made from the script's cases, load whole.
TEST(PointCloudFuzzCases, ReplaysTheFuzzerCases) {
  TestScratch scratch;
  const std::filesystem::path folder = std::filesystem::path(VELUNOR_TEST_DATA_DIR) / "point_cloud_cases";
  const int files = ReplayCases(folder, [&](const uint8_t* data, size_t size) {
    const int result = project_test::RunPointCloudLoad(data, size, scratch.Path());
    EXPECT_TRUE(result == 1 || result == 0 || result == -1);
  });
  EXPECT_GE(files, 4);
  const std::string seed = TestScratch::ReadFile((folder / "seed-main").string());
  EXPECT_EQ(project_test::RunPointCloudLoad(reinterpret_cast<const uint8_t*>(seed.data()), seed.size(), scratch.Path()), 1);
}
