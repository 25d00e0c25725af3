// Reading CSV and tab-separated text into a table: the byte text is cut into
// records and cells where it lies (double quote, comma, TAB, CR and LF never
// occur inside a UTF-8 or Shift_JIS character), and each cell is turned into
// UTF-16 only when it is stored.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_csv.h"
#include "attrdb/orv_db_csv_scanner.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "attrdb/orv_file_bytes.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_file.h"

namespace {

constexpr int kCannotOpen = 100;
constexpr int kNoFile = 102;
constexpr int kNoFields = 1010;
constexpr int kValueRefused = 90;
constexpr size_t kNameLimit = 255;
constexpr unsigned kProgressLines = 1024;
constexpr uint8_t kDateOnly = 0x10, kTimeOnly = 0x02, kDateAndTime = 0x12;
constexpr int kMostDecimals = 15;
constexpr uint8_t kNullFlags = 1;

// One field definition of a companion cell ("Integer", "Real(12.3)",
// "DateTime", ...): the first token decides, the numbers after it give a
// real field's width and decimals.
struct ColumnType {
  int32_t type = kOrvFieldString;
  int32_t width = 0, decimals = 0;
  uint8_t dateForm = 0;
};

ColumnType TypeOfWord(const std::u16string& cell) {
  std::vector<std::u16string> tokens;
  std::u16string token;
  for (char16_t c : cell) {
    if (c == u' ' || c == u'(' || c == u',' || c == u'.' || c == u')') {
      if (!token.empty()) tokens.push_back(token), token.clear();
    } else {
      token += c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    }
  }
  if (!token.empty()) tokens.push_back(token);
  ColumnType t;
  if (tokens.empty()) return t;
  auto number = [&](size_t i) {
    if (i >= tokens.size()) return 0;
    int v = 0;
    for (char16_t c : tokens[i]) {
      if (c < u'0' || c > u'9') return 0;
      v = v * 10 + (c - u'0');
      if (v > 1000000) return 0;
    }
    return v;
  };
  const std::u16string& first = tokens[0];
  if (first == u"integer") {
    t.type = kOrvFieldInteger;
  } else if (first == u"integer64") {
    t.type = kOrvFieldInteger64;
  } else if (first == u"real") {
    t.type = kOrvFieldReal;
    t.width = number(1);
    if (t.width != 0) t.decimals = number(2);
  } else if (first == u"date") {
    t.type = kOrvFieldDateTime, t.dateForm = kDateOnly;
  } else if (first == u"time") {
    t.type = kOrvFieldDateTime, t.dateForm = kTimeOnly;
  } else if (first == u"datetime") {
    t.type = kOrvFieldDateTime, t.dateForm = kDateAndTime;
  }
  return t;
}

// The digits after the point of a number written in plain or exponent form.
void RaiseDecimals(OrvDbField* field, const std::u16string& cell) {
  const size_t dot = cell.find(u'.');
  if (dot == std::u16string::npos) return;
  size_t end = dot + 1;
  while (end < cell.size() && cell[end] >= u'0' && cell[end] <= u'9') ++end;
  const int decimals = std::min(static_cast<int>(end - dot - 1), kMostDecimals);
  if (decimals > field->Disp2) field->Disp2 = decimals;
}

// A number cell written in the full-width forms (１２３, －１．５, ＋２Ｅ３):
// those forms become the ASCII characters they stand for, as Unicode's
// compatibility normalisation (NFKC) has them, and the ideographic space a
// blank; every other character stays.
void FoldFullWidthForms(std::u16string& text) {
  for (char16_t& c : text) {
    if (c >= 0xFF01 && c <= 0xFF5E) c = static_cast<char16_t>(c - 0xFF01 + 0x21);
    else if (c == 0x3000) c = u' ';
  }
}

char16_t SeparatorOf(const std::string& text, size_t from) {
  const size_t lineEnd = text.find_first_of("\r\n", from);
  const std::string_view first(text.data() + from, (lineEnd == std::string::npos ? text.size() : lineEnd) - from);
  return first.find('\t') != std::string_view::npos && first.find(',') == std::string_view::npos ? '\t' : ',';
}

// What both readers share: the decoded byte text, its scanner and the store
// of one record's cells into the table.
class CsvRead {
 public:
  CsvRead(OrvDb& table, int flags, int* code, QyProgress* progress)
      : table_(table), flags_(flags), code_(code), progress_(progress) {}

  bool Attach(CFile* csv) {
    std::string raw;
    if (!csv || !OrvReadRestOfFile(csv, &raw)) return Fail(kNoFile);
    text_ = CsvDecodeText(std::move(raw), (flags_ & kCsvReadUtf8) != 0, &codePage_);
    scanner_ = CsvScanner(text_.data(), text_.size(), SeparatorOf(text_, 0));
    return true;
  }

  // The next record; false at the end of the text.
  bool Next() { return scanner_.Next(cells_, count_); }
  size_t Count() const { return count_; }
  std::u16string Cell(size_t i) const { return CsvCellToWide(cells_[i], codePage_); }
  size_t Position() const { return scanner_.Position(); }
  void Rewind() { scanner_.Seek(0); }

  // Appends one record and stores the cells; typed cells are parsed, text
  // cells stored as they are unless parseAll.
  bool StoreRecord(bool parseAll) {
    const int fieldCount = table_.GetFieldCount();
    // Fields this reader made have an empty template row: a zeroed record
    // is its copy.
    if (freshFields_) table_.SetRecordCount(table_.GetCount(0) + 1);
    else table_.AppendRecords(1, 0);
    const int32_t record = table_.GetCount(0);
    std::u16string& wide = wide_;
    for (size_t c = 0; c < count_ && static_cast<int>(c) < fieldCount; ++c) {
      const int field = static_cast<int>(c);
      CsvCellToWide(cells_[c], codePage_, wide);
      OrvDbField* f = table_.GetField(field);
      const bool text = f->Type == kOrvFieldString;
      if (f->Type == kOrvFieldInteger || f->Type == kOrvFieldInteger64 || f->Type == kOrvFieldReal) FoldFullWidthForms(wide);
      if (c < fitDecimals_.size() && fitDecimals_[c]) RaiseDecimals(f, wide);
      const int stored = text && !parseAll ? table_.SetCellRaw(field, record, wide.c_str(), 0)
                                           : table_.SetCellParsed(field, record, wide.c_str(), 0);
      if (stored < 0) return Fail(kValueRefused);
    }
    return true;
  }

  // Reads the records to the end, reporting progress every 1024 lines; a
  // cancel stops the reading without an error.
  bool ReadRecords(bool parseAll) {
    unsigned lines = 0;
    while (Next()) {
      if (progress_ && ++lines % kProgressLines == 0 &&
          progress_->SetProgress(static_cast<int64_t>(Position()), static_cast<int64_t>(text_.size())))
        break;
      if (!StoreRecord(parseAll)) return false;
    }
    table_.ClearRecord(0);
    return true;
  }

  // Real fields whose companion gave no width take the decimals their
  // values are written with.
  void SetFreshFields() { freshFields_ = true; }
  void FitDecimalsOf(size_t column) {
    if (fitDecimals_.size() <= column) fitDecimals_.resize(column + 1, false);
    fitDecimals_[column] = true;
  }

  bool Fail(int code) {
    if (code_) *code_ = code;
    return false;
  }

 private:
  OrvDb& table_;
  int flags_;
  int* code_;
  QyProgress* progress_;
  std::string text_;
  unsigned codePage_ = 65001;
  CsvScanner scanner_;
  std::vector<std::string> cells_;
  size_t count_ = 0;
  std::u16string wide_;
  std::vector<bool> fitDecimals_;
  bool freshFields_ = false;
};

std::u16string CutName(std::u16string name) {
  if (name.size() > kNameLimit) name.resize(kNameLimit);
  return name;
}

std::u16string ColumnName(int column) {
  char name[16];
  std::snprintf(name, sizeof name, "Field%02d", column);
  return std::u16string(name, name + std::strlen(name));
}

// The file's name without folder and extension.
std::u16string TitleOf(const std::u16string& path) { return QySplitPath(path).Name(); }

// The CSV file of the path with its companion file: the reader's answer,
// or -1 with code 100 when the file cannot be opened.
int ImportCsvPath(OrvDb& table, const char16_t* path, int flags, int* code, QyProgress* progress) {
  if (code) *code = 0;
  std::unique_ptr<CFile> csv(path ? QyOpenMemFile(path) : nullptr);
  if (!csv) {
    if (code) *code = kCannotOpen;
    return -1;
  }
  std::unique_ptr<CFile> companion(QyOpenMemFile(std::u16string(path) + u"t"));
  return table.ImportCsvWithTypes(csv.get(), companion.get(), flags, code, progress);
}

}  // namespace

int OrvDb::ImportCsvWithTypes(CFile* csv, CFile* companion, int flags, int* code, QyProgress* progress) {
  if (code) *code = 0;
  CsvRead read(*this, flags, code, progress);
  std::vector<ColumnType> types;
  if (companion) {
    CsvRead typeLine(*this, flags, nullptr, nullptr);
    if (typeLine.Attach(companion) && typeLine.Next())
      for (size_t c = 0; c < typeLine.Count(); ++c) types.push_back(TypeOfWord(typeLine.Cell(c)));
  }
  if (!read.Attach(csv) || !read.Next() || read.Count() > kCsvMostColumns) return read.Fail(kNoFile), 0;
  for (size_t c = 0; c < read.Count(); ++c) {
    const ColumnType type = c < types.size() ? types[c] : ColumnType{};
    const std::u16string name = flags & kCsvReadHeader ? CutName(read.Cell(c)) : ColumnName(static_cast<int>(c) + 1);
    auto* made = new OrvDbField(type.type);
    made->CharSize = 1;
    // Typed cells left empty are null, as other readers of the file see them.
    if (type.type != kOrvFieldString) made->fieldFlags |= kNullFlags;
    if (!AttachField(made)) continue;
    SetFieldName(GetFieldCount() - 1, name.c_str());
    OrvDbField* field = GetField(GetFieldCount() - 1);
    if (type.type == kOrvFieldReal && type.width != 0) {
      field->Disp1 = type.width, field->Disp2 = type.decimals;
    } else if (type.type == kOrvFieldReal) {
      field->Disp2 = 0;
      read.FitDecimalsOf(c);
    }
    // The date form both parses and shows the cells, so that the table
    // writes back the type word it was read with.
    if (type.type == kOrvFieldDateTime) field->DateTimeTypeEx = field->DateTimeType = type.dateForm;
  }
  if (GetFieldCount() == 0) return read.Fail(kNoFields), 0;
  if (GetFieldCount() == static_cast<int>(read.Count()) && recordCount_ == 0) read.SetFreshFields();
  if (!(flags & kCsvReadHeader)) read.Rewind();
  return read.ReadRecords(false) ? 1 : 0;
}

int OrvDb::ImportCsvMemFile(CFile* file, int flags, int* code, QyProgress* progress) {
  if (code) *code = 0;
  CsvRead read(*this, flags, code, progress);
  if (!read.Attach(file)) return 0;
  if (flags & kCsvReadHeader) {
    if (GetFieldCount() == 0) return read.Fail(kNoFields), 0;
    read.Next();
  }
  return read.ReadRecords(true) ? 1 : 0;
}

int OrvDb::ImportCsv(const char16_t* path, int flags, int* code, QyProgress* progress) {
  const int result = ImportCsvPath(*this, path, flags, code, progress);
  if (result >= 0) {
    SetTitle(TitleOf(path).c_str());
    SetPathName(path);
  }
  return result > 0 ? 1 : 0;
}

int OrvDb::ImportCsvFile(const char16_t* path, int flags, int* code, QyProgress* progress) {
  DeleteAllFields();
  SetRecordCount(0);
  return ImportCsvPath(*this, path, flags | kCsvReadHeader, code, progress) > 0 ? 1 : 0;
}
