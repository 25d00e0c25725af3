// The management tool's road-network job without its windows: the choice of
// files, the archive entries it extracts, the merged network without
// expressways whose joined ends share nodes, and the saved ".nav" reopened.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "../support/basemap_road_files.h"
#include "../support/scoped_env.h"
#include "../support/test_scratch.h"
#include "app/kanri_road_network.h"
#include "attrdb/orv_db.h"
#include "layers/orv_layer.h"
#include "platform/plat_utf8.h"

namespace {

// The search for RdCL ignores case and covers the whole path, so c.xml is taken for its folder
// "rdclset". Archives are taken by their extension, also in any case, whatever their name; what
// they contain is sorted out later, entry by entry. The chosen order is kept.
TEST(KanriRoadNetwork, PathsAreChosenByNameAndArchivesStay) {
  const std::vector<std::u16string> chosen = {u"/data/a.xml", u"/data/b-RdCL.xml", u"/data/rdclset/c.xml",
                                              u"/data/d.ZIP", u"/data/e-RdEdg.xml"};
  EXPECT_EQ(KanriRoadPaths(chosen),
            (std::vector<std::u16string>{u"/data/b-RdCL.xml", u"/data/rdclset/c.xml", u"/data/d.ZIP"}));
  EXPECT_TRUE(KanriRoadPaths({u"/data/a.xml"}).empty());
}

// An entry needs RdCL in its name, in any case, and a path that stays below the folder it is
// extracted to. Parent steps with either kind of slash, a leading slash and a drive prefix are
// refused even when the name fits, and so is "RdCL/", which names a folder.
TEST(KanriRoadNetwork, ArchiveEntriesStayInsideTheirFolder) {
  const struct {
    const char16_t* name;
    bool taken;
  } cases[] = {{u"x-RdCL-1.xml", true},      {u"sub/x-rdcl-2.xml", true}, {u"x-RdEdg-1.xml", false},
               {u"../x-RdCL.xml", false},    {u"a/../../RdCL.xml", false}, {u"/etc/RdCL.xml", false},
               {u"C:RdCL.xml", false},        {u"a\\..\\RdCL.xml", false}, {u"RdCL/", false}};
  for (const auto& c : cases) EXPECT_EQ(KanriIsRoadEntry(c.name), c.taken) << plat::ToUtf8(c.name);
}

// The files are written once for the suite: the archive is made by python3.
class KanriRoadNetworkRun : public ::testing::Test {
 protected:
  // Builds the input files that the tests share and read. The result of WriteZip is kept in a
  // static, because SetUp checks it before each test.
  static void SetUpTestSuite() {
    files = new TestScratch;
    // Three files whose lines meet at (35.1, 139.1) and (35.2, 139.2).
    GmlWrite(files->Path("a-RdCL.xml"),
             RoadDocument("RdCL", {{"国道", {35.0, 139.0}, {35.1, 139.1}}, {"高速自動車国道等", {35.1, 139.1}, {35.3, 139.0}}},
                          "A"));
    GmlWrite(files->Path("b-RdCL.xml"),
             RoadDocument("RdCL",
                          {{"都道府県道", {35.1, 139.1}, {35.2, 139.2}}, {"都市高速道路", {35.2, 139.2}, {35.4, 139.4}}},
                          "B"));
    // Of the three entries one should be read: the second is no RdCL file, and the third would be
    // written outside the job's folder.
    zipped = WriteZip(files->Path("roads.zip"),
                      {{"x-RdCL-1.xml", RoadDocument("RdCL", {{"市区町村道", {35.2, 139.2}, {35.25, 139.3}}}, "Z")},
                       {"x-RdEdg-1.xml", RoadDocument("RdEdg", {{"国道", {36, 140}, {36.1, 140.1}}}, "E")},
                       {"../x-RdCL.xml", RoadDocument("RdCL", {{"不明", {37, 141}, {37.1, 141.1}}}, "V")}},
                      files->Path());
    // Cut off inside a tag, so that reading it must fail.
    GmlWrite(files->Path("broken-RdCL.xml"), "<Dataset><RdCL gml:id=");
  }
  static void TearDownTestSuite() {
    delete files;
    files = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(zipped);
    // The folder has to exist before TMPDIR names it. Pointing TMPDIR there lets a test see
    // whether the job leaves anything behind.
    std::filesystem::create_directories(scratch.Path("temp"));
    tmpdir = std::make_unique<ScopedEnv>("TMPDIR", scratch.Path("temp"));
  }
  static std::u16string File(const std::string& name) { return files->Wide(name); }

  static TestScratch* files;
  static bool zipped;
  TestScratch scratch;
  // Declared after scratch and therefore destroyed before it, so the variable is released while
  // the folder it names still exists.
  std::unique_ptr<ScopedEnv> tmpdir;
};
TestScratch* KanriRoadNetworkRun::files = nullptr;
bool KanriRoadNetworkRun::zipped = false;

TEST_F(KanriRoadNetworkRun, MergesFilesAndArchiveWithoutExpressways) {
  std::vector<int> told;
  // The callback gets the index of the path being worked on; the archive counts as one path,
  // whatever it holds.
  KanriRoadNetwork run = KanriBuildRoadNetwork(
      {File("a-RdCL.xml"), File("b-RdCL.xml"), File("roads.zip")},
      [&](int index) { told.push_back(index); });
  // The run hands back a bare pointer. Taking it over before the first check frees the layer even
  // when a check ends the test early.
  std::unique_ptr<OrvLayer> layer(run.layer);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(told, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(run.filesRead, 3) << "two files and the one centre-line entry";
  // Five lines are read, two from each file and one from the archive. One expressway in each file
  // goes, which leaves the three arcs counted below.
  EXPECT_EQ(run.arcsRemoved, 2);
  OrvDb* arcs = layer->GetKindDb(kOrvKindArc);
  ASSERT_EQ(arcs->GetFieldCount(), 2);
  EXPECT_EQ(std::u16string(arcs->GetFieldName(0)), u"道路分類");
  EXPECT_EQ(std::u16string(arcs->GetFieldName(1)), u"幅員区分");
  EXPECT_EQ(layer->GetCount(kOrvKindArc, 0), 3);
  // Nothing was written outside the job's folder, which is gone again.
  EXPECT_FALSE(std::filesystem::exists(files->Path("x-RdCL.xml")));
  EXPECT_TRUE(std::filesystem::is_empty(scratch.Path("temp")));

  // Saved and reopened: no road class 4 or 5, and the joined ends share nodes.
  int code = 0;
  ASSERT_EQ(layer->SaveFile(scratch.Wide("net.nav"), &code, nullptr), 1) << code;
  OrvLayer reopened;
  ASSERT_EQ(reopened.OpenFile(scratch.Wide("net.nav"), &code, nullptr), 1) << code;
  const RoadNetworkSummary network = SummariseRoadNetwork(reopened);
  // A multiset, so an arc merged in twice would show. The three lines form a chain from (35.0,
  // 139.0) through (35.1, 139.1) and (35.2, 139.2) to (35.25, 139.3), crossing from file to file
  // at both inner points.
  EXPECT_EQ(network.classes, (std::multiset<int>{1, 2, 3}));
  EXPECT_TRUE(network.endsShareNodes) << "the lines of the files meet on shared nodes";
}

// Of the road classes only the two expressway classes are left out.
TEST_F(KanriRoadNetworkRun, OtherAndUnknownRoadsStay) {
  GmlWrite(scratch.Path("c-RdCL.xml"),
           RoadDocument("RdCL",
                        {{"その他", {35.0, 139.0}, {35.1, 139.1}},
                         {"不明", {35.1, 139.1}, {35.2, 139.2}},
                         {"高速自動車国道等", {35.2, 139.2}, {35.3, 139.3}},
                         {"都市高速道路", {35.3, 139.3}, {35.4, 139.4}}},
                        "C"));
  // An empty callback is accepted when no progress is wanted.
  KanriRoadNetwork run = KanriBuildRoadNetwork({scratch.Wide("c-RdCL.xml")}, {});
  std::unique_ptr<OrvLayer> layer(run.layer);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(run.arcsRemoved, 2);
  EXPECT_EQ(SummariseRoadNetwork(*layer).classes, (std::multiset<int>{8, 9}));
}

// A broken and a missing file together are no hard failure: the run comes back with a null layer
// and a count of 0, so callers must test the layer before using it.
TEST_F(KanriRoadNetworkRun, NothingReadGivesNoLayer) {
  KanriRoadNetwork run = KanriBuildRoadNetwork({File("broken-RdCL.xml"), File("missing-RdCL.xml")}, {});
  EXPECT_EQ(run.layer, nullptr);
  EXPECT_EQ(run.filesRead, 0);
  // A broken file among good ones is skipped.
  KanriRoadNetwork mixed = KanriBuildRoadNetwork({File("broken-RdCL.xml"), File("a-RdCL.xml")}, {});
  std::unique_ptr<OrvLayer> layer(mixed.layer);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(mixed.filesRead, 1);
}

}  // namespace
