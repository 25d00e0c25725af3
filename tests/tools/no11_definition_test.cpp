/*
 * Runs No11TemplateToDefinition on small workbooks built for each test and checks the text
 * definition it leaves beside them. TemplateHost stands in for the user: it hands over the
 * workbook's path and keeps the messages, so a test sees the return code, the messages and the
 * output together. The helpers Head, Check and Attachment and the two constants hold the repeated
 * blocks of the definition, from which the first test joins the full expected text. The second
 * test feeds the output to ParseDefinition to show that the two agree on the format, and the last
 * covers the runs that save nothing or only the staff lines.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "foundation/qy_codepage.h"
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
  // The path and the JSON travel as two single-quoted arguments, so neither may contain a single
  // quote. A field number is shifted by 3 to its column: field 10 lands in column 13.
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
  // Joins the five arguments with bars so that one comparison checks them all; the filter has bars
  // of its own. While path is still empty, the answer counts as a cancelled choice.
  std::u16string ChooseOpenFile(const std::u16string& extension, const std::u16string& filter,
                                const std::u16string& title, const std::u16string& section,
                                const std::u16string& key) override {
    asked = extension + u"|" + filter + u"|" + title + u"|" + section + u"|" + key;
    return path;
  }
  // Messages pile up over calls, so a test that uses one host several times clears the list before
  // it counts them.
  void Inform(const std::u16string& text) override { informed.push_back(text); }
  std::u16string path, asked;
  std::vector<std::u16string> informed;
};

// Binary mode keeps the CR LF pairs as written. A file that cannot be opened gives an empty
// string, not an error.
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

// The block for the first set of values. The closing digit of each name is the set's number; the
// second set has the same lines ending in 2.
const char16_t* kThresholds1 =
    u"現地で管理目標値としている数値の上限値1,Real,2\r\n"
    u"現地で管理目標値としている数値の下限値1,Real,2\r\n"
    u"この値を上回ると即使用を中止するレベルの上限値1,Real,2\r\n"
    u"この値を下回ると即使用を中止するレベルの上限値1,Real,2\r\n";

// Opens a layer's block. The offset is what the parsed table later returns as its UIDBase
// parameter.
std::u16string Head(const char16_t* layer, const char16_t* offset) {
  return std::u16string(u"レイヤー名,") + layer + u"," + offset +
         u"\r\n描画シンボル,res\\red1.png,res\\green1.png,res\\blue1.png\r\n属性表示色,0,0,255\r\n";
}

// The item heading and its first sub-field, whose choices are numbered from 0, with 0 for the
// blank one.
std::u16string Check(const char16_t* item) {
  return std::u16string(u"辞書入力項目,") + item +
         u"\r\n確認／未確認@,String\r\n\t辞書項目,,0\r\n\t辞書項目,確認,1\r\n\t辞書項目,未確認,2\r\n";
}

// Closes the block of each inspection row, after its last set of values.
std::u16string Attachment(const char16_t* item) {
  return std::u16string(u"文字入力項目R,") + item + u"_添付ファイル\r\n状況写真1,String\r\n状況写真2,String\r\n状況写真3,String\r\n";
}

// Stands once at the end of the definition, after all layers, and is written even when no row is
// usable.
const char16_t* kStaff =
    u"調査員,901,調査員名1\r\n調査員,902,調査員名2\r\n調査員,903,調査員名3\r\n調査員,904,調査員名4\r\n"
    u"調査員,905,調査員名5\r\n";

TEST(No11TemplateTool, WritesTheDefinitionOfEveryInspectionRow) {
  TestScratch scratch;
  TemplateHost host;
  host.path = plat::FromUtf8(MakeNo11Template(scratch, kRows, "点検.xlsx"));
  ASSERT_EQ(No11TemplateToDefinition(host), 1);
  EXPECT_EQ(host.asked, u"xlsx|No.11 ExcelFile|*.xls;*.xlsx|||テンプレートとするNo11Excelファイルを指定|Jacic|Excel");
  // The output takes the template's folder and name, with the extension changed to txt.
  const std::string output = scratch.Path("点検.txt");
  ASSERT_EQ(host.informed, (std::vector<std::u16string>{plat::FromUtf8(output) + u" に定義ファイルを保存しました"}));

  // Row 1 drops the empty piece of "良;;不良", so the choices are numbered 1 and 2 without a gap. Row
  // 2 has no first-value name and falls back to its item name as a Real; its field 19 brings the
  // second set and a 備考 line. A head is written when the layer changes, not once per distinct
  // layer: A_B_C_D returns after E_F_G_H and gets a new head with 3000. The skipped row uses up no
  // offset.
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
  // Must come before the look at bytes[0], which needs at least one byte.
  ASSERT_FALSE(bytes.empty());
  EXPECT_NE(static_cast<unsigned char>(bytes[0]), 0xEF) << "no byte-order mark";
  // Python decodes the file as Shift_JIS (cp932) with its line ends kept.
  const std::string decoded = RunPython(
      scratch, "import sys\nsys.stdout.buffer.write(open(sys.argv[1], encoding='cp932', newline='').read().encode())\n",
      "'" + output + "'");
  EXPECT_EQ(plat::FromUtf8(decoded), expected);
}

TEST(No11TemplateTool, ItsDefinitionBuildsTheLayersAndItems) {
  TestScratch scratch;
  TemplateHost host;
  host.path = plat::FromUtf8(MakeNo11Template(
      scratch, R"([{"1":"橋","2":"上部","4":"主桁","5":"鋼","6":"ひび割れ","8":"幅","10":"良;;不良","19":"長さ"}])",
      "form.xlsx"));
  ASSERT_EQ(No11TemplateToDefinition(host), 1);
  auto system = MakeSystemProject();
  std::u16string messages;
  std::unique_ptr<OrvMgr> project(
      project_def::ParseDefinition(*system, scratch.Wide("form.txt"), u"0", 9, messages));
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
  // The item's fields follow one another from index 4 in the order of the definition's lines:
  // item, check, value, first threshold.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(FieldName(table, 4 + i), fields[i]) << i;
  // FindField gives an index, so 0 or more means the field exists. These names come from the
  // second set and the attachment block, whose exact positions are left open here.
  EXPECT_GE(table->FindField(u"@長さ"), 0);
  EXPECT_GE(table->FindField(u"@備考"), 0);
  EXPECT_GE(table->FindField(u"@@ひび割れ_添付ファイル"), 0);
  EXPECT_GE(table->FindField(u"@状況写真3"), 0);
  OrvDb* staff = project->FindDb(u"M_Staff");
  ASSERT_TRUE(staff);
  // One record for each line of kStaff.
  EXPECT_EQ(staff->GetCount(0), 5);
}

TEST(No11TemplateTool, CancelEmptyTemplateAndUnreadableWorkbook) {
  TestScratch scratch;
  TemplateHost host;
  // The host's path is still empty here, which the tool reports as 9, apart from 0 for a failure,
  // and without a message.
  EXPECT_EQ(No11TemplateToDefinition(host), 9) << "the file choice was cancelled";
  EXPECT_TRUE(host.informed.empty());

  host.path = plat::FromUtf8(scratch.Write("broken.xlsx", "no zip"));
  EXPECT_EQ(No11TemplateToDefinition(host), 0);
  EXPECT_EQ(host.informed, (std::vector<std::u16string>{u"有効なExcelテンプレートファイルではありません"}));
  EXPECT_FALSE(std::filesystem::exists(scratch.Path("broken.txt")));

  // No usable row: the staff lines only.
  host.informed.clear();
  // Fields 2, 4 and 5 are missing, so the row is passed over, yet the run still counts as a
  // success.
  host.path = plat::FromUtf8(MakeNo11Template(scratch, R"([{"1":"A","6":"x"}])", "empty.xlsx"));
  EXPECT_EQ(No11TemplateToDefinition(host), 1);
  const std::string staff = ReadBytes(scratch.Path("empty.txt"));
  EXPECT_EQ(QyMultiByteToWideStr(std::string_view(staff), 932), kStaff);

  // An output that cannot be created is reported, never as saved.
  host.informed.clear();
  // A folder that already bears the output's name makes creating the file fail, whatever rights
  // the test runs with.
  std::filesystem::create_directories(scratch.Path("busy.txt"));
  host.path = plat::FromUtf8(MakeNo11Template(scratch, R"([{"1":"A","2":"B","4":"C","5":"D","6":"x"}])", "busy.xlsx"));
  EXPECT_EQ(No11TemplateToDefinition(host), 0);
  // Exactly one message shows that no notice of saving follows the error.
  ASSERT_EQ(host.informed.size(), 1u);
  EXPECT_EQ(host.informed[0], u"定義ファイル(" + plat::FromUtf8(scratch.Path("busy.txt")) + u")を作成できません");
}

}  // namespace
