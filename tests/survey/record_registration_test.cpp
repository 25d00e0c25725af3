// Registering a record: the required-item check of the choice groups, the
// question over missing items, the script's Validate, what is written into
// the record and the save it queues.
#include "survey/record_registration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "attrdb/orv_db_links.h"
#include "attrdb/orv_db_linked_edits.h"
#include "survey/field_check_script.h"
#include "survey/field_groups.h"
#include "support/register_fixture.h"

namespace {

using register_fixture::RegisterRig;

// The survey table of the tests: UID, EndFlg, then the fields of the case.
struct Fields {
  RegisterRig& r;
  int Add(int type, const char16_t* name, bool required = false) {
    const int field = r.survey.AddField(type, name);
    if (required) r.Require(field);
    return field;
  }
  std::vector<std::u16string> Missing() {
    std::vector<FieldGroup> groups;
    BuildFieldGroups(r.survey.table, 0, &groups);
    return CollectMissingItems(r.survey.table, groups);
  }
};

TEST(RecordRegistration, RequiredSingleChoiceNeedsOneOptionOn) {
  RegisterRig r;
  Fields f{r};
  f.Add(kOrvFieldBool, u"@@@天気", true);
  const int sunny = f.Add(kOrvFieldBool, u"@晴");
  f.Add(kOrvFieldBool, u"@雨");
  f.Add(kOrvFieldBool, u"@@@任意");  // not required: never reported
  f.Add(kOrvFieldBool, u"@a");
  EXPECT_EQ((std::vector<std::u16string>{u"天気"}), f.Missing());
  r.Edit(sunny, u"1");
  EXPECT_TRUE(f.Missing().empty());
}

TEST(RecordRegistration, MultipleChoiceGroups) {
  RegisterRig r;
  Fields f{r};
  // Text members without their own mark never count, even all empty.
  f.Add(kOrvFieldString, u"@@メモ", true);
  f.Add(kOrvFieldString, u"@m1");
  f.Add(kOrvFieldString, u"@m2");
  // Options and required members.
  f.Add(kOrvFieldString, u"@@状態", true);
  const int option = f.Add(kOrvFieldBool, u"@良");
  const int text = f.Add(kOrvFieldString, u"@備考", true);
  const int number = f.Add(kOrvFieldInteger, u"@本数", true);
  EXPECT_EQ((std::vector<std::u16string>{u"備考", u"本数", u"状態"}), f.Missing());
  // A blank is text; a zero is a missing number.
  r.Edit(text, u" ");
  r.Edit(number, u"0");
  EXPECT_EQ((std::vector<std::u16string>{u"本数", u"状態"}), f.Missing());
  // The first option on ends the group's scan: later members are not examined.
  r.Edit(text, u"");
  r.Edit(option, u"1");
  EXPECT_TRUE(f.Missing().empty());
}

TEST(RecordRegistration, TheQuestionListsFiveNamesAndTheTotal) {
  EXPECT_EQ(u"a\r\nb\r\nc\r\nd\r\ne\r\n他、合わせて　7　件 の未入力項目があります\r\n このまま登録しますか？",
            MissingItemsQuestion({u"a", u"b", u"c", u"d", u"e", u"f", u"g"}));
  EXPECT_EQ(u"a\r\n の未入力項目があります\r\n このまま登録しますか？", MissingItemsQuestion({u"a"}));
}

TEST(RecordRegistration, CountsJpegFilesDirectlyInTheFolder) {
  TestScratch scratch;
  for (const char* name : {"A.JPG", "b.jpeg", "c.png", "d.jpg.txt"}) std::ofstream(scratch.Path(name)) << "x";
  std::filesystem::create_directories(scratch.Path("F1"));
  std::ofstream(scratch.Path("F1/e.jpg")) << "x";
  std::filesystem::create_directories(scratch.Path("g.jpg"));
  EXPECT_EQ(2, CountJpegFiles(plat::FromUtf8(scratch.Path())));
  EXPECT_EQ(0, CountJpegFiles(plat::FromUtf8(scratch.Path("none"))));
}

TEST(RecordRegistration, OptionsAreReadInAnyCaseAndOrder) {
  const AttachAttrOptions o = ParseAttachAttrOptions({u"-nextrec", u"x", u"-VALIDATE", u"-CopyIniRec"});
  EXPECT_TRUE(o.nextRecord);
  EXPECT_TRUE(o.validate);
  EXPECT_TRUE(o.copyInitialRecord);
  EXPECT_FALSE(o.noValidate);
}

// A pane whose survey table has a required single-choice group and a staff
// id field; record 1 (UID 12) current.
struct Registration : RegisterRig {
  int staff, option, note;
  Registration() {
    staff = survey.AddField(kOrvFieldInteger, u"StaffID");
    note = survey.AddField(kOrvFieldString, u"note");
    Require(survey.AddField(kOrvFieldBool, u"@@@区分"));
    option = survey.AddField(kOrvFieldBool, u"@A");
    rig.shell.ints[u"App/StaffID"] = 42;
    pane->FillFieldLists(survey.layer);
    MakeCurrent(0);
  }
  int Attach(std::vector<std::u16string> options = {}) { return pane->OnAttachAttr(0, options); }
  int Cell(int field, int record) { return survey.table->GetCellInt(field, record, 0); }
};

TEST(RecordRegistration, ACompleteRecordIsWrittenStampedAndQueued) {
  Registration r;
  r.Edit(r.note, u"checked");
  r.Edit(r.option, u"1");
  r.pane->SetEditFlag(1);
  EXPECT_EQ(1, r.Attach());
  EXPECT_EQ(u"checked", r.survey.table->CellText(r.note, 1));
  EXPECT_EQ(u"12", r.survey.table->CellText(r.survey.uidField, 1));
  EXPECT_EQ(1, r.Cell(r.survey.endFlgField, 1));
  EXPECT_EQ(42, r.Cell(r.staff, 1));
  EXPECT_EQ((std::set<int>{1}), r.pane->GetEditedQueue());
  EXPECT_EQ(1000u, r.rig.host.timers.at(1));
  EXPECT_EQ(0, r.pane->GetEditFlag());
  EXPECT_TRUE(r.rig.shell.messages.empty());
  // The status bar says so instead of a message box.
  EXPECT_EQ((std::vector<pane_fixture::StatusText>{
                {0, u"現在のポイント(UID=12) を登録しました　必須項目で未入力はありません", 0x000000}}),
            r.rig.shell.statusTexts);
  // The record other than the current one is untouched.
  EXPECT_EQ(u"", r.survey.table->CellText(r.note, 2));
}

// Registering again with no staff chosen (staff id 0) keeps the staff who
// registered the record; a chosen staff replaces them.
TEST(RecordRegistration, ARegistrationWithoutStaffKeepsTheRecordsStaff) {
  Registration r;
  r.Edit(r.option, u"1");
  ASSERT_EQ(1, r.Attach());
  ASSERT_EQ(42, r.Cell(r.staff, 1));
  r.rig.shell.ints[u"App/StaffID"] = 0;
  r.MakeCurrent(0);
  r.Edit(r.note, u"again");
  ASSERT_EQ(1, r.Attach());
  EXPECT_EQ(u"again", r.survey.table->CellText(r.note, 1));
  EXPECT_EQ(42, r.Cell(r.staff, 1));
  r.rig.shell.ints[u"App/StaffID"] = 7;
  r.MakeCurrent(0);
  ASSERT_EQ(1, r.Attach());
  EXPECT_EQ(7, r.Cell(r.staff, 1));
}

TEST(RecordRegistration, MissingItemsAskAndNoWritesNothing) {
  Registration r;
  r.Edit(r.note, u"typed");
  r.pane->SetEditFlag(1);
  r.rig.shell.messageAnswer = 7;  // No
  EXPECT_EQ(9, r.Attach());
  ASSERT_EQ(1u, r.rig.shell.messages.size());
  EXPECT_EQ(u"区分\r\n の未入力項目があります\r\n このまま登録しますか？", r.rig.shell.messages[0]);
  EXPECT_EQ(u"", r.survey.table->CellText(r.note, 1));
  EXPECT_TRUE(r.pane->GetEditedQueue().empty());
  EXPECT_EQ(1, r.pane->GetEditFlag());

  r.rig.shell.messageAnswer = 6;  // Yes: registered as incomplete
  EXPECT_EQ(1, r.Attach());
  EXPECT_EQ(u"typed", r.survey.table->CellText(r.note, 1));
  EXPECT_EQ(2, r.Cell(r.survey.endFlgField, 1));
  // Registered with missing items: the status bar does not say "none missing".
  EXPECT_TRUE(r.rig.shell.statusTexts.empty());
}

TEST(RecordRegistration, ValidateMayObject) {
  Registration r;
  r.Edit(r.option, u"1");
  r.survey.table->SetScriptText(
      u"function Validate(c, names, raw, shown, jpeg) { return jpeg == 'NumOfJpeg\\t0' ? 'no photo' : ''; }", 0);
  r.TrustScripts();
  // -Validate: the objection is shown and the registration refused.
  EXPECT_EQ(-1, r.Attach({u"-Validate"}));
  EXPECT_EQ((std::vector<std::u16string>{u"no photo"}), r.rig.shell.messages);
  EXPECT_EQ(0, r.Cell(r.survey.endFlgField, 1));
  // Without it the user may register anyway (Yes) or not (No).
  r.rig.shell.messageAnswer = 7;
  EXPECT_EQ(-1, r.Attach());
  EXPECT_EQ(u"no photo\r\n\r\n このまま登録してよろしいですか？", r.rig.shell.messages.back());
  r.rig.shell.messageAnswer = 6;
  EXPECT_EQ(1, r.Attach());
  EXPECT_EQ(1, r.Cell(r.survey.endFlgField, 1));
  // -NoValidate skips the script.
  r.rig.shell.messages.clear();
  EXPECT_EQ(1, r.Attach({u"-NoValidate", u"-Validate"}));
  EXPECT_TRUE(r.rig.shell.messages.empty());
  // A photo in the record folder satisfies it.
  const std::u16string folder = r.Path("field/pts/12");
  std::filesystem::create_directories(plat::ToUtf8(folder));
  std::ofstream(plat::ToUtf8(folder + u"/12-1.JPG")) << "x";
  EXPECT_EQ(1, r.Attach({u"-Validate"}));
  EXPECT_TRUE(r.rig.shell.messages.empty());
}

TEST(RecordRegistration, ScriptThatDoesNotLoadIsShownAndRegistrationGoesOn) {
  Registration r;
  r.Edit(r.option, u"1");
  r.survey.table->SetScriptText(u"function Validate( {", 0);
  r.TrustScripts();
  EXPECT_EQ(1, r.Attach({u"-Validate"}));
  ASSERT_EQ(1u, r.rig.shell.messages.size());
  EXPECT_EQ(0u, r.rig.shell.messages[0].rfind(u"[800A03EC] ", 0));
}

TEST(RecordRegistration, CopyIniRecFillsTheInitialRecord) {
  Registration r;
  r.Edit(r.option, u"1");
  r.Edit(r.note, u"default");
  EXPECT_EQ(1, r.Attach({u"-CopyIniRec"}));
  EXPECT_EQ(u"default", r.survey.table->CellText(r.note, 0));
}

TEST(RecordRegistration, NextRecMovesOnAfterCopyIniRec) {
  Registration r;
  r.Edit(r.option, u"1");
  r.Edit(r.note, u"first");
  EXPECT_EQ(1, r.Attach({u"-NextRec", u"-CopyIniRec"}));
  EXPECT_EQ(u"first", r.survey.table->CellText(r.note, 0));
  EXPECT_EQ(2, r.pane->GetCurrentRecord());
  // On the last record the pane stays.
  r.MakeCurrent(2);
  r.Edit(r.option, u"1");
  EXPECT_EQ(1, r.Attach({u"-NextRec"}));
  EXPECT_EQ(3, r.pane->GetCurrentRecord());
}

TEST(RecordRegistration, NothingToRegister) {
  Registration r;
  r.MakeCurrent(-1);  // no current record
  EXPECT_EQ(-1, r.Attach());
  r.MakeCurrent(0);
  r.survey.layer->DeletePoint(1);  // the current point is not live
  EXPECT_EQ(-1, r.Attach());
  EXPECT_TRUE(r.rig.shell.messages.empty());
  EXPECT_TRUE(r.pane->GetEditedQueue().empty());
}

TEST(RecordRegistration, TheExecutorRunsAttachAttr) {
  Registration r;
  r.Edit(r.option, u"1");
  EXPECT_EQ(1, r.pane->RunCommandString(0, u"AttachAttr -NoValidate"));
  EXPECT_EQ(1, r.Cell(r.survey.endFlgField, 1));
  r.rig.shell.editable = false;
  EXPECT_EQ(-3, r.pane->RunCommandString(0, u"AttachAttr"));
}

// A table linked to an outside database is read from it at every open: a
// registration there would be lost, so it is refused with the reason and
// nothing is written or queued. Only a SQL Server link that writes its
// records back at the save takes the registration.
TEST(RecordRegistration, ALinkedTableRefusesTheRegistrationWithTheReason) {
  OrvAdoLink sqlite;
  sqlite.Mode = 1;
  sqlite.Connect = u"Driver=SQLite3;Database=/data/調査点.sqlite;";
  sqlite.TableName = u"調査 点";
  OrvAdoLink postgres = sqlite;
  postgres.Connect = u"Driver={PostgreSQL Unicode};Server=db;Database=survey;PWD=secret;";
  OrvAdoLink postgresSql = postgres;
  postgresSql.Mode = 2;
  postgresSql.SQL = u"SELECT * FROM t";
  OrvAdoLink sqlServerBulk = postgres;
  sqlServerBulk.Connect = u"Driver={SQL Server};Server=db;";
  sqlServerBulk.Options = 2;
  OrvAdoLink sqlServerPlain = sqlServerBulk;
  sqlServerPlain.Options = 1;
  OrvDaoLink workbook;
  workbook.Path = u"/data/調査点.xlsx";
  workbook.TableName = u"調査点";
  struct Case {
    const char* name;
    OrvAdoLink ado;
    OrvDaoLink dao;
    bool refused;
    const char16_t* source;
  };
  const Case cases[] = {
      {"SQLite table", sqlite, {}, true, u"「調査 点」"},
      {"PostgreSQL table", postgres, {}, true, u"「調査 点」"},
      {"PostgreSQL SQL text", postgresSql, {}, true, u"「SQL」"},
      {"workbook through DAO", {}, workbook, true, u"「/data/調査点.xlsx : 調査点」"},
      {"SQL Server without bulk update", sqlServerPlain, {}, true, u"「調査 点」"},
      {"SQL Server with bulk update", sqlServerBulk, {}, false, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Registration r;
    OrvDb& table = *r.survey.table;
    if (c.ado.Mode != 0) table.SetAdoLink(c.ado, 1, 1);
    else table.SetDaoLink(c.dao, 1, 1);
    EXPECT_EQ(c.refused, OrvDbLinkDropsEdits(table));
    r.Edit(r.note, u"所見 A");
    r.Edit(r.option, u"1");
    r.pane->SetEditFlag(1);
    if (!c.refused) {
      EXPECT_EQ(1, r.Attach());
      EXPECT_EQ(u"所見 A", table.CellText(r.note, 1));
      continue;
    }
    EXPECT_EQ(9, r.Attach());
    ASSERT_EQ(1u, r.rig.shell.messages.size());
    const std::u16string& message = r.rig.shell.messages[0];
    EXPECT_EQ(OrvDbLinkedEditRefusal(table), message);
    EXPECT_NE(message.find(c.source), std::u16string::npos);
    EXPECT_NE(message.find(u"書き戻されない"), std::u16string::npos);
    EXPECT_EQ(message.find(u"secret"), std::u16string::npos);
    EXPECT_EQ(u"", table.CellText(r.note, 1));
    EXPECT_EQ(0, r.Cell(r.survey.endFlgField, 1));
    EXPECT_TRUE(r.pane->GetEditedQueue().empty());
  }
}

}  // namespace
