// The pyramid writer's level store in both its forms (a temporary file, and
// memory when the store fits): background where nothing was written,
// writes across chunk edges and past the end, in-place spans; and the
// red-blue swap of three-byte pixels that the writers share.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "raster/orv_tiff_page.h"
#include "raster/orv_wtiff_level_store.h"

namespace {

constexpr uint64_t kMb = uint64_t{1} << 20;

// The bytes a store of this background reads where nothing was written.
std::vector<uint8_t> Background(uint64_t offset, size_t count, const uint8_t* pattern) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = pattern[(offset + i) & 3];
  return bytes;
}

TEST(WTiffLevelStore, BothFormsKeepWhatIsWrittenAndTheBackgroundElsewhere) {
  const uint8_t pattern[4] = {255, 254, 253, 0};
  auto file = OrvWTiffLevelStore::Create(0, pattern, 0);
  auto memory = OrvWTiffLevelStore::Create(0, pattern, 8 * kMb);
  ASSERT_NE(file, nullptr);
  ASSERT_NE(memory, nullptr);
  EXPECT_FALSE(file->InMemory());
  EXPECT_EQ(file->Span(0, 16), nullptr);
  if (!memory->InMemory()) GTEST_SKIP() << "too little free memory for a store of 8 MB";
  ASSERT_EQ(file->Reserve(3 * kMb), 1);
  ASSERT_EQ(memory->Reserve(3 * kMb), 1);
  std::vector<uint8_t> want = Background(0, 14 * kMb, pattern);
  std::mt19937 random(7);
  // Writes of odd sizes at odd offsets, across chunk edges, some past the
  // reserved size and past the expected size (the store grows).
  for (int n = 0; n < 60; ++n) {
    const uint64_t offset = random() % (11 * kMb);
    const size_t count = 1 + random() % (n % 3 == 0 ? kMb + 3 : 5000);
    std::vector<uint8_t> data(count);
    for (uint8_t& b : data) b = static_cast<uint8_t>(random());
    std::memcpy(want.data() + offset, data.data(), count);
    std::vector<uint8_t> copy = data;
    ASSERT_EQ(file->WriteConsuming(offset, copy.data(), count), 1);
    ASSERT_EQ(memory->Write(offset, data.data(), count), 1);
  }
  for (const uint64_t offset : {uint64_t{0}, kMb - 5, 3 * kMb - 1, 7 * kMb + 11, 11 * kMb}) {
    SCOPED_TRACE(offset);
    const size_t count = static_cast<size_t>(kMb + 9);
    std::vector<uint8_t> fromFile(count), fromMemory(count);
    ASSERT_EQ(file->Read(offset, fromFile.data(), count), 1);
    ASSERT_EQ(memory->Read(offset, fromMemory.data(), count), 1);
    const std::vector<uint8_t> expected(want.begin() + static_cast<std::ptrdiff_t>(offset),
                                        want.begin() + static_cast<std::ptrdiff_t>(offset + count));
    EXPECT_TRUE(fromFile == expected);
    EXPECT_TRUE(fromMemory == expected);
  }
  // Far beyond anything written both read as background.
  std::vector<uint8_t> far(100);
  ASSERT_EQ(file->Read(40 * kMb + 1, far.data(), far.size()), 1);
  EXPECT_EQ(far, Background(40 * kMb + 1, far.size(), pattern));
  ASSERT_EQ(memory->Read(40 * kMb + 1, far.data(), far.size()), 1);
  EXPECT_EQ(far, Background(40 * kMb + 1, far.size(), pattern));
  // A span shows what was written, and changes through it are read back.
  uint8_t* span = memory->Span(5 * kMb - 2, 4);
  ASSERT_NE(span, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(span, span + 4),
            std::vector<uint8_t>(want.begin() + 5 * kMb - 2, want.begin() + 5 * kMb + 2));
  span[1] = 42;
  uint8_t back = 0;
  ASSERT_EQ(memory->Read(5 * kMb - 1, &back, 1), 1);
  EXPECT_EQ(back, 42);
  // A span of bytes never written holds the background.
  span = memory->Span(20 * kMb + 3, 9);
  ASSERT_NE(span, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(span, span + 9), Background(20 * kMb + 3, 9, pattern));
}

TEST(TiffSwapRedBlue, EveryLengthInPlaceAndIntoAnotherRow) {
  for (size_t pixels = 0; pixels < 40; ++pixels) {
    SCOPED_TRACE(pixels);
    std::vector<uint8_t> row(3 * pixels + 1), want(3 * pixels + 1);
    for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i * 37 + 1);
    want = row;
    for (size_t p = 0; p < pixels; ++p) std::swap(want[3 * p], want[3 * p + 2]);
    // Into another row: the byte after the last pixel is left alone.
    std::vector<uint8_t> out(row.size(), 0xAA);
    TiffSwapRedBlue24(row.data(), out.data(), pixels);
    EXPECT_TRUE(std::equal(out.begin(), out.end() - 1, want.begin()));
    EXPECT_EQ(out.back(), 0xAA);
    TiffSwapRedBlue24(row.data(), row.data(), pixels);
    EXPECT_EQ(row, want);
  }
}

}  // namespace
