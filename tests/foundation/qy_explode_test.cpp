// The explode decompression of PKWARE-imploded data: the format's own
// documented example stream, a stream bounded by its stored size, an output
// that does not fit, and data in no such format.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/qy_explode.h"
#include "platform/plat_mem_file.h"

namespace {

// Binary literals, a 1 KiB dictionary: "AIAIAIAIAIAIA" (the example given
// with the format's public description).
const std::vector<uint8_t> kExample = {0x00, 0x04, 0x82, 0x24, 0x25, 0x8f, 0x80, 0x7f};

TEST(QyExplode, ImplodedBlocksExplodeWithinTheirStoredSizeAndCapacity) {
  struct Case {
    std::vector<uint8_t> file;
    int64_t start;     // where the block begins
    int64_t stored;    // 0: to the end
    int64_t capacity;
    int64_t produced;  // 0: failure
    int status;
  } cases[] = {
      {kExample, 0, 0, 64, 13, 0},
      {kExample, 0, 8, 13, 13, 0},
      {[] {
         std::vector<uint8_t> v = {0xEE, 0xEE, 0xEE};
         v.insert(v.end(), kExample.begin(), kExample.end());
         v.insert(v.end(), {0x11, 0x22});
         return v;
       }(),
       3, 8, 64, 13, 0},
      {kExample, 0, 0, 12, 0, 5},   // one byte short of room
      {kExample, 0, 5, 64, 0, 4},  // the stored size cuts the stream
      {{0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}, 0, 0, 64, 0, -1},  // a zlib stream
      {{0x00, 0x09, 0x00}, 0, 0, 64, 0, -1},                                // no such dictionary size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.size() * 100 + c.stored);
    std::vector<uint8_t> bytes = c.file;
    CMemFile file(bytes.data(), bytes.size());
    file.Seek(c.start, CFile::begin);
    std::vector<uint8_t> out(static_cast<size_t>(c.capacity), 0);
    int status = 77;
    EXPECT_EQ(QyExplodeFileToBuffer(&file, c.stored, out.data(), c.capacity, nullptr, &status), c.produced);
    if (c.status >= 0) EXPECT_EQ(status, c.status);
    else EXPECT_NE(status, 0);
    if (c.produced > 0) EXPECT_EQ(std::string(out.begin(), out.begin() + c.produced), "AIAIAIAIAIAIA");
  }
  EXPECT_EQ(QyExplodeFileToBuffer(nullptr, 0, nullptr, 0, nullptr, nullptr), 0);
}

TEST(QyExplode, AStreamWithoutItsEndCodeStopsSoonAfterItsInput) {
  // Literal-mode headers over a few bytes of noise: the decoder would go on
  // turning the missing input into output until the room is full.
  std::vector<uint8_t> bytes = {0x00, 0x06, 0x5a, 0xc3, 0x11, 0x99};
  CMemFile file(bytes.data(), bytes.size());
  std::vector<uint8_t> out(1 << 20, 0);
  int status = 0;
  EXPECT_EQ(QyExplodeFileToBuffer(&file, 0, out.data(), static_cast<int64_t>(out.size()), nullptr, &status), 0);
  EXPECT_EQ(status, 4);
}

}  // namespace
