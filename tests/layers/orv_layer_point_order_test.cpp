// Sorting a layer's point table: the points follow their records into the
// new order, and the point unions name the points by their new numbers.
#include <gtest/gtest.h>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"

TEST(OrvLayerPointOrder, PointsFollowTheirSortedRecordsAndUnionsAreRenumbered) {
  OrvLayer layer;
  OrvDb* table = layer.GetKindDb(kOrvKindPoint);
  table->AddFieldNamed(kOrvFieldInteger, u"key", 0, 0);
  const int keys[] = {30, 10, 20};
  for (int i = 0; i < 3; ++i) {
    const _FPOINT at(keys[i], -keys[i]);
    const int n = layer.AddPoint(1, &at, 0);
    table->SetCellInt(0, n, keys[i]);
  }
  layer.DeletePoint(2);  // a freed slot moves with its record too
  const int32_t members[] = {1, -3};
  const int onion = layer.AddUnion(kOrvKindPoint, 1, 2, members);
  ASSERT_GT(onion, 0);

  const int field = 0, ascending = 0;
  ASSERT_EQ(table->SortRecords(&field, &ascending, 1), 1);
  const int expected[] = {10, 20, 30};
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(table->GetCellInt(0, n, 1), expected[n - 1]) << n;
    EXPECT_DOUBLE_EQ(layer.GetPoint(n, 1)->P[0], expected[n - 1]) << n;
  }
  EXPECT_EQ(layer.GetPoint(1, 1)->Valid, 0);  // the freed slot of key 10
  EXPECT_EQ(layer.GetPoint(3, 1)->Valid, 1);
  const OrvUnionRecord* members2 = layer.GetAuxRecord(kOrvKindPoint, onion, 1);
  ASSERT_NE(members2, nullptr);
  ASSERT_EQ(members2->MemberCount, 2);
  EXPECT_EQ(members2->Members[0], 3);   // key 30 was point 1
  EXPECT_EQ(members2->Members[1], -2);  // key 20 was point 3
}
