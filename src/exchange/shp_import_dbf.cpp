// Shapefile reader: the attribute table. The header and descriptors make a
// field template; records are read by ordinal into a layer's table, texts
// through the code page the .cpg, the table's language id or a UTF-8 check
// chose. The file itself is decoded by the table import's DBF reader.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "attrdb/orv_db.h"
#include "attrdb/orv_dbf_file.h"
#include "exchange/shp_import.h"
#include "foundation/qy_encoding_detect.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_codepage.h"
#include "platform/plat_utf8.h"

namespace {

constexpr uint8_t kLanguageShiftJis = 0x13;
constexpr size_t kLanguageIdOffset = 29;
constexpr int kSniffBytes = 1 << 16;
constexpr int kCharWidth = 8;
// A larger table is read a window of records at a time, so that its bytes
// are not held beside the layer they fill.
constexpr size_t kWindowBytes = size_t(4) << 20;
// The head read first: the header and descriptors of any ordinary table.
constexpr size_t kHeadBytes = size_t(1) << 20;

// The Windows code page of the reader's choice: 1 UTF-8, -1 Shift_JIS,
// 0 the ANSI code page, 2 the one the .cpg named.
unsigned WindowsCodePage(int codePage, unsigned named) {
  return codePage == 1 ? 65001u : codePage == -1 ? 932u : codePage == 2 ? named : 0u;
}

}  // namespace

int ShpImport2::ReadCpg(const std::u16string& shpPath) {
  std::string text;
  if (!ShpLoadFile(QySplitPath(shpPath).WithExt(u".cpg"), text)) return 0;
  if (text.size() > 8191) text.resize(8191);
  const unsigned named = OrvDbfCodePageOfCpg(text);
  return named == 65001 ? 1 : named == 932 ? -1 : 0;
}

int ShpImport2::ReadCpg(const std::u16string& shpPath, unsigned* codePage, std::string* name) {
  if (const int spelled = ReadCpg(shpPath)) return spelled;
  std::string text;
  if (!ShpLoadFile(QySplitPath(shpPath).WithExt(u".cpg"), text)) return 0;
  if (text.size() > 8191) text.resize(8191);
  // Any other name, blanks and line breaks around it left out.
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return 0;
  *name = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  *codePage = plat::CodePageOfName(*name);
  if (*codePage == 65001) return 1;
  if (*codePage == 932) return -1;
  return *codePage ? kCpgNamed : kCpgUnknown;
}

OrvDb* ShpImport2::ReadDbf(const std::u16string& dbfPath, int* error) {
  if (error) *error = 0;
  dbfPath_ = dbfPath;
  dbfShortAt_ = 0;
  delete template_;
  template_ = nullptr;
  dbfIn_.reset();
  // A plain file larger than a window is read in windows: its head first,
  // then its records as they are asked for. A head that does not hold the
  // whole descriptor list is read again as the whole file.
  const std::filesystem::path file(plat::ToUtf8(dbfPath));
  std::error_code failed;
  const uint64_t length =
      std::filesystem::is_regular_file(file, failed) ? std::filesystem::file_size(file, failed) : 0;
  bool windowed = false;
  if (!failed && length > kWindowBytes) {
    auto in = std::make_unique<std::ifstream>(file, std::ios::binary);
    if (*in && ShpReadAt(*in, 0, kHeadBytes, dbf_) && dbf_.size() == kHeadBytes) {
      int code = 0;
      if (dbfFile_.Parse(dbf_, &code, length) && dbfFile_.DescriptorEnd() < dbf_.size()) {
        dbfIn_ = std::move(in);
        windowed = true;
      }
    }
  }
  if (!windowed) {
    if (!ShpLoadFile(dbfPath, dbf_)) {
      if (error) *error = kDbfCannotOpen;
      return nullptr;
    }
    if (!dbfFile_.Parse(dbf_, error)) return nullptr;
  } else {
    // The first window begins at the first record.
    ReadDbfWindow(dbfFile_.RecordStart());
  }

  // The code page: the .cpg decided already, else the language id, else a
  // UTF-8 check of the record bytes.
  if (codePage_ == 0 && dbfFile_.Header()[kLanguageIdOffset] == kLanguageShiftJis) codePage_ = -1;
  if (codePage_ == 0 && utf8Auto_) {
    // The window, when there is one, begins at the first record.
    const size_t from = windowed ? 0 : std::min(dbf_.size(), dbfFile_.RecordStart());
    const size_t n = std::min<size_t>(dbf_.size() - from, kSniffBytes);
    if (QySniffUtf8(dbf_.data() + from, static_cast<int>(n)) == 2) codePage_ = 1;
  }
  dbfFile_.SetWideTexts(c254_ != 0);
  auto table = std::make_unique<OrvDb>();
  dbfFile_.DefineFields(*table, WindowsCodePage(codePage_, cpgCodePage_), kCharWidth, numericType_);
  table->ClearRecord(0);
  template_ = table.release();
  return template_;
}

bool ShpImport2::WindowDbfRecord(int32_t ordinal) {
  const uint64_t from = dbfFile_.RecordOffset(ordinal);
  const uint64_t length = dbfFile_.FileLength();
  const uint64_t base = dbfFile_.WindowOffset();
  const uint64_t end = base + dbfFile_.WindowSize();
  // Held already when the record lies wholly inside, or runs to the file's
  // end from inside.
  const uint64_t recordEnd = std::min<uint64_t>(length, from + dbfFile_.RecordSpan());
  if (from >= base && from < end && recordEnd <= end) return true;
  return ReadDbfWindow(from);
}

bool ShpImport2::ReadDbfWindow(uint64_t from) {
  const uint64_t length = dbfFile_.FileLength();
  const uint64_t count =
      from < length
          ? std::min<uint64_t>(length - from, std::max<uint64_t>(kWindowBytes, dbfFile_.RecordSpan()))
          : 0;
  const bool read = count > 0 && ShpReadAt(*dbfIn_, from, static_cast<size_t>(count), dbf_);
  if (!read) dbf_.clear();
  dbfFile_.SetWindow(dbf_, from);
  return !dbf_.empty();
}

void ShpImport2::NoteShortTable(int32_t ordinal) {
  // Only a record the header counts: a shape beyond the table's count has
  // no record, which is no damage.
  const uint8_t* h = dbfFile_.Header();
  const uint32_t count = h[4] | h[5] << 8 | h[6] << 16 | static_cast<uint32_t>(h[7]) << 24;
  if (dbfShortAt_ != 0 || ordinal < 1 || static_cast<uint32_t>(ordinal) > count) return;
  dbfShortAt_ = ordinal;
  errorText_ = dbfPath_ + u"\t\n" + u"属性テーブルがレコード " + plat::FromUtf8(std::to_string(ordinal)) +
               u" の途中で終わっています (ヘッダーでは " + plat::FromUtf8(std::to_string(count)) + u" 件)";
}

int ShpImport2::ReadDbfRecord(OrvDb* table, int32_t ordinal, int32_t record) {
  if (!template_ || !table || ordinal < 1) return 0;
  if (dbfIn_) WindowDbfRecord(ordinal);
  // A deleted record still stands for its shape: its values are read.
  size_t at = 0;
  if (dbfFile_.Locate(ordinal, &at) == OrvDbfFile::Record::kEnd) {
    NoteShortTable(ordinal);
    table->ClearRecord(record);
    return 0;
  }
  if (record < 0) {
    table->AppendRecords(1, 0);
    record = table->GetCount(0);
  }
  // The record is stamped once for all of its cells the store changed,
  // rather than once for each (the notes are kept from call to call).
  thread_local OrvDb::StampNotes notes;
  notes.first = record;
  notes.stamped.assign(1, 0);
  notes.others.clear();
  OrvDb::NoteStampsOnThisThread(&notes);
  int stored = 0;
  try {
    stored = dbfFile_.StoreRecord(*table, record, at, WindowsCodePage(codePage_, cpgCodePage_), numericType_);
  } catch (...) {
    OrvDb::NoteStampsOnThisThread(nullptr);
    throw;
  }
  OrvDb::NoteStampsOnThisThread(nullptr);
  if (!stored) NoteShortTable(ordinal);
  if (notes.stamped[0]) table->StampRecordTime(record);
  for (int32_t other : notes.others) table->StampRecordTime(other);
  return stored;
}
