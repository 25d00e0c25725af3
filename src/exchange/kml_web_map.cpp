// The web-map form of the KML document: the JSON style records that follow
// the Line, Pol and Pat styles, and the attribute list of the placemarks'
// extended data.
#include <cstdio>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_protection_mask.h"
#include "exchange/exchange_helpers.h"
#include "exchange/kml_export.h"
#include "platform/plat_utf8.h"

namespace {

constexpr int kValueUnits = 4096;

// The lowest byte comes first and the top byte is ignored: 0x00FF8040 gives "64,128,255".
std::string Rgb(uint32_t color) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%u,%u,%u", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
  return buffer;
}

bool Named(const std::u16string& name, const char16_t* a, const char16_t* b) {
  return ExchangeSameNoCase(name, a) || ExchangeSameNoCase(name, b);
}

// 0x3000 is the ideographic space.
bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0x3000; }

// Returns an empty text when the table gives none; otherwise the buffer is read up to its
// terminating zero.
std::u16string DisplayValue(OrvDb* table, int field, int record) {
  std::vector<char16_t> buffer(kValueUnits);
  if (!table->GetCellDisplayTextAtDepth(field, record, buffer.data(), kValueUnits, 10)) return {};
  return buffer.data();
}

}  // namespace

std::string KmlLineStyleJson(uint32_t color, double widthMm) {
  char width[32];
  std::snprintf(width, sizeof width, "%.1f", widthMm);
  return std::string(R"({"name":"lineStringStyle","type":"STRING","width":")") + width +
         R"(,static","style":{"value":"solid","kind":"SYSTEM"},"rgb":")" + Rgb(color) +
         R"(","display":"ON","displaylevel":"all","selection":"ON","transparent":"ON"})";
}

// One colour serves as rgb, hrgb and brgb. The id goes into the JSON as it stands, so it must not
// hold quotes or backslashes.
std::string KmlPolyStyleJson(const std::string& id, uint32_t fill) {
  const std::string rgb = Rgb(fill);
  return R"({"name":")" + id +
         R"(","type":"POLYGON","display":"ON","transparent":"ON","selection":"ON","displaylevel":"all","rgb":")" + rgb +
         R"(","style":{"kind":"SYSTEM","value":"SOLID"},"width":"0.0","brush":"SOLID","hrgb":")" + rgb +
         R"(","brgb":")" + rgb + R"(","paint":"ON"})";
}

std::string KmlSymbolStyleJson(int size, const std::string& uri) {
  // The address goes into a JSON string: its quotes and backslashes escaped.
  std::string escaped;
  for (char c : uri) {
    if (c == '"' || c == '\\') escaped += '\\';
    // JSON strings allow no raw control characters, so these are dropped. The cast matters where
    // char is signed: UTF-8 bytes from 0x80 up would be negative and be dropped as well.
    if (static_cast<unsigned char>(c) >= 0x20) escaped += c;
  }
  return R"({"name":"symbolStyle","type":"SYMBOL","symbol":{"size":")" + std::to_string(size) + R"(,static","uri":")" +
         escaped + R"("},"display":"ON","displaylevel":"all","selection":"ON","transparent":"OFF"})";
}

// Makes a text fit for a list whose items are split by commas and whose names and values are
// joined by '='. Commas vanish, and '=', '&' and the backslash become full-width characters, so
// "1,000" gives "1000" and "a=b" keeps no plain '='.
std::u16string KmlListValue(const std::u16string& text) {
  std::u16string out;
  for (char16_t c : text) {
    if (c == u',') continue;
    if (c == u'=') c = 0xFF1D;
    else if (c == u'&') c = 0xFF06;
    else if (c == u'\\') c = 0xFFE5;
    else if (c < 0x20 && c != u'\r' && c != u'\n' && c != u'\t') c = u' ';
    out += c;
  }
  // Trimming comes after the replacement, so control characters turned into blanks at either end
  // go too.
  size_t begin = 0, end = out.size();
  while (begin < end && IsSpace(out[begin])) ++begin;
  while (end > begin && IsSpace(out[end - 1])) --end;
  return out.substr(begin, end - begin);
}

// Sorts the field indexes into three special ones and a list of the rest. A special index stays -1
// when no field has the name, and the last match wins when several do. A null table gives an empty
// list.
void KmlClassifyFields(OrvDb* table, std::vector<int>* list, int* nameField, int* descField, int* memoField) {
  list->clear();
  *nameField = *descField = *memoField = -1;
  for (int i = 0; table && i < table->GetFieldCount(); ++i) {
    const OrvDbField* field = table->GetField(i);
    const std::u16string name(field->Name);
    if (Named(name, u"name", u"名前")) {
      *nameField = i;
    } else if (Named(name, u"desc", u"説明")) {
      *descField = i;
    } else if (Named(name, u"memo", u"属性")) {
      *memoField = i;
    } else {
      const int kind = table->GetCellType(i, 1, 1);
      // Enciphered fields stay out while the tables hide them.
      const bool hidden = field->ExOpt1 && (OrvDbProtectionMask & kOrvDbHideEncipheredFields);
      if ((kind == 0 || kind == 1 || kind == 4) && !field->Hide[0] && !hidden) list->push_back(i);
    }
  }
}

// Builds items of the form A=\"5\", where the backslashes are part of the output, so the quotes
// are already escaped for a surrounding quoted string. The memo follows without a name of its own.
std::u16string KmlAttributeList(OrvDb* table, const std::vector<int>& fields, int memoField, int record,
                                int descField, std::u16string* description) {
  std::u16string items;
  for (int field : fields) {
    const std::u16string value = DisplayValue(table, field, record);
    // Empty values and those starting with a character code of 3 or less give no item.
    if (value.empty() || value[0] <= 3) continue;
    if (!items.empty()) items += u',';
    items += KmlListValue(table->GetFieldName(field)) + u"=\\\"" + KmlListValue(value) + u"\\\"";
  }
  if (memoField >= 0) {
    if (!items.empty()) items += u',';
    items += KmlListValue(DisplayValue(table, memoField, record));
  }
  // The description is added to what the caller already has there, after a comma if it is not
  // empty; a null pointer skips it.
  if (descField >= 0 && description) {
    if (!description->empty()) *description += u',';
    *description += KmlListValue(DisplayValue(table, descField, record));
  }
  return items;
}
