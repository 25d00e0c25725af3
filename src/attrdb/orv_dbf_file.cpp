#include "attrdb/orv_dbf_file.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_char16.h"
#include "foundation/qy_codepage.h"

namespace {

constexpr size_t kDescriptorSize = 32;
constexpr uint8_t kDateTimeDateOnly = 16;
constexpr int kMostDecimals = 15;
constexpr int kExponentFromDecimals = 10;
constexpr uint8_t kNullFlags = 1;

uint16_t U16(const char* p) {
  return static_cast<uint16_t>(static_cast<uint8_t>(p[0]) | (static_cast<uint8_t>(p[1]) << 8));
}

// The bytes decoded through the code page into a buffer the caller keeps
// from cell to cell: the text, NUL terminated (empty when nothing decodes).
const char16_t* DecodeInto(std::string_view bytes, unsigned codePage, std::u16string& buffer) {
  if (bytes.empty()) return u"";
  if (buffer.size() < bytes.size() + 1) buffer.resize(bytes.size() + 1);
  const int n = QyMultiByteToWide(bytes.data(), static_cast<int>(bytes.size()), buffer.data(),
                                  static_cast<int>(bytes.size() + 1), codePage);
  buffer[n > 0 ? static_cast<size_t>(n) : 0] = u'\0';
  return buffer.data();
}

std::u16string Decode(std::string_view bytes, unsigned codePage) {
  std::u16string buffer;
  return DecodeInto(bytes, codePage, buffer);
}

// The bytes as a NUL-terminated wide text in the buffer (each byte one
// character, as ASCII digits and signs are).
const char16_t* WidenInto(std::string_view ascii, std::u16string& buffer) {
  if (buffer.size() < ascii.size() + 1) buffer.resize(ascii.size() + 1);
  std::copy(ascii.begin(), ascii.end(), buffer.begin());
  buffer[ascii.size()] = u'\0';
  return buffer.data();
}

// The scans of a cell's bytes below go byte by byte: a cell is a few bytes
// long, and the library's searches for one of several bytes look each byte up
// in the set with a call of their own.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The first position from `from` on whose byte `skip` does not accept; npos
// when there is none.
template <class Skip>
size_t FirstNot(std::string_view text, size_t from, Skip skip) {
  for (size_t i = from; i < text.size(); ++i)
    if (!skip(text[i])) return i;
  return std::string_view::npos;
}

// The last position whose byte `skip` does not accept; npos when there is none.
template <class Skip>
size_t LastNot(std::string_view text, Skip skip) {
  for (size_t i = text.size(); i > 0; --i)
    if (!skip(text[i - 1])) return i - 1;
  return std::string_view::npos;
}

// Whether the bytes are a plain decimal number: a sign, digits with at most
// one point. Such a number reads alike through every reader of numbers
// here, whatever the process's locale.
bool IsPlainNumber(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool digits = false, point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') digits = true;
    else if (c == '.' && !point) point = true;
    else return false;
  }
  return digits;
}

// Changes the field's type, converting the values read so far.
OrvDbField* Retype(OrvDb& table, int field, int type) {
  std::unique_ptr<OrvDbField> copy(table.GetField(field)->Clone());
  copy->Type = type;
  table.ReplaceFieldDef(field, copy.get(), nullptr);
  return table.GetField(field);
}

void StoreNumber(OrvDb& table, int field, int32_t record, std::string_view value, int numericType,
                 std::u16string& buffer) {
  OrvDbField* f = table.GetField(field);
  const size_t first = FirstNot(value, 0, [](char c) { return c == ' ' || c == '*'; });
  if (first == std::string_view::npos) {  // nothing but blanks: the field shows its zeros empty
    f->ZeroNul = 1;
    table.SetCellParsed(field, record, u"", 0);
    return;
  }
  const size_t last = LastNot(value, [](char c) { return c == ' ' || c == '\0'; });
  const std::string_view number = value.substr(first, last + 1 - first);
  // Up to nine digits with a sign at most: a whole number an integer field
  // holds as it is.
  const size_t signs = !number.empty() && (number[0] == '-' || number[0] == '+') ? 1 : 0;
  const bool shortWhole = number.size() > signs && number.size() - signs <= 9 &&
                          FirstNot(number, signs, IsDigit) == std::string_view::npos;
  if ((f->Type == kOrvFieldInteger || f->Type == kOrvFieldInteger64) && !shortWhole) {
    // A plain number is read without a copy; anything else as the C library
    // reads it.
    const double v = IsPlainNumber(number) && number.size() < 128
                         ? [&] {
                             char ascii[128];
                             std::copy(number.begin(), number.end(), ascii);
                             ascii[number.size()] = '\0';
                             return qy_text::ToDoubleA(ascii);
                           }()
                         : std::strtod(std::string(number).c_str(), nullptr);
    int type = f->Type;
    if (std::isfinite(v) && v != std::floor(v)) type = numericType ? kOrvFieldNumeric : kOrvFieldReal;
    else if (v < -9223372036854775808.0 || v > 9223372036854775807.0) type = numericType ? kOrvFieldNumeric : kOrvFieldReal;
    else if (type == kOrvFieldInteger && (v < -2147483648.0 || v > 2147483647.0)) type = kOrvFieldInteger64;
    if (type != f->Type) f = Retype(table, field, type);
  }
  const size_t dot = number.find('.');
  if (dot != std::string_view::npos) {
    const size_t e = FirstNot(number, 0, [](char c) { return c != 'e' && c != 'E'; });
    int decimals = static_cast<int>(number.size() - dot - 1);
    if (e != std::string_view::npos) decimals -= static_cast<int>(number.size() - e);
    if (decimals > 0) {
      if (f->Disp2 < decimals) f->Disp2 = std::min(decimals, kMostDecimals);
      if (e != std::string_view::npos || f->Disp2 >= kExponentFromDecimals) f->DispFlags |= kOrvDispExponent;
    }
  }
  // A plain number goes into its cell straight from its bytes.
  if (table.SetCellPlainNumber(field, record, number, 0) >= 0) return;
  table.SetCellParsed(field, record, WidenInto(number, buffer), 0);
}

// Blanks, NULs and the zeros "00000000" that GDAL and QGIS write for a null
// date are no date: the cell stays empty.
void StoreDate(OrvDb& table, int field, int32_t record, std::string_view value) {
  char16_t text[11] = {};
  if (value.size() >= 8 &&
      FirstNot(value.substr(0, 8), 0, [](char c) { return c == ' ' || c == '\0' || c == '0'; }) != std::string_view::npos) {
    // yyyy/mm/dd; a NUL among the digits ends the text there, as it ends any text.
    const int from[10] = {0, 1, 2, 3, -1, 4, 5, -1, 6, 7};
    for (int i = 0; i < 10; ++i) text[i] = from[i] < 0 ? u'/' : static_cast<char16_t>(value[static_cast<size_t>(from[i])]);
  }
  table.SetCellParsed(field, record, text, 0);
}

void StoreText(OrvDb& table, int field, int32_t record, std::string_view value, unsigned codePage,
               std::u16string& buffer) {
  size_t from = value.find_first_not_of('\0');
  if (from == std::string_view::npos) from = value.size();
  size_t to = value.size();
  while (to > from && (value[to - 1] == ' ' || value[to - 1] == '\0')) --to;
  table.SetCellParsed(field, record, DecodeInto(value.substr(from, to - from), codePage, buffer), 0);
}

}  // namespace

int OrvDbfFile::Parse(std::string_view bytes, int* code, uint64_t fileLength) {
  if (code) *code = 0;
  bytes_ = bytes;
  base_ = 0;
  length_ = std::max<uint64_t>(fileLength, bytes.size());
  fields_.clear();
  std::memset(header_, 0, sizeof header_);
  if (bytes.size() < kDbfHeaderSize) return 0;
  std::memcpy(header_, bytes.data(), kDbfHeaderSize);
  const auto fail = [&](int error) {
    if (code) *code = error;
    return 0;
  };
  if ((static_cast<uint8_t>(bytes[0]) & 3) != 3) return fail(kDbfDamaged);
  size_t at = kDbfHeaderSize;
  for (;;) {
    if (at >= bytes.size()) return fail(kDbfDamaged);
    if (static_cast<uint8_t>(bytes[at]) == kDbfDescriptorEnd) break;
    if (bytes.size() - at < kDescriptorSize) return fail(kDbfDamaged);
    _DBF_FD fd;
    std::memcpy(&fd, bytes.data() + at, kDescriptorSize);
    fields_.push_back(fd);
    at += kDescriptorSize;
  }
  ++at;
  descriptorEnd_ = at;
  if (fields_.empty()) return fail(kDbfNoFields);
  fieldBytes_ = 0;
  for (const _DBF_FD& fd : fields_) fieldBytes_ += fd.Length;

  // Records start at the header length when it lies past the descriptors
  // (a backlink block, say); else after the one byte (0x1A or 0x00) that may
  // follow the descriptor list.
  const size_t headerLength = U16(bytes.data() + 8);
  if (headerLength > at && headerLength <= length_) {
    recordStart_ = headerLength;
  } else {
    if (at < bytes.size() && (static_cast<uint8_t>(bytes[at]) == kDbfEndOfFile || bytes[at] == '\0')) ++at;
    recordStart_ = at;
  }
  // A record carries its deletion mark unless its length is exactly the sum
  // of the field lengths.
  recordLength_ = U16(bytes.data() + 10);
  deletionMark_ = recordLength_ != fieldBytes_;
  if (recordLength_ <= 0) recordLength_ = fieldBytes_ + 1;
  SetWideTexts(wideTexts_);
  return 1;
}

std::string_view OrvDbfFile::RawName(size_t field) const {
  const char* name = fields_[field].Name;
  return std::string_view(name, strnlen(name, sizeof fields_[field].Name));
}

void OrvDbfFile::SetWideTexts(bool on) {
  wideTexts_ = on;
  extra_ = 0;
  if (!on) return;
  int wide = 0;
  for (const _DBF_FD& fd : fields_)
    if (FieldType(fd, 0) == kOrvFieldString && fd.Length == 254) ++wide;
  const int unclaimed = recordLength_ - fieldBytes_ - (deletionMark_ ? 1 : 0);
  if (wide > 0 && unclaimed > 0) extra_ = static_cast<size_t>(unclaimed / wide);
}

size_t OrvDbfFile::ReadWidth(size_t field) const {
  const _DBF_FD& fd = fields_[field];
  const bool widened = fd.Length >= 254 && fd.Type != 'D' && fd.Type != 'F' && fd.Type != 'N';
  return fd.Length + (widened ? extra_ : 0);
}

void OrvDbfFile::SetWindow(std::string_view bytes, uint64_t offset) {
  bytes_ = bytes;
  base_ = offset;
}

uint64_t OrvDbfFile::RecordOffset(int32_t ordinal) const {
  return recordStart_ + static_cast<uint64_t>(ordinal - 1) * static_cast<uint64_t>(recordLength_);
}

size_t OrvDbfFile::RecordSpan() const {
  size_t values = deletionMark_ ? 1 : 0;
  for (size_t f = 0; f < fields_.size(); ++f) values += ReadWidth(f);
  return std::max(values, static_cast<size_t>(std::max(recordLength_, 0)));
}

OrvDbfFile::Record OrvDbfFile::Locate(int32_t ordinal, size_t* values) const {
  if (ordinal < 1) return Record::kEnd;
  const uint64_t at = RecordOffset(ordinal);
  if (at < base_ || at - base_ >= bytes_.size()) return Record::kEnd;
  const char mark = bytes_[static_cast<size_t>(at - base_)];
  if (static_cast<uint8_t>(mark) == kDbfEndOfFile) return Record::kEnd;
  *values = static_cast<size_t>(deletionMark_ ? at + 1 : at);
  return deletionMark_ && mark == '*' ? Record::kDeleted : Record::kLive;
}

std::string_view OrvDbfFile::Bytes(size_t at, size_t width) const {
  if (at < base_ || at - base_ >= bytes_.size()) return {};
  return bytes_.substr(static_cast<size_t>(at - base_), width);
}

int OrvDbfFile::FieldType(const _DBF_FD& fd, int numericType) {
  switch (fd.Type) {
    case 'D': return kOrvFieldDateTime;
    case 'F': return kOrvFieldReal;
    case 'L': return kOrvFieldBool;
    case 'N': return fd.Decimals == 0 ? kOrvFieldInteger : (numericType ? kOrvFieldNumeric : kOrvFieldReal);
    default: return kOrvFieldString;
  }
}

void OrvDbfFile::DefineFields(OrvDb& table, unsigned codePage, int charWidth, int numericType) const {
  for (size_t i = 0; i < fields_.size(); ++i) {
    const _DBF_FD& fd = fields_[i];
    auto* made = new OrvDbField(FieldType(fd, numericType));
    made->CharSize = 1;
    // Numbers and dates left blank are null, as other readers of the file see them.
    if (fd.Type == 'D' || fd.Type == 'F' || fd.Type == 'N') made->fieldFlags |= kNullFlags;
    if (!table.AttachField(made)) continue;
    const int index = table.GetFieldCount() - 1;
    table.SetFieldTitle(index, Decode(RawName(i), codePage).c_str());
    OrvDbField* field = table.GetField(index);
    field->CharSize = fd.Length;
    field->FieldSize = fd.Length * charWidth;
    field->Disp1 = fd.Length;
    field->Disp2 = fd.Decimals;
    field->DateTimeType = kDateTimeDateOnly;
  }
}

int OrvDbfFile::StoreRecord(OrvDb& table, int32_t record, size_t at, unsigned codePage, int numericType) const {
  int whole = 1;
  // One buffer for the texts of all cells of the record.
  std::u16string buffer;
  const int count = std::min(static_cast<int>(fields_.size()), table.GetFieldCount());
  for (int f = 0; f < count; ++f) {
    const _DBF_FD& fd = fields_[static_cast<size_t>(f)];
    const size_t width = ReadWidth(static_cast<size_t>(f));
    const std::string_view value = Bytes(at, width);
    at += width;
    if (value.size() < width) {  // the file ends inside the value
      whole = 0;
      continue;
    }
    switch (fd.Type) {
      case 'D': StoreDate(table, f, record, value); break;
      case 'F':
      case 'N': StoreNumber(table, f, record, value, numericType, buffer); break;
      case 'L': {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(value.empty() ? ' ' : value[0])));
        table.SetCellInt(f, record, c == 'y' || c == 't' || c == '1' ? 1 : 0);
        break;
      }
      default: StoreText(table, f, record, value, codePage, buffer);
    }
  }
  return whole;
}

unsigned OrvDbfCodePageOfCpg(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  if (upper == "UTF-8" || upper == "UTF8") return 65001;
  if (upper == "CP932") return 932;
  return 0;
}
