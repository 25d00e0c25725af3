// Filling a table from a dBASE file, telling the code page of its texts,
// and the table's file-open by extension.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_average_char_width.h"
#include "attrdb/orv_db_csv.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_dbf_file.h"
#include "attrdb/orv_field_types.h"
#include "attrdb/orv_file_bytes.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_encoding_detect.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_file.h"

namespace {

constexpr size_t kCpgBytes = 255;
constexpr int32_t kDetectRecords = 255;
constexpr int kUtf8Verdict = 2, kShiftJisVerdict = 1;
constexpr int kEncodingUtf8 = 2, kEncodingDoubleByte = 3;
constexpr int kMostDecimals = 15;
constexpr int kExponentFromDecimals = 10;

// The first bytes of the code-page file beside the table, or false.
bool ReadCpg(const std::u16string& dbfPath, std::string& text) {
  if (!OrvLoadFileBytes(QySplitPath(dbfPath).WithExt(u".cpg"), &text)) return false;
  if (text.size() > kCpgBytes) text.resize(kCpgBytes);
  return true;
}

}  // namespace

int OrvDb::ImportDbf(const char16_t* path, int* code) {
  if (code) *code = 0;
  std::string bytes;
  if (!path || !OrvLoadFileBytes(path, &bytes)) {
    if (code) *code = kDbfCannotOpen;
    return 0;
  }
  std::string cpg;
  const unsigned codePage =
      ReadCpg(path, cpg) && OrvDbfCodePageOfCpg(cpg) == 65001 ? 65001u : QyConsoleCodePage();
  OrvDbfFile dbf;
  if (!dbf.Parse(bytes, code)) return 0;
  dbf.SetWideTexts(QyGetProfileInt(u"DbfImport", u"C254", 0) != 0);
  // The fields are new and their template row empty: a zeroed record is
  // its copy.
  const bool freshFields = GetFieldCount() == 0 && recordCount_ == 0;
  dbf.DefineFields(*this, codePage, OrvDbAverageCharWidth(this), 0);

  for (int32_t n = 1;; ++n) {
    size_t at = 0;
    const OrvDbfFile::Record state = dbf.Locate(n, &at);
    if (state == OrvDbfFile::Record::kEnd) break;
    if (state == OrvDbfFile::Record::kDeleted) continue;
    if (freshFields) SetRecordCount(recordCount_ + 1);
    else AppendRecords(1, 0);
    if (!dbf.StoreRecord(*this, GetCount(0), at, codePage, 0) && code) *code = kDbfDamaged;
  }
  ClearRecord(0);
  SetTitle(QySplitPath(path).Name().c_str());
  SetPathName(path);
  FitRealDecimals(-1);
  return 1;
}

int OrvDb::DetectDbfCodePage(const char16_t* path) {
  std::string bytes;
  if (!path || !OrvLoadFileBytes(path, &bytes)) return 0;
  std::string cpg;
  if (ReadCpg(path, cpg)) {
    const unsigned named = OrvDbfCodePageOfCpg(cpg);
    if (named == 65001) return kUtf8Verdict;
    if (named == 932) return kShiftJisVerdict;
  }
  OrvDbfFile dbf;
  int code = 0;
  if (!dbf.Parse(bytes, &code)) return 0;
  for (const _DBF_FD& fd : dbf.Fields()) {
    char name[sizeof fd.Name + 1] = {};
    std::memcpy(name, fd.Name, sizeof fd.Name);
    if (QyIsUtf8Text(name, static_cast<int>(sizeof fd.Name)) == kEncodingUtf8) return kUtf8Verdict;
  }
  for (int32_t n = 1; n <= kDetectRecords; ++n) {
    size_t at = 0;
    if (dbf.Locate(n, &at) == OrvDbfFile::Record::kEnd) break;
    for (const _DBF_FD& fd : dbf.Fields()) {
      const std::string_view value = dbf.Bytes(at, fd.Length);
      at += fd.Length;
      if (fd.Type == 'D' || fd.Type == 'F' || fd.Type == 'L' || fd.Type == 'N' || value.size() < fd.Length) continue;
      const std::string text(value.substr(0, std::min(value.find('\0'), value.size())));
      const int verdict = QyIsUtf8Text(text.c_str(), static_cast<int>(text.size()));
      if (verdict == kEncodingUtf8) return kUtf8Verdict;
      if (verdict == kEncodingDoubleByte) return kShiftJisVerdict;
    }
  }
  return 0;
}

int OrvDb::FitRealDecimals(int field, bool byLargest) {
  int changed = 0;
  for (int i = 0; i < GetFieldCount(); ++i) {
    if (field >= 0 && i != field) continue;
    OrvDbField* f = GetField(i);
    if (f->Type != kOrvFieldReal || f->GetValueSize() <= 0) continue;
    double smallest = -1;  // the value the decimals are fitted to
    for (int32_t r = 1; r <= recordCount_; ++r) {
      if (!IsRecordLive(r) || f->IsNull(r)) continue;
      const double v = std::abs(GetCellDouble(i, r, 1));
      if (std::isfinite(v) && (smallest < 0 || (byLargest ? v > smallest : v < smallest))) smallest = v;
    }
    if (smallest <= 0) continue;
    const int decimals = -static_cast<int>(std::floor(std::log10(smallest)));
    if (decimals <= f->Disp2) continue;
    f->Disp2 = std::min(decimals, kMostDecimals);
    if (f->Disp2 >= kExponentFromDecimals) f->DispFlags |= kOrvDispExponent;
    ++changed;
  }
  return changed;
}

