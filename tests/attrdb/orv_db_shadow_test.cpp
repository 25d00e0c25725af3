// Shadow tables: a table file read one record at a time into row 0.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "platform/plat_mem_file.h"
#include "../support/test_scratch.h"

namespace {

// Saves the table into a memory file and returns the bytes. The length sizes the string before the
// file is rewound, since reading has to start at the first byte rather than where the save
// stopped. A failed save marks the test as failed but still returns whatever was written.
std::string Image(OrvDb& db) {
  CMemFile file;
  EXPECT_EQ(db.SaveBinary(&file, nullptr, nullptr), 1);
  std::string bytes(file.GetLength(), '\0');
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

}  // namespace

TEST(OrvDbShadow, RecordsAreReadIntoRowZeroOnDemand) {
  TestScratch scratch;
  OrvDb source;
  source.SetTitle(u"影");
  source.AddFieldNamed(1, u"id", 0, 16);
  source.AddFieldNamed(0, u"name", 0, 16);
  auto* height = new OrvDbField(4);
  height->fieldFlags = 1;  // null flags
  // Six UTF-16 units make 12 bytes, so the terminator is not copied and the rest of Name has to be
  // zero already.
  std::memcpy(height->Name, u"height", 12);
  source.AttachField(height);
  source.AppendRecords(3, -99);
  for (int r = 1; r <= 3; ++r) {
    source.SetCellInt(0, r, 10 * r);
    // The text grows with the record number (record 3 holds three x), so a read that lands on the
    // wrong record shows up in the text.
    source.SetCellParsed(1, r, (u"点" + std::u16string(r, u'x')).c_str(), 0);
    source.SetCellDouble(2, r, r + 0.5);
  }
  // Replaces the 2.5 stored by the loop; the field keeps null flags, so the empty text marks this
  // cell null.
  source.SetCellParsed(2, 2, u"", 0);  // null
  const std::string path = scratch.Write("shadow.ndv", Image(source));

  OrvDb shadow;
  // Starts at a value that is neither 0 nor 102, so the checks below prove that the open wrote it.
  int code = -1;
  ASSERT_EQ(shadow.OpenShadowFile(scratch.Wide("shadow.ndv").c_str(), &code), 1);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(shadow.IsShadowTable(), 1);
  EXPECT_EQ(shadow.GetTitle(), u"影");
  EXPECT_EQ(shadow.GetCount(0), 3);
  // No record is current after the open; the first cell read below brings one in.
  EXPECT_EQ(shadow.GetPagedRecord(), -9999);
  EXPECT_EQ(shadow.CellText(1, 3), u"点xxx");
  EXPECT_EQ(shadow.GetPagedRecord(), 3);
  // Record 3 is already current here, while the next read asks for record 1 and so replaces it.
  EXPECT_EQ(shadow.GetCellInt(0, 3, 1), 30);
  EXPECT_DOUBLE_EQ(shadow.GetCellDouble(2, 1, 1), 1.5);
  EXPECT_EQ(shadow.GetPagedRecord(), 1);
  EXPECT_EQ(shadow.CellText(1, 2), u"点xx");
  EXPECT_EQ(shadow.CellText(2, 2), u"");  // the null flag of record 2
  EXPECT_EQ(shadow.GetField(2)->IsNull(2), 1);
  EXPECT_EQ(shadow.LoadPagedRecord(2), 1);  // the current record reads nothing
  // One past the three records of the file.
  EXPECT_EQ(shadow.LoadPagedRecord(4), 0);
  OrvDbCellRef ref;
  EXPECT_EQ(shadow.LocateCell(1, 4, &ref, 1), 0);

  // Not a table file, another kind, a missing file.
  OrvDb other;
  const std::string junk = scratch.Write("junk.ndv", std::string(3000, 'j'));
  EXPECT_EQ(other.OpenShadowFile(scratch.Wide("junk.ndv").c_str(), &code), 0);
  EXPECT_EQ(code, 102);
  EXPECT_EQ(other.OpenShadowFile(scratch.Wide("none.ndv").c_str(), &code), 0);
  EXPECT_EQ(code, 102);
  EXPECT_EQ(other.IsShadowTable(), 0);
  // The first 600 bytes come from a valid image, so this open meets a good beginning that ends too
  // early.
  std::string truncated = Image(source).substr(0, 600);
  scratch.Write("short.ndv", truncated);
  EXPECT_EQ(other.OpenShadowFile(scratch.Wide("short.ndv").c_str(), &code), 0);
  EXPECT_EQ(other.IsShadowTable(), 0);
}

TEST(OrvDbShadow, TheOpenLeavesOutTheTrailingBlocksAndTheFurtherValueAndTakesAnyTitle) {
  TestScratch scratch;
  OrvDb source;
  source.SetTitle(u"影の表");
  source.AddFieldNamed(1, u"id", 0, 16);
  source.AppendRecords(2, -99);
  source.SetCellInt(0, 1, 5);
  source.SetCellInt(0, 2, 6);
  // The key holds 3 in its upper 32 bits and 4 in its lower ones, 0x300000004.
  source.keyPairs[(uint64_t(3) << 32) | 4] = 12;
  source.memoryBlock = {1, 2, 3};
  OrvDbRecordList list;
  list.name = u"kept";
  list.records = {1, 2};
  source.recordLists.lists.push_back(list);
  source.externalSource.first = 7;
  source.furtherValue = 9;
  source.byteOption = 4;
  source.SetAccessOptions(3);
  scratch.Write("trailing.ndv", Image(source));

  OrvDb shadow;
  // Set before the open, to show that the title is still taken from the file and the open
  // succeeds.
  shadow.SetParam(u"_@tmpdbsel@_", u"another title");
  int code = -1;
  ASSERT_EQ(shadow.OpenShadowFile(scratch.Wide("trailing.ndv").c_str(), &code), 1);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(shadow.GetTitle(), u"影の表");
  EXPECT_EQ(shadow.GetCount(0), 2);
  EXPECT_EQ(shadow.GetCellInt(0, 2, 1), 6);
  EXPECT_TRUE(shadow.keyPairs.empty());
  EXPECT_TRUE(shadow.memoryBlock.empty());
  EXPECT_EQ(shadow.recordLists.GetCount(), 0);
  EXPECT_EQ(shadow.externalSource.first, 0);
  EXPECT_TRUE(shadow.rowStatus.empty());
  EXPECT_EQ(shadow.furtherValue, 0);
  EXPECT_EQ(shadow.byteOption, 4) << "the header's byte option is taken";
  EXPECT_EQ(shadow.GetAccessOptions(), 3) << "the access block is read";

  // The same file loaded as a block has them all.
  OrvDb loaded;
  // Finding the values here proves that the save wrote them, so their absence above comes from the
  // shadow open.
  ASSERT_EQ(loaded.OpenFile(scratch.Wide("trailing.ndv"), &code, nullptr), 1);
  EXPECT_EQ(loaded.keyPairs.size(), 1u);
  EXPECT_EQ(loaded.memoryBlock.size(), 3u);
  EXPECT_EQ(loaded.recordLists.GetCount(), 1);
  EXPECT_EQ(loaded.externalSource.first, 7);
  EXPECT_EQ(loaded.furtherValue, 9);
}
