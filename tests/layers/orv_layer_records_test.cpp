#include "layers/orv_layer_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/orv_le.h"

namespace {

using orv_le::GetF64;
using orv_le::GetI32;
using orv_le::GetU32;

TEST(OrvLayerKindTest, SlotsAndKinds) {
  const int kinds[] = {2, 1, 3, 4, 5};
  for (int slot = 0; slot < 5; ++slot) {
    EXPECT_EQ(kinds[slot], OrvLayerKindFromIndex(slot));
    EXPECT_EQ(slot, OrvLayerKindSlot(kinds[slot]));
  }
  for (int kind : {0, 6, 8, 11, 21, 24, -1}) EXPECT_EQ(-1, OrvLayerKindSlot(kind)) << kind;
  for (int index : {-1, 5, 8}) EXPECT_EQ(-1, OrvLayerKindFromIndex(index)) << index;
}

// Stores the record into a buffer prefilled with 0xCC, so that reserved
// bytes that are not written show up.
template <typename Record>
std::vector<uint8_t> Store(const Record& record) {
  std::vector<uint8_t> bytes(Record::kStoredSize, 0xCC);
  record.StoreTo(bytes.data());
  return bytes;
}

void ExpectHead(const std::vector<uint8_t>& bytes, bool reservedZero = true) {
  EXPECT_EQ(1, bytes[0]);
  if (reservedZero) {
    EXPECT_EQ(0, bytes[1]);
  }
  EXPECT_EQ(0, bytes[2]);
  EXPECT_EQ(0, bytes[3]);
  EXPECT_EQ(0x80000005u, GetU32(bytes.data() + 4));
  EXPECT_EQ(-7, GetI32(bytes.data() + 8));
}

TEST(OrvLayerRecordsTest, NodeLayout) {
  OrvNodeRecord node{1, 0x80000005u, -7, 3, {1.5, 2.5, 3.5}, nullptr};
  auto bytes = Store(node);
  ExpectHead(bytes);
  EXPECT_EQ(3, GetI32(bytes.data() + 12));
  EXPECT_EQ(1.5, GetF64(bytes.data() + 16));
  EXPECT_EQ(3.5, GetF64(bytes.data() + 32));
  OrvNodeRecord back{};
  back.LoadFrom(bytes.data());
  EXPECT_EQ(0, std::memcmp(Store(back).data(), bytes.data(), bytes.size()));
}

TEST(OrvLayerRecordsTest, ArcLayout) {
  OrvArcRecord arc{1, 0x80000005u, -7, 11, 12, 13, 14, 5, {1, 2, 3, 4}, {5, 6, 7}, nullptr};
  auto bytes = Store(arc);
  ExpectHead(bytes);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(i == 4 ? 5 : 11 + i, GetI32(bytes.data() + 12 + 4 * i));
  for (int i = 0; i < 7; ++i) EXPECT_EQ(1.0 + i, GetF64(bytes.data() + 32 + 8 * i));
  OrvArcRecord back{};
  back.LoadFrom(bytes.data());
  EXPECT_EQ(0, std::memcmp(Store(back).data(), bytes.data(), bytes.size()));
}

TEST(OrvLayerRecordsTest, PolygonLayout) {
  OrvPolygonRecord pol{1, 0x80000005u, -7, 9, 4, 2, {1, 2, 3, 4}, {5, 6, 1}, nullptr, nullptr};
  auto bytes = Store(pol);
  ExpectHead(bytes);
  EXPECT_EQ(9, GetI32(bytes.data() + 12));
  EXPECT_EQ(4, GetI32(bytes.data() + 16));
  EXPECT_EQ(2, GetI32(bytes.data() + 20));
  EXPECT_EQ(1.0, GetF64(bytes.data() + 24));
  EXPECT_EQ(5.0, GetF64(bytes.data() + 56));
  EXPECT_EQ(1.0, GetF64(bytes.data() + 72));
  OrvPolygonRecord back{};
  back.LoadFrom(bytes.data());
  EXPECT_EQ(0, std::memcmp(Store(back).data(), bytes.data(), bytes.size()));
}

TEST(OrvLayerRecordsTest, PointNormalPointUnionAndGridCellLayouts) {
  OrvPointRecord point{1, 0x80000005u, -7, {10, 20, 30}};
  auto pb = Store(point);
  ExpectHead(pb);
  EXPECT_EQ(30.0, GetF64(pb.data() + 28));

  OrvNormalPointRecord normal{1, 6, 0x80000005u, -7, {1, 2, 3}, {4, 5, 6}, 7};
  auto nb = Store(normal);
  ExpectHead(nb, false);
  EXPECT_EQ(6, nb[1]);
  EXPECT_EQ(1.0, GetF64(nb.data() + 12));
  EXPECT_EQ(4.0, GetF64(nb.data() + 36));
  EXPECT_EQ(7.0, GetF64(nb.data() + 60));
  for (int i = 68; i < 76; ++i) EXPECT_EQ(0, nb[i]) << i;
  OrvNormalPointRecord normalBack{};
  normalBack.LoadFrom(nb.data());
  EXPECT_EQ(0, std::memcmp(Store(normalBack).data(), nb.data(), nb.size()));

  OrvUnionRecord onion{1, 0x80000005u, -7, 2, 3, nullptr};
  auto ub = Store(onion);
  ExpectHead(ub);
  EXPECT_EQ(2, GetI32(ub.data() + 12));
  for (int i = 16; i < 28; ++i) EXPECT_EQ(0, ub[i]) << i;
  EXPECT_EQ(3, GetI32(ub.data() + 28));

  OrvGridCellRecord cell{-1, 4};
  auto cb = Store(cell);
  EXPECT_EQ(-1, GetI32(cb.data()));
  EXPECT_EQ(4, GetI32(cb.data() + 4));
}

}  // namespace
