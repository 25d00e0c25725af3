/*
 * Builds small layers in memory and checks what OrvLayer reports about its tables, records, flags,
 * times and settings. A kind number picks what a call works on: 1 arcs, 2 nodes, 3 polygons, 4
 * points, 11 the colour maps of arcs, and 20 more than the base kind for unions. Records are
 * numbered from 1 and are set up in a fixed order: reserve room, set the count, then mark each
 * record Valid. Tests of flags and lists share a fixture that does this afresh for each test,
 * while tests of growth and memory blocks start from a bare layer.
 */
#include "layers/orv_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "attrdb/orv_db.h"
#include "core/orv_change_hook.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_scoped_hook.h"
#include "foundation/qy_ui_language.h"
#include "platform/plat_big_memory.h"
#include "platform/plat_logfont.h"
#include "../support/japanese_rerun.h"
#include "../support/scoped_profile_file.h"

namespace {

// std::to_string gives plain ASCII, so widening it char by char yields correct UTF-16, including a
// minus sign.
std::u16string Digits(int value) {
  const std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

// Comparing each table with those of the lower kinds proves all five distinct. Asking for a table
// must not mark the layer changed either, hence the last check.
TEST(OrvLayerTest, KindTablesExistOnlyForTheAttributedKinds) {
  OrvLayer layer;
  for (int kind : {0, 6, 8, 11, 21, 24, -3}) EXPECT_EQ(nullptr, layer.GetKindDb(kind)) << kind;
  for (int kind = 1; kind <= 5; ++kind) {
    OrvDb* table = layer.GetKindDb(kind);
    ASSERT_NE(nullptr, table) << kind;
    EXPECT_EQ(&layer, table->GetOwnerLayer());
    EXPECT_EQ(0, table->IsModified());
    for (int other = 1; other < kind; ++other) EXPECT_NE(table, layer.GetKindDb(other));
  }
  EXPECT_EQ(0, layer.IsModified());
}

// The layer is on the heap so that the test can delete it and then look its id up. A changed id
// must move the entry: the old number finds nothing while the layer still counts as registered.
TEST(OrvLayerTest, RegistryFollowsTheObjectId) {
  auto* layer = new OrvLayer();
  const int id = layer->GetObjectId();
  EXPECT_EQ(layer, OrvFindLayerById(id));
  EXPECT_EQ(1, layer->IsRegistered());
  const int newId = id + 100000;
  layer->SetObjectId(newId);
  EXPECT_EQ(layer, OrvFindLayerById(newId));
  EXPECT_EQ(nullptr, OrvFindLayerById(id));
  EXPECT_EQ(1, layer->IsRegistered());
  OrvBase* asBase = layer;
  // Deleting through the base pointer must run the whole layer destructor, which takes the layer
  // out of the registry; otherwise the lookup would return a dangling pointer.
  delete asBase;
  EXPECT_EQ(nullptr, OrvFindLayerById(newId));
}

// CoordInfo is a second base of the layer, so it needs a virtual destructor of its own for this
// delete to be defined. The registry lookup shows that the layer's destructor really ran.
TEST(OrvLayerTest, DeletingThroughTheCoordinateBaseDestroysTheLayer) {
  auto* layer = new OrvLayer();
  const int id = layer->GetObjectId();
  CoordInfo* asCoord = layer;
  delete asCoord;
  EXPECT_EQ(nullptr, OrvFindLayerById(id));
}

TEST(OrvLayerTest, TitleAndTableTitles) {
  OrvLayer layer;
  // The words follow the user's language: this test runs in English and
  // again, from the test below, in Japanese.
  const bool ja = QyIsJapaneseUi() != 0;
  const std::u16string title = (ja ? u"レイヤー" : u"Layer") + Digits(layer.GetObjectId());
  EXPECT_EQ(title, layer.GetTitle());
  // Table titles stay empty until the first SetTitle, even though the layer already reports a
  // default title made from its object id.
  EXPECT_TRUE(layer.GetKindDb(2)->GetTitle().empty());
  layer.SetTitle(title.c_str());
  EXPECT_EQ(title + (ja ? u"-ノード" : u"-Node"), layer.GetKindDb(2)->GetTitle());
  EXPECT_EQ(title + (ja ? u"-アーク" : u"-Arc"), layer.GetKindDb(1)->GetTitle());
  EXPECT_EQ(title + (ja ? u"-ポリゴン" : u"-Polygon"), layer.GetKindDb(3)->GetTitle());
  EXPECT_EQ(title + (ja ? u"-ポイント" : u"-Point"), layer.GetKindDb(4)->GetTitle());
  // The rest compares English suffixes only, so the Japanese run ends here.
  if (ja) return;
  EXPECT_TRUE(layer.GetKindDb(5)->GetTitle().empty());

  layer.SetTitle(u"A");
  EXPECT_EQ(u"A-Node", layer.GetKindDb(2)->GetTitle());
  // Retitling must leave each table's modified flag as it was. The node table starts at 0 and the
  // arc table at 1, so a SetTitle that set or cleared the flags would fail one of the two checks.
  layer.GetKindDb(2)->ClearModified();
  layer.GetKindDb(1)->SetModified(1);
  layer.SetTitle(u"B");
  EXPECT_EQ(u"B-Node", layer.GetKindDb(2)->GetTitle());
  EXPECT_EQ(0, layer.GetKindDb(2)->IsModified());
  EXPECT_EQ(1, layer.GetKindDb(1)->IsModified());

  // A title of the node table's own is kept only while its byte is set.
  layer.GetKindDb(2)->SetTitle(u"Own");
  // The first argument is a slot, not a kind: slot 0 belongs to the node table, which is kind 2.
  layer.SetTitleFixed(0, 1);
  layer.SetTitle(u"C");
  EXPECT_EQ(u"Own", layer.GetKindDb(2)->GetTitle());
  layer.SetTitleFixed(0, 0);
  layer.SetTitle(u"D");
  EXPECT_EQ(u"D-Node", layer.GetKindDb(2)->GetTitle());
}

TEST(OrvLayerTest, TitlesAreJapaneseUnderAJapaneseUserInterface) {
  // Without this skip the Japanese run would start a further run of itself. The test to repeat is
  // named by a string, so renaming it means changing that string too.
  if (QyIsJapaneseUi()) GTEST_SKIP() << "this process is the Japanese run";
  EXPECT_TRUE(PassesUnderJapaneseUi("OrvLayerTest.TitleAndTableTitles"));
}

// The layer's modified state includes its tables: a flag set on the arc table alone shows on the
// layer, and ClearModified on the layer clears the table as well.
TEST(OrvLayerTest, ModifiedCoversTablesAndReadOnlyIgnoresChanges) {
  OrvLayer layer;
  layer.ClearModified();
  layer.GetKindDb(1)->SetModified(1);
  EXPECT_EQ(1, layer.IsModified());
  layer.ClearModified();
  EXPECT_EQ(0, layer.IsModified());
  EXPECT_EQ(0, layer.GetKindDb(1)->IsModified());

  layer.SetReadOnly(1);
  layer.SetModified(1);
  // Read-only is lifted before the check so that the 0 proves the change was dropped, not merely
  // hidden while the layer was read-only.
  layer.SetReadOnly(0);
  EXPECT_EQ(0, layer.IsModified());
}

TEST(OrvLayerTest, SetKindDbDeletesOrKeepsTheOldTableAndCanExchangeIds) {
  OrvLayer layer;
  OrvDb stray;
  // Kind 8 has no table, so the call is refused and must not take ownership: stray lives on the
  // stack and cannot be deleted by the layer.
  EXPECT_EQ(0, layer.SetKindDb(8, &stray, 1));
  OrvDb* oldTable = layer.GetKindDb(3);
  // The id is read first because flags 3 contain 1, which deletes the old table and leaves
  // oldTable dangling. The other bit, 2, hands the old table's id to the new one.
  const int oldId = oldTable->GetObjectId();
  auto* db = new OrvDb();
  ASSERT_EQ(1, layer.SetKindDb(3, db, 3));
  EXPECT_EQ(db, layer.GetKindDb(3));
  EXPECT_EQ(oldId, db->GetObjectId());
  EXPECT_EQ(1, OrvDb::IsRegistered(db));
  EXPECT_EQ(&layer, db->GetOwnerLayer());

  OrvDb* original = layer.GetKindDb(4);
  auto* kept = new OrvDb();
  // With flags 0 the old table stays alive and registered, and it now belongs to the caller, who
  // has to delete it.
  ASSERT_EQ(1, layer.SetKindDb(4, kept, 0));
  EXPECT_EQ(1, OrvDb::IsRegistered(original));
  delete original;
  auto* replaced = new OrvDb();
  OrvDb* before = layer.GetKindDb(4);
  ASSERT_EQ(1, layer.SetKindDb(4, replaced, 0));
  EXPECT_EQ(kept, before);
  delete kept;  // the caller still owns a table it replaced without flag 1
}

// The layer font starts from the user-interface font, which takes the
// configured face, unless the setting asks for the stock GUI font; a layer
// face of its own wins over both.
TEST(OrvLayerTest, TheLayerFontFollowsItsSettings) {
  ScopedProfileFile profile;
  QyWriteProfileString(u"SystemEnvMgr", u"FontFace", u"IPAGothic");
  // Builds a new layer on each call, so every check sees a layer made after the latest setting was
  // written.
  auto face = [] {
    OrvLayer layer;
    return std::u16string(reinterpret_cast<const char16_t*>(layer.GetDispFields(1, 0)->Font->lfFaceName));
  };
  EXPECT_EQ(face(), u"IPAGothic");
  // FontFace still names IPAGothic here, so the changed result shows that a 0 in this setting
  // bypasses the user-interface font altogether.
  QyWriteProfileInt(u"SystemEnvMgr", u"LayerFontNew", 0);
  EXPECT_EQ(face(), u"MS UI Gothic");
  QyWriteProfileString(u"SystemEnvMgr", u"LayerFontFace", u"Noto Sans CJK JP");
  EXPECT_EQ(face(), u"Noto Sans CJK JP");
}

TEST(OrvLayerTest, DisplayDefaults) {
  OrvLayer layer;
  // Each row is one display record, found at slot * 2 + set. Row 3, {1, 0, 1}, is therefore slot 1
  // (arcs), set 1.
  const uint8_t shapes[10][3] = {{1, 1, 0}, {0, 0, 0}, {1, 1, 1}, {1, 0, 1}, {1, 0, 0},
                                 {1, 0, 0}, {1, 1, 0}, {1, 1, 0}, {1, 0, 0}, {1, 0, 0}};
  // Slots run nodes first and arcs second, unlike the kind numbers, so this array translates slot
  // to kind.
  const int kinds[5] = {2, 1, 3, 4, 5};
  for (int slot = 0; slot < 5; ++slot) {
    for (int set = 0; set < 2; ++set) {
      const LayerDisp* disp = layer.GetDispFields(kinds[slot], set);
      ASSERT_NE(nullptr, disp);
      EXPECT_EQ(disp, &layer.GetDispRecords()[slot * 2 + set]);
      for (int b = 0; b < 3; ++b) EXPECT_EQ(shapes[slot * 2 + set][b], disp->LDShape[b]) << slot << set << b;
      EXPECT_EQ(1, disp->SizeFix);
      EXPECT_EQ(1, disp->LDAttrib[6]);
      // A negative lfHeight asks for a character height rather than a cell height, and a width of
      // 0 lets the system choose the width from the font's proportions.
      EXPECT_EQ(-13, disp->Font->lfHeight);
      EXPECT_EQ(0, disp->Font->lfWidth);
    }
  }
  EXPECT_EQ(nullptr, layer.GetDispFields(8, 0));
  EXPECT_EQ(nullptr, layer.GetDispFields(1, 2));
  EXPECT_EQ(1, layer.GetPolCPosType());
  EXPECT_EQ(1, layer.GetUndoSwitch());
  EXPECT_EQ(1, layer.GetLayerBkImage().Preview);

  layer.ClearModified();
  // Works on a copy, because SetDispFields compares it with the stored record: an equal one
  // returns 0 and leaves the layer unmodified, and a single changed field is enough for 1.
  LayerDisp same = *layer.GetDispFields(1, 0);
  EXPECT_EQ(0, layer.SetDispFields(1, 0, same));
  EXPECT_EQ(0, layer.IsModified());
  same.NoMark = 1;
  EXPECT_EQ(1, layer.SetDispFields(1, 0, same));
  EXPECT_EQ(1, layer.IsModified());
  EXPECT_EQ(1, layer.GetDispFields(1, 0)->NoMark);
}

// The second argument of GetArc decides how strict it is: 1 accepts any slot below the capacity, 0
// only a valid record numbered from 1 to the count.
TEST(OrvLayerRecordAccessTest, GrowthAndLookup) {
  OrvLayer layer;
  EXPECT_EQ(nullptr, layer.GetArc(0, 1));
  ASSERT_EQ(1, layer.ReserveArcs(1));
  // A request for 1 on an empty array gives 1 + 255 = 256 slots. Slot 0 is one of them, so the
  // highest number that can be reached is 255.
  EXPECT_EQ(256, layer.GetCapacity(1));
  EXPECT_EQ(nullptr, layer.GetArc(0, 0));
  // Slot 0 exists as an all-zero record and is reachable only with the lenient argument; it never
  // counts as a valid object.
  OrvArcRecord* zero = layer.GetArc(0, 1);
  ASSERT_NE(nullptr, zero);
  const OrvArcRecord empty{};
  EXPECT_EQ(0, std::memcmp(zero, &empty, sizeof(empty)));
  EXPECT_EQ(nullptr, layer.GetArc(-1, 1));
  EXPECT_EQ(nullptr, layer.GetArc(256, 1));

  layer.SetCount(1, 2);
  layer.GetArc(1, 1)->Valid = 1;
  EXPECT_NE(nullptr, layer.GetArc(1, 0));
  EXPECT_EQ(nullptr, layer.GetArc(2, 0));  // not valid
  EXPECT_NE(nullptr, layer.GetArc(3, 1));  // above the count, below the capacity
  EXPECT_EQ(nullptr, layer.GetArc(3, 0));
  // Argument 1 returns the count as set, deleted records included; 0 counts only the valid ones,
  // here arc 1 alone.
  EXPECT_EQ(2, layer.GetCount(1, 1));
  EXPECT_EQ(1, layer.GetCount(1, 0));
  EXPECT_EQ(1, layer.IsValidObject(1, 1, 0));
  EXPECT_EQ(0, layer.IsValidObject(1, 2, 0));
  EXPECT_EQ(0, layer.IsValidObject(1, 0, 0));

  // The next growth adds the larger of extra + 255 and the old capacity.
  ASSERT_EQ(1, layer.ReserveArcs(300));
  // The 2 arcs in use plus 300 do not fit in 256 slots. The growth is the larger of 300 + 255 =
  // 555 and 256, giving 811, and existing records keep their contents.
  EXPECT_EQ(256 + 555, layer.GetCapacity(1));
  EXPECT_EQ(1, layer.GetArc(1, 0)->Valid);
  ASSERT_EQ(1, layer.ReserveArcs(10));
  EXPECT_EQ(811, layer.GetCapacity(1));  // room enough: unchanged

  ASSERT_EQ(1, layer.ReserveNormalPoints(4));
  // This is one more than the arc sum of 4 + 255 = 259, so do not assume that every kind starts
  // from the same size.
  EXPECT_EQ(260, layer.GetCapacity(8));
}

TEST(OrvLayerRecordAccessTest, PolygonsMarkedEightAreLeftOutOnRequest) {
  OrvLayer layer;
  ASSERT_EQ(1, layer.ReservePolygons(3));
  layer.SetCount(3, 3);
  for (int n = 1; n <= 3; ++n) layer.GetPolygon(n, 1)->Valid = 1;
  layer.GetPolygon(2, 1)->Flag = kOrvFlagHole;
  // The two calls read their last argument in opposite ways: 1 makes IsValidObject reject holes,
  // while for GetCount it is 0 that leaves them out.
  EXPECT_EQ(0, layer.IsValidObject(3, 2, 1));
  EXPECT_EQ(1, layer.IsValidObject(3, 2, 0));
  EXPECT_EQ(2, layer.GetCount(3, 0));
  EXPECT_EQ(3, layer.GetCount(3, 1));
}

// While the load state is 1 no points are in memory, so argument 0 answers with the stored 17 and
// argument 1 with the 0 records actually held. Once the state is 0 the stored count no longer
// matters.
TEST(OrvLayerRecordAccessTest, DeferredCountsUseTheStoredCount) {
  OrvLayer layer;
  layer.SetStoredCount(4, 17);
  layer.SetLoadState(1);
  EXPECT_EQ(17, layer.GetCount(4, 0));
  EXPECT_EQ(0, layer.GetCount(4, 1));
  layer.SetLoadState(0);
  EXPECT_EQ(0, layer.GetCount(4, 0));
}

TEST(OrvLayerRecordAccessTest, UnionsGridCellsAndTheTableLink) {
  OrvLayer layer;
  // ReserveUnions takes the base kind, and kind 5 has no unions. Counts and validity checks use
  // the union kind instead, 21 for arcs.
  ASSERT_EQ(0, layer.ReserveUnions(5, 1));
  ASSERT_EQ(1, layer.ReserveUnions(1, 1));
  layer.SetCount(21, 1);
  OrvUnionRecord* onion = layer.GetAuxRecord(1, 1, 1);
  ASSERT_NE(nullptr, onion);
  onion->Valid = 1;
  onion->MemberCount = 2;
  // The test never frees this list: once it hangs on the record it is the layer's, so it has to
  // come from malloc.
  onion->Members = static_cast<int32_t*>(std::malloc(2 * sizeof(int32_t)));
  onion->Members[0] = 4;
  onion->Members[1] = -6;
  EXPECT_EQ(1, layer.IsValidObject(21, 1, 0));
  EXPECT_EQ(0, layer.IsValidObject(22, 1, 0));
  EXPECT_EQ(1, layer.GetCount(21, 0));

  ASSERT_EQ(1, layer.ReserveGridCells(2));
  layer.SetCount(5, 2);
  // Grid cells have their validity in Column: -1 marks an unused cell, while cell 1 with its
  // untouched column counts as valid.
  layer.GetGridCell(2, 1)->Column = -1;
  EXPECT_EQ(1, layer.IsValidObject(5, 1, 0));
  EXPECT_EQ(0, layer.IsValidObject(5, 2, 0));
  EXPECT_EQ(1, layer.GetCount(5, 0));

  layer.ClearUnions(0);
  EXPECT_EQ(0, layer.GetCapacity(21));
  EXPECT_EQ(nullptr, layer.GetAuxRecord(1, 1, 1));
}

TEST(OrvLayerRecordAccessTest, ABigSharedBlockGoesBackToTheBigBlocks) {
  // 8 << 20 is 8,388,608 bytes. The same size is used for every request below, because a released
  // block is matched by its size.
  const size_t bytes = size_t{8} << 20;
  auto* big = static_cast<uint8_t*>(PlatBigAllocate(bytes));
  ASSERT_NE(nullptr, big);
  {
    OrvLayer layer;
    layer.SetSharedBigVertexBlock(big, bytes);
    EXPECT_EQ(big, layer.GetSharedVertexBlock());
    EXPECT_EQ(bytes, layer.GetSharedVertexBlockSize());
    EXPECT_TRUE(layer.IsInSharedVertexBlock(big + bytes - 1));
    layer.FreeVertexBuffer(big + 64);  // must not reach an allocator
    // Replaced by a malloc'd block, the big one is kept for the next request
    // of its size.
    layer.SetSharedVertexBlock(static_cast<uint8_t*>(std::malloc(64)), 64);
    EXPECT_FALSE(layer.IsInSharedVertexBlock(big));
    // Getting the same address back shows that the layer returned the block to the big-block
    // allocator. The test owns it again from here until it hands it over once more.
    auto* again = static_cast<uint8_t*>(PlatBigAllocate(bytes));
    EXPECT_EQ(big, again);
    // The layer frees its malloc'd block and adopts this one to the end.
    layer.SetSharedBigVertexBlock(again, bytes);
  }
  // The layer was destroyed at the end of the scope above, so the block must be available again.
  // No layer owns it now, and the test frees it itself.
  auto* last = static_cast<uint8_t*>(PlatBigAllocate(bytes));
  EXPECT_EQ(big, last);
  PlatBigFree(last, bytes);
}

TEST(OrvLayerRecordAccessTest, ListsInsideTheSharedBlockAreCopiedNeverFreed) {
  OrvLayer layer;
  auto* block = static_cast<uint8_t*>(std::malloc(64));
  // Each byte holds its own index, so a copy shows where it came from: one taken at block + 16
  // starts with 16, 17, 18.
  for (int i = 0; i < 64; ++i) block[i] = static_cast<uint8_t>(i);
  layer.SetSharedVertexBlock(block, 64);
  uint8_t* inside = block + 16;
  EXPECT_TRUE(layer.IsInSharedVertexBlock(inside));
  EXPECT_FALSE(layer.IsInSharedVertexBlock(block + 64));
  layer.FreeVertexBuffer(inside);  // must not reach the allocator
  // The old size, 8, limits what is copied; the 24 bytes added after it have no defined content
  // and are not checked.
  auto* grown = static_cast<uint8_t*>(layer.ReallocVertexBuffer(inside, 8, 32));
  ASSERT_NE(nullptr, grown);
  EXPECT_FALSE(layer.IsInSharedVertexBlock(grown));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(16 + i, grown[i]);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(i, block[i]);
  // Shrinking a list inside the block also yields a separate copy, here the two bytes 4 and 5, and
  // the block stays as it was.
  auto* shrunk = static_cast<uint8_t*>(layer.ReallocVertexBuffer(block + 4, 8, 2));
  ASSERT_NE(nullptr, shrunk);
  EXPECT_EQ(4, shrunk[0]);
  EXPECT_EQ(5, shrunk[1]);
  layer.FreeVertexBuffer(grown);
  layer.FreeVertexBuffer(shrunk);

  // Arc vertex arrays inside the block survive clearing the arcs.
  ASSERT_EQ(1, layer.ReserveArcs(1));
  layer.SetCount(1, 1);
  // AP points into the shared block, so ClearArcs must drop the record without freeing the array.
  // Reading byte 8 afterwards confirms that the block is still there.
  layer.GetArc(1, 1)->AP = reinterpret_cast<double*>(block + 8);
  layer.ClearArcs();
  EXPECT_EQ(0, layer.GetCapacity(1));
  EXPECT_EQ(8, block[8]);
}

}  // namespace

namespace {

// A layer with ten arcs (all valid), three polygons (2 a hole) and two
// point unions of points 1 and 2.
class OrvLayerMarksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, layer.ReserveArcs(10));
    layer.SetCount(1, 10);
    // The lenient argument 1 is needed here: GetArc(n, 0) returns null for a record whose Valid is
    // not yet set.
    for (int n = 1; n <= 10; ++n) layer.GetArc(n, 1)->Valid = 1;
    ASSERT_EQ(1, layer.ReservePolygons(3));
    layer.SetCount(3, 3);
    for (int n = 1; n <= 3; ++n) layer.GetPolygon(n, 1)->Valid = 1;
    layer.GetPolygon(2, 1)->Flag = kOrvFlagHole;
    ASSERT_EQ(1, layer.ReservePoints(3));
    layer.SetCount(4, 3);
    for (int n = 1; n <= 3; ++n) layer.GetPoint(n, 1)->Valid = 1;
    ASSERT_EQ(1, layer.ReserveUnions(4, 2));
    layer.SetCount(24, 2);
    OrvUnionRecord* onion = layer.GetAuxRecord(4, 1, 1);
    onion->Valid = 1;
    onion->MemberCount = 2;
    onion->Members = static_cast<int32_t*>(std::malloc(2 * sizeof(int32_t)));
    onion->Members[0] = 1;
    onion->Members[1] = 2;
    // The second union is valid but is given no members, and point 3 belongs to no union, which
    // gives the member tests their negative cases.
    layer.GetAuxRecord(4, 2, 1)->Valid = 1;
  }
  OrvLayer layer;
};

// The mask is handled as a whole, not bit by bit. Arc 1 holds 2, which shares a bit with 3, so
// both bits are cleared and 0 remains, where an exclusive or would leave 1. Arc 2 shares none and
// gets 3.
TEST_F(OrvLayerMarksTest, ToggleClearsSharedBitsAndSetsMissingOnes) {
  layer.GetArc(1, 1)->Flag = 2;
  ASSERT_EQ(1, layer.ToggleFlagsOfKind(1, 3));
  EXPECT_EQ(0u, layer.GetArc(1, 1)->Flag);
  EXPECT_EQ(3u, layer.GetArc(2, 1)->Flag);
}

TEST_F(OrvLayerMarksTest, MarkObjectsClearsTheKindFirstAndIgnoresNumbersOutOfRange) {
  // Arc 5 carries the marked bit and another one. Clearing the kind first may remove only the 4,
  // so 1 must remain.
  layer.GetArc(5, 1)->Flag = 4 | 1;
  const int numbers[] = {2, 99};
  EXPECT_EQ(1, layer.MarkObjects(1, 4, numbers, 2, 0));
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(n == 2, (layer.GetArc(n, 1)->Flag & 4) != 0) << n;
  EXPECT_EQ(1u, layer.GetArc(5, 1)->Flag);
  EXPECT_EQ(0, layer.MarkObjects(1, 4, numbers, 0, 0));

  // Unions with option bit 1 mark their members too.
  const int unions[] = {1};
  // Point 3 is outside the union but carries the flag beforehand; it must lose it, which shows
  // that the members' kind is cleared before marking too.
  layer.GetPoint(3, 1)->Flag = 32;
  EXPECT_EQ(1, layer.MarkObjects(24, 32, unions, 1, 2));
  EXPECT_EQ(32u, layer.GetAuxRecord(4, 1, 1)->Flag);
  EXPECT_EQ(32u, layer.GetPoint(1, 1)->Flag);
  EXPECT_EQ(32u, layer.GetPoint(2, 1)->Flag);
  EXPECT_EQ(0u, layer.GetPoint(3, 1)->Flag);
}

TEST_F(OrvLayerMarksTest, CollectCountAndAnyFlagged) {
  layer.SetRecordFlags(1, 3, 0, 16);
  layer.SetRecordFlags(1, 7, 0, 16);
  // Arc 7 keeps flag 16 but is deleted, so collecting, counting and IsForbidden must all pass it
  // over.
  layer.GetArc(7, 1)->Valid = 0;
  // The list starts with an entry to show that CollectByFlag appends. Its return value counts only
  // what it added.
  std::vector<int> list = {42};
  EXPECT_EQ(1, layer.CollectByFlag(1, 16, list));
  EXPECT_EQ((std::vector<int>{42, 3}), list);
  EXPECT_EQ(1, layer.CountFlagged(1, 16));
  EXPECT_EQ(1, layer.IsForbidden(1, 3));
  EXPECT_EQ(0, layer.IsForbidden(1, 7));
  EXPECT_EQ(0, layer.SetRecordFlags(1, 11, 0, 1));
  EXPECT_EQ(1, layer.AnyArcFlagged(16));
  EXPECT_EQ(0, layer.AnyNodeFlagged(16));

  // Holes count only when the mask asks for the hole flag itself: 8 finds polygon 2, while flag 1
  // on that same hole stays unseen until polygon 3 carries it too.
  EXPECT_EQ(1, layer.AnyPolygonFlagged(8));
  layer.SetRecordFlags(3, 2, 0, 1);
  EXPECT_EQ(0, layer.AnyPolygonFlagged(1));  // only the hole carries it
  layer.SetRecordFlags(3, 3, 0, 1);
  EXPECT_EQ(1, layer.AnyPolygonFlagged(1));
}

TEST_F(OrvLayerMarksTest, ListsLeaveOutDeletedObjectsAndHoles) {
  layer.GetArc(4, 1)->Valid = 0;
  std::vector<int> arcs;
  EXPECT_EQ(9, layer.ListObjects(1, arcs));
  EXPECT_EQ(std::find(arcs.begin(), arcs.end(), 4), arcs.end());
  std::vector<int> polygons;
  EXPECT_EQ(2, layer.ListObjects(3, polygons));
  EXPECT_EQ((std::vector<int>{1, 3}), polygons);
  // Only 3 and 1 survive, in their given order: -1 and 0 are no record numbers, 2 is a hole, and 4
  // and 11 lie beyond the count of 3. The result is the number of ids kept.
  std::vector<int> ids = {3, -1, 2, 0, 4, 11, 1};
  EXPECT_EQ(2, layer.PurgeInvalidIds(3, ids));
  EXPECT_EQ((std::vector<int>{3, 1}), ids);
  EXPECT_EQ(1, layer.ContainsArcs());
  EXPECT_EQ(0, layer.ContainsNodes());
  // Both the union kind 24 and its base kind 4 are accepted, and 0 asks whether any kind has
  // unions.
  EXPECT_EQ(1, layer.HasAuxRecords(24));
  EXPECT_EQ(1, layer.HasAuxRecords(4));
  EXPECT_EQ(0, layer.HasAuxRecords(21));
  EXPECT_EQ(1, layer.HasAuxRecords(0));
}

TEST_F(OrvLayerMarksTest, StampsAndSelectionCopy) {
  EXPECT_EQ(1, layer.StampRecord(1, 2, 12345));
  EXPECT_EQ(12345, layer.GetRecordTime(1, 2));
  EXPECT_EQ(1, layer.StampRecord(1, 50, 1));  // known kind, number beyond the count
  EXPECT_EQ(0, layer.StampRecord(6, 1, 1));
  EXPECT_EQ(0, layer.StampRecord(1, 0, 1));
  // Times are stored in 32 bits, so 0x100000005 loses its high part and is read back as 5.
  layer.StampAllRecords(0x100000005LL);
  EXPECT_EQ(5, layer.GetRecordTime(1, 10));
  EXPECT_EQ(5, layer.GetRecordTime(24, 2));
  EXPECT_EQ(5, layer.GetRecordTime(3, 3));
  // A time of 0 is not stored as such; the record gets a nonzero time in its place.
  layer.StampRecord(4, 1, 0);
  EXPECT_NE(0, layer.GetRecordTime(4, 1));

  layer.SetRecordFlags(1, 2, 0, 1);
  layer.SetRecordFlags(1, 9, 0, 1);
  // The table needs its ten records before the selection is copied, since arcs 2 and 9 are
  // selected by record number.
  layer.GetKindDb(1)->SetRecordCount(10);
  EXPECT_EQ(1, layer.SyncSelection(1));
  std::vector<int32_t> selection;
  layer.GetKindDb(1)->GetSelectionVector(&selection);
  EXPECT_EQ((std::vector<int32_t>{2, 9}), selection);
}

// Kind 11 addresses the per-arc set kept beside the arcs: counted, stamped,
// read back and emptied with the arcs; an entry older than its arc is not
// current.
TEST_F(OrvLayerMarksTest, ColourMapsOfArcsAreKindEleven) {
  const _FPOINT circle[2] = {{0, 0, 0}, {1, 0, 0}};
  ASSERT_TRUE(layer.GetColorMap()->Set(2, circle, 2, kOrvCurveCircle, 50));
  ASSERT_TRUE(layer.GetColorMap()->Set(5, circle, 2, kOrvCurveCircle, 60));
  EXPECT_EQ(2, layer.GetCount(kOrvKindColorMap, 0));
  EXPECT_EQ(2, layer.GetCount(kOrvKindColorMap, 1));
  // The map was stored with time 50, so an arc time of 100 makes it outdated: argument 0 now
  // returns null, while 1 still returns the map.
  layer.GetArc(2, 1)->TM = 100;
  EXPECT_EQ(nullptr, layer.GetArcColorMap(2, 0));
  ASSERT_NE(nullptr, layer.GetArcColorMap(2, 1));
  EXPECT_EQ(50, layer.GetRecordTime(kOrvKindColorMap, 2));

  EXPECT_EQ(1, layer.StampRecord(kOrvKindColorMap, 2, 200));
  EXPECT_EQ(200, layer.GetRecordTime(kOrvKindColorMap, 2));
  EXPECT_EQ(layer.GetColorMap()->Find(2), layer.GetArcColorMap(2, 0));
  EXPECT_EQ(0, layer.StampRecord(kOrvKindColorMap, 0, 1));
  // A valid kind and number give 1 even when the arc has no map. No map is created, so the time
  // read back is 0.
  EXPECT_EQ(1, layer.StampRecord(kOrvKindColorMap, 7, 1));  // an arc without a map
  EXPECT_EQ(0, layer.GetRecordTime(kOrvKindColorMap, 7));
  EXPECT_EQ(0, layer.GetRecordTime(kOrvKindColorMap, -1));

  // Deleting the arc hides its map from the strict lookup, but the map itself stays and is still
  // stamped and counted.
  layer.GetArc(5, 1)->Valid = 0;
  EXPECT_EQ(nullptr, layer.GetArcColorMap(5, 0));
  EXPECT_NE(nullptr, layer.GetArcColorMap(5, 1));
  EXPECT_EQ(nullptr, layer.GetArcColorMap(9, 1));

  EXPECT_EQ(2, layer.StampRecordsOfKind(kOrvKindColorMap, 300));
  EXPECT_EQ(300, layer.GetRecordTime(kOrvKindColorMap, 5));
  layer.StampAllRecords(0x100000009LL);
  EXPECT_EQ(9, layer.GetRecordTime(kOrvKindColorMap, 2));
  EXPECT_EQ(9, layer.GetRecordTime(kOrvKindColorMap, 5));

  layer.ClearArcs();
  EXPECT_EQ(0, layer.GetCount(kOrvKindColorMap, 0));
  EXPECT_EQ(nullptr, layer.GetArcColorMap(2, 1));
}

TEST_F(OrvLayerMarksTest, SettingsMarkTheLayerModified) {
  layer.ClearModified();
  layer.SetKindTitle(0, u"");
  EXPECT_EQ(1, layer.IsModified());
  layer.SetKindTitle(0, u"Survey");
  // Title index 0 covers the kinds 1 to 5 at once.
  for (int kind = 1; kind <= 5; ++kind) EXPECT_EQ(u"Survey", *layer.GetKindTitle(kind));
  EXPECT_EQ(nullptr, layer.GetKindTitle(8));

  layer.ClearModified();
  // These equal the values a new layer already has, and setting an unchanged value must not mark
  // the layer modified.
  layer.SetOrderValue(0);
  ScaleDispControl same;
  layer.SetScaleDispControl(same);
  EXPECT_EQ(0, layer.IsModified());
  ScaleDispControl control;
  control.Ctrl = 1;
  // This limits the scale denominator from above: 1:5000 is still shown, 1:20000 is not.
  control.MinDenomi = 10000;
  layer.SetScaleDispControl(control);
  EXPECT_EQ(1, layer.IsModified());
  EXPECT_EQ(1, layer.IsShownAtScale(5000));
  EXPECT_EQ(0, layer.IsShownAtScale(20000));
}

TEST_F(OrvLayerMarksTest, RefreshStatesSetsParentsUnlessAsked) {
  auto* children = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
  children[0] = 2;
  // Polygon 1 lists polygon 2 as its child, but nothing sets the child's PAR yet; RefreshStates
  // derives it from these lists.
  layer.GetPolygon(1, 1)->PCH = children;
  layer.GetPolygon(1, 1)->ChildCount = 1;
  // Record 3 is slot 1, set 1, the second display record of arcs. The 7 is replaced by 2 even when
  // the parents are left alone.
  layer.GetDispRecords()[3].LDShape[0] = 7;
  layer.RefreshStates(0x20000000);
  EXPECT_EQ(0, layer.GetPolygon(2, 1)->PAR);
  EXPECT_EQ(2, layer.GetDispRecords()[3].LDShape[0]);
  layer.RefreshStates(0);
  EXPECT_EQ(1, layer.GetPolygon(2, 1)->PAR);
}

}  // namespace

namespace {

TEST_F(OrvLayerMarksTest, ArrayFormsAndUnionFlags) {
  layer.GetArc(6, 1)->Valid = 0;
  QyArray<int> arcs;
  EXPECT_EQ(9, layer.ListObjects(1, arcs));
  EXPECT_EQ(9, arcs.GetSize());
  QyArray<int> ids;
  // Only 2 remains: arc 6 was deleted above, -3 is no record number and 12 is beyond the ten arcs.
  for (int n : {6, 2, -3, 12}) ids.Add(n);
  EXPECT_EQ(1, layer.PurgeInvalidIds(1, ids));
  EXPECT_EQ(2, ids[0]);
  QyArray<int> marks;
  marks.Add(3);
  EXPECT_EQ(1, layer.MarkObjects(1, 64, marks, 0));
  EXPECT_EQ(64u, layer.GetArc(3, 1)->Flag);

  // Kind 0 reaches the unions of every kind that has them. Unlike MarkObjects with option 2, the
  // member points keep their flags.
  EXPECT_EQ(1, layer.SetUnionFlags(0, 0, 0x100));
  EXPECT_EQ(0x100u, layer.GetAuxRecord(4, 2, 1)->Flag);
  EXPECT_EQ(0u, layer.GetPoint(1, 1)->Flag & 0x100);
  EXPECT_EQ(0, layer.SetUnionFlags(5, 0, 1));
  layer.SetStoredCount(1, 40);
  // The result is the stored count, although more slots than that are already reserved for arcs.
  EXPECT_EQ(40, layer.GetArcCapacity());
}

}  // namespace

namespace {

// The table answers through its owner layer: it looks for a valid union holding the record and
// returns that union's valid members. With no such union the result is 0 and the vector is
// emptied, so old contents never remain.
TEST_F(OrvLayerMarksTest, TablesFindTheMembersOfTheUnionThatHoldsARecord) {
  OrvDb* points = layer.GetKindDb(4);
  std::vector<int32_t> members;
  EXPECT_EQ(2, points->GetMemberRecords(2, &members));
  EXPECT_EQ((std::vector<int32_t>{1, 2}), members);
  EXPECT_EQ(0, points->GetMemberRecords(3, &members));
  EXPECT_TRUE(members.empty());
  layer.GetPoint(1, 1)->Valid = 0;
  EXPECT_EQ(1, points->GetMemberRecords(2, &members));
  EXPECT_EQ((std::vector<int32_t>{2}), members);
  // Point 2 is still valid here, so the 0 comes from the deleted union alone.
  layer.GetAuxRecord(4, 1, 1)->Valid = 0;
  EXPECT_EQ(0, points->GetMemberRecords(2, &members));
  EXPECT_EQ(0, layer.GetKindDb(1)->GetMemberRecords(1, &members));
}

}  // namespace

namespace {

struct Notice {
  int kind, id, other, code;
};
// The callback is a plain function and cannot carry state, so the notices are collected in a
// global. It outlives a test and has to be cleared before use.
std::vector<Notice> g_notices;

int RecordNotice(int32_t kind, int32_t id, int32_t other, int32_t code, int32_t, int32_t) {
  g_notices.push_back({kind, id, other, code});
  return 0;
}

TEST(OrvLayerTest, ChangesOfTheOwnFlagAreAnnouncedOnce) {
  OrvLayer layer;
  // Cleared before the callback is installed, so that this change is not among the notices
  // counted.
  layer.ClearModified();
  QyScopedHook callback(&OrvSetChangeCallback, &RecordNotice);
  OrvChangeHookScope scope(10);
  g_notices.clear();
  layer.SetModified(1);
  layer.SetModified(1);
  ASSERT_EQ(1u, g_notices.size());
  EXPECT_EQ(2, g_notices[0].kind);
  EXPECT_EQ(layer.GetObjectId(), g_notices[0].id);
  EXPECT_EQ(0, g_notices[0].other);
  EXPECT_EQ(1, g_notices[0].code);
  // Going back to unmodified is a change as well and is announced. The read-only layer below
  // ignores its change, so the total stays at 2.
  layer.SetModified(0);
  EXPECT_EQ(2u, g_notices.size());
  layer.SetReadOnly(1);
  layer.SetModified(1);
  EXPECT_EQ(2u, g_notices.size());
}

TEST(OrvLayerTest, LatestTimeStampTakesTheTablesWhenAsked) {
  OrvLayer layer;
  layer.SetTimeStamp(1000);
  // The table is given a later time than the layer, so 5000 can only come from looking at the
  // tables; argument 0 looks at the layer alone.
  layer.GetKindDb(3)->SetTimeStamp(5000);
  EXPECT_EQ(1000, layer.GetLatestTimeStamp(0));
  EXPECT_EQ(5000, layer.GetLatestTimeStamp(1));
}

}  // namespace

namespace {

class CountingLayer : public OrvLayer {
 public:
  // Counts the call and loads nothing, so the load state stays 1 and a further load would be
  // noticed.
  int LoadDeferred(int, QyProgress*) override {
    ++loads;
    return 0;
  }
  int loads = 0;
};

TEST(OrvLayerTest, SwitchingADeferredLayerOnLoadsIt) {
  CountingLayer layer;
  EXPECT_EQ(1, layer.GetStatus());
  layer.SetLoadState(1);
  layer.SetStatus(0);
  EXPECT_EQ(0, layer.loads);
  // Loading needs both a change from off to on and a load state of 1. Repeating the same status
  // does nothing, and once the state is 0, going from 0 to 2 loads nothing either.
  layer.SetStatus(1);
  EXPECT_EQ(1, layer.loads);
  layer.SetStatus(1);  // no change, no load
  EXPECT_EQ(1, layer.loads);
  layer.SetLoadState(0);
  layer.SetStatus(0);
  layer.SetStatus(2);
  EXPECT_EQ(1, layer.loads);
}

}  // namespace
