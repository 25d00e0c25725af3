#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_blob_pack.h"
#include "attrdb/day_serial.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_decimal_cell.h"
#include "platform/plat_utf8.h"

namespace {

struct FakeUndo : OrvDbUndoSink {
  int pushes = 0, drops = 0, joins = 0;
  void PushUndoEntry(int kind, int, int32_t, bool join) override {
    EXPECT_EQ(kind, 1);
    ++pushes;
    joins += join;
  }
  void DropLastUndoEntry() override { ++drops; }
};

struct FakeLayer : OrvDbLayerLink {
  std::vector<int32_t> members;
  int GetMemberRecords(int, int32_t record, std::vector<int32_t>* out) override {
    for (int32_t m : members)
      if (m == record) {
        *out = members;
        return static_cast<int>(members.size());
      }
    return 0;
  }
  int IsObjectValid(int, int32_t) override { return 1; }
  int32_t GetObjectCount(int) override { return 0; }
};

// A table with one field of the type, null flags kept, room for 10 records.
struct Table {
  OrvDb db;
  FakeUndo undo;
  OrvDbField* f;
  explicit Table(int type, bool nullFlags = true) {
    auto* field = new OrvDbField(type);
    field->fieldFlags = nullFlags ? 1 : 0;
    db.AttachField(field);
    db.SetRecordCount(10);
    db.SetUndoSink(&undo);
    f = db.GetField(0);
  }
  int32_t I32(int32_t r) {
    int32_t v;
    std::memcpy(&v, f->CellWordPtr(r), 4);
    return v;
  }
  int64_t I64(int32_t r) {
    int64_t v;
    std::memcpy(&v, f->CellWordPtr(r), 8);
    return v;
  }
  double F64(int32_t r) {
    double v;
    std::memcpy(&v, f->CellWordPtr(r), 8);
    return v;
  }
  uint8_t Byte(int32_t r) { return *f->CellWordPtr(r); }
  std::u16string Text(int32_t r) { return static_cast<const char16_t*>(f->CellPtr(r)); }
};

}  // namespace

TEST(OrvDbSetters, IntegerTexts) {
  struct Case {
    const char16_t* text;
    int32_t value;
    int null;
  } cases[] = {{u"", 0, 1},      {u"12.5", 13, 0},  {u"-12.5", -13, 0}, {u"42", 42, 0},
               {u"1,234", 1234, 0}, {u"abc", 0, 0}, {u"3/4", 1, 0}};
  for (int type : {1, 2, 32}) {
    for (const Case& c : cases) {
      Table t(type);
      t.db.SetCellParsed(0, 2, u"999", 0);
      EXPECT_EQ(t.db.SetCellParsed(0, 2, c.text, 0), 1);
      EXPECT_EQ(t.I32(2), c.value) << type << " " << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
      EXPECT_EQ(t.f->IsNull(2), c.null);
    }
  }
}

TEST(OrvDbSetters, Integer64Texts) {
  struct Case {
    const char16_t* text;
    int64_t value;
  } cases[] = {{u" -9000000000123", -9000000000123LL}, {u"+77x9", 77}, {u"x", 0}, {u"", 0}};
  for (const Case& c : cases) {
    Table t(3);
    EXPECT_EQ(t.db.SetCellParsed(0, 1, c.text, 0), 1);
    EXPECT_EQ(t.I64(1), c.value);
  }
}

TEST(OrvDbSetters, RealTextsAndTheNulRule) {
  Table t(4);
  EXPECT_EQ(t.db.SetCellParsed(0, 1, u"1,234.5", 1), 1);
  EXPECT_DOUBLE_EQ(t.F64(1), 1234.5);
  EXPECT_EQ(t.undo.pushes, 1);
  // The same value again records nothing.
  EXPECT_EQ(t.db.SetCellParsed(0, 1, u"1234.5", 1), 1);
  EXPECT_EQ(t.undo.pushes, 1);
  for (const char16_t* nul : {u"NULL", u"null", u"Nul"}) {
    Table n(4);
    n.db.SetCellParsed(0, 3, u"7", 0);
    n.f->SetNullFlag(3, 0);
    EXPECT_EQ(n.db.SetCellParsed(0, 3, nul, 1), 1);
    EXPECT_TRUE(std::isnan(n.F64(3)));
    EXPECT_EQ(n.f->IsNull(3), 0);  // the NUL rule keeps the null flag
    EXPECT_EQ(n.undo.pushes, 1);
    EXPECT_EQ(n.db.SetCellParsed(0, 3, nul, 1), 1);
    EXPECT_EQ(n.undo.pushes, 1);
    // A number after the null value is stored.
    EXPECT_EQ(n.db.SetCellParsed(0, 3, u"0", 0), 1);
    EXPECT_EQ(n.F64(3), 0.0);
  }
  Table e(10);
  EXPECT_EQ(e.db.SetCellParsed(0, 2, u"", 0), 1);
  EXPECT_EQ(e.f->IsNull(2), 1);
  Table dms(16);
  dms.f->DispFlags = 8;  // HEX: degrees, minutes, seconds
  EXPECT_EQ(dms.db.SetCellParsed(0, 1, u"35:30:00", 0), 1);
  EXPECT_DOUBLE_EQ(dms.F64(1), 35.5);
}

// A number's bytes read straight into a number field leave the cell, its
// null flag and the undo as the same text through SetCellParsed does; other
// texts and fields are left to SetCellParsed (-1, nothing stored).
TEST(OrvDbSetters, PlainNumberBytesStoreAsTheirTextWould) {
  const char* plain[] = {"0", "42", "-42", "7919", "999999999", "-999999999", "1000000000", "2147483647",
                         "2147483648", "-2147483649", "12345678901234567890", "-9000000000123", "12.5", "-12.5",
                         "0.5", "-0.5", "30000.125", "-11999.75", "0.1", "0.30000000000000004",
                         "1.7976931348623157e308", "1e309", "-1e-400", "4.9e-324", "1E3", "+5", "-", ".", "e5",
                         "5e", "1.2.3", "--4", "12e+2", "-0"};
  const char* refused[] = {"", " 5", "5 ", "1,234", "3/4", "abc", "NULL", "0x10", "١٢", "12\t",
                           "123456789012345678901234567890123456789012345678901234567890123456789"};
  for (int type : {1, 2, 32, 3, 4, 10, 16}) {
    for (const char* text : plain) {
      SCOPED_TRACE(std::to_string(type) + " " + text);
      Table fast(type), parsed(type);
      const std::u16string wide(text, text + std::strlen(text));
      // A NULL cell (NaN) and a cell with another value before it.
      for (Table* t : {&fast, &parsed}) {
        if (type == 4 || type == 10 || type == 16) std::memset(t->f->CellWordPtr(1), 0xFF, 8);
        t->db.SetCellParsed(0, 2, u"3", 0);
      }
      for (int32_t r : {1, 2, 3}) {
        EXPECT_EQ(fast.db.SetCellPlainNumber(0, r, text, 1), 1);
        EXPECT_EQ(parsed.db.SetCellParsed(0, r, wide.c_str(), 1), 1);
        const int size = fast.f->GetValueSize();
        EXPECT_EQ(std::memcmp(fast.f->CellWordPtr(r), parsed.f->CellWordPtr(r), size), 0) << r;
        EXPECT_EQ(fast.f->IsNull(r), parsed.f->IsNull(r)) << r;
      }
      // The same value again records no undo.
      EXPECT_EQ(fast.db.SetCellPlainNumber(0, 3, text, 1), 1);
      EXPECT_EQ(parsed.db.SetCellParsed(0, 3, wide.c_str(), 1), 1);
      EXPECT_EQ(fast.undo.pushes, parsed.undo.pushes);
    }
    for (const char* text : refused) {
      Table t(type);
      t.db.SetCellParsed(0, 2, u"3", 0);
      EXPECT_EQ(t.db.SetCellPlainNumber(0, 2, text, 1), -1) << type << " " << text;
      if (type == 4 || type == 10 || type == 16) EXPECT_EQ(t.F64(2), 3.0);
      else if (type == 3) EXPECT_EQ(t.I64(2), 3);
      else EXPECT_EQ(t.I32(2), 3);
      EXPECT_EQ(t.undo.pushes, 0);
    }
  }
  // Angles, texts, dates and yes/no fields, and cells out of range, are not read here.
  Table dms(16);
  dms.f->DispFlags = 8;
  EXPECT_EQ(dms.db.SetCellPlainNumber(0, 1, "35", 0), -1);
  for (int type : {0, 5, 8, 23}) {
    Table t(type);
    EXPECT_EQ(t.db.SetCellPlainNumber(0, 1, "35", 0), -1) << type;
  }
  Table range(1);
  EXPECT_EQ(range.db.SetCellPlainNumber(0, 1000000, "35", 0), -1);
  EXPECT_EQ(range.db.SetCellPlainNumber(1, 1, "35", 0), -1);
}

TEST(OrvDbSetters, BoolAndMaskTexts) {
  struct Case {
    const char16_t* text;
    int value;
  } cases[] = {{u"yes", 1}, {u"True", 1}, {u"on", 1},  {u"あり", 1}, {u"2", 2},  {u"0", 0},
               {u"no", 0},  {u"", 0},     {u"ON", 1},  {u"off", 0}, {u"258", 2}, {u"-1", 255}};
  for (const Case& c : cases) {
    Table t(5);
    t.db.SetCellParsed(0, 1, u"7", 0);
    EXPECT_EQ(t.db.SetCellParsed(0, 1, c.text, 0), 1);
    EXPECT_EQ(t.Byte(1), c.value) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
  }
  Table m(14);
  EXPECT_EQ(m.db.SetCellParsed(0, 1, u"yes", 0), 1);
  EXPECT_EQ(m.Byte(1), 0);  // a mask takes only the leading integer
  EXPECT_EQ(m.db.SetCellParsed(0, 1, u"9", 0), 1);
  EXPECT_EQ(m.Byte(1), 9);
}

TEST(OrvDbSetters, FractionDegreeAndDecimalTexts) {
  // A fraction field keeps 4-byte cells (type 7 has no type-table entry), too
  // small for the 8-byte fraction: the setters refuse instead of overrunning.
  Table f(7);
  EXPECT_EQ(f.f->GetValueSize(), 4);
  EXPECT_EQ(f.db.SetCellParsed(0, 1, u"3/-4", 0), 0);
  EXPECT_EQ(f.db.SetCellDouble(0, 1, 2.5), 0);
  EXPECT_EQ(f.I32(2), 0);

  Table d(6);
  EXPECT_EQ(d.db.SetCellParsed(0, 1, u"139:45:36", 0), 1);
  EXPECT_DOUBLE_EQ(d.F64(1), 139.76);

  Table dec(8);
  EXPECT_EQ(dec.db.SetCellParsed(0, 1, u"-123.450", 0), 1);
  OrvDecimal v;
  std::memcpy(&v, dec.f->CellWordPtr(1), 16);
  EXPECT_EQ(v.lo64, 123450u);
  EXPECT_EQ(v.scale, 3);
  EXPECT_EQ(v.sign, 0x80);
  EXPECT_EQ(dec.f->ValueTextStr(dec.f->CellPtr(1)), u"-123.45");
  EXPECT_EQ(dec.db.SetCellParsed(0, 1, u"12abc", 0), 1);
  std::memcpy(&v, dec.f->CellWordPtr(1), 16);
  EXPECT_TRUE(OrvDecimalIsZero(v));
  EXPECT_EQ(dec.db.SetCellParsed(0, 2, u"", 0), 1);
  EXPECT_EQ(dec.f->IsNull(2), 1);
}

TEST(OrvDbSetters, ColourTexts) {
  struct Case {
    const char16_t* text;
    int cmyk;
    int result;
    uint32_t value;
  } cases[] = {{u"255, 0, 0", 0, 1, 0x0000FF},     {u"RGB(300,1,2)", 0, 1, 0x02012C},
               {u"[10 20 30]", 0, 1, 0x1E140A},    {u"1 2", 0, 0, 0x123456},
               {u"C10 M20 Y30 K40", 1, 1, 0x0A141E28}, {u"10,20,30", 1, 0, 0x123456}};
  for (const Case& c : cases) {
    Table t(12);
    t.f->CmykColor = static_cast<uint8_t>(c.cmyk);
    uint32_t start = 0x123456;
    std::memcpy(t.f->CellWordPtr(1), &start, 4);
    EXPECT_EQ(t.db.SetCellParsed(0, 1, c.text, 1), c.result);
    EXPECT_EQ(static_cast<uint32_t>(t.I32(1)), c.value);
    EXPECT_EQ(t.undo.pushes - t.undo.drops, c.result);  // a failed parse withdraws its entry
  }
}

TEST(OrvDbSetters, DateTimeInTheFieldsSeparators) {
  Table t(23);
  t.f->DateTimeTypeEx = 0x12;  // '-' between the date's numbers, '.' between the time's
  EXPECT_EQ(t.db.SetCellParsed(0, 1, u"2024-5-6 7.08", 1), 1);
  EXPECT_DOUBLE_EQ(t.F64(1), OrvDateFromParts(2024, 5, 6, 7, 8, 0));
  EXPECT_EQ(t.db.SetCellParsed(0, 1, u"2024-5-6 7.08", 1), 1);
  EXPECT_EQ(t.undo.pushes, 1);
}

// An empty date marks the cell null and a date given later clears the mark,
// so that the date is not lost to a reader that honours the flag.
TEST(OrvDbSetters, AnEmptyDateIsNullAndADateGivenLaterIsNot) {
  Table t(23);
  EXPECT_EQ(t.db.SetCellParsed(0, 2, u"", 0), 1);
  EXPECT_EQ(t.f->IsNull(2), 1);
  EXPECT_EQ(t.db.SetCellParsed(0, 2, u"2024/5/6", 0), 1);
  EXPECT_EQ(t.f->IsNull(2), 0);
  EXPECT_DOUBLE_EQ(t.F64(2), OrvDateFromParts(2024, 5, 6, 0, 0, 0));
}

TEST(OrvDbSetters, TextStoreSemantics) {
  Table t(0, false);
  EXPECT_EQ(t.db.SetCellRaw(0, 1, u"abc", 1), 1);
  EXPECT_EQ(t.db.SetCellRaw(0, 1, u"abc", 1), 0);
  EXPECT_EQ(t.db.SetCellParsed(0, 1, u"abc", 1), 1);
  EXPECT_EQ(t.undo.pushes, 1);
  EXPECT_EQ(t.db.SetCellParsed(0, 1, u"ABC", 1), 1);  // comparison is case-sensitive
  EXPECT_EQ(t.Text(1), u"ABC");
  EXPECT_EQ(t.undo.pushes, 2);
  EXPECT_EQ(t.db.SetCellRaw(0, 2, nullptr, 0), 0);  // null stores the empty text, already there
  EXPECT_EQ(t.db.GetCount(6), 1);  // record 1 marked by the stamp
  EXPECT_TRUE(t.db.IsModified());
}

// Texts of UTF-8 stored by SetCellsFromUtf8 into a text field, read
// straight into its store, come out as the same texts converted first and
// given to SetCellParsed: the same cells, the same records marked, and
// nothing stored (nor marked) where a cell holds the text already.
TEST(OrvDbSetters, Utf8TextsStoreAsTheirConvertedTextsWould) {
  const std::string values[] = {"", "a", "note 12", "地点4999", "測量班 ", "𠮟る", "tail \t\r\n", "  lead",
                                "   ", "a\x80" "b", "\xE3\x81", "\xC0\xAF", "\xF4\x90\x80\x80",
                                std::string("nul\0after", 9), std::string("\0", 1), "x \x00", "abc",
                                "30000.125", std::string(300, 'w') + "長い"};
  const char16_t* before[] = {nullptr, u"abc", u"地点4999", u"other"};
  for (bool cut : {false, true})
    for (const char16_t* held : before)
      for (const std::string& value : values) {
        SCOPED_TRACE(std::to_string(cut) + " [" + value + "]");
        Table fast(0, false), parsed(0, false);
        for (Table* t : {&fast, &parsed}) {
          if (held) t->db.SetCellParsed(0, 2, held, 0);
          t->db.ClearMarks();
        }
        fast.db.SetCellsFromUtf8(0, 2, {std::string_view(value)}, cut);
        std::u16string text = plat::FromUtf8(value);
        if (cut)
          while (!text.empty() &&
                 (text.back() == u' ' || text.back() == u'\t' || text.back() == u'\r' || text.back() == u'\n'))
            text.pop_back();
        parsed.db.SetCellParsed(0, 2, text.c_str(), 0);
        EXPECT_EQ(fast.Text(2), parsed.Text(2));
        EXPECT_EQ(fast.db.GetCount(6), parsed.db.GetCount(6));
        uint32_t fastHandle, parsedHandle;
        std::memcpy(&fastHandle, fast.f->CellWordPtr(2), 4);
        std::memcpy(&parsedHandle, parsed.f->CellWordPtr(2), 4);
        EXPECT_EQ(fastHandle == 0, parsedHandle == 0);
        const OrvRecordBuffer* fastStore = fast.f->GetTextStore();
        const OrvRecordBuffer* parsedStore = parsed.f->GetTextStore();
        ASSERT_EQ(fastStore == nullptr, parsedStore == nullptr);
        if (fastStore) EXPECT_EQ(fastStore->GetUsed(), parsedStore->GetUsed());
      }
  // A store at its limit is compacted once, as for a text given whole.
  Table t(0, false);
  t.db.SetCellRaw(0, 1, u"first", 0);
  for (int i = 0; i < 20; ++i) t.db.SetCellRaw(0, 4, i % 2 ? u"garbage one" : u"garbage two", 0);
  t.db.SetCellRaw(0, 4, u"", 0);
  const uint32_t used = t.f->GetTextStore()->GetUsed();
  t.f->SetTextStoreLimit(used + 8);
  t.db.SetCellsFromUtf8(0, 2, {std::string_view("new text")}, true);
  EXPECT_EQ(t.Text(2), u"new text");
  EXPECT_LT(t.f->GetTextStore()->GetUsed(), used);
  t.f->SetTextStoreLimit(t.f->GetTextStore()->GetUsed() + 4);
  t.db.SetCellsFromUtf8(0, 3, {std::nullopt, std::string_view("far longer than the limit allows")}, true);
  EXPECT_EQ(t.Text(3), u"");
  EXPECT_EQ(t.Text(4), u"");
  EXPECT_EQ(t.Text(1), u"first");
}

TEST(OrvDbSetters, RefusedTextRebuildsTheStoreOnceThenAnswersMinusOne) {
  Table t(0, false);
  t.db.SetCellRaw(0, -3, u"special", 0);
  t.db.SetCellRaw(0, 1, u"first", 0);
  for (int i = 0; i < 20; ++i) t.db.SetCellRaw(0, 4, i % 2 ? u"garbage one" : u"garbage two", 0);
  t.db.SetCellRaw(0, 4, u"", 0);
  uint32_t before = t.f->GetTextStore()->GetUsed();
  t.f->SetTextStoreLimit(before + 8);
  // Refused at first; the rebuild drops the 20 replaced texts and the text fits.
  EXPECT_EQ(t.db.SetCellRaw(0, 2, u"new text", 0), 1);
  EXPECT_EQ(t.Text(2), u"new text");
  EXPECT_LT(t.f->GetTextStore()->GetUsed(), before);
  t.f->SetTextStoreLimit(t.f->GetTextStore()->GetUsed() + 4);
  EXPECT_EQ(t.db.SetCellRaw(0, 3, u"far longer than the limit allows", 0), -1);
  EXPECT_EQ(t.Text(3), u"");
  // The rebuild keeps every text a cell holds, the special rows included.
  EXPECT_EQ(t.Text(-3), u"special");
  EXPECT_EQ(t.Text(1), u"first");
}

TEST(OrvDbSetters, StructuredTexts) {
  Table circle(17);
  EXPECT_EQ(circle.db.SetCellParsed(0, 1, u"1,2,3,4,5,6,7,8", 1), 0);  // 8 tokens
  EXPECT_EQ(circle.undo.pushes, 0);
  EXPECT_EQ(circle.f->ValueTextStr(circle.f->CellPtr(1)), u"");
  const char16_t* full = u"1,2,3,4.500,5,6,7,8,9.25,10, 11,12,13,14,15,16,17.50,18";
  EXPECT_EQ(circle.db.SetCellParsed(0, 1, full, 1), 1);
  EXPECT_EQ(circle.f->ValueTextStr(circle.f->CellPtr(1)), full);

  Table arrow(18);
  const char16_t* arrowText = u"1,2,3.00,4,5.00,6.000,7,8,9.00,10,11.00,12.000,13,14,15.00,16,17.00,18.000,19,20,21";
  EXPECT_EQ(arrow.db.SetCellParsed(0, 1, u"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17", 0), 0);
  EXPECT_EQ(arrow.db.SetCellParsed(0, 1, arrowText, 0), 1);
  EXPECT_EQ(arrow.f->ValueTextStr(arrow.f->CellPtr(1)), arrowText);

  Table size(13);
  EXPECT_EQ(size.db.SetCellParsed(0, 1, u"H3.5 W2.25 P0.125", 1), 1);
  EXPECT_EQ(size.f->ValueTextStr(size.f->CellPtr(1)), u"3.50000:2.25000:0.12500:0");
  EXPECT_EQ(size.db.SetCellParsed(0, 1, u"H3.5", 1), 0);
  EXPECT_EQ(size.undo.drops, 1);
  EXPECT_EQ(size.I32(1), 0);  // the parser leaves the record cleared

  Table scale(24);
  EXPECT_EQ(scale.db.SetCellParsed(0, 1, u"1,25000,500", 0), 1);
  EXPECT_EQ(scale.f->ValueTextStr(scale.f->CellPtr(1)), u"1,25000.00,500.00");
}

TEST(OrvDbSetters, RangeAndRefusedTypes) {
  Table t(1);
  EXPECT_EQ(t.db.SetCellParsed(0, -16, u"5", 0), 1);
  EXPECT_EQ(t.I32(-16), 5);
  EXPECT_EQ(t.db.SetCellParsed(0, -17, u"5", 0), 0);
  EXPECT_EQ(t.db.SetCellParsed(0, t.db.GetCapacity(), u"5", 0), 0);
  EXPECT_EQ(t.db.SetCellParsed(1, 1, u"5", 0), 0);
  EXPECT_EQ(t.db.SetCellParsed(0, 1, nullptr, 0), 0);
  // Beyond the record count but inside the capacity is accepted.
  EXPECT_EQ(t.db.SetCellParsed(0, 200, u"5", 0), 1);

  Table calc(4);
  calc.f->CalcMode = 1;  // value size 0 now
  EXPECT_EQ(calc.db.SetCellParsed(0, 1, u"5", 0), 0);
  EXPECT_EQ(calc.db.SetCellDouble(0, 1, 5), 0);
  Table note(27);
  EXPECT_EQ(note.db.SetCellParsed(0, 1, u"5", 0), 0);
}

TEST(OrvDbSetters, UnionMembersTakeTheValue) {
  Table t(1);
  FakeLayer layer;
  layer.members = {2, 5, 7};
  OrvBase owner;
  t.db.SetOwnerLayer(&owner, 4);
  t.db.SetLayerLink(&layer);
  EXPECT_EQ(t.db.SetCellParsed(0, 5, u"9", 4096 | 1), 1);
  EXPECT_EQ(t.I32(2), 9);
  EXPECT_EQ(t.I32(5), 9);
  EXPECT_EQ(t.I32(7), 9);
  EXPECT_EQ(t.undo.pushes, 3);
  EXPECT_EQ(t.db.SetCellParsed(0, 3, u"4", 4096), 1);  // not in a union: only itself
  EXPECT_EQ(t.I32(3), 4);
  EXPECT_EQ(t.I32(2), 9);
}

TEST(OrvDbSetters, NumericSetters) {
  Table text(0);
  EXPECT_EQ(text.db.SetCellDouble(0, 1, 1.5), 1);
  EXPECT_EQ(text.Text(1), u"1.5");
  EXPECT_EQ(text.db.SetCellDouble(0, 1, 1.5), 0);  // the result of SetCellRaw
  EXPECT_EQ(text.db.SetCellDouble(0, 1, 2.0 / 3), 1);
  EXPECT_EQ(text.Text(1), u"0.667");
  EXPECT_EQ(text.db.SetCellInt64(0, 1, -9000000000LL), 1);
  EXPECT_EQ(text.Text(1), u"-9000000000");

  Table numeric(9);
  numeric.f->Disp2 = 1;
  numeric.db.SetCellDouble(0, 1, 2.25);
  EXPECT_EQ(numeric.Text(1), u"2.3");

  Table integer(1);
  integer.db.SetCellDouble(0, 1, -2.5);
  EXPECT_EQ(integer.I32(1), -3);
  integer.db.SetCellInt64(0, 1, 0x100000005LL);
  EXPECT_EQ(integer.I32(1), 5);
  integer.f->SetNullFlag(1, 1);
  EXPECT_EQ(integer.db.SetCellInt(0, 1, 5), 1);
  EXPECT_EQ(integer.f->IsNull(1), 0);  // cleared whatever the outcome


  Table mask(14);
  EXPECT_EQ(mask.db.SetCellDouble(0, 1, 0), 0);
  EXPECT_EQ(mask.db.SetCellInt(0, 1, 0), 1);
  EXPECT_EQ(mask.db.SetCellInt64(0, 1, 0), 0);
  EXPECT_EQ(mask.db.SetCellInt64(0, 1, 3), 1);

  Table size(13);
  EXPECT_EQ(size.db.SetCellDouble(0, 1, 4.5), 1);
  EXPECT_EQ(size.I32(1), 40);
  EXPECT_EQ(size.db.SetCellInt(0, 1, 4), 0);

  Table colour(12);
  EXPECT_EQ(colour.db.SetCellInt(0, 1, 0), 1);  // no comparison: always stamped
  EXPECT_EQ(colour.db.GetCount(6), 1);

  Table decimal(8);
  EXPECT_EQ(decimal.db.SetCellDouble(0, 1, 0.1), 1);
  EXPECT_EQ(decimal.f->ValueTextStr(decimal.f->CellPtr(1)), u"0.1");
  EXPECT_EQ(decimal.db.SetCellInt(0, 1, -7), 1);
  EXPECT_EQ(decimal.f->ValueTextStr(decimal.f->CellPtr(1)), u"-7");

  Table blob(30);
  EXPECT_EQ(blob.db.SetCellDouble(0, 1, 1), 0);
}

TEST(OrvDbSetters, RawAndBlobCells) {
  Table t(4);
  double v = 2.5;
  EXPECT_EQ(t.db.SetCellRaw(0, 1, &v, 0), 1);
  EXPECT_EQ(t.db.SetCellRaw(0, 1, &v, 0), 0);
  t.f->SetNullFlag(1, 1);
  EXPECT_EQ(t.db.SetCellRaw(0, 1, &v, 0), 1);  // same bytes but the null flag was set
  EXPECT_EQ(t.f->IsNull(1), 0);
  EXPECT_EQ(t.db.SetCellRaw(0, 1, nullptr, 0), 0);

  Table b(30);
  uint8_t block[16] = {};
  uint32_t words[3] = {0x017E2FA7, 1, 4};
  std::memcpy(block, words, 12);
  block[12] = 9;
  EXPECT_EQ(b.db.SetCellRaw(0, 1, block, 1), 1);
  uint32_t length = 0;
  b.f->CellPtr(1, &length);
  EXPECT_EQ(length, 16u);
  EXPECT_EQ(b.db.SetCellRaw(0, 1, block, 1), 1);  // a blob always counts as changed
  EXPECT_EQ(b.db.SetCellBlob(0, 1, block, 16, 1), 0);
  block[13] = 1;
  EXPECT_EQ(b.db.SetCellBlob(0, 1, block, 16, 1), 1);
  EXPECT_EQ(b.undo.pushes, 3);
  EXPECT_EQ(b.db.SetCellRaw(0, 1, u"not a block", 0), 1);
  b.f->CellPtr(1, &length);
  EXPECT_EQ(length, 0u);

  Table code(30);
  code.f->DbLinkStatus = 1;  // a code-list field keeps an integer key
  EXPECT_EQ(code.db.SetCellBlob(0, 1, block, 16, 0), 0);
  Table notBlob(1);
  EXPECT_EQ(notBlob.db.SetCellBlob(0, 1, block, 16, 0), 0);
}

// A package goes into a cell as its block and total length; no package
// empties the cell.
TEST(OrvDbSetters, APackageIsStoredWholeAndNoPackageEmptiesTheCell) {
  Table b(30);
  std::vector<uint8_t> bytes(24, 7);
  const uint32_t words[3] = {0x017E2FA7, 1, 12};  // the length after the 12-byte head
  std::memcpy(bytes.data(), words, sizeof words);
  OrvBlobPack package;
  package.Attach(bytes.data(), 0, bytes.size());
  EXPECT_EQ(b.db.SetCellBlobValue(0, 1, &package, 0), 1);
  uint32_t length = 0;
  const void* cell = b.f->CellPtr(1, &length);
  ASSERT_EQ(length, 24u);
  EXPECT_EQ(std::memcmp(cell, bytes.data(), 24), 0);
  EXPECT_EQ(b.db.SetCellBlobValue(0, 1, &package, 0), 0);  // the same bytes again
  EXPECT_EQ(b.db.SetCellBlobValue(0, 1, nullptr, 0), 1);
  b.f->CellPtr(1, &length);
  EXPECT_EQ(length, 0u);
  Table notBlob(1);
  EXPECT_EQ(notBlob.db.SetCellBlobValue(0, 1, &package, 0), 0);
  // A head claiming more than the package holds: nothing is read or stored.
  const uint32_t claim = 4096;
  std::memcpy(bytes.data() + 8, &claim, 4);
  EXPECT_EQ(b.db.SetCellBlobValue(0, 1, &package, 0), 0);
  b.f->CellPtr(1, &length);
  EXPECT_EQ(length, 0u);
}
