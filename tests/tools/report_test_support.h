// Shared pieces of the report tests: a report template made by openpyxl,
// a small survey table, a survey project with staff, and python3 run on a
// script of the test's own.
#pragma once
#include <string>

#include "attrdb/orv_db.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "project/orv_mgr_db_tables.h"
#include "project_def_fixture.h"
#include "../support/run_command.h"
#include "../support/test_scratch.h"

// Runs the script with the arguments (paths quoted by the caller) and
// answers what it printed.
inline std::string RunPython(const TestScratch& scratch, const std::string& script, const std::string& arguments) {
  const std::string path = scratch.Write("script.py", script);
  return RunCommand("/usr/bin/python3 '" + path + "' " + arguments + " 2>&1");
}

// The template: sheet "報告書" with a bold, filled title merged over A1:D1,
// labels in column A, a bordered B2, a wide column B, a tall row 2, B4:D4
// merged, a picture at D2, a page break below row 5 and the print area
// A1:D5; a second sheet "メモ". With shapes, a third sheet "図形" holds a
// blue picture named "Image 1" that definitions can place as a shape.
inline std::string MakeReportTemplate(const TestScratch& scratch, const std::string& name = "template.xlsx",
                                      bool withShapes = false) {
  const std::string path = scratch.Path(name);
  const std::string script = R"(
import sys, openpyxl
from openpyxl.styles import Font, PatternFill, Border, Side, Alignment
from openpyxl.drawing.image import Image
from openpyxl.worksheet.pagebreak import Break
from PIL import Image as PILImage
out, png = sys.argv[1], sys.argv[2]
PILImage.new('RGB', (40, 20), (200, 30, 30)).save(png)
wb = openpyxl.Workbook()
ws = wb.active
ws.title = '報告書'
ws['A1'] = '調査報告'
ws['A1'].font = Font(name='IPAGothic', bold=True, size=14)
ws['A1'].fill = PatternFill('solid', fgColor='FFFFCC00')
ws['A1'].alignment = Alignment(horizontal='center')
ws.merge_cells('A1:D1')
ws['A2'] = '名称'
ws['A3'] = '番号'
ws['A4'] = '備考'
ws['B2'].border = Border(bottom=Side(style='thin'))
ws.column_dimensions['B'].width = 30
ws.row_dimensions[2].height = 24
ws.merge_cells('B4:D4')
img = Image(png)
img.anchor = 'D2'
ws.add_image(img)
ws.row_breaks.append(Break(id=5))
ws.print_area = 'A1:D5'
memo = wb.create_sheet('メモ')
memo['A1'] = 'other'
if len(sys.argv) > 3:
    PILImage.new('RGB', (40, 20), (0, 0, 200)).save(sys.argv[3])
    shape = Image(sys.argv[3])
    shape.anchor = 'B2'
    wb.create_sheet('図形').add_image(shape)
wb.save(out)
print('ok')
)";
  RunPython(scratch, script,
            "'" + path + "' '" + scratch.Path("picture.png") + "'" + (withShapes ? " '" + scratch.Path("shape.png") + "'" : ""));
  return path;
}

// A table of the fields 名称 (text), 番号 (integer) and 備考 (text) with
// count records: "名称n", n and "備考 n & <n>".
inline void FillSurveyTable(OrvDb& table, int count) {
  table.AddFieldNamed(0, u"名称", 0, 32);
  table.AddFieldNamed(1, u"番号", 0, 16);
  table.AddFieldNamed(0, u"備考", 0, 64);
  table.AppendRecords(count, -99);
  for (int r = 1; r <= count; ++r) {
    const std::u16string n = plat::FromUtf8(std::to_string(r));
    table.SetCellParsed(0, r, (u"名称" + n).c_str(), 0);
    table.SetCellInt(1, r, r);
    table.SetCellParsed(2, r, (u"備考 " + n + u" & <" + n + u">").c_str(), 0);
  }
}

// A survey project made from a definition whose staff lines name 901 and
// 902, saved and opened again as the program opens it, with links resolved
// within a table's own project as the program's start-up sets up (the
// system project, with staff of its own, stays open beside it).
class StaffProject {
 public:
  explicit StaffProject(const TestScratch& scratch)
      : finder_(OrvSetProjectFinder(&OrvFindRegisteredProject)), tables_(OrvSetDbProjectTables(OrvProjectDbTables())) {
    system_ = project_def_fixture::MakeSystemProject();
    std::u16string messages;
    std::unique_ptr<OrvMgr> made(project_def_fixture::Parse(
        *system_, scratch,
        "レイヤー名,巡回\n文字入力項目,所見\n所見,String\n調査員,901,山田太郎\n調査員,902,佐藤花子\n", messages));
    int code = 0;
    if (!made || made->SaveFile(scratch.Wide("patrol.orv"), &code, nullptr) != 1) return;
    made.reset();
    project = project_def_fixture::OpenProject(scratch.Wide("patrol.orv"));
    if (!project) return;
    project->RefreshObjects(0);  // as the program's project session does after opening
    OrvLayer* layer = project->FindLayer(u"巡回");
    table = layer ? layer->GetKindDb(kOrvKindPoint) : nullptr;
    staff = table ? table->FindField(u"StaffID") : -1;
  }
  ~StaffProject() {
    project.reset();
    system_.reset();
    OrvSetProjectFinder(finder_);
    OrvSetDbProjectTables(tables_);
  }
  std::unique_ptr<OrvMgr> project;
  OrvDb* table = nullptr;
  int staff = -1;

 private:
  OrvProjectFinder finder_;
  OrvDbProjectTables* tables_;
  std::unique_ptr<OrvMgr> system_;
};
