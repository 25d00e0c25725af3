// The current block forms (version 700) of the wide-area line set and its
// slots. The set's block is a 544-byte header, one directory entry per slot
// and the slot blocks; a slot's block a 692-byte header with a directory of
// sixteen sections (title, entries in two forms, their texts, the scale
// range, the default display records, the tile source). Offsets count from
// the start of the block holding them.
#include <cstring>
#include <vector>

#include "core/orv_block_io.h"
#include "core/orv_error_codes.h"
#include "core/orv_le.h"
#include "core/orv_read_edge.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"
#include "raster/waline/orv_waline.h"
#include "raster/waline/orv_waline_forms.h"
#include "raster/waline/orv_wvec_slot.h"

namespace {

// Writes and reads the slot blocks and the set block that encloses them. Saving reserves a header,
// writes the bodies while recording their offsets and lengths, then seeks back to fill in the
// header or directory and returns to the end. Loading checks the leading header size and hands
// anything else to the V600 readers from the same start position. Each slot must leave the file at
// the end of its block, because the set measures the slot's length from that position.
int64_t Position(CFile* file) { return static_cast<int64_t>(file->GetPosition()); }

// Holds the section entries in memory while the bodies are written; they are packed one after
// another in the slot header, in section index order.
struct SlotDirectory {
  OrvBlockEntry entries[waline_form::kSlotSectionCount];
  void StoreTo(uint8_t* head) const {
    for (int i = 0; i < waline_form::kSlotSectionCount; ++i)
      entries[i].StoreTo(head + waline_form::kSlotDirectoryAt + i * OrvBlockEntry::kSize);
  }
  void LoadFrom(const uint8_t* head) {
    for (int i = 0; i < waline_form::kSlotSectionCount; ++i)
      entries[i].LoadFrom(head + waline_form::kSlotDirectoryAt + i * OrvBlockEntry::kSize);
  }
};

// The sub-block at the entry when it lies inside the file and holds exactly
// count items of the size; the file is then positioned at it.
bool SeekSection(CFile* file, const OrvBlockEntry& entry, int64_t base, int itemSize) {
  // The length must match exactly, so three full entries of 1264 bytes need a length of 3792. The
  // product is formed in 64 bits so that a large count cannot overflow it.
  if (entry.count <= 0 || entry.length != static_cast<int64_t>(entry.count) * itemSize) return false;
  if (!OrvIsEntryInside(entry, base, file->GetLength())) return false;
  file->Seek(base + entry.offset, CFile::begin);
  return true;
}

}  // namespace

namespace waline_form {

// The head is copied whole, each display record is cut to its leading kShortDispBytes, and the
// coordinate block follows at its own offset. In the struct the records lie 132 bytes apart, (572
// - 44) / 4, so source and target advance by different steps.
void EntryTo1216(const _OrvLayerInfoSt& entry, uint8_t* out) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&entry);
  std::memcpy(out, bytes, kEntryHeadBytes);
  for (int k = 0; k < kLayerInfoDispCount; ++k)
    std::memcpy(out + kEntryHeadBytes + k * kShortDispBytes, bytes + kEntryHeadBytes + k * kDispBytes, kShortDispBytes);
  std::memcpy(out + kShortEntryCoordAt, &entry.coord, sizeof entry.coord);
}

void EntryFrom1216(const uint8_t* in, _OrvLayerInfoSt* entry) {
  // Zeroing first gives the tail of each display record, which the short form does not carry, a
  // defined value of 0.
  std::memset(entry, 0, sizeof *entry);
  auto* bytes = reinterpret_cast<uint8_t*>(entry);
  std::memcpy(bytes, in, kEntryHeadBytes);
  for (int k = 0; k < kLayerInfoDispCount; ++k)
    std::memcpy(bytes + kEntryHeadBytes + k * kDispBytes, in + kEntryHeadBytes + k * kShortDispBytes, kShortDispBytes);
  std::memcpy(&entry->coord, in + kShortEntryCoordAt, sizeof entry->coord);
}

// Each record takes one unit of kDefaultDispUnit bytes, whose first four bytes stay zero and whose
// values start at byte 4. DefaultDispFrom skips the same four bytes.
void DefaultDispTo(LayerDisp* records, uint8_t* out) {
  std::memset(out, 0, kDefaultDispBytes);
  for (int k = 0; k < kLayerInfoDispCount; ++k) {
    LayerDispValues values;
    records[k].ExportValues(values);
    std::memcpy(out + k * kDefaultDispUnit + 4, &values, sizeof values);
  }
}

void DefaultDispFrom(const uint8_t* in, LayerDisp* records) {
  for (int k = 0; k < kLayerInfoDispCount; ++k) {
    LayerDispValues values;
    std::memcpy(&values, in + k * kDefaultDispUnit + 4, sizeof values);
    records[k].ImportValues(values);
  }
}

}  // namespace waline_form

using namespace waline_form;

int OrvWvecSlot::SaveBinary(CFile* file, int* code, QyProgress*) {
  if (file == nullptr) return 0;
  return OrvReadEdge(code, [&]() -> int {
    // Offsets are taken relative to this position, so the block can stand anywhere in the file.
    const int64_t base = Position(file);
    uint8_t head[kSlotHeadSize] = {};
    // The first word is the header size, by which LoadBinary recognises this form. The header
    // written now reserves the room; its final content is known once the sections are out.
    orv_le::PutI32(head, kSlotHeadSize);
    file->Write(head, kSlotHeadSize);
    SlotDirectory dir;
    const std::u16string title = GetTitle();
    OrvBlockWriteString(file, &dir.entries[kSlotTitle], &title, base, 0);
    const int n = GetLayerCount();
    if (n > 0) {
      // The entries are stored twice, in the short form here and in the full form after the texts;
      // LoadBinary prefers the full one.
      std::vector<uint8_t> shortForm(static_cast<size_t>(n) * kShortEntrySize);
      for (int i = 0; i < n; ++i) EntryTo1216(m_entries[static_cast<size_t>(i)], shortForm.data() + i * kShortEntrySize);
      OrvBlockWriteArray(file, &dir.entries[kSlotShortEntries], shortForm.data(), kShortEntrySize, n, base, 0);
      OrvBlockEntry& texts = dir.entries[kSlotTexts];
      // The pool writes its own bytes, so the section's offset and length are measured from the
      // file position before and after.
      texts.offset = Position(file) - base;
      std::vector<uint32_t> offsets;
      for (const _OrvLayerInfoSt& entry : m_entries) {
        // Path comes before title for each entry, and LoadBinary takes the offsets back in that
        // same order.
        offsets.push_back(static_cast<uint32_t>(entry.Path));
        offsets.push_back(static_cast<uint32_t>(entry.title));
      }
      m_pool.WriteTo(file, offsets.data(), 2 * n, nullptr);
      texts.count = 2 * n;
      texts.length = Position(file) - base - texts.offset;
      OrvBlockWriteArray(file, &dir.entries[kSlotEntries], m_entries.data(), sizeof(_OrvLayerInfoSt), n, base, 0);
    }
    // The scale range and default display records are written even for a slot without entries.
    uint8_t scale[ScaleDispControl::kSize];
    m_scale.StoreTo(scale);
    OrvBlockWriteArray(file, &dir.entries[kSlotScale], scale, ScaleDispControl::kSize, 1, base, 0);
    uint8_t defaults[kDefaultDispBytes];
    DefaultDispTo(m_defaultDisp, defaults);
    OrvBlockWriteArray(file, &dir.entries[kSlotDefaultDisp], defaults, kDefaultDispBytes, 1, base, 0);
    if (m_tileInfo.IsReady()) {
      OrvBlockEntry& tiles = dir.entries[kSlotTileSource];
      tiles.offset = Position(file) - base;
      m_tileInfo.WriteXmlTo(file);
      tiles.count = 1;
      tiles.length = Position(file) - base - tiles.offset;
    }
    // The end is kept because filling in the header moves the file position back to the start of
    // the block.
    const int64_t end = Position(file);
    orv_le::PutI32(head + 4, GetStatus());
    orv_le::PutI32(head + 8, m_noAttrInq);
    orv_le::PutI32(head + 12, m_dispOption);
    // LoadBinary does not read this word back.
    orv_le::PutI32(head + 16, 1);
    orv_le::PutI32(head + 20, m_orderKey);
    // These three settings are narrowed to one byte each, so values from 0 to 255 come back
    // unchanged.
    head[32] = static_cast<uint8_t>(m_noTextAlign);
    head[33] = static_cast<uint8_t>(m_textInScreen);
    head[34] = static_cast<uint8_t>(m_layerSlave);
    dir.StoreTo(head);
    file->Seek(base, CFile::begin);
    file->Write(head, kSlotHeadSize);
    file->Seek(end, CFile::begin);
    OrvBase::SetModified(0);
    return 1;
  });
}

int OrvWvecSlot::LoadBinary(CFile* file, int*, QyProgress*) {
  if (file == nullptr) return 0;
  return OrvReadEdge(nullptr, [&]() -> int {
    const int64_t base = Position(file);
    uint8_t head[kSlotHeadSize];
    if (file->Read(head, kSlotHeadSize) != kSlotHeadSize || orv_le::GetI32(head) != kSlotHeadSize) {
      // The older reader parses from the start of the block, so the bytes already read are given
      // back.
      file->Seek(base, CFile::begin);
      return LoadBinaryV600(file);
    }
    SetStatus(orv_le::GetI32(head + 4));
    m_noAttrInq = orv_le::GetI32(head + 8);
    m_dispOption = orv_le::GetI32(head + 12);
    SlotDirectory dir;
    dir.LoadFrom(head);
    std::u16string title;
    OrvBlockReadString(file, &dir.entries[kSlotTitle], &title, base, 0);
    m_title = title;
    // Old entries go before any section is examined, so a slot whose entry sections are refused
    // ends up empty rather than keeping its former layers.
    ClearLayerInfos();
    const OrvBlockEntry& full = dir.entries[kSlotEntries];
    const OrvBlockEntry& shortForm = dir.entries[kSlotShortEntries];
    int n = 0;
    // The short section is consulted just when the full one has no entries; a full section that
    // fails its check does not fall back to it.
    if (full.count >= 1) {
      if (SeekSection(file, full, base, sizeof(_OrvLayerInfoSt))) {
        m_entries.assign(static_cast<size_t>(full.count), _OrvLayerInfoSt{});
        m_pool.Reset();
        OrvBlockReadArray(file, &full, m_entries.data(), sizeof(_OrvLayerInfoSt), full.count, base, 0);
        n = full.count;
      }
    } else if (shortForm.count >= 1) {
      // Some writers put the full form under this section: taken as such
      // when its length says so and its first coordinate type is known.
      if (SeekSection(file, shortForm, base, sizeof(_OrvLayerInfoSt))) {
        // Read into a separate vector so that the slot's own entries stay untouched until the
        // coordinate type has been accepted.
        std::vector<_OrvLayerInfoSt> read(static_cast<size_t>(shortForm.count), _OrvLayerInfoSt{});
        OrvBlockReadArray(file, &shortForm, read.data(), sizeof(_OrvLayerInfoSt), shortForm.count, base, 0);
        // If the type is outside 1 to 4, n stays 0 and the short form is tried, which has its own
        // exact length test.
        if (read[0].coord.Type >= 1 && read[0].coord.Type <= 4) {
          m_entries = std::move(read);
          m_pool.Reset();
          n = shortForm.count;
        }
      }
      if (n == 0 && SeekSection(file, shortForm, base, kShortEntrySize)) {
        n = shortForm.count;
        m_entries.assign(static_cast<size_t>(n), _OrvLayerInfoSt{});
        m_pool.Reset();
        std::vector<uint8_t> bytes(static_cast<size_t>(n) * kShortEntrySize);
        OrvBlockReadArray(file, &shortForm, bytes.data(), kShortEntrySize, n, base, 0);
        for (int i = 0; i < n; ++i) EntryFrom1216(bytes.data() + i * kShortEntrySize, &m_entries[static_cast<size_t>(i)]);
      }
    }
    if (n > 0) {
      // The zeros stand when the text section is absent or lies outside the file, leaving each
      // entry without path and title offsets.
      std::vector<uint32_t> offsets(static_cast<size_t>(2 * n), 0);
      const OrvBlockEntry& texts = dir.entries[kSlotTexts];
      if (texts.count > 0 && OrvIsEntryInside(texts, base, file->GetLength())) {
        file->Seek(base + texts.offset, CFile::begin);
        m_pool.ReadFrom(file, offsets.data(), 2 * n, nullptr);
      }
      for (int i = 0; i < n; ++i) {
        // The offsets stored in the records belonged to the writer's pool and are replaced by
        // those of the pool just read. For the second entry, i = 1, the path is at index 2 and the
        // title at index 3.
        m_entries[static_cast<size_t>(i)].Path = static_cast<int32_t>(offsets[static_cast<size_t>(2 * i)]);
        m_entries[static_cast<size_t>(i)].title = static_cast<int32_t>(offsets[static_cast<size_t>(2 * i + 1)]);
      }
    }
    uint8_t scale[ScaleDispControl::kSize] = {};
    // When the section cannot be read, the slot keeps its present scale range; the default display
    // records below follow the same rule.
    if (OrvBlockReadArray(file, &dir.entries[kSlotScale], scale, ScaleDispControl::kSize, 1, base, 0))
      m_scale.LoadFrom(scale);
    uint8_t defaults[kDefaultDispBytes] = {};
    if (OrvBlockReadArray(file, &dir.entries[kSlotDefaultDisp], defaults, kDefaultDispBytes, 1, base, 0))
      DefaultDispFrom(defaults, m_defaultDisp);
    const OrvBlockEntry& tiles = dir.entries[kSlotTileSource];
    // The length must stay below 16 MiB (0x1000000 bytes), which also lets it fit the 32-bit
    // argument below.
    if (tiles.count > 0 && tiles.length > 0 && tiles.length < 0x1000000 &&
        OrvIsEntryInside(tiles, base, file->GetLength())) {
      file->Seek(base + tiles.offset, CFile::begin);
      m_tileInfo.ReadXmlFrom(file, static_cast<uint32_t>(tiles.length));
    }
    m_noTextAlign = head[32];
    m_textInScreen = head[33];
    m_layerSlave = head[34];
    m_orderKey = orv_le::GetI32(head + 20);
    OrvBase::SetModified(0);
    return 1;
  });
}

int OrvWaLine::SaveBinary(CFile* file, int* code, QyProgress*) {
  if (file == nullptr) return 0;
  return OrvReadEdge(code, [&]() -> int {
    const int64_t base = Position(file);
    uint8_t head[kSetHeadSize] = {};
    orv_le::PutI32(head, kSetHeadSize);
    orv_le::PutI32(head + 4, kVersion);
    // The total layer count is not read back by LoadBinary; the cache limit, slot count and layer
    // order after it are.
    orv_le::PutI32(head + 16, GetTotalLayerCount());
    orv_le::PutI32(head + 20, m_cacheLimit);
    orv_le::PutI32(head + 24, GetSlotCount());
    orv_le::PutI32(head + 28, m_layerOrder);
    file->Write(head, kSetHeadSize);
    const size_t n = m_slots.size();
    // The directory size depends on the slot count alone, so its room can be reserved with zeros
    // before any slot offset is known. The first slot block then starts right behind it.
    std::vector<uint8_t> directory(n * OrvBlockEntry::kSize, 0);
    if (n > 0) file->Write(directory.data(), static_cast<unsigned>(directory.size()));
    for (size_t i = 0; i < n; ++i) {
      OrvBlockEntry entry;
      entry.offset = Position(file) - base;
      // A failing slot ends the save before the directory is filled in, and the set keeps its
      // modified state.
      if (!m_slots[i]->SaveBinary(file, code, nullptr)) return 0;
      // The count is the slot's number of layers, while the length is in bytes.
      entry.count = m_slots[i]->GetLayerCount();
      entry.length = Position(file) - base - entry.offset;
      entry.StoreTo(directory.data() + i * OrvBlockEntry::kSize);
    }
    const int64_t end = Position(file);
    file->Seek(base + kSetHeadSize, CFile::begin);
    if (n > 0) file->Write(directory.data(), static_cast<unsigned>(directory.size()));
    file->Seek(end, CFile::begin);
    SetModified(0);
    return 1;
  });
}

int OrvWaLine::LoadBinary(CFile* file, int* code, QyProgress*) {
  if (file == nullptr) return 0;
  return OrvReadEdge(code, [&]() -> int {
    const int64_t base = Position(file);
    uint8_t head[kSetHeadSize];
    // Versions from 700 upward are accepted here; a lower one goes to the V600 reader even when
    // the header size matches.
    if (file->Read(head, kSetHeadSize) != kSetHeadSize || orv_le::GetI32(head) != kSetHeadSize ||
        orv_le::GetI32(head + 4) <= 699) {
      // Set before the older reader runs, so that its failure is reported even if it stores no
      // code itself; success clears it again.
      if (code != nullptr) *code = kOrvErrorShortRead;
      file->Seek(base, CFile::begin);
      const int read = LoadBinaryV600(file, code);
      if (read && code != nullptr) *code = kOrvErrorNone;
      return read;
    }
    const int32_t limit = orv_le::GetI32(head + 20);
    // A stored limit of zero or less leaves the current limit and the cache alone.
    if (limit > 0) SetCacheLimit(limit);
    const int32_t count = orv_le::GetI32(head + 24);
    // The header was read in full, so the file reaches at least this far and the subtraction
    // cannot wrap. The test below then refuses a negative count or a directory larger than the
    // remaining bytes before memory is taken for it.
    const uint64_t room = file->GetLength() - static_cast<uint64_t>(base + kSetHeadSize);
    if (count < 0 || static_cast<uint64_t>(count) * OrvBlockEntry::kSize > room) {
      if (code != nullptr) *code = kOrvErrorShortRead;
      return 0;
    }
    std::vector<uint8_t> directory(static_cast<size_t>(count) * OrvBlockEntry::kSize);
    if (count > 0 && file->Read(directory.data(), static_cast<unsigned>(directory.size())) != directory.size()) {
      if (code != nullptr) *code = kOrvErrorShortRead;
      return 0;
    }
    for (int i = 0; i < count; ++i) {
      OrvBlockEntry entry;
      entry.LoadFrom(directory.data() + static_cast<size_t>(i) * OrvBlockEntry::kSize);
      // An entry outside the file is skipped and its existing slot, if there is one, keeps its
      // content. For a slot yet to be made, later ones move up: with four slots, skipping entry 4
      // makes entry 5 the new slot 4.
      if (!OrvIsEntryInside(entry, base, file->GetLength())) continue;
      file->Seek(base + entry.offset, CFile::begin);
      // Slots already present, such as those from the constructor, are refilled in place. With
      // four slots and a count of two, the last two stay as they are.
      if (OrvWvecSlot* slot = GetSlot(i)) {
        // The result is not checked, so one unreadable slot does not fail the whole set.
        slot->LoadBinary(file, nullptr, nullptr);
        continue;
      }
      auto slot = std::make_unique<OrvWvecSlot>();
      slot->SetContainer(this);
      // A new slot joins the list after it has loaded; on failure the unique_ptr destroys it.
      if (!slot->LoadBinary(file, nullptr, nullptr)) continue;
      slot->SetOwnerProject(GetOwnerProject());
      m_slots.push_back(std::move(slot));
    }
    // Assigned directly because SetLayerOrder would mark the set as modified.
    m_layerOrder = orv_le::GetI32(head + 28);
    return 1;
  });
}
