// The current block forms (version 700) of the wide-area image set and its
// layers. A layer's block is a 684-byte head with a directory of sections
// (title, entries, paths, display parameters, registered resolution); the
// set's block a 292-byte head and a table of its layers' blocks. Offsets
// count from the block's start.
#include <cstring>
#include <vector>

#include "core/orv_block_io.h"
#include "core/orv_le.h"
#include "core/orv_read_edge.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"
#include "raster/orv_wai.h"

namespace {

constexpr int32_t kLayerHeadSize = 684;
constexpr int32_t kSetHeadSize = 292;
constexpr int32_t kVersion = 700;
// The directory starts where the 12 bytes of the scale control at 32 end, and its 16 entries must
// end by byte 428, where TransparentEx is stored: (428 - 44) / 16 leaves 24 bytes an entry.
// Anything larger would overwrite the fields from 428 on, because StoreTo runs after they are set.
constexpr int kDirectoryAt = 44;
constexpr int kSectionCount = 16;
constexpr int32_t kResolutionRecordSize = 56;

int64_t Position(CFile* file) { return static_cast<int64_t>(file->GetPosition()); }

void Put12(uint8_t* at, const ScaleDispControl& control) { control.StoreTo(at); }

// A section is known by its index alone: 0 title, 1 entries, 2 paths, 3 display parameters, 4
// registered resolution. SaveBinary and LoadBinary of the layer must agree on these.
struct Directory {
  OrvBlockEntry entries[kSectionCount];
  void StoreTo(uint8_t* head) const {
    for (int i = 0; i < kSectionCount; ++i) entries[i].StoreTo(head + kDirectoryAt + i * OrvBlockEntry::kSize);
  }
  void LoadFrom(const uint8_t* head) {
    for (int i = 0; i < kSectionCount; ++i) entries[i].LoadFrom(head + kDirectoryAt + i * OrvBlockEntry::kSize);
  }
};

}  // namespace

// The head is written twice: first to reserve its 684 bytes, then again when the sections behind
// it have known offsets and lengths. The file must therefore be seekable.
int OrvWaiLayer::SaveBinary(CFile* file, int* code, QyProgress*) {
  if (file == nullptr) return 0;
  return OrvWriteEdge(code, kOrvErrorWriteFailed, [&]() -> int {
    const int64_t base = Position(file);
    uint8_t head[kLayerHeadSize] = {};
    orv_le::PutU32(head + 0, kLayerHeadSize);
    orv_le::PutU32(head + 4, kVersion);
    orv_le::PutU32(head + 12, 1);
    orv_le::PutU32(head + 16, Color);
    orv_le::PutU32(head + 20, ColorTP);
    // The values from here to byte 31 keep only their low byte, so they must lie in 0 to 255; the
    // default Alpha of 128 comes back as 128.
    head[24] = static_cast<uint8_t>(Hide);
    head[25] = static_cast<uint8_t>(TopLevel);
    head[26] = static_cast<uint8_t>(NoGdiplus);
    head[27] = static_cast<uint8_t>(Transparent);
    head[28] = DispParams.BitMask;
    head[29] = static_cast<uint8_t>(Blend);
    head[30] = static_cast<uint8_t>(Alpha);
    head[31] = static_cast<uint8_t>(DispSyncLayer);
    Put12(head + 32, ScaleControl);
    orv_le::PutU32(head + 428, TransparentEx);
    head[432] = static_cast<uint8_t>(Grayed);
    file->Write(head, kLayerHeadSize);

    Directory dir;
    OrvBlockWriteString(file, &dir.entries[0], &m_title, base, 0);

    OrvBlockEntry& entries = dir.entries[1];
    entries.offset = Position(file) - base;
    std::vector<uint32_t> offsets;
    for (const _OrvWaiImage& image : m_images) {
      file->Write(&image.f, sizeof(_OrvWaiImageF));
      // The path offsets are gathered in entry order, so the paths section describes record i with
      // its i-th path. LoadBinary pairs them by that order.
      offsets.push_back(static_cast<uint32_t>(image.f.pathOffset));
    }
    entries.count = GetImageCount();
    entries.length = Position(file) - base - entries.offset;

    OrvBlockEntry& paths = dir.entries[2];
    paths.offset = Position(file) - base;
    m_pool.WriteTo(file, offsets.data(), GetImageCount(), nullptr);
    paths.count = GetImageCount();
    paths.length = Position(file) - base - paths.offset;

    OrvBlockEntry& params = dir.entries[3];
    params.offset = Position(file) - base;
    DispParams.Write(file);
    params.count = 1;
    params.length = Position(file) - base - params.offset;

    // The section exists only when both resolutions are positive and a unit is set. Of its 56
    // bytes 20 are used (8 + 8 + 4) and the others stay zero.
    if (RegResoX > 0 && RegResoY > 0 && RegResoUnit != 0) {
      OrvBlockEntry& reso = dir.entries[4];
      reso.offset = Position(file) - base;
      uint8_t record[kResolutionRecordSize] = {};
      std::memcpy(record, &RegResoX, 8);
      std::memcpy(record + 8, &RegResoY, 8);
      orv_le::PutU32(record + 16, static_cast<uint32_t>(RegResoUnit));
      file->Write(record, kResolutionRecordSize);
      reso.count = 1;
      reso.length = kResolutionRecordSize;
    }
    const int64_t end = Position(file);
    dir.StoreTo(head);
    file->Seek(base, CFile::begin);
    file->Write(head, kLayerHeadSize);
    // The file is left at the end of the block, not after the rewritten head: OrvWai::SaveBinary
    // takes the block's length from this position and starts the next layer there.
    file->Seek(end, CFile::begin);
    return 1;
  });
}

// Reads by the directory's offsets, so the sections may lie in any order. The file is not left at
// the block's end; a caller with several layers has to seek to each, as the set does.
int OrvWaiLayer::LoadBinary(CFile* file, int*, QyProgress*) {
  if (file == nullptr) return 0;
  const int64_t base = Position(file);
  uint8_t head[kLayerHeadSize];
  return OrvReadEdge(nullptr, [&]() -> int {
    const unsigned got = file->Read(head, kLayerHeadSize);
    // A higher version word is accepted while the head is still 684 bytes. Anything else, a short
    // read included, goes back to the block's start, since the form 6 reader reads its own head
    // from there.
    if (got != kLayerHeadSize || orv_le::GetI32(head) != kLayerHeadSize || orv_le::GetI32(head + 4) < kVersion) {
      file->Seek(base, CFile::begin);
      return LoadBinaryV6(file);
    }
    Color = orv_le::GetU32(head + 16);
    ColorTP = orv_le::GetU32(head + 20);
    Hide = head[24];
    TopLevel = head[25];
    NoGdiplus = head[26];
    Transparent = head[27];
    DispParams.BitMask = head[28];
    Blend = head[29];
    Alpha = head[30];
    DispSyncLayer = head[31];
    ScaleControl.LoadFrom(head + 32);
    TransparentEx = orv_le::GetU32(head + 428);
    Grayed = head[432];
    Directory dir;
    dir.LoadFrom(head);
    std::u16string title;
    OrvBlockReadString(file, &dir.entries[0], &title, base, 0);
    m_title = title;

    ClearImages();
    const OrvBlockEntry& entries = dir.entries[1];
    if (entries.count > 0) {
      const OrvBlockEntry& paths = dir.entries[2];
      // Counts and lengths that the file cannot hold are damage: refused
      // before anything is allocated for them.
      const uint64_t fileLength = file->GetLength();
      // The space left is found by subtraction, so a huge `bytes` cannot wrap a sum round. In a
      // file of 1000 bytes with the section at 900, 100 bytes fit and 101 do not.
      const auto fits = [&](int64_t offset, uint64_t bytes) {
        return offset >= 0 && static_cast<uint64_t>(base + offset) <= fileLength &&
               bytes <= fileLength - static_cast<uint64_t>(base + offset);
      };
      // Three entries need 3 * 756 = 2268 bytes. A refusal comes after the head's values and the
      // title have been taken and the old images cleared.
      if (!fits(entries.offset, static_cast<uint64_t>(entries.count) * sizeof(_OrvWaiImageF)) ||
          (paths.length > 0 && !fits(paths.offset, static_cast<uint64_t>(paths.length))))
        return 0;
      m_pool.Reset();
      m_pool.Reserve(static_cast<uint32_t>(paths.length) + 256);
      std::vector<_OrvWaiImageF> records(static_cast<size_t>(entries.count));
      file->Seek(base + entries.offset, CFile::begin);
      const unsigned want = static_cast<unsigned>(records.size() * sizeof(_OrvWaiImageF));
      const unsigned got = file->Read(records.data(), want);
      // A short read keeps the whole records only: 1600 bytes give 2 records and the remaining 88
      // bytes are dropped.
      records.resize(got / sizeof(_OrvWaiImageF));
      std::vector<uint32_t> offsets(records.size(), 0);
      file->Seek(base + paths.offset, CFile::begin);
      if (!records.empty()) m_pool.ReadFrom(file, offsets.data(), static_cast<int>(records.size()), nullptr);
      m_images.reserve(records.size());
      for (size_t i = 0; i < records.size(); ++i) {
        _OrvWaiImage image;
        image.f = records[i];
        // The stored offset belonged to the pool of the layer that was saved. The one ReadFrom
        // gave for this record replaces it, so that it points into the pool just filled.
        image.f.pathOffset = static_cast<int32_t>(offsets[i]);
        // Clears the loaded bit and keeps the tiled pyramid bit, so 0x11 becomes 0x10. The new
        // entry has no image yet, and a loaded mark would contradict its null pointer.
        image.f.state &= 0xF0;
        m_images.push_back(image);
      }
    }
    if (dir.entries[3].count == 1) {
      file->Seek(base + dir.entries[3].offset, CFile::begin);
      DispParams.Read(file, static_cast<uint64_t>(dir.entries[3].length));
    }
    const OrvBlockEntry& reso = dir.entries[4];
    if (reso.count == 1 && reso.length == kResolutionRecordSize) {
      uint8_t record[kResolutionRecordSize] = {};
      file->Seek(base + reso.offset, CFile::begin);
      if (file->Read(record, kResolutionRecordSize) == kResolutionRecordSize) {
        std::memcpy(&RegResoX, record, 8);
        std::memcpy(&RegResoY, record + 8, 8);
        RegResoUnit = orv_le::GetI32(record + 16);
      }
    } else {
      // The set loads into layer objects it already holds, so values left from an earlier load
      // must be cleared when the block has no such section.
      RegResoX = RegResoY = 0;
      RegResoUnit = 0;
    }
    OrvBase::SetModified(0);
    return 1;
  });
}

// Writes the head, a zeroed table that reserves its place, the layers' blocks, and then the table
// again with the offsets and lengths measured on the way.
int OrvWai::SaveBinary(CFile* file, int* code, QyProgress* progress) {
  if (file == nullptr) return 0;
  return OrvWriteEdge(code, kOrvErrorWriteFailed, [&]() -> int {
    const int64_t base = Position(file);
    uint8_t head[kSetHeadSize] = {};
    orv_le::PutU32(head + 0, kSetHeadSize);
    orv_le::PutU32(head + 4, kVersion);
    orv_le::PutU32(head + 16, static_cast<uint32_t>(GetLayerCount()));
    orv_le::PutU32(head + 20, static_cast<uint32_t>(m_cacheSizeMb));
    head[32] = static_cast<uint8_t>(DrawAllLayer);
    file->Write(head, kSetHeadSize);
    // An empty set is the head alone, with no table behind it.
    if (m_layers.empty()) return 1;
    std::vector<OrvBlockEntry> table(m_layers.size());
    std::vector<uint8_t> bytes(table.size() * OrvBlockEntry::kSize, 0);
    file->Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    for (size_t i = 0; i < m_layers.size(); ++i) {
      table[i].count = m_layers[i]->GetImageCount();
      table[i].offset = Position(file) - base;
      // The first layer that fails ends the save with 0, before the real table has been written.
      if (!m_layers[i]->SaveBinary(file, code, progress)) return 0;
      table[i].length = Position(file) - base - table[i].offset;
    }
    const int64_t end = Position(file);
    for (size_t i = 0; i < table.size(); ++i) table[i].StoreTo(bytes.data() + i * OrvBlockEntry::kSize);
    file->Seek(base + kSetHeadSize, CFile::begin);
    file->Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    file->Seek(end, CFile::begin);
    return 1;
  });
}

// Entry point for each form of the set's block. A block that is not of this form goes through
// LoadBinaryV6, LoadBinaryV5 and LoadBinaryV1 in turn, each starting at the same byte.
int OrvWai::LoadBinary(CFile* file, int* code, QyProgress*) {
  if (file == nullptr) return 0;
  const int64_t base = Position(file);
  uint8_t head[kSetHeadSize];
  return OrvReadEdge(code, [&]() -> int {
    const unsigned got = file->Read(head, kSetHeadSize);
    // A form 6 head is 292 bytes long too, so only its version word, 6 against 700, sends it to
    // the older reader.
    if (got != kSetHeadSize || orv_le::GetI32(head) != kSetHeadSize || orv_le::GetI32(head + 4) < kVersion) {
      file->Seek(base, CFile::begin);
      const int read = LoadBinaryV6(file);
      if (read && code) *code = 0;
      return read;
    }
    m_cacheSizeMb = orv_le::GetI32(head + 20);
    DrawAllLayer = head[32];
    const int32_t count = orv_le::GetI32(head + 16);
    if (count > 0) {
      std::vector<uint8_t> bytes(static_cast<size_t>(count) * OrvBlockEntry::kSize);
      // A table cut short fails the load before any layer is added or removed; the cache size and
      // DrawAllLayer have been replaced by then.
      if (file->Read(bytes.data(), static_cast<unsigned>(bytes.size())) != bytes.size()) return 0;
      // Layers already in the set are kept and loaded over; only the shortfall is created. With 2
      // layers held and a count of 5, three are added, each tied to the set and its project before
      // it is read.
      while (GetLayerCount() < count) {
        auto* layer = new OrvWaiLayer();
        layer->SetOwnerSet(this);
        layer->SetOwnerProject(GetOwnerProject());
        m_layers.push_back(layer);
      }
      for (int32_t i = 0; i < count; ++i) {
        OrvBlockEntry entry;
        entry.LoadFrom(bytes.data() + static_cast<size_t>(i) * OrvBlockEntry::kSize);
        file->Seek(base + entry.offset, CFile::begin);
        // The result is not used: a layer that cannot be read keeps its place, so the layers after
        // it still match their table entries.
        m_layers[static_cast<size_t>(i)]->LoadBinary(file, nullptr, nullptr);
      }
      // Surplus layers are taken from the back, which leaves the indexes of the loaded ones
      // unchanged. They are deleted here because the set owns them.
      while (GetLayerCount() > count) {
        delete m_layers.back();
        m_layers.pop_back();
      }
    }
    // Records 700 even when the head carries a higher version word.
    SetDataVersion(kVersion);
    OrvBase::SetModified(0);
    return 1;
  });
}
