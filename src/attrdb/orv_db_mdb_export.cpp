#include "attrdb/orv_db_mdb_export.h"

#include <vector>

#include "platform/plat_process.h"
#include "platform/plat_utf8.h"

namespace {

constexpr int kExportTimeLimitMs = 120000;
constexpr size_t kLargestExport = size_t{256} << 20;
// Dates with the whole year: the tool's own form gives two digits.
constexpr char kDateForm[] = "%Y/%m/%d %H:%M:%S";

}  // namespace

bool OrvMdbExportTable(const std::u16string& path, const std::u16string& table, bool heading, char rowEnd,
                       std::string* csv) {
  if (path.empty() || table.empty()) return false;
  plat::ProcessRun run;
  run.argv = {"mdb-export", "-R", std::string(1, rowEnd), "-T", kDateForm};
  if (!heading) run.argv.push_back("-H");
  run.argv.push_back(plat::ToUtf8(path));
  run.argv.push_back(plat::ToUtf8(table));
  run.capture = true;
  run.timeoutMs = kExportTimeLimitMs;
  run.keepBytes = kLargestExport;
  run.limits = plat::ToolChildLimits();
  plat::ProcessResult result = plat::RunProcess(run);
  if (!result.started || result.timedOut || result.exitCode != 0 || result.output.size() >= kLargestExport) return false;
  *csv = std::move(result.output);
  return true;
}
