// The index entry of the basic-map import's feature spool.
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "exchange/basemap/ntxgml_feature_spool.h"

// Constructs an index entry by placement new over memory filled with 0xA5, so that a checked
// member left unset would read as non-zero; the destructor is called by hand because the storage
// is a plain byte array.
TEST(FeatureSpoolEntry, ANewEntryIsAllZeroEvenOverUsedMemory) {
  alignas(FeatureSpoolEntry) unsigned char storage[sizeof(FeatureSpoolEntry)];
  std::memset(storage, 0xA5, sizeof storage);
  const FeatureSpoolEntry* entry = new (storage) FeatureSpoolEntry();
  EXPECT_EQ(entry->bounds.x1, 0.0);
  EXPECT_EQ(entry->bounds.y1, 0.0);
  EXPECT_EQ(entry->bounds.x2, 0.0);
  EXPECT_EQ(entry->bounds.y2, 0.0);
  EXPECT_EQ(entry->position, 0);
  EXPECT_EQ(entry->pointCount, 0);
  EXPECT_EQ(entry->textCount, 0);
  EXPECT_EQ(entry->tag, 0);
  entry->~FeatureSpoolEntry();
}
