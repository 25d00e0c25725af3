// The attribute table's clipboard formats and the cell drag block: the
// formats registered by name under the desktop's type names, the block's
// bytes as laid out, and cut or altered blocks refused.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "../support/replay_cases.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_clipboard.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "attrdb/orv_value_text.h"
#include "cell_drag_block_target.h"
#include "platform/plat_clipboard.h"

namespace {

// Builds a little-endian number from four bytes, the highest index first, each step shifting the
// earlier bytes up by 8: 07 00 00 00 gives 7. The caller must make sure that at + 4 bytes are
// there.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | b[at + static_cast<size_t>(i)];
  return v;
}

// Fields count from 0 and records from 1. The tests address the fields as literal 0 (text) and 1
// (integer), so the order of the two AddFieldNamed calls must stay. Only record 1 gets values.
struct TwoFieldTable {
  OrvDb table;
  int text, number;
  TwoFieldTable() {
    text = table.AddFieldNamed(kOrvFieldString, u"名称", 0, 16) >= 0 ? 0 : -1;
    number = 1;
    table.AddFieldNamed(kOrvFieldInteger, u"本数", 0, 0);
    table.SetRecordCount(2);
    table.SetCellParsed(0, 1, u"街灯A", 0);
    // Four different bytes, so that a swapped byte order would show in the block.
    table.SetCellInt(1, 1, 0x01020304);
  }
};

TEST(OrvDbClipboard, FormatsAreRegisteredByNameUnderTheDesktopsTypes) {
  RegisterAttrTableClipboardFormats();
  struct Case {
    unsigned format;
    const char16_t* name;
    const char* type;
  } cases[] = {
      {OrvLongClipboardFormat(), u"ORV-LONG", "application/x-velunor-ORV-LONG"},
      {OrvLongArrayClipboardFormat(), u"ORV-LONG-Array", "application/x-velunor-ORV-LONG-Array"},
      {OrvDbClipboardFormat(), u"ORV7-DB", "application/x-velunor-ORV7-DB"},
      {OrvDbRecClipboardFormat(), u"ORV7-DBREC", "application/x-velunor-ORV7-DBREC"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(c.format, 0u);
    EXPECT_EQ(plat::GetClipboardFormatName(c.format), c.name);
    EXPECT_EQ(plat::RegisterClipboardFormat(c.name), c.format) << "the same name, the same number";
    EXPECT_EQ(AttrTableMimeType(c.name), c.type);
  }
}

// A block is two little-endian 32-bit lengths, L1 for the definition and L2 for the value, then
// the definition at byte 8 and the value at 8 + L1. Each field is checked byte by byte first and
// then read back through ReadCellDragBlock.
TEST(OrvDbClipboard, TheCellBlockHoldsTheDefinitionThenTheValue) {
  TwoFieldTable t;
  for (int field : {0, 1}) {
    const OrvDbField& f = *t.table.GetField(field);
    const std::vector<uint8_t> block = MakeCellDragBlock(f, 1);
    ASSERT_GE(block.size(), 8u);
    uint32_t definitionLength = 0;
    // The buffer belongs to the caller, who gives it back with std::free once the comparison is
    // done.
    uint8_t* definition = f.SaveToBuffer(&definitionLength);
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(U32At(block, 0), definitionLength);
    // A text travels with its terminator: 街灯A is three UTF-16 units, so (3 + 1) * 2 = 8 bytes. An
    // integer takes 4.
    const uint32_t valueLength = field == 0 ? (3 + 1) * 2 : 4;
    EXPECT_EQ(U32At(block, 4), valueLength);
    // This has to stop the test on failure, since the comparisons below read the definition and
    // the value by these lengths.
    ASSERT_EQ(block.size(), 8u + definitionLength + valueLength);
    EXPECT_EQ(std::memcmp(block.data() + 8, definition, definitionLength), 0);
    std::free(definition);
    const uint8_t* value = block.data() + 8 + definitionLength;
    if (field == 0) {
      const uint8_t text[] = {0x57, 0x88, 0x6F, 0x70, 'A', 0, 0, 0};  // 街灯A and its terminator, UTF-16LE
      EXPECT_EQ(std::memcmp(value, text, sizeof text), 0);
    } else {
      EXPECT_EQ(U32At(block, 8 + definitionLength), 0x01020304u);
    }
    // The way back: the definition must give a field of the same type and name, and the value
    // bytes must come out unchanged, the text's terminator included.
    OrvDbField read;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadCellDragBlock(block.data(), block.size(), &read, &bytes));
    EXPECT_EQ(read.Type, f.Type);
    EXPECT_EQ(std::u16string(read.Name), std::u16string(f.Name));
    EXPECT_EQ(bytes, std::vector<uint8_t>(value, value + valueLength));
  }
  EXPECT_EQ(MakeIndexBlock(7), (std::vector<uint8_t>{7, 0, 0, 0}));
}

TEST(OrvDbClipboard, CutAndAlteredBlocksAreRefused) {
  TwoFieldTable t;
  const std::vector<uint8_t> block = MakeCellDragBlock(*t.table.GetField(0), 1);
  // Gives a copy of the good block with four bytes at the given place overwritten, low byte first.
  // Place 0 is L1 and place 4 is L2; the block itself stays whole for the next case.
  auto withU32 = [&](size_t at, uint32_t v) {
    std::vector<uint8_t> b = block;
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    return b;
  };
  const uint32_t l1 = U32At(block, 0), l2 = U32At(block, 4);
  // Each case breaks the rule that the size is exactly 8 + L1 + L2. The huge lengths also try the
  // sum for wrap-around: with L2 = 8, 8 + 0xFFFFFFF0 + 8 is 0 in 32 bits, which would seem to fit
  // a block of any size.
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"cut by one", std::vector<uint8_t>(block.begin(), block.end() - 1)},
      {"head only", std::vector<uint8_t>(block.begin(), block.begin() + 8)},
      {"shorter than its head", std::vector<uint8_t>(block.begin(), block.begin() + 7)},
      {"one byte more", [&] { auto b = block; b.push_back(0); return b; }()},
      {"L1 one more", withU32(0, l1 + 1)},
      {"L2 one more", withU32(4, l2 + 1)},
      {"L1 huge", withU32(0, 0xFFFFFFF0u)},
      {"L2 huge", withU32(4, 0xFFFFFFF0u)},
      {"no definition", withU32(0, 0)},
  };
  for (const auto& [what, bytes] : cases) {
    OrvDbField field;
    // The 9 is a marker: a refused read must leave the caller's value as it was.
    std::vector<uint8_t> value{9};
    EXPECT_FALSE(ReadCellDragBlock(bytes.data(), bytes.size(), &field, &value)) << what;
    EXPECT_EQ(value, std::vector<uint8_t>{9}) << what;
  }
  int32_t index = 0;
  // An index block is exactly four bytes, so one byte less and one byte more are both refused.
  EXPECT_FALSE(ReadIndexBlock(block.data(), 3, &index));
  EXPECT_FALSE(ReadIndexBlock(block.data(), 5, &index));
}

// A block with the definition of the table's field and the given value bytes.
std::vector<uint8_t> BlockOf(OrvDb& table, int field, const std::vector<uint8_t>& value) {
  // Only the head and the definition are taken from this block; the value of record 1 is dropped,
  // so that cell may be empty.
  const std::vector<uint8_t> made = MakeCellDragBlock(*table.GetField(field), 1);
  const uint32_t l1 = U32At(made, 0);
  std::vector<uint8_t> block(made.begin(), made.begin() + 8 + l1);
  // L2 is rewritten to the new value's size, which keeps the block well formed. A refusal then
  // comes from the value or the target cell and not from lengths that disagree. An empty value
  // gives L2 = 0 and a block that ends after its definition.
  for (int i = 0; i < 4; ++i) block[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(value.size() >> (8 * i));
  block.insert(block.end(), value.begin(), value.end());
  return block;
}

TEST(OrvDbClipboard, ADroppedBlockIsStoredByTheTargetFieldsType) {
  // Fields 0 text, 1 integer, 2 RGB colour, 3 CMYK colour, 4 file package,
  // 5 embedded table; record 1 the source, record 2 the target.
  struct Case {
    // The fields from and to are indices into the list above. The value is always taken from
    // record 1 and dropped on record 2.
    const char* what;
    int from, to;
    CellDropResult result;
  } cases[] = {
      {"text on text", 0, 0, CellDropResult::kStored},
      {"number on number", 1, 1, CellDropResult::kStored},
      {"text on number", 0, 1, CellDropResult::kTypesDiffer},
      {"number on text", 1, 0, CellDropResult::kTypesDiffer},
      {"RGB on CMYK", 2, 3, CellDropResult::kStored},
      {"CMYK on RGB", 3, 2, CellDropResult::kStored},
      {"RGB on RGB", 2, 2, CellDropResult::kStored},
      {"package on package", 4, 4, CellDropResult::kStored},
      {"package on embedded table", 4, 5, CellDropResult::kTypesDiffer},
      {"colour on number", 2, 1, CellDropResult::kTypesDiffer},
  };
  // Every case gets a new table, so no result depends on what an earlier case stored.
  for (const Case& c : cases) {
    OrvDb table;
    attrdb_test::AddDropTargetFields(table);
    table.SetRecordCount(2);
    table.SetCellParsed(0, 1, u"街灯A", 0);
    table.SetCellInt(1, 1, 41);
    table.SetCellRaw(2, 1, std::array<uint8_t, 4>{51, 102, 153, 0}.data(), 0);  // rgb(51, 102, 153)
    // The bytes run K, Y, M, C from the low end, so the cell read as a number is 0x00193215: 0x19
    // = 25, 0x32 = 50, 0x15 = 21.
    table.SetCellRaw(3, 1, std::array<uint8_t, 4>{21, 50, 25, 0}.data(), 0);    // cmyk(0, 25, 50, 21)
    const uint8_t package[] = {0xA7, 0x2F, 0x7E, 0x01, 1, 0, 0, 0, 0, 0, 0, 0};
    table.SetCellBlob(4, 1, package, sizeof package, 0);
    // The target record starts with values unlike the source's, so that both a store and a missing
    // store can be seen.
    table.SetCellParsed(0, 2, u"元", 0);
    table.SetCellInt(1, 2, 7);
    const std::vector<uint8_t> block = MakeCellDragBlock(*table.GetField(c.from), 1);
    ASSERT_FALSE(block.empty()) << c.what;
    const std::u16string textBefore = table.CellText(0, 2);
    EXPECT_EQ(StoreCellDragBlock(table, c.to, 2, block.data(), block.size()), c.result) << c.what;
    // A drop between different types must change nothing: the target record's text and number are
    // both compared, whichever field was the target.
    if (c.result == CellDropResult::kTypesDiffer) {
      EXPECT_EQ(table.CellText(0, 2), textBefore) << c.what;
      EXPECT_EQ(table.GetCellInt(1, 2, 0), 7) << c.what;
      continue;
    }
    const uint32_t stored = static_cast<uint32_t>(table.GetCellInt(c.to, 2, 0));
    // The expected number holds the percentages cut to whole ones: 66, 33, 0 and 40 are 0x42,
    // 0x21, 0x00 and 0x28.
    if (c.from == 2 && c.to == 3) {
      // ImageMagick's CMYK of rgb(51, 102, 153) is 66.7 %, 33.3 %, 0 %, 40 %:
      // whole percent C, M, Y, K from the high byte down.
      EXPECT_EQ(stored, 0x42210028u) << c.what;
    } else if (c.from == 3 && c.to == 2) {
      // The expected colour comes from OrvCmykToRgb itself, so this checks that the drop uses that
      // conversion, not what the conversion yields.
      EXPECT_EQ(stored, OrvCmykToRgb(0x00193215u)) << c.what;
    } else if (c.from == c.to && c.from < 4) {
      EXPECT_EQ(table.CellText(c.to, 2), table.CellText(c.from, 1)) << c.what;
    } else {
      // Only the package dropped on a package field gets here; its length and bytes must arrive
      // unchanged.
      uint32_t length = 0;
      const auto* bytes = static_cast<const uint8_t*>(table.GetField(4)->CellPtr(2, &length));
      ASSERT_EQ(length, sizeof package) << c.what;
      EXPECT_EQ(std::memcmp(bytes, package, sizeof package), 0) << c.what;
    }
  }
}

// The cases share one table and run in order: the last one expects the "e" that the case before it
// stored. A new case on field 0 must keep that chain intact.
TEST(OrvDbClipboard, ADroppedValueThatDoesNotFitItsCellIsRefused) {
  OrvDb table;
  attrdb_test::AddDropTargetFields(table);
  table.SetRecordCount(2);
  table.SetCellInt(1, 2, 7);
  struct Case {
    const char* what;
    int field;
    int32_t record;
    std::vector<uint8_t> value;
    CellDropResult result;
    // It is null where the record does not exist and there is no cell to look at: the table has
    // records 1 and 2, and the cases try 3 and 0.
    const char16_t* text;  // the target's text afterwards
  } cases[] = {
      {"a number two bytes short", 1, 2, {1, 0}, CellDropResult::kRefused, u"7"},
      {"a number four bytes long", 1, 2, {1, 0, 0, 0, 0, 0, 0, 0}, CellDropResult::kRefused, u"7"},
      {"a number outside the records", 1, 3, {1, 0, 0, 0}, CellDropResult::kRefused, nullptr},
      {"a number on record 0", 1, 0, {1, 0, 0, 0}, CellDropResult::kRefused, nullptr},
      {"a text without its terminator", 0, 2, {'a', 0, 'b', 0}, CellDropResult::kStored, u"ab"},
      {"a text of an odd length", 0, 2, {'c', 0, 'd'}, CellDropResult::kStored, u"c"},
      {"a text with a terminator inside", 0, 2, {'e', 0, 0, 0, 'f', 0}, CellDropResult::kStored, u"e"},
      {"no value", 0, 2, {}, CellDropResult::kUnchanged, u"e"},
  };
  // A number must be exactly four bytes, so two and eight are refused and the 7 stays. A text is
  // taken more loosely: it ends at the first terminator or at the last whole UTF-16 unit, so 'c',
  // 0, 'd' gives "c". An empty value leaves the cell as it is.
  for (const Case& c : cases) {
    const std::vector<uint8_t> block = BlockOf(table, c.field, c.value);
    EXPECT_EQ(StoreCellDragBlock(table, c.field, c.record, block.data(), block.size()), c.result) << c.what;
    if (c.text != nullptr) EXPECT_EQ(table.CellText(c.field, c.record), c.text) << c.what;
  }
  // A good block of the number cell, first passed one byte short and then whole to a field index
  // past the table's last field, 5.
  const std::vector<uint8_t> block = MakeCellDragBlock(*table.GetField(1), 2);
  EXPECT_EQ(StoreCellDragBlock(table, 1, 2, block.data(), block.size() - 1), CellDropResult::kRefused);
  EXPECT_EQ(StoreCellDragBlock(table, 9, 2, block.data(), block.size()), CellDropResult::kRefused);
}

// Inputs the drag-block fuzzer keeps are read without a fault.
// VELUNOR_WRITE_FUZZ_SEEDS renews the seed, the block of a text cell.
TEST(CellDragFuzzCases, ReplaysTheFuzzerCases) {
  const std::filesystem::path folder = std::filesystem::path(VELUNOR_TEST_DATA_DIR) / "cell_drag_cases";
  // Any set value turns the writing on, even an empty one. The seeds go into the folder that is
  // replayed below, so the same run reads them too.
  if (std::getenv("VELUNOR_WRITE_FUZZ_SEEDS")) {
    TwoFieldTable t;
    const std::vector<uint8_t> seed = MakeCellDragBlock(*t.table.GetField(0), 1);
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the replay opens it.
    std::ofstream((folder / "seed-text-cell").string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
    OrvDb colours;
    attrdb_test::AddDropTargetFields(colours);
    colours.SetCellRaw(3, 1, std::array<uint8_t, 4>{21, 50, 25, 0}.data(), 0);
    const std::vector<uint8_t> colour = MakeCellDragBlock(*colours.GetField(3), 1);
    std::ofstream((folder / "seed-cmyk-cell").string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(colour.data()), static_cast<std::streamsize>(colour.size()));
  }
  const int files = ReplayCases(folder, [](const uint8_t* data, size_t size) { attrdb_test::RunCellDragReaders(data, size); });
  // An empty folder would otherwise pass without having tested anything.
  EXPECT_GE(files, 1);
}

}  // namespace
