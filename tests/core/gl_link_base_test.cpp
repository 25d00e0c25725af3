// The user stamp record: who made a link and when, in its current 416-byte
// form and its older 288-byte form.
#include <gtest/gtest.h>

#include <vector>

#include "core/gl_link_base.h"
#include "foundation/qy_mem_file.h"

namespace {

TEST(GLLinkBase, WrittenRecordsReadBackAndEachReaderTakesOnlyItsForm) {
  GLLinkBase stamp;
  stamp.userName = u"測量 太郎";
  stamp.computerName = u"field-pc";
  stamp.time = 1765000000;
  stamp.reserved = 7;
  QyMemFile file;
  ASSERT_EQ(stamp.Write(&file), 1);
  EXPECT_EQ(file.GetPosition(), file.GetLength());
  file.SeekToBegin();
  GLLinkBase back;
  back.valid = 0;
  ASSERT_EQ(back.Read(&file, 0), 1);
  EXPECT_EQ(back.valid, 1);
  EXPECT_EQ(back.userName, stamp.userName);
  EXPECT_EQ(back.computerName, stamp.computerName);
  EXPECT_EQ(back.time, stamp.time);
  EXPECT_EQ(back.reserved, 7);
  file.SeekToBegin();
  EXPECT_EQ(back.ReadOld(&file, 0), 0);
}

TEST(GLLinkBase, ARecordWithoutItsDataBlockReadsEmptyNotAsTheReader) {
  // Both forms, entry 0 left empty.
  for (const int size : {GLLinkBase::kRecordSize, GLLinkBase::kOldRecordSize}) {
    std::vector<uint8_t> record(static_cast<size_t>(size), 0);
    record[0] = static_cast<uint8_t>(size & 0xFF);
    record[1] = static_cast<uint8_t>(size >> 8);
    QyMemFile file;
    file.Write(record.data(), static_cast<unsigned>(record.size()));
    file.SeekToBegin();
    GLLinkBase stamp;
    stamp.userName = u"someone";
    stamp.computerName = u"somewhere";
    stamp.time = 99;
    const int read = size == GLLinkBase::kRecordSize ? stamp.Read(&file, 0) : stamp.ReadOld(&file, 0);
    ASSERT_EQ(read, 1) << size;
    EXPECT_EQ(stamp.valid, 1);
    EXPECT_EQ(stamp.userName, u"");
    EXPECT_EQ(stamp.computerName, u"");
    EXPECT_EQ(stamp.time, 0);
  }
}

}  // namespace
