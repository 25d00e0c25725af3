// The block forms of the wide-area line set: files built here from the
// layout tables read and write back byte for byte; the older forms and
// damaged blocks read as the forms say.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/orv_error_codes.h"
#include "core/orv_legacy_header.h"
#include "foundation/qy_mem_file.h"
#include "raster/waline/orv_waline.h"
#include "raster/waline/orv_wvec_slot.h"
#include "waline_fixture.h"

namespace {

// One entry of a fixture: its texts and the bytes that are not offsets.
struct FixtureEntry {
  std::u16string path, title;
  int32_t status = 1;
  // Entries with different seeds get different filler, so bytes read into the wrong entry show up
  // in a comparison.
  uint8_t seed = 1;
};

// One slot of a fixture. An empty title, an empty entry list or a false tileSource leaves the
// matching sections out, and their directory records stay zero.
struct FixtureSlot {
  std::u16string title;
  int32_t status = 1, noAttrInq = 0, dispOption = 0, orderKey = 0;
  uint8_t noTextAlign = 0, textInScreen = 0, layerSlave = 0;
  std::vector<FixtureEntry> entries;
  bool tileSource = false;
  bool shortOnly = false;  // entries only in the 1216-byte form
};

// The bytes of a 1264-byte entry: a pattern from the seed, the coordinate
// type a known one, the offsets those a fresh text pool gives.
std::vector<uint8_t> EntryBytes(const FixtureEntry& e, uint32_t pathAt, uint32_t titleAt) {
  std::vector<uint8_t> bytes(1264);
  // The pattern wraps modulo 256 and covers the whole entry, so it has to be laid down before the
  // status, the offsets and the type byte that overwrite parts of it.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(e.seed * 31 + i * 7);
  std::memcpy(bytes.data(), &e.status, 4);
  std::memcpy(bytes.data() + 4, &titleAt, 4);
  std::memcpy(bytes.data() + 8, &pathAt, 4);
  bytes[572] = 1;  // plane coordinates
  return bytes;
}

// Cuts a 1264-byte entry to the short form. Four display records of 132 bytes start at 44 and each
// keeps its first 120 bytes, so 48 bytes go: 44 + 4 * 120 + 692 = 1216.
std::vector<uint8_t> ShortForm(const std::vector<uint8_t>& full) {
  std::vector<uint8_t> out(full.begin(), full.begin() + 44);
  for (int k = 0; k < 4; ++k) out.insert(out.end(), full.begin() + 44 + 132 * k, full.begin() + 44 + 132 * k + 120);
  out.insert(out.end(), full.begin() + 572, full.end());
  return out;
}

// Bytes a text takes in the pool the entry offsets refer to: its 16-bit units and one more, so a
// path of 14 units takes 30. An empty text takes no room.
uint32_t PoolStep(const std::u16string& text) { return text.empty() ? 0 : 2 * static_cast<uint32_t>(text.size() + 1); }

// Fills a 24-byte directory record in place, so the room for it must exist already. Offsets count
// from the start of the block that holds the directory: the slot for sections, the set for slots.
void Entry24(Bytes& b, size_t at, int32_t count, int64_t length, int64_t offset) {
  b.PutI32(at, count);
  b.PutI32(at + 4, 0);
  b.PutI64(at + 8, length);
  b.PutI64(at + 16, offset);
}

// Lays down a zeroed 692-byte head, appends the sections behind it and patches each one's
// directory record once its bytes are there.
std::vector<uint8_t> SlotBlock(const FixtureSlot& s) {
  Bytes b;
  b.Zeros(692);
  b.PutI32(0, 692);
  b.PutI32(4, s.status);
  b.PutI32(8, s.noAttrInq);
  b.PutI32(12, s.dispOption);
  // Marks the texts as 16-bit; the older slot built further down has 0 here for 8-bit ones.
  b.PutI32(16, 1);
  b.PutI32(20, s.orderKey);
  b.data[32] = s.noTextAlign;
  b.data[33] = s.textInScreen;
  b.data[34] = s.layerSlave;
  // The length is taken as the distance from start to the current end of the block, so this must
  // run after the section's last byte and before the next section's first.
  auto dir = [&](int index, int32_t count, size_t start) {
    Entry24(b, 52 + 24 * static_cast<size_t>(index), count, static_cast<int64_t>(b.Size() - start), static_cast<int64_t>(start));
  };
  size_t start = b.Size();
  if (!s.title.empty()) {
    b.I32(static_cast<int32_t>(s.title.size()));
    b.Text(s.title);
    // For the title the directory count is its number of units, not 1, and the same number also
    // leads the section itself.
    dir(0, static_cast<int32_t>(s.title.size()), start);
  }
  const int n = static_cast<int>(s.entries.size());
  if (n > 0) {
    std::vector<std::vector<uint8_t>> full;
    // Offsets start at 4, which leaves 0 to mean no text. With the roads slot of SixSlots the
    // first path is at 4 and its title at 34; the second path is at 40 with title offset 0, as it
    // is empty; the third path is at 100 and its title at 136.
    uint32_t next = 4;
    for (const FixtureEntry& e : s.entries) {
      const uint32_t pathAt = e.path.empty() ? 0 : next;
      next += PoolStep(e.path);
      const uint32_t titleAt = e.title.empty() ? 0 : next;
      next += PoolStep(e.title);
      full.push_back(EntryBytes(e, pathAt, titleAt));
    }
    start = b.Size();
    for (const auto& f : full) {
      const std::vector<uint8_t> shortForm = ShortForm(f);
      b.Raw(shortForm.data(), shortForm.size());
    }
    dir(1, n, start);
    start = b.Size();
    // The text section opens with a 64-byte head: its own size, a 1, the number of texts and 52
    // zero bytes.
    b.I32(64);
    b.I32(1);
    b.I32(2 * n);
    b.Zeros(52);
    for (const FixtureEntry& e : s.entries)
      for (const std::u16string* text : {&e.path, &e.title}) {
        // In the file a text is a 16-bit count and its units, and an empty one still writes its
        // zero count. That keeps the order fixed at path, title for each entry, while the entry
        // offsets follow the pool's spacing instead.
        b.U16(static_cast<uint16_t>(text->size()));
        b.Text(*text);
      }
    dir(2, 2 * n, start);
    // The full entries are section 5 but lie ahead of sections 3 and 4. The saved bytes are
    // compared whole, so this order of the sections is part of what the test pins down.
    if (!s.shortOnly) {
      start = b.Size();
      for (const auto& f : full) b.Raw(f.data(), f.size());
      dir(5, n, start);
    }
  }
  start = b.Size();
  b.I32(1);
  b.F32(25000);
  b.F32(500);
  dir(3, 1, start);
  start = b.Size();
  LayerDisp plain;
  LayerDispValues values;
  plain.ExportValues(values);
  for (int k = 0; k < 4; ++k) {
    // Each of the four records gets its own shape and colour, so two records swapped on the way
    // through would change the saved bytes.
    values.LDShape[0] = static_cast<uint8_t>(k + 1);
    values.FontColor = 0x102030u * static_cast<uint32_t>(k + 1);
    b.I32(0);
    b.Raw(&values, sizeof values);
  }
  dir(4, 1, start);
  if (s.tileSource) {
    OrvWvecTileInfo info;
    info.Ready = 1;
    info.BaseUrl = u"https://h.example/roads/{z}/{x}/{y}.geojson";
    info.ZoomMin = 14;
    info.ZoomMax = 16;
    info.Title = u"道路";
    QyMemFile memory;
    info.WriteXmlTo(&memory);
    const std::vector<uint8_t> xml = MemoryBytes(memory);
    start = b.Size();
    b.Raw(xml.data(), xml.size());
    dir(6, 1, start);
  }
  return b.data;
}

// Builds a version 700 set: a 544-byte head, one directory record for each slot, then the slot
// blocks. The entry total at 16 is the sum over all slots.
std::vector<uint8_t> SetBlock(const std::vector<FixtureSlot>& slots, int32_t limit, int32_t layerOrder) {
  Bytes b;
  b.Zeros(544);
  int total = 0;
  for (const FixtureSlot& s : slots) total += static_cast<int>(s.entries.size());
  b.PutI32(0, 544);
  b.PutI32(4, 700);
  b.PutI32(16, total);
  b.PutI32(20, limit);
  b.PutI32(24, static_cast<int32_t>(slots.size()));
  b.PutI32(28, layerOrder);
  b.Zeros(24 * slots.size());
  for (size_t i = 0; i < slots.size(); ++i) {
    const std::vector<uint8_t> block = SlotBlock(slots[i]);
    // The block's offset is the size of the set before the block is appended, so the record has to
    // be written first. With six slots the first block starts at 544 + 6 * 24 = 688.
    Entry24(b, 544 + 24 * i, static_cast<int32_t>(slots[i].entries.size()), static_cast<int64_t>(block.size()),
            static_cast<int64_t>(b.Size()));
    b.Raw(block.data(), block.size());
  }
  return b.data;
}

std::vector<FixtureSlot> SixSlots() {
  std::vector<FixtureSlot> slots(6);
  for (size_t i = 0; i < slots.size(); ++i) slots[i].title = u"SLOT-" + std::u16string(1, static_cast<char16_t>(u'1' + i));
  FixtureSlot& roads = slots[1];
  roads.title = u"道路 & 河川";
  roads.status = 0;
  roads.noAttrInq = 1;
  roads.dispOption = 7;
  roads.orderKey = 3;
  roads.noTextAlign = 1;
  roads.textInScreen = 1;
  roads.layerSlave = 2;
  roads.tileSource = true;
  // The three entries differ in kind: a relative path with a title, a path of several lines with
  // no title and status 0, and an absolute path.
  roads.entries = {{u"data/roads.nav", u"道路", 1, 3}, {u"@srv\r\ndb\r\ndrv\r\nroads\r\n\r\n\r\n1\r\n", u"", 0, 9},
                   {u"/abs/rivers.navzz", u"河川", 1, 5}};
  return slots;
}

// The memory file ends with this call, so whatever the tests ask the set for afterwards has to be
// held by the set.
int LoadSet(OrvWaLine& set, const std::vector<uint8_t>& bytes, int* code) {
  QyMemFile memory;
  LoadBytes(memory, bytes);
  return set.LoadBinary(&memory, code, nullptr);
}

std::vector<uint8_t> SaveSet(OrvWaLine& set) {
  QyMemFile memory;
  int code = 0;
  // EXPECT rather than ASSERT, because an ASSERT can only be used in a function that returns void.
  EXPECT_EQ(1, set.SaveBinary(&memory, &code, nullptr));
  return MemoryBytes(memory);
}

}  // namespace

TEST(WaLineBlocks, ASetBuiltFromTheLayoutReadsAndWritesBackByteForByte) {
  const std::vector<uint8_t> fixture = SetBlock(SixSlots(), 77, 1);
  OrvWaLine set;
  int code = -1;
  ASSERT_EQ(1, LoadSet(set, fixture, &code));
  ASSERT_EQ(6, set.GetSlotCount());
  EXPECT_EQ(77, set.GetCacheLimit());
  EXPECT_EQ(1, set.GetLayerOrder());
  OrvWvecSlot& roads = *set.GetSlot(1);
  EXPECT_EQ(u"道路 & 河川", roads.GetTitle());
  EXPECT_EQ(0, roads.GetStatus());
  EXPECT_EQ(3, roads.GetOrderKey());
  EXPECT_EQ(2, roads.GetLayerSlave());
  EXPECT_EQ(1, roads.GetTextInScreen());
  EXPECT_EQ(7, roads.GetDispOption());
  EXPECT_EQ(25000.0f, roads.GetScaleDispControl().MinDenomi);
  ASSERT_EQ(3, roads.GetLayerCount());
  std::u16string path;
  roads.GetLayerPath(2, &path);
  EXPECT_EQ(u"/abs/rivers.navzz", path);
  EXPECT_EQ(u"河川", roads.GetLayerTitle(roads.GetLayerInfo(2)));
  EXPECT_EQ(u"", roads.GetLayerTitle(roads.GetLayerInfo(1)));
  EXPECT_EQ(1, roads.IsTileSourceReady());
  EXPECT_EQ(u"道路", roads.GetTileInfo().Title);
  EXPECT_EQ(0, set.GetSlot(0)->GetLayerCount());
  // A set already in the current form must not count as modified by being read, unlike the version
  // 600 slot below.
  EXPECT_EQ(0, roads.IsModified());
  EXPECT_EQ(fixture, SaveSet(set));
}

TEST(WaLineBlocks, ASlotWithoutEntriesWritesOnlyItsTitleScaleAndDisplayRecords) {
  OrvWaLine set;
  const std::vector<uint8_t> saved = SaveSet(set);
  // An ASSERT, since the raw reads that follow need the head and the first directory records to be
  // there.
  ASSERT_GT(saved.size(), 544u + 4 * 24u);
  int32_t slotAt = 0;
  // Takes the low four bytes of the first slot's 64-bit offset, which is enough for a small block
  // on a little-endian machine.
  std::memcpy(&slotAt, saved.data() + 544 + 16, 4);
  const uint8_t* head = saved.data() + slotAt;
  auto count = [&](int section) {
    int32_t c = 0;
    std::memcpy(&c, head + 52 + 24 * section, 4);
    return c;
  };
  EXPECT_EQ(6, count(0));  // "SLOT-1"
  EXPECT_EQ(0, count(1));
  EXPECT_EQ(0, count(2));
  EXPECT_EQ(1, count(3));
  EXPECT_EQ(1, count(4));
  EXPECT_EQ(0, count(5));
  EXPECT_EQ(0, count(6));  // the tile source is not ready
  // Reading it clears entries the slot had and keeps its tile source.
  OrvWaLine other;
  // The reference is taken before the load and used after it, so the test also relies on the load
  // filling this same slot object.
  OrvWvecSlot& slot = *other.GetSlot(0);
  slot.AddOrReplaceLayerInfo(Entry(slot, u"a.nav", u"a"));
  slot.GetTileInfo().Title = u"kept";
  int code = 0;
  ASSERT_EQ(1, LoadSet(other, saved, &code));
  EXPECT_EQ(0, slot.GetLayerCount());
  EXPECT_EQ(u"kept", slot.GetTileInfo().Title);
}

TEST(WaLineBlocks, EntriesOnlyInTheShortFormReadWithZeroedDisplayTails) {
  std::vector<FixtureSlot> slots(1);
  slots[0].title = u"S";
  slots[0].entries = {{u"a.nav", u"A", 1, 4}, {u"b.nav", u"B", 1, 6}};
  slots[0].shortOnly = true;
  OrvWaLine set;
  int code = 0;
  ASSERT_EQ(1, LoadSet(set, SetBlock(slots, 10, 0), &code));
  OrvWvecSlot& slot = *set.GetSlot(0);
  ASSERT_EQ(2, slot.GetLayerCount());
  for (int n = 0; n < 2; ++n) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(slot.GetLayerInfo(n));
    // The offsets passed here are placeholders: they lie in the first 44 bytes, which are not
    // compared.
    const std::vector<uint8_t> expected = EntryBytes(slots[0].entries[static_cast<size_t>(n)], 0, 0);
    for (int k = 0; k < 4; ++k) {
      // These 12 bytes are missing from the short form and must come back as zero. The filler
      // would not give that: with seed 4, byte 164 of the full form is 124 + 164 * 7 = 1272, which
      // wraps to 248.
      for (int i = 120; i < 132; ++i) EXPECT_EQ(0, bytes[44 + 132 * k + i]) << n << " " << k << " " << i;
      EXPECT_EQ(0, std::memcmp(bytes + 44 + 132 * k, expected.data() + 44 + 132 * k, 120));
    }
    EXPECT_EQ(0, std::memcmp(bytes + 572, expected.data() + 572, 692));
  }
  std::u16string path;
  slot.GetLayerPath(1, &path);
  EXPECT_EQ(u"b.nav", path);
}

// Builds a version 600 set by hand. Its slot head is 564 bytes, its directory records are 16
// bytes, and the entries are stored in the 1264-byte form in section 1.
TEST(WaLineBlocks, AnOlderSlotWithNarrowTextsReadsThemWideAndIsMarkedModified) {
  Bytes slot;
  slot.Zeros(564);
  slot.PutI32(0, 564);
  slot.PutI32(4, 1);
  slot.PutI32(16, 0);  // 8-bit texts
  slot.data[34] = 1;
  // Here the length comes before the count, the reverse of the order in Entry24.
  auto entry16 = [&](size_t at, int32_t length, int32_t count, int64_t offset) {
    slot.PutI32(at, length);
    slot.PutI32(at + 4, count);
    slot.PutI64(at + 8, offset);
  };
  const std::string title = "Old";
  entry16(52, static_cast<int32_t>(title.size()), 1, static_cast<int64_t>(slot.Size()));
  slot.Raw(title.data(), title.size());
  // The narrow pool also starts at 4. The path has 16 characters and a terminator, which puts the
  // title at 4 + 17 = 21.
  const std::string pool = std::string(4, '\0') + "C:\\maps\\road.nav" + '\0' + "road" + '\0';
  FixtureEntry e{u"", u"", 1, 2};
  std::vector<uint8_t> full = EntryBytes(e, 4, 4 + 17);
  entry16(68, 1264, 1, static_cast<int64_t>(slot.Size()));
  slot.Raw(full.data(), full.size());
  entry16(84, static_cast<int32_t>(pool.size()), 1, static_cast<int64_t>(slot.Size()));
  slot.Raw(pool.data(), pool.size());
  Bytes set;
  set.Zeros(544);
  set.PutI32(0, 544);
  set.PutI32(4, 600);
  set.PutI32(20, 64);
  set.PutI32(24, 1);
  set.Zeros(16);
  set.PutI32(544, static_cast<int32_t>(slot.Size()));
  set.PutI32(548, 1);
  set.PutI64(552, static_cast<int64_t>(set.Size()));
  set.Raw(slot.data.data(), slot.Size());
  OrvWaLine lines;
  int code = -1;
  ASSERT_EQ(1, LoadSet(lines, set.data, &code));
  EXPECT_EQ(0, code);
  EXPECT_EQ(600, lines.GetDataVersion());
  EXPECT_EQ(64, lines.GetCacheLimit());
  OrvWvecSlot& read = *lines.GetSlot(0);
  EXPECT_EQ(u"Old", read.GetTitle());
  EXPECT_EQ(600, read.GetDataVersion());
  EXPECT_EQ(1, read.IsModified());
  EXPECT_EQ(1, read.GetLayerSlave());
  ASSERT_EQ(1, read.GetLayerCount());
  std::u16string path;
  read.GetLayerPath(0, &path);
  EXPECT_EQ(u"C:\\maps\\road.nav", path);
  EXPECT_EQ(u"road", read.GetLayerTitle(read.GetLayerInfo(0)));
}

// Builds a version 500 block: a 496-byte file header, a 656-byte set head, a table of slot
// offsets, and a slot followed by its title and entry. Positions are kept as offsets, not
// pointers, because each append may move the buffer.
TEST(WaLineBlocks, AVersion500EntryTakesItsTitleAndPathFromTheirOwnFields) {
  Bytes b;
  std::vector<uint8_t> legacy(496, 0);
  std::memcpy(legacy.data(), "\xF0\x01\0\0", 4);  // 496
  legacy[4] = 11;
  std::memcpy(legacy.data() + 16, "Orvista Ver5", 12);
  legacy[32] = 5;
  // The sum covers the 480 bytes from 16 on, so it is computed after those are filled. It is
  // stored at 8, outside the range it covers.
  const uint32_t sum = OrvLegacyHeaderSum(legacy.data() + 16, 480);
  std::memcpy(legacy.data() + 8, &sum, 4);
  b.Raw(legacy.data(), legacy.size());
  const size_t head = b.Size();
  b.Zeros(656);
  b.PutI32(head, 656);
  b.PutI32(head + 4, 5);
  b.PutI32(head + 12, 99);
  b.PutI32(head + 16, 1);
  const size_t table = b.Size();
  // The table and the slot are located from the start of the whole block, here 1152 and 1156.
  b.PutI32(head + 20, static_cast<int32_t>(table));
  b.Zeros(4);
  const size_t slotAt = b.Size();
  b.PutI32(table, static_cast<int32_t>(slotAt));
  b.Zeros(656);
  b.PutI32(slotAt, 656);
  b.PutI32(slotAt + 4, 1);
  const std::string title = "Legacy";
  b.PutI32(slotAt + 16, static_cast<int32_t>(title.size()));
  // Inside the slot, offsets count from the slot's own start: the title is at 656 and the entry,
  // behind its six characters, at 662.
  b.PutI32(slotAt + 20, static_cast<int32_t>(b.Size() - slotAt));
  b.Raw(title.data(), title.size());
  b.PutI32(slotAt + 24, 1);
  b.PutI32(slotAt + 28, static_cast<int32_t>(b.Size() - slotAt));
  const size_t entry = b.Size();
  b.Zeros(1828);
  b.PutI32(entry, 1);
  b.PutI32(entry + 4, 12);
  // The copy leaves out the terminator; the zeroed entry supplies it.
  std::memcpy(b.data.data() + entry + 20, "title-field", 11);
  std::memcpy(b.data.data() + entry + 276, "D:\\old\\path-field.nav", 21);
  b.PutI32(entry + 788, 1);
  const float lo = 30000;
  std::memcpy(b.data.data() + entry + 792, &lo, 4);
  b.data[entry + 800] = 2;            // first shape byte of the first record
  b.PutI32(entry + 800 + 84, 0xFF);   // its colour
  b.data[slotAt + 146] = 1;
  OrvWaLine set;
  int code = -1;
  ASSERT_EQ(1, LoadSet(set, b.data, &code));
  EXPECT_EQ(0, code);
  EXPECT_EQ(500, set.GetDataVersion());
  EXPECT_EQ(99, set.GetCacheLimit());
  OrvWvecSlot& slot = *set.GetSlot(0);
  EXPECT_EQ(u"Legacy", slot.GetTitle());
  EXPECT_EQ(1, slot.GetLayerSlave());
  ASSERT_EQ(1, slot.GetLayerCount());
  std::u16string path;
  slot.GetLayerPath(0, &path);
  EXPECT_EQ(u"D:\\old\\path-field.nav", path);
  EXPECT_EQ(u"title-field", slot.GetLayerTitle(slot.GetLayerInfo(0)));
  const _OrvLayerInfoSt& read = *slot.GetLayerInfo(0);
  EXPECT_EQ(12, read.nodeCapacity);
  EXPECT_EQ(30000.0f, read.ScaleMinDenomi);
  EXPECT_EQ(2, read.disp[0].LDShape[0]);
  EXPECT_EQ(0xFFu, read.disp[0].FontColor);
}

TEST(WaLineBlocks, DamagedBlocksAnswerTheirCodesAndCutOnesNeverCrash) {
  std::vector<uint8_t> fixture = SetBlock(SixSlots(), 77, 1);
  std::vector<uint8_t> foreign = fixture;
  // Turns the leading head size from 544 into 545.
  foreign[0] = 0x21;  // no form qualifies
  OrvWaLine set;
  int code = 0;
  EXPECT_EQ(0, LoadSet(set, foreign, &code));
  EXPECT_EQ(kOrvErrorNotProject, code);
  // A version-600 head whose directory is cut off.
  std::vector<uint8_t> older(fixture.begin(), fixture.begin() + 550);
  // The slot count still says six, but only 6 bytes follow the 544-byte head, less than a single
  // directory record.
  older[4] = 0x58, older[5] = 0x02;  // 600
  code = 0;
  EXPECT_EQ(0, LoadSet(set, older, &code));
  EXPECT_EQ(kOrvErrorShortRead, code);
  // The answer is not checked, since it depends on where the cut falls; the cut at 0 gives an
  // empty file. What must hold is that the load returns and the slot count stays within six.
  for (size_t cut = 0; cut < fixture.size(); cut += 97) {
    OrvWaLine read;
    LoadSet(read, std::vector<uint8_t>(fixture.begin(), fixture.begin() + static_cast<std::ptrdiff_t>(cut)), &code);
    EXPECT_LE(read.GetSlotCount(), 6);
  }
  // A fixed start value makes each run damage the same bytes, so a failure can be repeated. The
  // unsigned product wraps modulo 2 to the 32nd, which is well defined.
  uint32_t state = 12345;
  for (int round = 0; round < 60; ++round) {
    // Each round starts from the intact fixture, so at most eight bytes differ from it.
    std::vector<uint8_t> bytes = fixture;
    for (int i = 0; i < 8; ++i) {
      state = state * 1103515245u + 12345u;
      bytes[state % bytes.size()] = static_cast<uint8_t>(state >> 16);
    }
    OrvWaLine read;
    LoadSet(read, bytes, &code);
    for (int s = 0; s < read.GetSlotCount(); ++s) {
      OrvWvecSlot& slot = *read.GetSlot(s);
      // Looking up a title uses the entry, whose bytes may be among the damaged ones. Nothing is
      // compared; the round passes if the lookups return.
      for (int n = 0; n < slot.GetLayerCount(); ++n) slot.GetLayerTitle(slot.GetLayerInfo(n));
    }
  }
}
