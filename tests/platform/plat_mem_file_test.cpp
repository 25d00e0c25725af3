#include "platform/plat_mem_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

TEST(PlatMemFile, GrowsInWholeStepsAndKeepsContent) {
  CMemFile file(16);
  file.Write("0123456789", 10);
  EXPECT_EQ(file.m_nBufferSize, 16u);
  file.Write("abcdefghij", 10);
  EXPECT_EQ(file.m_nBufferSize, 32u);
  EXPECT_EQ(file.GetLength(), 20u);
  file.Seek(25, CFile::begin);  // past the end: the gap reads as zeros
  file.Write("Z", 1);
  EXPECT_EQ(file.GetLength(), 26u);
  char buf[32] = {};
  file.SeekToBegin();
  EXPECT_EQ(file.Read(buf, sizeof buf), 26u);
  EXPECT_EQ(std::memcmp(buf, "0123456789abcdefghij\0\0\0\0\0Z", 26), 0);
  EXPECT_EQ(file.Read(buf, 1), 0u);
  EXPECT_THROW(file.Seek(-1, CFile::begin), CFileException);
}

TEST(PlatMemFile, GrowStepZeroRefusesToGrow) {
  CMemFile file(0);
  EXPECT_THROW(file.Write("a", 1), CMemoryException);
  EXPECT_EQ(file.GetLength(), 0u);
}

TEST(PlatMemFile, AttachedBlockStaysTheCallersAndDetachHandsOver) {
  uint8_t block[4] = {'w', 'x', 'y', 'z'};
  CMemFile file(block, sizeof block);
  EXPECT_EQ(file.GetLength(), 4u);  // no grow step: the block is the content
  char buf[4];
  EXPECT_EQ(file.Read(buf, 4), 4u);
  file.Close();
  EXPECT_EQ(block[0], 'w');

  CMemFile owned(8);
  owned.Write("abc", 3);
  uint8_t* detached = owned.Detach();
  EXPECT_EQ(owned.GetLength(), 0u);
  EXPECT_EQ(std::memcmp(detached, "abc", 3), 0);
  std::free(detached);

  // A caller's block with a grow step is copied when it must grow.
  uint8_t small[2] = {'q', 'r'};
  CMemFile growing(small, sizeof small, 4);
  EXPECT_EQ(growing.GetLength(), 0u);
  growing.Write("12345", 5);
  EXPECT_EQ(small[0], 'q');
  EXPECT_EQ(growing.GetLength(), 5u);
}

}  // namespace
