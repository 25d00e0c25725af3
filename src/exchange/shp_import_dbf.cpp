// Shapefile reader: the attribute table. The header and descriptors make a
// field template; records are read by ordinal into a layer's table, texts
// through the code page the .cpg, the table's language id or a UTF-8 check
// chose. The file itself is decoded by the table import's DBF reader.
#include <algorithm>
#include <memory>
#include <string>

#include "attrdb/orv_db.h"
#include "attrdb/orv_dbf_file.h"
#include "exchange/shp_import.h"
#include "foundation/qy_encoding_detect.h"
#include "foundation/qy_split_path.h"

namespace {

constexpr uint8_t kLanguageShiftJis = 0x13;
constexpr size_t kLanguageIdOffset = 29;
constexpr int kSniffBytes = 1 << 16;
constexpr int kCharWidth = 8;

// The Windows code page of the reader's choice: 1 UTF-8, -1 Shift_JIS,
// 0 the ANSI code page.
unsigned WindowsCodePage(int codePage) { return codePage == 1 ? 65001u : codePage == -1 ? 932u : 0u; }

}  // namespace

int ShpImport2::ReadCpg(const std::u16string& shpPath) {
  std::string text;
  if (!ShpLoadFile(QySplitPath(shpPath).WithExt(u".cpg"), text)) return 0;
  if (text.size() > 8191) text.resize(8191);
  const unsigned named = OrvDbfCodePageOfCpg(text);
  return named == 65001 ? 1 : named == 932 ? -1 : 0;
}

OrvDb* ShpImport2::ReadDbf(const std::u16string& dbfPath, int* error) {
  if (error) *error = 0;
  delete template_;
  template_ = nullptr;
  if (!ShpLoadFile(dbfPath, dbf_)) {
    if (error) *error = kDbfCannotOpen;
    return nullptr;
  }
  if (!dbfFile_.Parse(dbf_, error)) return nullptr;

  // The code page: the .cpg decided already, else the language id, else a
  // UTF-8 check of the record bytes.
  if (codePage_ == 0 && dbfFile_.Header()[kLanguageIdOffset] == kLanguageShiftJis) codePage_ = -1;
  if (codePage_ == 0 && utf8Auto_) {
    const size_t from = std::min(dbf_.size(), dbfFile_.RecordStart());
    const size_t n = std::min<size_t>(dbf_.size() - from, kSniffBytes);
    if (QySniffUtf8(dbf_.data() + from, static_cast<int>(n)) == 2) codePage_ = 1;
  }
  dbfFile_.SetWideTexts(c254_ != 0);
  auto table = std::make_unique<OrvDb>();
  dbfFile_.DefineFields(*table, WindowsCodePage(codePage_), kCharWidth, numericType_);
  table->ClearRecord(0);
  template_ = table.release();
  return template_;
}

int ShpImport2::ReadDbfRecord(OrvDb* table, int32_t ordinal, int32_t record) {
  if (!template_ || !table || ordinal < 1) return 0;
  // A deleted record still stands for its shape: its values are read.
  size_t at = 0;
  if (dbfFile_.Locate(ordinal, &at) == OrvDbfFile::Record::kEnd) {
    table->ClearRecord(record);
    return 0;
  }
  if (record < 0) {
    table->AppendRecords(1, 0);
    record = table->GetCount(0);
  }
  return dbfFile_.StoreRecord(*table, record, at, WindowsCodePage(codePage_), numericType_);
}
