/*
 * Saves tables into their binary block and loads them back, comparing both the values and the
 * bytes. Build and BuildGolden fill a table, Save turns it into bytes, and Load reads such bytes
 * into another table, whole, cut, altered or placed behind other data. Body strips the container
 * header, which holds the save time, so two saves can be compared. The layout tests follow the
 * table header: 100 bytes, then 64 directory entries of 24 bytes (count at 0, length at 8, offset
 * at 16), 1636 in all. Offsets count from the container's start. The golden tests compare with a
 * stored file, so a layout change shows even when saving and loading still agree.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_value_text.h"
#include "core/orv_block_header.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_progress.h"
#include "platform/plat_logfont.h"

namespace {

// Every field type with a stored value, plus a calculated field and type 27.
const int kTypes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 22, 23, 24, 25, 26, 30, 31, 32, 27};

// Makes one field for each type in kTypes plus a calculated one, then gives cells, parameters,
// attachments and header values distinct contents, so that a lost or swapped part shows after
// loading.
void Build(OrvDb& db) {
  db.SetTitle(u"調査地点");
  for (int type : kTypes) {
    auto* f = new OrvDbField(type);
    f->fieldFlags = (type % 2) ? 1 : 0;
    // The letter follows the type number, so type 1 is named "FB", the field the formula "[FB]*2"
    // refers to.
    std::u16string name = u"F" + std::u16string(1, char16_t(u'A' + type));
    // No terminator is copied, so this relies on Name starting out as zeros.
    std::memcpy(f->Name, name.data(), name.size() * 2);
    db.AttachField(f);
  }
  auto* calc = new OrvDbField(4);
  calc->CalcMode = 1;
  calc->SetFieldCalc(u"[FB]*2");
  db.AttachField(calc);
  db.SetRecordCount(5);
  for (int i = 0; i < db.GetFieldCount(); ++i) {
    OrvDbField* f = db.GetField(i);
    // Visits rows -16, -13, -10, -7, -4, -1, 2 and 5. Special rows and records both get values,
    // while rows between them stay empty, so columns mix filled and empty cells.
    for (int r = -16; r <= 5; r += 3) {
      switch (f->Type) {
        case 0: case 9: db.SetCellParsed(i, r, (u"テキスト" + std::u16string(r > 0 ? r : 1, u'x')).c_str(), 0); break;
        case 11: db.SetCellParsed(i, r, u"-16:0:0:0:400:0:0:0:128:0:0:0:0:Gothic:ff:1:2:3", 0); break;
        case 13: db.SetCellParsed(i, r, u"1.5 2.5 3.5 1", 0); break;
        case 17: db.SetCellParsed(i, r, u"1,2,3,4.5,5,6,7,8,9.25,10, 11,12,13,14,15,16,17.5,18", 0); break;
        case 18: db.SetCellParsed(i, r, u"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21", 0); break;
        case 22: case 26: db.SetCellParsed(i, r, u"1,2,3,4.5,0,5,6,7,8,9,10,11,12", 0); break;
        case 24: db.SetCellParsed(i, r, u"1,25000,500", 0); break;
        case 25: db.SetCellParsed(i, r, u"1;FontFace();2;1:2:3:4;TextBox();1,2,3;4.5;1;2", 0); break;
        case 30: case 31: {
          // Three header words and 8 bytes of data make the 20-byte block. Byte 12 is r + 20,
          // which runs from 4 to 25, so each row's block differs.
          uint8_t block[20] = {};
          uint32_t words[3] = {0x017E2FA7, 1, 8};
          std::memcpy(block, words, 12);
          block[12] = static_cast<uint8_t>(r + 20);
          db.SetCellRaw(i, r, block, 0);
          break;
        }
        case 12: db.SetCellParsed(i, r, u"10 20 30", 0); break;
        default: db.SetCellDouble(i, r, r * 1.25); break;
      }
    }
    // The loop above does not fill record 4, so the null flag falls on an empty cell.
    if (f->HasNullFlags()) f->SetNullFlag(4, 1);
  }
  db.SetCellParsed(0, 0, u"row 0", 0);
  db.SetSelection({2, 5});
  db.SetParam(u"@Code@Date@", u"When");
  db.SetMemo(u"メモ");
  // The key holds 3 in its high half and 4 in its low half, the pair FindKeyPairValue(3, 4) looks
  // up.
  db.keyPairs[(uint64_t(3) << 32) | 4] = 12;
  db.memoryBlock = {1, 2, 3};
  db.lockField = 3;
  db.dispMode = 2;
  db.byteOption = 7;
  db.furtherValue = 9;
  db.font->lfHeight = -13;
  db.fontFlags = 1;
}

// Returns the saved bytes, with `lead` bytes of filler before the container when asked for. A mask
// with bits cleared leaves parts of the table out.
std::vector<uint8_t> Save(OrvDb& db, uint32_t mask = 0xFFFFFFFF, size_t lead = 0) {
  QyMemFile file;
  std::vector<uint8_t> junk(lead, 0xEE);
  if (lead) file.Write(junk.data(), static_cast<unsigned>(lead));
  int code = 0;
  EXPECT_EQ(db.SaveBinary(&file, &code, nullptr, mask), 1);
  EXPECT_EQ(code, 0);
  // The length is read before Detach gives the buffer away. That buffer is then released with
  // free.
  size_t length = static_cast<size_t>(file.GetLength());
  uint8_t* bytes = file.Detach();
  std::vector<uint8_t> out(bytes, bytes + length);
  std::free(bytes);
  return out;
}

// The bytes after the container header (whose save time differs per save).
std::vector<uint8_t> Body(const std::vector<uint8_t>& image, size_t lead = 0) {
  // The file constructor takes a non-const pointer, hence the cast. The image is only read here.
  QyMemFile file(const_cast<uint8_t*>(image.data()), image.size(), 0, false);
  file.Seek(static_cast<int64_t>(lead), CFile::begin);
  OrvBlockHeader header;
  int code = 0;
  EXPECT_EQ(header.ReadFrom(&file, &code), 1);
  // The position after ReadFrom is the end of the container header, counted from the start of the
  // image, so the filler is dropped along with the header.
  return std::vector<uint8_t>(image.begin() + static_cast<long>(file.GetPosition()), image.end());
}

// Returns what LoadBinary returned. Tests that need the error code pass `code`; for the others it
// goes into a local.
int Load(OrvDb& db, const std::vector<uint8_t>& image, uint32_t mask = 0xFFFFFFFF, size_t lead = 0,
         int* code = nullptr) {
  QyMemFile file(const_cast<uint8_t*>(image.data()), image.size(), 0, false);
  file.Seek(static_cast<int64_t>(lead), CFile::begin);
  int local = 0;
  return db.LoadBinary(&file, code ? code : &local, nullptr, mask);
}

// Copies the bytes because a stored value may lie at an address not aligned for its type.
int32_t At32(const std::vector<uint8_t>& b, size_t o) {
  int32_t v;
  std::memcpy(&v, b.data() + o, 4);
  return v;
}
int64_t At64(const std::vector<uint8_t>& b, size_t o) {
  int64_t v;
  std::memcpy(&v, b.data() + o, 8);
  return v;
}

}  // namespace

// Loading must give back every row from -16 to 5 with its null flags, leave the table unmodified,
// and save again to the same bytes after the container header.
TEST(OrvDbBlock, EveryTypeRoundTripsByteForByte) {
  OrvDb db;
  Build(db);
  db.searchOptions.ResolveFieldNames(&db);  // as loading does: the search mode is chosen
  std::vector<uint8_t> image = Save(db);
  OrvDb back;
  ASSERT_EQ(Load(back, image), 1);
  EXPECT_FALSE(back.IsModified());
  EXPECT_EQ(back.GetTitle(), u"調査地点");
  ASSERT_EQ(back.GetFieldCount(), db.GetFieldCount());
  EXPECT_EQ(back.GetCount(0), 5);
  EXPECT_EQ(back.GetCount(4), 5);
  for (int i = 0; i < db.GetFieldCount(); ++i)
    for (int r = -16; r <= 5; ++r) {
      EXPECT_EQ(back.CellText(i, r), db.CellText(i, r)) << i << " " << r;
      EXPECT_EQ(back.GetField(i)->IsNull(r), db.GetField(i)->IsNull(r)) << i << " " << r;
    }
  std::vector<int32_t> selection;
  back.GetSelectionVector(&selection);
  EXPECT_EQ(selection, (std::vector<int32_t>{2, 5}));
  EXPECT_EQ(back.GetParam(u"@Code@Date@"), u"When");
  EXPECT_EQ(back.GetMemo(), u"メモ");
  int32_t v = 0;
  EXPECT_EQ(back.FindKeyPairValue(3, 4, &v), 1);
  EXPECT_EQ(v, 12);
  EXPECT_EQ(back.memoryBlock, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(back.lockField, 3);
  EXPECT_EQ(back.dispMode, 2);
  EXPECT_EQ(back.byteOption, 7);
  EXPECT_EQ(back.furtherValue, 9);
  EXPECT_EQ(back.font->lfHeight, -13);
  EXPECT_EQ(back.headerValue, 100);
  EXPECT_EQ(Body(Save(back)), Body(image));
}

// Follows the directory by hand for one integer field with null flags and one text field, two
// records in all.
TEST(OrvDbBlock, HeaderDirectoryAndColumnLayout) {
  OrvDb db;
  db.SetTitle(u"T");
  auto* f = new OrvDbField(1);
  f->fieldFlags = 1;
  db.AttachField(f);
  db.AddField(0, 0, 16);
  db.SetRecordCount(2);
  db.SetCellInt(0, 1, 0x11223344);
  db.SetCellInt(0, 2, 7);
  db.SetCellParsed(1, 2, u"ab", 0);
  // Stored as 0 to show below that loading turns it into 100.
  db.headerValue = 0;
  std::vector<uint8_t> image = Save(db);
  std::vector<uint8_t> body = Body(image);
  const size_t base = image.size() - body.size() - 0;  // offsets count from the container's start
  const size_t containerLength = image.size() - body.size();
  ASSERT_EQ(base, containerLength);
  EXPECT_EQ(At32(body, 0), 1636);
  auto entry = [&](int i, int field) { return At64(body, 100 + 24 * i + field); };
  auto count = [&](int i) { return At32(body, 100 + 24 * i); };
  EXPECT_EQ(count(0), 1);  // title units
  // The title block begins with its length in UTF-16 units, 1 for "T".
  EXPECT_EQ(At32(image, static_cast<size_t>(entry(0, 16))), 1);
  EXPECT_EQ(count(1), 2);
  EXPECT_EQ(count(2), 2);
  EXPECT_EQ(count(21), 2);
  EXPECT_EQ(count(3), 16);
  EXPECT_EQ(count(22), 2);  // the record count, not 16
  EXPECT_EQ(count(10), 1);
  EXPECT_EQ(entry(10, 8), 236);
  // Field sub-directory: count 1 per record; 3076 + 128 + 4160 bytes each.
  size_t sub = static_cast<size_t>(entry(1, 16));
  EXPECT_EQ(At32(image, sub), 1);
  // Sub-directory entries have the same shape as the main ones, so the length is at 8 and the
  // offset at 16. The field record they lead to starts with its own size, 3076.
  EXPECT_EQ(At64(image, sub + 8), 3076 + 128 + 4160);
  EXPECT_EQ(At32(image, static_cast<size_t>(At64(image, sub + 16))), 3076);
  // Column block: two int64 offsets, then the integer cells of records 0 to 2.
  size_t column = static_cast<size_t>(entry(2, 16));
  size_t first = static_cast<size_t>(At64(image, column));
  EXPECT_EQ(first, column + 16);
  // Cells take 4 bytes each from row 0 on, so record 1 is at 4 and record 2 at 8. Three cells fill
  // 12 bytes, and the text column follows directly.
  EXPECT_EQ(At32(image, first + 4), 0x11223344);
  EXPECT_EQ(At32(image, first + 8), 7);
  size_t texts = static_cast<size_t>(At64(image, column + 8));
  EXPECT_EQ(texts, first + 12);
  EXPECT_EQ(At32(image, texts), 64);  // the text pool's stored head
  // Null flags: the integer field keeps them, the text field does not.
  size_t nulls = static_cast<size_t>(entry(21, 16));
  // This block also begins with one offset per field, and 0 marks a field without null flags.
  EXPECT_NE(At64(image, nulls), 0);
  EXPECT_EQ(At64(image, nulls + 8), 0);
  OrvDb back;
  ASSERT_EQ(Load(back, image), 1);
  EXPECT_EQ(back.headerValue, 100);  // 0 or less reads as 100
  EXPECT_EQ(back.CellText(1, 2), u"ab");
}

// The container sits 1000 bytes into the file. Its body must still equal that of a table saved at
// position 0, which holds only while no stored offset depends on the place in the file.
TEST(OrvDbBlock, InsideALargerFileAndWithPartMasks) {
  OrvDb db;
  Build(db);
  db.searchOptions.ResolveFieldNames(&db);  // as loading does: the search mode is chosen
  std::vector<uint8_t> image = Save(db, 0xFFFFFFFF, 1000);
  OrvDb back;
  ASSERT_EQ(Load(back, image, 0xFFFFFFFF, 1000), 1);
  EXPECT_EQ(back.CellText(0, 5), db.CellText(0, 5));
  EXPECT_EQ(Body(Save(back)), Body(image, 1000));

  // With mask 0 the structure and row 0 are read but no records: GetCount(0) is 0, while
  // GetCount(4) still tells the stored 5.
  OrvDb header;
  ASSERT_EQ(Load(header, image, 0, 1000), 1);
  EXPECT_EQ(header.GetFieldCount(), db.GetFieldCount());
  EXPECT_EQ(header.GetCount(0), 0);
  EXPECT_EQ(header.GetCount(4), 5);
  EXPECT_EQ(header.CellText(0, 0), db.CellText(0, 0));  // cell 0 is read
  EXPECT_FALSE(header.CellText(0, 0).empty());
  EXPECT_EQ(header.CellText(0, -1), u"");               // special rows are not
  EXPECT_EQ(header.GetMemo(), u"");                      // attachments are not
  EXPECT_EQ(header.lockField, 3);

  // This mask clears bits 0x01, 0x02, 0x04 and 0x10 at save time, so the block has the fields but
  // neither records nor selection.
  std::vector<uint8_t> structure = Save(db, 0xFFFFFFE8);
  OrvDb empty;
  ASSERT_EQ(Load(empty, structure), 1);
  EXPECT_EQ(empty.GetCount(0), 0);
  EXPECT_EQ(empty.GetFieldCount(), db.GetFieldCount());
  std::vector<int32_t> selection;
  empty.GetSelectionVector(&selection);
  EXPECT_TRUE(selection.empty());

  // A table without records writes one cell per field.
  OrvDb none;
  none.AddField(1, 0, 16);
  none.SetCellInt(0, 0, 42);
  OrvDb noneBack;
  ASSERT_EQ(Load(noneBack, Save(none)), 1);
  EXPECT_EQ(noneBack.GetCount(0), 0);
  EXPECT_EQ(noneBack.GetCellInt(0, 0, 1), 42);
}

// The parameter names the title to look for. A table with another title returns 0 with code 0, so
// a skipped table can be told from a failed one. The first name is the real title plus one letter,
// so a matching beginning is not enough.
TEST(OrvDbBlock, SelectedTitleOnly) {
  OrvDb db;
  Build(db);
  std::vector<uint8_t> image = Save(db);
  OrvDb other;
  other.SetParam(u"_@tmpdbsel@_", u"調査地点X");
  int code = 0;
  EXPECT_EQ(Load(other, image, 0xFFFFFFFF, 0, &code), 0);
  EXPECT_EQ(code, 0);
  OrvDb same;
  same.SetParam(u"_@tmpdbsel@_", u"調査地点");
  EXPECT_EQ(Load(same, image), 1);
}

TEST(OrvDbBlock, BadInputGivesCodesAndNeverCrashes) {
  OrvDb db;
  Build(db);
  std::vector<uint8_t> image = Save(db);
  std::vector<uint8_t> body = Body(image);
  const size_t headerAt = image.size() - body.size();
  int code = 0;
  {
    std::vector<uint8_t> wrong = image;
    // The size word 1636 is 0x664. With 0x10 as its low byte it reads 0x610, or 1552.
    wrong[headerAt] = 0x10;  // table header size word
    OrvDb t;
    EXPECT_EQ(Load(t, wrong, 0xFFFFFFFF, 0, &code), 0);
    EXPECT_EQ(code, 1003);
  }
  {
    // The container header is complete, but only 100 of the table header's 1636 bytes follow it,
    // which gives 102 rather than 1003.
    std::vector<uint8_t> shortHeader(image.begin(), image.begin() + static_cast<long>(headerAt + 100));
    OrvDb t;
    EXPECT_EQ(Load(t, shortHeader, 0xFFFFFFFF, 0, &code), 0);
    EXPECT_EQ(code, 102);
  }
  {
    std::vector<uint8_t> notATable(300, 0);
    OrvDb t;
    // Reset, so that the code left by the block above cannot satisfy the check.
    code = 0;
    EXPECT_EQ(Load(t, notATable, 0xFFFFFFFF, 0, &code), 0);
    EXPECT_NE(code, 0);
  }
  {
    // The third field record with an impossible size word: the table is
    // damaged, and does not load with the fields before it only.
    std::vector<uint8_t> damaged = image;
    int64_t sub = At64(body, 100 + 24 * 1 + 16);
    // Entry 2 of the field sub-directory, 24 bytes per entry, with the record's offset at 16.
    int64_t third = At64(damaged, static_cast<size_t>(sub + 2 * 24 + 16));
    int32_t bad = 99999;
    std::memcpy(damaged.data() + third, &bad, 4);
    OrvDb t;
    EXPECT_EQ(Load(t, damaged, 0xFFFFFFFF, 0, &code), 0);
    EXPECT_EQ(code, 1003);
  }
  {
    // An unknown field type reads as a field of storage type 0 (here the
    // text field, whose column then still reads).
    std::vector<uint8_t> unknown = image;
    int64_t sub = At64(body, 100 + 24 * 1 + 16);
    int64_t first = At64(unknown, static_cast<size_t>(sub + 16));
    int32_t type = 77;
    // The type word is at byte 656 of the field record.
    std::memcpy(unknown.data() + first + 656, &type, 4);
    OrvDb t;
    EXPECT_EQ(Load(t, unknown), 1);
    EXPECT_EQ(t.GetField(0)->Type, 77);
    EXPECT_EQ(t.GetField(0)->GetStorageType(), 0);
    EXPECT_EQ(t.CellText(1, 5), db.CellText(1, 5));
  }
  // Every truncation of the image.
  for (size_t cut = 0; cut < image.size(); cut += 97) {
    // Cuts at 0, 97, 194 and so on. The results are not checked; each load just has to come back.
    std::vector<uint8_t> part(image.begin(), image.begin() + static_cast<long>(cut));
    OrvDb t;
    Load(t, part);
  }
}

TEST(OrvDbBlock, FuzzedImagesNeverCrash) {
  OrvDb db;
  Build(db);
  std::vector<uint8_t> image = Save(db);
  const size_t headerAt = image.size() - Body(image).size();
  // VELUNOR_FUZZ_ROUNDS and VELUNOR_FUZZ_SEED give longer runs by hand.
  const char* rounds = std::getenv("VELUNOR_FUZZ_ROUNDS");
  const char* seed = std::getenv("VELUNOR_FUZZ_SEED");
  // Without VELUNOR_FUZZ_SEED the seed is 12345, so an ordinary run changes the same bytes each
  // time and a failing round can be repeated.
  std::mt19937 random(seed ? static_cast<unsigned>(std::atoi(seed)) : 12345u);
  const int total = rounds ? std::atoi(rounds) : 600;
  for (int round = 0; round < total; ++round) {
    // Each round starts from the whole image, so damage does not pile up.
    std::vector<uint8_t> fuzzed = image;
    int flips = 1 + static_cast<int>(random() % 8);
    for (int k = 0; k < flips; ++k) {
      // Mostly inside the table header and directory, sometimes anywhere.
      size_t at = (random() % 4) ? headerAt + random() % (1636 + 64 * 24) : random() % fuzzed.size();
      // The range aimed at is 3172 bytes from the table header, which may reach past the end of
      // the image.
      if (at >= fuzzed.size()) continue;
      fuzzed[at] = static_cast<uint8_t>(random());
    }
    OrvDb t;
    int code = 0;
    Load(t, fuzzed, 0xFFFFFFFF, 0, &code);
    // Holds for refused loads too: damaged counts must not leave a record count that reaches
    // GetCount(3).
    EXPECT_LE(t.GetCount(0), t.GetCount(3) - 1);
  }
}

namespace {

// A small table of the main field types for the golden image.
void BuildGolden(OrvDb& db) {
  // Changing anything in this table changes the image, so the golden file and the text expected
  // from the Python script must then be renewed with it.
  db.SetTitle(u"地点");
  const int types[] = {0, 1, 3, 4, 5, 23, 9};
  const char16_t* names[] = {u"名称", u"番号", u"長番号", u"高さ", u"済", u"日時", u"数値"};
  for (int i = 0; i < 7; ++i) {
    auto* f = new OrvDbField(types[i]);
    // Only 番号 and 高さ get null flags, and the expected Python output shows `nulls=` for just these
    // two.
    f->fieldFlags = (i == 1 || i == 3) ? 1 : 0;
    std::memcpy(f->Name, names[i], std::char_traits<char16_t>::length(names[i]) * 2);
    db.AttachField(f);
  }
  auto* calc = new OrvDbField(4);
  calc->CalcMode = 1;
  calc->SetFieldCalc(u"[高さ]*2");
  std::memcpy(calc->Name, u"倍", 2);
  db.AttachField(calc);
  db.SetRecordCount(3);
  db.SetCellParsed(0, 1, u"電柱", 0);
  db.SetCellParsed(0, 3, u"街灯A", 0);
  db.SetCellParsed(1, 1, u"12", 0);
  db.SetCellParsed(1, 2, u"", 0);  // null
  db.SetCellParsed(1, 3, u"-7", 0);
  // Too large for 32 bits, so a narrowed cell would show.
  db.SetCellInt64(2, 2, 9000000000LL);
  db.SetCellDouble(3, 1, 12.25);
  db.SetCellParsed(3, 3, u"", 0);  // null
  db.SetCellParsed(4, 2, u"yes", 0);
  db.SetCellDouble(5, 1, 45418.5);
  // The type 9 field gives back its text as entered, with the leading and trailing zeros.
  db.SetCellParsed(6, 2, u"003.50", 0);
  db.searchOptions.title = u"検索<1>";
  // Condition 1 counts from zero and is printed as SKEY 2. ResolveFieldNames below finds 名称 as
  // field 0, while the first condition has no name and stays at -1.
  db.searchOptions.conditions[1].FieldName = u"名称";
  db.searchOptions.conditions[1].Key = u"電\"柱";
  db.searchOptions.ResolveFieldNames(&db);
  OrvDbRecordList list;
  list.name = u"候補";
  list.records = {1, 3};
  db.recordLists.lists.push_back(list);
}

std::string GoldenPath() { return std::string(VELUNOR_TEST_DATA_DIR) + "/golden_table.ndv"; }

}  // namespace

TEST(OrvDbBlockGolden, RoundTripsAgainstTheGoldenImage) {
  OrvDb db;
  BuildGolden(db);
  std::vector<uint8_t> image = Save(db);
  // With the variable set, the golden file is replaced by this run's image before the comparison,
  // so such a run only renews the file and cannot show a layout change.
  if (std::getenv("VELUNOR_WRITE_GOLDEN")) {
    FILE* out = std::fopen(GoldenPath().c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(image.data(), 1, image.size(), out);
    std::fclose(out);
  }
  FILE* in = std::fopen(GoldenPath().c_str(), "rb");
  ASSERT_NE(in, nullptr);
  std::vector<uint8_t> golden;
  uint8_t buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) golden.insert(golden.end(), buffer, buffer + got);
  std::fclose(in);
  // The container header differs from save to save, so only the bodies are compared.
  EXPECT_EQ(Body(image), Body(golden));
  OrvDb back;
  ASSERT_EQ(Load(back, golden), 1);
  EXPECT_EQ(back.CellText(0, 3), u"街灯A");
  EXPECT_EQ(back.GetField(1)->IsNull(2), 1);
  EXPECT_EQ(Body(Save(back)), Body(golden));
  // Inside a larger file, after 333 bytes of something else.
  std::vector<uint8_t> larger(333, 0x5A);
  // With the odd lead of 333 bytes, values aligned inside the block no longer are inside the file.
  larger.insert(larger.end(), golden.begin(), golden.end());
  OrvDb inside;
  ASSERT_EQ(Load(inside, larger, 0xFFFFFFFF, 333), 1);
  EXPECT_EQ(Body(Save(inside)), Body(golden));
}

// Reads the golden file with a separate script, so a mistake shared by the writer and the reader
// here would still show.
TEST(OrvDbBlockGolden, DecodedFromThePublishedLayoutByPython) {
  if (std::system("python3 --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  std::string script = std::string(VELUNOR_SOURCE_DIR) + "/tests/attrdb/check_table_block.py";
  std::string command = "python3 '" + script + "' '" + GoldenPath() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  // Nonzero means the script failed, and its output is then printed with the failure.
  ASSERT_EQ(pclose(pipe), 0) << output;
  // Cells are listed from row 0, so 番号 shows 0, 12, 0 and -7 for rows 0 to 3. Its `nulls=0010`
  // marks row 2, which tells a null from a stored 0. The calculated field has no cells to show.
  EXPECT_EQ(output,
            "title 地点\n"
            "records 3\n"
            "field 名称 type=0: |電柱||街灯A\n"
            "field 番号 type=1 nulls=0010: 0|12|0|-7\n"
            "field 長番号 type=3: 0|0|9000000000|0\n"
            "field 高さ type=4 nulls=0001: 0|12.25|0|0\n"
            "field 済 type=5: 0|0|1|0\n"
            "field 日時 type=23: 0|45418.5|0|0\n"
            "field 数値 type=9: ||003.50|\n"
            "field 倍 type=4: (calculated)\n"
            "search title=検索<1> mode=0\n"
            "  SKEY 1 KeyCheck=1 Field=-1 FieldName= Key=\n"
            "  SKEY 2 KeyCheck=0 Field=0 FieldName=名称 Key=電\"柱\n"
            "list 候補: 1 3\n");
}

// Covers a DAO link that is switched off, which keeps both its definition and the table's own
// records, and an active ADO link, whose table stores no records and has to fetch them when
// loaded.
TEST(OrvDbBlock, LinkRecordsRowStatusAndExternalRecord) {
  OrvDb db;
  db.AddField(1, 0, 16);
  db.SetRecordCount(2);
  db.SetCellInt(0, 1, 5);
  OrvDaoLink dao;
  dao.Mode = 1;
  dao.Title = u"台帳";
  dao.Path = u"C:\\data\\book.mdb";
  dao.Connect = u";PWD=secret";
  dao.SQL = u"SELECT * FROM t";
  dao.TableName = u"t";
  db.SetDaoLink(dao, 0, 1);  // kept while switched off
  db.rowStatus.resize(2);
  db.rowStatus[1].bytes[0] = 1;
  db.rowStatusValid = true;
  db.searchOptions.ResolveFieldNames(&db);  // as loading does: the search mode is chosen
  std::vector<uint8_t> image = Save(db);
  // The scrambled connection text does not appear in the clear.
  std::u16string secret = u"secret";
  // The bytes of the text in UTF-16, the form in which it would appear if it were stored
  // unchanged.
  std::string needle(reinterpret_cast<const char*>(secret.data()), secret.size() * 2);
  EXPECT_EQ(std::string(image.begin(), image.end()).find(needle), std::string::npos);
  OrvDb back;
  ASSERT_EQ(Load(back, image), 1);
  EXPECT_EQ(back.GetDaoLink().Title, u"台帳");
  EXPECT_EQ(back.GetDaoLink().Connect, u";PWD=secret");
  EXPECT_EQ(back.GetDaoLink().Mode, 1);
  EXPECT_EQ(back.IsDaoLinked(), 0);
  EXPECT_EQ(back.HasDaoLinkDef(), 1);
  EXPECT_EQ(back.GetCount(0), 2);  // the records stay while the link is off
  ASSERT_EQ(back.rowStatus.size(), 2u);
  EXPECT_EQ(back.rowStatus[1].bytes[0], 1);
  EXPECT_TRUE(back.rowStatusValid);
  EXPECT_EQ(Body(Save(back)), Body(image));

  OrvDb ado;
  ado.AddField(1, 0, 16);
  ado.SetRecordCount(3);
  OrvAdoLink link;
  link.Mode = 2;
  link.Connect = u"Driver={PostgreSQL};Server=s";  // no bulk update on save
  link.User = u"u";
  link.Password = u"p";
  link.TableName = u"points";
  link.Options = 3;
  ado.SetAdoLink(link, 1, 1);
  ado.externalSource.first = 7;
  // Needs more than 32 bits, so a narrowed value would be noticed.
  ado.externalSource.valueA = 1LL << 40;
  std::vector<uint8_t> linked = Save(ado);
  OrvDb linkedBack;
  int code = 0;
  // A link by SQL text is never run: the link is reported unavailable.
  EXPECT_EQ(Load(linkedBack, linked, 0xFFFFFFFF, 0, &code), 0);
  EXPECT_EQ(code, 1012);
  EXPECT_EQ(linkedBack.GetCount(4), 0);  // a linked table stores no records
  // The link and the external source are read before the load fails, so a table whose link is
  // unavailable keeps its settings.
  EXPECT_EQ(linkedBack.GetAdoLink().Options, 3);
  EXPECT_EQ(linkedBack.GetAdoLink().Password, u"p");
  EXPECT_EQ(linkedBack.externalSource.first, 7);
  EXPECT_EQ(linkedBack.externalSource.valueA, 1LL << 40);
  EXPECT_FALSE(linkedBack.rowStatusValid);
  OrvDb structure;
  EXPECT_EQ(Load(structure, linked, 0xFFFFFFFE, 0, &code), 1);  // no records asked: no connection
  EXPECT_EQ(structure.IsAdoLinked(), 1);
}

// Row 2 of the linked field points to 17. The other field has no link and must come back with an
// empty index.
TEST(OrvDbBlock, LinkIndexColumns) {
  OrvDb db;
  db.AddField(1, 0, 16);
  db.AddField(1, 0, 16);
  db.SetRecordCount(3);
  OrvDbField* linked = db.GetField(1);
  linked->DbLinkStatus = 1;
  // Sized to the table's capacity, not its record count, so each row the table can hold has an
  // entry.
  linked->linkIndex.assign(db.GetCapacity(), 0);
  linked->linkIndex[2] = 17;
  db.searchOptions.ResolveFieldNames(&db);  // as loading does: the search mode is chosen
  std::vector<uint8_t> image = Save(db);
  OrvDb back;
  ASSERT_EQ(Load(back, image), 1);
  // Row 0 and the three records make at least four entries.
  ASSERT_GE(back.GetField(1)->linkIndex.size(), 4u);
  EXPECT_EQ(back.GetField(1)->linkIndex[2], 17);
  EXPECT_TRUE(back.GetField(0)->linkIndex.empty());
  OrvDb without;
  ASSERT_EQ(Load(without, image, 0xFFFFFFFB), 1);  // bit 0x04 clear: not read
  EXPECT_TRUE(without.GetField(1)->linkIndex.empty());
  EXPECT_EQ(Body(Save(back)), Body(image));
}

// Builds an image by hand: the start of a saved one up to the first cell, then two 480-byte
// records for row 0 and record 1. The reader must expand them into the larger cells used in
// memory.
TEST(OrvDbBlock, CompactCircleRecordsAreRead) {
  OrvDb db;
  db.AddField(17, 0, 16);
  db.SetRecordCount(1);
  std::vector<uint8_t> image = Save(db);  // every cell empty: first words 0
  // Replace the column of 2 raw cells by 2 compact records; the rest of the
  // image moves, so only the column block and what follows it are rebuilt
  // through a fresh table read of the compact form.
  std::vector<uint8_t> body = Body(image);
  const size_t base = image.size() - body.size();
  int64_t column = At64(body, 100 + 24 * 2 + 16);
  int64_t cellsAt = At64(image, static_cast<size_t>(column));
  std::vector<uint8_t> compact(image.begin(), image.begin() + static_cast<long>(cellsAt));
  uint8_t record[480] = {};
  int32_t size = 480, value = 6;
  double number = 2.5;
  std::memcpy(record, &size, 4);
  std::memcpy(record + 452, &number, 8);
  std::memcpy(record + 460, &value, 4);
  for (int i = 0; i < 2; ++i) compact.insert(compact.end(), record, record + 480);
  // Null-flag block directly after, with the field's zero offset, keeps the
  // directory valid only when its entry is cleared.
  int64_t zero = 0;
  std::memcpy(compact.data() + base + 100 + 24 * 21, &zero, 8);
  std::memcpy(compact.data() + base + 100 + 24 * 21 + 16, &zero, 8);
  // The blocks after the column were cut off with the rest of the image, so the entries pointing
  // to them are cleared.
  for (int e = 3; e < 64; ++e) std::memset(compact.data() + base + 100 + 24 * e, 0, 24);
  // One 8-byte offset and two records of 480 bytes, 968 in all.
  int64_t columnLength = 8 + 2 * 480;
  std::memcpy(compact.data() + base + 100 + 24 * 2 + 8, &columnLength, 8);
  OrvDb back;
  ASSERT_EQ(Load(back, compact, 0x01), 1);
  const uint8_t* cell = back.GetField(0)->CellWordPtr(1);
  int32_t word;
  std::memcpy(&word, cell, 4);
  // The size word grows from 480 to 1528, and the number moves from byte 452 of the record to byte
  // 1500 of the cell.
  EXPECT_EQ(word, 1528);
  double read;
  std::memcpy(&read, cell + 1500, 8);
  EXPECT_EQ(read, 2.5);
  EXPECT_EQ(back.CellDisplayText(0, 1), u"サークル表示型:  2.50 (6)");
}

TEST(OrvDbBlock, CircleCellsAreWrittenAsCompactRecords) {
  OrvDb db;
  db.AddField(17, 0, 16);
  db.SetRecordCount(1);
  // Written with the decimals that CellText prints, so the text read back can be compared as it
  // stands.
  const char16_t* text = u"1,2,3,4.500,5,6,7,8,9.25,10, 11,12,13,14,15,16,17.50,18";
  db.SetCellParsed(0, 1, text, 0);
  db.searchOptions.ResolveFieldNames(&db);  // as loading does: the search mode is chosen
  std::vector<uint8_t> image = Save(db);
  std::vector<uint8_t> body = Body(image);
  EXPECT_EQ(At64(body, 100 + 24 * 2 + 8), 8 + 2 * 480);  // offsets, then two 480-byte records
  const int64_t cellsAt = At64(image, static_cast<size_t>(At64(body, 100 + 24 * 2 + 16)));
  int32_t first = 0, second = 0;
  std::memcpy(&first, image.data() + cellsAt, 4);
  std::memcpy(&second, image.data() + cellsAt + 480, 4);
  EXPECT_EQ(first, 0);  // the empty template row
  EXPECT_EQ(second, 480);
  OrvDb back;
  ASSERT_EQ(Load(back, image), 1);
  EXPECT_EQ(back.CellText(0, 1), text);
  EXPECT_EQ(Body(Save(back)), Body(image));  // the container header holds the save time
}

// Only the last of 1100 records has a value, so the column starts with a long run of cells whose
// first word is 0. A reader judging the record form by the first cells would find nothing to go by
// here. The integer column behind it shows that reading goes on at the right place.
TEST(OrvDbBlock, CircleColumnsWithLeadingEmptyCellsKeepTheirValues) {
  OrvDb db;
  db.AddField(17, 0, 16);
  db.AddField(1, 0, 16);
  db.SetRecordCount(1100);
  const char16_t* text = u"1,2,3,4.500,5,6,7,8,9.25,10, 11,12,13,14,15,16,17.50,18";
  db.SetCellParsed(0, 1100, text, 0);
  db.SetCellInt(1, 1100, 3);
  OrvDb back;
  ASSERT_EQ(Load(back, Save(db)), 1);
  EXPECT_EQ(back.CellText(0, 1100), text);
  EXPECT_EQ(back.GetCellInt(1, 1100, 1), 3);
}

TEST(OrvDbBlock, ProtectedTextColumnsAreScrambled) {
  OrvDb db;
  db.AddField(0, 0, 16);
  db.GetField(0)->ExOpt1 = 1;  // the field's protection flag
  db.SetRecordCount(1);
  db.SetCellParsed(0, 1, u"秘密の地点名", 0);
  // This setting belongs to the program, not to the table, and applies to saves and loads until it
  // is changed.
  OrvSetFieldProtection(4, "field-key");
  std::vector<uint8_t> image = Save(db);
  std::u16string plain = u"秘密の地点名";
  std::string needle(reinterpret_cast<const char*>(plain.data()), plain.size() * 2);
  EXPECT_EQ(std::string(image.begin(), image.end()).find(needle), std::string::npos);
  OrvDb back;
  ASSERT_EQ(Load(back, image), 1);
  EXPECT_EQ(back.CellText(0, 1), plain);
  OrvSetFieldProtection(4, "another key");
  // The counter runs on over the whole program, so the test compares it with its value before the
  // load.
  const int before = OrvFieldProtectionMismatches();
  OrvDb wrong;
  // With another key the table still loads, but the protected text reads as empty and one mismatch
  // is counted.
  ASSERT_EQ(Load(wrong, image), 1);
  EXPECT_EQ(wrong.CellText(0, 1), u"");
  EXPECT_EQ(OrvFieldProtectionMismatches(), before + 1);
  // Turns protection off so that later tests do not inherit it. The field's flag is still set, yet
  // without the setting its text is saved in the clear.
  OrvSetFieldProtection(0, nullptr);
  std::vector<uint8_t> open = Save(db);
  EXPECT_NE(std::string(open.begin(), open.end()).find(needle), std::string::npos);
}

#include "../support/replay_cases.h"
#include "table_block_target.h"

namespace {

// Inputs the table-reader fuzzer keeps are read without a fault (the
// sanitizer build shows any). VELUNOR_WRITE_FUZZ_SEEDS renews the seed, a
// small table of a number, a text and a value block.
TEST(TableBlockFuzzCases, ReplaysTheFuzzerCases) {
  const std::filesystem::path folder = std::filesystem::path(VELUNOR_TEST_DATA_DIR) / "table_block_cases";
  if (std::getenv("VELUNOR_WRITE_FUZZ_SEEDS")) {
    OrvDb db;
    db.SetTitle(u"種");
    db.AddField(1, 0, 16);
    db.AddField(0, 0, 16);
    db.AddField(30, 0, 16);
    db.SetRecordCount(3);
    db.SetCellInt(0, 1, 7);
    db.SetCellParsed(1, 2, u"地点", 0);
    const uint8_t blob[4] = {1, 2, 3, 4};
    db.SetCellBlob(2, 3, blob, sizeof blob, 0);
    const std::vector<uint8_t> seed = Save(db);
    // The temporary stream closes at the end of this statement, so the seed is complete on disk
    // before the cases are replayed.
    std::ofstream((folder / "seed-table").string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
  }
  const int files = ReplayCases(folder, [](const uint8_t* data, size_t size) { attrdb_test::RunTableReaders(data, size); });
  // An empty folder would otherwise pass without reading anything.
  EXPECT_GE(files, 1);
}

}  // namespace

namespace {
// Records the status texts a save shows.
class TextWatch : public QyProgress {
 public:
  std::vector<std::u16string> texts;
  // A null text is recorded as an empty one, since a string cannot be built from null.
  void SetText(const char16_t* text) override { texts.push_back(text ? text : u""); }
};
}  // namespace

TEST(OrvDbBlock, TheSaveShowsTheFilesNameAndWritesTheSearchOptionsBeforeTheObjectsBlocks) {
  OrvDb db;
  Build(db);
  // The table's own path differs from the target file's on purpose: the status text must name the
  // file being written, without its folder.
  db.SetPathName(u"/data/tables/地点表.ndv");
  // The two blobs give the id and named block entries something to write.
  auto* idBlob = new QyMemFile();
  idBlob->Write("abc", 3);
  db.SetIdBlob(5, idBlob);
  auto* namedBlob = new QyMemFile();
  namedBlob->Write("de", 2);
  db.SetNamedBlob(u"n", namedBlob);
  QyMemFile file;
  file.SetFilePath(u"/work/out/保存先.orv");
  TextWatch watch;
  int code = -1;
  ASSERT_EQ(db.SaveBinary(&file, &code, &watch, 0xFFFFFFFF), 1);
  EXPECT_EQ(watch.texts, (std::vector<std::u16string>{u"保存先.orv"}));
  const size_t length = static_cast<size_t>(file.GetLength());
  uint8_t* bytes = file.Detach();
  std::vector<uint8_t> image(bytes, bytes + length);
  std::free(bytes);
  const size_t headerAt = image.size() - Body(image).size();
  auto offset = [&](int entry) { return At64(image, headerAt + 100 + 24 * entry + 16); };
  // Entries 5 to 10 in the order they are written: link index, selection,
  // search options, the object's id and named blocks, the display font.
  for (int entry = 5; entry < 10; ++entry) {
    // An entry left at 0 would point to no block, and the order check would then say nothing about
    // it.
    ASSERT_GT(offset(entry), 0) << entry;
    EXPECT_LT(offset(entry), offset(entry + 1)) << entry;
  }
}

// Two kinds of damage must give 102: an image ending halfway through the column block, and a
// column left too short for its cells by the next column's offset.
TEST(OrvDbBlock, ColumnsCutShortOrOverlappingFailTheLoadWith102) {
  OrvDb db;
  Build(db);
  const std::vector<uint8_t> image = Save(db);
  const size_t headerAt = image.size() - Body(image).size();
  const size_t records = static_cast<size_t>(At64(image, headerAt + 100 + 24 * 2 + 16));
  const int64_t recordsLength = At64(image, headerAt + 100 + 24 * 2 + 8);
  std::vector<uint8_t> cut(image.begin(), image.begin() + static_cast<long>(records + recordsLength / 2));
  // The integer field's column (field 1) ends where field 2's begins: one
  // byte in, too short for its cells.
  std::vector<uint8_t> overlapping = image;
  // Offsets are 8 bytes each, so field 1's is at 8 and field 2's at 16. Moving field 2 to one byte
  // after field 1 leaves a single byte for all of field 1's cells.
  const int64_t third = At64(image, records + 8) + 1;
  std::memcpy(overlapping.data() + records + 16, &third, 8);
  for (const auto* bad : {&cut, &overlapping}) {
    OrvDb t;
    int code = 0;
    EXPECT_EQ(Load(t, *bad, 0xFFFFFFFF, 0, &code), 0);
    EXPECT_EQ(code, 102);
  }
}

namespace {
// Answers "cancel" at its call number `at` (1 for the first); counts calls.
class CancelAtCall : public QyProgress {
 public:
  // With 0 the answer is never "cancel", because the count is raised to 1 before the first
  // comparison.
  explicit CancelAtCall(int at) : at_(at) {}
  int calls = 0;
  int SetProgress(int64_t, int64_t) override { return ++calls == at_ ? 1 : 0; }

 private:
  int at_;
};
}  // namespace

TEST(OrvDbBlock, TheSaveAsksTheProgressBeforeEachNullFlagColumnToo) {
  // Two integer fields with null flags: the record columns ask three times
  // (each field, then the end), the null flags twice more.
  OrvDb db;
  for (int i = 0; i < 2; ++i) {
    auto* f = new OrvDbField(1);
    f->fieldFlags = 1;
    db.AttachField(f);
  }
  db.SetRecordCount(3);
  CancelAtCall never(0);
  QyMemFile whole;
  int code = -1;
  ASSERT_EQ(db.SaveBinary(&whole, &code, &never, 0xFFFFFFFF), 1);
  // Fixes the number of calls, so the loop below covers every point at which a save can be
  // cancelled.
  EXPECT_EQ(never.calls, 5);
  // A cancel at any of the five calls, those for the null flags included, must make the save
  // return 0 with code 9.
  for (int at = 1; at <= 5; ++at) {
    CancelAtCall cancel(at);
    QyMemFile file;
    code = -1;
    EXPECT_EQ(db.SaveBinary(&file, &code, &cancel, 0xFFFFFFFF), 0) << at;
    EXPECT_EQ(code, 9) << at;
  }
}
