/*
 * Gets the table names and rows of an Access file from the text output of external tools and turns
 * them into a name list or a new OrvDb. Names come from a listing with one table per line, run
 * here under a time and size limit; rows come from OrvMdbExportTable as CSV records split at a
 * control character. The two entry points share no state, and a failed tool run ends in 0 or null.
 */
#include "tools/access_tables.h"

#include <algorithm>
#include <memory>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_mdb_export.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_tokenize.h"
#include "platform/plat_process.h"
#include "platform/plat_utf8.h"

namespace {

constexpr int kToolTimeLimitMs = 120000;
// Records are split at this control character and not at line ends, so a line break inside a cell
// does not end its record.
constexpr char kRowSeparator = '\x1e';
constexpr int kTextFieldSize = 64;

bool RunTool(const std::vector<std::string>& argv, size_t keep, std::string* output) {
  plat::ProcessRun run;
  run.argv = argv;
  run.capture = true;
  run.timeoutMs = kToolTimeLimitMs;
  run.keepBytes = keep;
  run.limits = plat::ToolChildLimits();
  const plat::ProcessResult result = plat::RunProcess(run);
  // Output that reaches the keep limit counts as a failure, since it may have been cut off and
  // would give an incomplete list.
  if (!result.started || result.timedOut || result.exitCode != 0 || result.output.size() >= keep) return false;
  *output = result.output;
  return true;
}

}  // namespace

int ListAccessTables(const std::u16string& path, std::vector<std::u16string>& names) {
  std::string output;
  if (path.empty() || !RunTool({"mdb-tables", "-1", plat::ToUtf8(path)}, size_t{1} << 20, &output)) return 0;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    std::string name = output.substr(start, end - start);
    while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.pop_back();
    // System tables never show, even from a tool that lists them.
    if (!name.empty() && name.rfind("MSys", 0) != 0) names.push_back(plat::FromUtf8(name));
    start = end + 1;
  }
  return static_cast<int>(names.size());
}

OrvDb* ReadAccessTable(const std::u16string& path, const std::u16string& name) {
  std::string output;
  if (!OrvMdbExportTable(path, name, true, kRowSeparator, &output)) return nullptr;
  std::vector<std::u16string> rows;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find(kRowSeparator, start);
    if (end == std::string::npos) end = output.size();
    if (end > start) rows.push_back(plat::FromUtf8(output.substr(start, end - start)));
    start = end + 1;
  }
  if (rows.empty()) return nullptr;
  auto table = std::make_unique<OrvDb>();
  table->SetTitle(name.c_str());
  std::vector<std::u16string> cells;
  QySplitCsvToVector(rows.front().c_str(), cells, nullptr);
  if (cells.empty()) return nullptr;
  const int fields = static_cast<int>(cells.size());
  for (const std::u16string& heading : cells) table->AddFieldNamed(kOrvFieldString, heading.c_str(), 0, kTextFieldSize);
  // The first row holds the headings, so 4 rows give 3 records; row r then fills record r, as
  // records count from 1.
  table->SetRecordCount(static_cast<int32_t>(rows.size() - 1));
  for (size_t r = 1; r < rows.size(); ++r) {
    QySplitCsvToVector(rows[r].c_str(), cells, nullptr);
    // A row shorter than the heading row leaves its last fields unset, and cells beyond the
    // headings are dropped.
    for (int f = 0; f < std::min(fields, static_cast<int>(cells.size())); ++f)
      table->SetCellParsed(f, static_cast<int32_t>(r), cells[static_cast<size_t>(f)].c_str(), 0);
  }
  return table.release();
}
