// The 3-D bookmark record, 696 bytes, its title located from the record's
// start:
//   0 int32 696; 4 flag A; 5 flag B; 8 time stamp; 16 factor D; 24 value E;
//   32, 56, 80 the points P1, P2, P3 (three doubles each); 104 value G;
//   112 value F; 116 value C; 120 the 256 switches; 632 the title's entry;
//   the other bytes zero.
#include "core/orv_3d_bookmark.h"

#include <cstring>

#include "core/orv_base.h"
#include "core/orv_block_io.h"
#include "core/orv_bookmark_tree_io.h"
#include "core/orv_le.h"
#include "platform/plat_file.h"

namespace {

constexpr int32_t kRecordSize = 696;
constexpr int kSwitchesAt = 120;
constexpr int kTitleAt = 632;

// 3-D lists and 3-D bookmarks draw their ids from a counter of their own.
int32_t Next3DBookMarkId() {
  static int32_t counter = 0;
  return ++counter;
}

void PutPoint(uint8_t* p, const double (&point)[3]) {
  for (int i = 0; i < 3; ++i) orv_le::PutF64(p + 8 * i, point[i]);
}

void GetPoint(const uint8_t* p, double (&point)[3]) {
  for (int i = 0; i < 3; ++i) point[i] = orv_le::GetF64(p + 8 * i);
}

}  // namespace

Orv3DBookMark::Orv3DBookMark() : id(Next3DBookMarkId()), timeStamp(OrvCurrentOleDate()) {
  std::memset(switches, 0, sizeof switches);
  switches[1] = 1;
  for (int i = 3; i <= 9; ++i) switches[i] = 1;
}

void Orv3DBookMark::Write(CFile* file) const {
  const int64_t record = orv_bookmark_tree::Position(file);
  uint8_t head[kRecordSize] = {};
  file->Write(head, sizeof head);
  OrvBlockEntry16 titleEntry;
  OrvBlockWriteString16(file, &titleEntry, &title, record, 0);
  const int64_t end = orv_bookmark_tree::Position(file);

  orv_le::PutI32(head, kRecordSize);
  head[4] = static_cast<uint8_t>(flagA);
  head[5] = static_cast<uint8_t>(flagB);
  orv_le::PutF64(head + 8, timeStamp);
  orv_le::PutF64(head + 16, factorD);
  orv_le::PutF64(head + 24, valueE);
  PutPoint(head + 32, p1);
  PutPoint(head + 56, p2);
  PutPoint(head + 80, p3);
  orv_le::PutF64(head + 104, valueG);
  orv_le::PutI32(head + 112, valueF);
  orv_le::PutI32(head + 116, valueC);
  std::memcpy(head + kSwitchesAt, switches, sizeof switches);
  titleEntry.StoreTo(head + kTitleAt);
  file->Seek(record, CFile::begin);
  file->Write(head, sizeof head);
  file->Seek(end, CFile::begin);
}

int Orv3DBookMark::Read(CFile* file) {
  const int64_t record = orv_bookmark_tree::Position(file);
  uint8_t head[kRecordSize] = {};
  if (!orv_bookmark_tree::ReadExactly(file, head, sizeof head) || orv_le::GetI32(head) != kRecordSize) return 0;
  flagA = head[4];
  flagB = head[5];
  timeStamp = orv_le::GetF64(head + 8);
  factorD = orv_le::GetF64(head + 16);
  valueE = orv_le::GetF64(head + 24);
  GetPoint(head + 32, p1);
  GetPoint(head + 56, p2);
  GetPoint(head + 80, p3);
  valueG = orv_le::GetF64(head + 104);
  valueF = orv_le::GetI32(head + 112);
  valueC = orv_le::GetI32(head + 116);
  std::memcpy(switches, head + kSwitchesAt, sizeof switches);
  const OrvBlockEntry16 titleEntry = orv_bookmark_tree::GetEntry16(head + kTitleAt);
  OrvBlockReadString16(file, &titleEntry, &title, record, 0);
  return 1;
}

Orv3DBookMarkList::Orv3DBookMarkList() : id(Next3DBookMarkId()) {}

Orv3DBookMarkList::~Orv3DBookMarkList() = default;

int Orv3DBookMarkList::CountAll(int deep) const {
  int count = GetBookMarkCount();
  if (deep)
    for (const auto& list : subLists_) count += list->CountAll(deep);
  return count;
}

void Orv3DBookMarkList::WriteSection(CFile* file, OrvBlockEntry* entry, int64_t base) const {
  orv_bookmark_tree::WriteSection(*this, file, entry, base);
}

int Orv3DBookMarkList::ReadAt(CFile* file, int32_t count, int64_t offset, int64_t base) {
  if (file == nullptr) return 0;
  int64_t budget = orv_bookmark_tree::ReadBudgetOf(file);
  return orv_bookmark_tree::ReadList(*this, file, count, offset, base, &budget,
                                     [](CFile* at) -> std::unique_ptr<Orv3DBookMark> {
                                       auto bookmark = std::make_unique<Orv3DBookMark>();
                                       if (!bookmark->Read(at)) return nullptr;
                                       return bookmark;
                                     });
}

int Orv3DBookMarkList::ReadSection(CFile* file, const OrvBlockEntry& entry, int64_t base) {
  return ReadAt(file, entry.count, entry.offset, base);
}

int Orv3DBookMarkList::ReadBlock(CFile* file, const OrvBlockEntry16& entry, int64_t base) {
  return ReadAt(file, entry.count, entry.offset, base);
}
