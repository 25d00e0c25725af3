// The survey table's script: the arguments its functions receive, the
// CheckField answer and the failures that leave everything as it was.
#include "survey/field_check_script.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_link_consent.h"
#include "attrdb/orv_field_types.h"
#include "platform/plat_utf8.h"
#include "survey/db_list_box.h"
#include "../support/built_script_runner.h"
#include "support/register_fixture.h"
#include "survey/register_state.h"
#include "ui/qy_script_runner.h"

namespace {

// A table with three text fields and an edit row.
struct ScriptTable {
  OrvDb table;
  std::vector<std::u16string> reports;
  ScriptTable() {
    table.AddFieldNamed(kOrvFieldString, u"name", 0, 64);
    table.AddFieldNamed(kOrvFieldString, u"note", 0, 64);
    table.AddFieldNamed(kOrvFieldString, u"kind", 0, 64);
    table.SetRecordCount(1);
  }
  int Run(const std::u16string& script, const std::u16string& function, const std::u16string* first,
          std::u16string* result, const std::u16string* extra = nullptr) {
    return RunFieldScript(&table, function, first, result, extra, &script,
                          [this](const std::u16string& text) { reports.push_back(text); });
  }
};

TEST(FieldCheckScript, JoinEscapesTabsAndTheEscapeCharacter) {
  EXPECT_EQ(u"a\tb", JoinScriptValues({u"a", u"b"}));
  EXPECT_EQ(u"x\\ty\tz", JoinScriptValues({u"x\ty", u"z"}));
  EXPECT_EQ(u"C:\\\\p\t", JoinScriptValues({u"C:\\p", u""}));
  EXPECT_EQ(u"", JoinScriptValues({}));
}

TEST(FieldCheckScript, FunctionsReceiveTheEditRowInFieldOrder) {
  ScriptTable t;
  t.table.SetCellParsed(0, kEditRowRecord, u"A\t1", 0);  // a tab inside a value
  t.table.SetCellParsed(2, kEditRowRecord, u"true", 0);
  const std::u16string script =
      u"function Validate(changed, names, raw, shown, extra) {"
      u"  return [changed, names.split('\\t').length, raw.split('\\t').length, raw.split('\\t')[2],"
      u"          typeof changed, extra].join('|'); }";
  std::u16string result;
  const std::u16string extra = u"NumOfJpeg\t2";
  ASSERT_EQ(1, t.Run(script, u"Validate", nullptr, &result, &extra));
  // The tab in field 0 does not shift the columns: field 2 stays third.
  EXPECT_EQ(u"|3|3|true|string|NumOfJpeg\t2", result);
  EXPECT_TRUE(t.reports.empty());
}

TEST(FieldCheckScript, FailuresAnswerZeroAndOnlyALoadFailureIsShown) {
  ScriptTable t;
  std::u16string result = u"unchanged";
  // The script does not mention the function: no call at all.
  EXPECT_EQ(0, t.Run(u"function other() { return 'x'; }", u"CheckField", nullptr, &result));
  EXPECT_EQ(u"unchanged", result);
  // Only a comment mentions it: the call fails and is traced, not shown.
  EXPECT_EQ(0, t.Run(u"// CheckField\nfunction other() {}", u"CheckField", nullptr, &result));
  EXPECT_EQ(u"", result);
  EXPECT_TRUE(t.reports.empty());
  // A syntax error is shown once per call with the engine's text.
  EXPECT_EQ(0, t.Run(u"function CheckField( {", u"CheckField", nullptr, &result));
  ASSERT_EQ(1u, t.reports.size());
  EXPECT_EQ(0u, t.reports[0].rfind(u"[800A03EC] ", 0));
  // A run-time error.
  EXPECT_EQ(0, t.Run(u"function CheckField() { return nothing.here; }", u"CheckField", nullptr, &result));
  EXPECT_EQ(1u, t.reports.size());
}

TEST(FieldCheckScript, ARunawayScriptIsStopped) {
  ScriptTable t;
  const int previous = SetFieldScriptTimeLimit(100);
  std::u16string result;
  EXPECT_EQ(0, t.Run(u"function CheckField() { while (true) {} }", u"CheckField", nullptr, &result));
  EXPECT_EQ(u"", result);
  SetFieldScriptTimeLimit(previous);
}

TEST(FieldCheckScript, TheTablesOwnScriptIsTheDefault) {
  ScriptTable t;
  t.table.SetScriptText(u"function CheckField(f) { return 'Disable,' + f; }", 0);
  std::u16string result;
  const std::u16string first = u"note";
  ASSERT_EQ(1, RunFieldScript(&t.table, u"CheckField", &first, &result, nullptr, nullptr, nullptr));
  EXPECT_EQ(u"Disable,note", result);
}

TEST(FieldCheckScript, CheckFieldAnswers) {
  ScriptTable t;
  using K = FieldStateChange::Kind;
  struct Case {
    const char16_t* answer;
    std::vector<FieldStateChange> expected;
  };
  const Case cases[] = {
      // Three lines: two fields off, one marked red, one on.
      {u"Disable,name,note\r\nMark,#FF0000,kind\nEnable,name",
       {{K::kEnable, 0, 0}, {K::kEnable, 1, 0}, {K::kMark, 2, 0x0000FF}, {K::kEnable, 0, 1}}},
      // Mark with one name and no colour: the name is the colour.
      {u"Mark,kind", {}},
      {u"Mark", {}},
      // Words before the keyword are skipped; keywords ignore case.
      {u"whatever, disable, note", {{K::kEnable, 1, 0}}},
      // A plain hexadecimal colour is the colour value; UnMark clears.
      {u"MARK,FF8000,name\nUnMark,kind", {{K::kMark, 0, 0xFF8000}, {K::kMark, 2, -1}}},
      // Unknown names and a second keyword on the line are names too.
      {u"Enable,nosuch,Disable,kind", {{K::kEnable, 2, 1}}},
      // Quoted fields may hold commas.
      {u"Disable,\"no,such\",note", {{K::kEnable, 1, 0}}},
      {u"", {}},
  };
  for (const Case& c : cases) {
    const std::vector<FieldStateChange> got = ParseCheckFieldAnswer(&t.table, c.answer);
    ASSERT_EQ(c.expected.size(), got.size()) << plat::ToUtf8(c.answer);
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(c.expected[i].kind, got[i].kind) << plat::ToUtf8(c.answer);
      EXPECT_EQ(c.expected[i].field, got[i].field) << plat::ToUtf8(c.answer);
      EXPECT_EQ(c.expected[i].value, got[i].value) << plat::ToUtf8(c.answer);
    }
  }
}

}  // namespace

namespace {

TEST(FieldCheckScript, ThePaneAppliesCheckFieldToTheFieldList) {
  register_fixture::RegisterRig r;
  r.survey.table->SetScriptText(
      u"function CheckField(f, names, raw) {"
      u"  return f == '' ? 'Disable,UID,EndFlg\\nMark,#00FF00,UID' : 'Enable,EndFlg\\r\\nUnMark,UID'; }",
      0);
  r.TrustScripts();
  DBListBox* list = r.pane->GetFieldList();
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(1, r.pane->RunCheckFieldScript(r.survey.table, -1, list));
  EXPECT_EQ(0, list->IsFieldEnabled(r.survey.uidField));
  EXPECT_EQ(0, list->IsFieldEnabled(r.survey.endFlgField));
  EXPECT_EQ(0x00FF00, list->GetFieldMark(r.survey.uidField));
  // A change of one field: the earlier states stay unless the answer changes them.
  EXPECT_EQ(1, r.pane->RunCheckFieldScript(r.survey.table, r.survey.endFlgField, list));
  EXPECT_EQ(0, list->IsFieldEnabled(r.survey.uidField));
  EXPECT_EQ(1, list->IsFieldEnabled(r.survey.endFlgField));
  EXPECT_EQ(-1, list->GetFieldMark(r.survey.uidField));
  // A script that does not load changes nothing and is shown.
  r.survey.table->SetScriptText(u"function CheckField( {", 0);
  r.TrustScripts();
  EXPECT_EQ(0, r.pane->RunCheckFieldScript(r.survey.table, -1, list));
  EXPECT_EQ(0, list->IsFieldEnabled(r.survey.uidField));
  EXPECT_EQ(1u, r.rig.shell.messages.size());
}

// The first run of a project's script asks the user; the answer is kept by
// the project's file, so that the question comes once per project.
TEST(FieldCheckScript, TheFirstRunOfAProjectsScriptAsksOnce) {
  register_fixture::RegisterRig r;
  r.survey.table->SetScriptText(u"function CheckField(f) { return 'Disable,UID'; }", 0);
  DBListBox* list = r.pane->GetFieldList();
  ASSERT_NE(nullptr, list);
  r.rig.shell.messageAnswer = pane_mb::kIdYes;
  EXPECT_EQ(1, r.pane->RunCheckFieldScript(r.survey.table, -1, list));
  ASSERT_EQ(1u, r.rig.shell.messages.size());
  EXPECT_NE(std::u16string::npos, r.rig.shell.messages[0].find(u"スクリプトを実行しますか"));
  EXPECT_NE(std::u16string::npos, r.rig.shell.messages[0].find(r.Path("field.orv")));
  EXPECT_EQ(0, list->IsFieldEnabled(r.survey.uidField));
  // Later runs, and a new pane on the same settings, ask no more.
  EXPECT_EQ(1, r.pane->RunCheckFieldScript(r.survey.table, -1, list));
  r.MakePane();
  EXPECT_EQ(1, r.pane->RunCheckFieldScript(r.survey.table, -1, r.pane->GetFieldList()));
  EXPECT_EQ(1u, r.rig.shell.messages.size());
  // The same tables under another project file are another project.
  r.survey.project.SetPathName(r.Path("other.orv").c_str());
  r.rig.shell.messageAnswer = 7;
  EXPECT_EQ(0, r.pane->RunCheckFieldScript(r.survey.table, -1, r.pane->GetFieldList()));
  EXPECT_EQ(2u, r.rig.shell.messages.size());
  EXPECT_NE(TableScriptTrustKey(r.survey.table), u"");
}

// A refused script is no script: nothing changes, nothing is shown again,
// and a registration goes on without its Validate.
TEST(FieldCheckScript, ARefusedScriptIsNoScript) {
  register_fixture::RegisterRig r;
  r.survey.table->SetScriptText(
      u"function CheckField(f) { return 'Disable,UID'; }\nfunction Validate() { return 'objection'; }", 0);
  DBListBox* list = r.pane->GetFieldList();
  ASSERT_NE(nullptr, list);
  r.rig.shell.messageAnswer = 7;  // No
  EXPECT_EQ(0, r.pane->RunCheckFieldScript(r.survey.table, -1, list));
  EXPECT_EQ(1, list->IsFieldEnabled(r.survey.uidField));
  EXPECT_EQ(1u, r.rig.shell.messages.size());
  r.rig.shell.messageAnswer = pane_mb::kIdYes;
  EXPECT_EQ(0, r.pane->RunCheckFieldScript(r.survey.table, -1, list));
  EXPECT_EQ(0, r.pane->ValidateRecord(r.survey.table, 1, r.Path("field")));  // not run
  EXPECT_EQ(1u, r.rig.shell.messages.size());
}

// A crafted CheckField (the string-length bomb, the allocation loop, an
// endless loop) gives the no-script answer: the field list keeps its states,
// no message is shown, and this process goes on; a normal script runs after.
TEST(FieldCheckScript, AHostileCheckFieldIsNoScript) {
  register_fixture::RegisterRig r;
  r.survey.table->SetScriptText(u"function CheckField(f) { return 'Disable,UID'; }", 0);
  r.TrustScripts();
  DBListBox* list = r.pane->GetFieldList();
  ASSERT_NE(nullptr, list);
  ASSERT_EQ(1, r.pane->RunCheckFieldScript(r.survey.table, -1, list));
  const int previous = SetFieldScriptTimeLimit(300);
  for (const char16_t* script :
       {u"function CheckField(f) { var s = 'x'.repeat(1 << 30); return 'Enable,UID' + s + s; }",
        u"function CheckField(f) { var a = []; for (;;) a.push(new Array(1 << 20).fill(1)); }",
        u"function CheckField(f) { for (;;) {} }",
        u"function CheckField(f) { return CheckField(f) + 'Enable,UID'; }"}) {
    r.survey.table->SetScriptText(script, 0);
    r.TrustScripts();
    EXPECT_EQ(0, r.pane->RunCheckFieldScript(r.survey.table, -1, list)) << plat::ToUtf8(script);
    EXPECT_EQ(0, list->IsFieldEnabled(r.survey.uidField)) << plat::ToUtf8(script);
  }
  SetFieldScriptTimeLimit(previous);
  EXPECT_TRUE(r.rig.shell.messages.empty());
  r.survey.table->SetScriptText(u"function CheckField(f) { return 'Enable,UID'; }", 0);
  r.TrustScripts();
  EXPECT_EQ(1, r.pane->RunCheckFieldScript(r.survey.table, -1, list));
  EXPECT_EQ(1, list->IsFieldEnabled(r.survey.uidField));
}

// The yes is for the script the user was asked about: another script in
// the project at the same path (a file saved anew there) asks again, and
// the first one, back again, does not. The answers are the user's alone.
TEST(FieldCheckScript, AnotherScriptAtTheSamePathAsksAgain) {
  register_fixture::RegisterRig r;
  DBListBox* list = r.pane->GetFieldList();
  ASSERT_NE(nullptr, list);
  r.rig.shell.messageAnswer = pane_mb::kIdYes;
  const std::u16string first = u"function CheckField(f) { return 'Disable,UID'; }";
  const std::u16string second = u"function CheckField(f) { return 'Enable,UID'; }";
  const std::u16string scripts[] = {first, first, second, second, first};
  const size_t asked[] = {1, 1, 2, 2, 2};
  for (size_t i = 0; i < 5; ++i) {
    r.survey.table->SetScriptText(scripts[i].c_str(), 0);
    EXPECT_EQ(1, r.pane->RunCheckFieldScript(r.survey.table, -1, list)) << i;
    EXPECT_EQ(asked[i], r.rig.shell.messages.size()) << i;
  }
  EXPECT_NE(TableScriptTrustKey(r.survey.table), u"");
  struct stat status {};
  ASSERT_EQ(::stat(plat::ToUtf8(OrvConsentFileName()).c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST(FieldCheckScript, WithoutTheRunnerNoScriptRuns) {
  ScriptTable t;
  const std::u16string previous = QySetScriptRunnerPath(u"/nonexistent/velunor-script");
  std::u16string result = u"unchanged";
  EXPECT_EQ(0, t.Run(u"function CheckField() { return 'x'; }", u"CheckField", nullptr, &result));
  EXPECT_EQ(u"", result);
  EXPECT_TRUE(t.reports.empty());
  QySetScriptRunnerPath(previous);
}

}  // namespace
