// Tables taken into the sample project, under a real X server: from the
// record pane's 検索 menu, "CSV 検索..." reads a Shift_JIS file with its
// column-type file (a quoted cell, a comma, doubled quotes and a line
// break inside another, Japanese) chosen in the file dialog by typing its
// name, and the pane then lists exactly the survey points the file names.
// The file is read by its type: a dBASE table written by ogr2ogr names the
// points the same way.
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <fstream>

#include "../../support/run_command.h"
#include "acceptance_walk.h"
#include "walk_record_list.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_codepage.h"

namespace acceptance_walk {
namespace {

// Types the path into the file dialog once it shows and opens it; the
// screenshot of the filled dialog takes the given name.
void AnswerFileDialog(const std::string& path, bool* chosen, const char* shot) {
  QFileDialog* files = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* found = qobject_cast<QFileDialog*>(top); found != nullptr && found->isVisible()) files = found;
  if (files == nullptr) {
    QTimer::singleShot(100, [path, chosen, shot] { AnswerFileDialog(path, chosen, shot); });
    return;
  }
  QLineEdit* name = files->findChild<QLineEdit*>("fileNameEdit");
  if (name == nullptr) name = files->findChild<QLineEdit*>();
  QDialogButtonBox* buttons = files->findChild<QDialogButtonBox*>();
  QPushButton* open = buttons != nullptr ? buttons->button(QDialogButtonBox::Open) : nullptr;
  if (name == nullptr || open == nullptr) {
    files->reject();
    return;
  }
  name->setFocus();
  name->selectAll();
  Type(name, QString::fromStdString(path));
  Shot(shot);
  *chosen = true;
  Click(open);
}

// From the record pane's 検索 menu, "CSV 検索..." with the file typed into
// the file dialog: the pane then lists exactly the picked points, and
// "選択解除" lists them all again.
void SearchByFile(CVelunorDlg& dialog, DbListWnd& pane, const std::string& path, const std::vector<int>& picked,
                  const char* dialogShot, const char* listedShot) {
  QAbstractButton* search = ButtonNamed(&dialog, QStringLiteral("検索"));
  ASSERT_NE(search, nullptr) << "no 検索 button in the record pane";
  bool chosen = false;
  QTimer::singleShot(400, [path, &chosen, dialogShot] { AnswerFileDialog(path, &chosen, dialogShot); });
  ASSERT_TRUE(ChooseFromMenu(search, QStringLiteral("CSV 検索...")));
  ASSERT_TRUE(WaitFor([&] { return chosen; })) << "no file dialog";
  ASSERT_TRUE(WaitFor([&] { return ListedRecords(pane).size() == picked.size(); }))
      << "the list holds " << ListedRecords(pane).size() << " points";
  EXPECT_EQ(ListedRecords(pane), picked);
  Shot(listedShot);
  ASSERT_TRUE(ChooseFromMenu(search, QStringLiteral("選択解除")));
  EXPECT_TRUE(WaitFor([&] { return ListedRecords(pane).size() > picked.size(); }));
}

// The survey points' table of the sample project, once the pane has its
// layer; its UID field is found into uidField.
OrvDb* SurveyPoints(DbListWnd& pane, int* uidField) {
  if (!WaitFor([&] { return pane.GetSurveyLayer() != nullptr; })) return nullptr;
  OrvDb* table = pane.GetSurveyLayer()->GetKindDb(kOrvKindPoint);
  *uidField = table->FindField(u"UID");
  return *uidField >= 0 && table->GetCount(0) >= 5 ? table : nullptr;
}

TEST_F(AcceptanceWalk, ACsvTableInShiftJisPicksTheSurveyPointsItNames) {
  RunProgram([&](CVelunorDlg& dialog) {
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    int uidField = -1;
    OrvDb* points = SurveyPoints(pane, &uidField);
    ASSERT_NE(points, nullptr) << "no survey points with UIDs";
    OrvDb& table = *points;
    const std::vector<int> picked = {2, 3, 5};

    // The file: a UID column (every column must name a field of the
    // points); the second UID quoted, and rows naming no point with a
    // comma, doubled quotes, a line break and Japanese in their cells.
    std::u16string text = u"UID\r\n";
    for (size_t i = 0; i < picked.size(); ++i) {
      const std::u16string uid = table.CellText(uidField, picked[i]);
      text += (i == 1 ? u"\"" + uid + u"\"" : uid) + u"\r\n";
    }
    text += u"\"杭, \"\"北\"\"\n側\"\r\n該当なし\r\n";
    const bool textUid = table.GetField(uidField)->Type == kOrvFieldString;
    const std::string path = scratch.Path("site/点検対象.csv");
    std::ofstream(path, std::ios::binary) << QyWideToMultiByteStr(std::u16string_view(text), 932);
    std::ofstream(path + "t", std::ios::binary) << (textUid ? "\"String\"\r\n" : "\"Integer\"\r\n");

    QTimer::singleShot(100, [] { Shot("csv-import-1-search-menu"); });
    SearchByFile(dialog, pane, path, picked, "csv-import-2-file-dialog", "csv-import-3-listed");
  });
}

TEST_F(AcceptanceWalk, ADbfTableNamesTheSurveyPointsLikeACsvFile) {
  RunProgram([&](CVelunorDlg& dialog) {
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    int uidField = -1;
    OrvDb* points = SurveyPoints(pane, &uidField);
    ASSERT_NE(points, nullptr) << "no survey points with UIDs";
    OrvDb& table = *points;
    const std::vector<int> picked = {1, 4};

    // The dBASE table, written by ogr2ogr (from features without geometry)
    // in Shift_JIS with its .cpg: the UIDs of the picked points and one
    // that names no point.
    const bool textUid = table.GetField(uidField)->Type == kOrvFieldString;
    auto feature = [textUid](const std::string& uid) {
      const std::string value = textUid ? "\"" + uid + "\"" : uid;
      return "{\"type\":\"Feature\",\"geometry\":null,\"properties\":{\"UID\":" + value + "}}";
    };
    std::string features;
    for (int record : picked)
      features += feature(QyWideToMultiByteStr(std::u16string_view(table.CellText(uidField, record)), 65001)) + ",";
    features += feature(textUid ? "該当なし" : "999999");
    const std::string source = scratch.Path("rows.geojson");
    std::ofstream(source, std::ios::binary) << "{\"type\":\"FeatureCollection\",\"features\":[" << features << "]}";
    const std::string path = scratch.Path("点検対象.dbf");
    const std::string made =
        RunCommand("ogr2ogr -f 'ESRI Shapefile' -lco ENCODING=CP932 -nlt NONE '" + path + "' '" + source + "' 2>&1");
    ASSERT_EQ(RunCommand("ogrinfo -ro -al -q '" + path + "' | grep -c 'UID ('"), "3\n") << made;

    SearchByFile(dialog, pane, path, picked, "dbf-import-1-file-dialog", "dbf-import-2-listed");
  });
}

}  // namespace
}  // namespace acceptance_walk
