// The record pane's CSV export of the survey layer's point table, its
// field-definition file and the call of the report program.
#include <cstdio>
#include <cstdlib>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_csv.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_split_path.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "platform/plat_fs.h"
#include "platform/plat_process.h"
#include "platform/plat_utf8.h"
#include "survey/db_list_shell.h"
#include "survey/record_folders.h"
#include "survey/survey_export.h"

namespace {

constexpr unsigned kInformationIcon = 0x40;
constexpr unsigned kOemCodePage = 1;
constexpr uint32_t kHiddenPointFlag = 2;  // the record filter's hidden flag
constexpr uint32_t kChosenFlag = 1;
constexpr int kDictionaryLinkStatus = 2;
constexpr char16_t kReportProgram[] = u"VelunorReport.exe";

// rfind with start position 0 can match only at the very front, so the rest of the text is not
// searched.
bool StartsWith(const std::u16string& text, const char16_t* prefix) {
  return text.rfind(prefix, 0) == 0;
}

// The name of a type code, with the date-time type telling dates only and
// times only apart.
std::u16string TypeNameOf(const OrvDbField& field) {
  static const std::pair<int, const char16_t*> kNames[] = {
      {0, u"文字型"},           {1, u"整数型"},         {2, u"整数型(先行ゼロ）"}, {3, u"長整数型"},
      {4, u"実数型"},           {5, u"BOOL型"},         {6, u"度分秒型"},         {8, u"DECIMAL型"},
      {9, u"数値型"},           {10, u"アルファ型"},    {11, u"フォント型"},      {12, u"カラー型"},
      {13, u"文字サイズ型"},    {14, u"マスク型"},      {15, u"文字整列型"},      {16, u"回転角度型"},
      {17, u"サークル表示型"},  {18, u"アーク矢印型"},  {22, u"文字ボックス型"},  {23, u"日付時刻型"},
      {24, u"縮尺表示制御"},    {25, u"注記属性"},      {26, u"チャート型"},      {27, u"注記属性B"},
      {30, u"BLOB型"},          {31, u"データベース型"}, {32, u"列挙型"},
  };
  // The low four bits of DateTimeType zero means dates only, the high four zero means times only.
  // The low half is tested first, so 0x10 and 0x00 both read as a date, 0x01 reads as a time, and
  // 0x11 goes on to the table below.
  if (field.Type == kOrvFieldDateTime) {
    if ((field.DateTimeType & 0x0F) == 0) return u"日付型";
    if ((field.DateTimeType & 0xF0) == 0) return u"時刻型";
  }
  for (const auto& [code, name] : kNames)
    if (code == field.Type) return name;
  // A code without an entry, such as 7 or 28, gives an empty name, which leaves an empty place in
  // the definition line rather than dropping the field.
  return {};
}

// Both conditions must hold: the link status is 2 and bit 0 of the link mode is clear. With status
// 2, mode 2 passes and mode 3 does not.
bool IsDictionaryField(const OrvDbField& field) {
  return field.DbLinkStatus == kDictionaryLinkStatus && (field.DbLinkMode & 1) == 0;
}

// The options of one export, read from its tokens in order.
struct CsvOptions {
  int valueMode = 1;
  uint32_t flags = 0;
  bool selected = false, definition = false, report = false;
  std::vector<int> fields;
};

// Walks the tokens once from left to right. Tokens it does not know are passed over, which lets
// SaveCsvKml hand the same arguments, -3D included, to both exports. An option that takes a value
// counts only when another token follows it.
CsvOptions ReadCsvOptions(OrvDb* table, const std::vector<std::u16string>& tokens, int valueMode) {
  CsvOptions options;
  options.valueMode = valueMode;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const std::u16string& token = tokens[i];
    if (plat::EqualIgnoreCase(token, u"-asis")) {
      options.valueMode = 1;
      // This flag outlasts a later -dic: "-asis -dic 0" ends with value mode 0 and the flag still
      // set.
      options.flags |= kCsvLinkedQuoted;
    } else if (plat::EqualIgnoreCase(token, u"-dic") && i + 1 < tokens.size()) {
      // The increment consumes the value, so that the loop does not read it as an option of its
      // own. Text that is not a number becomes 0.
      options.valueMode = static_cast<int>(std::strtol(plat::ToUtf8(tokens[++i]).c_str(), nullptr, 10));
    } else if (plat::EqualIgnoreCase(token, u"-utf8")) {
      options.flags |= kCsvUtf8;
    } else if (plat::EqualIgnoreCase(token, u"-sel")) {
      // Two settings work together here: the flag tells the writer to keep to selected rows, and
      // the bool makes ShownPointsChosen prepare that selection.
      options.selected = true;
      options.flags |= kCsvSelectedRows;
    } else if (plat::EqualIgnoreCase(token, u"-csvt")) {
      options.flags |= kCsvCompanion;
    } else if (plat::EqualIgnoreCase(token, u"-def")) {
      options.definition = true;
    } else if (plat::EqualIgnoreCase(token, u"-report")) {
      options.report = true;
    } else if (plat::EqualIgnoreCase(token, u"-Field") && i + 1 < tokens.size()) {
      const int field = table->FindField(tokens[++i].c_str());
      // Names the table does not have are dropped. The others keep the order in which they were
      // given, and a name given twice is listed twice.
      if (field >= 0) options.fields.push_back(field);
    }
  }
  return options;
}

// Flag value 1 on exactly the live points the record filter does not hide,
// and the table's selection set to them, for the time of one export.
class ShownPointsChosen {
 public:
  ShownPointsChosen(OrvLayer* layer, OrvDb* table, bool active) : layer_(layer), table_(table), active_(active) {
    // When inactive, neither the constructor nor the destructor touches the layer or the table.
    if (!active_) return;
    // Clearing comes first, since a point still flagged from earlier use would otherwise be
    // collected below even when it is hidden or no longer live.
    layer_->SetFlagsOfKind(kOrvKindPoint, kChosenFlag, 0);
    std::vector<int> live;
    layer_->ListObjects(kOrvKindPoint, live);
    for (int n : live)
      if (!layer_->IsRecordFlagged(kOrvKindPoint, n, kHiddenPointFlag))
        layer_->SetRecordFlags(kOrvKindPoint, n, 0, kChosenFlag);
    std::vector<int> chosen;
    layer_->CollectByFlag(kOrvKindPoint, kChosenFlag, chosen);
    // The selection belongs to the table and not to this guard, so both pointers must stay valid
    // until the destructor has reset it.
    table_->SetSelection(std::vector<int32_t>(chosen.begin(), chosen.end()));
  }
  ~ShownPointsChosen() {
    if (!active_) return;
    layer_->SetFlagsOfKind(kOrvKindPoint, kChosenFlag, 0);
    table_->ResetSelection();
  }
  ShownPointsChosen(const ShownPointsChosen&) = delete;
  ShownPointsChosen& operator=(const ShownPointsChosen&) = delete;

 private:
  OrvLayer* layer_;
  OrvDb* table_;
  bool active_;
};

}  // namespace

std::u16string CsvDefinitionTypeName(OrvDb* table, int field, int displayFlag) {
  OrvDbField* own = table ? table->GetField(field) : nullptr;
  if (!own) return {};
  // Flag 0 names the type the field itself is declared with, for dictionary fields too. The other
  // branch follows the link to the field whose value is shown and names that one's type, or gives
  // an empty text if the link does not resolve.
  if (!displayFlag) return TypeNameOf(*own);
  if (!IsDictionaryField(*own)) return {};
  OrvDbCellRef ref;
  if (!table->ResolveCellField(field, &ref, 10) || !ref.field) return {};
  return TypeNameOf(*ref.field);
}

// Reads the field names as a sequence of groups: a head name opens a group, and the inner loops
// take the members after it until a name does not fit. Each name taken adds one kind, so the
// result has as many entries as the table has fields. For example "UID", "@@@Kind", "@A", "*B",
// "$C" give SYSTEM, 択一項目, 択一項目A, 択一項目X, 参照項目. The table must not be null.
std::vector<std::u16string> CsvDefinitionInputKinds(OrvDb* table) {
  const int count = table->GetFieldCount();
  std::vector<std::u16string> kinds;
  auto name = [&](int i) { return std::u16string(table->GetFieldName(i)); };
  int i = 0;
  while (i < count) {
    const std::u16string head = name(i++);
    if (StartsWith(head, u"#")) {
      kinds.emplace_back(u"参照項目#");
    } else if (StartsWith(head, u"@@@")) {
      kinds.emplace_back(u"択一項目");
      // The condition loads m before testing it and runs only while i is in range. A name with
      // "@@" ends the group, so that the outer loop can open the next one with it.
      for (std::u16string m; i < count && ((m = name(i)), (StartsWith(m, u"@") && !StartsWith(m, u"@@")) ||
                                                               StartsWith(m, u"*"));
           ++i)
        kinds.emplace_back(m[0] == u'@' ? u"択一項目A" : u"択一項目X");
    } else if (StartsWith(head, u"@@")) {
      kinds.emplace_back(u"複数選択項目");
      for (std::u16string m; i < count && ((m = name(i)), (StartsWith(m, u"@") && !StartsWith(m, u"@@")) ||
                                                               StartsWith(m, u"*"));
           ++i) {
        if (m[0] == u'*') {
          kinds.emplace_back(u"複数選択項目X");
        } else {
          // Only a member of a multiple-choice group is checked for the photo mark, which sits in
          // the field's options and not in its name.
          const bool photo = table->GetField(i)->Options.find(u"@PHOTO@") != std::u16string::npos;
          kinds.emplace_back(photo ? u"複数選択項目PHOTO" : u"複数選択項目A");
        }
      }
    } else if (StartsWith(head, u"$")) {
      kinds.emplace_back(u"参照項目");
      for (std::u16string m; i < count && ((m = name(i)), StartsWith(m, u"$") || StartsWith(m, u"*")); ++i)
        kinds.emplace_back(m[0] == u'$' ? u"参照項目$" : u"参照項目*");
    } else if (StartsWith(head, u"*")) {
      kinds.emplace_back(u"参照項目*");
    } else {
      // Everything else lands here, including a name with a single "@" that does not follow a
      // group head.
      kinds.emplace_back(u"SYSTEM");
    }
  }
  return kinds;
}

int WriteCsvDefinition(OrvDb* table, const std::u16string& csvPath) {
  if (!table) return 0;
  const QySplitPath parts(csvPath);
  const std::u16string path = parts.WithExt(u".csv.def");
  std::FILE* file = std::fopen(plat::ToOsPath(path).c_str(), "wb");
  if (!file) return 0;
  const int count = table->GetFieldCount();
  // The four lines are built side by side in one pass over the fields, so that the same column
  // means the same field in each.
  std::u16string lines[4];
  const std::vector<std::u16string> kinds = CsvDefinitionInputKinds(table);
  for (int i = 0; i < count; ++i) {
    if (i) {
      for (std::u16string& line : lines) line += u',';
    }
    lines[0] += table->GetFieldName(i);
    lines[1] += CsvDefinitionTypeName(table, i, 0);
    lines[2] += CsvDefinitionTypeName(table, i, 1);
    // Safe to index without a check because CsvDefinitionInputKinds answers one kind per field.
    lines[3] += kinds[static_cast<size_t>(i)];
  }
  bool written = true;
  for (std::u16string& line : lines) {
    line += u"\r\n";
    const std::string bytes = QyWideToMultiByteStr(std::u16string_view(line), kOemCodePage);
    // The write stands before "&& written" so that the remaining lines are still attempted after
    // one has failed.
    written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && written;
  }
  // Buffered bytes may reach the disk only at fclose, so its result counts as well. It is called
  // first, which closes the file even after a failed write.
  return std::fclose(file) == 0 && written ? 1 : 0;
}

std::vector<std::u16string> ReportProgramArguments(const std::u16string& csvPath, const std::u16string& folderRoot) {
  return {kReportProgram, u"-FileCSVFormatHeaderTypeSystem", csvPath, u"-dirimg", folderRoot};
}

int RunReportProgram(DbListShell& shell, const std::u16string& csvPath, const std::u16string& folderRoot) {
  // Started from its argument vector, never through a shell, so that no path
  // can change what runs.
  plat::ProcessRun run;
  for (const std::u16string& argument : ReportProgramArguments(csvPath, folderRoot))
    run.argv.push_back(plat::ToUtf8(argument));
  run.workingFolder = plat::ToOsPath(plat::GetTempFolder());
  // The answer tells only that the process was started, not whether the report succeeded.
  if (plat::RunProcess(run).started) return 1;
  shell.MessageBox(u"VelunorReport を起動できませんでした", kInformationIcon);
  return 0;
}

int SaveSurveyCsv(DbListShell& shell, OrvLayer* layer, const std::vector<std::u16string>& tokens,
                  std::u16string& message, int64_t nowMs) {
  if (!layer) return 0;
  const std::u16string path = MakeExportBaseName(layer, nowMs) + u".csv";
  OrvDb* table = layer->GetKindDb(kOrvKindPoint);
  if (!table) return ReportSave(0, path, message);
  // The stored App/CsvDic setting is only the starting value; -asis or -dic among the tokens
  // replaces it.
  const CsvOptions options = ReadCsvOptions(table, tokens, shell.GetProfileInt(u"App", u"CsvDic", 1));
  int written = 0;
  {
    // The inner block ends the guard right after the export, so the flags and selection are reset
    // before the definition file is written and the report program starts.
    const ShownPointsChosen chosen(layer, table, options.selected);
    int code = 0;
    // Only zero or non-zero of the value mode matters here: "-dic 5" has the same effect as "-dic
    // 1".
    written = OrvDbExportCsvFile(*table, path, 1, options.valueMode != 0, options.flags, &options.fields, &code,
                                 nullptr);
  }
  if (!written) return ReportSave(0, path, message);
  if (options.definition || options.report) WriteCsvDefinition(table, path);
  if (options.report) {
    RunReportProgram(shell, path, GetRecordFolderRoot(layer, 0));
    // The message stays empty here, so RunSurveyExportCommand shows no notice. A report program
    // that did not start has already been announced by RunReportProgram, and the answer stays 1
    // because the CSV exists.
    return 1;
  }
  return ReportSave(1, path, message);
}
