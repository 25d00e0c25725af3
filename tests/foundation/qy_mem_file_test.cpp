#include "foundation/qy_mem_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "foundation/qy_data_buf_file.h"
#include "foundation/qy_point.h"

namespace {

TEST(QyMemFile, GrowsToTheLengthPlusTwiceTheCapacity) {
  QyMemFile file;
  const size_t expected[] = {1, 5, 17};
  unsigned n = 1;
  for (size_t capacity : expected) {
    const std::string piece(n, 'a');
    file.Write(piece.data(), n);
    EXPECT_EQ(file.GetCapacity(), capacity) << n;
    n *= 2;
  }
  EXPECT_EQ(file.GetLength(), 7u);
}

// Refuses every block of at least `limit` bytes.
class TightMemFile : public QyMemFile {
 public:
  size_t limit = SIZE_MAX;

 protected:
  uint8_t* Alloc(size_t bytes) override { return bytes >= limit ? nullptr : QyMemFile::Alloc(bytes); }
  uint8_t* Realloc(uint8_t* block, size_t bytes) override {
    return bytes >= limit ? nullptr : QyMemFile::Realloc(block, bytes);
  }
};

TEST(QyMemFile, ShortOfMemoryTriesTheSmallerStepThenThrows) {
  TightMemFile file;
  const std::string first(1000, 'x');
  file.Write(first.data(), 1000);
  ASSERT_EQ(file.GetCapacity(), 1000u);
  file.limit = 3000;  // 1001 + 2 x 1000 is refused; 1000 + 1001 + 256 is not
  file.Write("y", 1);
  EXPECT_EQ(file.GetCapacity(), 2257u);
  file.limit = 2258;
  const std::string big(5000, 'z');
  EXPECT_THROW(file.Write(big.data(), 5000), CMemoryException);
  // The state is that of before the failed write.
  EXPECT_EQ(file.GetCapacity(), 2257u);
  EXPECT_EQ(file.GetLength(), 1001u);
  EXPECT_EQ(file.GetPosition(), 1001u);
  char last;
  file.Seek(-1, CFile::end);
  EXPECT_EQ(file.Read(&last, 1), 1u);
  EXPECT_EQ(last, 'y');
}

// Bytes 0..n-1 of a pattern that differs at every offset within a megabyte.
std::string Pattern(size_t from, size_t n) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(((from + i) * 7 + (from + i) / 251) & 0xFF);
  return bytes;
}

std::string Content(QyMemFile& file) {
  std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
  file.SeekToBegin();
  EXPECT_EQ(file.Read(bytes.data(), static_cast<unsigned>(bytes.size())), bytes.size());
  return bytes;
}

TEST(QyMemFile, LargeBlocksKeepTheBytesAndTheGrowthRule) {
  constexpr size_t kMB = size_t{1} << 20;
  struct Case {
    const char* name;
    size_t limit;     // blocks of this size or more are refused
    size_t capacity;  // after 3 MB and then 3 MB more
  } cases[] = {
      {"the long step", SIZE_MAX, 6 * kMB + 2 * 3 * kMB},
      {"short of memory: the smaller step", 12 * kMB, 3 * kMB + 6 * kMB + 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TightMemFile file;
    const std::string first = Pattern(0, 3 * kMB), second = Pattern(3 * kMB, 3 * kMB);
    file.Write(first.data(), static_cast<unsigned>(first.size()));
    file.limit = c.limit;
    file.Write(second.data(), static_cast<unsigned>(second.size()));
    EXPECT_EQ(file.GetCapacity(), c.capacity);
    EXPECT_TRUE(Content(file) == Pattern(0, 6 * kMB));
  }
}

TEST(QyMemFile, AGrownBlockOfTheCallerStaysTheCallers) {
  constexpr size_t kSize = size_t{5} << 20;
  const std::string before = Pattern(0, kSize);
  uint8_t* block = static_cast<uint8_t*>(std::malloc(kSize));
  std::memcpy(block, before.data(), kSize);
  {
    QyMemFile file;
    file.AttachBlock(block, kSize, 0, false);
    file.SeekToEnd();
    const std::string more = Pattern(kSize, kSize);
    file.Write(more.data(), static_cast<unsigned>(more.size()));  // past the block: a copy of the file's own
    file.Seek(0, CFile::begin);
    file.Write("Z", 1);
    EXPECT_GE(file.GetCapacity(), 2 * kSize);
    std::string expected = Pattern(0, 2 * kSize);
    expected[0] = 'Z';
    EXPECT_TRUE(Content(file) == expected);
  }
  EXPECT_EQ(0, std::memcmp(block, before.data(), kSize));  // untouched, and not freed by the file
  std::free(block);
}

TEST(QyMemFile, AttachBlockAndAutoDelete) {
  uint8_t* block = static_cast<uint8_t*>(std::malloc(8));
  std::memcpy(block, "abcdefgh", 8);
  {
    QyMemFile file;
    file.AttachBlock(block, 8, 0, false);  // no grow step: the whole block is content
    EXPECT_EQ(file.GetLength(), 8u);
    file.AttachBlock(block, 8, 16, false);  // with a grow step: an empty file over the block
    EXPECT_EQ(file.GetLength(), 0u);
    EXPECT_EQ(file.GetCapacity(), 8u);
    file.Write("XY", 2);
    EXPECT_EQ(block[0], 'X');
  }
  EXPECT_EQ(block[1], 'Y');  // still the caller's
  QyMemFile owner(block, 8, 0, true);  // frees the block itself
  EXPECT_EQ(owner.GetLength(), 8u);
}

TEST(QyDataBufFile, RecordsByIndex) {
  QyDataBufFile<_FPOINT> points;
  ASSERT_TRUE(points.IsOpen());
  const _FPOINT three[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  EXPECT_EQ(points.AppendPoints(three, 3), 0);
  EXPECT_EQ(points.AppendPoints(three, 3), 3);
  EXPECT_EQ(points.AppendPoints(nullptr, 0), 6);
  _FPOINT got[4] = {};
  EXPECT_EQ(points.ReadPoints(4, got, 4), 2);
  EXPECT_EQ(got[0].x, 4);
  EXPECT_EQ(got[1].z, 9);
  EXPECT_EQ(points.ReadPoints(6, got, 1), 0);  // past the end
  EXPECT_EQ(points.ReadPoints(-1, got, 1), 0);
  EXPECT_EQ(points.ReadPoints(0, nullptr, 1), 0);
  EXPECT_EQ(points.ReadPoints(0, got, 0), 0);
  const _FPOINT replacement(10, 11, 12);
  EXPECT_EQ(points.WritePoints(1, &replacement, 1), 1);
  EXPECT_EQ(points.WritePoints(-1, &replacement, 1), 0);
  EXPECT_EQ(points.WritePoints(0, &replacement, 0), 0);
  EXPECT_EQ(points.WritePoints(0, nullptr, 1), 0);
  EXPECT_EQ(points.ReadPoints(1, got, 1), 1);
  EXPECT_EQ(got[0].y, 11);
  EXPECT_EQ(points.SeekPoint(-1, CFile::end), 5);
  EXPECT_EQ(points.SeekPoint(2, CFile::begin), 2);
  EXPECT_EQ(points.SeekPoint(1, CFile::current), 3);
}

}  // namespace
