// The No.11 template tool: a project definition file made from the
// inspection rows of a No.11 workbook.
#include <memory>

#include "attrdb/orv_db.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_text_file.h"
#include "platform/plat_file.h"
#include "platform/plat_utf8.h"
#include "tools/excel_driver.h"
#include "tools/no11_forms.h"
#include "tools/project_def_host.h"

namespace {

// Counted in UTF-16 units, not in the bytes of the Shift_JIS file.
constexpr int kTextLimit = 1024;

// The plain text of a No.11 field, at most 1024 characters.
std::u16string FieldText(OrvDb& table, int field, int record) {
  std::u16string text = table.CellText(field, record);
  if (text.size() > kTextLimit) text.resize(kTextLimit);
  return text;
}

std::u16string Number(int value) { return plat::FromUtf8(std::to_string(value)); }

// A value field: with choices a string field whose dictionary holds the
// empty entry 0 and the non-empty parts of the ";" list from 1; without, a
// real field with two decimals.
void WriteValueField(std::u16string& out, const std::u16string& name, const std::u16string& choices) {
  // The test is on the whole text, so a list of ";" alone still takes the dictionary branch and
  // gets just the empty entry 0.
  if (choices.empty()) {
    out += name + u",Real,2\r\n";
    return;
  }
  out += name + u",String\r\n";
  out += u"\t辞書項目,,0\r\n";
  int code = 0;
  size_t start = 0;
  // The "<=" admits the last part, whose end is the text's size; start then becomes size + 1 and
  // ends the loop. "a;;b" gives a = 1 and b = 2, since the code advances for non-empty parts and
  // leaves no gap.
  while (start <= choices.size()) {
    size_t end = choices.find(u';', start);
    if (end == std::u16string::npos) end = choices.size();
    const std::u16string part = choices.substr(start, end - start);
    if (!part.empty()) out += u"\t辞書項目," + part + u"," + Number(++code) + u"\r\n";
    start = end + 1;
  }
}

// The number is the suffix that keeps the field names of the first and second set of values apart
// within one row.
void WriteThresholds(std::u16string& out, const char16_t* number) {
  const std::u16string n = number;
  out += u"現地で管理目標値としている数値の上限値" + n + u",Real,2\r\n";
  out += u"現地で管理目標値としている数値の下限値" + n + u",Real,2\r\n";
  out += u"この値を上回ると即使用を中止するレベルの上限値" + n + u",Real,2\r\n";
  out += u"この値を下回ると即使用を中止するレベルの上限値" + n + u",Real,2\r\n";
}

// The text as Shift_JIS bytes without a mark, written over the file; false
// when the file cannot be created or written.
bool WriteShiftJisFile(const std::u16string& path, const std::u16string& text) {
  std::string bytes;
  {
    // The text is encoded in memory first, so the target is opened, and its old content cut, once
    // the bytes are ready. Detach hands the memory file back before the encoder goes, and the
    // unique_ptr then owns it.
    QyTextFile encoder(new QyMemFile());
    encoder.WriteString(text.c_str());
    std::unique_ptr<CFile> memory(encoder.Detach());
    bytes.resize(static_cast<size_t>(memory->GetLength()));
    // Writing left the position at the end, so without this step Read would find nothing.
    memory->SeekToBegin();
    bytes.resize(memory->Read(bytes.data(), static_cast<unsigned>(bytes.size())));
  }
  CFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) return false;
  // CFile reports a failed write or close by exception, so Close stands inside the try as well.
  try {
    file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    file.Close();
  } catch (CFileException&) {
    return false;
  }
  return true;
}

}  // namespace

OrvDb* No11ReadTable(const std::u16string& templatePath) {
  ExcelDriver driver;
  if (!driver.Connect()) return nullptr;
  std::vector<std::u16string> sheets;
  if (driver.GetSheetNames(templatePath, u"", sheets) < 1) return nullptr;
  // The offset has to be set before the sheet is read, as the read takes its title row from it.
  driver.RowOffset = 3;
  std::unique_ptr<OrvDb> table(driver.ReadSheetToDb(templatePath, sheets.front(), u"", 1, nullptr));
  if (!table) return nullptr;
  // Both calls name field 0: once the first is gone, the second has moved into its place.
  table->RemoveField(0, 0);
  table->RemoveField(0, 0);
  return table.release();
}

// No11FillTable finds survey layers by this same name, so a change of the fields, their order or
// the separator also changes which layers the export fills from.
std::u16string No11LayerName(OrvDb& table, int record) {
  std::u16string parts[4];
  const int fields[4] = {1, 2, 4, 5};
  for (int i = 0; i < 4; ++i) {
    parts[i] = FieldText(table, fields[i], record);
    if (parts[i].empty()) return {};
  }
  return parts[0] + u"_" + parts[1] + u"_" + parts[2] + u"_" + parts[3];
}

std::u16string No11DefinitionText(OrvDb& table) {
  std::u16string out;
  int uidOffset = 1000;
  std::u16string previousLayer;
  const int count = table.GetCount(0);
  for (int i = 1; i <= count; ++i) {
    const std::u16string layer = No11LayerName(table, i);
    if (layer.empty()) continue;
    // Compared with the preceding named row alone: layers A, A, B, A open blocks at 1000, 2000 and
    // 3000, A twice. Rows without a layer name are skipped and do not end a run.
    if (layer != previousLayer) {
      out += u"レイヤー名," + layer + u"," + Number(uidOffset) + u"\r\n";
      out += u"描画シンボル,res\\red1.png,res\\green1.png,res\\blue1.png\r\n";
      out += u"属性表示色,0,0,255\r\n";
      previousLayer = layer;
      uidOffset += 1000;
    }
    const std::u16string item = FieldText(table, 6, i);
    // FillRow in the export reads survey fields by fixed offsets from the check item, and they
    // follow the order written here: 1 is the confirmation, 2 to 6 the value and its four
    // thresholds, 7 to 12 the second set with its remark, then the attachment item and its photos.
    // A field added or moved here shifts those offsets.
    out += u"辞書入力項目," + item + u"\r\n";
    out += u"確認／未確認@,String\r\n";
    out += u"\t辞書項目,,0\r\n\t辞書項目,確認,1\r\n\t辞書項目,未確認,2\r\n";

    const std::u16string firstName = FieldText(table, 8, i);
    WriteValueField(out, firstName.empty() ? item : firstName, FieldText(table, 10, i));
    WriteThresholds(out, u"1");

    const std::u16string secondName = FieldText(table, 19, i);
    if (!secondName.empty()) {
      WriteValueField(out, secondName, FieldText(table, 21, i));
      WriteThresholds(out, u"2");
      out += u"備考,String\r\n";
    }
    out += u"文字入力項目R," + item + u"_添付ファイル\r\n";
    out += u"状況写真1,String\r\n状況写真2,String\r\n状況写真3,String\r\n";
  }
  // Written once after all rows, with codes 901 to 905, even when no row had a layer name.
  for (int n = 1; n <= 5; ++n) out += u"調査員," + Number(900 + n) + u",調査員名" + Number(n) + u"\r\n";
  return out;
}

int No11TemplateToDefinition(ProjectToolHost& host) {
  const std::u16string templatePath =
      host.ChooseOpenFile(u"xlsx", u"No.11 ExcelFile|*.xls;*.xlsx||", u"テンプレートとするNo11Excelファイルを指定",
                          u"Jacic", u"Excel");
  if (templatePath.empty()) return 9;
  std::unique_ptr<OrvDb> table(No11ReadTable(templatePath));
  // Null covers a driver that does not connect, a workbook without sheets and a sheet that cannot
  // be read; the user gets one message for all three.
  if (!table) {
    host.Inform(u"有効なExcelテンプレートファイルではありません");
    return 0;
  }
  const std::u16string outputPath = QySplitPath(templatePath).WithExt(u".txt");
  const std::u16string text = No11DefinitionText(*table);
  if (!WriteShiftJisFile(outputPath, text)) {
    host.Inform(u"定義ファイル(" + outputPath + u")を作成できません");
    return 0;
  }
  host.Inform(outputPath + u" に定義ファイルを保存しました");
  return 1;
}
