// Shapefile reader: the attribute table. The header and descriptors make a
// field template; records are read by ordinal into a layer's table, texts
// through the code page the .cpg, the table's language id or a UTF-8 check
// chose.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "exchange/shp_import.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_encoding_detect.h"
#include "foundation/qy_split_path.h"

namespace {

constexpr size_t kValueBuffer = 4096;
constexpr uint8_t kLanguageShiftJis = 0x13;

std::u16string Decode(const char* bytes, size_t length, int codePage) {
  if (length == 0) return {};
  const unsigned windowsPage = codePage == 1 ? 65001u : codePage == -1 ? 932u : 0u;
  std::u16string out(length + 1, u'\0');
  const int n = QyMultiByteToWide(bytes, static_cast<int>(length), out.data(), static_cast<int>(out.size()),
                                  windowsPage);
  out.resize(n > 0 ? n : 0);
  return out;
}

int FieldType(const _DBF_FD& fd, int numericType) {
  switch (fd.Type) {
    case 'D': return 23;
    case 'F': return 4;
    case 'L': return 5;
    case 'N': return fd.Decimals == 0 ? 1 : (numericType ? 9 : 4);
    default: return 0;
  }
}

}  // namespace

int ShpImport2::ReadCpg(const std::u16string& shpPath) {
  std::string text;
  if (!ShpLoadFile(QySplitPath(shpPath).WithExt(u".cpg"), text)) return 0;
  if (text.size() > 8191) text.resize(8191);
  std::string upper = text;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  if (upper == "UTF-8" || upper == "UTF8") return 1;
  if (upper == "CP932") return -1;
  return 0;
}

OrvDb* ShpImport2::ReadDbf(const std::u16string& dbfPath, int* error) {
  if (error) *error = 0;
  delete template_;
  template_ = nullptr;
  fields_.clear();
  if (!ShpLoadFile(dbfPath, dbf_)) {
    if (error) *error = 100;
    return nullptr;
  }
  if (dbf_.size() < 32) return nullptr;
  const auto* head = reinterpret_cast<const unsigned char*>(dbf_.data());
  if ((head[0] & 3) != 3) {
    if (error) *error = 102;
    return nullptr;
  }
  size_t at = 32;
  for (;;) {
    if (at >= dbf_.size()) {
      if (error) *error = 102;
      return nullptr;
    }
    if (static_cast<uint8_t>(dbf_[at]) == kDbfDescriptorEnd) {
      ++at;
      break;
    }
    if (dbf_.size() - at < 32) {
      if (error) *error = 102;
      return nullptr;
    }
    _DBF_FD fd;
    std::memcpy(&fd, dbf_.data() + at, 32);
    fields_.push_back(fd);
    at += 32;
  }
  if (fields_.empty()) {
    if (error) *error = 1010;
    return nullptr;
  }
  recordLength_ = head[10] | (head[11] << 8);
  const size_t headerLength = head[8] | (head[9] << 8);

  // The code page: the .cpg decided already, else the language id, else a
  // UTF-8 check of the record bytes.
  if (codePage_ == 0 && head[29] == kLanguageShiftJis) codePage_ = -1;
  if (codePage_ == 0 && utf8Auto_) {
    const size_t from = std::min(dbf_.size(), std::max(at, headerLength));
    const size_t n = std::min<size_t>(dbf_.size() - from, 1 << 16);
    if (QySniffUtf8(dbf_.data() + from, static_cast<int>(n)) == 2) codePage_ = 1;
  }

  // Records start at the header length when it lies past the descriptors
  // (a backlink block, for instance); else after the byte that may follow
  // the descriptor list.
  nulAfterEnd_ = 0;
  if (headerLength > at && headerLength <= dbf_.size()) {
    recordStart_ = headerLength;
  } else {
    if (at < dbf_.size() && static_cast<uint8_t>(dbf_[at]) == kDbfEndOfFile) ++at;
    else if (at < dbf_.size() && dbf_[at] == 0) ++at, nulAfterEnd_ = 1;
    recordStart_ = at;
  }

  auto table = std::make_unique<OrvDb>();
  int computed = 1, longTexts = 0;
  for (const _DBF_FD& fd : fields_) {
    char name[12] = {};
    std::memcpy(name, fd.Name, 11);
    const std::u16string title = Decode(name, std::strlen(name), codePage_);
    const int type = FieldType(fd, numericType_);
    table->AddFieldNamed(type, title.c_str(), 0, 1);
    OrvDbField* field = table->GetField(table->GetFieldCount() - 1);
    if (type == 0 && fd.Length == 254) ++longTexts;
    field->FieldSize = fd.Length * 8;
    field->Disp1 = fd.Length;
    field->Disp2 = fd.Decimals;
    field->DateTimeType = 0x10;
    computed += fd.Length;
  }
  surplus_ = 0;
  if (c254_ && longTexts > 0) surplus_ = std::max(0, (recordLength_ - computed) / longTexts);
  if (recordLength_ <= 0) recordLength_ = computed;
  table->ClearRecord(0);
  template_ = table.release();
  return template_;
}

int ShpImport2::ReadDbfRecord(OrvDb* table, int32_t ordinal, int32_t record) {
  if (!template_ || !table || ordinal < 1) return 0;
  size_t at = recordStart_ + size_t(ordinal - 1) * size_t(recordLength_);
  if (at >= dbf_.size() || static_cast<uint8_t>(dbf_[at]) == kDbfEndOfFile) {
    table->ClearRecord(record);
    return 0;
  }
  // The first byte is the deletion mark; a deleted record's fields still
  // stand at their offsets.
  if (!nulAfterEnd_ && (dbf_[at] == ' ' || dbf_[at] == '*')) ++at;
  if (record < 0) {
    table->AppendRecords(1, 0);
    record = table->GetCount(0);
  }
  const auto take = [&](size_t length, std::string& out) {
    length = std::min(length, kValueBuffer - 1);
    if (at > dbf_.size() || dbf_.size() - at < length) return false;
    out.assign(dbf_.data() + at, length);
    at += length;
    return true;
  };
  std::string value;
  for (size_t i = 0; i < fields_.size() && static_cast<int>(i) < table->GetFieldCount(); ++i) {
    const _DBF_FD& fd = fields_[i];
    const int f = static_cast<int>(i);
    size_t length = fd.Length;
    if (fd.Length > 253 && (fd.Type == 'C' || fd.Type == 'L' || fd.Type == 0)) length += surplus_;
    if (fd.Type == 'D') {
      if (!take(length, value)) return 0;
      std::u16string text;
      if (value.find_first_not_of(' ') != std::string::npos && value.size() >= 8)
        text = Decode(value.data(), 4, 0) + u"/" + Decode(value.data() + 4, 2, 0) + u"/" +
               Decode(value.data() + 6, 2, 0);
      table->SetCellParsed(f, record, text.c_str(), 0);
    } else if (fd.Type == 'F' || fd.Type == 'N') {
      if (!take(length, value)) return 0;
      const size_t first = value.find_first_not_of(" *");
      OrvDbField* field = table->GetField(f);
      if (first == std::string::npos) {
        field->ZeroNul = 1;
        table->SetCellParsed(f, record, u"", 0);
        continue;
      }
      const std::string number = value.substr(first, value.find_last_not_of(" ") + 1 - first);
      if (field->Type == 1) {
        char* end = nullptr;
        const double v = std::strtod(number.c_str(), &end);
        int newType = 1;
        if (v != std::floor(v) || std::abs(v) >= 9.2233720368547758e18) newType = numericType_ ? 9 : 4;
        else if (v < -2147483648.0 || v > 2147483647.0) newType = 3;
        if (newType != 1) {
          std::unique_ptr<OrvDbField> copy(field->Clone());
          copy->Type = newType;
          table->ReplaceFieldDef(f, copy.get(), nullptr);
          field = table->GetField(f);
        }
      }
      const size_t dot = number.find('.');
      if (dot != std::string::npos) {
        const size_t e = number.find('e');
        int n = static_cast<int>(number.size() - dot - 1);
        if (e != std::string::npos) n -= static_cast<int>(number.size() - e);
        if (n > 0) {
          if (field->Disp2 < n) field->Disp2 = std::min(n, 15);
          if (e != std::string::npos || field->Disp2 >= 10) field->DispFlags |= kOrvDispExponent;
        }
      }
      const std::u16string text(number.begin(), number.end());
      table->SetCellParsed(f, record, text.c_str(), 0);
    } else if (fd.Type == 'L') {
      if (!take(length, value)) continue;
      const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(value.empty() ? ' ' : value[0])));
      table->SetCellInt(f, record, c == 'y' || c == 't' || c == '1' ? 1 : 0);
    } else {
      if (!take(length, value)) return 0;
      size_t from = value.find_first_not_of('\0');
      if (from == std::string::npos) from = value.size();
      size_t to = value.size();
      while (to > from && (value[to - 1] == ' ' || value[to - 1] == '\0')) --to;
      const std::u16string text = Decode(value.data() + from, to - from, codePage_);
      table->SetCellParsed(f, record, text.c_str(), 0);
    }
  }
  return 1;
}
