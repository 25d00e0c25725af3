// The No.11 form export: the inspection rows of a No.11 workbook filled
// from the survey layers of the open project and handed, with the template
// and the project's title, to the script sub-program "jop11.js", which makes
// the form. Problems met on the way go to a log shown at the end.
#include <ctime>
#include <memory>

#include "attrdb/orv_db.h"
#include "foundation/qy_file.h"
#include "foundation/qy_log_helper.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_resolve_path.h"
#include "foundation/qy_split_path.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "tools/no11_forms.h"
#include "tools/project_def_host.h"
#include "ui/qy_active_script_host.h"

namespace {

constexpr int kTextLimit = 1024;
constexpr int kCountField = 7;    // the number found in the survey record
constexpr int kSwitchField = 19;  // not empty: the second set of values
constexpr int kFolderField = 30;  // the folder of the last photo
constexpr int kPhotoFields = 31;  // name, full text of photos 1 to 3

// No.11 fields written from the survey fields after the check item's field:
// offsets 2 to 6 always, offsets 7 to 12 with the second set of values.
constexpr int kFirstValues[] = {9, 12, 14, 16, 18};
constexpr int kSecondValues[] = {20, 23, 25, 27, 29, 37};

std::u16string Limited(std::u16string text) {
  if (text.size() > kTextLimit) text.resize(kTextLimit);
  return text;
}

// A log line led by the local time.
void Log(QyLogHelper& log, const std::u16string& line) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[16];
  std::strftime(stamp, sizeof stamp, "%H:%M:%S ", &local);
  std::u16string text(stamp, stamp + std::char_traits<char>::length(stamp));
  text += line;
  log.Printf(u"%s", text.c_str());
}

std::u16string Row(int i) {
  const std::string number = std::to_string(i);
  return std::u16string(number.size() < 2 ? 2 - number.size() : 0, u' ') + std::u16string(number.begin(), number.end());
}

// The text reads as a decimal integer above 0 (leading blanks and a sign
// allowed, reading stops at the first other character).
bool IsPositiveCount(const std::u16string& text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) negative = text[at++] == u'-';
  bool positive = false;
  for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) positive = positive || text[at] != u'0';
  return positive && !negative;
}

// Fills one No.11 row from the first survey record with a count after the
// check item's field; false when no record has one.
bool FillRow(OrvDb& no11, int row, OrvDb& survey, int item) {
  const int count = survey.GetCount(0);
  for (int j = 1; j <= count; ++j) {
    const std::u16string found = survey.CellText(item + 1, j);
    if (!IsPositiveCount(found)) continue;
    auto copy = [&](int offset, int field) {
      no11.SetCellParsed(field, row, Limited(survey.CellDisplayText(item + offset, j)).c_str(), 0);
    };
    no11.SetCellParsed(kCountField, row, found.c_str(), 0);
    for (int k = 0; k < 5; ++k) copy(2 + k, kFirstValues[k]);
    const bool second = !no11.CellText(kSwitchField, row).empty();
    if (second) {
      for (int k = 0; k < 6; ++k) copy(7 + k, kSecondValues[k]);
    } else {
      copy(7, 37);
    }
    // The photos are the three fields after the attachment item's own field,
    // which follows the values: offsets 14 to 16 with the second set of
    // values, 8 to 10 without it.
    const int photos = second ? 14 : 8;
    for (int k = 0; k < 3; ++k) {
      const std::u16string photo = Limited(survey.CellDisplayText(item + photos + k, j));
      if (photo.empty()) continue;
      const QySplitPath parts(photo);
      no11.SetCellParsed(kPhotoFields + 1 + 2 * k, row, photo.c_str(), 0);
      no11.SetCellParsed(kFolderField, row, parts.GetFolder().c_str(), 0);
      no11.SetCellParsed(kPhotoFields + 2 * k, row, parts.Name().c_str(), 0);
    }
    return true;
  }
  return false;
}

}  // namespace

void No11FillTable(OrvMgr* project, OrvDb& no11, QyLogHelper& log) {
  OrvLayer* layer = nullptr;
  const int count = no11.GetCount(0);
  for (int i = 1; i <= count; ++i) {
    const std::u16string name = No11LayerName(no11, i);
    if (name.empty()) continue;
    if (!layer || layer->GetTitle() != name) {
      layer = project ? project->FindLayer(name.c_str()) : nullptr;
      if (!layer) {
        Log(log, Row(i) + u" :  " + name + u" レイヤーが見つかりません\r\n");
        continue;
      }
    }
    OrvDb* survey = layer->GetKindDb(kOrvKindPoint);
    const std::u16string title = layer->GetTitle();
    const std::u16string item = Limited(no11.CellText(6, i));
    if (item.empty()) {
      Log(log, Row(i) + u" : " + title + u" レイヤー  確認項目が空です\r\n");
      continue;
    }
    const int field = survey ? survey->FindField((u"@@" + item).c_str()) : -1;
    if (field < 0) {
      Log(log, Row(i) + u" : " + title + u" レイヤー  @@" + item + u" フィールドが見つかりません\r\n");
      continue;
    }
    if (!FillRow(no11, i, *survey, field))
      Log(log, Row(i) + u" : " + title + u" レイヤー   " + item + u" フィールドに該当するデータがないかすべて空です\r\n");
  }
}

std::u16string No11DataText(OrvDb& no11) {
  std::u16string text;
  const int count = no11.GetCount(0), fields = no11.GetFieldCount();
  for (int i = 1; i <= count; ++i) {
    for (int f = 0; f < fields; ++f) {
      if (f > 0) text += u'\t';
      text += no11.CellText(f, i);
    }
    text += u'\n';
  }
  return text;
}

int LoadScriptFile(const std::u16string& path, std::u16string& text) {
  // Only a local file: a script sub-program never comes from an address.
  if (path.empty() || !QyFileExists(path)) return 0;
  std::u16string loaded;
  if (QyLoadFileBytes(path, loaded) <= 0 && loaded.empty()) return 0;
  text = loaded;
  return 1;
}

int RunScriptText(const std::u16string& script, const std::u16string& function,
                  const std::vector<std::u16string>& arguments, std::u16string& result, int /*windowFlag*/,
                  std::u16string& error) {
  if (script.empty()) return 0;
  if (function.empty()) return -1;
  QyActiveScriptHost host;
  if (!host.Start(u"JScript") || !host.LoadScript(script)) {
    error = host.GetLastError();
    return -3;
  }
  const int call = host.CallFunction(function, arguments);
  result = host.GetResult();
  if (call != qy_script_call::kOk) {
    error = host.GetLastError();
    return -3;
  }
  return 1;
}

int RunScriptFile(const std::u16string& path, const std::u16string& function,
                  const std::vector<std::u16string>& arguments, std::u16string& result, int windowFlag,
                  std::u16string& error) {
  std::u16string script;
  if (!LoadScriptFile(path, script)) return -1;
  return RunScriptText(script, function, arguments, result, windowFlag, error);
}

int No11ExcelExport(OrvMgr* project, ProjectToolHost& host) {
  const std::u16string templatePath = host.ChooseOpenFile(
      u"xlsx", u"ExcelFile|*.xls;*.xlsx||", u"テンプレートとなる No.11 Excelファイルを指定", u"Jacic", u"Excel");
  if (templatePath.empty()) return 9;
  std::unique_ptr<OrvDb> no11(No11ReadTable(templatePath));
  if (!no11) return -3;
  QyLogHelper log;
  No11FillTable(project, *no11, log);

  const std::u16string profileFolder = QySplitPath(QyGetProfileFileName()).GetFolder();
  const std::u16string script = QyResolvePath(u"jop11.js", profileFolder);
  if (!QyFileExists(script)) {
    host.Inform(u"サブプログラム:" + script + u" が見つかりません");
  } else {
    host.ShowWaitWindow(u"Excelファイル出力中...", u"出力完了するまでお待ちください。");
    std::u16string result, error;
    RunScriptFile(script, u"Cmd", {No11DataText(*no11), templatePath, project ? project->GetTitle() : u""}, result,
                  1, error);
    Log(log, u"jop11 " + result + u" " + error + u"\r\n");
    host.CloseWaitWindow();
  }
  if (!log.IsEmpty()) host.Inform(log.GetText());
  return 1;
}
