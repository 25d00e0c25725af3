// The bookmark tree: counting and selecting through sub-lists, and the stored
// form of the project file's section, read back and checked at its offsets.
#include <gtest/gtest.h>

#include <cstring>

#include "core/orv_base.h"
#include "core/orv_block_io.h"
#include "core/orv_bookmark.h"
#include "core/orv_le.h"
#include "foundation/qy_mem_file.h"

namespace {

// A display mode stand-in: eight bytes, the last one a marker that makes the
// load fail when it is 0xEE.
class TinyMode : public OrvBase {
 public:
  int LoadBinary(CFile* file, int*, QyProgress*) override {
    return file->Read(bytes, sizeof bytes) == sizeof bytes && bytes[7] != 0xEE ? 1 : 0;
  }
  int SaveBinary(CFile* file, int*, QyProgress*) override {
    file->Write(bytes, sizeof bytes);
    return 1;
  }
  uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
};

OrvBase* MakeTinyMode() { return new TinyMode; }

QyRotRect View(double x) { return QyRotRect{x, 2 * x, 100, 50, 0.25}; }

// Two bookmarks of its own and a sub-list of three.
std::unique_ptr<OrvBookMarkList> Tree() {
  auto list = std::make_unique<OrvBookMarkList>();
  list->AddBookMark(u"a", View(1), 6677, nullptr, nullptr);
  list->AddBookMark(u"b", View(2), 0, nullptr, nullptr);
  auto* sub = new OrvBookMarkList;
  sub->title = u"下位";
  for (const char16_t* t : {u"c", u"d", u"e"}) sub->AddBookMark(t, View(3), 2451, nullptr, nullptr);
  list->AddSubList(sub);
  return list;
}

std::vector<uint8_t> Contents(QyMemFile& file) {
  std::vector<uint8_t> bytes(file.GetLength());
  file.Seek(0, CFile::begin);
  file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

TEST(OrvBookMarkList, CountsAndSelectsThroughItsSubLists) {
  auto list = Tree();
  EXPECT_EQ(5, list->CountAll(1));
  EXPECT_EQ(2, list->CountAll(0));
  EXPECT_EQ(nullptr, list->FindAt(3, 0));
  OrvBookMark* third = list->GetAt(3);
  ASSERT_NE(nullptr, third);
  EXPECT_EQ(u"d", third->title);
  EXPECT_EQ(third, list->GetSelected());
  list->GetAt(0)->selected = 1;
  list->GetSubList(0)->GetBookMark(2)->selected = 1;
  EXPECT_EQ(u"a", list->GetSelected()->title);  // own ones first
  EXPECT_EQ(nullptr, list->GetAt(5));
  EXPECT_EQ(nullptr, list->GetSelected());  // out of range clears them all
  EXPECT_EQ(nullptr, list->GetAt(-1));
  list->InsertBookMark(-3, u"front", View(9), 0, nullptr, nullptr);
  EXPECT_EQ(u"front", list->FindAt(0, 0)->title);
  EXPECT_EQ(1, list->FindAt(0, 0)->isSet);
}

TEST(OrvBookMarkList, TheSectionReadsBackWithEveryValueAndSubList) {
  auto list = Tree();
  OrvBookMark* first = list->GetBookMark(0);
  first->scale = 2500;
  first->timeStamp = 45000.5;
  first->valueByte = 7;
  first->thirdText = u"三";
  first->secondText = u"二";
  list->GetAt(3);
  QyMemFile file;
  const int64_t base = 40;
  uint8_t lead[40] = {};
  file.Write(lead, sizeof lead);
  OrvBlockEntry entry;
  list->WriteSection(&file, &entry, base);
  EXPECT_EQ(3, entry.count);  // two bookmarks and one sub-list
  EXPECT_EQ(0, entry.offset);
  EXPECT_EQ(static_cast<int64_t>(file.GetLength()) - base, entry.length);

  // The list block and the first record at their offsets.
  const std::vector<uint8_t> bytes = Contents(file);
  const uint8_t* block = bytes.data() + base;
  EXPECT_EQ(96, orv_le::GetI32(block));
  EXPECT_EQ(2, orv_le::GetI32(block + 4));
  EXPECT_EQ(1, orv_le::GetI32(block + 8));
  const uint8_t* record = block + orv_le::GetI32(block + 96);
  EXPECT_EQ(128, orv_le::GetI32(record));
  EXPECT_EQ(1, record[4]);
  EXPECT_EQ(7, record[6]);
  EXPECT_EQ(2, record[7]);
  EXPECT_EQ(6677, orv_le::GetI32(record + 8));
  EXPECT_EQ(1.0, orv_le::GetF64(record + 16));
  EXPECT_EQ(45000.5, orv_le::GetF64(record + 56));
  // No display mode: its entry is all zero.
  for (int i = 80; i < 96; ++i) EXPECT_EQ(0, record[i]);
  // The sub-list's 16-byte entry: length, count, offset from the base.
  const uint8_t* subEntry = block + 96 + 4 * 2;
  EXPECT_EQ(3, orv_le::GetI32(subEntry + 4));
  EXPECT_EQ(96, orv_le::GetI32(bytes.data() + base + orv_le::GetI64(subEntry + 8)));

  OrvBookMarkList back;
  ASSERT_EQ(1, back.ReadSection(&file, entry, base));
  ASSERT_EQ(5, back.CountAll(1));
  const OrvBookMark* a = back.FindAt(0, 0);
  EXPECT_EQ(u"a", a->title);
  EXPECT_EQ(u"二", a->secondText);
  EXPECT_EQ(u"三", a->thirdText);
  EXPECT_EQ(2500, a->scale);
  EXPECT_EQ(45000.5, a->timeStamp);  // from the file, not now
  EXPECT_EQ(6677, a->epsg);
  EXPECT_EQ(0.25, a->view.angle);
  EXPECT_EQ(50, a->view.height);
  EXPECT_EQ(u"下位", back.GetSubList(0)->title);
  EXPECT_EQ(u"d", back.GetSelected()->title);
  EXPECT_EQ(u"e", back.FindAt(4, 1)->title);
}

TEST(OrvBookMarkList, ListsWithoutBookmarksOfTheirOwnAreNotWritten) {
  QyMemFile file;
  OrvBlockEntry entry;
  OrvBookMarkList empty;
  empty.WriteSection(&file, &entry, 0);
  EXPECT_TRUE(entry.IsEmpty());
  EXPECT_EQ(0u, file.GetLength());
  auto* sub = new OrvBookMarkList;
  sub->AddBookMark(u"x", View(1), 0, nullptr, nullptr);
  empty.AddSubList(sub);
  empty.WriteSection(&file, &entry, 0);
  EXPECT_TRUE(entry.IsEmpty());
  OrvBookMarkList back;
  EXPECT_EQ(0, back.ReadSection(&file, entry, 0));
  EXPECT_EQ(0, back.CountAll(1));
}

TEST(OrvBookMarkList, DisplayModesLoadThroughTheMakerOrTravelAsTheirBytes) {
  OrvBookMarkList list;
  auto* mode = new TinyMode;
  mode->bytes[0] = 42;
  list.AddBookMark(u"m", View(1), 0, mode, nullptr);
  list.AddBookMark(u"broken", View(1), 0, new TinyMode, nullptr);
  static_cast<TinyMode*>(list.GetBookMark(1)->dispMode.object.get())->bytes[7] = 0xEE;
  QyMemFile file;
  OrvBlockEntry entry;
  list.WriteSection(&file, &entry, 0);

  const OrvBookMarkMakers makers{&MakeTinyMode, nullptr};
  OrvBookMarkList loaded;
  ASSERT_EQ(1, loaded.ReadSection(&file, entry, 0, &makers));
  auto* back = dynamic_cast<TinyMode*>(loaded.GetBookMark(0)->dispMode.object.get());
  ASSERT_NE(nullptr, back);
  EXPECT_EQ(42, back->bytes[0]);
  EXPECT_FALSE(loaded.GetBookMark(1)->dispMode.Present());  // a failed load is dropped

  // Without a maker the bytes are carried and written back as they were.
  OrvBookMarkList carried;
  ASSERT_EQ(1, carried.ReadSection(&file, entry, 0));
  ASSERT_EQ(8u, carried.GetBookMark(0)->dispMode.bytes.size());
  EXPECT_EQ(42, carried.GetBookMark(0)->dispMode.bytes[0]);
  QyMemFile again;
  OrvBlockEntry againEntry;
  carried.WriteSection(&again, &againEntry, 0);
  EXPECT_EQ(Contents(file), Contents(again));
}

TEST(OrvBookMarkList, DamagedOrShortRecordsAreSkippedAndOldRecordsReadWithoutExtras) {
  OrvBookMarkList list;
  list.AddBookMark(u"one", View(1), 0, nullptr, nullptr);
  list.AddBookMark(u"two", View(2), 0, nullptr, nullptr);
  list.GetBookMark(0)->scale = 500;
  list.GetBookMark(0)->thirdText = u"t";
  QyMemFile file;
  OrvBlockEntry entry;
  list.WriteSection(&file, &entry, 0);
  std::vector<uint8_t> bytes = Contents(file);
  const int32_t first = orv_le::GetI32(bytes.data() + 96);
  const int32_t second = orv_le::GetI32(bytes.data() + 100);
  bytes[static_cast<size_t>(first) + 7] = 0;   // an older record: no extra entries
  orv_le::PutI32(bytes.data() + second, 64);   // a wrong size word
  QyMemFile edited;
  edited.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  OrvBookMarkList back;
  ASSERT_EQ(1, back.ReadSection(&edited, entry, 0));
  ASSERT_EQ(1, back.CountAll(1));
  EXPECT_EQ(u"one", back.GetBookMark(0)->title);
  EXPECT_EQ(0, back.GetBookMark(0)->scale);
  EXPECT_TRUE(back.GetBookMark(0)->thirdText.empty());

  // A list block cut short or with a wrong size word reads nothing.
  for (size_t cut : {size_t{50}, size_t{0}}) {
    QyMemFile shortFile;
    if (cut) shortFile.Write(bytes.data(), static_cast<unsigned>(cut));
    else {
      std::vector<uint8_t> wrong = bytes;
      orv_le::PutI32(wrong.data(), 95);
      shortFile.Write(wrong.data(), static_cast<unsigned>(wrong.size()));
    }
    OrvBookMarkList none;
    EXPECT_EQ(0, none.ReadSection(&shortFile, entry, 0)) << cut;
    EXPECT_EQ(0, none.CountAll(1));
  }
  OrvBlockEntry zero;
  EXPECT_EQ(0, back.ReadSection(&edited, zero, 0));
}

TEST(OrvBookMarkList, SubListsThatPointBackAtTheirListEndTheRead) {
  // One bookmark and two sub-lists, both entries then turned to point at the
  // list itself: read naively, that tree has no end.
  OrvBookMarkList list;
  list.AddBookMark(u"top", View(1), 0, nullptr, nullptr);
  for (int i = 0; i < 2; ++i) {
    auto* sub = new OrvBookMarkList;
    sub->AddBookMark(u"sub", View(2), 0, nullptr, nullptr);
    list.AddSubList(sub);
  }
  QyMemFile file;
  OrvBlockEntry entry;
  list.WriteSection(&file, &entry, 0);
  std::vector<uint8_t> bytes = Contents(file);
  for (int i = 0; i < 2; ++i) {
    uint8_t* subEntry = bytes.data() + 96 + 4 + 16 * i;
    orv_le::PutI32(subEntry + 4, 3);
    orv_le::PutI64(subEntry + 8, 0);
  }
  QyMemFile looped;
  looped.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  OrvBookMarkList back;
  ASSERT_EQ(1, back.ReadSection(&looped, entry, 0));
  EXPECT_EQ(u"top", back.GetBookMark(0)->title);
  // What was read is bounded by what the file can hold.
  EXPECT_LE(back.CountAll(1), static_cast<int>(bytes.size() / 96) + 1);
}

}  // namespace
