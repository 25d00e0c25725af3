// 3-D bookmarks: the defaults of a new one, the 696-byte record compared
// with a record assembled here from the fixed layout, the tree read back,
// and the damaged forms that read as nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/orv_3d_bookmark.h"
#include "core/orv_block_io.h"
#include "foundation/qy_mem_file.h"

namespace {

std::vector<uint8_t> Bytes(QyMemFile& file) {
  std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  if (!bytes.empty()) file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

template <class T>
void Put(std::vector<uint8_t>& bytes, size_t at, T value) {
  std::memcpy(&bytes[at], &value, sizeof value);
}

Orv3DBookMark* Sample() {
  auto* bookmark = new Orv3DBookMark();
  bookmark->title = u"北東";
  bookmark->flagA = 1;
  bookmark->flagB = 1;
  bookmark->timeStamp = 46000.5;
  bookmark->factorD = 1.5;
  bookmark->valueE = 2.5;
  bookmark->p1[0] = 10;
  bookmark->p2[1] = 20;
  bookmark->p3[2] = 30;
  bookmark->valueG = 0.125;
  bookmark->valueF = 7;
  bookmark->valueC = 4;
  bookmark->switches[255] = 9;
  return bookmark;
}

}  // namespace

TEST(Orv3DBookMark, ANewBookmarkHoldsTheDefaults) {
  const Orv3DBookMark a, b;
  EXPECT_EQ(b.id, a.id + 1);
  EXPECT_EQ(a.flagA, 0);
  EXPECT_EQ(a.flagB, 0);
  EXPECT_EQ(a.valueC, 1);
  EXPECT_EQ(a.factorD, 1.0);
  EXPECT_EQ(a.valueE, 0.0);
  EXPECT_EQ(a.p1[2], -2.0);
  EXPECT_EQ(a.p2[0], -45.0);
  EXPECT_EQ(a.p3[0], 0.0);
  EXPECT_EQ(a.valueF, 0);
  EXPECT_EQ(a.valueG, 0.0);
  EXPECT_GT(a.timeStamp, 40000.0);  // an OLE date of this century
  for (int i = 0; i < Orv3DBookMark::kSwitchCount; ++i)
    EXPECT_EQ(a.switches[i], (i == 1 || (i >= 3 && i <= 9)) ? 1 : 0) << i;
  Orv3DBookMarkList list;
  EXPECT_GT(list.id, b.id);  // lists and 3-D bookmarks share their counter
}

TEST(Orv3DBookMark, TheRecordMatchesTheLayoutByteForByte) {
  std::unique_ptr<Orv3DBookMark> bookmark(Sample());
  QyMemFile file;
  bookmark->Write(&file);
  const std::vector<uint8_t> written = Bytes(file);

  std::vector<uint8_t> expected(696 + 4 + 4, 0);
  Put<int32_t>(expected, 0, 696);
  expected[4] = 1;
  expected[5] = 1;
  Put(expected, 8, 46000.5);
  Put(expected, 16, 1.5);
  Put(expected, 24, 2.5);
  Put(expected, 32, 10.0);
  Put(expected, 32 + 16, -2.0);  // the rest of each point as constructed
  Put(expected, 56, -45.0);
  Put(expected, 56 + 8, 20.0);
  Put(expected, 80 + 16, 30.0);
  Put(expected, 104, 0.125);
  Put<int32_t>(expected, 112, 7);
  Put<int32_t>(expected, 116, 4);
  std::memcpy(&expected[120], bookmark->switches, 256);
  // The title right after the record, its entry counted from the record.
  Put<int32_t>(expected, 696, 2);
  Put<char16_t>(expected, 700, u'北');
  Put<char16_t>(expected, 702, u'東');
  OrvBlockEntry16 title;
  title.length = 8;
  title.count = 2;  // a text entry counts its characters
  title.offset = 696;
  uint8_t entry[16];
  title.StoreTo(entry);
  std::memcpy(&expected[632], entry, 16);
  EXPECT_EQ(written.size(), expected.size());
  ASSERT_EQ(written.size(), expected.size());
  for (size_t i = 0; i < written.size(); ++i) EXPECT_EQ(written[i], expected[i]) << "byte " << i;

  Orv3DBookMark read;
  file.SeekToBegin();
  ASSERT_EQ(read.Read(&file), 1);
  EXPECT_EQ(read.title, u"北東");
  EXPECT_EQ(read.timeStamp, 46000.5);
  EXPECT_EQ(read.p2[1], 20.0);
  EXPECT_EQ(read.valueC, 4);
  EXPECT_EQ(read.switches[255], 9);
}

TEST(Orv3DBookMark, DamagedFormsReadAsNothing) {
  std::unique_ptr<Orv3DBookMark> bookmark(Sample());
  QyMemFile file;
  bookmark->Write(&file);
  std::vector<uint8_t> bytes = Bytes(file);
  struct Case {
    const char* what;
    size_t length;
    int32_t size;
  } cases[] = {{"short", 695, 696}, {"wrong size", 0, 128}, {"empty", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> damaged = bytes;
    if (c.length) damaged.resize(c.length);
    if (c.size == 0) damaged.clear();
    else Put<int32_t>(damaged, 0, c.size);
    QyMemFile memory(damaged.data(), damaged.size(), 0, false);
    Orv3DBookMark read;
    EXPECT_EQ(read.Read(&memory), 0);
  }
  // A list whose entry has count 0 reads nothing; one with a wrong block
  // size reads nothing.
  Orv3DBookMarkList list;
  list.TakeBookMark(std::unique_ptr<Orv3DBookMark>(Sample()));
  QyMemFile out;
  OrvBlockEntry entry;
  list.WriteSection(&out, &entry, 0);
  ASSERT_GT(entry.count, 0);
  std::vector<uint8_t> image = Bytes(out);
  OrvBlockEntry none = entry;
  none.count = 0;
  QyMemFile in(image.data(), image.size(), 0, false);
  Orv3DBookMarkList read;
  EXPECT_EQ(read.ReadSection(&in, none, 0), 0);
  Put<int32_t>(image, 0, 95);
  EXPECT_EQ(read.ReadSection(&in, entry, 0), 0);
  EXPECT_EQ(read.CountAll(1), 0);
  // An empty list writes nothing and leaves its entry as it was.
  Orv3DBookMarkList empty;
  OrvBlockEntry untouched;
  QyMemFile nothing;
  empty.WriteSection(&nothing, &untouched, 0);
  EXPECT_EQ(untouched.count, 0);
  EXPECT_EQ(nothing.GetLength(), 0u);
}
