/*
 * Runs the FindByCsv and UidFind commands on a pane over a small survey table and compares the
 * marked points, the rows of the record list, the notices and the texts kept by the shell. The rig
 * creates the fields and records first, and each test binds the pane before its first command.
 * Dialogs are answered by a fake whose answers are set beforehand. Records count from 1, and the
 * expected numbers are record numbers, not rows of the file.
 */
#include <gtest/gtest.h>

#include "../mapview/map_view_test_host.h"
#include "../support/run_command.h"
#include "support/records_fixture.h"
#include "support/search_ui_fake.h"
#include "survey/record_filter.h"
#include "survey/uid_find.h"
#include "survey/uid_list_box.h"

namespace {

using records_fixture::RecordsRig;

// Survey records with the UIDs given (numbers 1, 2, ...) and the point
// fields "#Code" and "A", "B".
struct CsvRig : RecordsRig, InstalledSearchUi {
  int code, a, b;
  // Record n gets its point at x = 10 * n, so a point still tells which record it came from after
  // a reordering. A manager passed as "into" takes the survey in place of one of the rig's own.
  CsvRig(std::initializer_list<const char16_t*> uids, OrvMgr* into = nullptr) : RecordsRig(u"", into) {
    code = survey.AddField(kOrvFieldString, u"#Code");
    a = survey.AddField(kOrvFieldString, u"A");
    b = survey.AddField(kOrvFieldString, u"B");
    int number = 0;
    for (const char16_t* uid : uids) {
      ++number;
      survey.AddRecord(uid, 0, 10.0 * number, 0, number);
    }
  }
  std::string File(const std::string& name, const std::string& text) { return rig.scratch.Write(name, text); }
  // Each call overwrites the same rows.csv. The options are appended directly behind the path, so
  // they must begin with a blank.
  int Find(const std::string& csv, const std::u16string& options = u"") {
    return Pane().RunCommandString(305, u"FindByCsv " + plat::FromUtf8(File("rows.csv", csv)) + options);
  }
  // Starts at 1 because record 0 is the initial record, not a surveyed one.
  std::vector<std::u16string> Uids() {
    std::vector<std::u16string> uids;
    for (int r = 1; r <= survey.table->GetCount(0); ++r) uids.push_back(survey.table->CellText(survey.uidField, r));
    return uids;
  }
  std::vector<int> Marked() {
    std::vector<int> marked;
    survey.layer->CollectByFlag(kOrvKindPoint, kPointSearchMark, marked);
    return marked;
  }
  // The item data of a row is its record number, which shows both what is listed and in which
  // order.
  std::vector<int> Listed() {
    std::vector<int> rows;
    const UIDListBox& list = *Pane().GetRecordList();
    for (int row = 0; row < list.GetCount(); ++row) rows.push_back(list.GetItemData(row));
    return rows;
  }
};

TEST(RecordSearchCsv, MarksTheRecordsWhoseValuesEqualARowAndCountsRecords) {
  CsvRig r({u"10", u"20", u"30", u"20"});
  r.Bind();
  // UID 20 stands twice in the file and belongs to records 2 and 4, and 40 matches nothing. The
  // four rows thus give three records, and the notice counts those.
  EXPECT_EQ(r.Find("UID\r\n20\r\n40\r\n30\r\n20\r\n"), 1);
  EXPECT_EQ(r.Marked(), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(r.Listed(), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(r.rig.shell.notices, (std::vector<std::u16string>{u"3 件が該当しました"}));
  EXPECT_TRUE(r.survey.layer->IsModified());
  EXPECT_EQ(r.Find("uid\n10\n", u" -NoHide"), -3);  // field names are exact
  // The new search replaces the earlier marks 2, 3 and 4. With -NoHide the list keeps all records
  // instead of only the hits.
  EXPECT_EQ(r.Find("UID\n10\n", u" -NoHide"), 1);
  EXPECT_EQ(r.Marked(), (std::vector<int>{1}));
  EXPECT_EQ(r.Listed(), (std::vector<int>{1, 2, 3, 4}));
}

TEST(RecordSearchCsv, ColumnsCompareEachFieldOnItsOwnAndPrefixedHeadersFindTheirFields) {
  CsvRig r({u"p", u"q", u"s"});
  OrvDb& t = *r.survey.table;
  // Joined together, the values of records 1 and 2 both read "123". Only a comparison field by
  // field tells 1|23 from 12|3.
  t.SetCellParsed(r.a, 1, u"1", 0), t.SetCellParsed(r.b, 1, u"23", 0);
  t.SetCellParsed(r.a, 2, u"12", 0), t.SetCellParsed(r.b, 2, u"3", 0);
  t.SetCellParsed(r.code, 3, u"K", 0);
  r.Bind();
  EXPECT_EQ(r.Find("A,B\n12,3\n"), 1);
  EXPECT_EQ(r.Marked(), (std::vector<int>{2}));
  EXPECT_EQ(r.Find("#Code\n\"K\"\n"), 1);
  EXPECT_EQ(r.Marked(), (std::vector<int>{3}));
  // The header "@A" finds the field "A", and here a tab separates the columns.
  EXPECT_EQ(r.Find("@A\tB\n1\t23\n"), 1);
  EXPECT_EQ(r.Marked(), (std::vector<int>{1}));
}

TEST(RecordSearchCsv, FailuresShowTheirNoticeAndChangeNothing) {
  CsvRig r({u"a", u"b"});
  r.Bind();
  // A mark set beforehand shows that a failed search does not clear what an earlier one left.
  r.survey.layer->SetRecordFlags(kOrvKindPoint, 1, 0, kPointSearchMark);
  struct Case {
    std::string csv;
    std::u16string notice;
  } cases[] = {
      {"UID\n", u"指定のファイルを正常に読み込み、解析できませんでした"},
      {"UID,Nope,A,Gone\nx,y,z,w\n", u"Nope フィールドが見つかりません\r\nGone フィールドが見つかりません\r\n"},
      {"UID\nzz\n", u"該当するものがありませんでした"},
  };
  for (const Case& c : cases) {
    r.rig.shell.notices.clear();
    EXPECT_EQ(r.Find(c.csv), -3) << c.csv;
    EXPECT_EQ(r.rig.shell.notices, std::vector<std::u16string>{c.notice}) << c.csv;
    EXPECT_EQ(r.Marked(), (std::vector<int>{1}));
  }
  const std::u16string missing = plat::FromUtf8(r.rig.scratch.Path("missing.csv"));
  r.rig.shell.notices.clear();
  EXPECT_EQ(r.Pane().RunCommandString(305, u"FindByCsv " + missing), -3);
  EXPECT_EQ(r.rig.shell.notices, std::vector<std::u16string>{missing + u" からの読み込みに失敗しました"});
  // Three fields of the rig's base and the three added here: none of the failures has added one.
  EXPECT_EQ(r.survey.table->GetFieldCount(), 6);
}

TEST(RecordSearchCsv, AlignPutsTheHitsFirstInTheOrderOfTheFile) {
  CsvRig r({u"10", u"20", u"30", u"40"});
  r.Bind();
  // Record 40 is not in the file and keeps its place behind the hits. The marks go with the moved
  // records and so end up on 1, 2 and 3.
  EXPECT_EQ(r.Find("UID\n30\n10\n20\n", u" -align"), 1);
  EXPECT_EQ(r.Uids(), (std::vector<std::u16string>{u"30", u"10", u"20", u"40"}));
  EXPECT_EQ(r.Marked(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(r.Listed(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(r.survey.layer->GetPoint(1, 1)->P[0], 30);  // the points moved with their records
  EXPECT_EQ(r.survey.table->GetFieldCount(), 7);

  // Without a hit the order stays, yet the field count still rises from 7 to 8.
  EXPECT_EQ(r.Find("UID\n99\n", u" -align"), -3);
  EXPECT_EQ(r.Uids(), (std::vector<std::u16string>{u"30", u"10", u"20", u"40"}));
  EXPECT_EQ(r.survey.table->GetFieldCount(), 8);  // each run adds its field
}

TEST(RecordSearchCsv, WithoutAPathTheFileDialogAsksAndTheChoiceIsKept) {
  CsvRig r({u"a"});
  r.Bind();
  r.rig.shell.texts[u"DbListWnd/FindByCsv"] = u"/old.csv";
  // No answer is set in the fake, which stands for a cancelled dialog: the result is 9. The path
  // kept from before is offered as the start.
  EXPECT_EQ(r.Pane().RunCommandString(305, u"FindByCsv"), 9);
  EXPECT_EQ(r.ui.askedInitial, u"/old.csv");
  r.ui.csvAnswer = plat::FromUtf8(r.File("pick.csv", "UID\na\n"));
  EXPECT_EQ(r.Pane().RunCommandString(305, u"FindByCsv"), 1);
  EXPECT_EQ(r.rig.shell.texts[u"DbListWnd/FindByCsv"], r.ui.csvAnswer);
}

TEST(RecordSearchCsv, TheViewNeverZoomsInCloserThanTheCurrentOne) {
  // The view comes first because the rig builds its survey in the view's project, so that it must
  // outlive the rig.
  AttachedView v;
  CsvRig r({}, v.project);
  r.rig.shell.mapView = &v.view;
  r.survey.AddRecord(u"x", 0, kRoadCx + 200, kRoadCy + 100);
  r.Bind();
  QyRotRect before;
  ASSERT_TRUE(v.view.GetViewRect(&before));
  // A single point has no extent, so fitting the view to the hits alone would zoom in without
  // limit. The view moves to the point but stays at least 1.2 times as wide as before.
  EXPECT_EQ(r.Find("UID\nx\n"), 1);
  QyRotRect after;
  ASSERT_TRUE(v.view.GetViewRect(&after));
  EXPECT_NEAR(after.cx, kRoadCx + 200, 1e-6);
  EXPECT_NEAR(after.cy, kRoadCy + 100, 1e-6);
  EXPECT_GE(after.width, before.width * 1.2 - 1e-6);
}

TEST(UidFind, TheKeypadEditsTheEndOfTheText) {
  pane_fixture::FakeShell shell;
  UidFindForm form(shell);
  // The text goes 1, 12, 1, 13, and the point key at the end adds nothing.
  for (int key : {3307, 3308, kUidKeypadBackspace, 3309, kUidKeypadPoint}) form.OnKeypad(key);
  EXPECT_EQ(form.text, u"13");
  form.OnKeypad(kUidKeypadZero);
  EXPECT_EQ(form.text, u"130");
  form.OnKeypad(kUidKeypadClear);
  // Backspace on an already empty text has to leave it empty.
  form.OnKeypad(kUidKeypadBackspace);
  EXPECT_EQ(form.text, u"");
}

TEST(UidFind, FindsByUidThenByNumberAndKeepsTheHistory) {
  CsvRig r({u"A-1", u"B-2", u"C-3"});
  r.Bind();
  r.rig.shell.texts[u"UidFindDlg/Key0"] = u"old";
  r.rig.shell.texts[u"UidFindDlg/Key1"] = u"B-2";
  EXPECT_EQ(r.Pane().RunCommandString(305, u"UidFind"), 9);
  EXPECT_EQ(r.ui.shownUidHistory, (std::vector<std::u16string>{u"old", u"B-2"}));
  // "B-2" is a UID. No record has the UID "1", so it is taken as record number 1, which is A-1.
  // The text without a match leaves A-1 current.
  struct Case {
    const char16_t* text;
    int result;
    std::u16string current;
  } cases[] = {{u"B-2", 1, u"B-2"}, {u"1", 1, u"A-1"}, {u"nothing", -3, u"A-1"}};
  for (const Case& c : cases) {
    r.ui.uidAnswer = c.text;
    EXPECT_EQ(r.Pane().RunCommandString(305, u"UidFind"), c.result) << plat::ToUtf8(c.text);
    EXPECT_EQ(r.Pane().GetCurrentUid(), c.current) << plat::ToUtf8(c.text);
  }
  auto& texts = r.rig.shell.texts;
  // Newest first, and a search that failed is kept as well. "B-2" was in the history already and
  // moved to the front instead of being added twice, so "old" ends at Key3 and not at Key4.
  EXPECT_EQ(texts[u"UidFindDlg/Key0"], u"nothing");
  EXPECT_EQ(texts[u"UidFindDlg/Key1"], u"1");
  EXPECT_EQ(texts[u"UidFindDlg/Key2"], u"B-2");
  EXPECT_EQ(texts[u"UidFindDlg/Key3"], u"old");
}

}  // namespace

// The file is read by its type: a dBASE table (here written by ogr2ogr from
// a CSV, in Shift_JIS with its .cpg) names the records as a CSV file does.
TEST(RecordSearchCsv, ADbfFileNamesTheRecordsByItsRows) {
  CsvRig r({u"10", u"20", u"30"});
  OrvDb& t = *r.survey.table;
  t.SetCellParsed(r.a, 2, u"北側", 0);
  t.SetCellParsed(r.a, 3, u"南側", 0);
  r.Bind();
  // The last row shares its UID with record 2 but not its A, so it must not count: two records are
  // found for three rows.
  const std::string csv = r.File("rows.csv", "UID,A\r\n30,南側\r\n20,北側\r\n20,東側\r\n");
  // Declares both columns as text for ogr2ogr, so the UID is written as a string field.
  r.File("rows.csvt", "String,String\r\n");
  const std::string dbf = r.rig.scratch.Path("rows.dbf");
  RunCommand("ogr2ogr -f 'ESRI Shapefile' -lco ENCODING=CP932 '" + dbf + "' '" + csv + "' 2>&1");
  // Makes sure that the table really holds three rows with a text UID. If the conversion failed,
  // the test stops here instead of blaming the search.
  ASSERT_EQ(RunCommand("ogrinfo -ro -al -q '" + dbf + "' | grep -c 'UID (String) = '"), "3\n");
  EXPECT_EQ(r.Pane().RunCommandString(305, u"FindByCsv " + plat::FromUtf8(dbf)), 1);
  EXPECT_EQ(r.Marked(), (std::vector<int>{2, 3}));
  EXPECT_EQ(r.rig.shell.notices, (std::vector<std::u16string>{u"2 件が該当しました"}));
}
