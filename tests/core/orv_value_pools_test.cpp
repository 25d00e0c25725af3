#include "core/orv_value_pools.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core_test_util.h"
#include "foundation/qy_mem_file.h"

using core_test::Bytes;

TEST(OrvRecordBuffer, OffsetsAndSelfAppends) {
  OrvRecordBuffer pool;
  ASSERT_NE(pool.PtrAt(0), nullptr);
  EXPECT_EQ(std::u16string(pool.PtrAt(0)), u"");
  EXPECT_EQ(std::u16string(pool.PtrAt(2)), u"");
  EXPECT_EQ(pool.PtrAt(4), nullptr);
  EXPECT_EQ(pool.AppendString(u"abc"), 4u);
  EXPECT_EQ(pool.AppendString(nullptr), 0u);
  EXPECT_EQ(pool.Append(0, nullptr), 0u);
  // Appending a text of the pool itself while the pool grows.
  uint32_t offset = pool.AppendString(u"長いテキストです");
  for (int i = 0; i < 20; ++i) offset = pool.AppendString(pool.PtrAt(offset));
  EXPECT_EQ(std::u16string(pool.PtrAt(offset)), u"長いテキストです");
  EXPECT_EQ(std::u16string(pool.PtrAt(4)), u"abc");
  const uint32_t used = pool.GetUsed();
  pool.AppendString(u"dropped");
  pool.SetUsed(used);
  EXPECT_EQ(pool.PtrAt(used), nullptr);
  pool.SetUsed(pool.GetCapacity() + 1);
  EXPECT_EQ(pool.GetUsed(), used);
}

// A text written into the room after the used part becomes the pool's
// only when kept; room asked for past the capacity grows the pool, the
// texts kept before staying as they were.
TEST(OrvRecordBuffer, TextsWrittenInTheTailRoom) {
  OrvRecordBuffer pool;
  char16_t* room = pool.TailRoom(3);
  ASSERT_NE(room, nullptr);
  std::memcpy(room, u"xyz", 6);
  EXPECT_EQ(pool.GetUsed(), 4u);
  room = pool.TailRoom(3);
  std::memcpy(room, u"abc", 6);
  EXPECT_EQ(pool.KeepTail(2), 4u);
  EXPECT_EQ(std::u16string(pool.PtrAt(4)), u"ab");
  EXPECT_EQ(pool.GetUsed(), 10u);
  const std::u16string wide(5000, u'長');
  room = pool.TailRoom(static_cast<uint32_t>(wide.size()));
  ASSERT_NE(room, nullptr);
  EXPECT_GT(pool.GetCapacity(), 10u + 2 * wide.size());
  std::memcpy(room, wide.data(), 2 * wide.size());
  EXPECT_EQ(pool.KeepTail(static_cast<uint32_t>(wide.size())), 10u);
  EXPECT_EQ(std::u16string(pool.PtrAt(10)), wide);
  EXPECT_EQ(std::u16string(pool.PtrAt(4)), u"ab");
  EXPECT_EQ(pool.AppendString(u"next"), 10u + 2 * (wide.size() + 1));
}

TEST(OrvRecordBuffer, StoredFormAndKeys) {
  OrvRecordBuffer pool;
  const uint32_t offsets[4] = {pool.AppendString(u"one"), 0, pool.AppendString(u"三"), 999};
  QyMemFile plain;
  pool.WriteTo(&plain, offsets, 4, nullptr);
  Bytes expected;
  expected.I32(64).I32(1).I32(4).I32(0).Zeros(48);
  expected.U8(3).U8(0).U8('o').U8(0).U8('n').U8(0).U8('e').U8(0);
  expected.U8(0).U8(0);
  expected.U8(1).U8(0).U8(0x09).U8(0x4E);
  expected.U8(0).U8(0);
  std::vector<uint8_t> bytes(plain.GetLength());
  plain.SeekToBegin();
  plain.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  EXPECT_EQ(bytes, expected.data);

  plain.SeekToBegin();
  OrvRecordBuffer back;
  uint32_t read[4];
  EXPECT_EQ(back.ReadFrom(&plain, read, 4, nullptr), 4);
  EXPECT_EQ(std::u16string(back.PtrAt(read[0])), u"one");
  EXPECT_EQ(read[1], 0u);
  EXPECT_EQ(std::u16string(back.PtrAt(read[2])), u"三");
  EXPECT_EQ(read[3], 0u);

  QyMemFile scrambled;
  pool.WriteTo(&scrambled, offsets, 4, "tablepw");
  scrambled.Write("after", 5);
  for (const char* key : {static_cast<const char*>(nullptr), "other"}) {
    scrambled.SeekToBegin();
    OrvRecordBuffer wrong;
    uint32_t out[4] = {9, 9, 9, 9};
    EXPECT_EQ(wrong.ReadFrom(&scrambled, out, 4, key), -1);
    EXPECT_EQ(out[0], 0u);
  }
  scrambled.SeekToBegin();
  OrvRecordBuffer right;
  EXPECT_EQ(right.ReadFrom(&scrambled, read, 4, "tablepw"), 4);
  EXPECT_EQ(std::u16string(right.PtrAt(read[2])), u"三");
  // Fewer values than stored: the file stands just after them.
  scrambled.SeekToBegin();
  OrvRecordBuffer partial;
  EXPECT_EQ(partial.ReadFrom(&scrambled, read, 1, "tablepw"), 4);
  EXPECT_EQ(scrambled.GetPosition(), 64u + 8u);
  EXPECT_EQ(partial.ReadFrom(&scrambled, nullptr, 0, nullptr), 0);  // not a head here
}

TEST(OrvRecordBuffer, SingleValues) {
  OrvRecordBuffer pool;
  std::vector<uint32_t> offsets;
  for (int i = 0; i < 8; ++i) offsets.push_back(pool.AppendString(std::u16string(static_cast<size_t>(i + 1), u'a' + i).c_str()));
  QyMemFile file;
  pool.WriteTo(&file, offsets.data(), 8, nullptr);
  file.SeekToBegin();
  OrvRecordBuffer reader;
  EXPECT_EQ(std::u16string(reader.PtrAt(reader.ReadValueAt(&file, 5))), u"ffffff");
  EXPECT_EQ(std::u16string(reader.PtrAt(reader.ReadValueAt(&file, 2))), u"ccc");
  EXPECT_EQ(std::u16string(reader.PtrAt(reader.ReadValueAt(&file, 7))), u"hhhhhhhh");
  EXPECT_EQ(reader.ReadValueAt(&file, 8), 0u);
}

TEST(OrvBlobBuffer, SlotsAndReplacement) {
  OrvBlobBuffer pool;
  const uint8_t twelve[12] = {1};
  EXPECT_EQ(pool.Add(twelve, 12), 1u);
  EXPECT_EQ(pool.GetUsed(), 32u);
  const uint8_t thirteen[13] = {2};
  EXPECT_EQ(pool.Add(thirteen, 13), 2u);
  EXPECT_EQ(pool.GetUsed(), 64u);
  EXPECT_EQ(pool.Add(twelve, 0), 0u);
  uint32_t length = 9;
  EXPECT_EQ(pool.Get(0, &length), nullptr);
  EXPECT_EQ(length, 0u);
  const uint8_t twenty[20] = {3};
  const uint32_t handle = pool.Add(twenty, 20);
  const uint8_t ten[10] = {4, 5};
  EXPECT_EQ(pool.Set(handle, ten, 10), handle);
  const uint8_t* got = pool.Get(handle, &length);
  EXPECT_EQ(length, 10u);
  EXPECT_EQ(got[1], 5);
  const uint8_t thirty[30] = {6};
  EXPECT_NE(pool.Set(handle, thirty, 30), handle);
  // Values added from the pool itself while it grows.
  uint32_t last = handle;
  for (int i = 0; i < 40; ++i) last = pool.Add(pool.Get(last, &length), length);
  EXPECT_EQ(pool.Get(last, &length)[1], 5);

  const uint32_t handles[3] = {1, 0, handle};
  QyMemFile file;
  pool.WriteTo(&file, handles, 3);
  EXPECT_EQ(file.GetLength(), 64u + 4 + 12 + 4 + 4 + 10);
  file.SeekToBegin();
  OrvBlobBuffer back;
  uint32_t read[3];
  EXPECT_EQ(back.ReadFrom(&file, read, 3), 3);
  EXPECT_EQ(read[1], 0u);
  back.Get(read[2], &length);
  EXPECT_EQ(length, 10u);
  file.SeekToBegin();
  OrvBlobBuffer single;
  const uint32_t first = single.ReadValueAt(&file, 0);  // 12 bytes
  EXPECT_EQ(single.ReadValueAt(&file, 2), first);       // 10 bytes fit: the slot is reused
  single.Get(first, &length);
  EXPECT_EQ(length, 10u);
  EXPECT_EQ(single.ReadValueAt(&file, 1), 0u);  // an empty value
}
