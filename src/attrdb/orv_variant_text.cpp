#include "attrdb/orv_variant_text.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>

#include "attrdb/orv_decimal_cell.h"
#include "foundation/qy_codepage.h"

using namespace plat;

namespace {

std::u16string Ascii(const char* text) { return std::u16string(text, text + std::strlen(text)); }

template <typename... A>
std::u16string Printf(const char* format, A... args) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return Ascii(buffer);
}

// The names of the base types, VT_EMPTY to VT_CLSID; null where none.
const char* TypeName(unsigned type) {
  switch (type) {
    case VT_EMPTY: return "VT_EMPTY";
    case VT_NULL: return "VT_NULL";
    case VT_I2: return "VT_I2";
    case VT_I4: return "VT_I4";
    case VT_R4: return "VT_R4";
    case VT_R8: return "VT_R8";
    case VT_CY: return "VT_CY";
    case VT_DATE: return "VT_DATE";
    case VT_BSTR: return "VT_BSTR";
    case VT_DISPATCH: return "VT_DISPATCH";
    case VT_ERROR: return "VT_ERROR";
    case VT_BOOL: return "VT_BOOL";
    case VT_VARIANT: return "VT_VARIANT";
    case VT_UNKNOWN: return "VT_UNKNOWN";
    case VT_DECIMAL: return "VT_DECIMAL";
    case VT_I1: return "VT_I1";
    case VT_UI1: return "VT_UI1";
    case VT_UI2: return "VT_UI2";
    case VT_UI4: return "VT_UI4";
    case VT_I8: return "VT_I8";
    case VT_UI8: return "VT_UI8";
    case VT_INT: return "VT_INT";
    case VT_UINT: return "VT_UINT";
    case VT_VOID: return "VT_VOID";
    case VT_HRESULT: return "VT_HRESULT";
    case VT_PTR: return "VT_PTR";
    case VT_SAFEARRAY: return "VT_SAFEARRAY";
    case VT_CARRAY: return "VT_CARRAY";
    case VT_USERDEFINED: return "VT_USERDEFINED";
    case VT_LPSTR: return "VT_LPSTR";
    case VT_LPWSTR: return "VT_LPWSTR";
    case VT_FILETIME: return "VT_FILETIME";
    case VT_BLOB: return "VT_BLOB";
    case VT_STREAM: return "VT_STREAM";
    case VT_STORAGE: return "VT_STORAGE";
    case VT_STREAMED_OBJECT: return "VT_STREAMED_OBJECT";
    case VT_STORED_OBJECT: return "VT_STORED_OBJECT";
    case VT_BLOB_OBJECT: return "VT_BLOB_OBJECT";
    case VT_CF: return "VT_CF";
    case VT_CLSID: return "VT_CLSID";
    default: return nullptr;
  }
}

// The currency as its shortest decimal text.
std::u16string CurrencyText(int64_t cy) {
  const bool negative = cy < 0;
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(cy) : static_cast<uint64_t>(cy);
  std::string text = std::to_string(magnitude / 10000);
  unsigned fraction = static_cast<unsigned>(magnitude % 10000);
  if (fraction) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04u", fraction);
    std::string f = digits;
    while (!f.empty() && f.back() == '0') f.pop_back();
    text += "." + f;
  }
  return Ascii(((negative ? "-" : "") + text).c_str());
}

// An OLE date (days since 1899-12-30, the fraction the time of day counted
// from midnight in both directions) as "%Y/%m/%d %H:%M:%S".
std::u16string DateText(double date) {
  if (!std::isfinite(date) || date < -657435.0 || date > 2958466.0) return u"";
  double days = std::trunc(date);
  double seconds = std::round(std::fabs(date - days) * 86400.0);
  if (seconds >= 86400) {
    seconds -= 86400;
    days += date < 0 ? -1 : 1;
  }
  // Civil date from the day count (days from 1970-01-01).
  int64_t z = static_cast<int64_t>(days) - 25569 + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = yoe + era * 400;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
  const int s = static_cast<int>(seconds);
  return Printf("%04lld/%02lld/%02lld %02d:%02d:%02d", static_cast<long long>(y), static_cast<long long>(m),
                static_cast<long long>(d), s / 3600, (s / 60) % 60, s % 60);
}

std::u16string Narrow(const uint8_t* bytes, size_t available) {
  size_t n = 0;
  while (n < available && bytes[n]) ++n;
  std::u16string out;
  QyAnsiToCStringN(reinterpret_cast<const char*>(bytes), static_cast<int>(n), out);
  return out;
}

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// An OLE object field of a desktop database: "name(class)", or the path of
// a packaged file.
std::u16string OleObjectText(const SafeArray* array) {
  if (!array) return u"";
  const size_t count = std::min<size_t>(array->elements, array->data.size());
  const std::vector<uint8_t> data(array->data.begin(), array->data.begin() + static_cast<long>(count));
  if (data.size() < 16 || U16(data.data()) != 0x1C15) return u"";
  const size_t header = U16(data.data() + 2);
  const size_t nameAt = U16(data.data() + 12);
  const size_t classAt = U16(data.data() + 14);
  const std::u16string name = nameAt < data.size() ? Narrow(data.data() + nameAt, data.size() - nameAt) : u"";
  const std::u16string cls = classAt < data.size() ? Narrow(data.data() + classAt, data.size() - classAt) : u"";
  if (header < data.size() && data.size() - header > 128) {
    const uint8_t* body = data.data() + header;
    const size_t size = data.size() - header;
    if (body[0] == 1 && body[1] == 5 && std::memcmp(body + 12, "Package", 7) == 0 && body[19] == 0) {
      // Two texts start at byte 34: a path and its short form; the short
      // form's long form (the same name here, where names have no short
      // forms) is the result.
      size_t at = 34;
      while (at < size && body[at]) ++at;
      ++at;
      if (at < size) return Narrow(body + at, size - at);
    }
  }
  return name + u"(" + cls + u")";
}

}  // namespace

uint32_t OrvVariantByteArray(const VARIANT& v, const uint8_t** data, uint32_t* length) {
  if (data) *data = nullptr;
  if (length) *length = 0;
  if (v.vt != (VT_ARRAY | VT_I1) && v.vt != (VT_ARRAY | VT_UI1)) return 0;
  if (!v.parray) return 0;
  const uint32_t count = std::min<uint32_t>(v.parray->elements, static_cast<uint32_t>(v.parray->data.size()));
  if (data) *data = v.parray->data.data();
  if (length) *length = count;
  return count;
}

std::u16string OrvVariantToText(const VARIANT& v) {
  if (v.vt == (VT_ARRAY | VT_I1) || v.vt == (VT_ARRAY | VT_UI1)) return OleObjectText(v.parray);
  const unsigned flags = v.vt & (VT_ARRAY | VT_BYREF);
  if (flags) {
    std::u16string text;
    if (v.vt & VT_ARRAY) text = u"Array of ";
    if (v.vt & VT_BYREF) text += u"Pointer to ";
    if (const char* name = TypeName(v.vt & 0x0FFF)) text += Ascii(name);
    return text;
  }
  switch (v.vt) {
    case VT_EMPTY: case VT_NULL: return u"";
    case VT_I2: return Printf("%hd", v.iVal);
    case VT_I4: case VT_INT: return Printf("%d", v.lVal);
    case VT_R4: return Printf("%15.8e", static_cast<double>(v.fltVal));
    case VT_R8: return Printf("%25.16e", v.dblVal);
    case VT_CY: return CurrencyText(v.cyVal);
    case VT_DATE: return DateText(v.dblVal);
    case VT_BSTR: return v.bstrVal;
    case VT_BOOL: return v.boolVal ? u"1" : u"0";
    case VT_DECIMAL: {
      OrvDecimal d;
      static_assert(sizeof(OrvDecimal) == 16 && sizeof(VarDecimal) == 16);
      std::memcpy(&d, &v.decVal, 16);
      std::u16string text;
      return OrvDecimalToText(d, &text) ? text : u"";
    }
    case VT_I1: return Printf("%d", static_cast<int>(v.cVal));
    case VT_UI1: return Printf("%u", static_cast<unsigned>(v.bVal));
    case VT_UI2: return Printf("%u", static_cast<unsigned>(v.uiVal));
    case VT_UI4: case VT_UINT: return Printf("%u", v.ulVal);
    case VT_DISPATCH: case VT_ERROR: case VT_VARIANT: case VT_UNKNOWN: case VT_I8: case VT_UI8: case VT_VOID:
    case VT_HRESULT: case VT_PTR: case VT_SAFEARRAY: case VT_CARRAY: case VT_USERDEFINED: case VT_LPSTR:
    case VT_LPWSTR: case VT_FILETIME: case VT_BLOB: case VT_STREAM: case VT_STORAGE: case VT_STREAMED_OBJECT:
    case VT_STORED_OBJECT: case VT_BLOB_OBJECT: case VT_CF: case VT_CLSID:
      return Ascii(TypeName(v.vt));
    default: return u"";
  }
}
