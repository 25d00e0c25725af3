// Value sets: one record's cells packed into a block (tag 6221, total,
// record, entry count, then index, length and bytes per entry) and written
// back raw onto a record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "core/orv_le.h"

namespace {

using orv_le::GetI32;

// Fields: 0 text, 1 integer, 2 real, 3 blob.
struct Table {
  OrvDb db;
  Table() {
    db.AddFieldNamed(0, u"名前", 0, 16);
    db.AddFieldNamed(1, u"No", 0, 16);
    db.AddFieldNamed(4, u"Value", 0, 16);
    db.AddFieldNamed(30, u"Data", 0, 16);
    db.SetRecordCount(4);
    for (int r = 1; r <= 4; ++r) {
      db.SetCellParsed(0, r, (u"地点" + std::u16string(static_cast<size_t>(r), u'x')).c_str(), 0);
      db.SetCellInt(1, r, r * 10);
      db.SetCellDouble(2, r, r + 0.25);
      const uint8_t blob[3] = {9, 8, static_cast<uint8_t>(r)};
      db.SetCellBlob(3, r, blob, sizeof blob, 0);
    }
  }
};

struct Freed {
  uint8_t* set;
  ~Freed() { std::free(set); }
};

TEST(OrvDbValueSet, TheBlockHoldsEachListedFieldInListOrder) {
  Table t;
  Freed all{t.db.MakeValueSet(2, nullptr)};
  ASSERT_NE(all.set, nullptr);
  EXPECT_EQ(GetI32(all.set), 6221);
  EXPECT_EQ(GetI32(all.set + 8), 2);
  ASSERT_EQ(GetI32(all.set + 12), 4);
  // "地点xx" with its terminator: 5 units; the integer and real their widths.
  const int32_t lengths[4] = {10, 4, 8, t.db.GetField(3)->GetCellSize(2)};
  int32_t at = 16;
  for (int e = 0; e < 4; ++e) {
    EXPECT_EQ(GetI32(all.set + at), e);
    EXPECT_EQ(GetI32(all.set + at + 4), lengths[e]);
    at += 8 + lengths[e];
  }
  EXPECT_EQ(GetI32(all.set + 4), at);

  const std::vector<int> some{2, 0, 7};
  Freed listed{t.db.MakeValueSet(3, &some)};
  ASSERT_NE(listed.set, nullptr);
  ASSERT_EQ(GetI32(listed.set + 12), 2);  // field 7 does not exist
  EXPECT_EQ(GetI32(listed.set + 16), 2);
  EXPECT_EQ(GetI32(listed.set + 16 + 8 + 8), 0);

  EXPECT_EQ(t.db.MakeValueSet(-17, nullptr), nullptr);
  EXPECT_EQ(t.db.MakeValueSet(t.db.GetCapacity(), nullptr), nullptr);
  const std::vector<int> none{9};
  EXPECT_EQ(t.db.MakeValueSet(1, &none), nullptr);
}

TEST(OrvDbValueSet, ApplyingGivesTheRecordItsValuesBack) {
  Table t;
  Freed set{t.db.MakeValueSet(1, nullptr)};
  t.db.SetCellParsed(0, 1, u"変更", 0);
  t.db.SetCellInt(1, 1, 999);
  t.db.SetCellDouble(2, 1, -3);
  const uint8_t other[5] = {1, 1, 1, 1, 1};
  t.db.SetCellBlob(3, 1, other, sizeof other, 0);
  ASSERT_EQ(t.db.ApplyValueSet(1, set.set), 1);
  EXPECT_EQ(t.db.CellText(0, 1), u"地点x");
  EXPECT_EQ(t.db.GetCellInt(1, 1, 0), 10);
  EXPECT_DOUBLE_EQ(t.db.GetCellDouble(2, 1, 0), 1.25);
  Freed again{t.db.MakeValueSet(1, nullptr)};
  EXPECT_EQ(std::vector<uint8_t>(again.set, again.set + GetI32(again.set + 4)),
            std::vector<uint8_t>(set.set, set.set + GetI32(set.set + 4)));

  // Onto another record; a wrong tag, a null set or a record out of range apply nothing.
  ASSERT_EQ(t.db.ApplyValueSet(4, set.set), 1);
  EXPECT_EQ(t.db.GetCellInt(1, 4, 0), 10);
  EXPECT_EQ(t.db.ApplyValueSet(1, nullptr), 0);
  EXPECT_EQ(t.db.ApplyValueSet(-17, set.set), 0);
  std::vector<uint8_t> wrong(set.set, set.set + GetI32(set.set + 4));
  orv_le::PutI32(wrong.data(), 6222);
  EXPECT_EQ(t.db.ApplyValueSet(1, wrong.data()), 0);
}

TEST(OrvDbValueSet, AnEntryOfAMissingFieldIsPassedOverAndTheRestApplied) {
  Table t;
  const std::vector<int> fields{1, 2};
  Freed set{t.db.MakeValueSet(2, &fields)};
  orv_le::PutI32(set.set + 16, 40);  // the first entry now names no field
  t.db.SetCellInt(1, 2, 5);
  t.db.SetCellDouble(2, 2, 5);
  EXPECT_EQ(t.db.ApplyValueSet(2, set.set), 1);
  EXPECT_EQ(t.db.GetCellInt(1, 2, 0), 5);
  EXPECT_DOUBLE_EQ(t.db.GetCellDouble(2, 2, 0), 2.25);
}

}  // namespace
