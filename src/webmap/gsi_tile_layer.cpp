// Block form of one tile layer: a 528-byte header (size, version 2, the text
// entry of the name, 20 per-zoom list entries, 11 reserved entries), then the
// name and each zoom's table of text entries followed by its ids.
#include <cstring>
#include <vector>

#include "core/orv_block_io.h"
#include "core/orv_le.h"
#include "platform/plat_file.h"
#include "webmap/gsi_tile_catalogue.h"

namespace {

constexpr int kHeaderSize = 528;
// ReadBlock takes any lower number as the earlier form, with one id per zoom.
constexpr int kVersion = 2;
constexpr int kNameEntryAt = 16;
// The list entries start right after the name entry: 32 bytes, 20 entries of 16 and 11 reserved
// ones make the 528 of kHeaderSize.
constexpr int kListsAt = 32;
constexpr int kEntrySize = OrvBlockEntry16::kSize;
constexpr int kRedirectRounds = 20;
constexpr int kTopZoom = 18;
constexpr int kLowZoom = 3;

}  // namespace

// The order of the ids within a zoom counts, since FollowZoomRedirects uses the first one.
bool GsiTileLayer::operator==(const GsiTileLayer& other) const {
  if (name != other.name) return false;
  for (int z = 0; z < kGsiZoomLevels; ++z)
    if (ids[z] != other.ids[z]) return false;
  return true;
}

void GsiTileLayer::WriteBlock(CFile* file) const {
  // Offsets are stored relative to this position, so a block can start anywhere in a file and
  // still be read.
  const int64_t base = static_cast<int64_t>(file->GetPosition());
  uint8_t header[kHeaderSize] = {};
  orv_le::PutI32(header, kHeaderSize);
  orv_le::PutI32(header + 4, kVersion);
  // The header goes out first as a placeholder that reserves its bytes; its entries are known only
  // after the data behind it has been written, and it is rewritten at the end.
  file->Write(header, kHeaderSize);
  OrvBlockEntry16 nameEntry;
  OrvBlockWriteString16(file, &nameEntry, &name, base, 0);
  nameEntry.StoreTo(header + kNameEntryAt);
  for (int z = 0; z < kGsiZoomLevels; ++z) {
    const int64_t start = static_cast<int64_t>(file->GetPosition());
    const int count = static_cast<int>(ids[z].size());
    OrvBlockEntry16 list;
    list.offset = start - base;
    list.count = count;
    if (count > 0) {
      // The zoom's table is reserved in the same way, because the ids follow it and their entries
      // are filled in as they are written. Three ids of 16 bytes each reserve 48 bytes.
      std::vector<uint8_t> table(static_cast<size_t>(count) * kEntrySize, 0);
      file->Write(table.data(), static_cast<unsigned>(table.size()));
      for (int i = 0; i < count; ++i) {
        OrvBlockEntry16 entry;
        OrvBlockWriteString16(file, &entry, &ids[z][i], base, 0);
        entry.StoreTo(table.data() + static_cast<size_t>(i) * kEntrySize);
      }
      const uint64_t end = file->GetPosition();
      file->Seek(start, CFile::begin);
      file->Write(table.data(), static_cast<unsigned>(table.size()));
      // Back to the end of the ids, or the next zoom would overwrite them.
      file->Seek(static_cast<int64_t>(end), CFile::begin);
    }
    // The length covers the table and the ids behind it. A zoom without ids is stored with count 0
    // and length 0.
    list.length = static_cast<int32_t>(static_cast<int64_t>(file->GetPosition()) - start);
    list.StoreTo(header + kListsAt + z * kEntrySize);
  }
  const uint64_t end = file->GetPosition();
  file->Seek(base, CFile::begin);
  file->Write(header, kHeaderSize);
  // The position is left behind the block, so the caller can go on writing there.
  file->Seek(static_cast<int64_t>(end), CFile::begin);
}

int GsiTileLayer::ReadBlock(CFile* file) {
  const int64_t base = static_cast<int64_t>(file->GetPosition());
  uint8_t header[kHeaderSize] = {};
  if (file->Read(header, kHeaderSize) != kHeaderSize) return 0;
  // The size field doubles as the mark of a valid header. Both failing exits come before the first
  // change to a member, which is what lets a return of 0 leave the layer as it was.
  if (orv_le::GetI32(header) != kHeaderSize) return 0;
  const int version = orv_le::GetI32(header + 4);
  OrvBlockEntry16 nameEntry;
  nameEntry.LoadFrom(header + kNameEntryAt);
  OrvBlockReadString16(file, &nameEntry, &name, base, 0);
  for (int z = 0; z < kGsiZoomLevels; ++z) {
    // Cleared before the skips below, so a zoom without readable data ends up empty and not with
    // ids from an earlier read.
    ids[z].clear();
    OrvBlockEntry16 list;
    list.LoadFrom(header + kListsAt + z * kEntrySize);
    if (version < 2) {
      // The earlier form: each entry is the text entry of the zoom's one id.
      std::u16string id;
      if (!list.IsEmpty()) OrvBlockReadString16(file, &list, &id, base, 0);
      if (!id.empty()) ids[z].push_back(id);
      continue;
    }
    // A negative count must stop here too, since the cast to size_t would make it an enormous
    // table size.
    if (list.count <= 0) continue;
    file->Seek(base + list.offset, CFile::begin);
    std::vector<uint8_t> table(static_cast<size_t>(list.count) * kEntrySize, 0);
    // A table cut short costs only this zoom; the others are still read and the result remains 1.
    if (file->Read(table.data(), static_cast<unsigned>(table.size())) != table.size()) continue;
    for (int i = 0; i < list.count; ++i) {
      OrvBlockEntry16 entry;
      entry.LoadFrom(table.data() + static_cast<size_t>(i) * kEntrySize);
      std::u16string id;
      if (entry.count > 0 && entry.length > 0) OrvBlockReadString16(file, &entry, &id, base, 0);
      // An entry without text is kept as an empty id, so the ids keep the number and positions
      // they had when written.
      ids[z].push_back(id);
    }
  }
  return 1;
}

void GsiTileLayer::FollowZoomRedirects(std::u16string* id, int* zoom) const {
  // The limit ends circular redirects. With "@up" at zoom 10 and "@low" at zoom 11 as first ids,
  // the zoom goes back and forth and is 10 again after 20 rounds, with the id still "@up".
  for (int round = 0; round < kRedirectRounds; ++round) {
    const bool up = id->find(u"@up") != std::u16string::npos;
    const bool low = id->find(u"@low") != std::u16string::npos;
    if (up && *zoom < kTopZoom)
      ++*zoom;
    else if (low && *zoom > kLowZoom)
      --*zoom;
    else if (!up && !low)
      break;
    // Guards the list index when the caller's zoom was out of range: -3 with an "@up" id becomes
    // -2 and stops with the id unchanged.
    if (*zoom < 0 || *zoom >= kGsiZoomLevels) break;
    *id = ids[*zoom].empty() ? std::u16string() : ids[*zoom].front();
  }
}
