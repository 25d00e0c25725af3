// The walk: calculated fields of the survey records in the record list
// view. The survey layer's point table gains two calculated fields, the
// record number and the caption its number has among the point patterns of
// the project's rendering parameters "測点区分"; 編集 → 属性データベース...
// then shows both columns, each record's caption that of its number.
// Then a project whose survey layer carries calculated fields in its file
// (the office's exchange form): the program starts on it and the same
// dialog shows the rounded positions, their latitudes and longitudes, a
// date, a width-converted text with table variables and the captions of the
// records' classes, each checked against Python and cs2cs.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableView>

#include <sstream>

#include "../../support/run_command.h"
#include "../../support/symbol_record.h"
#include "acceptance_walk.h"
#include "cs2cs_degrees.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "app/app_services.h"
#include "layers/orv_layer_records.h"
#include "project/orv_mgr.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_records.h"
#include "survey/gui/db_list_wnd_widget.h"
#include "survey/gui/db_view_wnd.h"

namespace acceptance_walk {
namespace {

void AddCalculatedField(OrvDb& table, const char16_t* name, const char16_t* expression) {
  auto* field = new OrvDbField(0);
  field->CalcMode = 3;
  field->SetFieldCalc(expression);
  table.AttachField(field);
  table.SetFieldName(table.GetFieldCount() - 1, name);
}

// 編集 → 調査点の一覧表, as a user chooses it: the grid of all survey
// records in place of the field list (chosen again: the lists come back).
QTableView* ToggleRecordList(CVelunorDlg& dialog) {
  QAbstractButton* edit = ButtonNamed(&dialog, QStringLiteral("編集"));
  if (edit == nullptr || !ChooseFromMenu(edit, QStringLiteral("調査点の一覧表"))) return nullptr;
  CDbViewWnd* view = dialog.GetDbListWnd()->RecordListView();
  return view != nullptr && view->isVisible() ? view->Grid() : nullptr;
}

// The column of the record list that shows the field: its heading ends in
// the name without its leading '@' (after the group title and a line break,
// or a space while the heading is one line).
int ListColumnNamed(QTableView* grid, const std::u16string& field) {
  const QString name = QString::fromStdU16String(field.starts_with(u"@") ? field.substr(1) : field);
  for (int c = 0; c < grid->model()->columnCount(); ++c) {
    const QString heading = grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    const QString last = heading.split(QLatin1Char('\n')).last().remove(QLatin1Char('\r'));
    if (last == name || last.endsWith(QLatin1Char(' ') + name)) return c;
  }
  return -1;
}

TEST_F(AcceptanceWalk, CalculatedFieldsShowTheCaptionsOfTheRecordsClassCodes) {
  RunProgram([&](CVelunorDlg& dialog) {
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));
    OrvDb* points = pane.GetSurveyLayer()->GetKindDb(kOrvKindPoint);
    auto* params = new RenderParams;
    params->SetTitle(u"測点区分");
    const PntPat patterns[] = {SymbolRecord<PntPat>(1, 2, u"基準点"), SymbolRecord<PntPat>(3, 9999, u"引照点")};
    params->AppendPntPats(patterns, 2, 0);
    dialog.GetProject()->AddRenderParams(params);
    AddCalculatedField(*points, u"@番号", u"$ID");
    AddCalculatedField(*points, u"@区分", u"RenderCaptionEx('測点区分', 4, $ID)");

    QTableView* grid = ToggleRecordList(dialog);
    ASSERT_NE(grid, nullptr) << "no record list";
    const int number = ListColumnNamed(grid, u"@番号");
    const int caption = ListColumnNamed(grid, u"@区分");
    ASSERT_GE(number, 0);
    ASSERT_GE(caption, 0);
    ASSERT_GE(grid->model()->rowCount(), 3);
    ScrollToCell(grid, 0, caption);
    Shot("calc-fields-1-captions");
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
      const int record = CellShown(grid, r, number).trimmed().toInt();
      EXPECT_GE(record, 1) << r;
      EXPECT_EQ(CellShown(grid, r, caption), record <= 2 ? QStringLiteral("基準点") : QStringLiteral("引照点"))
          << "row " << r << " record " << record;
    }
    EXPECT_EQ(ToggleRecordList(dialog), nullptr) << "the field list came back";
  });
}

OrvLayer* SurveyLayerIn(OrvMgr& project) {
  for (int i = 0; i < project.GetLayerCount(); ++i)
    if (OrvLayer* layer = project.GetLayerAt(i))
      if (layer->GetParamInt(u"@SurveyLayer", 0) > 0) return layer;
  return nullptr;
}

// The field whose value picks a survey point's symbol.
int RenderKeyField(OrvDb& table) {
  for (int i = 0; i < table.GetFieldCount(); ++i)
    if (const OrvDbField* field = table.GetField(i); field != nullptr && field->RenderKey) return i;
  return -1;
}

// The caption of the last point pattern whose code range holds the code.
std::u16string PatternCaption(RenderParams& params, int code) {
  std::u16string caption;
  for (int i = 0; i < params.GetPntPatCount(); ++i)
    if (const PntPatEntry* entry = params.GetPntPatAt(i); entry->Rec.Range0 <= code && code <= entry->Rec.Range1)
      caption = entry->Rec.Caption;
  return caption;
}

// The calculated fields the office gives the survey points: positions and
// the distance from the zone's origin rounded to centimetres, the latitude
// and longitude, the date of the
// record's next inspection, a full-width record label with the table's
// record count and the layer's title, and the caption of the point's class.
struct OfficeField {
  const char16_t* name;
  std::u16string expression;
};

std::vector<OfficeField> OfficeFields(const std::u16string& classField) {
  const std::u16string inspection = u"datetimeadd(date(2026, 12, 17), $ID * 10, 2)";
  return {
      {u"@番号", u"$ID"},
      {u"@系", u"$Kei"},
      {u"@北距", u"round2($PosX, 2)"},
      {u"@東距", u"round2($PosY, 2)"},
      {u"@原点距離", u"round2(sqrt($PosX * $PosX + $PosY * $PosY), 2)"},
      {u"@緯度値", u"ftostrfix(RectToDegB($PosX, $PosY, $Kei), 7)"},
      {u"@経度値", u"ftostrfix(RectToDegL($PosX, $PosY, $Kei), 7)"},
      {u"@点検予定", u"year(" + inspection + u") & '年' & month(" + inspection + u") & '月' & day(" + inspection +
                          u") & '日(' & left(weekdaystr(" + inspection + u"), 1) & ')'"},
      {u"@表示", u"ToZen('No.' & $ID) & ' / ' & $NumOfRec & ' ' & $LayerTitle"},
      {u"@区分", u"RenderCaption({" + classField + u"})"},
  };
}

// What Python makes of one row of the grid: the positions and the distance
// from the origin rounded half up to two decimals (from their 15-digit
// decimals, as the program tidies a double), the inspection date with its weekday, and whether the label
// reads "No.<record>" under NFKC while every character of it is full-width.
struct PythonRow {
  std::string north, east, distance, date;
  bool fullWidth = false;
};

std::map<int, PythonRow> PythonExpectations(const TestScratch& scratch, const std::string& rows) {
  const std::string input = scratch.Write("calc-rows.tsv", rows);
  const std::string script = scratch.Write("calc-expect.py", R"(import sys, datetime, math, unicodedata
from decimal import Decimal, ROUND_HALF_UP
sys.stdout.reconfigure(encoding='utf-8')
def round2(x):
    q = Decimal(format(float(x), '.15g')).quantize(Decimal('0.01'), rounding=ROUND_HALF_UP)
    t = format(q, 'f').rstrip('0').rstrip('.')
    return '0' if t in ('', '-0') else t
names = ['日', '月', '火', '水', '木', '金', '土']
for line in open(sys.argv[1], encoding='utf-8'):
    record, north, east, label = line.rstrip('\n').split('\t')
    d = datetime.date(2026, 12, 17) + datetime.timedelta(days=10 * int(record))
    date = '%d年%d月%d日(%s)' % (d.year, d.month, d.day, names[d.isoweekday() % 7])
    wide = unicodedata.normalize('NFKC', label) == 'No.' + record and all(
        unicodedata.east_asian_width(c) in 'FW' for c in label)
    distance = math.sqrt(float(north) * float(north) + float(east) * float(east))
    print(record, round2(north), round2(east), round2(distance), date, int(wide))
)");
  std::istringstream out(RunCommand("/usr/bin/python3 '" + script + "' '" + input + "'"));
  std::map<int, PythonRow> expected;
  int record = 0, wide = 0;
  PythonRow row;
  while (out >> record >> row.north >> row.east >> row.distance >> row.date >> wide) {
    row.fullWidth = wide == 1;
    expected[record] = row;
  }
  return expected;
}

TEST_F(AcceptanceWalk, AProjectsCalculatedFieldsShowTheirComputedValues) {
  // The office's copy of the program gives the survey layer's point table
  // its calculated fields and writes the project in its exchange form.
  const fs::path exchange = site / (project.stem().string() + "-calc.orvex");
  std::vector<OfficeField> fields;
  VelunorInstallServices();
  {
    OrvMgr sample(1);
    int code = 0;
    ASSERT_EQ(sample.OpenFile(plat::FromUtf8(project.string()), &code, nullptr), 1) << code;
    OrvLayer* survey = SurveyLayerIn(sample);
    ASSERT_NE(survey, nullptr);
    survey->LoadDeferred(0, nullptr);
    OrvDb& points = *survey->GetKindDb(kOrvKindPoint);
    const int classField = RenderKeyField(points);
    ASSERT_GE(classField, 0) << "the survey points have no class field";
    fields = OfficeFields(points.GetFieldName(classField));
    for (const OfficeField& field : fields) AddCalculatedField(points, field.name, field.expression.c_str());
    ASSERT_EQ(sample.SaveFile(plat::FromUtf8(exchange.string()), &code, nullptr), 1) << code;
  }
  const std::string text = TestScratch::ReadFile(exchange.string());
  EXPECT_NE(text.find("round2($PosX, 2)</FieldCalc>"), std::string::npos) << "the file holds no calculated field";
  QyResetProfileStore();
  QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
  QyWriteProfileString(u"App", u"Project", plat::FromUtf8(exchange.string()).c_str());
  QyResetProfileStore();

  RunProgram([&](CVelunorDlg& dialog) {
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));
    OrvLayer& layer = *pane.GetSurveyLayer();
    OrvDb& points = *layer.GetKindDb(kOrvKindPoint);
    ASSERT_TRUE(points.IsFieldComputed(points.FindField(u"@北距"))) << "the field came without its calculation";
    const int classField = RenderKeyField(points);
    ASSERT_GE(classField, 0);
    const std::u16string* renderSet = layer.GetKindTitle(kOrvKindPoint);
    ASSERT_NE(renderSet, nullptr);
    RenderParams* params = dialog.GetProject()->FindRenderParams(renderSet->c_str());
    ASSERT_NE(params, nullptr);
    int live = 0;
    for (int r = 1; r <= points.GetCount(0); ++r) live += points.IsRecordLive(r) ? 1 : 0;

    bool checked = false;
    {
      QTableView* grid = ToggleRecordList(dialog);
      ASSERT_NE(grid, nullptr) << "no record list";
      std::map<std::u16string, int> column;
      for (const OfficeField& field : fields) {
        column[field.name] = ListColumnNamed(grid, field.name);
        ASSERT_GE(column[field.name], 0) << plat::ToUtf8(field.name);
      }
      ASSERT_EQ(grid->model()->rowCount(), live);
      auto cell = [&](int row, const char16_t* name) { return CellShown(grid, row, column[name]); };
      // The last column first, then the first computed one: the computed
      // columns fill the view.
      ScrollToCell(grid, 0, grid->model()->columnCount() - 1);
      ScrollToCell(grid, 0, column[u"@番号"]);
      Shot("calc-fields-2-office-project");

      std::string rows;
      std::vector<std::pair<double, double>> eastNorth;
      for (int r = 0; r < grid->model()->rowCount(); ++r) {
        const int record = cell(r, u"@番号").toInt();
        const OrvPointRecord* point = layer.GetPoint(record, 0);
        ASSERT_NE(point, nullptr) << "row " << r << " names record " << record;
        // In a plane zone X is the northing, the point's second coordinate.
        char line[160];
        std::snprintf(line, sizeof line, "%d\t%.17g\t%.17g\t", record, point->P[1], point->P[0]);
        rows += line + cell(r, u"@表示").section(QStringLiteral(" / "), 0, 0).toStdString() + "\n";
        eastNorth.emplace_back(point->P[0], point->P[1]);
      }
      const std::map<int, PythonRow> expected = PythonExpectations(scratch, rows);
      ASSERT_EQ(expected.size(), static_cast<size_t>(grid->model()->rowCount())) << "python gave no answer";
      const auto degrees = Cs2csToDegrees(scratch.Path(), eastNorth);
      ASSERT_EQ(degrees.size(), eastNorth.size()) << "cs2cs gave no answer";
      for (int r = 0; r < grid->model()->rowCount(); ++r) {
        const int record = cell(r, u"@番号").toInt();
        SCOPED_TRACE("row " + std::to_string(r) + " record " + std::to_string(record));
        const PythonRow& python = expected.at(record);
        EXPECT_EQ(cell(r, u"@系"), QStringLiteral("9"));
        EXPECT_EQ(cell(r, u"@北距").toStdString(), python.north);
        EXPECT_EQ(cell(r, u"@東距").toStdString(), python.east);
        EXPECT_EQ(cell(r, u"@原点距離").toStdString(), python.distance);
        EXPECT_NEAR(cell(r, u"@緯度値").toDouble(), degrees[static_cast<size_t>(r)].second, 1e-7);
        EXPECT_NEAR(cell(r, u"@経度値").toDouble(), degrees[static_cast<size_t>(r)].first, 1e-7);
        EXPECT_EQ(cell(r, u"@緯度値").section('.', 1).size(), 7);
        EXPECT_EQ(cell(r, u"@点検予定").toStdString(), python.date);
        EXPECT_TRUE(python.fullWidth) << cell(r, u"@表示").toStdString();
        EXPECT_EQ(cell(r, u"@表示").section(QStringLiteral(" / "), 1),
                  QString::number(live) + ' ' + QString::fromStdU16String(layer.GetTitle()));
        const int code = points.GetCellInt(classField, record, 1);
        EXPECT_EQ(cell(r, u"@区分"), QString::fromStdU16String(PatternCaption(*params, code))) << "class " << code;
      }
      checked = true;
      EXPECT_EQ(ToggleRecordList(dialog), nullptr) << "the field list came back";
    }
    EXPECT_TRUE(checked);
  });
}

}  // namespace
}  // namespace acceptance_walk
