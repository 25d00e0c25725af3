// The stored form of a map bookmark: its 128-byte record, whose texts and
// blocks are located from the record's start; the tree around the records
// is orv_bookmark_tree_io.h's.
#include <memory>
#include <vector>

#include "core/orv_base.h"
#include "core/orv_block_io.h"
#include "core/orv_bookmark.h"
#include "core/orv_bookmark_tree_io.h"
#include "core/orv_le.h"
#include "platform/plat_file.h"

namespace {

using orv_bookmark_tree::GetEntry16;
using orv_bookmark_tree::Position;
using orv_bookmark_tree::ReadBudgetOf;
using orv_bookmark_tree::ReadExactly;

// Also stored as the record's first value, where Read rejects a record with any other number.
constexpr int32_t kRecordSize = 128;
// Two more 16-byte entries follow the 128 bytes, for the third text and the scale; their number is
// stored in byte 7.
constexpr int kExtraEntries = 2;
constexpr int kScaleSlots = 16;

// A carried block's entry: the end and the start of its bytes from the
// record's start, and the count 1.
void PutBlockEntry(uint8_t* p, int64_t start, int64_t end) {
  orv_le::PutI32(p, static_cast<int32_t>(end));
  // A count of 0 means no block to ReadBlock, so an entry left zeroed stands for an absent one.
  orv_le::PutI32(p + 4, 1);
  orv_le::PutI64(p + 8, start);
}

void WriteBlock(CFile* file, const OrvBookMarkBlock& block) {
  if (block.object)
    block.object->SaveBinary(file, nullptr, nullptr);
  else
    file->Write(block.bytes.data(), static_cast<unsigned>(block.bytes.size()));
}

// Reads the block an entry names: through the maker's object when there is a
// maker (an object that does not load is dropped), else as bytes.
void ReadBlock(CFile* file, const uint8_t* entry, int64_t record, OrvBase* (*maker)(), OrvBookMarkBlock* block) {
  // Emptied first, so every early return below leaves the block absent rather than holding an
  // earlier value.
  block->Reset();
  if (orv_le::GetI32(entry + 4) == 0) return;
  const int64_t start = orv_le::GetI64(entry + 8);
  const int64_t end = orv_le::GetI32(entry);
  const uint64_t length = file->GetLength();
  if (start < 0 || record + start > static_cast<int64_t>(length)) return;
  file->Seek(record + start, CFile::begin);
  // With a maker the stored end is not consulted: the object's own loader decides how much it
  // reads. If loading fails, the bytes are not kept either, and a later Write stores no block.
  if (maker != nullptr) {
    std::unique_ptr<OrvBase> object(maker());
    if (object && object->LoadBinary(file, nullptr, nullptr)) block->object = std::move(object);
    return;
  }
  // Start 160 and end 200 give 40 bytes; an empty or reversed range, or one that runs past the
  // file's end, is refused before the buffer is sized.
  if (end <= start || record + end > static_cast<int64_t>(length)) return;
  block->bytes.resize(static_cast<size_t>(end - start));
  if (!ReadExactly(file, block->bytes.data(), block->bytes.size())) block->bytes.clear();
}

}  // namespace

// Works in two passes: zeroes reserve the 160 bytes of record and extra entries, the texts, blocks
// and scales follow, and then the head is written again with the offsets found on the way.
void OrvBookMark::Write(CFile* file) const {
  const int64_t record = Position(file);
  uint8_t head[kRecordSize + kExtraEntries * 16] = {};
  file->Write(head, sizeof head);

  OrvBlockEntry16 titleEntry, secondEntry, thirdEntry, scaleEntry;
  OrvBlockWriteString16(file, &titleEntry, &title, record, 0);
  int64_t modeStart = 0, modeEnd = 0, printStart = 0, printEnd = 0;
  if (dispMode.Present()) {
    // Offsets count from the record's start, so the first byte after the head is at 160.
    modeStart = Position(file) - record;
    WriteBlock(file, dispMode);
    modeEnd = Position(file) - record;
  }
  OrvBlockWriteString16(file, &secondEntry, &secondText, record, 0);
  if (printInfo.Present()) {
    printStart = Position(file) - record;
    WriteBlock(file, printInfo);
    printEnd = Position(file) - record;
  }
  OrvBlockWriteString16(file, &thirdEntry, &thirdText, record, 0);
  // The scale goes into slot 0; the other fifteen slots are written as zero.
  double scales[kScaleSlots] = {scale};
  OrvBlockWriteArray16(file, &scaleEntry, scales, sizeof(double), kScaleSlots, record, 0);
  const int64_t end = Position(file);

  orv_le::PutI32(head, kRecordSize);
  head[4] = static_cast<uint8_t>(isSet);
  head[5] = static_cast<uint8_t>(selected);
  head[6] = static_cast<uint8_t>(valueByte);
  head[7] = kExtraEntries;
  orv_le::PutI32(head + 8, epsg);
  orv_le::PutF64(head + 16, view.cx);
  orv_le::PutF64(head + 24, view.cy);
  orv_le::PutF64(head + 32, view.width);
  orv_le::PutF64(head + 40, view.height);
  orv_le::PutF64(head + 48, view.angle);
  orv_le::PutF64(head + 56, timeStamp);
  titleEntry.StoreTo(head + 64);
  if (dispMode.Present()) PutBlockEntry(head + 80, modeStart, modeEnd);
  secondEntry.StoreTo(head + 96);
  if (printInfo.Present()) PutBlockEntry(head + 112, printStart, printEnd);
  // From here on the entries lie beyond the 128-byte record, in the extra part that Read loads
  // separately.
  thirdEntry.StoreTo(head + 128);
  scaleEntry.StoreTo(head + 144);
  file->Seek(record, CFile::begin);
  file->Write(head, sizeof head);
  // The tree writer takes the current position as the start of the next record, so the file must
  // be left after this one's data and not after its head.
  file->Seek(end, CFile::begin);
}

int OrvBookMark::Read(CFile* file, const OrvBookMarkMakers* makers) {
  const int64_t record = Position(file);
  uint8_t head[kRecordSize] = {};
  // The head and the extra entries are read before any member is assigned, so a failure up to that
  // point leaves the bookmark unchanged.
  if (!ReadExactly(file, head, sizeof head) || orv_le::GetI32(head) != kRecordSize) return 0;
  const int extras = head[7];
  // The number comes from one byte, so this is at most 255 * 16 = 4080 bytes. Entries after the
  // second are read but not used.
  std::vector<uint8_t> extra(static_cast<size_t>(extras) * 16);
  if (extras > 0 && !ReadExactly(file, extra.data(), extra.size())) return 0;
  isSet = head[4];
  selected = head[5];
  valueByte = head[6];
  epsg = orv_le::GetI32(head + 8);
  view = QyRotRect{orv_le::GetF64(head + 16), orv_le::GetF64(head + 24), orv_le::GetF64(head + 32),
                   orv_le::GetF64(head + 40), orv_le::GetF64(head + 48)};
  timeStamp = orv_le::GetF64(head + 56);
  const OrvBlockEntry16 titleEntry = GetEntry16(head + 64);
  // The result is not checked here or for the other texts: an unreadable text does not make the
  // whole record fail.
  OrvBlockReadString16(file, &titleEntry, &title, record, 0);
  ReadBlock(file, head + 80, record, makers ? makers->dispMode : nullptr, &dispMode);
  const OrvBlockEntry16 secondEntry = GetEntry16(head + 96);
  OrvBlockReadString16(file, &secondEntry, &secondText, record, 0);
  ReadBlock(file, head + 112, record, makers ? makers->printInfo : nullptr, &printInfo);
  // A record with fewer than two extra entries does not supply both values, so they are set to
  // empty and zero beforehand.
  thirdText.clear();
  scale = 0;
  if (extras >= 1) {
    const OrvBlockEntry16 thirdEntry = GetEntry16(extra.data());
    OrvBlockReadString16(file, &thirdEntry, &thirdText, record, 0);
  }
  if (extras >= 2) {
    const OrvBlockEntry16 scaleEntry = GetEntry16(extra.data() + 16);
    double scales[kScaleSlots] = {};
    // The stored count must match the local array's sixteen slots; otherwise the scale stays 0.
    if (scaleEntry.count == kScaleSlots &&
        OrvBlockReadArray16(file, &scaleEntry, scales, sizeof(double), kScaleSlots, record, 0))
      scale = scales[0];
  }
  return 1;
}

void OrvBookMarkList::WriteSection(CFile* file, OrvBlockEntry* entry, int64_t base) const {
  orv_bookmark_tree::WriteSection(*this, file, entry, base);
}

int OrvBookMarkList::ReadAt(CFile* file, int32_t count, int64_t offset, int64_t base,
                            const OrvBookMarkMakers* makers, int64_t* budget) {
  // The reader passed on returns null for a record that fails, so that bookmark is dropped while
  // the rest of the list is still read.
  return orv_bookmark_tree::ReadList(*this, file, count, offset, base, budget,
                                     [makers](CFile* at) -> std::unique_ptr<OrvBookMark> {
                                       auto bookmark = std::make_unique<OrvBookMark>();
                                       if (!bookmark->Read(at, makers)) return nullptr;
                                       return bookmark;
                                     });
}

int OrvBookMarkList::ReadSection(CFile* file, const OrvBlockEntry& entry, int64_t base,
                                 const OrvBookMarkMakers* makers) {
  if (file == nullptr) return 0;
  // One budget is shared by pointer through the whole recursion. A 9600-byte file gives 9600 / 96
  // + 1 = 101, and a list with nine bookmarks uses ten of it.
  int64_t budget = ReadBudgetOf(file);
  return ReadAt(file, entry.count, entry.offset, base, makers, &budget);
}

int OrvBookMarkList::ReadBlock(CFile* file, const OrvBlockEntry16& entry, int64_t base,
                               const OrvBookMarkMakers* makers) {
  if (file == nullptr) return 0;
  int64_t budget = ReadBudgetOf(file);
  return ReadAt(file, entry.count, entry.offset, base, makers, &budget);
}
