#include "attrdb/orv_db_odbc_bulk_csv.h"

#include <algorithm>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_mdb_export.h"
#include "attrdb/orv_db_odbc_link.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_progress.h"

namespace {

constexpr char16_t kBulkSection[] = u"SystemEnvMgr";
constexpr char16_t kBulkOption[] = u"@BULKCSV";

bool NamesMdbToolsDriver(const std::u16string& connect) {
  std::u16string upper;
  for (char16_t c : connect) upper += c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
  for (const std::u16string& item : {u"DRIVER={MDBTOOLS}", u"DRIVER=MDBTOOLS;"}) {
    for (size_t at = upper.find(item); at != std::u16string::npos; at = upper.find(item, at + 1))
      if (at == 0 || upper[at - 1] == u';' || upper[at - 1] == u' ') return true;
  }
  return false;
}

}  // namespace

int OrvDbImportBulkCsv(OrvDb* table, const std::u16string& connect, const std::u16string& tableName,
                       const std::vector<int>& fieldOf, QyProgress* progress) {
  const int setting = QyGetProfileInt(kBulkSection, u"ADOBulkCsv", 0);
  const int effective = std::max(setting, table->GetParamInt(kBulkOption, setting));
  if (effective == 0 || tableName.empty() || !NamesMdbToolsDriver(connect)) return 0;
  const std::u16string file = OrvGetConnectFile(connect);
  if (file.empty() || static_cast<int>(fieldOf.size()) != table->GetFieldCount()) return 0;
  for (size_t i = 0; i < fieldOf.size(); ++i)
    if (fieldOf[i] != static_cast<int>(i)) return 0;

  if (progress) {
    progress->SetText(u"csv出力...");
    progress->OnProgress(5.0);
  }
  std::string csv;
  const bool exported = OrvMdbExportTable(file, tableName, false, '\n', &csv);
  int read = 0;
  if (exported) {
    if (progress) progress->SetText(u"csv取り込み...");
    QyMemFile memory;
    memory.Write(csv.data(), static_cast<unsigned>(csv.size()));
    memory.SeekToBegin();
    int code = 0;
    read = table->ImportCsvMemFile(&memory, 0, &code, progress);
  }
  if (progress) progress->SetText(u"");
  if (!read) {
    table->SetRecordCount(0);
    return 0;
  }
  table->SetParamInt(kBulkOption, effective);
  return 1;
}
