// The pyramid writer's level store in both its forms (a temporary file, and
// memory when the store fits): background where nothing was written,
// writes across chunk edges and past the end, in-place spans, pyramids of
// the same bytes from both; and the red-blue swap of three-byte pixels that
// the writers share.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "raster/orv_tiff_page.h"
#include "raster/orv_wtiff.h"
#include "raster/orv_wtiff_level_store.h"
#include "raster_test_util.h"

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

namespace {

// Every store made while it lives is a temporary file.
class FileStoresOnly {
 public:
  FileStoresOnly() : previous_(OrvWTiffLevelStore::SetMemoryLimit(0)) {}
  ~FileStoresOnly() { OrvWTiffLevelStore::SetMemoryLimit(previous_); }

 private:
  uint64_t previous_;
};

CoordBlock Zone9Block() {
  CoordBlock block{};
  GetDefaultCoordBlock(&block);
  block.Type = kCoordPlane, block.JGD = 2, block.RectKei = 9;
  block.RectQP[0] = _FPOINT(-8000, -34000);
  block.RectQP[1] = _FPOINT(-8000, -33450);
  block.RectQP[2] = _FPOINT(-6900, -33450);
  block.RectQP[3] = _FPOINT(-6900, -34000);
  return block;
}

// A pyramid of pastes at odd places (and one partly outside), built and
// read back as bytes.
std::vector<uint8_t> PyramidBytes(const std::string& path, int side, int bits, int flags) {
  std::vector<RGBQUAD> palette(256);
  for (int i = 0; i < 256; ++i)
    palette[i] = RGBQUAD{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2), 0};
  palette[200] = RGBQUAD{255, 255, 255, 0};
  OrvWTiff pyramid;
  pyramid.SetTitle(u"forms");
  EXPECT_EQ(pyramid.CreatePyramid(plat::FromUtf8(path), Zone9Block(), side, side, bits, 256, palette.data(), 5, flags),
            1);
  const int levels = (flags >> 4) & 0xFF;
  for (int level = 0; level < std::max(levels, 1); ++level) {
    const struct {
      int w, h, x, y;
    } pastes[] = {{side >> level, 300 >> level, 0, 0}, {333, 250, 17 >> level, 401 >> level}, {500, 500, (side >> level) - 200, 3}};
    for (const auto& p : pastes) {
      PackedDib* dib = raster_test::SampleDib(p.w, p.h, bits);
      EXPECT_EQ(pyramid.PasteImage(dib, p.x, p.y, level), 1);
      QyDibFree(dib);
    }
  }
  EXPECT_EQ(pyramid.BuildPyramid(nullptr, nullptr, nullptr), 1);
  pyramid.Close();
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(WTiffLevelStore, PyramidsBuiltInMemoryAndInAFileAreTheSameBytes) {
  TestScratch dir;
  struct Case {
    const char* name;
    int side, bits, flags;
  } cases[] = {
      {"24-bit opaque, computed levels", 1100, 24, OrvWTiff::kPyramidOpaque},
      {"24-bit with white transparent", 1300, 24, 0},
      {"8-bit palette", 1100, 8, 0},
      {"32-bit", 700, 32, 0},
      {"24-bit, three explicit levels", 1024, 24, 3 << 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> memory = PyramidBytes(dir.Path("memory.tif"), c.side, c.bits, c.flags);
    std::vector<uint8_t> file;
    {
      FileStoresOnly files;
      file = PyramidBytes(dir.Path("file.tif"), c.side, c.bits, c.flags);
    }
    ASSERT_GT(memory.size(), static_cast<size_t>(c.side));
    EXPECT_TRUE(memory == file) << memory.size() << " and " << file.size() << " bytes";
  }
}
