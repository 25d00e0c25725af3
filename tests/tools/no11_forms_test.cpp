#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "foundation/qy_codepage.h"
#include "foundation/qy_log_helper.h"
#include "foundation/qy_profile_store.h"
#include "project_def_fixture.h"
#include "report_test_support.h"
#include "tools/no11_forms.h"

using project_def_fixture::FieldName;
using project_def_fixture::MakeSystemProject;

namespace {

// A No.11 template made by openpyxl: three heading rows, the titles in row
// 4, inspection rows from row 5. Each row is given as its columns D.. (the
// table's fields 1..); columns A to C hold a number and a note.
std::string MakeNo11Template(const TestScratch& scratch, const std::string& rows, const std::string& name) {
  const std::string path = scratch.Path(name);
  RunPython(scratch, R"(
import sys, json, openpyxl
out, rows = sys.argv[1], json.loads(sys.argv[2])
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'No11'
ws['A1'] = '点検表'
ws['A2'] = '施設'
for c in range(1, 41): ws.cell(row=4, column=c, value='項目' + str(c))
for i, row in enumerate(rows):
    ws.cell(row=5 + i, column=1, value=i + 1)
    ws.cell(row=5 + i, column=2, value='備考')
    for field, text in row.items():
        ws.cell(row=5 + i, column=3 + int(field), value=text)
wb.create_sheet('メモ')['A1'] = 'x'
wb.save(out)
)",
            "'" + path + "' '" + rows + "'");
  return path;
}

// Answers the template path and records what the tool shows.
class TemplateHost : public ProjectToolHost {
 public:
  std::u16string ChooseOpenFile(const std::u16string& extension, const std::u16string& filter,
                                const std::u16string& title, const std::u16string& section,
                                const std::u16string& key) override {
    asked = extension + u"|" + filter + u"|" + title + u"|" + section + u"|" + key;
    return path;
  }
  void Inform(const std::u16string& text) override { informed.push_back(text); }
  void ShowWaitWindow(const std::u16string& caption, const std::u16string& text) override {
    waits.push_back(caption + u"|" + text);
  }
  void CloseWaitWindow() override { waits.push_back(u"closed"); }
  std::u16string path, asked;
  std::vector<std::u16string> informed, waits;
};

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Three rows of layer A_B_C_D (the middle one with a second value and no
// first-value name), one of E_F_G_H, one more of A_B_C_D, and one with an
// empty field 4 that is skipped.
const char* kRows =
    R"([{"1":"A","2":"B","4":"C","5":"D","6":"ひび割れ","8":"幅","10":"良;;不良"},)"
    R"({"1":"A","2":"B","4":"C","5":"D","6":"腐食","19":"深さ","21":"浅;深"},)"
    R"({"1":"E","2":"F","4":"G","5":"H","6":"沈下"},)"
    R"({"1":"A","2":"B","5":"D","6":"skipped"},)"
    R"({"1":"A","2":"B","4":"C","5":"D","6":"漏水","8":"量"}])";

const char16_t* kThresholds1 =
    u"現地で管理目標値としている数値の上限値1,Real,2\r\n"
    u"現地で管理目標値としている数値の下限値1,Real,2\r\n"
    u"この値を上回ると即使用を中止するレベルの上限値1,Real,2\r\n"
    u"この値を下回ると即使用を中止するレベルの上限値1,Real,2\r\n";

std::u16string Head(const char16_t* layer, const char16_t* offset) {
  return std::u16string(u"レイヤー名,") + layer + u"," + offset +
         u"\r\n描画シンボル,res\\red1.png,res\\green1.png,res\\blue1.png\r\n属性表示色,0,0,255\r\n";
}

std::u16string Check(const char16_t* item) {
  return std::u16string(u"辞書入力項目,") + item +
         u"\r\n確認／未確認@,String\r\n\t辞書項目,,0\r\n\t辞書項目,確認,1\r\n\t辞書項目,未確認,2\r\n";
}

std::u16string Attachment(const char16_t* item) {
  return std::u16string(u"文字入力項目R,") + item + u"_添付ファイル\r\n状況写真1,String\r\n状況写真2,String\r\n状況写真3,String\r\n";
}

const char16_t* kStaff =
    u"調査員,901,調査員名1\r\n調査員,902,調査員名2\r\n調査員,903,調査員名3\r\n調査員,904,調査員名4\r\n"
    u"調査員,905,調査員名5\r\n";

TEST(No11TemplateTool, WritesTheDefinitionOfEveryInspectionRow) {
  TestScratch scratch;
  TemplateHost host;
  host.path = plat::FromUtf8(MakeNo11Template(scratch, kRows, "点検.xlsx"));
  ASSERT_EQ(No11TemplateToDefinition(host), 1);
  EXPECT_EQ(host.asked, u"xlsx|No.11 ExcelFile|*.xls;*.xlsx|||テンプレートとするNo11Excelファイルを指定|Jacic|Excel");
  const std::string output = scratch.Path("点検.txt");
  ASSERT_EQ(host.informed, (std::vector<std::u16string>{plat::FromUtf8(output) + u" に定義ファイルを保存しました"}));

  const std::u16string expected =
      Head(u"A_B_C_D", u"1000") + Check(u"ひび割れ") +
      u"幅,String\r\n\t辞書項目,,0\r\n\t辞書項目,良,1\r\n\t辞書項目,不良,2\r\n" + kThresholds1 +
      Attachment(u"ひび割れ") + Check(u"腐食") + u"腐食,Real,2\r\n" + kThresholds1 +
      u"深さ,String\r\n\t辞書項目,,0\r\n\t辞書項目,浅,1\r\n\t辞書項目,深,2\r\n"
      u"現地で管理目標値としている数値の上限値2,Real,2\r\n現地で管理目標値としている数値の下限値2,Real,2\r\n"
      u"この値を上回ると即使用を中止するレベルの上限値2,Real,2\r\nこの値を下回ると即使用を中止するレベルの上限値2,Real,2\r\n"
      u"備考,String\r\n" +
      Attachment(u"腐食") + Head(u"E_F_G_H", u"2000") + Check(u"沈下") + u"沈下,Real,2\r\n" + kThresholds1 +
      Attachment(u"沈下") + Head(u"A_B_C_D", u"3000") + Check(u"漏水") + u"量,Real,2\r\n" + kThresholds1 +
      Attachment(u"漏水") + kStaff;
  const std::string bytes = ReadBytes(output);
  ASSERT_FALSE(bytes.empty());
  EXPECT_NE(static_cast<unsigned char>(bytes[0]), 0xEF) << "no byte-order mark";
  // Python decodes the file as Shift_JIS (cp932) with its line ends kept.
  const std::string decoded = RunPython(
      scratch, "import sys\nsys.stdout.buffer.write(open(sys.argv[1], encoding='cp932', newline='').read().encode())\n",
      "'" + output + "'");
  EXPECT_EQ(plat::FromUtf8(decoded), expected);
}

// The project that the template tool's definition of the rows builds, from
// "form.xlsx" and "form.txt" in the scratch folder; null when it does not.
std::unique_ptr<OrvMgr> DefinedProject(const TestScratch& scratch, TemplateHost& host, OrvMgr& system,
                                       const std::string& rows, std::u16string& messages) {
  host.path = plat::FromUtf8(MakeNo11Template(scratch, rows, "form.xlsx"));
  if (No11TemplateToDefinition(host) != 1) return nullptr;
  return std::unique_ptr<OrvMgr>(project_def::ParseDefinition(system, scratch.Wide("form.txt"), u"0", 9, messages));
}

TEST(No11TemplateTool, ItsDefinitionBuildsTheLayersAndItems) {
  TestScratch scratch;
  TemplateHost host;
  auto system = MakeSystemProject();
  std::u16string messages;
  std::unique_ptr<OrvMgr> project = DefinedProject(
      scratch, host, *system,
      R"([{"1":"橋","2":"上部","4":"主桁","5":"鋼","6":"ひび割れ","8":"幅","10":"良;;不良","19":"長さ"}])", messages);
  ASSERT_TRUE(project) << plat::ToUtf8(messages);
  // The point symbols named by the layer head are read (none exist here).
  EXPECT_EQ(messages, u"画像ファイル(res\\red1.png)が見つかりません\r\n画像ファイル(res\\green1.png)が見つかりません\r\n"
                      u"画像ファイル(res\\blue1.png)が見つかりません\r\n");
  OrvLayer* layer = project->FindLayer(u"橋_上部_主桁_鋼");
  ASSERT_TRUE(layer);
  OrvDb* table = layer->GetKindDb(kOrvKindPoint);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->GetParam(u"UIDBase"), u"1000");
  const std::u16string fields[] = {u"@@ひび割れ", u"@確認／未確認", u"@幅", u"@現地で管理目標値としている数値の上限値1"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(FieldName(table, 4 + i), fields[i]) << i;
  EXPECT_GE(table->FindField(u"@長さ"), 0);
  EXPECT_GE(table->FindField(u"@備考"), 0);
  EXPECT_GE(table->FindField(u"@@ひび割れ_添付ファイル"), 0);
  EXPECT_GE(table->FindField(u"@状況写真3"), 0);
  OrvDb* staff = project->FindDb(u"M_Staff");
  ASSERT_TRUE(staff);
  EXPECT_EQ(staff->GetCount(0), 5);
}

TEST(No11TemplateTool, CancelEmptyTemplateAndUnreadableWorkbook) {
  TestScratch scratch;
  TemplateHost host;
  EXPECT_EQ(No11TemplateToDefinition(host), 9) << "the file choice was cancelled";
  EXPECT_TRUE(host.informed.empty());

  host.path = plat::FromUtf8(scratch.Write("broken.xlsx", "no zip"));
  EXPECT_EQ(No11TemplateToDefinition(host), 0);
  EXPECT_EQ(host.informed, (std::vector<std::u16string>{u"有効なExcelテンプレートファイルではありません"}));
  EXPECT_FALSE(std::filesystem::exists(scratch.Path("broken.txt")));

  // No usable row: the staff lines only.
  host.informed.clear();
  host.path = plat::FromUtf8(MakeNo11Template(scratch, R"([{"1":"A","6":"x"}])", "empty.xlsx"));
  EXPECT_EQ(No11TemplateToDefinition(host), 1);
  const std::string staff = ReadBytes(scratch.Path("empty.txt"));
  EXPECT_EQ(QyMultiByteToWideStr(std::string_view(staff), 932), kStaff);

  // An output that cannot be created is reported, never as saved.
  host.informed.clear();
  std::filesystem::create_directories(scratch.Path("busy.txt"));
  host.path = plat::FromUtf8(MakeNo11Template(scratch, R"([{"1":"A","2":"B","4":"C","5":"D","6":"x"}])", "busy.xlsx"));
  EXPECT_EQ(No11TemplateToDefinition(host), 0);
  ASSERT_EQ(host.informed.size(), 1u);
  EXPECT_EQ(host.informed[0], u"定義ファイル(" + plat::FromUtf8(scratch.Path("busy.txt")) + u")を作成できません");
}

}  // namespace

namespace {

// A project with the survey layers A_B_C_D (items ひび割れ and 空欄, each
// followed by the sub-fields c, v2 ... v16) and A_B_C_X (item 空欄 only).
std::unique_ptr<OrvMgr> MakeSurveyedProject(OrvMgr& system, const TestScratch& scratch) {
  std::string def = "レイヤー名,A_B_C_D,1000\n文字入力項目,ひび割れ\nc\n";
  for (int k = 2; k <= 16; ++k) def += "v" + std::to_string(k) + "\n";
  def += "文字入力項目,空欄\nc\nレイヤー名,A_B_C_X,2000\n文字入力項目,空欄\nc\n";
  std::u16string messages;
  std::unique_ptr<OrvMgr> project(
      project_def::ParseDefinition(system, plat::FromUtf8(scratch.Write("survey.txt", def)), u"0", 9, messages));
  if (!project) return nullptr;
  project->SetTitle(u"点検2026");
  OrvLayer* layer = project->FindLayer(u"A_B_C_D");
  OrvDb* points = layer->GetKindDb(kOrvKindPoint);
  const int item = points->FindField(u"@@ひび割れ");
  // Record 1 has no count, record 2 a zero, record 3 the count 2.
  const char16_t* counts[] = {u"", u"0", u"2"};
  for (int r = 0; r < 3; ++r) {
    const _FPOINT at(10.0 * r, 10.0);
    const int n = layer->AddPoint(1, &at, 0);
    points->SetRecordCount(n);
    points->SetCellParsed(item + 1, n, counts[r], 0);
    for (int k = 2; k <= 16; ++k)
      points->SetCellParsed(item + k, n, (u"r" + plat::FromUtf8(std::to_string(n)) + u"v" + plat::FromUtf8(std::to_string(k))).c_str(), 0);
  }
  // Photos where the rows read them: offsets 8 to 10 and 14 to 16.
  points->SetCellParsed(item + 8, 3, u"/photos/a/p1.jpg", 0);
  points->SetCellParsed(item + 10, 3, u"/photos/b/p3.png", 0);
  points->SetCellParsed(item + 9, 3, u"", 0);
  points->SetCellParsed(item + 14, 3, u"/photos/c/q1.jpg", 0);
  return project;
}

// Rows: the first set of values; the second set; a missing layer; a row
// with an empty layer part; an empty check item; a missing item field; an
// item without counts.
const char* kExportRows =
    R"([{"1":"A","2":"B","4":"C","5":"D","6":"ひび割れ"},)"
    R"({"1":"A","2":"B","4":"C","5":"D","6":"ひび割れ","19":"second"},)"
    R"({"1":"E","2":"F","4":"G","5":"H","6":"x"},)"
    R"({"1":"A","2":"B","5":"D","6":"x"},)"
    R"({"1":"A","2":"B","4":"C","5":"D","37":"keep"},)"
    R"({"1":"A","2":"B","4":"C","5":"D","6":"腐食"},)"
    R"({"1":"A","2":"B","4":"C","5":"X","6":"空欄"}])";

// The log's lines without their leading time.
std::vector<std::u16string> LogLines(const std::u16string& text) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u"\r\n", start);
    if (end == std::u16string::npos) end = text.size();
    const std::u16string line = text.substr(start, end - start);
    lines.push_back(line.size() > 9 && line[2] == u':' && line[5] == u':' ? line.substr(9) : line);
    start = end + 2;
  }
  return lines;
}

TEST(No11Export, RowsAreFilledFromTheFirstCountedRecord) {
  TestScratch scratch;
  auto system = MakeSystemProject();
  std::unique_ptr<OrvMgr> project = MakeSurveyedProject(*system, scratch);
  ASSERT_TRUE(project);
  std::unique_ptr<OrvDb> no11(No11ReadTable(plat::FromUtf8(MakeNo11Template(scratch, kExportRows, "form.xlsx"))));
  ASSERT_TRUE(no11);
  QyLogHelper log;
  No11FillTable(project.get(), *no11, log);

  struct Cell {
    int row, field;
    const char16_t* text;
  };
  const Cell cells[] = {
      {1, 7, u"2"},          {1, 9, u"r3v2"},   {1, 12, u"r3v3"},  {1, 18, u"r3v6"},
      {1, 37, u"r3v7"},      {1, 20, u""},      {1, 30, u"/photos/b/"},
      {1, 31, u"p1"},        {1, 32, u"/photos/a/p1.jpg"},     {1, 33, u""}, {1, 34, u""},
      {1, 35, u"p3"},        {1, 36, u"/photos/b/p3.png"},
      {2, 7, u"2"},          {2, 18, u"r3v6"},  {2, 20, u"r3v7"},  {2, 23, u"/photos/a/p1.jpg"}, {2, 29, u"r3v11"},
      {2, 37, u"r3v12"},     {2, 31, u"q1"},    {2, 32, u"/photos/c/q1.jpg"}, {2, 35, u"r3v16"},
      {2, 30, u""},  // the last photo text (r3v16) names no folder
      {3, 7, u""},           {5, 37, u"keep"},  {7, 7, u""},
  };
  for (const Cell& c : cells)
    EXPECT_EQ(no11->CellText(c.field, c.row), c.text) << "row " << c.row << " field " << c.field;
  EXPECT_EQ(LogLines(log.GetText()),
            (std::vector<std::u16string>{u" 3 :  E_F_G_H レイヤーが見つかりません", u" 5 : A_B_C_D レイヤー  確認項目が空です",
                                         u" 6 : A_B_C_D レイヤー  @@腐食 フィールドが見つかりません",
                                         u" 7 : A_B_C_X レイヤー   空欄 フィールドに該当するデータがないかすべて空です"}));
}

TEST(No11Export, PhotosComeFromTheFieldsTheTemplateToolDefined) {
  // A row without and a row with the second set of values, through the
  // template tool's definition into a project and back out by the export.
  TestScratch scratch;
  TemplateHost host;
  auto system = MakeSystemProject();
  std::u16string messages;
  std::unique_ptr<OrvMgr> project = DefinedProject(scratch, host, *system,
                                                   R"([{"1":"橋","2":"上部","4":"主桁","5":"鋼","6":"ひび割れ","8":"幅"},)"
                                                   R"({"1":"橋","2":"上部","4":"主桁","5":"鋼","6":"腐食","19":"深さ"}])",
                                                   messages);
  ASSERT_TRUE(project) << plat::ToUtf8(messages);
  OrvLayer* layer = project->FindLayer(u"橋_上部_主桁_鋼");
  ASSERT_TRUE(layer);
  OrvDb* points = layer->GetKindDb(kOrvKindPoint);
  const int first = points->FindField(u"@@ひび割れ");
  const int second = points->FindField(u"@@腐食");
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  // The attachment item's field: right after the values.
  EXPECT_EQ(points->FindField(u"@@ひび割れ_添付ファイル"), first + 7);
  EXPECT_EQ(points->FindField(u"@@腐食_添付ファイル"), second + 13);
  const _FPOINT at(0, 0);
  const int n = layer->AddPoint(1, &at, 0);
  points->SetRecordCount(n);
  for (const int item : {first, second}) {
    points->SetCellParsed(item + 1, n, u"1", 0);
    const int attachment = item + (item == first ? 7 : 13);
    for (int k = 1; k <= 3; ++k) {
      const std::u16string path = u"/photos/" + FieldName(points, item) + u"/" + plat::FromUtf8(std::to_string(k)) + u".jpg";
      points->SetCellParsed(attachment + k, n, path.c_str(), 0);
    }
  }
  std::unique_ptr<OrvDb> no11(No11ReadTable(host.path));
  ASSERT_TRUE(no11);
  QyLogHelper log;
  No11FillTable(project.get(), *no11, log);
  for (const int row : {1, 2}) {
    const std::u16string folder = u"/photos/" + FieldName(points, row == 1 ? first : second) + u"/";
    EXPECT_EQ(no11->CellText(30, row), folder) << row;
    for (int k = 1; k <= 3; ++k) {
      const std::u16string name = plat::FromUtf8(std::to_string(k));
      EXPECT_EQ(no11->CellText(29 + 2 * k, row), name) << row << " photo " << k;
      EXPECT_EQ(no11->CellText(30 + 2 * k, row), folder + name + u".jpg") << row << " photo " << k;
    }
  }
}

TEST(No11Export, TheScriptGetsTheRowsTheTemplateAndTheTitle) {
  TestScratch scratch;
  QyResetProfileStore();
  QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  auto system = MakeSystemProject();
  std::unique_ptr<OrvMgr> project = MakeSurveyedProject(*system, scratch);
  ASSERT_TRUE(project);
  TemplateHost host;
  host.path = plat::FromUtf8(MakeNo11Template(scratch, kExportRows, "form.xlsx"));

  // Without the sub-program: said once, the log still shown.
  EXPECT_EQ(No11ExcelExport(project.get(), host), 1);
  EXPECT_EQ(host.asked, u"xlsx|ExcelFile|*.xls;*.xlsx|||テンプレートとなる No.11 Excelファイルを指定|Jacic|Excel");
  ASSERT_EQ(host.informed.size(), 2u);
  EXPECT_EQ(host.informed[0], u"サブプログラム:jop11.js が見つかりません");
  EXPECT_EQ(LogLines(host.informed[1]).size(), 4u);
  EXPECT_TRUE(host.waits.empty()) << "no wait window without the sub-program";

  // The sub-program answers the first data line, the template and the title.
  scratch.Write("jop11.js",
                "function Cmd(data, template, title) {\n"
                "  var lines = data.split('\\n');\n"
                "  return lines.length + '|' + lines[0] + '|' + template + '|' + title;\n"
                "}\n");
  host.informed.clear();
  EXPECT_EQ(No11ExcelExport(project.get(), host), 1);
  ASSERT_EQ(host.informed.size(), 1u);
  // The script runs under the wait window over the main window.
  EXPECT_EQ(host.waits,
            std::vector<std::u16string>({u"Excelファイル出力中...|出力完了するまでお待ちください。", u"closed"}));
  const std::vector<std::u16string> lines = LogLines(host.informed[0]);
  ASSERT_EQ(lines.size(), 5u);
  // Seven records and the empty text after the last LF; the first record
  // starts with its empty first field (column C), so with a TAB.
  EXPECT_EQ(lines[4].find(u"jop11 8|\tA\tB\t\tC\tD\tひび割れ\t2\t\tr3v2\t"), 0u) << plat::ToUtf8(lines[4]);
  EXPECT_NE(lines[4].find(u"|" + host.path + u"|点検2026 "), std::u16string::npos) << plat::ToUtf8(lines[4]);

  // Cancelled, and an unreadable template: nothing shown.
  host.informed.clear();
  host.path.clear();
  EXPECT_EQ(No11ExcelExport(project.get(), host), 9);
  host.path = plat::FromUtf8(scratch.Write("broken.xlsx", "no zip"));
  EXPECT_EQ(No11ExcelExport(project.get(), host), -3);
  EXPECT_TRUE(host.informed.empty());
  QyResetProfileStore();
}

TEST(No11Export, ScriptsRunInTheSandboxWithTheirAnswers) {
  TestScratch scratch;
  struct Case {
    const char16_t* script;
    const char16_t* function;
    int answer;
    const char16_t* result;
  };
  const Case cases[] = {
      {u"", u"Cmd", 0, u""},
      {u"function Cmd(a, b) { return a + b; }", u"", -1, u""},
      {u"function Cmd(a, b) { return a + '-' + b; }", u"Cmd", 1, u"x-y"},
      {u"function Cmd( {", u"Cmd", -3, u""},
      {u"function Cmd() { throw new Error('no'); }", u"Cmd", -3, u""},
      {u"function Other() { return 1; }", u"Cmd", -3, u""},
  };
  for (const Case& c : cases) {
    std::u16string result, error;
    EXPECT_EQ(RunScriptText(c.script, c.function, {u"x", u"y"}, result, 1, error), c.answer) << plat::ToUtf8(c.script);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(error.empty(), c.answer != -3) << plat::ToUtf8(c.script);
  }
  std::u16string result, error, text;
  EXPECT_EQ(RunScriptFile(scratch.Wide("missing.js"), u"Cmd", {}, result, 1, error), -1);
  const std::string path = scratch.Write("s.js", "\xEF\xBB\xBF" "function Cmd() { return '済'; }\n");
  EXPECT_EQ(LoadScriptFile(plat::FromUtf8(path), text), 1);
  EXPECT_EQ(RunScriptFile(plat::FromUtf8(path), u"Cmd", {}, result, 1, error), 1);
  EXPECT_EQ(result, u"済");
}

}  // namespace
