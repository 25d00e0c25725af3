/*
 * Builds small survey projects in a scratch folder, merges them through CPrjMrgDlg, then opens the
 * saved output and compares records, attachments, sketches and background images with expected
 * values. MakeCopy writes the input copies; a recording host plays the user, giving the password
 * and the yes or no answer and gathering messages and questions. OnOK returns 1 for a saved merge
 * and 0 for a refused or stopped one. Some tests call a single step of the merge directly, and the
 * last drives a run through its window. The sketch codec and the settings store outlive a test, so
 * tests that set them restore or reset them.
 */
#include "tools/merge_project.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <map>
#include <tuple>
#include <fstream>
#include <filesystem>

#include "foundation/qy_profile_values.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_fs.h"
#include "platform/plat_wformat.h"
#include "project/orv_sketch_codec.h"
#include "raster/orv_wai.h"
#include "project_def_fixture.h"
#include "render/symbology/render_params.h"
#include "shapes/zq_shape.h"
#include "tools/gui/project_def_window.h"
#include "tools/project_def_host.h"

using project_def_fixture::MakeSystemProject;

namespace {

using MergeHost = project_def_fixture::RecordingHost;

// One surveyed point to be written by MakeCopy. The uid and branch form the UID text, where branch
// 0 leaves the bare number: 101 with 0 is "101", 100 with 3 is "100-3". The merge may change the
// branch, so the note is what identifies a record afterwards and has to be unique within a test.
struct Record {
  int64_t uid;
  int branch;
  const char16_t* note;
  bool photo;  // an attachment folder with a photo
  bool deleted = false;  // deleted in this copy after it was surveyed
};

// A surveyed copy of the project "site" in its own folder.
std::u16string MakeCopy(OrvMgr& system, const TestScratch& scratch, const std::string& folder,
                        const std::vector<Record>& records, const char16_t* password = nullptr,
                        bool extras = false,
                        const std::vector<std::vector<const char16_t*>>& sketches = {}) {
  std::u16string messages;
  const std::string def = scratch.Write("def.txt", "レイヤー名,護岸\n文字入力項目,備考\nメモ\n");
  std::unique_ptr<OrvMgr> project(project_def::ParseDefinition(system, plat::FromUtf8(def), u"0", 9, messages));
  // Without the Survey layer the definition's own layer is the only one left, which is what lets
  // the first test expect exactly one layer in the merged project.
  project->RemoveLayer(static_cast<uint32_t>(project->FindLayer(u"Survey")->GetObjectId()), 0, 1);
  project->SetTitle(u"site");
  OrvLayer* bank = project->FindLayer(u"護岸");
  OrvDb* points = bank->GetKindDb(kOrvKindPoint);
  const int note = points->FindField(u"@メモ");
  for (const Record& r : records) {
    const _FPOINT at(static_cast<double>(r.uid), 10.0);
    // AddPoint returns the number of the new point, counted from 1, and the table is grown to that
    // number before its cells are set. Point and table row must keep the same number, since the
    // tests later read the row of a point by it.
    const int n = bank->AddPoint(1, &at, 0);
    points->SetRecordCount(n);
    // Columns 0, 1 and 2 hold the uid, the branch and the UID text. The note column is looked up
    // by name because its place depends on the definition.
    points->SetCellInt64(0, n, r.uid);
    points->SetCellInt(1, n, r.branch);
    points->SetCellParsed(2, n, SurveyUidText(r.uid, r.branch).c_str(), 0);
    points->SetCellParsed(note, n, r.note, 0);
    // The photo's content is the record's note, so a file found in the output tells which copy it
    // came from even after its folder was renamed. The folder lies beside the project file under
    // the project's title, the layer and the UID text.
    if (r.photo)
      scratch.Write(folder + "/site/護岸/" + plat::ToUtf8(SurveyUidText(r.uid, r.branch)) + "/photo.jpg",
                    plat::ToUtf8(r.note));
    // Deleting comes after the photo is written, so the deleted record leaves its attachment
    // folder behind in the copy.
    if (r.deleted) bank->DeletePoint(n);
  }
  // Two things that only one copy has: the "@GPS" layer, which the merge leaves out, and a table,
  // which it takes over.
  if (extras) {
    auto* gps = new OrvLayer;
    gps->SetTitle(u"@GPS");
    project->AddLayer(gps);
    auto* table = new OrvDb;
    table->SetTitle(u"OnlyHere");
    project->AddDb(table);
  }
  for (const auto& names : sketches) {
    auto* sketch = new ZQShape();
    for (const char16_t* name : names) {
      auto point = std::make_unique<ZQShape::ZQPoint>();
      point->Name = name;
      point->Position = {139.5, 35.5, 0};
      sketch->AddElement(std::move(point));
    }
    project->AddZQShape(sketch);
  }
  if (password) project->SetPassword(password, 0);
  // A copy with a password is saved as ".orvs", one without as ".orv"; the merge is given
  // whichever path is returned here.
  const std::u16string path = scratch.Wide(folder + (password ? "/site.orvs" : "/site.orv"));
  int code = 0;
  // A fatal assertion cannot be used in a function that returns a value, so a failed save is only
  // recorded and the path is returned all the same.
  EXPECT_TRUE(project->SaveFile(path, &code, nullptr));
  return path;
}

TEST(MergeProject, JoinsThreeCopiesWithBranchesAndAttachments) {
  TestScratch scratch;
  auto system = MakeSystemProject();
  CPrjMrgDlg tool;
  tool.projectPaths = {
      MakeCopy(*system, scratch, "a", {{100, 0, u"a100", true}, {101, 0, u"a101", true}}),
      MakeCopy(*system, scratch, "b", {{100, 0, u"b100", true}, {102, 2, u"b102", false}}, u"field"),
      MakeCopy(*system, scratch, "c", {{100, 3, u"c100", true}, {103, 0, u"c103", true}}, u"field", true),
  };
  tool.outPath = scratch.Wide("out/merged.orv");
  // Where record 101's folder should go, a file: that copy fails.
  scratch.Write("out/merged/護岸/101", "in the way");
  MergeHost host;
  host.password = u"field";
  // The blocked folder of record 101 does not fail the run: the result is still 1, and the failure
  // appears only in the text shown at the end.
  ASSERT_EQ(tool.OnOK(host), 1);
  EXPECT_EQ(host.passwordsAsked, 1) << "the password typed once serves the third copy too";
  EXPECT_NE(host.informed.find(u" に保存しました"), std::u16string::npos) << plat::ToUtf8(host.informed);
  EXPECT_NE(host.informed.find(u"コピーできません"), std::u16string::npos) << plat::ToUtf8(host.informed);
  EXPECT_NE(host.informed.find(u"101/ コピーできません"), std::u16string::npos) << plat::ToUtf8(host.informed);

  OrvMgr merged(1);
  int code = 0;
  ASSERT_TRUE(merged.OpenFile(tool.outPath, &code, nullptr));
  // The title comes from the output file's name, not from the copies, which are all titled "site".
  EXPECT_EQ(merged.GetTitle(), u"merged");
  EXPECT_FALSE(merged.FindLayer(u"@GPS"));
  EXPECT_TRUE(merged.FindDb(u"OnlyHere"));
  OrvLayer* bank = merged.FindLayer(u"護岸");
  ASSERT_TRUE(bank);
  EXPECT_EQ(merged.GetLayerCount(), 1) << "one survey layer holding all records";
  OrvDb* points = bank->GetKindDb(kOrvKindPoint);
  EXPECT_EQ(points->FindField(u"UIDDir"), -1);
  // Record by record: note -> UID text after the branch rules.
  std::map<std::u16string, std::u16string> uidOf;
  for (int n = 1; n <= bank->GetCount(kOrvKindPoint, 1); ++n)
    if (bank->IsValidObject(kOrvKindPoint, n, 0)) uidOf[points->CellText(points->FindField(u"@メモ"), n)] = points->CellText(2, n);
  // Uid 100 occurs with branches 0, 0 and 3. The record from c keeps its 3, and those from a and b
  // get the next numbers above the highest, 4 and 5. Uid 102 occurs once, so its branch 2 is
  // dropped and the text becomes "102".
  const std::map<std::u16string, std::u16string> expected = {
      {u"a100", u"100-4"}, {u"b100", u"100-5"}, {u"c100", u"100-3"},
      {u"a101", u"101"},   {u"b102", u"102"},   {u"c103", u"103"}};
  EXPECT_EQ(uidOf, expected);
  // Attachments followed their records.
  const struct {
    // Record 101 is not listed because its folder was blocked, and 102 because it never had a
    // photo. The others must be found under the new UID text, so the folders have to be renamed in
    // step with the branches.
    const char* folder;
    const char* content;
  } photos[] = {{"100-4", "a100"}, {"100-5", "b100"}, {"100-3", "c100"}, {"103", "c103"}};
  for (const auto& p : photos)
    EXPECT_EQ(TestScratch::ReadFile(scratch.Path(std::string("out/merged/護岸/") + p.folder + "/photo.jpg")), p.content)
        << p.folder;
}

// New, changed and deleted records in three copies, one of them with an
// attachment folder that cannot be read (a link to a folder that is gone):
// deleted records and their folders stay out, every other record and photo
// comes in, and the unreadable folder is reported by name.
TEST(MergeProject, DeletedRecordsStayOutAndAnUnreadableAttachmentFolderIsReported) {
  TestScratch scratch;
  auto system = MakeSystemProject();
  CPrjMrgDlg tool;
  tool.projectPaths = {
      MakeCopy(*system, scratch, "a", {{200, 0, u"a200", true}, {201, 0, u"a201", true}}),
      MakeCopy(*system, scratch, "b", {{200, 0, u"b200 changed", true}, {201, 0, u"b201 deleted", true, true},
                                      {202, 0, u"b202 new", true}}),
      MakeCopy(*system, scratch, "c", {{200, 0, u"c200", false}, {203, 0, u"c203 new", true}}),
  };
  const std::string unreadable = scratch.Path("c/site/護岸/203");
  std::filesystem::remove_all(unreadable);
  // The link takes the place of the real folder, so the name is still there for the merge to find
  // but leads nowhere. The message must name this path in the copy, not the link's target.
  std::filesystem::create_directory_symlink(scratch.Path("c/gone"), unreadable);
  tool.outPath = scratch.Wide("out/merged.orv");
  MergeHost host;
  ASSERT_EQ(tool.OnOK(host), 1);
  EXPECT_NE(host.informed.find(plat::FromUtf8(unreadable)), std::u16string::npos) << plat::ToUtf8(host.informed);
  EXPECT_NE(host.informed.find(u"コピーできません"), std::u16string::npos) << plat::ToUtf8(host.informed);

  OrvMgr merged(1);
  int code = 0;
  ASSERT_TRUE(merged.OpenFile(tool.outPath, &code, nullptr)) << code;
  OrvLayer* bank = merged.FindLayer(u"護岸");
  ASSERT_TRUE(bank);
  OrvDb* points = bank->GetKindDb(kOrvKindPoint);
  std::map<std::u16string, std::u16string> uidOf;
  for (int n = 1; n <= bank->GetCount(kOrvKindPoint, 1); ++n)
    if (bank->IsValidObject(kOrvKindPoint, n, 0)) uidOf[points->CellText(points->FindField(u"@メモ"), n)] = points->CellText(2, n);
  // The three records of uid 200 all start at branch 0 and are numbered 1, 2, 3 in the order of
  // the copies. The deleted b201 does not count as a second holder of uid 201, so a201 stays
  // without a branch. Record c203 comes in although its folder could not be read.
  const std::map<std::u16string, std::u16string> expected = {{u"a200", u"200-1"},  {u"b200 changed", u"200-2"},
                                                             {u"c200", u"200-3"},  {u"a201", u"201"},
                                                             {u"b202 new", u"202"}, {u"c203 new", u"203"}};
  EXPECT_EQ(uidOf, expected);
  // File by file: each live record's photo under its new UID, nothing of
  // the deleted record or of the unreadable folder.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.Path("out/merged/護岸")))
    if (entry.is_regular_file())
      files[std::filesystem::relative(entry.path(), scratch.Path("out/merged/護岸")).string()] =
          TestScratch::ReadFile(entry.path().string());
  const std::map<std::string, std::string> expectedFiles = {
      {"200-1/photo.jpg", "a200"}, {"200-2/photo.jpg", "b200 changed"}, {"201/photo.jpg", "a201"},
      {"202/photo.jpg", "b202 new"}};
  EXPECT_EQ(files, expectedFiles);
}

// Joins the element names in stored order, each followed by a semicolon, so one comparison checks
// content and order together. Elements count from 1.
std::u16string SketchNames(const ZQShape& sketch) {
  std::u16string names;
  for (int n = 1; n <= sketch.GetCount(); ++n) names += sketch.GetElement(n)->Name + u";";
  return names;
}

// A memo-sketch file of one point, as the sketch's KML writer lays it out.
std::string MemoKml(const std::string& name) {
  // The name goes into the XML unescaped, so it must not hold markup characters. The placemark
  // reaches its icon through the style id, which is how "pin.png" ends up as the point's Url.
  // Coordinates are longitude first, as KML has them.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>"
         "<Style id=\"ZQ_TEXT1\"><IconStyle><scale>1.0</scale><Icon><href>pin.png</href></Icon></IconStyle></Style>"
         "<Folder><name>ZQ_SYMBOL0</name><Placemark><name>" + name +
         "</name><styleUrl>#ZQ_TEXT1</styleUrl><Point><coordinates>139.5,35.5</coordinates></Point></Placemark>"
         "</Folder></Document></kml>\r\n";
}

// Each copy's first sketch is its memo file beside it (empty without one);
// its other sketches come from the project file. The merged project's first
// sketch holds the live elements of all of them.
TEST(MergeProject, TheCopiesSketchesJoinInTheFirstSketch) {
  // Setting a codec returns the one before it, so this first call with an empty codec serves to
  // fetch the current one. The real codec must be set before the copies are made, because their
  // sketches are saved into the project files; the old one is put back at the end.
  const OrvSketchCodec before = OrvSetSketchCodec(OrvSketchCodec{});
  OrvSetSketchCodec(ZQProjectSketchCodec());
  TestScratch scratch;
  auto system = MakeSystemProject();
  CPrjMrgDlg tool;
  tool.projectPaths = {
      MakeCopy(*system, scratch, "a", {{100, 0, u"a", true}}),
      MakeCopy(*system, scratch, "b", {{101, 0, u"b", true}}, nullptr, false, {{u"b-stored"}, {u"b2"}}),
      MakeCopy(*system, scratch, "c", {{102, 0, u"c", true}}, nullptr, false, {{u"c-stored"}}),
  };
  // The memo file is found by the project's name: "site.orv" goes with "site_shp.kml" in the same
  // folder. Copy c gets none on purpose.
  scratch.Write("a/site_shp.kml", MemoKml("a1"));
  scratch.Write("b/site_shp.kml", MemoKml("b1"));
  tool.outPath = scratch.Wide("out/merged.orv");
  MergeHost host;
  ASSERT_EQ(tool.OnOK(host), 1) << plat::ToUtf8(host.informed);

  OrvMgr merged(1);
  int code = 0;
  ASSERT_TRUE(merged.OpenFile(tool.outPath, &code, nullptr)) << code;
  ASSERT_EQ(merged.GetZQShapeCount(), 1);
  const ZQShape* first = ZQGetProjectShape(merged, 0);
  ASSERT_TRUE(first);
  // b's last sketch collected its first (the memo); a's memo sketch took
  // both; c's stored sketch gave way to its missing memo file.
  EXPECT_EQ(SketchNames(*first), u"a1;b2;b1;");
  EXPECT_EQ(static_cast<const ZQShape::ZQPoint*>(first->GetElement(1))->Url, u"pin.png");
  OrvSetSketchCodec(before);
}

TEST(MergeProject, AProjectWithoutSketchGetsTheMemoSketch) {
  const OrvSketchCodec before = OrvSetSketchCodec(OrvSketchCodec{});
  OrvSetSketchCodec(ZQProjectSketchCodec());
  {
    // The inner block destroys the project and its sketch before the codec is put back.
    TestScratch scratch;
    OrvMgr project;
    auto* icons = new RenderParams;
    icons->SetTitle(u"@Velunor");
    // The parameter set is added before PrepareMemoSketch, since the new sketch must refer to it
    // by its object id.
    project.AddRenderParams(icons);
    scratch.Write("p_shp.kml", MemoKml("m"));
    CPrjMrgDlg::PrepareMemoSketch(project, scratch.Wide("p.orv"));
    const ZQShape* sketch = ZQGetProjectShape(project, 0);
    ASSERT_TRUE(sketch);
    EXPECT_EQ(sketch->GetTitle(), u"メモ作図情報");
    EXPECT_EQ(sketch->GetStatus(), 1);
    EXPECT_EQ(sketch->GetIconStoreId(), icons->GetObjectId());
    EXPECT_EQ(SketchNames(*sketch), u"m;");
  }
  OrvSetSketchCodec(before);
}

// One host serves all three calls and its text grows, so the expected string is the three messages
// run together. The files named do not exist, and no message speaks of that: the missing output
// path ends the third call first.
TEST(MergeProject, RefusesTooFewProjectsOrNoOutput) {
  MergeHost host;
  CPrjMrgDlg tool;
  tool.projectPaths.clear();
  tool.outPath.clear();
  EXPECT_EQ(tool.OnOK(host), 0);
  tool.projectPaths = {u"a.orv"};
  EXPECT_EQ(tool.OnOK(host), 0);
  tool.projectPaths = {u"a.orv", u"b.orv"};
  EXPECT_EQ(tool.OnOK(host), 0);
  EXPECT_EQ(host.informed, u"統合するプロジェクトファイルの指定がありません統合するプロジェクトファイルの指定が１つしかありません"
                           u"保存先プロジェクトファイルのパス指定がありません");
}

// Records of one uid are renumbered as a group. A lone record loses its branch, so 5 becomes 0. In
// a group the first holder of a branch keeps it, and zeros and repeats get the next number above
// the highest: 2, 2 becomes 2, 3 and 3, 0 becomes 3, 4.
TEST(MergeProject, BranchRules) {
  struct Case {
    std::vector<int> branches, expected;
  } cases[] = {{{0, 0}, {1, 2}}, {{3, 0}, {3, 4}}, {{2, 2}, {2, 3}}, {{5}, {0}}};
  for (const Case& c : cases) {
    OrvMgr project(1);
    auto system = MakeSystemProject();
    OrvLayer* layer = system->FindLayer(u"Survey")->Dup(0);
    layer->SetTitle(u"S");
    layer->SetParamInt(u"@SurveyLayer", 1);
    project.AddLayer(layer);
    OrvDb* points = layer->GetKindDb(kOrvKindPoint);
    for (const int branch : c.branches) {
      const _FPOINT at(1, 1);
      const int n = layer->AddPoint(1, &at, 0);
      points->SetRecordCount(n);
      // The same uid for every record makes them one group.
      points->SetCellInt64(0, n, 15);
      points->SetCellInt(1, n, branch);
    }
    std::u16string log;
    // The output folder does not exist, so there are no attachment folders to rename; that is no
    // error and the log stays empty.
    CPrjMrgDlg::RenumberSurveyRecords(project, u"/nowhere/out.orv", log);
    for (size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_EQ(points->GetCellInt(1, static_cast<int32_t>(i) + 1, 0), c.expected[i]) << i;
    EXPECT_EQ(log, u"");
  }
}

}  // namespace

TEST(MergeProject, RecordFoldersStayInsideTheLayersFolder) {
  struct Case {
    const char16_t* uid;
    const char16_t* folder;
  };
  // Slashes, backslashes and the colon are removed from the UID text, so it stays a single folder
  // name: "a/../../b" loses three slashes and becomes "a....b". Dots are kept, so ".." alone would
  // still mean the parent folder; it gives an empty result, as does an empty text.
  const Case cases[] = {
      {u"1001-2", u"/site/Field 7/Survey/1001-2/"},
      {u"a/../../b", u"/site/Field 7/Survey/a....b/"},
      {u"..\\..\\x", u"/site/Field 7/Survey/....x/"},
      {u"C:\\x", u"/site/Field 7/Survey/Cx/"},
      {u"..", u""},
      {u"", u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SurveyRecordFolder(u"/site/a.orv", u"Field 7", u"Survey", c.uid), c.folder)
        << plat::ToUtf8(c.uid);
}

namespace {

// Asks to stop at one step of the run and answers the confirmation.
class StoppingHost : public project_def_fixture::RecordingHost {
 public:
  // Returns true to ask for a stop, at the step stopAt only and until the request is withdrawn.
  // The step is noted before the answer, so the list also holds the one at which the stop was
  // asked.
  bool Progress(long long done, long long) override {
    steps.push_back(done);
    return done == stopAt && !cleared;
  }
  // Called when the user answers No; from then on Progress lets the run go on.
  void ClearCancel() override { cleared = true; }
  long long stopAt = 1;
  bool cleared = false;
  std::vector<long long> steps;
};

TEST(MergeProject, AStopIsConfirmedBeforeTheRunEnds) {
  struct Case {
    bool stop;  // the answer to "処理を中止しますか？"
    int result;
    bool saved;
  };
  // The stop is asked at step 1, when the first project has been dealt with and the second has
  // not. Yes ends the run with 0 and no output file, while No lets it finish as if nothing had
  // been asked.
  const Case cases[] = {{false, 1, true}, {true, 0, false}};
  for (const Case& c : cases) {
    TestScratch scratch;
    auto system = MakeSystemProject();
    CPrjMrgDlg tool;
    tool.projectPaths = {MakeCopy(*system, scratch, "a", {{1, 0, u"a1", true}}),
                         MakeCopy(*system, scratch, "b", {{2, 0, u"b2", true}})};
    tool.outPath = scratch.Wide("out/merged.orv");
    StoppingHost host;
    host.yes = c.stop;
    EXPECT_EQ(tool.OnOK(host), c.result) << c.stop;
    // The text must match exactly, so a second question in the same run would fail here.
    EXPECT_EQ(host.questions, u"処理を中止しますか？");
    EXPECT_EQ(host.cleared, !c.stop) << "answering No withdraws the request";
    EXPECT_EQ(host.steps, (std::vector<long long>{0, 1})) << "one step before each project";
    EXPECT_EQ(TestScratch::Exists(scratch.Path("out/merged.orv")), c.saved);
    if (c.stop) {
      EXPECT_EQ(host.informed, u"") << "a stopped run shows no log";
    } else {
      EXPECT_NE(host.informed.find(u" に保存しました"), std::u16string::npos);
    }
  }
}

TEST(MergeProject, BackgroundImagePathsBecomeAbsoluteAgainstTheirProject) {
  struct Case {
    const char16_t* image;
    const char16_t* expected;
  };
  // A relative path is joined to the project's folder and its ".." steps are resolved. An absolute
  // path stays as it is, and an empty one stays empty, so that a layer without an image does not
  // end up pointing at the folder.
  const Case cases[] = {
      {u"img/base.tif", u"/field/a/img/base.tif"},
      {u"../shared/base.tif", u"/field/shared/base.tif"},
      {u"/srv/maps/base.tif", u"/srv/maps/base.tif"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    OrvMgr project(1);
    auto* layer = new OrvLayer;
    layer->GetLayerBkImage().ImagePath = c.image;
    project.AddLayer(layer);
    CPrjMrgDlg::MakeImagePathsAbsolute(project, u"/field/a/site.orv");
    EXPECT_EQ(layer->GetLayerBkImage().ImagePath, c.expected) << plat::ToUtf8(c.image);
  }

  // Through a run: the image of the second copy, given relative to its
  // project, still names it in the output saved elsewhere.
  TestScratch scratch;
  auto system = MakeSystemProject();
  const std::u16string second = MakeCopy(*system, scratch, "b", {{2, 0, u"b2", true}});
  {
    OrvMgr copy(1);
    int code = 0;
    ASSERT_TRUE(copy.OpenFile(second, &code, nullptr));
    auto* photo = new OrvLayer;
    photo->SetTitle(u"航空写真");
    // This file is never written: the path is made absolute without the image having to exist.
    photo->GetLayerBkImage().ImagePath = u"img/photo.tif";
    copy.AddLayer(photo);
    ASSERT_TRUE(copy.SaveFile(second, &code, nullptr));
  }
  CPrjMrgDlg tool;
  tool.projectPaths = {MakeCopy(*system, scratch, "a", {{1, 0, u"a1", true}}), second};
  tool.outPath = scratch.Wide("out/merged.orv");
  MergeHost host;
  ASSERT_EQ(tool.OnOK(host), 1);
  OrvMgr merged(1);
  int code = 0;
  ASSERT_TRUE(merged.OpenFile(tool.outPath, &code, nullptr));
  OrvLayer* photo = merged.FindLayer(u"航空写真");
  ASSERT_TRUE(photo);
  // The path leads into folder b, where the copy lies, not into the output's folder, against which
  // the relative form would be read once saved there.
  EXPECT_EQ(photo->GetLayerBkImage().ImagePath, scratch.Wide("b/img/photo.tif"));
}

// Adds background images to a saved copy: each (layer, stored path) pair;
// the files are written beside the copy first when content is given.
void AddImages(const std::u16string& path, const std::vector<std::tuple<int, std::u16string, std::string>>& images) {
  OrvMgr copy(1);
  int code = 0;
  ASSERT_TRUE(copy.OpenFile(path, &code, nullptr));
  // The files written below hold short texts, not pictures, so the image size has to come from
  // this made-up 4 x 4 header with 24 bits per pixel.
  BITMAPINFOHEADER header{};
  header.biSize = 40;
  header.biWidth = header.biHeight = 4;
  header.biPlanes = 1;
  header.biBitCount = 24;
  CoordBlock block = CoordInfo().GetBlock();
  for (const auto& [index, stored, content] : images) {
    const std::u16string folder = QySplitPath(path).GetFolder();
    // Empty content means that no file is written, which gives a record whose image is missing.
    // Only the folder "img" is created, so a path with content has to lie in it.
    if (!content.empty()) {
      std::filesystem::create_directories(plat::ToOsPath(folder + u"img"));
      std::ofstream(plat::ToOsPath(folder + stored), std::ios::binary) << content;
    }
    OrvWaiLayer* layer = copy.GetWai()->GetLayer(index);
    // The record is added under a placeholder name, and then the stored path is set exactly as
    // given, relative or not. Images count from 0, so the new one is at the count less one.
    layer->AddImageRecord(u"placeholder", block, header, layer->GetImageCount());
    layer->SetImagePath(layer->GetImage(layer->GetImageCount() - 1), stored.c_str());
  }
  ASSERT_TRUE(copy.SaveFile(path, &code, nullptr));
}

// Three copies' background images: the same file of two copies once, two
// different files of one name under names of their own, a missing file
// reported; every copied image beside the output in "WAI/<layer>".
TEST(MergeProject, BackgroundImagesJoinByContentAndAreCollectedBesideTheOutput) {
  TestScratch scratch;
  auto system = MakeSystemProject();
  // These records have no photos, so no attachment folder is written that would bring the copies'
  // folders into being before the save.
  for (const char* folder : {"a", "b", "c"}) std::filesystem::create_directories(scratch.Path(folder));
  const std::u16string a = MakeCopy(*system, scratch, "a", {{1, 0, u"a1", false}});
  const std::u16string b = MakeCopy(*system, scratch, "b", {{2, 0, u"b2", false}});
  const std::u16string c = MakeCopy(*system, scratch, "c", {{3, 0, u"c3", false}});
  AddImages(a, {{0, u"img/ortho.png", "A pixels"}});
  AddImages(b, {{0, u"img/ortho.png", "A pixels"}, {0, u"img/road.png", "R pixels"}});
  AddImages(c, {{0, u"img/ortho.png", "C pixels"}, {1, u"/nonexistent/gone.png", ""}});
  CPrjMrgDlg tool;
  tool.projectPaths = {a, b, c};
  tool.outPath = scratch.Wide("out/merged.orv");
  MergeHost host;
  ASSERT_EQ(tool.OnOK(host), 1);
  EXPECT_NE(host.informed.find(u"/nonexistent/gone.png >> " + scratch.Wide("out/WAI/1/gone.png") + u" コピーできません\r\n"),
            std::u16string::npos)
      << plat::ToUtf8(host.informed);

  OrvMgr merged(1);
  int code = 0;
  ASSERT_TRUE(merged.OpenFile(tool.outPath, &code, nullptr));
  const OrvWaiLayer* first = merged.GetWai()->GetLayer(0);
  // Four images of layer 0 go in and three come out. The "A pixels" file of a and b is kept once;
  // c's file has the same name but other content, so it becomes "ortho_2.png". The order is that
  // in which the copies first bring them.
  ASSERT_EQ(first->GetImageCount(), 3);
  const std::u16string expected[] = {scratch.Wide("out/WAI/0/ortho.png"), scratch.Wide("out/WAI/0/road.png"),
                                     scratch.Wide("out/WAI/0/ortho_2.png")};
  const char* contents[] = {"A pixels", "R pixels", "C pixels"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(std::u16string(first->GetImagePath(first->GetImage(i))), expected[i]) << i;
    EXPECT_EQ(TestScratch::ReadFile(plat::ToUtf8(expected[i])), contents[i]) << i;
  }
  const OrvWaiLayer* second = merged.GetWai()->GetLayer(1);
  ASSERT_EQ(second->GetImageCount(), 1);
  // An image that could not be copied keeps its old path rather than the path in the output
  // folder, where no file exists.
  EXPECT_EQ(std::u16string(second->GetImagePath(second->GetImage(0))), u"/nonexistent/gone.png");
}

}  // namespace

namespace {

// Searches the dialog's children at all depths for the exact label and returns null when none has
// it, which the caller checks.
QPushButton* ButtonOf(QWidget* dialog, const QString& text) {
  for (QPushButton* button : dialog->findChildren<QPushButton*>())
    if (button->text() == text) return button;
  return nullptr;
}

// The merge window over two copies named in its settings: "キャンセル" is
// pressed while the run goes on, and the confirmation is answered.
TEST(MergeProjectWindow, ItsCancelButtonAsksWhetherTheRunStops) {
  struct Case {
    bool stop;
    int result;
    bool saved;
  };
  const Case cases[] = {{true, 0, false}, {false, 1, true}};
  for (const Case& c : cases) {
    TestScratch scratch;
    // The store is emptied before each case and after it, so the paths of one scratch folder do
    // not reach the next case or another test. The settings must be written before the window
    // opens, as it takes its file list and output path from them.
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("velunor.ini").c_str());
    auto system = MakeSystemProject();
    QyWriteProfileString(CPrjMrgDlg::kSection, u"File01", MakeCopy(*system, scratch, "a", {{1, 0, u"a1", true}}).c_str());
    QyWriteProfileString(CPrjMrgDlg::kSection, u"File02", MakeCopy(*system, scratch, "b", {{2, 0, u"b2", true}}).c_str());
    QyWriteProfileString(CPrjMrgDlg::kSection, u"OutPath", scratch.Wide("out/merged.orv").c_str());
    MergeHost host;
    host.yes = c.stop;
    // Stays false if the callback stops early or never runs, so the check after the window closes
    // fails in that case too.
    bool controlsBack = false;
    // RunMergeProjectWindow does not return until the window closes, so the clicks are set up
    // beforehand. The timer fires inside the window's own event loop, when the dialog is the
    // active modal widget.
    QTimer::singleShot(0, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      ASSERT_TRUE(dialog);
      QPushButton* run = ButtonOf(dialog, QStringLiteral("実行する"));
      QPushButton* cancel = ButtonOf(dialog, QStringLiteral("キャンセル"));
      ASSERT_TRUE(run && cancel);
      // Pressed once the run lets window messages through.
      QMetaObject::invokeMethod(cancel, &QPushButton::click, Qt::QueuedConnection);
      // This call returns only when the run is over. The queued click on the other button is
      // delivered in the middle of it, and by the next line the run button must be enabled again.
      run->click();
      controlsBack = run->isEnabled();
      if (dialog->isVisible()) cancel->click();  // closes the window once idle
    });
    // After a No the result is still 1, the outcome of the run, even where the window was closed
    // with the cancel button.
    EXPECT_EQ(RunMergeProjectWindow(host), c.result) << c.stop;
    EXPECT_EQ(host.questions, u"処理を中止しますか？");
    EXPECT_TRUE(controlsBack);
    EXPECT_EQ(TestScratch::Exists(scratch.Path("out/merged.orv")), c.saved);
    QyResetProfileStore();
  }
}

}  // namespace
