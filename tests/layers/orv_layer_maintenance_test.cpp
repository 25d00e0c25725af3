// Record maintenance of a layer: flags set through object references, the
// record-level stamps and the display-field map of a kind's table.
#include <gtest/gtest.h>

#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_protection_mask.h"
#include "foundation/qy_file.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_cover_quad.h"

namespace {

// Four references, two hits. Arc 3 exists in this layer, so its flag staying 0 shows that the
// foreign object id is what rules that reference out, not its number.
TEST(LayerMaintenanceTest, FlagsFromReferencesApplyOnlyToThisLayer) {
  OrvLayer layer;
  layer.ReserveArcs(3);
  layer.ReservePoints(2);
  // With 1 as the second argument GetArc hands out a reserved record before SetCount covers it and
  // before Valid is set. The reads further down pass 0 and rely on both being in place.
  for (int n = 1; n <= 3; ++n) layer.GetArc(n, 1)->Valid = 1;
  layer.GetPoint(1, 1)->Valid = 1;
  layer.SetCount(kOrvKindArc, 3);
  layer.SetCount(kOrvKindPoint, 1);
  layer.GetArc(2, 1)->Flag = 4;
  const int id = layer.GetObjectId();
  const std::vector<OrvObjectRef> refs = {
      {kOrvKindArc, id, 2, 0},     {kOrvKindArc, id + 1, 3, 0},  // another layer
      {0x100 | kOrvKindPoint, id, 1, 0},                         // only the low byte is the kind
      {kOrvKindArc, id, 9, 0},                                   // beyond the count
  };
  // The first mask is cleared and the second is set: arc 2 goes from 4 to 1, point 1 from 0 to 1.
  // The result counts the records reached, here 2 of 4 references.
  EXPECT_EQ(2, layer.SetRecordFlagsFromRefs(refs, 4, 1));
  EXPECT_EQ(1u, layer.GetArc(2, 0)->Flag);
  EXPECT_EQ(0u, layer.GetArc(3, 0)->Flag);
  EXPECT_EQ(1u, layer.GetPoint(1, 0)->Flag);
}

TEST(LayerMaintenanceTest, RecordStampsTakeNowForZeroOrNegativeTimes) {
  OrvPolygonRecord polygon{};
  OrvUnionRecord onion{};
  // The stamp keeps the low 32 bits of the time, so 0x100000005 is stored as 5.
  polygon.Stamp(0x100000005LL);
  onion.Stamp(77);
  EXPECT_EQ(5, polygon.TM);
  EXPECT_EQ(77, onion.TM);
  // The clock is read before both stamps and again after them, which brackets the stored value
  // without needing a fixed time.
  const int64_t before = QyGetCurrentTime();
  polygon.Stamp(-3);
  onion.Stamp(0);
  // Both sides are compared as unsigned 32-bit values, the part of the time that the record holds.
  // As signed numbers, a time above 0x7FFFFFFF would turn negative and break the order.
  EXPECT_GE(static_cast<uint32_t>(polygon.TM), static_cast<uint32_t>(before));
  EXPECT_LE(static_cast<uint32_t>(onion.TM), static_cast<uint32_t>(QyGetCurrentTime()));
  EXPECT_GE(static_cast<uint32_t>(onion.TM), static_cast<uint32_t>(before));
}

TEST(LayerMaintenanceTest, CoversAreKeptPerKindAndGoWithTheirKind) {
  OrvLayer layer;
  layer.ReservePoints(2);
  for (int n = 1; n <= 2; ++n) {
    OrvPointRecord* point = layer.GetPoint(n, 1);
    point->Valid = 1;
    point->P[0] = n;
    point->P[1] = 2 * n;
  }
  layer.SetCount(kOrvKindPoint, 2);
  EXPECT_EQ(nullptr, layer.BuildCover(kOrvKindGridCell, 0));
  OrvLayerCoverQuad* points = layer.BuildCover(kOrvKindPoint, 0);
  ASSERT_NE(nullptr, points);
  EXPECT_EQ(points, layer.GetCover(kOrvKindPoint));
  EXPECT_EQ(layer.GetObjectId(), points->Layer->GetObjectId());
  // The layer has no arcs, yet a cover is built. An empty kind differs from one such as the grid
  // cell above, which gets none.
  ASSERT_NE(nullptr, layer.BuildCover(kOrvKindArc, 0));
  EXPECT_EQ(0, layer.HasCover(kOrvKindNode));
  layer.ClearArcs();
  EXPECT_EQ(0, layer.HasCover(kOrvKindArc));
  EXPECT_EQ(1, layer.HasCover(kOrvKindPoint));
  // Only the point cover is left at this point, and the argument 0 removes it.
  layer.DeleteCover(0);
  EXPECT_EQ(0, layer.HasCover(kOrvKindPoint));
  layer.BuildCover(kOrvKindPolygon, 0);
  layer.ClearAll();
  EXPECT_EQ(0, layer.HasCover(kOrvKindPolygon));
}

class DispFieldMapTest : public ::testing::Test {
 protected:
  // Adds a field of the type shown in front (DispKeyF).
  int Add(int type, int front = 1, int back = 0, int quick = 0) {
    OrvDb* table = layer.GetKindDb(kOrvKindPoint);
    table->AddField(type, 0, 16);
    // The new field is the last one in the table, so its index is the count less one. The maps
    // under test hold these indexes.
    const int index = table->GetFieldCount() - 1;
    OrvDbField* field = table->GetField(index);
    field->DispKeyF = static_cast<uint8_t>(front);
    field->DispKeyB = static_cast<uint8_t>(back);
    field->Qdisp = static_cast<uint8_t>(quick);
    return index;
  }
  OrvLayer layer;
};

TEST_F(DispFieldMapTest, MapsTheDisplayTypesAndListsTheValueFields) {
  const int text = Add(0);
  const int font = Add(11);
  Add(11, 0);                      // not shown in front
  const int font2 = Add(11);       // the last such field wins
  const int rotation = Add(16, 1, 0, 1);  // also in the quick display
  // Nine fields of type 17 meet eight places in the map. The first eight fill Circle in table
  // order; the ninth is not listed as a value field either, since the count below stays 2.
  int circles[9];
  for (int& c : circles) c = Add(17);
  const int chart = Add(26);
  const int date = Add(23);
  const int note = Add(25);
  const int linked = Add(27);
  Add(27);                         // no active link
  // Only the first of the two type 27 fields gets a link status, so TextAttribB receives one entry
  // and the other field appears nowhere.
  layer.GetKindDb(kOrvKindPoint)->GetField(linked)->DbLinkStatus = 2;
  const int real = Add(4, 0, 1);   // back only
  OrvDispFieldMap map;
  int fields[8];
  // Only the text and date fields count as values; the other front fields go to the map. The list
  // is closed by -1, so the caller's array needs one place more than the values it holds.
  EXPECT_EQ(2, layer.MapDispFields(kOrvKindPoint, &map, fields, 8, 0, nullptr, 0, -1));
  EXPECT_EQ(text, fields[0]);
  EXPECT_EQ(date, fields[1]);
  EXPECT_EQ(-1, fields[2]);
  EXPECT_NE(font, map.Font);
  EXPECT_EQ(font2, map.Font);
  EXPECT_EQ(rotation, map.Rotation);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(circles[i], map.Circle[i]);
  EXPECT_EQ(chart, map.Chart);
  EXPECT_EQ(-1, map.TextSize);
  EXPECT_EQ(-1, map.ScaleCtrl);
  ASSERT_EQ(1, map.TextAttribCount);
  EXPECT_EQ(note, map.TextAttrib[0]);
  ASSERT_EQ(1, map.TextAttribBCount);
  EXPECT_EQ(linked, map.TextAttribB[0]);
  // Role 3 takes front or back fields; role 2 never maps a rotation.
  EXPECT_EQ(3, layer.MapDispFields(kOrvKindPoint, &map, fields, 8, 3, nullptr, 0, -1));
  EXPECT_EQ(real, fields[2]);
  EXPECT_EQ(0, layer.MapDispFields(kOrvKindPoint, &map, fields, 8, 2, nullptr, 0, -1));
  // The map still held the rotation index from the calls before, so -1 also shows that each call
  // resets it.
  EXPECT_EQ(-1, map.Rotation);
  EXPECT_EQ(0, layer.MapDispFields(kOrvKindNormalPoint, &map, fields, 8, 0, nullptr, 0, -1));
}

TEST_F(DispFieldMapTest, SelectionLimitProtectionAndLevel) {
  // None of the four fields is shown in front, so role 0 alone would list none of them; only the
  // selection array brings them in.
  const int a = Add(1, 0), b = Add(1, 0), c = Add(1, 0), d = Add(1, 0);
  OrvDbField* protectedField = layer.GetKindDb(kOrvKindPoint)->GetField(b);
  protectedField->ExOpt1 = 1;
  layer.GetKindDb(kOrvKindPoint)->GetField(c)->ViewLevel = 5;
  const uint8_t select[4] = {1, 1, 1, 1};
  OrvDispFieldMap map;
  int fields[8];
  // A selection array replaces the role test; maxFields - 1 are listed at most.
  EXPECT_EQ(3, layer.MapDispFields(kOrvKindPoint, &map, fields, 4, 0, select, 0, -1));
  EXPECT_EQ(c, fields[2]);
  EXPECT_EQ(-1, fields[3]);
  // The mask is a global that outlives this test, so it is put back before the last checks.
  const uint32_t saved = OrvDbProtectionMask;
  OrvDbProtectionMask = 2;
  EXPECT_EQ(4, layer.MapDispFields(kOrvKindPoint, &map, fields, 8, 0, select, 1, -1));
  // With mask 2, the argument 1 above still lists the protected field b, while 2 drops it. The
  // level 3 drops c, whose ViewLevel is 5, which leaves a and d.
  EXPECT_EQ(2, layer.MapDispFields(kOrvKindPoint, &map, fields, 8, 0, select, 2, 3));
  OrvDbProtectionMask = saved;
  EXPECT_EQ(a, fields[0]);
  EXPECT_EQ(d, fields[1]);
}

}  // namespace
