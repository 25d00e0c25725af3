// Deleting, restoring and duplicating survey points: the deleted-points
// layer and its file, the moved-aside record folders (one per deletion),
// the arcs that go with a point, the restore menu, and the duplicate
// numbers, run from the command strings of the pane's buttons.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../support/scoped_env.h"
#include "mapview/map_command_codes.h"
#include "support/record_edit_fixture.h"
#include "survey/record_edit_commands.h"
#include "survey/record_folders.h"

using namespace record_edit_fixture;
namespace fs = std::filesystem;

namespace {

constexpr int32_t kEditButton = 306;

std::string Utf8(const std::u16string& text) { return plat::ToUtf8(text); }

void WriteFile(const std::u16string& path, const std::string& bytes) {
  fs::create_directories(fs::path(Utf8(path)).parent_path());
  std::ofstream(Utf8(path), std::ios::binary) << bytes;
}

std::string ReadFile(const std::u16string& path) {
  std::ifstream in(Utf8(path), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct DeleteTest : ::testing::Test {
  EditRig edit;
  std::u16string Folder(const char16_t* uid) { return GetRecordFolderPath(edit.layer, uid, 0, 0); }
  // Makes the record current and deletes it through the command.
  int DeleteRecord(int record) {
    edit.Pane().SelectRecord(record);
    return edit.Pane().RunCommandString(kEditButton, u"DelPnt");
  }
};

}  // namespace

TEST_F(DeleteTest, FirstDeletionMakesTheHiddenLayerWritesItsFileAndMovesTheFolderAside) {
  const int first = edit.AddPoint(101, 0, 10, 20, u"gate");
  edit.AddPoint(102);
  edit.AddArc(u"101", 10, 20);
  edit.AddArc(u"102", 0, 0);
  WriteFile(Folder(u"101") + u"/101-a.jpg", "photo");
  edit.Bind();
  ASSERT_EQ(DeleteRecord(first), command_result::kDone);

  ASSERT_EQ(edit.rig.shell.messages.size(), 1u);
  EXPECT_EQ(edit.rig.shell.messages[0], u"現在のポイント(UID=101) を削除します\r\n　よろしいですか？");
  EXPECT_FALSE(edit.Live(first));
  OrvLayer* deleted = edit.project->FindLayer(u"@@pts");
  ASSERT_NE(deleted, nullptr);
  EXPECT_EQ(deleted, FindDeletedPointsLayer(edit.layer));
  EXPECT_EQ(deleted->GetStatus(), 0);
  EXPECT_EQ(deleted->GetParamInt(u"@DSurveyLayer", 0), 1);
  EXPECT_EQ(deleted->GetParamInt(u"@SurveyLayer", 0), 1);
  EXPECT_EQ(edit.rig.shell.projectModified, 1);
  const std::u16string file = edit.rig.scratch.Wide("field_@@pts.nav");
  EXPECT_EQ(deleted->GetPathName(), file);

  // The file holds the deleted point with its values and its arc.
  OrvLayer reopened;
  int code = 0;
  ASSERT_TRUE(reopened.OpenFile(file, &code, nullptr)) << code;
  ASSERT_EQ(reopened.GetCount(kOrvKindPoint, 0), 1);
  OrvDb* points = reopened.GetKindDb(kOrvKindPoint);
  EXPECT_EQ(points->CellText(kUid, 1), u"101");
  EXPECT_EQ(points->CellText(kFriendlyName, 1), u"gate");
  EXPECT_DOUBLE_EQ(reopened.GetPoint(1, 1)->P[0], 10);
  ASSERT_EQ(reopened.GetCount(kOrvKindArc, 0), 1);
  EXPECT_EQ(reopened.GetKindDb(kOrvKindArc)->CellText(0, 1), u"101");
  EXPECT_EQ(edit.layer->GetCount(kOrvKindArc, 0), 1);  // the other point's arc stays

  EXPECT_FALSE(fs::exists(Utf8(Folder(u"101"))));
  EXPECT_EQ(ReadFile(Folder(u"101") + u"@/101-a.jpg"), "photo");
  EXPECT_EQ(edit.Pane().GetEditedQueue().count(-1), 1u);
}

TEST_F(DeleteTest, EachDeletionOfOneUidKeepsItsOwnFolderAndTheNewestComesBackFirst) {
  const int older = edit.AddPoint(7, 0, 1, 1, u"old");
  const int newer = edit.AddPoint(7, 1, 2, 2, u"new");
  edit.Bind();
  WriteFile(Folder(u"7") + u"/p.jpg", "first");
  ASSERT_EQ(DeleteRecord(older), command_result::kDone);
  WriteFile(Folder(u"7") + u"/p.jpg", "second");
  ASSERT_EQ(DeleteRecord(newer), command_result::kDone);
  // The second deletion does not overwrite the photos of the first.
  EXPECT_EQ(ReadFile(Folder(u"7") + u"@/p.jpg"), "first");
  EXPECT_EQ(ReadFile(Folder(u"7") + u"@2/p.jpg"), "second");

  std::vector<std::u16string> keys, labels, dates;
  ASSERT_EQ(ListDeletedPoints(edit.layer, &keys, &labels, &dates), 2);
  EXPECT_EQ(labels, (std::vector<std::u16string>{u"new", u"old"}));

  ASSERT_EQ(RestoreDeletedPoint(edit.layer, u"7"), 1);
  EXPECT_TRUE(edit.Live(newer));
  EXPECT_FALSE(edit.Live(older));
  EXPECT_EQ(ReadFile(Folder(u"7") + u"/p.jpg"), "second");
  EXPECT_TRUE(fs::exists(Utf8(Folder(u"7") + u"@")));
  EXPECT_EQ(edit.project->FindLayer(u"@@pts")->GetParamInt(u"@DSurveyLayer", 0), 2);

  // The older copy joins the folder that exists now (its files copied over,
  // the sources to the trash).
  const ScopedEnv trash("XDG_DATA_HOME", edit.rig.scratch.Path("data"));
  ASSERT_EQ(RestoreDeletedPoint(edit.layer, u"7"), 1);
  EXPECT_TRUE(edit.Live(older));
  EXPECT_EQ(ReadFile(Folder(u"7") + u"/p.jpg"), "first");
  EXPECT_FALSE(fs::exists(Utf8(Folder(u"7") + u"@")));
  EXPECT_EQ(RestoreDeletedPoint(edit.layer, u"7"), 0);
}

TEST_F(DeleteTest, ARestoreWritesTheFileOfDeletedPointsWithoutTheRestoredOne) {
  const int first = edit.AddPoint(31, 0, 1, 1, u"kept");
  const int second = edit.AddPoint(32, 0, 2, 2, u"back");
  edit.Bind();
  ASSERT_EQ(DeleteRecord(first), command_result::kDone);
  ASSERT_EQ(DeleteRecord(second), command_result::kDone);
  ASSERT_EQ(RestoreDeletedPoint(edit.layer, u"32"), 1);
  // The file read back holds only the point still deleted, so that the
  // restored one cannot come back a second time from it.
  OrvLayer reopened;
  int code = 0;
  ASSERT_TRUE(reopened.OpenFile(edit.rig.scratch.Wide("field_@@pts.nav"), &code, nullptr)) << code;
  std::vector<std::u16string> live;
  for (int n = 1; n <= reopened.GetCount(kOrvKindPoint, 1); ++n)
    if (IsLiveSurveyPoint(&reopened, n)) live.push_back(reopened.GetKindDb(kOrvKindPoint)->CellText(kUid, n));
  EXPECT_EQ(live, (std::vector<std::u16string>{u"31"}));
}

TEST_F(DeleteTest, RestoreMenuListsTheNewestFiftyAndBringsTheChosenPointBack) {
  edit.project->SetPathName(u"");  // no file written at each of the deletions
  for (int i = 1; i <= 60; ++i) edit.AddPoint(i, 0, i, 0, i % 2 ? u"" : u"named");
  edit.Bind();
  for (int i = 1; i <= 60; ++i) ASSERT_EQ(DeleteSurveyPoint(edit.Pane(), edit.layer, i), 1);
  edit.rig.host.menuAnswer = -1;
  EXPECT_EQ(edit.Pane().RunCommandString(kEditButton, u"DelUndo"), command_result::kCancelled);
  ASSERT_EQ(edit.rig.host.menus.size(), 1u);
  const auto& menu = edit.rig.host.menus[0];
  EXPECT_EQ(menu.callerId, kEditButton);
  EXPECT_EQ(menu.placement, 1);
  ASSERT_EQ(menu.items.size(), static_cast<size_t>(kRestoreMenuLimit));
  // "<label> YYYY/MM/DD hh:mm", the most recent first; an empty name shows the UID.
  EXPECT_EQ(menu.items[0].substr(0, 6), u"named ");
  EXPECT_EQ(menu.items[1].substr(0, 3), u"59 ");
  EXPECT_EQ(menu.items[0].size(), 6u + 16u);
  EXPECT_EQ(menu.items[0][6 + 4], u'/');

  edit.rig.host.menuAnswer = 1;  // UID 59
  EXPECT_EQ(edit.Pane().RunCommandString(kEditButton, u"DelUndo"), command_result::kDone);
  EXPECT_TRUE(edit.Live(59));
  EXPECT_EQ(edit.Pane().GetCurrentRecord(), 59);
  EXPECT_EQ(edit.Pane().GetEditedQueue().count(-1), 1u);
}

TEST_F(DeleteTest, RestoreWithoutAFreedSlotAddsThePointAndSortsByUid) {
  for (int uid : {5, 9}) edit.AddPoint(uid, 0, uid, 0);
  edit.Bind();
  ASSERT_EQ(DeleteSurveyPoint(edit.Pane(), edit.layer, 1), 1);
  // The freed slot gets another UID meanwhile, so the copy comes back as a
  // new point.
  edit.table->SetCellInt64(kNo, 1, 99);
  ASSERT_EQ(RestoreDeletedPoint(edit.layer, u"5"), 1);
  ASSERT_EQ(edit.layer->GetCount(kOrvKindPoint, 1), 3);
  EXPECT_EQ(edit.table->GetCellInt64(kNo, 1, 1), 5);
  EXPECT_TRUE(edit.Live(1));
  EXPECT_DOUBLE_EQ(edit.layer->GetPoint(1, 1)->P[0], 5);
  EXPECT_EQ(edit.table->GetCellInt64(kNo, 3, 1), 99);
}

TEST_F(DeleteTest, AProjectNotYetSavedKeepsItsDeletedPointsInMemory) {
  edit.project->SetPathName(u"");
  const int record = edit.AddPoint(8);
  edit.Bind();
  ASSERT_EQ(DeleteSurveyPoint(edit.Pane(), edit.layer, record), 1);
  OrvLayer* deleted = FindDeletedPointsLayer(edit.layer);
  ASSERT_NE(deleted, nullptr);
  EXPECT_EQ(deleted->GetPathName(), u"");
  EXPECT_EQ(deleted->GetCount(kOrvKindPoint, 0), 1);
  EXPECT_FALSE(fs::exists("_@@pts.nav"));
}

TEST_F(DeleteTest, RefusalsAndAnswersWithoutAPointToWorkOn) {
  const int record = edit.AddPoint(3);
  edit.Bind();
  struct Case {
    const char16_t* command;
    bool editable;
    int answer;  // the message box's answer
    int expected;
  } cases[] = {
      {u"DelUndo", true, kIdYes, command_result::kNotAvailableNow},  // nothing deleted yet
      {u"DelPnt", true, kIdNo, command_result::kCancelled},
      {u"DelPnt", false, kIdYes, command_result::kNotAvailableNow},  // read-only
      {u"DelUndo", false, kIdYes, command_result::kNotAvailableNow},
  };
  for (const Case& c : cases) {
    edit.rig.shell.editable = c.editable;
    edit.rig.shell.messageAnswer = c.answer;
    edit.Pane().SelectRecord(record);
    EXPECT_EQ(edit.Pane().RunCommandString(kEditButton, c.command), c.expected) << Utf8(c.command);
  }
  EXPECT_TRUE(edit.Live(record));
  ASSERT_EQ(edit.rig.shell.popupNotices.size(), 1u);
  EXPECT_EQ(edit.rig.shell.popupNotices[0].first, u"削除されたポイントはありません");
  EXPECT_EQ(edit.rig.shell.popupNotices[0].second, 7);
  EXPECT_EQ(DeleteSurveyPoint(edit.Pane(), edit.layer, 99), -1);
}

TEST_F(DeleteTest, DuplicateTakesTheNextNumberIsSelectedAndQueued) {
  // Duplicates 1 and 2 of UID 4 exist; the table holds 4,001 records.
  for (int i = 1; i <= 3998; ++i) edit.AddPoint(i + 10);
  edit.AddPoint(4, 1, 3, 3);
  edit.AddPoint(4, 2, 3, 3);
  const int first = edit.AddPoint(4, 0, 3, 3);
  edit.Bind();
  edit.Pane().SelectRecord(first);
  edit.rig.shell.editable = false;  // duplicating is not an editing command
  ASSERT_EQ(edit.Pane().RunCommandString(kEditButton, u"DupPnt"), command_result::kDone);
  ASSERT_EQ(edit.layer->GetCount(kOrvKindPoint, 1), 4002);
  // Sorted by UID and number: 4/0, 4/1, 4/2, 4/3, then 11...
  for (int n = 1; n <= 4; ++n) {
    EXPECT_EQ(edit.table->GetCellInt64(kNo, n, 1), 4) << n;
    EXPECT_EQ(edit.table->GetCellInt(kSeq, n, 1), n - 1) << n;
  }
  EXPECT_EQ(edit.table->GetCellInt64(kNo, 5, 1), 11);
  EXPECT_EQ(edit.Pane().GetCurrentRecord(), 4);
  EXPECT_DOUBLE_EQ(edit.layer->GetPoint(4, 1)->P[0], 3);
  EXPECT_EQ(edit.Pane().GetEditedQueue().count(4), 1u);
}
