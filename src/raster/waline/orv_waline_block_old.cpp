// The older block forms of the wide-area line set, read and never written:
// version 600 (16-byte directory entries, the text pool stored whole, 8-bit
// or UTF-16 texts), version 500 (a legacy head, 1828-byte entries with
// 8-bit texts and narrow fonts) and version 400 (the head of a list of
// legacy layers).
#include <cstring>
#include <string>
#include <vector>

#include "core/orv_block_io.h"
#include "core/orv_error_codes.h"
#include "core/orv_le.h"
#include "core/orv_legacy_header.h"
#include "core/orv_read_edge.h"
#include "foundation/qy_codepage.h"
#include "layers/orv_layer.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"
#include "platform/plat_logfont.h"
#include "raster/waline/orv_waline.h"
#include "raster/waline/orv_waline_forms.h"
#include "raster/waline/orv_wvec_slot.h"

namespace {

using namespace waline_form;

// The newest layout is tried first: a version 600 reader notes its starting position, and when the
// head does not fit it seeks back there and hands over to version 500. The set goes on to version
// 400 in the same way, while for a slot version 500 is the last try. Offsets stored in versions
// 600 and 500 count from that starting position, so it has to be taken before the first read.
// Texts are decoded and interned into the slot's own pool, and the entry's Path and title are
// replaced by what InternText returns.
constexpr int32_t kSlotHeadV600 = 564;
constexpr int32_t kLegacyHeadV500 = 656;
constexpr int32_t kSetHeadV400 = 1024;
constexpr int kLegacyEntrySize = 1828;
constexpr int kLegacyDispSize = 152;
constexpr int kLegacyCoordSize = 420;
// The text fields of a legacy entry join up: the title fills bytes 20 to 275, the path 276 to 787,
// and the scale control follows at 788.
constexpr int kLegacyTitleAt = 20, kLegacyTitleBytes = 256;
constexpr int kLegacyPathAt = 276, kLegacyPathBytes = 512;
constexpr int32_t kLegacyKindWaLine = 11;

int64_t Position(CFile* file) { return static_cast<int64_t>(file->GetPosition()); }

// Bytes at base + offset, all of them or none (false).
bool ReadAt(CFile* file, int64_t base, int64_t offset, void* out, size_t count) {
  // The range is checked before the seek, so a refused read leaves the file position alone. The
  // count is compared with the bytes left rather than added to the position, which cannot wrap: in
  // a file of 1000 bytes, 20 bytes at 990 fail because 20 is more than 10.
  if (offset < 0 || base + offset < 0) return false;
  const uint64_t at = static_cast<uint64_t>(base + offset);
  if (at > file->GetLength() || count > file->GetLength() - at) return false;
  file->Seek(static_cast<int64_t>(at), CFile::begin);
  return file->Read(out, static_cast<unsigned>(count)) == count;
}

// The text ends at the first zero byte or at the capacity, so a field filled to its last byte
// needs no terminator. An empty field gives an empty string without a conversion.
std::u16string Narrow(const uint8_t* text, size_t capacity) {
  const size_t length = strnlen(reinterpret_cast<const char*>(text), capacity);
  std::u16string out;
  if (length > 0) QyAnsiToCStringN(reinterpret_cast<const char*>(text), static_cast<int>(length), out);
  return out;
}

// The offset counts bytes in both encodings, and 0 means no text. A negative stored offset arrives
// here as a huge unsigned value and fails the size test, as does every offset into an empty pool.
// In the wide form a lone last byte is ignored, and a text without a terminator ends with the
// pool.
std::u16string PoolText(const std::vector<uint8_t>& pool, uint32_t offset, bool wide) {
  std::u16string out;
  if (offset == 0 || offset >= pool.size()) return out;
  if (!wide) return Narrow(pool.data() + offset, pool.size() - offset);
  for (size_t at = offset; at + 1 < pool.size(); at += 2) {
    const char16_t unit = static_cast<char16_t>(pool[at] | (pool[at + 1] << 8));
    if (unit == 0) break;
    out.push_back(unit);
  }
  return out;
}

// Empty texts become 0, the same mark for no text that PoolText reads.
uint32_t Intern(OrvWvecSlot* slot, const std::u16string& text) {
  return text.empty() ? 0 : slot->InternText(text.c_str());
}

// The entries are added behind those the slot already has; a caller that wants to replace them
// clears the entries and the pool first. The buffer must hold count times 1828 bytes.
void AppendLegacyEntries(OrvWvecSlot* slot, const std::vector<uint8_t>& bytes, int count) {
  for (int i = 0; i < count; ++i) {
    const uint8_t* legacy = bytes.data() + static_cast<size_t>(i) * kLegacyEntrySize;
    _OrvLayerInfoSt entry;
    // The conversion zeroes the whole entry, so the two texts have to be set after it.
    OrvConvertLegacyLayerInfo(legacy, &entry);
    entry.Path = static_cast<int32_t>(Intern(slot, Narrow(legacy + kLegacyPathAt, kLegacyPathBytes)));
    entry.title = static_cast<int32_t>(Intern(slot, Narrow(legacy + kLegacyTitleAt, kLegacyTitleBytes)));
    slot->Entries().push_back(entry);
  }
}

}  // namespace

void OrvConvertLegacyLayerDisp(const uint8_t* legacy, LayerDispValues* out) {
  std::memcpy(out->LDShape, legacy, 8);
  std::memcpy(out->LDAttrib, legacy + 8, 8);
  out->Horzontal = legacy[16];
  out->SizeFix = legacy[17];
  out->NoMark = legacy[19];
  std::memcpy(out->LDExtra, legacy + 20, 4);
  // The narrow font is copied out to a local because the record's bytes need not be aligned for
  // it. It takes 60 bytes, from 24 to 83, which puts the font colour at 84.
  LOGFONTA narrow;
  std::memcpy(&narrow, legacy + 24, sizeof narrow);
  QyLogFontAToW(&narrow, out->Font.get());
  out->FontColor = orv_le::GetU32(legacy + 84);
}

// The source must hold a whole 1828-byte entry. Path and title stay 0 here because interning them
// needs a slot, which AppendLegacyEntries has.
void OrvConvertLegacyLayerInfo(const uint8_t* legacy, _OrvLayerInfoSt* out) {
  std::memset(out, 0, sizeof *out);
  out->Status = orv_le::GetI32(legacy);
  out->nodeCapacity = orv_le::GetI32(legacy + 4);
  out->arcCapacity = orv_le::GetI32(legacy + 8);
  out->polygonCapacity = orv_le::GetI32(legacy + 12);
  out->pointCapacity = orv_le::GetI32(legacy + 16);
  out->ScaleCtrl = orv_le::GetI32(legacy + 788);
  out->ScaleMinDenomi = orv_le::GetF32(legacy + 792);
  out->ScaleMaxDenomi = orv_le::GetF32(legacy + 796);
  // The display records start at 800, 952, 1104 and 1256. The fourth ends at 1408, where the
  // coordinate block begins, and its 420 bytes complete the entry.
  for (int k = 0; k < kLayerInfoDispCount; ++k) OrvConvertLegacyLayerDisp(legacy + 800 + k * kLegacyDispSize, &out->disp[k]);
  OrvCopyCoordBlock(reinterpret_cast<uint8_t*>(&out->coord), legacy + 1408, nullptr);
}

// ---- version 600 ----

int OrvWvecSlot::LoadBinaryV600(CFile* file) {
  const int64_t base = Position(file);
  return OrvReadEdge(nullptr, [&]() -> int {
    uint8_t head[kSlotHeadV600];
    // The first number of the head is the head's own size, so a short read and another layout are
    // told apart from version 600 by the same test. The seek back matters because the older reader
    // takes its base from the current position.
    if (file->Read(head, kSlotHeadV600) != kSlotHeadV600 || orv_le::GetI32(head) != kSlotHeadV600) {
      file->Seek(base, CFile::begin);
      return LoadBinaryV500(file);
    }
    auto entryAt = [&](int at) {
      OrvBlockEntry16 e;
      e.LoadFrom(head + at);
      return e;
    };
    SetStatus(orv_le::GetI32(head + 4));
    m_noAttrInq = orv_le::GetI32(head + 8);
    m_dispOption = orv_le::GetI32(head + 12);
    // One flag sets the encoding of both the slot's title and the text pool.
    const bool wide = orv_le::GetI32(head + 16) != 0;
    // The directory starts at byte 52 with 16 bytes per section, so the sections read here are at
    // 52, 68, 84, 100 and 116: title, entries, texts, scale and default displays.
    const OrvBlockEntry16 titleEntry = entryAt(52);
    if (wide) {
      std::u16string title;
      OrvBlockReadString16(file, &titleEntry, &title, base, 0);
      m_title = title;
    } else if (titleEntry.count > 0 && titleEntry.length > 0 && titleEntry.length < 0x10000) {
      // The extra zero byte ends the text even when the stored title has no terminator.
      std::vector<uint8_t> bytes(static_cast<size_t>(titleEntry.length) + 1, 0);
      if (ReadAt(file, base, titleEntry.offset, bytes.data(), static_cast<size_t>(titleEntry.length)))
        m_title = Narrow(bytes.data(), bytes.size());
    }
    ClearLayerInfos();
    const OrvBlockEntry16 entries = entryAt(68);
    const OrvBlockEntry16 poolEntry = entryAt(84);
    bool rebuilt = false;
    // The entries are read straight into the structure, so their stored length must be exactly the
    // count times its present size. With another length the section is passed over and the rest of
    // the slot is still read.
    if (entries.count > 0 && entries.length == static_cast<int32_t>(entries.count * sizeof(_OrvLayerInfoSt))) {
      std::vector<_OrvLayerInfoSt> read(static_cast<size_t>(entries.count));
      if (ReadAt(file, base, entries.offset, read.data(), read.size() * sizeof(_OrvLayerInfoSt))) {
        std::vector<uint8_t> pool;
        if (poolEntry.count == 1 && poolEntry.length > 0 && poolEntry.length < 0x4000000) {
          pool.resize(static_cast<size_t>(poolEntry.length));
          // A pool that cannot be read is emptied, not treated as a failure: the entries are kept,
          // with no path and no title.
          if (!ReadAt(file, base, poolEntry.offset, pool.data(), pool.size())) pool.clear();
        }
        // The slot's pool can be reset before the loop because the stored offsets refer to the
        // local copy, not to this pool. Each entry's offsets are looked up there and then
        // overwritten with the new ones.
        m_pool.Reset();
        for (_OrvLayerInfoSt& entry : read) {
          const std::u16string path = PoolText(pool, static_cast<uint32_t>(entry.Path), wide);
          const std::u16string title = PoolText(pool, static_cast<uint32_t>(entry.title), wide);
          entry.Path = static_cast<int32_t>(Intern(this, path));
          entry.title = static_cast<int32_t>(Intern(this, title));
        }
        m_entries = std::move(read);
        // Entries whose texts were widened from 8 bits leave the slot marked as modified at the
        // end; with UTF-16 texts the mark is cleared.
        rebuilt = !wide;
      }
    }
    const OrvBlockEntry16 scaleEntry = entryAt(100);
    uint8_t scale[ScaleDispControl::kSize];
    if (scaleEntry.length == ScaleDispControl::kSize && ReadAt(file, base, scaleEntry.offset, scale, sizeof scale))
      m_scale.LoadFrom(scale);
    const OrvBlockEntry16 dispEntry = entryAt(116);
    uint8_t defaults[kDefaultDispBytes];
    if (dispEntry.length == kDefaultDispBytes && ReadAt(file, base, dispEntry.offset, defaults, sizeof defaults))
      DefaultDispFrom(defaults, m_defaultDisp);
    m_noTextAlign = head[32];
    m_textInScreen = head[33];
    m_layerSlave = head[34];
    OrvBase::SetModified(rebuilt ? 1 : 0);
    SetDataVersion(600);
    return 1;
  });
}

int OrvWaLine::LoadBinaryV600(CFile* file, int* code) {
  const int64_t base = Position(file);
  return OrvReadEdge(code, [&]() -> int {
    uint8_t head[kSetHeadSize];
    // Version 600 needs the exact head size and a number above 5 behind it. Otherwise the older
    // readers start again from the same position.
    if (file->Read(head, kSetHeadSize) != kSetHeadSize || orv_le::GetI32(head) != kSetHeadSize ||
        orv_le::GetI32(head + 4) <= 5) {
      // The code is set before the older readers run and cleared if one succeeds. If they fail, it
      // stays at this value or at the one LoadBinaryV500 put in its place.
      if (code != nullptr) *code = kOrvErrorShortRead;
      file->Seek(base, CFile::begin);
      const int read = LoadBinaryV500(file, code);
      if (read && code != nullptr) *code = kOrvErrorNone;
      return read;
    }
    const int32_t limit = orv_le::GetI32(head + 20);
    if (limit > 0) SetCacheLimit(limit);
    const int32_t count = orv_le::GetI32(head + 24);
    // A directory larger than the whole file is refused before memory is taken for it.
    if (count < 0 || static_cast<uint64_t>(count) * OrvBlockEntry16::kSize > file->GetLength()) return 0;
    // Slots the set already has are reused and missing ones added, so slots beyond the count stay
    // as they were. The loop ends because MakeSlot raises the slot count.
    while (GetSlotCount() < count) {
      OrvWvecSlot* slot = MakeSlot();
      slot->SetOwnerProject(GetOwnerProject());
    }
    std::vector<uint8_t> directory(static_cast<size_t>(count) * OrvBlockEntry16::kSize);
    // The directory follows the set's head directly, so it is read on from the current position
    // without a seek.
    if (count > 0 && file->Read(directory.data(), static_cast<unsigned>(directory.size())) != directory.size()) return 0;
    for (int i = 0; i < count; ++i) {
      OrvBlockEntry16 entry;
      entry.LoadFrom(directory.data() + static_cast<size_t>(i) * OrvBlockEntry16::kSize);
      // A slot with an offset outside the file is left as it is, and the result of reading a slot
      // is not looked at, so one bad slot does not stop the others.
      if (entry.offset < 0 || static_cast<uint64_t>(base + entry.offset) >= file->GetLength()) continue;
      file->Seek(base + entry.offset, CFile::begin);
      GetSlot(i)->LoadBinary(file, nullptr, nullptr);
    }
    SetDataVersion(600);
    return 1;
  });
}

// ---- version 500 ----

int OrvWvecSlot::LoadBinaryV500(CFile* file) {
  const int64_t base = Position(file);
  if (!OrvReadEdge(nullptr, [&]() -> int {
    uint8_t head[kLegacyHeadV500];
    if (file->Read(head, kLegacyHeadV500) != kLegacyHeadV500 || orv_le::GetI32(head) != kLegacyHeadV500) return 0;
    SetStatus(orv_le::GetI32(head + 4));
    m_noAttrInq = orv_le::GetI32(head + 8);
    // The head stores pairs of a size or count and an offset: title at 16 and 20, entries at 24
    // and 28, scale at 32 and 36, displays at 40 and 44.
    const int32_t titleBytes = orv_le::GetI32(head + 16);
    if (titleBytes > 0 && titleBytes < 0x10000) {
      std::vector<uint8_t> title(static_cast<size_t>(titleBytes) + 1, 0);
      if (ReadAt(file, base, orv_le::GetI32(head + 20), title.data(), static_cast<size_t>(titleBytes)))
        m_title = Narrow(title.data(), title.size());
    }
    const int32_t count = orv_le::GetI32(head + 24);
    if (count > 0 && static_cast<uint64_t>(count) * kLegacyEntrySize <= file->GetLength()) {
      std::vector<uint8_t> bytes(static_cast<size_t>(count) * kLegacyEntrySize);
      if (ReadAt(file, base, orv_le::GetI32(head + 28), bytes.data(), bytes.size())) {
        // The old entries go only after the new bytes have been read. If there are none, the slot
        // keeps what it had, which for slot 0 includes the entries the set's reader may have put
        // there.
        m_entries.clear();
        m_pool.Reset();
        AppendLegacyEntries(this, bytes, count);
      }
    }
    if (orv_le::GetI32(head + 32) > 0) {
      // The scale values lie behind a leading 4-byte number, which is skipped.
      uint8_t part[4 + ScaleDispControl::kSize];
      if (ReadAt(file, base, orv_le::GetI32(head + 36), part, sizeof part)) m_scale.LoadFrom(part + 4);
    }
    if (orv_le::GetI32(head + 40) > 0) {
      uint8_t part[4 + kLayerInfoDispCount * kLegacyDispSize];
      if (ReadAt(file, base, orv_le::GetI32(head + 44), part, sizeof part)) {
        m_dispOption = orv_le::GetI32(part);
        for (int k = 0; k < kLayerInfoDispCount; ++k) {
          LayerDispValues values;
          // The present values are exported first because the legacy record fills just some of
          // them; without this, importing would overwrite the others with values that were not
          // read.
          m_defaultDisp[k].ExportValues(values);
          OrvConvertLegacyLayerDisp(part + 4 + k * kLegacyDispSize, &values);
          m_defaultDisp[k].ImportValues(values);
        }
      }
    }
    m_noTextAlign = head[144];
    m_textInScreen = head[145];
    m_layerSlave = head[146];
    SetDataVersion(500);
    return 1;
  }))
    return 0;
  return 1;
}

int OrvWaLine::LoadBinaryV500(CFile* file, int* code) {
  const int64_t base = Position(file);
  return OrvReadEdge(code, [&]() -> int {
    uint8_t legacy[kOrvLegacyHeaderSize];
    int check = 0;
    // The legacy header comes before the set's head, and the base lies in front of both, so the
    // offsets below count from the legacy header.
    const bool headRead = file->Read(legacy, kOrvLegacyHeaderSize) == kOrvLegacyHeaderSize;
    if (!headRead || !OrvLegacyHeaderCheck(legacy, &check, nullptr) || orv_le::GetI32(legacy + 4) != kLegacyKindWaLine ||
        legacy[32] <= 4) {
      if (code != nullptr) *code = kOrvErrorNotProject;
      file->Seek(base, CFile::begin);
      const int read = LoadBinaryV400(file);
      if (read && code != nullptr) *code = kOrvErrorNone;
      return read;
    }
    uint8_t head[kLegacyHeadV500];
    // Once the legacy header has been accepted there is no step back to version 400; a head that
    // does not fit ends the read with 0.
    if (file->Read(head, kLegacyHeadV500) != kLegacyHeadV500 || orv_le::GetI32(head) != kLegacyHeadV500 ||
        orv_le::GetI32(head + 4) > 5)
      return 0;
    SetCacheLimit(orv_le::GetI32(head + 12));
    const int32_t slots = orv_le::GetI32(head + 16);
    const int32_t firstCount = orv_le::GetI32(head + 24);
    // These entries belong to the set's head and go to slot 0, which must exist already. They are
    // added before the slots' own blocks are read.
    if (firstCount > 0 && GetSlotCount() > 0 && static_cast<uint64_t>(firstCount) * kLegacyEntrySize <= file->GetLength()) {
      std::vector<uint8_t> bytes(static_cast<size_t>(firstCount) * kLegacyEntrySize);
      if (ReadAt(file, base, orv_le::GetI32(head + 28), bytes.data(), bytes.size()))
        AppendLegacyEntries(GetSlot(0), bytes, firstCount);
    }
    if (slots > 0 && slots < 256) {
      while (GetSlotCount() < slots) {
        OrvWvecSlot* slot = MakeSlot();
        slot->SetOwnerProject(GetOwnerProject());
      }
      std::vector<uint8_t> table(static_cast<size_t>(slots) * 4);
      if (ReadAt(file, base, orv_le::GetI32(head + 20), table.data(), table.size())) {
        for (int i = 0; i < slots; ++i) {
          // The table holds one 4-byte offset per slot, so slot 2 has its offset at byte 8. Zero
          // or a negative number means that the slot has no block.
          const int32_t at = orv_le::GetI32(table.data() + 4 * i);
          if (at <= 0 || static_cast<uint64_t>(base + at) >= file->GetLength()) continue;
          OrvWvecSlot* slot = GetSlot(i);
          // Slot 0 is not cleared, as it may hold the entries added above.
          if (i > 0) {
            slot->Entries().clear();
            slot->Pool().Reset();
          }
          file->Seek(base + at, CFile::begin);
          slot->LoadBinaryV500(file);
        }
      }
    }
    SetDataVersion(500);
    return 1;
  });
}

// ---- version 400 ----

int OrvWaLine::LoadBinaryV400(CFile* file) {
  if (!OrvReadEdge(nullptr, [&]() -> int {
    uint8_t head[kSetHeadV400];
    if (file->Read(head, kSetHeadV400) != kSetHeadV400 || orv_le::GetI32(head) != kSetHeadV400 ||
        orv_le::GetI32(head + 4) != 1)
      return 0;
    const int32_t count = orv_le::GetI32(head + 8);
    // The limit is kept aside and set after the layers have been read, also when the loop stops
    // early.
    const int32_t cacheLimit = orv_le::GetI32(head + 12);
    // The layers, each behind a 16-byte head of its status, in the legacy
    // layer layout. An entry of the set is a layer file: a layer that names
    // no file of its own has no place in it and is passed over.
    for (int32_t i = 0; i < count && GetSlotCount() > 0; ++i) {
      // The items have no offsets and follow one another, so ReadLegacy must leave the file right
      // behind its layer. An item that does not read ends the loop, but the layers added before it
      // stay and the read still succeeds.
      uint8_t itemHead[16];
      if (file->Read(itemHead, sizeof itemHead) != sizeof itemHead || orv_le::GetI32(itemHead) != 16) break;
      OrvLayer layer;
      int code = 0;
      if (!layer.ReadLegacy(file, &code, nullptr, 0)) break;
      OrvWvecSlot* slot = GetSlot(0);
      const int index = slot->AddLayer(&layer, 0);
      // The status in the item's head replaces the one AddLayer gave the entry.
      if (index >= 0) slot->Entries()[static_cast<size_t>(index)].Status = orv_le::GetI32(itemHead + 4);
    }
    SetCacheLimit(cacheLimit);
    SetDataVersion(400);
    return 1;
  }))
    return 0;
  return 1;
}
