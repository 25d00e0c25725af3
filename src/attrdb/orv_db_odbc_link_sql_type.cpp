// The column definitions of a table written into an outside database.
#include <algorithm>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_average_char_width.h"
#include "attrdb/orv_db_cell_ref.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_odbc_link_dialect.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_utf8.h"

namespace {

constexpr uint32_t kLeaveHidden = 2, kLinkedTexts = 8, kBigAsFloat = 0x80000000u;
constexpr int kMostLinkSteps = 10;

// Inner quotes are doubled, so a"b becomes "a""b" and cannot end the identifier early. A null name
// gives an empty pair of quotes.
std::u16string QuotedName(const char16_t* name) {
  std::u16string out = u"\"";
  for (const char16_t* c = name; c && *c; ++c) {
    out += *c;
    if (*c == u'"') out += u'"';
  }
  return out + u"\"";
}

}  // namespace

namespace {

std::u16string SqlTypes(OrvDb* table, int formatting, uint32_t flags, const std::vector<int>* fields,
                        int averageCharWidth, bool measureTable);

}  // namespace

// Passing true lets a field linked to another table be measured with that table's own average
// character width. The variant below keeps the caller's width throughout.
std::u16string OrvDbSqlTypeOf(OrvDb* table, int formatting, uint32_t flags, const std::vector<int>* fields) {
  return SqlTypes(table, formatting, flags, fields, OrvDbAverageCharWidth(table), true);
}

// A linked table's width is the same fixed width here.
std::u16string OrvDbSqlTypeOfWidth(OrvDb* table, int formatting, uint32_t flags, const std::vector<int>* fields,
                                   int averageCharWidth) {
  return SqlTypes(table, formatting, flags, fields, averageCharWidth, false);
}

namespace {

std::u16string SqlTypes(OrvDb* table, int formatting, uint32_t flags, const std::vector<int>* fields,
                        int averageCharWidth, bool measureTable) {
  std::vector<int> list;
  // A null list means every field in table order. A list that is given but empty yields an empty
  // string.
  if (fields) list = *fields;
  else
    for (int f = 0; f < table->GetFieldCount(); ++f) list.push_back(f);
  // The extra character is added unless the profile holds a nonzero NoAddLSize.
  const bool addOne = QyGetProfileInt(u"SystemEnvMgr", u"NoAddLSize", 0) == 0;
  if (averageCharWidth <= 0) averageCharWidth = 8;
  std::u16string out;
  std::vector<char16_t> buffer(8192);
  for (int index : list) {
    OrvDbField* field = table->GetField(index);
    if (!field) continue;
    if ((flags & kLeaveHidden) && field->Hide[0]) continue;
    // The separator depends on the text built so far, not on the position in the list, because
    // skipped fields would otherwise leave a leading comma.
    if (!out.empty()) out += u",\r\n";
    out += QuotedName(table->GetFieldName(index)) + u" ";
    // With formatting, a field that links to a field of another table is
    // typed and measured by that field (through at most 10 links), in the
    // linked table's font.
    OrvDbField* typed = field;
    int charWidth = averageCharWidth;
    if (formatting && field->DbLinkStatus != 0) {
      OrvDbCellRef ref;
      if (table->ResolveCellField(index, &ref, kMostLinkSteps) && ref.field != nullptr) {
        typed = ref.field;
        if (ref.table != nullptr && ref.table != table && measureTable) charWidth = OrvDbAverageCharWidth(ref.table);
      }
    }
    int32_t t = typed->GetTypeStorage();
    if (formatting && typed->Type == kOrvFieldEnum) t = kOrvFieldEnum;
    // The order of these overrides matters. Hex and currency fields drop to 0 and so become
    // VARCHAR, but a date-time field with such a flag gets its own type back on the next line.
    if (typed->DispFlags & (kOrvDispHex | kOrvDispCurrency)) t = 0;
    if (typed->Type == kOrvFieldDateTime || typed->Type == kOrvFieldDegree) t = typed->Type;
    if (t == 1 || t == 2) {
      out += u"INTEGER";
    } else if (t == 3) {
      out += (flags & kBigAsFloat) ? u"FLOAT" : u"bigint";
    } else if (t == 4 || t == 16) {
      out += u"FLOAT";
    } else if (t == kOrvFieldDateTime) {
      // The low four bits are tested first: 0x10 gives DATE, 0x11 TIMESTAMP and 0x01 TIME.
      out += (typed->DateTimeType & 0x0F) == 0 ? u"DATE" : typed->DateTimeType > 15 ? u"TIMESTAMP" : u"TIME";
    } else {
      // A FieldSize of 80 at 8 per character gives 10, or 11 with the extra one. This is only a
      // starting width, which the loop raises to the longest text among the records.
      int width = typed->FieldSize / std::max(1, charWidth) + (addOne ? 1 : 0);
      for (int32_t r = 1; r <= table->GetCount(0); ++r) {
        // Emptied for each record, so a call that writes nothing does not leave the previous text
        // to be measured again.
        buffer[0] = 0;
        table->GetCellText(index, r, buffer.data(), static_cast<int>(buffer.size()),
                           (formatting || (flags & kLinkedTexts)) ? 1 : 0);
        // The length counts UTF-16 units, so a character stored as a surrogate pair counts as two.
        width = std::max(width, static_cast<int>(std::char_traits<char16_t>::length(buffer.data())));
      }
      out += u"VARCHAR(" + plat::FromUtf8(std::to_string(width)) + u")";
    }
  }
  return out;
}

}  // namespace
