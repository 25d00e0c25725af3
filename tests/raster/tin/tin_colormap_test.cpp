// The TIN colour map's record: its 688 bytes, the ramp block after it, and
// the refusals of short and malformed records.
#include "raster/tin/tin_colormap.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/orv_le.h"
#include "foundation/qy_file.h"

namespace {

// Saves the map into a memory file and hands back all its bytes. The write leaves the file
// position at the end, so it must go back to the start before the read.
std::vector<uint8_t> Saved(TinColormap& map) {
  QyFile file(QyFile::kMemory);
  EXPECT_EQ(map.SaveBinary(&file, nullptr, nullptr), 1);
  std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

// Feeds bytes to the loader as a memory file and answers its result, with the code of a refusal in
// *code. The map is the caller's, so a test can see what a failed load leaves in it.
int Loaded(const std::vector<uint8_t>& bytes, TinColormap* map, int* code) {
  QyFile file(QyFile::kMemory);
  file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  file.SeekToBegin();
  return map->LoadBinary(&file, code, nullptr);
}

TEST(TinColormap, RecordWithoutAndWithARamp) {
  TinColormap map;
  EXPECT_EQ(map.Opacity, 220);
  EXPECT_EQ(map.BlendMode, 2);
  EXPECT_EQ(map.TransparentSwitch, 1);
  EXPECT_EQ(map.TransparentColour, 0xFFFFFFu);
  map.DisplayFlags = 6;
  EXPECT_EQ(map.CellPixels(), 3);
  map.Opacity = 128;
  auto bytes = Saved(map);
  ASSERT_EQ(bytes.size(), 688u);
  EXPECT_EQ(orv_le::GetI32(bytes.data()), 688);
  EXPECT_EQ(orv_le::GetI32(bytes.data() + 16), 6);
  EXPECT_EQ(orv_le::GetI32(bytes.data() + 32), 128);
  // Without a ramp the 24 bytes at 352 stay zero. With one they hold a flag of 1, the ramp's
  // length at 360 and its offset in the file at 368.
  for (int k = 0; k < 24; ++k) EXPECT_EQ(bytes[352 + k], 0);
  map.SetRampBlock({1, 2, 3, 4, 5});
  EXPECT_EQ(map.IsModified(), 1);
  bytes = Saved(map);
  // The five ramp bytes follow the record directly: 688 + 5 = 693.
  ASSERT_EQ(bytes.size(), 693u);
  EXPECT_EQ(orv_le::GetI32(bytes.data() + 352), 1);
  EXPECT_EQ(orv_le::GetI64(bytes.data() + 352 + 8), 5);
  EXPECT_EQ(orv_le::GetI64(bytes.data() + 352 + 16), 688);
  TinColormap back;
  int code = 0;
  ASSERT_EQ(Loaded(bytes, &back, &code), 1);
  EXPECT_EQ(back.DisplayFlags, 6);
  EXPECT_EQ(back.Opacity, 128);
  EXPECT_EQ(back.GetRampBlock(), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
}

TEST(TinColormap, ShortAndMalformedRecords) {
  TinColormap map;
  auto bytes = Saved(map);
  TinColormap back;
  // A marker that differs from the saved default of 220, so a value taken over before the refusal
  // would show.
  back.Opacity = 7;
  int code = 0;
  EXPECT_EQ(Loaded({bytes.begin(), bytes.begin() + 100}, &back, &code), 0);
  EXPECT_EQ(code, 102);
  // Only the length stored in the record is wrong here. All 688 bytes are present, so the answer
  // is 1003 and not the 102 of a short read.
  orv_le::PutI32(bytes.data(), 600);
  EXPECT_EQ(Loaded(bytes, &back, &code), 0);
  EXPECT_EQ(code, 1003);
  EXPECT_EQ(back.Opacity, 7);  // the record keeps its values
}

TEST(TinColormap, DefaultRampRunsFromBlueToRed) {
  EXPECT_EQ(TinColormap::DefaultRampColour(0, 0, 10), TinColormap::kLowColour);
  EXPECT_EQ(TinColormap::DefaultRampColour(10, 0, 10), TinColormap::kHighColour);
  // A height above the range takes the colour of its upper end.
  EXPECT_EQ(TinColormap::DefaultRampColour(99, 0, 10), TinColormap::kHighColour);
  const uint32_t middle = TinColormap::DefaultRampColour(5, 0, 10);
  // The low byte holds red, rounded to the nearest: (128 + 255 + 1) / 2 = 192.
  EXPECT_EQ(middle & 0xFF, (128u + 255u + 1) / 2);  // red halfway
}

}  // namespace
