// The batch forms against the record-by-record calls they stand for: two
// tables built alike, one changed by the batch, the other call by call,
// must then read alike in every cell, null flag and mark.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"

namespace {

constexpr int kRecords = 12;

OrvDbField* NullableField(OrvDb& db, int32_t type, const char16_t* name) {
  auto* f = new OrvDbField(type);
  f->fieldFlags = 1;
  std::memcpy(f->Name, name, std::char_traits<char16_t>::length(name) * 2);
  db.AttachField(f);
  return f;
}

// Fields: 0 text (empty in the default row), 1 integer with null flags,
// 2 real with null flags, 3 text with a default text, 4 integer without
// null flags. Row 0 is the default row; records 1 to 12 hold values, some
// equal to the default row's, some null.
void Build(OrvDb& db, const char16_t* defaultText, bool defaultIntNull) {
  db.AddFieldNamed(0, u"Name", 0, 16);
  NullableField(db, 1, u"Code");
  NullableField(db, 4, u"Height");
  db.AddFieldNamed(0, u"Note", 0, 16);
  db.AddFieldNamed(1, u"Kind", 0, 16);
  db.SetRecordCount(kRecords);
  db.SetCellInt(1, 0, 7);
  db.GetField(1)->SetNullFlag(0, defaultIntNull ? 1 : 0);
  db.SetCellDouble(2, 0, 2.5);
  db.SetCellParsed(3, 0, defaultText, 0);
  db.SetCellInt(4, 0, 3);
  for (int r = 1; r <= kRecords; ++r) {
    if (r % 3 != 0) db.SetCellParsed(0, r, (u"n" + std::u16string(1, char16_t(u'a' + r))).c_str(), 0);
    db.SetCellInt(1, r, r % 2 ? 7 : r);
    if (r % 4 == 0) db.GetField(1)->SetNullFlag(r, 1);
    db.SetCellDouble(2, r, r % 5 ? r * 0.5 : 2.5);
    if (r % 5 == 0) db.GetField(3)->SetNullFlag(r, 1);
    if (r % 2) db.SetCellParsed(3, r, defaultText, 0);
    db.SetCellInt(4, r, r % 3 ? 3 : r);
  }
  db.ClearMarks();
  for (int r = 2; r <= kRecords; r += 3) db.GetMarks()[r] = 2;
  db.GetMarks()[0] = 4;
  db.ClearModified();
}

void ExpectAlike(OrvDb& batch, OrvDb& single) {
  ASSERT_EQ(batch.GetFieldCount(), single.GetFieldCount());
  for (int f = 0; f < batch.GetFieldCount(); ++f)
    for (int r = 0; r <= kRecords; ++r) {
      SCOPED_TRACE("field " + std::to_string(f) + " record " + std::to_string(r));
      EXPECT_EQ(batch.CellText(f, r), single.CellText(f, r));
      EXPECT_EQ(batch.GetField(f)->IsNull(r), single.GetField(f)->IsNull(r));
    }
  for (int r = 0; r <= kRecords; ++r) EXPECT_EQ(batch.GetMarks()[r], single.GetMarks()[r]) << "mark of record " << r;
  EXPECT_EQ(batch.IsModified() != 0, single.IsModified() != 0);
}

// What a batch copy from another table stands for: SetCellRaw with each
// source cell, then the copy of its null flag where both fields keep them.
void CopyCallByCall(OrvDb& table, int field, const std::vector<int32_t>& rows, OrvDb& source, int sourceField,
                    const std::vector<int32_t>& from) {
  for (size_t k = 0; k < rows.size(); ++k) {
    table.SetCellRaw(field, rows[k], source.GetCellString(sourceField, from[k], 0, nullptr), 0);
    OrvDbField* to = table.GetField(field);
    OrvDbField* sf = source.GetField(sourceField);
    if (to->HasNullFlags() && sf->HasNullFlags()) to->SetNullFlag(rows[k], *sf->NullFlagsPtr(from[k]));
  }
}

}  // namespace

TEST(OrvDbRecordBatch, RowsTakeTheSourceRecordAsCopyRecordWithinGivesThem) {
  struct Case {
    const char16_t* defaultText;
    bool defaultIntNull;
    int32_t source;
    std::vector<int32_t> rows;
  };
  const Case cases[] = {
      {u"", false, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {u"既定", true, 0, {2, 5, 6, 11}},
      {u"既定", false, 4, {12, 1, 9}},  // from a record, rows out of order
      {u"", true, -1, {3, 7}},          // from a spare row
      {u"x", false, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("source " + std::to_string(c.source) + ", " + std::to_string(c.rows.size()) + " rows");
    OrvDb batch, single;
    Build(batch, c.defaultText, c.defaultIntNull);
    Build(single, c.defaultText, c.defaultIntNull);
    if (c.source < 0) {
      batch.SetCellParsed(3, c.source, u"spare", 0);
      single.SetCellParsed(3, c.source, u"spare", 0);
      batch.ClearModified();
      single.ClearModified();
    }
    ASSERT_EQ(batch.CopyRecordToRows(c.source, c.rows), 1);
    for (int32_t row : c.rows) ASSERT_EQ(single.CopyRecordWithin(row, c.source, 0), 1);
    ExpectAlike(batch, single);
  }
}

TEST(OrvDbRecordBatch, RowsOutOfRangeOrTheSourceItselfChangeNothing) {
  OrvDb batch, single;
  Build(batch, u"既定", false);
  Build(single, u"既定", false);
  EXPECT_EQ(batch.CopyRecordToRows(0, {1, batch.GetCapacity()}), 0);
  EXPECT_EQ(batch.CopyRecordToRows(2, {1, 2}), 0);
  EXPECT_EQ(batch.CopyRecordToRows(batch.GetCapacity(), {1}), 0);
  ExpectAlike(batch, single);
}

TEST(OrvDbRecordBatch, PlainCellsCopyAsSetCellRawWithTheNullFlags) {
  OrvDb source;
  Build(source, u"", true);
  for (int r = 1; r <= kRecords; ++r) {
    source.SetCellInt(1, r, r % 3 ? 7 : 100 + r);
    source.GetField(1)->SetNullFlag(r, r % 4 == 1 ? 1 : 0);
    source.SetCellDouble(2, r, r % 2 ? 2.5 : -r);
  }
  const std::vector<int32_t> rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::vector<int32_t> from = {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
  // Destination field, source field: nullable to nullable, nullable to a
  // field without flags, and the other way.
  const int pairs[][2] = {{1, 1}, {2, 2}, {4, 1}, {1, 4}};
  for (const auto& p : pairs) {
    SCOPED_TRACE("field " + std::to_string(p[0]) + " from " + std::to_string(p[1]));
    OrvDb batch, single;
    Build(batch, u"", false);
    Build(single, u"", false);
    ASSERT_EQ(batch.CopyPlainCellsFrom(p[0], rows, &source, p[1], from), 1);
    CopyCallByCall(single, p[0], rows, source, p[1], from);
    ExpectAlike(batch, single);
  }
}

TEST(OrvDbRecordBatch, CellsThatAreNotPlainOrOfAnotherWidthAreRefused) {
  OrvDb source, batch, single;
  Build(source, u"", false);
  Build(batch, u"", false);
  Build(single, u"", false);
  const std::vector<int32_t> rows = {1, 2}, from = {3, 4};
  EXPECT_EQ(batch.CopyPlainCellsFrom(0, rows, &source, 0, from), 0);  // texts
  EXPECT_EQ(batch.CopyPlainCellsFrom(1, rows, &source, 2, from), 0);  // 4 bytes from 8
  EXPECT_EQ(batch.CopyPlainCellsFrom(1, rows, &source, 1, {3}), 0);   // lists of unlike length
  EXPECT_EQ(batch.CopyPlainCellsFrom(1, {1, batch.GetCapacity()}, &source, 1, from), 0);
  ExpectAlike(batch, single);
}

// Build's table with field 5, a text with null flags: "m" and the record
// number in every other record, null in every third.
void BuildWithNullableText(OrvDb& db) {
  Build(db, u"既定", false);
  NullableField(db, 0, u"Memo");
  for (int r = 1; r <= kRecords; ++r) {
    if (r % 2) db.SetCellParsed(5, r, (u"m" + std::u16string(1, char16_t(u'a' + r))).c_str(), 0);
    db.GetField(5)->SetNullFlag(r, r % 3 == 0);
  }
  db.ClearMarks();
  db.ClearModified();
}

TEST(OrvDbRecordBatch, TextCellsCopyAsSetCellRawWithTheNullFlags) {
  OrvDb source;
  BuildWithNullableText(source);
  // Texts equal to the destination's (left untouched, unmarked), empty texts
  // over texts, texts over empty ones, and null flags both ways.
  for (int r = 1; r <= kRecords; ++r) {
    const std::u16string name = r % 4 == 0 ? u"" : r % 4 == 1 ? u"n" + std::u16string(1, char16_t(u'a' + r)) : u"道路" + std::u16string(1, char16_t(u'0' + r % 10));
    source.SetCellParsed(0, r, name.c_str(), 0);
    source.SetCellParsed(3, r, r % 3 ? u"既定" : u"", 0);
    source.GetField(3)->SetNullFlag(r, r % 2);
    source.GetField(5)->SetNullFlag(r, r % 4 == 1);
  }
  const std::vector<int32_t> rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::vector<int32_t> from = {1, 2, 3, 4, 5, 6, 12, 11, 10, 9, 8, 7};
  const int pairs[][2] = {{0, 0}, {3, 3}, {0, 3}, {3, 0}, {5, 5}, {5, 0}, {0, 5}};
  for (const auto& p : pairs) {
    SCOPED_TRACE("field " + std::to_string(p[0]) + " from " + std::to_string(p[1]));
    OrvDb batch, single;
    BuildWithNullableText(batch);
    BuildWithNullableText(single);
    ASSERT_TRUE(batch.GetField(5)->HasNullFlags());
    ASSERT_EQ(batch.CopyTextCellsFrom(p[0], rows, &source, p[1], from), 1);
    CopyCallByCall(single, p[0], rows, source, p[1], from);
    ExpectAlike(batch, single);
  }
  // Copying the same texts again changes nothing, as SetCellRaw would not.
  OrvDb again;
  Build(again, u"既定", false);
  ASSERT_EQ(again.CopyTextCellsFrom(0, rows, &source, 0, rows), 1);
  again.ClearModified();
  again.ClearMarks();
  ASSERT_EQ(again.CopyTextCellsFrom(0, rows, &source, 0, rows), 1);
  EXPECT_EQ(again.IsModified(), 0);
  for (int r = 0; r <= kRecords; ++r) EXPECT_EQ(again.GetMarks()[r], 0) << r;
}

TEST(OrvDbRecordBatch, TextCopiesFromOrToOtherCellsOrRowsOutOfRangeAreRefused) {
  OrvDb source, batch, single;
  Build(source, u"", false);
  Build(batch, u"", false);
  Build(single, u"", false);
  const std::vector<int32_t> rows = {1, 2}, from = {3, 5};
  EXPECT_EQ(batch.CopyTextCellsFrom(0, rows, &source, 1, from), 0);  // a text from an integer
  EXPECT_EQ(batch.CopyTextCellsFrom(1, rows, &source, 0, from), 0);  // an integer from a text
  EXPECT_EQ(batch.CopyTextCellsFrom(0, rows, &source, 0, {3}), 0);   // lists of unlike length
  EXPECT_EQ(batch.CopyTextCellsFrom(0, {1, batch.GetCapacity()}, &source, 0, from), 0);
  EXPECT_EQ(batch.CopyTextCellsFrom(0, rows, &source, 0, {3, source.GetCapacity()}), 0);
  EXPECT_EQ(batch.CopyTextCellsFrom(0, rows, nullptr, 0, from), 0);
  ExpectAlike(batch, single);
}
