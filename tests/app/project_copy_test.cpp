// A project whose members keep files of their own, saved in one folder and
// copied with all its files to another: the copy opens its members from its
// own folder, and its edits (a survey record written the way the record
// pane's delayed save writes it, then a project save) leave every file of
// the original folder as it was. A member that lies only at its stored
// absolute place still opens from there.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"
#include "survey/background_file_writer.h"
#include "survey/delayed_save.h"
#include "../support/test_scratch.h"

namespace {

namespace fs = std::filesystem;

// Every file under the folder by its path relative to the folder, with its
// size and a hash of its bytes.
std::map<std::string, std::pair<size_t, size_t>> FolderHashes(const std::string& folder) {
  std::map<std::string, std::pair<size_t, size_t>> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string bytes = TestScratch::ReadFile(entry.path().string());
    files[fs::relative(entry.path(), folder).string()] = {bytes.size(), std::hash<std::string>{}(bytes)};
  }
  return files;
}

OrvDb* PointTable(OrvLayer* layer) { return layer->GetKindDb(kOrvKindPoint); }

// A point layer whose point table has a UID field, with one record per UID.
OrvLayer* PointLayer(const char16_t* title, std::initializer_list<const char16_t*> uids) {
  auto* layer = new OrvLayer;
  layer->SetTitle(title);
  auto* points = new OrvDb;
  layer->SetKindDb(kOrvKindPoint, points, 1);
  points->AddFieldNamed(kOrvFieldString, u"UID", 0, 32);
  for (const char16_t* uid : uids) {
    const _FPOINT at(1, 2);
    const int record = layer->AddPoint(1, &at, 0);
    if (points->GetCount(0) < record) points->SetRecordCount(record);
    points->SetCellParsed(0, record, uid, 0);
  }
  return layer;
}

std::u16string FirstUid(OrvLayer* layer) { return PointTable(layer)->CellText(0, 1); }

// The member files of the project, each saved where the test puts it.
struct Member {
  const char* file;  // under the original folder, or under "shared/" when not copied
  bool copied;
};
const Member kSurvey{"field_pts.nav", true};   // the survey layer, current
const Member kRoads{"layers/roads.nav", true};  // a hidden layer, opened when first shown
const Member kPoles{"data/poles.ndv", true};    // an attribute table
const Member kPhoto{"photos/note.png", true};   // the image of a picture
const Member kBase{"base.ndv", false};          // a table kept outside the project's folder

class ProjectCopy : public ::testing::Test {
 protected:
  ProjectCopy() : original(scratch.Path("orig")), copy(scratch.Path("copy")) {
    fs::create_directories(original);
    OrvMgr source(1);
    source.SetTitle(u"field");
    int code = 0;
    OrvLayer* survey = PointLayer(u"pts", {u"12", u"13"});
    EXPECT_EQ(survey->SaveFile(At(original, kSurvey), &code, nullptr), 1) << code;
    source.AddLayer(survey);
    OrvLayer* roads = PointLayer(u"roads", {u"r1"});
    fs::create_directories(original + "/layers");
    EXPECT_EQ(roads->SaveFile(At(original, kRoads), &code, nullptr), 1) << code;
    roads->SetStatus(0);
    source.AddLayer(roads);
    source.SetDeferredLayerWord(1);
    EXPECT_EQ(source.SetCurrentLayer(static_cast<uint32_t>(survey->GetObjectId()), 0), 1);
    for (const Member* member : {&kPoles, &kBase}) {
      auto* table = new OrvDb;
      table->SetTitle(member == &kPoles ? u"poles" : u"base");
      table->AddFieldNamed(kOrvFieldString, u"Name", 0, 32);
      table->SetRecordCount(1);
      table->SetCellParsed(0, 1, u"one", 0);
      fs::create_directories(fs::path(plat::ToUtf8(At(original, *member))).parent_path());
      EXPECT_EQ(table->SaveFile(At(original, *member), &code, nullptr), 1) << code;
      source.AddDb(table);
    }
    {
      OrvImage image;
      image.CreateDibFilled(4, 4, 24, 0, nullptr, 1, 0x0000FF);
      fs::create_directories(original + "/photos");
      EXPECT_EQ(image.SaveFile(At(original, kPhoto), &code, nullptr), 1) << code;
    }
    auto* picture = new OrvPicture();
    EXPECT_EQ(picture->OpenFile(At(original, kPhoto), nullptr, nullptr), 1);
    source.AddPicture(picture);
    EXPECT_EQ(source.SaveFile(plat::FromUtf8(original + "/field.orv"), &code, nullptr), 1) << code;
    // The surveyor's copy: every file of the project's folder.
    fs::copy(original, copy, fs::copy_options::recursive);
  }

  // The member's file as the original saved it: in its folder, or shared.
  std::u16string At(const std::string& folder, const Member& member) const {
    return plat::FromUtf8((member.copied ? folder : scratch.Path("shared")) + "/" + member.file);
  }

  TestScratch scratch;
  const std::string original, copy;
};

TEST_F(ProjectCopy, ACopyWritesIntoItsOwnFilesOnly) {
  const auto before = FolderHashes(original);
  ASSERT_EQ(before.size(), 5u);

  OrvMgr opened(1);
  int code = 0;
  const std::u16string copyProject = plat::FromUtf8(copy + "/field.orv");
  ASSERT_EQ(opened.OpenFile(copyProject, &code, nullptr), 1) << code;
  OrvLayer* roads = opened.FindLayer(u"roads");
  ASSERT_NE(roads, nullptr);
  EXPECT_EQ(roads->GetLoadState(), 1) << "the hidden layer waits until it is shown";
  ASSERT_EQ(roads->LoadDeferred(0, nullptr), 1);
  struct Opened {
    const Member& member;
    std::u16string path;
  };
  ASSERT_NE(opened.FindDb(u"poles"), nullptr);
  ASSERT_NE(opened.FindDb(u"base"), nullptr);
  ASSERT_EQ(opened.GetPictureCount(), 1);
  const Opened members[] = {
      {kSurvey, opened.FindLayer(u"pts")->GetPathName()},
      {kRoads, roads->GetPathName()},
      {kPoles, opened.FindDb(u"poles")->GetPathName()},
      {kPhoto, opened.GetPicture(0)->GetStoredPathName()},
      {kBase, opened.FindDb(u"base")->GetPathName()},
  };
  for (const Opened& m : members) EXPECT_EQ(m.path, At(copy, m.member)) << m.member.file;
  EXPECT_EQ(FirstUid(roads), u"r1");
  EXPECT_EQ(opened.FindDb(u"base")->CellText(0, 1), u"one") << "the shared table opens from its stored place";
  EXPECT_EQ(opened.TouchPictureCache(opened.GetPicture(0)), 1);

  // A record edited and written as the record pane's delayed save writes it.
  OrvLayer* survey = opened.FindLayer(u"pts");
  ASSERT_EQ(PointTable(survey)->SetCellParsed(0, 1, u"12b", 0), 1);
  SurveyLayerImage image = MakeSurveyLayerImage(&opened, survey, nullptr);
  ASSERT_TRUE(image.split);
  ASSERT_FALSE(image.bytes.Empty());
  const std::vector<std::u16string> targets = image.targets;
  ASSERT_FALSE(targets.empty());
  EXPECT_EQ(targets.front(), At(copy, kSurvey));
  BackgroundFileWriter writer;
  uint64_t replaced = 0;
  writer.Write(targets, std::move(image.bytes), &replaced);
  ASSERT_TRUE(writer.WaitIdle(10000));
  const std::vector<BackgroundFileWriter::Result> results = writer.TakeResults();
  ASSERT_EQ(results.size(), 1u);
  ASSERT_NE(results[0].target, BackgroundFileWriter::kNoTarget);
  CompleteSurveyLayerWrite(&opened, survey, targets[static_cast<size_t>(results[0].target)], nullptr);
  // And the project saved where it was opened from.
  ASSERT_EQ(opened.SaveFile(copyProject, &code, nullptr), 1) << code;

  EXPECT_EQ(FolderHashes(original), before) << "the original's files are untouched";
  OrvLayer written;
  ASSERT_EQ(written.OpenFile(At(copy, kSurvey), &code, nullptr), 1) << code;
  EXPECT_EQ(FirstUid(&written), u"12b");
  OrvMgr again(1);
  ASSERT_EQ(again.OpenFile(copyProject, &code, nullptr), 1) << code;
  EXPECT_EQ(again.FindLayer(u"pts")->GetPathName(), At(copy, kSurvey));
  EXPECT_EQ(FirstUid(again.FindLayer(u"pts")), u"12b");
}

TEST_F(ProjectCopy, EachFolderOpensItsOwnFilesAndTheStoredPlaceStandsIn) {
  // The copy lacks one member: that one is taken from where the project stored it.
  fs::remove(copy + "/" + kPoles.file);
  struct Case {
    const std::string& folder;
    const std::string& polesFolder;
  };
  const Case cases[] = {{original, original}, {copy, original}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    OrvMgr opened(1);
    int code = 0;
    ASSERT_EQ(opened.OpenFile(plat::FromUtf8(c.folder + "/field.orv"), &code, nullptr), 1) << code;
    EXPECT_EQ(opened.FindLayer(u"pts")->GetPathName(), At(c.folder, kSurvey));
    ASSERT_NE(opened.FindDb(u"poles"), nullptr);
    EXPECT_EQ(opened.FindDb(u"poles")->GetPathName(), At(c.polesFolder, kPoles));
    EXPECT_EQ(opened.FindDb(u"poles")->CellText(0, 1), u"one");
  }
}

}  // namespace
