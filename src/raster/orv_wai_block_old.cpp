// The older block forms of the wide-area image set and its layers, read
// only: set forms 6, 5 and 1 and layer forms 6, 5 and 1. Each reader checks
// its head and passes a block it does not know on to the next older reader.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/orv_block_io.h"
#include "core/orv_legacy_header.h"
#include "core/orv_le.h"
#include "core/orv_read_edge.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_trace.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"
#include "raster/orv_wai.h"

namespace {

int64_t Position(CFile* file) { return static_cast<int64_t>(file->GetPosition()); }

// Reads a head of `size` bytes at the file's position and checks its size
// and version words; on a mismatch the file goes back to where it was.
bool ReadHead(CFile* file, std::vector<uint8_t>* head, int32_t size, int32_t version) {
  const int64_t base = Position(file);
  head->assign(static_cast<size_t>(size), 0);
  const unsigned got = file->Read(head->data(), static_cast<unsigned>(size));
  // The version word is needed beside the size: set forms 5 and 1 both have heads of 1040 bytes.
  // The rewind on failure lets the next older reader start at the same byte.
  if (got == static_cast<unsigned>(size) && orv_le::GetI32(head->data()) == size &&
      orv_le::GetI32(head->data() + 4) == version)
    return true;
  file->Seek(base, CFile::begin);
  return false;
}

// Whether `bytes` bytes from `at` lie inside the file: a size or count read
// from a file is bounded by what the file holds before anything is
// allocated for it.
bool Holds(CFile* file, int64_t at, uint64_t bytes) {
  const uint64_t size = file->GetLength();
  // With `bytes` 0 this tests the position alone, and a position exactly at the file's end passes.
  // Subtracting after the position check keeps the unsigned difference from wrapping.
  return at >= 0 && static_cast<uint64_t>(at) <= size && bytes <= size - static_cast<uint64_t>(at);
}

std::u16string Narrow(const char* text, size_t capacity) {
  // The text may fill its field without a terminator, so the search for the end stops at the
  // capacity.
  const size_t length = strnlen(text, capacity);
  std::u16string out;
  QyAnsiToCStringN(text, static_cast<int>(length), out);
  return out;
}

constexpr int kOldCoordSize = 420;
// A form 6 record is 4 bytes longer than _OrvWaiImageF (756). The reader steps by 760 and copies
// the first 756.
constexpr int kV6EntrySize = 760;
constexpr int kV5EntrySize = 1044;
constexpr int kV1EntrySize = 984;

}  // namespace

// Shared by the form 5 and form 1 readers, whose records hold the same parts at different places.
// `narrowPath` must have 512 readable bytes, or a terminator before that.
void OrvWaiLayer::AddOldEntry(const char* narrowPath, const uint8_t* oldCoord, const uint8_t* header, int32_t we) {
  _OrvWaiImage image;
  const CoordInfo fresh;
  image.f.coord = fresh.GetBlock();
  // The older block is copied over a fresh one, so the entry starts from a valid default block.
  OrvCopyCoordBlock(reinterpret_cast<uint8_t*>(&image.f.coord), oldCoord, nullptr);
  std::memcpy(&image.f.header, header, sizeof(BITMAPINFOHEADER));
  image.f.WE = we;
  const std::u16string path = Narrow(narrowPath, 512);
  image.f.pathOffset = static_cast<int32_t>(AddPath(path.c_str()));
  // Has to follow the coordinate block and the header, as in AddImageRecord, because the
  // resolution is worked out from the filled entry and stored in it.
  WaiImageResolution(&image.f);
  // Added directly and not through AppendImage, which could rewrite the path as a relative one and
  // would mark the layer modified.
  m_images.push_back(image);
}

// Ends the layer's own fallback: a head that is not form 6 gives 0 with the file back at the
// block's start. Layer form 5 is reached from the set's form 5 reader instead.
int OrvWaiLayer::LoadBinaryV6(CFile* file) {
  std::vector<uint8_t> head;
  if (!OrvReadEdge(nullptr, [&]() -> int {
    const int64_t base = Position(file);
    if (!ReadHead(file, &head, 556, 6)) return 0;
    // Tells how the path pool is encoded: 0 for narrow text in the ANSI code page, anything else
    // for UTF-16.
    const int32_t wide = orv_le::GetI32(&head[12]);
    Color = orv_le::GetU32(&head[16]);
    ColorTP = orv_le::GetU32(&head[20]);
    Hide = head[24];
    TopLevel = head[25];
    NoGdiplus = head[26];
    DispParams.BitMask = head[28];
    Blend = head[29];
    Alpha = head[30];
    ScaleControl.LoadFrom(&head[32]);
    OrvBlockEntry16 dir[4];
    for (int i = 0; i < 4; ++i) dir[i].LoadFrom(&head[44 + i * 16]);
    std::u16string title;
    OrvBlockReadString16(file, &dir[0], &title, base, 0);
    m_title = title;
    ClearImages();
    bool converted = false;
    if (dir[1].count > 0) {
      // A count beyond the file keeps the whole records it holds.
      const int64_t at = base + dir[1].offset;
      // With 2000 bytes left in the file, a count of 5 is cut to 2000 / 760 = 2 records. An offset
      // outside the file gives 0.
      const uint64_t held = Holds(file, at, 0) ? (file->GetLength() - static_cast<uint64_t>(at)) / kV6EntrySize : 0;
      std::vector<uint8_t> records(static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(dir[1].count), held)) * kV6EntrySize);
      file->Seek(base + dir[1].offset, CFile::begin);
      const unsigned got = file->Read(records.data(), static_cast<unsigned>(records.size()));
      const size_t count = got / kV6EntrySize;
      // A pool that the file cannot hold is left out as a whole; the entries are still kept, with
      // empty paths.
      const bool poolHeld = dir[2].length > 0 && Holds(file, base + dir[2].offset, static_cast<uint64_t>(dir[2].length));
      std::vector<uint8_t> pool(poolHeld ? static_cast<size_t>(dir[2].length) : 0);
      file->Seek(base + dir[2].offset, CFile::begin);
      if (!pool.empty()) pool.resize(file->Read(pool.data(), static_cast<unsigned>(pool.size())));
      if (wide == 0) {
        QyTrace(u"OrvStringBuf::SJis->Uni");
        converted = true;
      }
      m_pool.Reset();
      for (size_t i = 0; i < count; ++i) {
        _OrvWaiImage image;
        std::memcpy(&image.f, &records[i * kV6EntrySize], sizeof(_OrvWaiImageF));
        // Every state bit is dropped, the tiled pyramid mark included, whereas the current form
        // keeps the upper four.
        image.f.state = 0;
        // Going through uint32_t turns a negative offset into a large one: -1 becomes 4294967295
        // and fails the bound check below, as an offset past the end does.
        const size_t at = static_cast<size_t>(static_cast<uint32_t>(image.f.pathOffset));
        std::u16string path;
        if (at < pool.size()) {
          if (wide == 0) {
            path = Narrow(reinterpret_cast<const char*>(&pool[at]), pool.size() - at);
          } else {
            // Units are put together from bytes, low byte first, so an odd offset does no harm: 41
            // 00 gives 0x0041. A single byte left at the pool's end is ignored.
            for (size_t k = at; k + 1 < pool.size(); k += 2) {
              const char16_t unit = static_cast<char16_t>(pool[k] | (pool[k + 1] << 8));
              if (unit == 0) break;
              path.push_back(unit);
            }
          }
        }
        // AddPath gives the offset in the rebuilt pool, which replaces the one that counted in the
        // file's pool.
        image.f.pathOffset = path.empty() ? 0 : static_cast<int32_t>(AddPath(path.c_str()));
        m_images.push_back(image);
      }
    }
    if (dir[3].count == 1) {
      file->Seek(base + dir[3].offset, CFile::begin);
      DispParams.Read(file, static_cast<uint64_t>(dir[3].length));
    }
    // Converted paths no longer match what the file holds, so the layer counts as modified; one
    // read with wide paths does not.
    OrvBase::SetModified(converted ? 1 : 0);
    SetDataVersion(600);
    return 1;
  }))
    return 0;
  return 1;
}

// Falls back to form 1, unlike the form 6 reader. The flags are 32-bit words here, not single
// bytes, apart from the display bit mask.
int OrvWaiLayer::LoadBinaryV5(CFile* file) {
  std::vector<uint8_t> head;
  return OrvReadEdge(nullptr, [&]() -> int {
    const int64_t base = Position(file);
    if (!ReadHead(file, &head, 444, 5)) return LoadBinaryV1(file);
    Color = orv_le::GetU32(&head[16]);
    ColorTP = orv_le::GetU32(&head[20]);
    Hide = orv_le::GetI32(&head[24]);
    TopLevel = orv_le::GetI32(&head[28]);
    DispParams.BitMask = head[32];
    Blend = orv_le::GetI32(&head[36]);
    Alpha = orv_le::GetI32(&head[40]);
    ScaleControl.LoadFrom(&head[48]);
    const int32_t titleLength = orv_le::GetI32(&head[60]);
    const int32_t titleAt = orv_le::GetI32(&head[64]);
    const int32_t count = orv_le::GetI32(&head[68]);
    const int32_t entriesAt = orv_le::GetI32(&head[72]);
    if (titleLength > 0 && Holds(file, base + titleAt, static_cast<uint64_t>(titleLength))) {
      // The buffer is zeroed and at least one byte longer than what is read, so the text is always
      // terminated: a length of 10 gives 257 bytes, 300 gives 301.
      std::vector<char> text(static_cast<size_t>(titleLength < 256 ? 256 : titleLength) + 1, 0);
      file->Seek(base + titleAt, CFile::begin);
      file->Read(text.data(), static_cast<unsigned>(titleLength));
      m_title = Narrow(text.data(), text.size());
    }
    m_images.clear();
    m_pool.Reset();
    if (count > 0) {
      // A count beyond the file keeps the whole records it holds.
      const int64_t at = base + entriesAt;
      const uint64_t held = Holds(file, at, 0) ? (file->GetLength() - static_cast<uint64_t>(at)) / kV5EntrySize : 0;
      std::vector<uint8_t> records(static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(count), held)) * kV5EntrySize);
      file->Seek(base + entriesAt, CFile::begin);
      const size_t whole = file->Read(records.data(), static_cast<unsigned>(records.size())) / kV5EntrySize;
      for (size_t i = 0; i < whole; ++i) {
        const uint8_t* r = &records[i * kV5EntrySize];
        // The record holds the path in bytes 0 to 511, the order key at 512, the older coordinate
        // block from 520 to 939 (420 bytes) and the bitmap header at 940.
        AddOldEntry(reinterpret_cast<const char*>(r), r + 520, r + 940, orv_le::GetI32(r + 512));
      }
    }
    // The entries are put in position order rather than left in file order. The modified flag is
    // cleared afterwards, so the layer ends unmodified whatever the sort did to it.
    SortImages(1);
    OrvBase::SetModified(0);
    SetDataVersion(500);
    return 1;
  });
}

// This form has no offsets: the records follow the 1040-byte head directly. Reading them leaves
// the file behind the last one, where the set's form 1 reader expects the next layer.
int OrvWaiLayer::LoadBinaryV1(CFile* file) {
  std::vector<uint8_t> head;
  if (!OrvReadEdge(nullptr, [&]() -> int {
    if (!ReadHead(file, &head, 1040, 1)) return 0;
    const int32_t count = orv_le::GetI32(&head[8]);
    Color = orv_le::GetU32(&head[12]);
    Hide = orv_le::GetI32(&head[16]);
    DispParams.BitMask = head[20];
    TopLevel = orv_le::GetI32(&head[24]);
    ColorTP = orv_le::GetU32(&head[28]);
    ScaleControl.LoadFrom(&head[32]);
    m_images.clear();
    m_pool.Reset();
    if (count > 0) {
      const int64_t at = Position(file);
      // The position is capped at the file's length before the subtraction, so a position past the
      // end gives 0 records and not a wrapped, huge number.
      const uint64_t held = (file->GetLength() - std::min<uint64_t>(file->GetLength(), static_cast<uint64_t>(at))) / kV1EntrySize;
      std::vector<uint8_t> records(static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(count), held)) * kV1EntrySize);
      const size_t whole = file->Read(records.data(), static_cast<unsigned>(records.size())) / kV1EntrySize;
      for (size_t i = 0; i < whole; ++i) {
        const uint8_t* r = &records[i * kV1EntrySize];
        // The same parts as in form 5 at other places: the coordinate block runs from 268 to 687,
        // the header from 688 to 727, and the order key follows. The path search can reach byte
        // 520 at most, inside the 984-byte record.
        AddOldEntry(reinterpret_cast<const char*>(r + 8), r + 268, r + 688, orv_le::GetI32(r + 728));
      }
    }
    return 1;
  }))
    return 0;
  SortImages(1);
  OrvBase::SetModified(0);
  SetDataVersion(400);
  return 1;
}

// Fills only layers the set already holds; unlike LoadBinary it neither creates nor removes any.
// With 2 layers and a count of 3, the third block is not read.
int OrvWai::LoadBinaryV6(CFile* file) {
  std::vector<uint8_t> head;
  return OrvReadEdge(nullptr, [&]() -> int {
    const int64_t base = Position(file);
    if (!ReadHead(file, &head, 292, 6)) return LoadBinaryV5(file);
    const int32_t count = orv_le::GetI32(&head[16]);
    m_cacheSizeMb = orv_le::GetI32(&head[20]);
    DrawAllLayer = head[32];
    if (count > 0) {
      std::vector<uint8_t> table(static_cast<size_t>(count) * 16);
      file->Read(table.data(), static_cast<unsigned>(table.size()));
      for (int32_t i = 0; i < count && i < GetLayerCount(); ++i) {
        // A table entry is 16 bytes with the block's offset in its second half, so that of layer 2
        // is at byte 2 * 16 + 8 = 40. It counts from the set block's start.
        file->Seek(base + orv_le::GetI64(&table[static_cast<size_t>(i) * 16 + 8]), CFile::begin);
        m_layers[static_cast<size_t>(i)]->LoadBinaryV6(file);
      }
    }
    OrvBase::SetModified(0);
    SetDataVersion(600);
    return 1;
  });
}

// As in form 6, blocks are matched to existing layers by index, but the table is a plain list of
// 32-bit offsets, 4 bytes each.
int OrvWai::LoadBinaryV5(CFile* file) {
  std::vector<uint8_t> head;
  return OrvReadEdge(nullptr, [&]() -> int {
    const int64_t base = Position(file);
    if (!ReadHead(file, &head, 1040, 5)) return LoadBinaryV1(file);
    const int32_t count = orv_le::GetI32(&head[8]);
    m_cacheSizeMb = orv_le::GetI32(&head[12]);
    DrawAllLayer = orv_le::GetI32(&head[16]);
    if (count > 0) {
      std::vector<uint8_t> table(static_cast<size_t>(count) * 4);
      file->Read(table.data(), static_cast<unsigned>(table.size()));
      for (int32_t i = 0; i < count && i < GetLayerCount(); ++i) {
        file->Seek(base + orv_le::GetI32(&table[static_cast<size_t>(i) * 4]), CFile::begin);
        m_layers[static_cast<size_t>(i)]->LoadBinaryV5(file);
      }
    }
    SetDataVersion(500);
    OrvBase::SetModified(0);
    return 1;
  });
}

// Last reader of the chain: a head it does not know makes the whole load return 0.
int OrvWai::LoadBinaryV1(CFile* file) {
  std::vector<uint8_t> head;
  if (!OrvReadEdge(nullptr, [&]() -> int {
    if (!ReadHead(file, &head, 1040, 1)) return 0;
    const int32_t count = orv_le::GetI32(&head[8]);
    m_cacheSizeMb = orv_le::GetI32(&head[12]);
    // There is no table, so the layers are read one after another from wherever the previous one
    // ended. A seek added between them, or a layer reader that stops early, would misplace the
    // rest.
    for (int32_t i = 0; i < count && i < GetLayerCount(); ++i) m_layers[static_cast<size_t>(i)]->LoadBinaryV1(file);
    return 1;
  }))
    return 0;
  // Form 1 is reported as 400, while forms 5 and 6 are reported as 500 and 600.
  SetDataVersion(400);
  OrvBase::SetModified(0);
  return 1;
}
