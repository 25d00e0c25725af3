// Table copies, description reads and record compaction.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_dup_mode.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_file.h"

namespace {

// Fields name (text) and n (integer), records 1..count named "r<n>".
std::unique_ptr<OrvDb> Numbered(int32_t count) {
  auto table = std::make_unique<OrvDb>();
  table->SetTitle(u"numbered");
  table->AddFieldNamed(kOrvFieldString, u"name", 0, 1);
  table->AddFieldNamed(kOrvFieldInteger, u"n", 0, 1);
  table->SetRecordCount(count);
  for (int32_t r = 1; r <= count; ++r) {
    const std::string name = "r" + std::to_string(r);
    // The names are plain ASCII, so widening each char to a char16_t gives the right UTF-16 text.
    table->SetCellParsed(0, r, std::u16string(name.begin(), name.end()).c_str(), 0);
    // n is ten times the record number, so a copied cell shows which source record it came from:
    // 90 can only be record 9.
    table->SetCellInt(1, r, r * 10);
  }
  // Rows at and below 0 hold values too: row 0 gets 1000, row -15 gets 985 and row -16 gets 984.
  // Row -16 lies one past the range a structure copy takes, so the test can check that boundary.
  for (int32_t row = -16; row <= 0; ++row) table->SetCellInt(1, row, 1000 + row);
  return table;
}

TEST(OrvDbDup, AStructureCopyHasTheFieldsAndRowsMinus15To0AndNoRecords) {
  auto table = Numbered(100);
  // Clear the flag after filling the table, so that the last check sees only what Dup itself does
  // to the source.
  table->SetModified(0);
  // Dup returns a raw pointer that the caller owns, hence the unique_ptr around each call.
  std::unique_ptr<OrvDb> copy(OrvDb::Dup(table.get(), kDupStructure));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetFieldCount(), 2);
  EXPECT_EQ(std::u16string(copy->GetFieldName(0)), u"name");
  EXPECT_EQ(copy->GetCount(0), 0);
  for (int32_t row = -15; row <= 0; ++row) EXPECT_EQ(copy->GetCellInt(1, row, 1), 1000 + row) << row;
  // The source holds 984 here, so a 0 shows that the row was skipped.
  EXPECT_EQ(copy->GetCellInt(1, -16, 1), 0) << "row -16 is not copied";
  EXPECT_EQ(table->GetCount(0), 100);
  EXPECT_FALSE(table->IsModified()) << "the source is left as it was";
}

TEST(OrvDbDup, AFullCopyHasEveryRecordAndASelectedCopyTheSelectionInItsOrder) {
  auto table = Numbered(10);
  std::unique_ptr<OrvDb> full(OrvDb::Dup(table.get(), kDupFull));
  ASSERT_TRUE(full);
  ASSERT_EQ(full->GetCount(0), 10);
  EXPECT_EQ(full->CellText(0, 7), u"r7");
  // The order is deliberately not ascending, and 40 lies beyond the 10 records.
  for (int32_t record : {7, 3, 9, 40}) table->AddSelected(record, 0);
  std::unique_ptr<OrvDb> selected(OrvDb::Dup(table.get(), kDupSelected));
  ASSERT_TRUE(selected);
  ASSERT_EQ(selected->GetCount(0), 3) << "a record that does not exist is left out";
  EXPECT_EQ(selected->CellText(0, 1), u"r7");
  EXPECT_EQ(selected->CellText(0, 2), u"r3");
  // The third record of the copy is source record 9, whose n is 90.
  EXPECT_EQ(selected->GetCellInt(1, 3, 1), 90);
  // Record 40 is dropped from the copy only; the source's selection still lists it afterwards.
  std::vector<int32_t> kept;
  table->GetSelectionVector(&kept);
  EXPECT_EQ(kept, (std::vector<int32_t>{7, 3, 9, 40}));
  EXPECT_EQ(OrvDb::Dup(nullptr, kDupFull), nullptr);
}

TEST(OrvDbDup, MaterialisingTurnsACalculatedFieldIntoStoredValues) {
  auto table = Numbered(3);
  auto* twice = new OrvDbField(kOrvFieldInteger);
  twice->CalcMode = 3;
  twice->SetFieldCalc(u"[n]*2");
  table->AttachField(twice);
  // An attached field goes to the end, so it is field 2, after name and n.
  const int calc = table->GetFieldCount() - 1;
  table->SetFieldName(calc, u"twice");
  // A value size of 0 means nothing is stored per record. Checking it first makes the size above 0
  // in the copy proof of a conversion.
  ASSERT_EQ(table->GetField(calc)->GetValueSize(), 0) << "the field computes its values";
  // Record 2 has n = 20, so the formula gives 40.
  ASSERT_EQ(table->CellText(calc, 2), u"40");
  // kDupMaterialise is a flag added to a copy mode, not a mode of its own.
  std::unique_ptr<OrvDb> copy(OrvDb::Dup(table.get(), kDupFull | kDupMaterialise));
  ASSERT_TRUE(copy);
  EXPECT_GT(copy->GetField(calc)->GetValueSize(), 0);
  EXPECT_EQ(copy->GetField(calc)->CalcMode, 0);
  EXPECT_EQ(std::u16string(copy->GetFieldName(calc)), u"twice");
  EXPECT_EQ(copy->GetCellInt(calc, 2, 1), 40);
  EXPECT_EQ(copy->GetCellInt(calc, 3, 1), 60);
}

// A link field whose own integer value is the key of the table titled
// linkedTitle, showing its field "label" for the matching "code".
OrvDbField* OwnKeyLink(const char16_t* name, const char16_t* linkedTitle) {
  auto* f = new OrvDbField(kOrvFieldInteger);
  auto put = [](char16_t* to, const char16_t* text) {
    // Two bytes per character are copied, without the terminator, so the target array must already
    // be zero after the text and long enough for it.
    std::memcpy(to, text, std::char_traits<char16_t>::length(text) * 2);
  };
  put(f->Name, name);
  put(f->DbName, linkedTitle);
  put(f->KeyField, u"code");
  put(f->MapField, u"label");
  // Status 1 is a link not yet resolved. Attaching the field turns it into 2 when a table with the
  // title is found, and leaves it at 1 otherwise.
  f->DbLinkStatus = 1;
  f->DbLinkMode = 0;
  return f;
}

TEST(OrvDbDup, MaterialisingTurnsALinkFieldThatStoresItsKeyIntoTheLinkedTexts) {
  // The linked table gets its title and fields before the link fields are attached, because the
  // link finds it by title.
  OrvDb linked;
  linked.SetTitle(u"DupLinkedCodes");
  linked.AddFieldNamed(kOrvFieldInteger, u"code", 0, 1);
  linked.AddFieldNamed(kOrvFieldString, u"label", 0, 16);
  linked.SetRecordCount(2);
  linked.SetCellInt(0, 1, 7);
  linked.SetCellParsed(1, 1, u"seven", 0);
  linked.SetCellInt(0, 2, 8);
  linked.SetCellParsed(1, 2, u"eight", 0);

  auto table = Numbered(3);
  table->AttachField(OwnKeyLink(u"kind", u"DupLinkedCodes"));
  table->AttachField(OwnKeyLink(u"lost", u"DupNoSuchTable"));
  // Numbered makes fields 0 and 1, so the two attached fields are 2 and 3.
  const int kind = 2, lost = 3;
  ASSERT_EQ(table->GetField(kind)->DbLinkStatus, 2);
  ASSERT_EQ(table->GetField(lost)->DbLinkStatus, 1);
  ASSERT_GT(table->GetField(kind)->GetValueSize(), 0) << "the field stores its key";
  // Keys 7 and 8 have a linked record; 9 has none.
  const int32_t keys[] = {7, 8, 9};
  for (int32_t r = 1; r <= 3; ++r) {
    table->SetCellInt(kind, r, keys[r - 1]);
    table->SetCellInt(lost, r, keys[r - 1]);
  }

  std::unique_ptr<OrvDb> plain(OrvDb::Dup(table.get(), kDupFull));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->GetField(kind)->DbLinkStatus, 2) << "a copy that is not materialised keeps its links";

  std::unique_ptr<OrvDb> copy(OrvDb::Dup(table.get(), kDupFull | kDupMaterialise));
  ASSERT_TRUE(copy);
  struct Case {
    int field;
    int32_t record;
    const char16_t* text;
  };
  const Case cases[] = {
      {kind, 1, u"seven"}, {kind, 2, u"eight"}, {kind, 3, u"9"},  // no linked record: the key stands
      {lost, 1, u"7"},     {lost, 3, u"9"},                       // an unresolved link keeps its keys
  };
  for (int field : {kind, lost}) {
    EXPECT_EQ(copy->GetField(field)->DbLinkStatus, 0) << field;
    EXPECT_EQ(copy->GetFieldLinkStatus(field), 0) << field;
  }
  // The source field is an integer, which could not hold "seven", so the copy's field takes the
  // type of label.
  EXPECT_EQ(copy->GetField(kind)->Type, kOrvFieldString) << "the linked value field's definition";
  EXPECT_EQ(std::u16string(copy->GetFieldName(kind)), u"kind");
  for (const Case& c : cases) EXPECT_EQ(copy->CellText(c.field, c.record), c.text) << c.field << " " << c.record;
  EXPECT_EQ(table->GetField(kind)->DbLinkStatus, 2) << "the source keeps its link";
}

TEST(OrvDbReadInfo, ReadsTheFieldsWithoutTheRecords) {
  auto table = Numbered(5);
  TestScratch scratch;
  {
    // The inner block ends the file object's life before the same path is opened for reading.
    QyFile file(QyFile::kPlain);
    ASSERT_TRUE(file.Open(scratch.Wide("t.ndv"), CFile::modeCreate | CFile::modeReadWrite));
    ASSERT_EQ(table->SaveBinary(&file, nullptr, nullptr), 1);
  }
  OrvDb info;
  int code = 0;
  ASSERT_EQ(info.ReadInfoFromPath(scratch.Wide("t.ndv").c_str(), &code), 1);
  EXPECT_EQ(info.GetFieldCount(), 2);
  // Five records were saved, yet none are loaded.
  EXPECT_EQ(info.GetCount(0), 0);
  EXPECT_EQ(info.GetParamInt(u"@ReadInfo", 0), 1);
  // The table does not take on the path it was read from.
  EXPECT_EQ(info.GetPathName(), u"");
  OrvDb none;
  EXPECT_EQ(none.ReadInfoFromPath(scratch.Wide("none.ndv").c_str(), &code), 0);
  // A file that cannot be found answers 0 and reports its reason through the code argument.
  EXPECT_EQ(code, 100);
}

TEST(OrvDbCompact, KeepsTheMarkedRecordsInOrderWithTheirSelectionAndLists) {
  auto table = Numbered(3);
  table->SetSelection({3});
  OrvDbRecordList list;
  list.name = u"kept";
  list.records = {1, 2, 3};
  table->recordLists.lists.push_back(list);
  // The marks are indexed by record number, so slot 0 belongs to no record and three records need
  // four entries. Records 1 and 3 stay.
  const uint8_t keep[] = {0, 1, 0, 1};
  table->CompactRecords(keep, 3);
  ASSERT_EQ(table->GetCount(0), 2);
  EXPECT_EQ(table->CellText(0, 1), u"r1");
  EXPECT_EQ(table->CellText(0, 2), u"r3");
  // Row 3 held 30 before and now lies past the record count.
  EXPECT_EQ(table->GetCellInt(1, 3, 1), 0) << "the old third record's cells are zeroed";
  std::vector<int32_t> selection;
  table->GetSelectionVector(&selection);
  // Old record 3 is now record 2, and the selection follows it.
  EXPECT_EQ(selection, (std::vector<int32_t>{2}));
  // Record 2 drops out of the list and 3 is renumbered to 2, so {1, 2, 3} becomes {1, 2}.
  EXPECT_EQ(table->recordLists.lists[0].records, (std::vector<int32_t>{1, 2}));
}

}  // namespace
