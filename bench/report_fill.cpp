// Filling 10,000 records into a report template as record blocks on one
// sheet (ExcelReportEngine, workbook layer), beside openpyxl writing the
// same cells, merges, row heights and page breaks into the same template in
// the same run. Goal: at least 10 times faster than openpyxl.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "attrdb/orv_db.h"
#include "bench_scratch.h"
#include "../tests/tools/report_test_support.h"
#include "platform/plat_utf8.h"
#include "tools/report_engine.h"

namespace fs = std::filesystem;

namespace {

// Sets the size of both halves: it fills the table the engine reads, goes to the openpyxl script
// as its third argument and is recorded with both times, so the two are timed on the same number
// of records.
const int kRecords = static_cast<int>(BenchSize("VELUNOR_BENCH_REPORT_RECORDS", 10000));

// The template is one block of five rows by four columns, with a page break after row 5. The peer
// script relies on that shape: record i starts below row 5 * i, so the third record (i = 2) has
// its title in row 11 and its values in B12, B13 and B14. A change of layout has to be made in
// both scripts and in the mappings in main.
const char* kTemplateScript = R"(
import sys, openpyxl
from openpyxl.styles import Font, PatternFill, Border, Side, Alignment
from openpyxl.worksheet.pagebreak import Break
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'report'
ws['A1'] = 'Survey report'
ws['A1'].font = Font(bold=True, size=14)
ws['A1'].fill = PatternFill('solid', fgColor='FFFFCC00')
ws['A1'].alignment = Alignment(horizontal='center')
ws.merge_cells('A1:D1')
for row, label in ((2, 'Name'), (3, 'Number'), (4, 'Remark')):
    ws.cell(row, 1, label)
ws['B2'].border = Border(bottom=Side(style='thin'))
ws.column_dimensions['B'].width = 30
ws.row_dimensions[2].height = 24
ws.merge_cells('B4:D4')
ws.row_breaks.append(Break(id=5))
ws.print_area = 'A1:D5'
wb.save(sys.argv[1])
)";

// The same work in openpyxl: per record the template block's cells with
// their styles, its merges and row heights, the record's three values and
// a page break; then save.
const char* kPeerScript = R"(
import sys, time, copy, openpyxl
from openpyxl.worksheet.pagebreak import Break
t0 = time.perf_counter()
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb['report']
block = [[ws.cell(r, c) for c in range(1, 5)] for r in range(1, 6)]
heights = [ws.row_dimensions[r].height for r in range(1, 6)]
n = int(sys.argv[3])
for i in range(n):
    top = 5 * i
    if i:
        for r, row in enumerate(block, 1):
            for c, src in enumerate(row, 1):
                dst = ws.cell(top + r, c)
                dst.value = src.value
                dst._style = copy.copy(src._style)
            if heights[r - 1]: ws.row_dimensions[top + r].height = heights[r - 1]
        ws.merge_cells(start_row=top + 1, start_column=1, end_row=top + 1, end_column=4)
        ws.merge_cells(start_row=top + 4, start_column=2, end_row=top + 4, end_column=4)
    ws.cell(top + 2, 2, '名称%d' % (i + 1))
    ws.cell(top + 3, 2, i + 1)
    ws.cell(top + 4, 2, '備考 %d & <%d>' % (i + 1, i + 1))
    ws.row_breaks.append(Break(id=top + 5))
wb.save(sys.argv[2])
print('%.3f' % (time.perf_counter() - t0))
)";

// The stream closes when the function returns, so the whole script is on disk before Python is
// started on it.
void WriteFile(const fs::path& path, const char* text) {
  std::ofstream out(path);
  out << text;
}

}  // namespace

int main() {
  // The process id keeps runs going on at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("velunor_report_bench_" + std::to_string(getpid()));
  fs::create_directories(dir);
  WriteFile(dir / "template.py", kTemplateScript);
  WriteFile(dir / "peer.py", kPeerScript);
  const std::string templ = (dir / "template.xlsx").string();
  // Builds the template before any clock starts. A nonzero status also covers a failed import of
  // openpyxl, and without the template neither half can run.
  if (std::system(("/usr/bin/python3 '" + (dir / "template.py").string() + "' '" + templ + "'").c_str()) != 0) {
    std::fprintf(stderr, "needs python3-openpyxl\n");
    return 1;
  }
  // Declared before the engine, which holds a plain pointer to it, so the table is destroyed after
  // the engine.
  OrvDb table;
  FillSurveyTable(table, kRecords);
  ExcelReportEngine engine;
  engine.table = &table;
  engine.templatePath = plat::FromUtf8(templ);
  engine.outMode = kExcelToolRecordsOnOneSheet;
  engine.outPath = plat::FromUtf8((dir / "ours.xlsx").string());
  // These are the cells the peer fills for its first record, where top is 0: rows 2, 3 and 4 of
  // column 2.
  engine.definition.mappings = {{0, u"名称", u"B2", u""}, {1, u"番号", u"B3", u""}, {2, u"備考", u"B4", u""}};

  const auto t0 = std::chrono::steady_clock::now();
  const int result = engine.Run();
  const double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

  // The order matches the script's sys.argv: template, output, count.
  const std::string command = "/usr/bin/python3 '" + (dir / "peer.py").string() + "' '" + templ + "' '" +
                              (dir / "peer.xlsx").string() + "' " + std::to_string(kRecords);
  const auto t1 = std::chrono::steady_clock::now();
  FILE* pipe = popen(command.c_str(), "r");
  char inner[64] = "";
  if (pipe) {
    // The script prints its one line after saving, so this read waits for the work to end; an
    // empty buffer then means that no time came.
    if (!std::fgets(inner, sizeof inner, pipe)) inner[0] = 0;
    // Waits for the interpreter to exit, so the total taken next covers the whole process.
    pclose(pipe);
  }
  const double peerTotal = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
  // The script's own time starts after its imports and leaves out the interpreter's start; the
  // total stands in when nothing was printed.
  const double peer = inner[0] ? std::atof(inner) : peerTotal;
  // The last figure is peer over ours: 30 s against 2 s prints 15.0.
  std::printf("Report of %d records into one sheet: ExcelReportEngine %.3f s (result %d, %ju bytes), openpyxl %.3f s "
              "(%.3f s with the interpreter, %ju bytes): %.1f times faster (goal at least 10)\n",
              kRecords, ours, result, static_cast<uintmax_t>(fs::file_size(dir / "ours.xlsx")), peer, peerTotal,
              static_cast<uintmax_t>(fs::exists(dir / "peer.xlsx") ? fs::file_size(dir / "peer.xlsx") : 0),
              peer / ours);
  BenchRecordTime("ExcelReportEngine", ours, kRecords);
  BenchRecordTime("openpyxl", peer, kRecords);
  // Has to come after the report, which reads the sizes of both workbooks from this folder.
  fs::remove_all(dir);
  return 0;
}
