// The .dbf attribute file of a Shapefile set (dBASE III): one record per
// shape record, in the same order, with field names fitted into 10 bytes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_protection_mask.h"
#include "exchange/exchange_file.h"
#include "exchange/shp_export.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_utf8.h"

namespace {

constexpr int kShiftJis = 932;
constexpr int kUtf8CodePage = 65001;
constexpr int kMaxFieldLength = 255;
constexpr int kNameBytes = 10;
// Language-driver id of Shift_JIS in the header's byte 29, so that readers
// that look for it decode narrow texts as CP932.
constexpr uint8_t kShiftJisDriverId = 0x13;

// Formatter flags.
constexpr uint32_t kLinkedValues = 0x01;
constexpr uint32_t kRoundByField = 0x20;
constexpr uint32_t kZeroAsNull = 0x40;
// Cell reads: the stored value, or the value at the end of a chain of links
// (a code's text in its list).
constexpr int kStoredDepth = 1;
constexpr int kLinkDepth = 10;
constexpr int kCellTextLength = 8192;

enum DbfFieldType {
  kText = 0,
  kInteger = 1,
  kLongInteger = 3,
  kReal = 4,
  kBool = 5,
  kDms = 6,
  kDecimalNumber = 9,
  kRotation = 16,
  kDateTime = 23,
  kCoded = 32,
};

// Bytes 0xA1 to 0xDF lie between the two ranges because CP932 uses them for single-byte half-width
// katakana.
bool IsLeadByte932(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The longest prefix of at most limit bytes that ends on a whole character
// of the text mode's encoding.
size_t WholeCharacterPrefix(const std::string& bytes, size_t limit, int textMode) {
  if (bytes.size() <= limit) return bytes.size();
  if (textMode == ShpExport::kNarrow) {
    // A trail byte can have the value of a lead byte or of an ASCII letter, so characters are
    // stepped through from the start. Three double-byte characters with a limit of 5 give 4,
    // because the third step would reach 6.
    size_t i = 0;
    while (i < limit) {
      const size_t step = IsLeadByte932(static_cast<uint8_t>(bytes[i])) ? 2 : 1;
      if (i + step > limit) break;
      i += step;
    }
    return i;
  }
  // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back until the first
  // byte left out starts one. Two three-byte characters with a limit of 4 are cut at 3. Reading
  // bytes[end] stays inside the string because its size exceeds limit here.
  size_t end = limit;
  while (end > 0 && (static_cast<uint8_t>(bytes[end]) & 0xC0) == 0x80) --end;
  return end;
}

// The values 2 and 4 in filter turn on the first two tests; the protection mask applies whatever
// the filter says.
bool IsWritten(OrvDbField* f, int filter) {
  if ((filter & 2) && f->Hide[0]) return false;
  if ((filter & 4) && f->Name[0] == u'@') return false;
  if (f->ExOpt1 && (OrvDbProtectionMask & kOrvDbHideEncipheredFields)) return false;
  return true;
}

bool DateWithoutTime(const OrvDbField* f) { return (f->DateTimeType & 0x0F) == 0; }

}  // namespace

// Replaces every ASCII character other than a letter, a digit or '@' with an underscore, so "A-1
// b" becomes "A_1_b"; characters from 0x80 up stay. An empty name becomes "F".
std::u16string ShpExport::SanitizeFieldName(const std::u16string& name) {
  std::u16string out;
  for (size_t i = 0; i < name.size() && out.size() < 254; ++i) {
    const char16_t c = name[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < name.size()) {
      out += c;
      out += name[++i];
      continue;
    }
    const bool replaced = c <= 0x2F || (c >= 0x3A && c <= 0x3F) || (c >= 0x5B && c <= 0x60) ||
                          (c >= 0x7B && c <= 0x7F);
    out += replaced ? u'_' : c;
  }
  return out.empty() ? u"F" : out;
}

bool ShpExport::FieldNameExists(const std::string& name, const std::vector<_DBF_FD>& written) {
  for (const _DBF_FD& fd : written)
    if (std::strncmp(fd.Name, name.c_str(), sizeof fd.Name) == 0) return true;
  return false;
}

// Appends the first free letter from A to Z. A name that already fills 10 bytes gives up its last
// character to make room: a second "POPULATION" becomes "POPULATIOA".
void ShpExport::MakeUniqueFieldName(std::string& name, const std::vector<_DBF_FD>& written) {
  if (!FieldNameExists(name, written)) return;
  std::string stem = name;
  const bool full = stem.size() >= kNameBytes;
  if (full) {
    // Drop the last character: one byte, or two of a double-byte one.
    size_t last = 0;
    // Lead bytes can be told only by walking from the front; last ends up at the start of the
    // final character.
    for (size_t i = 0; i < stem.size(); i += IsLeadByte932(static_cast<uint8_t>(stem[i])) ? 2 : 1) last = i;
    stem.resize(last);
  }
  std::string candidate;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    candidate = stem + letter;
    if (!FieldNameExists(candidate, written)) {
      name = candidate;
      return;
    }
  }
  if (full) name = candidate;
}

std::string ShpExport::ToFileBytes(const std::u16string& text) const {
  if (textMode_ == kUtf8) return QyWideToMultiByteStr(text, kUtf8CodePage);
  if (textMode_ == kUtf8Units) {
    // A UTF-16 unit needs at most three bytes in UTF-8, so the buffer is large enough before it is
    // cut to the length returned.
    std::string out(text.size() * 3, '\0');
    out.resize(QyWideToUtf8Units(text.data(), static_cast<int>(text.size()), out.data()));
    return out;
  }
  return QyWideToMultiByteStr(text, kShiftJis);
}

// The 8-bit text of one cell as the table formats it for a DBF file (with
// linked values the value its link leads to): empty for a null value (and
// for a zero when the field shows zeros as null).
int ShpExport::DbfTextOf(OrvDb* table, int field, int32_t record, uint32_t flags, std::string& out) const {
  out.clear();
  OrvDbField* f = table->GetField(field);
  if (!f || f->IsNull(record)) return 0;
  const auto text = std::make_unique_for_overwrite<char[]>(kCellTextLength);
  table->FormatDbfValue(field, record, text.get(), kCellTextLength, static_cast<int>(flags));
  out = text.get();
  return out.empty() ? 0 : 1;
}

// Works in two passes. The first fixes each column's type and width and collects the descriptors,
// since the header needs the column count and the record length; the second formats the cells
// again with the same flags and pads them to those widths. Records follow the order of rows, which
// ties them to the shape records.
int ShpExport::WriteDbf(ExchangeFile& file, OrvDb* table, const std::vector<int32_t>& rows, int linkedValues,
                        int filter) {
  if (!file.IsOpen() || !table) return 0;
  struct Column {
    int field;
    int type;
    _DBF_FD fd;
  };
  std::vector<Column> columns;
  std::vector<_DBF_FD> written;
  const uint32_t flags = kZeroAsNull | (linkedValues ? kLinkedValues : 0) | (textMode_ != kNarrow ? 0x10 : 0) |
                         (textMode_ == kUtf8Units ? 0x80 : 0) | (rounding_ ? kRoundByField : 0);
  std::string text;
  // Starts at 1 for the deletion flag that opens each record.
  int recordLength = 1;
  for (int i = 0; i < table->GetFieldCount(); ++i) {
    OrvDbField* f = table->GetField(i);
    if (!f || !IsWritten(f, filter)) continue;
    if (blankZeros_) f->ZeroNul = 1;
    // With linked values a linked field takes the type of the field its link
    // leads to, and an enumeration's list texts are written as text.
    Column column{i, table->GetCellType(i, 0, linkedValues ? kLinkDepth : kStoredDepth), {}};
    if (linkedValues && column.type == kCoded) column.type = kText;
    _DBF_FD& fd = column.fd;
    std::memset(&fd, 0, sizeof fd);

    // The name.
    const std::u16string own(f->Name);
    std::u16string name = own;
    auto rename = renames_.find(own);
    // A rename takes precedence over cleaning and skips SanitizeFieldName, though its length is
    // still fitted below.
    if (rename != renames_.end()) name = rename->second.substr(0, 256);
    else if (cleanNames_) name = SanitizeFieldName(own);
    std::string bytes;
    if (textMode_ == kNarrow) {
      // Whole characters only, at most 10 bytes.
      for (size_t c = 0; c < name.size(); ++c) {
        const size_t units = (name[c] >= 0xD800 && name[c] <= 0xDBFF && c + 1 < name.size()) ? 2 : 1;
        const std::string piece = ToFileBytes(name.substr(c, units));
        if (bytes.size() + piece.size() > kNameBytes) break;
        bytes += piece;
        c += units - 1;
      }
      if (cleanNames_) MakeUniqueFieldName(bytes, written);
    } else {
      bytes = ToFileBytes(name);
      // Shortens the name from its end and encodes it again until the bytes fit: four three-byte
      // characters take 12 bytes, so one goes and 9 remain.
      while (bytes.size() > kNameBytes && !name.empty()) {
        name.pop_back();
        bytes = ToFileBytes(name);
      }
    }
    // The descriptor was zeroed above, so a shorter name is followed by zero bytes, at which the
    // comparison in FieldNameExists stops.
    std::memcpy(fd.Name, bytes.data(), std::min<size_t>(bytes.size(), kNameBytes));

    // Type, length and decimals.
    int length = 0;
    // The width is the longest text among the rows, but at least Disp1 and 1, and at most 255, as
    // the descriptor keeps it in one byte. Texts of up to 7 bytes with Disp1 at 10 give 10.
    auto measure = [&]() {
      size_t longest = 1;
      for (int32_t r : rows)
        if (DbfTextOf(table, i, r, flags, text)) longest = std::max(longest, text.size());
      return static_cast<int>(std::min<size_t>(std::max<size_t>(longest, std::max(f->Disp1, 0)), kMaxFieldLength));
    };
    switch (column.type) {
      case kInteger:
      case kLongInteger:
        fd.Type = 'N';
        length = measure();
        break;
      case kReal:
      case kDms:
      case kRotation:
        fd.Type = 'N';
        fd.Decimals = static_cast<uint8_t>(std::clamp(f->Disp2, 1, 15));
        // Handled as a real from here on, so that the record loop sets it flush right like the
        // other numbers.
        if (column.type == kDms) column.type = kReal;
        length = measure();
        break;
      case kBool:
        fd.Type = 'L';
        length = 1;
        break;
      case kDecimalNumber:
        fd.Type = 'N';
        fd.Decimals = static_cast<uint8_t>(std::clamp(f->Disp2, 1, 15));
        length = measure();
        break;
      case kDateTime:
        if (DateWithoutTime(f)) {
          fd.Type = 'D';
          fd.Decimals = 8;
          length = 8;
        } else {
          fd.Type = 'C';
          length = measure();
        }
        break;
      default:
        fd.Type = 'C';
        length = measure();
        break;
    }
    fd.Length = static_cast<uint8_t>(length);
    recordLength += length;
    written.push_back(fd);
    columns.push_back(column);
  }

  // Header, descriptors and terminator.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  uint8_t header[32] = {};
  header[0] = 3;
  header[1] = static_cast<uint8_t>(local.tm_year);
  header[2] = static_cast<uint8_t>(local.tm_mon + 1);
  header[3] = static_cast<uint8_t>(local.tm_mday);
  const uint32_t count = static_cast<uint32_t>(rows.size());
  std::memcpy(header + 4, &count, 4);
  // 32 bytes of header, 32 for each descriptor and 1 for the terminator: two columns give 97.
  const uint16_t headerLength = static_cast<uint16_t>(32 * columns.size() + 33);
  std::memcpy(header + 8, &headerLength, 2);
  const uint16_t length16 = static_cast<uint16_t>(recordLength);
  std::memcpy(header + 10, &length16, 2);
  if (textMode_ == kNarrow) header[29] = kShiftJisDriverId;
  file.Write(header, sizeof header);
  for (const Column& column : columns) file.Write(&column.fd, sizeof column.fd);
  file.WriteByte(kDbfDescriptorEnd);

  // Records.
  std::string record;
  for (size_t i = 0; i < rows.size(); ++i) {
    // Asks at rows 1, 4097, 8193 and so on. A cancel leaves the file incomplete and returns 0, on
    // which WriteKindFiles discards the set.
    if (progress_ && (i & 4095) == 1 && progress_->SetProgress(static_cast<int64_t>(i), count)) return 0;
    // A blank marks the record as not deleted.
    record.assign(1, ' ');
    for (const Column& column : columns) {
      const size_t width = column.fd.Length;
      std::string cell(width, ' ');
      const int hasText = DbfTextOf(table, column.field, rows[i], flags, text);
      if (!hasText && starFill_ && column.fd.Type == 'N') cell.assign(width, '*');
      if (hasText) {
        switch (column.type) {
          case kInteger:
          case kLongInteger:
          case kReal:
          case kDecimalNumber:
          case kRotation: {
            const size_t n = std::min(text.size(), width);
            // Numbers sit flush right: "42" in a width of 5 gets three blanks before it. A longer
            // text keeps its first width bytes.
            if (column.fd.Type != 'D' && text.size() < width) cell.replace(width - n, n, text, 0, n);
            else cell.replace(0, n, text, 0, n);
            break;
          }
          case kBool:
            // A null or empty value does not get here and stays blank; text that does not start
            // with 1 is written as F.
            cell[0] = text[0] == '1' ? 'T' : 'F';
            break;
          default: {
            const size_t n = WholeCharacterPrefix(text, width, textMode_);
            cell.replace(0, n, text, 0, n);
            break;
          }
        }
      }
      record += cell;
    }
    file.Write(record.data(), record.size());
  }
  file.WriteByte(kDbfEndOfFile);
  return 1;
}
