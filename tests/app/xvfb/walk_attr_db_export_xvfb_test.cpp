// The walk: the attribute database's table saved as a workbook and as a CSV
// file. 編集 → 属性データベース... opens the dialog, the office's register of
// points is loaded from a workbook through Excelデータ読み込み...; closing
// the dialog asks "現在のデータをExcelファイルとして保存しますか？"
// (Cancel the default button), はい opens the save box, and the chosen file
// holds the table: read back by openpyxl (.xlsx) and by Python's csv reader
// in code page 932 (.csv), field names in the first row and one record per
// row. A save that fails is said and keeps the dialog open.
#include <QAbstractButton>
#include <QMessageBox>
#include <QTableView>

#include <fstream>

#include "../../tools/report_test_support.h"
#include "acceptance_walk.h"
#include "app/gui/qt_message_box.h"
#include "attrdb/orv_db.h"
#include "tools/excel_driver.h"
#include "ui/gui/qy_file_dialogs.h"
#include "walk_attr_db_close.h"
#include "walk_attr_db_load.h"

namespace acceptance_walk {
namespace {

constexpr char16_t kQuestion[] = u"現在のデータをExcelファイルとして保存しますか？";

// The table's field names and cell texts, for the reader to compare with:
// cells split by 0x1F, rows by 0x1E.
void WriteExpected(OrvDb& table, const std::string& path) {
  std::u16string text;
  for (int f = 0; f < table.GetFieldCount(); ++f) text += (f ? u"\x1f" : u"") + std::u16string(table.GetFieldName(f));
  for (int32_t r = 1; r <= table.GetCount(0); ++r) {
    text += u'\x1e';
    for (int f = 0; f < table.GetFieldCount(); ++f) text += (f ? u"\x1f" : u"") + table.CellText(f, r);
  }
  std::ofstream(path, std::ios::binary) << plat::ToUtf8(text);
}

// Reads the saved file (the workbook by openpyxl, the CSV as code page 932)
// and prints its sheet names, its rows and columns, and the first cells
// that differ from the table.
constexpr char kReadBack[] = R"(
import csv, io, sys, openpyxl
kind, path, expected = sys.argv[1:4]
want = [r.split('\x1f') for r in open(expected, encoding='utf-8').read().split('\x1e')]
def same(got, text):
    if got is None: got = ''
    if isinstance(got, (int, float)) and not isinstance(got, bool):
        try: return abs(float(text) - got) < 1e-9
        except ValueError: return False
    return str(got) == text
if kind == 'xlsx':
    wb = openpyxl.load_workbook(path)
    print(wb.sheetnames)
    rows = [list(r) for r in wb.worksheets[0].iter_rows(values_only=True)]
else:
    print(open(path, 'rb').read().count(b'\r\n'))
    rows = list(csv.reader(io.StringIO(open(path, encoding='cp932', newline='').read())))
bad = [(i, j, g, w) for i, (gr, wr) in enumerate(zip(rows, want)) for j, (g, w) in enumerate(zip(gr, wr)) if not same(g, w)]
print(len(rows), len(rows[0]) if rows else 0, bad[:3])
)";

TEST_F(AcceptanceWalk, TheAttributeDatabaseTableIsSavedAsAWorkbookAndACsvFile) {
  // The program's own boxes, so that the question is seen as a user sees it.
  MessageBoxPresenter walkBoxes = SetMessageBoxPresenter(nullptr);
  SetMessageBoxPresenter(QtMessageBoxPresenter());
  SetPopupNoticePresenter(QtPopupNoticePresenter());
  std::vector<QyPickRequest> requests;
  std::u16string answer;
  QyPickerHook previousPicker = QySetPickerHook([&](QWidget*, const QyPickRequest& request) {
    requests.push_back(request);
    return answer;
  });
  RunProgram([&](CVelunorDlg& dialog) {
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));
    QAbstractButton* edit = ButtonNamed(&dialog, QStringLiteral("編集"));
    ASSERT_NE(edit, nullptr);
    int fields = 0, records = 0;
    std::u16string sheet;
    const std::string book = WritePointRegister(scratch.Path());

    // The workbook: the question box answered by a click on はい.
    answer = scratch.Wide("export/調査点.xlsx");
    fs::create_directories(scratch.Path("export"));
    bool asked = false, closed = false;
    WhenModalShows<CAttrDbDlg>([&](CAttrDbDlg& database) {
      ASSERT_TRUE(LoadSheet(database, book));
      OrvDb* table = database.Table();
      ASSERT_NE(table, nullptr);
      fields = table->GetFieldCount();
      records = table->GetCount(0);
      sheet = ExcelSafeSheetName(table->GetTitle());
      WriteExpected(*table, scratch.Path("expected.txt"));
      ShotOfDialog(database, "attrdb-export-1-table");
      WhenModalShows<QMessageBox>([&](QMessageBox& box) {
        asked = true;
        EXPECT_EQ(box.text().toStdU16String(), kQuestion);
        EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Cancel));
        ShotOfDialog(box, "attrdb-export-2-question");
        Click(box.button(QMessageBox::Yes));
      });
      database.close();
      closed = !database.isVisible();
    });
    ASSERT_TRUE(ChooseFromMenu(edit, QStringLiteral("属性データベース...")));
    EXPECT_TRUE(asked);
    EXPECT_TRUE(closed);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, QyPickKind::kSaveFile);
    EXPECT_EQ(requests[0].filter, u"Excel2007-2013ブック(*.xlsx)|*.xlsx|CSVカンマ区切り(*.csv)|*.csv||");
    EXPECT_EQ(requests[0].defaultExtension, u"xlsx");
    ASSERT_GE(fields, 3);
    ASSERT_GE(records, 5);
    const std::string size = " " + std::to_string(records + 1) + " " + std::to_string(fields) + " []\n";
    const std::string workbook = RunPython(scratch, kReadBack,
                                           "xlsx '" + scratch.Path("export/調査点.xlsx") + "' '" +
                                               scratch.Path("expected.txt") + "'");
    EXPECT_EQ(workbook, "['" + plat::ToUtf8(sheet) + "']\n" + size.substr(1)) << workbook;

    // The CSV file, the question answered by the walk's boxes.
    SetMessageBoxPresenter(walkBoxes);
    walkBoxes = nullptr;
    boxes.texts.clear();
    answer = scratch.Wide("export/調査点.csv");
    WhenModalShows<CAttrDbDlg>([&](CAttrDbDlg& database) {
      EXPECT_TRUE(LoadSheet(database, book));
      database.close();
    });
    ASSERT_TRUE(ChooseFromMenu(edit, QStringLiteral("属性データベース...")));
    EXPECT_EQ(boxes.texts, std::vector<std::u16string>{kQuestion});
    const std::string text = RunPython(scratch, kReadBack,
                                       "csv '" + scratch.Path("export/調査点.csv") + "' '" +
                                           scratch.Path("expected.txt") + "'");
    EXPECT_EQ(text, std::to_string(records + 1) + "\n" + size.substr(1)) << text;

    // A save that fails says so, and the dialog stays open until closed
    // without saving.
    boxes.texts.clear();
    answer = scratch.Wide("no-such-folder/調査点.xlsx");
    bool stayed = false;
    WhenModalShows<CAttrDbDlg>([&](CAttrDbDlg& database) {
      EXPECT_TRUE(LoadSheet(database, book));
      database.close();
      stayed = database.isVisible();
      CloseWithoutSaving(database);
    });
    ASSERT_TRUE(ChooseFromMenu(edit, QStringLiteral("属性データベース...")));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(boxes.texts, (std::vector<std::u16string>{kQuestion, answer + u" への保存に失敗しました"}));
    EXPECT_FALSE(fs::exists(scratch.Path("no-such-folder")));
  });
  if (walkBoxes) SetMessageBoxPresenter(walkBoxes);
  QySetPickerHook(previousPicker);
}

}  // namespace
}  // namespace acceptance_walk
