/*
 * Runs functions of a survey table's script through a separate runner process and applies a
 * CheckField answer to the field list. RunCheckFieldScript starts the chain: RunFieldScript asks
 * the consent callback, which leads to AllowTableScript, then sends the edit row's names and
 * values as tab-joined arguments. The answer comes back through ParseCheckFieldAnswer, which looks
 * its names up in the table before the list box is touched. The time limit and the answers for
 * projects without a path are state that outlives a single call.
 */
#include "survey/field_check_script.h"

#include <map>
#include <optional>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_link_consent.h"
#include "foundation/qy_number_parse.h"
#include "foundation/qy_tokenize.h"
#include "foundation/qy_trace.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"
#include "platform/plat_wformat.h"
#include "survey/db_list_box.h"
#include "survey/db_list_shell.h"
#include "survey/register_state.h"
#include "ui/qy_active_script_host.h"
#include "ui/qy_script_runner.h"

namespace {

// Each value is read as the table's own fixed-size cell read gives it.
constexpr int kCellTextLength = 1024;

int g_timeLimitMs = kScriptTimeLimitMs;

// What the trace says when the script runner gave no answer: it could not
// start, or it ended (a crash, its memory or time limit) before it answered.
const char16_t kScriptEndedText[] =
    u"スクリプトを実行できませんでした（実行環境が起動できないか、メモリまたは時間の上限で停止しました）。";

const char16_t kScriptQuestion[] =
    u"このプロジェクトにはスクリプトが含まれています。\r\n%s\r\n\r\n"
    u"スクリプトはプロジェクトの作成者が書いたプログラムです。"
    u"信頼できる提供元のプロジェクトの場合だけ実行してください。\r\n\r\n"
    u"このプロジェクトのスクリプトを実行しますか？";

// The answers about projects that have no file yet, by project object id,
// for this run of the program.
std::map<int, bool> g_unsavedAnswers;

std::u16string ReadEditRowCell(OrvDb* table, int field, int follow) {
  char16_t buffer[kCellTextLength] = {};
  if (!table->GetCellText(field, kEditRowRecord, buffer, kCellTextLength, follow)) return std::u16string();
  return buffer;
}

// CR and LF each end a line and empty lines are dropped, so "A\r\n\r\nB" gives just A and B, and a
// last line without an ending still counts.
std::vector<std::u16string> SplitLines(const std::u16string& text) {
  std::vector<std::u16string> lines;
  std::u16string line;
  for (char16_t c : text) {
    if (c == u'\r' || c == u'\n') {
      if (!line.empty()) lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

int SetFieldScriptTimeLimit(int milliseconds) {
  const int previous = g_timeLimitMs;
  g_timeLimitMs = milliseconds;
  return previous;
}

std::u16string JoinScriptValues(const std::vector<std::u16string>& values) {
  std::u16string joined;
  for (size_t i = 0; i < values.size(); ++i) {
    // Separators go between values, empty ones too: a, an empty text and c join to a, tab, tab, c,
    // so the column numbers hold.
    if (i > 0) joined += u'\t';
    for (char16_t c : values[i]) {
      // The backslash has to be escaped along with the tab; otherwise a value holding a literal
      // backslash and t would look the same as an escaped tab.
      if (c == u'\t')
        joined += u"\\t";
      else if (c == u'\\')
        joined += u"\\\\";
      else
        joined += c;
    }
  }
  return joined;
}

std::vector<std::u16string> BuildFieldScriptArguments(OrvDb* table, const std::u16string& first,
                                                      const std::u16string* extra) {
  std::vector<std::u16string> names, raw, shown;
  const int count = table->GetFieldCount();
  for (int field = 0; field < count; ++field) {
    const char16_t* name = table->GetFieldName(field);
    // Each pass adds one entry to all three lists, for a nameless field or an unreadable cell too,
    // so column n means the same field in each argument.
    names.push_back(name ? name : u"");
    raw.push_back(ReadEditRowCell(table, field, 0));
    shown.push_back(ReadEditRowCell(table, field, 1));
  }
  std::vector<std::u16string> arguments{first, JoinScriptValues(names), JoinScriptValues(raw),
                                        JoinScriptValues(shown)};
  if (extra) arguments.push_back(*extra);
  return arguments;
}

int RunFieldScript(OrvDb* table, const std::u16string& name, const std::u16string* first,
                   std::u16string* result, const std::u16string* extra, const std::u16string* script,
                   const FieldScriptErrorReport& report, const FieldScriptConsent& consent) {
  if (!table) return 0;
  const std::u16string& text = (script && !script->empty()) ? *script : table->GetScriptText();
  // This is a plain text search, so a name that stands only in a comment passes too. It comes
  // before the consent so that a script without the function never brings up the question.
  if (text.find(name) == std::u16string::npos) return 0;
  // A script the user does not allow is no script.
  if (consent && !consent()) return 0;

  // The script runs in the script runner's process, with a new engine for
  // every call: nothing of one call survives into the next, and a script
  // that crashes, takes too much memory or runs on ends only the runner.
  ScriptRequest request;
  // A negative limit is sent as 0, since the cast alone would turn -1 into 4294967295.
  request.timeLimitMs = static_cast<uint32_t>(g_timeLimitMs > 0 ? g_timeLimitMs : 0);
  request.language = u"JScript";
  request.script = text;
  request.function = name;
  request.arguments = BuildFieldScriptArguments(table, first ? *first : u"", extra);
  const std::optional<ScriptAnswer> answer = QyRunScriptInRunner(request);
  if (!answer) {
    if (result) result->clear();
    QyTrace(u"%s", kScriptEndedText);
    return 0;
  }
  // This answer and the early returns above leave result as the caller had it; only a missing
  // answer clears it.
  if (answer->stage == ScriptStage::kNotStarted) return 0;
  if (answer->stage == ScriptStage::kNotLoaded) {
    if (report) report(answer->error);
    return 0;
  }
  // The result is stored before the call's success is checked, so a return of 0 can come with text
  // in it.
  if (result) *result = answer->result;
  if (answer->callAnswer != qy_script_call::kOk) {
    QyTrace(u"%s", answer->error.c_str());
    return 0;
  }
  return 1;
}

std::u16string TableScriptTrustKey(OrvDb* table) {
  if (!table) return std::u16string();
  OrvBase* project = table->GetOwnerProject();
  // The key depends on path and script text alone, so tables of one project with identical scripts
  // share one answer.
  return OrvFileConsentKey(project ? project->GetPathName() : table->GetPathName(), {table->GetScriptText()});
}

bool DbListWnd::AllowTableScript(OrvDb* table) {
  if (!table) return false;
  const std::u16string key = TableScriptTrustKey(table);
  // A project never saved is asked about once in this run.
  OrvBase* project = table->GetOwnerProject();
  const int sessionKey = project ? project->GetObjectId() : table->GetObjectId();
  if (key.empty()) {
    const auto known = g_unsavedAnswers.find(sessionKey);
    if (known != g_unsavedAnswers.end()) return known->second;
  } else {
    // Any value other than the two known ones falls through to the question.
    const int stored = OrvGetConsentAnswer(kScriptTrustSection, key);
    if (stored == kScriptTrustAllowed) return true;
    if (stored == kScriptTrustRefused) return false;
  }
  std::u16string where = project ? project->GetPathName() : table->GetPathName();
  if (where.empty()) where = project ? project->GetTitle() : table->GetTitle();
  // No is the default button, and whatever is not Yes counts as a refusal, which is kept below
  // just like a consent.
  const bool allowed =
      shell_.MessageBox(plat::Format(kScriptQuestion, where.c_str()),
                        pane_mb::kYesNo | pane_mb::kIconQuestion | pane_mb::kDefButton2) == pane_mb::kIdYes;
  if (key.empty())
    g_unsavedAnswers[sessionKey] = allowed;
  else
    OrvKeepConsentAnswer(kScriptTrustSection, key, allowed ? kScriptTrustAllowed : kScriptTrustRefused);
  return allowed;
}

std::vector<FieldStateChange> ParseCheckFieldAnswer(OrvDb* table, const std::u16string& answer) {
  std::vector<FieldStateChange> changes;
  for (const std::u16string& line : SplitLines(answer)) {
    std::vector<std::u16string> fields;
    QySplitCsvToVector(line.c_str(), fields, nullptr);
    size_t i = 0;
    FieldStateChange change;
    bool keyword = false;
    // The first keyword found rules the line: words before it are skipped and whatever follows is
    // taken as a field name. "Mark,FF0000,@a,@b" steps over the colour and yields two kMark
    // changes, for @a and @b, if the table has both.
    for (; i < fields.size() && !keyword; ++i) {
      const std::u16string& word = fields[i];
      keyword = true;
      if (plat::EqualIgnoreCase(word, u"Disable")) {
        change = {FieldStateChange::kEnable, -1, 0};
      } else if (plat::EqualIgnoreCase(word, u"Enable")) {
        change = {FieldStateChange::kEnable, -1, 1};
      } else if (plat::EqualIgnoreCase(word, u"UnMark")) {
        change = {FieldStateChange::kMark, -1, -1};
      } else if (plat::EqualIgnoreCase(word, u"Mark")) {
        // The colour is the next field; "Mark" ending the line does nothing.
        if (i + 1 >= fields.size()) {
          i = fields.size();
          keyword = false;
          break;
        }
        change = {FieldStateChange::kMark, -1, static_cast<int64_t>(QyParseHexColor(fields[++i].c_str()))};
      } else {
        keyword = false;
      }
    }
    if (!keyword) continue;
    for (; i < fields.size(); ++i) {
      // An unknown name is passed over and the rest of the line still applies; without a table no
      // name is found, so the answer gives no changes.
      const int field = table ? table->FindField(fields[i].c_str()) : -1;
      if (field < 0) continue;
      change.field = field;
      changes.push_back(change);
    }
  }
  return changes;
}

int DbListWnd::RunCheckFieldScript(OrvDb* table, int field, DBListBox* fieldList) {
  if (!table) return 0;
  // A negative field is allowed and hands the script an empty name.
  const char16_t* name = field >= 0 ? table->GetFieldName(field) : nullptr;
  const std::u16string changed = name ? name : u"";
  std::u16string answer;
  const auto report = [this](const std::u16string& text) { shell_.MessageBox(text, pane_mb::kIconInformation); };
  const auto consent = [this, table] { return AllowTableScript(table); };
  const int ran = RunFieldScript(table, u"CheckField", &changed, &answer, nullptr, nullptr, report, consent);
  // A failed call may have left its text in answer; clearing it keeps that from switching or
  // marking fields.
  if (!ran) answer.clear();
  if (!fieldList) return ran;
  for (const FieldStateChange& change : ParseCheckFieldAnswer(table, answer)) {
    if (change.kind == FieldStateChange::kEnable)
      fieldList->SetFieldEnabled(change.field, static_cast<int>(change.value));
    else
      fieldList->SetFieldMark(change.field, static_cast<int32_t>(change.value));
  }
  return ran;
}
