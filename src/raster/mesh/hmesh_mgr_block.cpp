// The manager's block forms: the current form (block-file header of kind 5,
// a 656-byte manager header with its directory, the mesh directory, the
// sections and the meshes' native blocks), read and written; and the older
// (528-byte header, 16-byte entries) and legacy (496-byte file header,
// 512-byte block, absolute positions) forms, read only. Offsets of the
// current and older forms count from the manager's first byte B.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "attrdb/orv_db.h"
#include "core/orv_block_header.h"
#include "core/orv_block_io.h"
#include "core/orv_error_codes.h"
#include "core/orv_key_pair.h"
#include "core/orv_le.h"
#include "core/orv_legacy_header.h"
#include "core/orv_read_edge.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_resolve_path.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_file.h"
#include "raster/mesh/h3d_params.h"
#include "raster/mesh/hcolor_map.h"
#include "raster/mesh/hmesh_layout.h"
#include "raster/mesh/hmesh_zlib.h"
#include "raster/mesh/orv_hmesh.h"
#include "raster/mesh/orv_hmesh_mgr.h"
#include "raster/mesh/orv_hwmesh.h"

using orv_le::GetF64;
using orv_le::GetI32;

namespace {

// The 272 settings bytes and the sixteen-entry directory fill a manager header exactly: 656 - 272
// leaves 384 bytes, 24 for an entry, and the older 528 - 272 leaves 256, 16 for an entry.
constexpr int32_t kHeaderSize = 656;
constexpr int32_t kHeaderSizeV6 = 528;
constexpr int32_t kBlockSizeLegacy = 512;
constexpr int32_t kLegacyFileHeader = 496;
constexpr int kDirectoryAt = 272;
constexpr int kEntries = 16;
// Block headers with this version or a lower one are passed on to the next older reader, even when
// their kind matches.
constexpr int32_t kOldestVersion = 1535;
constexpr int32_t kMeshRecordV6 = 280;
constexpr int32_t kMeshRecordLegacy = 336;
constexpr int kLegacyTitleAt = 208;
constexpr int kLegacyTitleBytes = kMeshRecordLegacy - kLegacyTitleAt;  // to byte 335
// Three 16-byte entries stand back to back in the older mesh record: title at 211, cells at 227,
// attribute table at 243, ending at byte 259 of 280.
constexpr int kMeshTableEntryV6 = 243;
constexpr int32_t kLegacyParamsSize = 776;
// The values are positions in the directory and so part of the stored form; renumbering them would
// make existing blocks read wrongly. Position 1 is not used here.
enum Section { kTitle = 0, kRamps = 2, kParams = 3, kCoord = 4, kCurrent = 5, kTiledPaths = 6, kScale = 7, kKeyList = 8 };

// Signed, so that section offsets and lengths can be had by plain subtraction of two positions.
int64_t Pos(CFile* file) { return static_cast<int64_t>(file->GetPosition()); }

// The header's settings; the directory is handled beside it.
template <class Io>
void VisitSettings(Io& io, OrvHMeshMgr& m, int32_t& count, int32_t& visibleSet, int32_t& modeSet) {
  // When reading, the stored size lands in this local and is dropped; LoadBinary has compared it
  // with 656 before it comes here.
  int32_t size = kHeaderSize;
  io.I32(0, size);
  io.I32(4, count);
  io.I32(8, m.CompressMeshes);
  io.U8(12, m.Visible);
  // Tells whether the byte before it counts: LoadBinary puts the earlier Visible back unless this
  // is 1.
  io.U8(13, visibleSet);
  io.U8(14, m.KeyColorFlag);
  io.I32(16, m.BlendLevel);
  io.U32(20, m.KeyColor);
  io.U8(24, m.BlendMode);
  // When this byte is 0, LoadBinary derives the blend mode from BlendLevel instead of relying on
  // byte 24 alone.
  io.U8(25, modeSet);
}

// The older ramp record: the 320-byte header, of which only the colours and
// the light are taken, and its entries.
int ReadOlderRamp(CFile* file, HColorMap* ramp) {
  uint8_t header[HColorMap::kHeaderSize];
  // The record's own size comes first and must be the header size, which catches a reader that has
  // landed in the wrong place.
  if (file->Read(header, sizeof header) != sizeof header || GetI32(header) != HColorMap::kHeaderSize) return 0;
  // The count is held to 0..256 before it sizes the vector: a stored 300 reads 256 entries, a
  // stored -5 reads none.
  const int count = std::min(std::max(GetI32(header + 4), 0), 256);
  ramp->SeaColor = orv_le::GetU32(header + 16), ramp->NoDataColor = orv_le::GetU32(header + 20);
  ramp->BackColorTop = orv_le::GetU32(header + 24), ramp->BackColorBottom = orv_le::GetU32(header + 28);
  ramp->LightAzimuth = GetF64(header + 32), ramp->LightElevation = GetF64(header + 40);
  ramp->Diffuse = GetF64(header + 48), ramp->Ambient = GetF64(header + 56);
  ramp->ContourLightColor = orv_le::GetU32(header + 64), ramp->ContourShadowColor = orv_le::GetU32(header + 68);
  std::vector<HColorEntry> entries(static_cast<size_t>(count));
  // An empty ramp is valid and skips the read; a short read returns 0, and the ramp is then not
  // set in its slot.
  if (count > 0 && file->Read(entries.data(), static_cast<unsigned>(count * sizeof(HColorEntry))) !=
                       count * sizeof(HColorEntry))
    return 0;
  ramp->SetEntries(entries.data(), count);
  return 1;
}

// The legacy 776-byte parameter record, mapped onto the current fields.
int ReadLegacyParams(CFile* file, H3DParams* p) {
  uint8_t r[kLegacyParamsSize];
  if (file->Read(r, sizeof r) != sizeof r || GetI32(r) != kLegacyParamsSize) return 0;
  // The four integers end at byte 19 and the next real starts at 24, so bytes 20 to 23 are passed
  // over.
  p->Int1 = GetI32(r + 4), p->Int2 = GetI32(r + 8), p->Int3 = GetI32(r + 12), p->Int4 = GetI32(r + 16);
  p->Real1 = GetF64(r + 24), p->Real2 = GetF64(r + 32);
  p->Int5 = GetI32(r + 40), p->Int6 = GetI32(r + 44);
  p->Real3 = GetF64(r + 48), p->Real4 = GetF64(r + 56), p->Real5 = GetF64(r + 64), p->Real6 = GetF64(r + 72);
  p->Real7 = GetF64(r + 80);
  // Six integers land on the bytes of the point.
  uint8_t point[24];
  // Bytes 88 to 111 are taken as three doubles, and the integers go on at 112.
  std::memcpy(point, r + 88, 24);
  p->Point[0] = GetF64(point), p->Point[1] = GetF64(point + 8), p->Point[2] = GetF64(point + 16);
  p->Int7 = GetI32(r + 112), p->Int8 = GetI32(r + 116), p->Int9 = GetI32(r + 120);
  // Converts a fixed-length field that may lack a closing NUL: strnlen stops at the field's end,
  // the buffer has one place more than the bytes found, and a negative result from the conversion
  // gives an empty text.
  auto ansi = [](const uint8_t* bytes, int length, std::u16string* text) {
    const int n = static_cast<int>(strnlen(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length)));
    std::vector<char16_t> wide(static_cast<size_t>(n) + 1);
    const int got = QyAnsiToWide(reinterpret_cast<const char*>(bytes), n, wide.data(), n + 1);
    text->assign(wide.data(), static_cast<size_t>(std::max(got, 0)));
  };
  // The two text fields meet without a gap: 124 + 260 = 384, and 384 + 264 = 648, where the last
  // real begins.
  ansi(r + 124, 260, &p->Text1);
  ansi(r + 384, 264, &p->Text2);
  p->Real8 = GetF64(r + 648);
  return 1;
}

// A mesh record of the older forms: the header, the title, the cells and,
// in the older block form, the attribute table.
OrvHMesh* ReadOlderMesh(CFile* file, bool legacy) {
  // The two record sizes share the field positions up to byte 178; from there the legacy record
  // holds its title as text, the other holds directory entries.
  const int32_t size = legacy ? kMeshRecordLegacy : kMeshRecordV6;
  // The offsets stored in the record count from this position, not from the manager's first byte,
  // so it must be taken before the header is read.
  const int64_t m = Pos(file);
  std::vector<uint8_t> h(static_cast<size_t>(size));
  if (file->Read(h.data(), static_cast<unsigned>(size)) != static_cast<unsigned>(size) || GetI32(h.data()) != size)
    return nullptr;
  auto mesh = std::make_unique<OrvHMesh>();
  mesh->Width = GetI32(&h[4]), mesh->Height = GetI32(&h[8]), mesh->CoordType = GetI32(&h[12]);
  // A positive value is the byte length of the compressed cells; zero or less means that the cells
  // are stored raw.
  const int32_t deflated = GetI32(&h[16]);
  mesh->Min = GetI32(&h[20]), mesh->Max = GetI32(&h[24]);
  mesh->Rect = QyDRect(GetF64(&h[128]), GetF64(&h[136]), GetF64(&h[144]), GetF64(&h[152]));
  mesh->HeightFactor = GetF64(&h[160]), mesh->UPP = GetF64(&h[168]);
  mesh->KEI = h[176], mesh->UtmZone = h[177], mesh->JGD = h[178];
  // A record that names no zone of either sort falls back to KEI 9, with no UTM zone.
  if (mesh->KEI <= 0 && mesh->UtmZone <= 0) mesh->KEI = 9, mesh->UtmZone = 0;
  // Both sides must be positive before the byte count is formed from them below.
  if (mesh->Width <= 0 || mesh->Height <= 0) return nullptr;
  // Loaded in the block form alone; a legacy record leaves it as constructed, having no attribute
  // table to read.
  OrvBlockEntry16 table;
  if (legacy) {
    // Bytes 208 to 335, ending at the first NUL or with the record's header.
    std::vector<char16_t> wide(kLegacyTitleBytes + 1);
    const int n = static_cast<int>(strnlen(reinterpret_cast<const char*>(&h[kLegacyTitleAt]), kLegacyTitleBytes));
    const int got = QyAnsiToWide(reinterpret_cast<const char*>(&h[kLegacyTitleAt]), n, wide.data(), kLegacyTitleBytes + 1);
    mesh->Title.assign(wide.data(), static_cast<size_t>(std::max(got, 0)));
  } else {
    OrvBlockEntry16 title, cells;
    title.LoadFrom(&h[211]);
    cells.LoadFrom(&h[227]);
    table.LoadFrom(&h[kMeshTableEntryV6]);
    std::u16string text;
    // A title that cannot be read leaves the mesh untitled and does not reject it.
    if (OrvBlockReadString16(file, &title, &text, m, 0)) mesh->Title = text;
    else mesh->Title.clear();
    // Reading the title moves the file, so the cells are sought explicitly. In a legacy record
    // they follow the header directly and no seek is needed.
    file->Seek(m + cells.offset, CFile::begin);
  }
  // A cell takes four bytes, so a mesh of 1000 by 1000 cells needs 4,000,000.
  const int64_t bytes = mesh->Width * mesh->Height * 4;
  const uint64_t room = file->GetLength() - file->GetPosition();
  // Sizes are checked against the rest of the file before memory is taken for them. Deflate
  // expands by little more than 1000 to 1, so a compressed length below a 1100th of the cells
  // cannot be right: 4,000,000 bytes need at least 3636, and a stored 3000 is refused. Raw cells
  // must fit in the file whole.
  if (deflated > 0 ? static_cast<uint64_t>(deflated) > room || static_cast<uint64_t>(bytes) / 1100 > static_cast<uint64_t>(deflated)
                   : static_cast<uint64_t>(bytes) > room)
    return nullptr;
  const int64_t w = mesh->Width, ht = mesh->Height;
  if (!mesh->Allocate(w, ht, 0)) return nullptr;
  if (deflated > 0) {
    // Fewer bytes than the mesh holds count as failure, so a partly filled mesh is not returned.
    if (HMeshInflateFromFile(file, deflated, mesh->Cells.data(), bytes) < bytes) return nullptr;
  } else if (!HMeshReadFully(file, mesh->Cells.data(), bytes)) {
    return nullptr;
  }
  // The table's offset counts from the record's start and must fall inside the file; otherwise the
  // mesh is returned without attributes.
  if (table.count > 0 && table.offset > 0 && static_cast<uint64_t>(m + table.offset) < file->GetLength()) {
    // A table that does not read is dropped; the mesh still counts as read.
    file->Seek(m + table.offset, CFile::begin);
    auto db = std::make_unique<OrvDb>();
    int code = 0;
    delete mesh->AttrDb;
    // The mesh takes over the table on success. On failure the local pointer frees it and the mesh
    // holds null, so the pointer deleted just above does not linger.
    mesh->AttrDb = db->LoadBinary(file, &code, nullptr) ? db.release() : nullptr;
  }
  return mesh.release();
}

}  // namespace

// The file must stand at the record's first byte. The caller owns the mesh returned, or gets null
// when the record is not usable.
OrvHMesh* OrvHMeshMgr::ReadMeshV6(CFile* file) { return ReadOlderMesh(file, false); }

OrvHMesh* OrvHMeshMgr::ReadLegacyMesh(CFile* file) { return ReadOlderMesh(file, true); }

int OrvHMeshMgr::SaveBinary(CFile* file, int* error, QyProgress* progress) {
  // A raw argument of 0 leaves the choice between raw and compressed cells to CompressMeshes.
  return SaveBinaryImpl(file, error, progress, 0);
}

// Writes in one forward run and then goes back: header and mesh directory first go out with empty
// entries to hold their place, the sections and meshes follow while their offsets are gathered,
// and at the end both are written again, filled in. The file must therefore be seekable.
int OrvHMeshMgr::SaveBinaryImpl(CFile* file, int* error, QyProgress* progress, int raw) {
  if (file == nullptr) return 0;
  return OrvWriteEdge(error, kOrvErrorWriteException, [&]() -> int {
    // Offsets in both directories count from here, the start of the block header, and not from the
    // manager header that follows it. The block can thus stand anywhere in a larger file.
    const int64_t base = Pos(file);
    OrvBlockHeader blockHeader(kObjectKind);
    const std::u16string password = GetPassword();
    blockHeader.SetText4(password.c_str());
    if (!blockHeader.WriteTo(file)) {
      OrvSetCode(error, kOrvErrorWriteException);
      return 0;
    }
    // Kept apart from base: this is where the finished header is written over the first one at the
    // end.
    const int64_t h = Pos(file);
    uint8_t header[kHeaderSize] = {};
    auto count = static_cast<int32_t>(m_meshes.size());
    // Both flags go out as 1, which tells LoadBinary that the stored visibility and blend mode are
    // meant to be used.
    int32_t visibleSet = 1, modeSet = 1;
    LayoutWriter writer{header};
    VisitSettings(writer, *this, count, visibleSet, modeSet);
    OrvBlockEntry e[kEntries];
    std::vector<OrvBlockEntry> meshEntries(m_meshes.size());
    // Its size depends on the number of meshes alone, so the space can be reserved before a single
    // mesh is written.
    std::vector<uint8_t> meshDirectory(m_meshes.size() * OrvBlockEntry::kSize, 0);
    file->Write(header, sizeof header);
    if (!meshDirectory.empty()) file->Write(meshDirectory.data(), static_cast<unsigned>(meshDirectory.size()));
    const std::u16string title = GetTitle();
    OrvBlockWriteString(file, &e[kTitle], &title, base, 0);
    // Writes one slot table as a section. Empty slots are left out and each record is preceded by
    // its slot number: ramps in slots 0 and 5 give a count of 2 and records numbered 0 and 5,
    // which ReadSlotRecords puts back in the same places.
    auto slots = [&](Section section, auto& table) {
      const int64_t at = Pos(file);
      for (int slot = 0; slot < kSlots; ++slot) {
        if (table[static_cast<size_t>(slot)] == nullptr) continue;
        uint8_t number[4];
        orv_le::PutI32(number, slot);
        file->Write(number, 4);
        table[static_cast<size_t>(slot)]->Write(file);
        ++e[section].count;
      }
      // Offset and length are filled in for a section with records; an empty table leaves its
      // entry as constructed, and the reader goes by the count.
      if (e[section].count > 0) e[section].offset = at - base, e[section].length = Pos(file) - at;
    };
    slots(kRamps, m_ramps);
    slots(kParams, m_params);
    {
      const int64_t at = Pos(file);
      file->Write(&GetBlock(), kCoordBlockSize);
      e[kCoord].count = 1, e[kCoord].offset = at - base, e[kCoord].length = kCoordBlockSize;
    }
    // Raw cells are written if the caller asks for them or compression is switched off; either is
    // enough.
    const int rawCells = raw || CompressMeshes == 0 ? 1 : 0;
    if (m_current != nullptr) {
      const int64_t at = Pos(file);
      // A mesh that fails to write gets count 0, and LoadBinary then passes over its entry, as it
      // accepts a current mesh with count 1.
      e[kCurrent].count = m_current->WriteBlock(file, rawCells, progress) ? 1 : 0;
      e[kCurrent].offset = at - base, e[kCurrent].length = Pos(file) - at;
    }
    // Tiled meshes are stored as path names, not as cells. The section is a table of entries
    // followed by the strings they point to.
    if (!m_tiled.empty()) {
      const int64_t at = Pos(file);
      e[kTiledPaths].count = static_cast<int32_t>(m_tiled.size());
      e[kTiledPaths].offset = at - base;
      std::vector<uint8_t> table(m_tiled.size() * OrvBlockEntry::kSize, 0);
      // Zeros hold the table's place, because the strings' offsets are known after they are
      // written.
      file->Write(table.data(), static_cast<unsigned>(table.size()));
      for (size_t i = 0; i < m_tiled.size(); ++i) {
        OrvBlockEntry entry;
        const std::u16string path = m_tiled[i]->GetPathName();
        OrvBlockWriteString(file, &entry, &path, base, 0);
        entry.StoreTo(&table[i * OrvBlockEntry::kSize]);
      }
      const int64_t end = Pos(file);
      // The length covers the table and the strings after it, so on reading it gives an upper
      // bound for the number of entries, not the number itself.
      e[kTiledPaths].length = end - at;
      file->Seek(at, CFile::begin);
      file->Write(table.data(), static_cast<unsigned>(table.size()));
      // Back to the end of the strings; without this the next section would overwrite them.
      file->Seek(end, CFile::begin);
    }
    {
      uint8_t scale[ScaleDispControl::kSize];
      m_scale.StoreTo(scale);
      const int64_t at = Pos(file);
      file->Write(scale, sizeof scale);
      e[kScale].count = 1, e[kScale].offset = at - base, e[kScale].length = ScaleDispControl::kSize;
    }
    if (!GetKeyPairs().empty()) WriteParamsBlock(file, &e[kKeyList], base);
    for (size_t i = 0; i < m_meshes.size(); ++i) {
      const int64_t at = Pos(file);
      // As with the current mesh, count 0 marks a mesh that was not written, while its place in
      // the directory remains.
      meshEntries[i].count = m_meshes[i]->WriteBlock(file, rawCells, progress) ? 1 : 0;
      meshEntries[i].offset = at - base, meshEntries[i].length = Pos(file) - at;
      if (progress != nullptr) progress->SetProgress(static_cast<int64_t>(i + 1), static_cast<int64_t>(m_meshes.size()));
    }
    // The end must be noted before going back, since the file is to be left there.
    const int64_t end = Pos(file);
    for (int i = 0; i < kEntries; ++i) e[i].StoreTo(header + kDirectoryAt + i * OrvBlockEntry::kSize);
    for (size_t i = 0; i < meshEntries.size(); ++i) meshEntries[i].StoreTo(&meshDirectory[i * OrvBlockEntry::kSize]);
    // Header and directory have the same sizes as when first written, so the second writing fits
    // over the first and moves nothing behind it.
    file->Seek(h, CFile::begin);
    file->Write(header, sizeof header);
    if (!meshDirectory.empty()) file->Write(meshDirectory.data(), static_cast<unsigned>(meshDirectory.size()));
    // Leaves the file just after the block, so that a caller can go on writing.
    file->Seek(end, CFile::begin);
    SetModified(0);
    OrvSetCode(error, 0);
    return 1;
  });
}

// A header that is not this form's: 1002 stands until the older form's
// reader answers, from the manager's first byte again.
int OrvHMeshMgr::LoadOlderForm(CFile* file, int64_t base, int* error, QyProgress* progress,
                               int (OrvHMeshMgr::*older)(CFile*, int*, QyProgress*)) {
  OrvSetCode(error, kOrvErrorNotProject);
  // The failed attempt has moved the file. The older reader needs the first byte again, both to
  // recognise its header and to take its own base.
  file->Seek(base, CFile::begin);
  // The older reader reports into a separate code, which is copied out at the end. As LoadBinaryV6
  // passes on to LoadLegacy in the same way, the code seen by the first caller is that of the last
  // reader tried.
  int code = 0;
  const int result = (this->*older)(file, &code, progress);
  OrvSetCode(error, result ? 0 : code);
  return result;
}

// Returns 1 when all records were read, 0 when one was cut short or unreadable, and -1 for an
// impossible slot number. Callers fail the load on -1 alone; after 0 the records already set stay
// in place. The older flag affects ramps, and the length is handed to the parameter reader.
int OrvHMeshMgr::ReadSlotRecords(CFile* file, int64_t at, int count, bool ramps, bool older, uint64_t length) {
  file->Seek(at, CFile::begin);
  for (int i = 0; i < count; ++i) {
    uint8_t number[4];
    if (file->Read(number, 4) != 4) return 0;
    const int32_t slot = GetI32(number);
    // A slot outside 0..255 leaves the record after it without a known
    // length: the file is damaged.
    if (slot < 0 || slot >= kSlots) return -1;
    if (ramps) {
      auto ramp = std::make_unique<HColorMap>();
      if (!(older ? ReadOlderRamp(file, ramp.get()) : ramp->Read(file))) return 0;
      // The record is handed over only after it has been read in full; until then the local
      // pointer would free it.
      SetColorMap(slot, ramp.release());
    } else {
      auto params = std::make_unique<H3DParams>();
      if (!params->Read(file, length)) return 0;
      SetH3DParams(slot, params.release());
    }
  }
  return 1;
}

int OrvHMeshMgr::LoadBinary(CFile* file, int* error, QyProgress* progress) {
  if (file == nullptr) return 0;
  return OrvReadEdge(error, [&]() -> int {
    const int64_t base = Pos(file);
    OrvBlockHeader blockHeader;
    int code = 0;
    // A header that cannot be read, another kind and a version of 1535 or less all lead to the
    // older form, whose reader makes the final decision.
    if (!blockHeader.ReadFrom(file, &code) || blockHeader.GetKind() != kObjectKind ||
        blockHeader.GetVersion() <= kOldestVersion) {
      return LoadOlderForm(file, base, error, progress, &OrvHMeshMgr::LoadBinaryV6);
    }
    uint8_t header[kHeaderSize];
    if (file->Read(header, sizeof header) != sizeof header) {
      OrvSetCode(error, kOrvErrorShortRead);
      return 0;
    }
    if (GetI32(header) != kHeaderSize) {
      OrvSetCode(error, kOrvErrorMalformed);
      return 0;
    }
    const int32_t count = GetI32(header + 4);
    const uint64_t length = file->GetLength();
    // The negative test comes first, since a negative count would turn into a huge unsigned
    // number. The directory must then fit in the rest of the file, which also limits the vector
    // allocated next.
    if (count < 0 || static_cast<uint64_t>(count) * OrvBlockEntry::kSize > length - file->GetPosition()) {
      OrvSetCode(error, kOrvErrorShortRead);
      return 0;
    }
    std::vector<uint8_t> directory(static_cast<size_t>(count) * OrvBlockEntry::kSize);
    if (!directory.empty() && file->Read(directory.data(), static_cast<unsigned>(directory.size())) != directory.size()) {
      OrvSetCode(error, kOrvErrorShortRead);
      return 0;
    }
    OrvBlockEntry e[kEntries];
    for (int i = 0; i < kEntries; ++i) e[i].LoadFrom(header + kDirectoryAt + i * OrvBlockEntry::kSize);
    std::u16string title;
    // A missing or unreadable title is not an error; the title is then left alone.
    if (OrvBlockReadString(file, &e[kTitle], &title, base, 0)) SetTitle(title.c_str());
    auto inside = [&](const OrvBlockEntry& entry) { return OrvIsEntryInside(entry, base, length) != 0; };
    if ((e[kRamps].count > 0 && inside(e[kRamps]) &&
         ReadSlotRecords(file, base + e[kRamps].offset, e[kRamps].count, true, false, 0) < 0) ||
        (e[kParams].count > 0 && inside(e[kParams]) &&
         ReadSlotRecords(file, base + e[kParams].offset, e[kParams].count, false, false,
                         static_cast<uint64_t>(e[kParams].length)) < 0)) {
      OrvSetCode(error, kOrvErrorMalformed);
      return 0;
    }
    // The block is copied byte for byte into the structure, so the stored length must match
    // exactly, and it is set only after a complete read.
    if (e[kCoord].length == kCoordBlockSize && inside(e[kCoord])) {
      CoordBlock block;
      file->Seek(base + e[kCoord].offset, CFile::begin);
      if (file->Read(&block, kCoordBlockSize) == kCoordBlockSize) SetBlock(block);
    }
    // Held aside until the meshes have been read; m_current is replaced after the loop.
    std::unique_ptr<OrvHMesh> current;
    if (e[kCurrent].count == 1 && inside(e[kCurrent])) {
      file->Seek(base + e[kCurrent].offset, CFile::begin);
      current = std::make_unique<OrvHMesh>();
      if (!current->ReadNative(file, 1, nullptr)) current.reset();
    }
    // Tiled meshes already open are closed only when the block brings a list of its own.
    if (e[kTiledPaths].count > 0 && inside(e[kTiledPaths])) {
      for (OrvHWMesh* tiled : m_tiled) delete tiled;
      m_tiled.clear();
      // The stored count is cut to what the section's length can hold, so a damaged count cannot
      // inflate the table.
      const int n = std::min<int>(e[kTiledPaths].count, static_cast<int>(e[kTiledPaths].length / OrvBlockEntry::kSize));
      std::vector<uint8_t> table(static_cast<size_t>(std::max(n, 0)) * OrvBlockEntry::kSize);
      file->Seek(base + e[kTiledPaths].offset, CFile::begin);
      if (!table.empty() && file->Read(table.data(), static_cast<unsigned>(table.size())) == table.size()) {
        std::u16string drive, folder, name, ext;
        QySplitPathParts(file->GetFilePath(), &drive, &folder, &name, &ext);
        // Stored paths are resolved against the folder of the file being read, so that drawings
        // and tiles moved together can still be found. Without a known folder the path is used as
        // stored.
        const std::u16string own = drive + folder;
        for (int i = 0; i < n; ++i) {
          OrvBlockEntry entry;
          entry.LoadFrom(&table[static_cast<size_t>(i) * OrvBlockEntry::kSize]);
          std::u16string path;
          if (!OrvBlockReadString(file, &entry, &path, base, 0)) continue;
          const std::u16string resolved = own.empty() ? path : QyResolvePath(path, own);
          auto tiled = std::make_unique<OrvHWMesh>();
          // A tiled mesh that does not open is dropped from the list without failing the load.
          if (tiled->Open(resolved)) m_tiled.push_back(tiled.release());
        }
      }
    }
    if (e[kScale].count == 1 && e[kScale].length == ScaleDispControl::kSize && inside(e[kScale])) {
      uint8_t scale[ScaleDispControl::kSize] = {};
      file->Seek(base + e[kScale].offset, CFile::begin);
      if (file->Read(scale, sizeof scale) == sizeof scale) m_scale.LoadFrom(scale);
    }
    if (e[kKeyList].count > 0) ReadParamsBlock(file, &e[kKeyList], base);
    for (int i = 0; i < count; ++i) {
      OrvBlockEntry entry;
      entry.LoadFrom(&directory[static_cast<size_t>(i) * OrvBlockEntry::kSize]);
      // Entries with count 0 or reaching outside the file are skipped, as are meshes that do not
      // read; the others are still loaded.
      if (entry.count != 0 && inside(entry)) {
        file->Seek(base + entry.offset, CFile::begin);
        auto mesh = std::make_unique<OrvHMesh>();
        if (mesh->ReadNative(file, 1, progress)) AddMesh(mesh.release());
      }
      if (progress != nullptr) progress->SetProgress(i + 1, count);
    }
    // The former current mesh goes even if the block held none, so that it does not outlive the
    // data it belonged to.
    delete m_current;
    m_current = current.release();
    SetModified(0);
    // Damaged parts were skipped one by one above; the load fails here if that left the manager
    // with no data.
    if (!HasData()) {
      OrvSetCode(error, kOrvErrorMalformed);
      return 0;
    }
    // Settings are taken from the header last, so a load that failed earlier leaves them as they
    // were.
    LayoutReader reader{header};
    int32_t meshCount = 0, visibleSet = 0, modeSet = 0;
    // VisitSettings overwrites Visible without asking, so the present value is saved for the test
    // after it.
    const int32_t visible = Visible;
    VisitSettings(reader, *this, meshCount, visibleSet, modeSet);
    if (visibleSet != 1) Visible = visible;
    // Without a stored mode, a positive level implies mode 1: level 50 with byte 25 at zero gives
    // BlendMode 1, while level 0 keeps what byte 24 held.
    if (modeSet == 0 && BlendLevel > 0) BlendMode = 1;
    Rebuild(0);
    // The data version records which reader succeeded: 700 here, 600 in LoadBinaryV6 and 500 in
    // LoadLegacy.
    SetDataVersion(700);
    OrvSetCode(error, 0);
    return 1;
  });
}

int OrvHMeshMgr::LoadBinaryV6(CFile* file, int* error, QyProgress* progress) {
  const int64_t base = Pos(file);
  OrvBlockHeader blockHeader;
  int code = 0;
  // The header object is set up for the older form before it reads, in contrast to LoadBinary.
  blockHeader.InitV6(kObjectKind);
  if (!blockHeader.ReadFromV6(file, &code) || blockHeader.GetKind() != kObjectKind ||
      blockHeader.GetVersion() <= kOldestVersion) {
    return LoadOlderForm(file, base, error, progress, &OrvHMeshMgr::LoadLegacy);
  }
  uint8_t header[kHeaderSizeV6];
  // The comma expression stores the error code and then yields 0, the failure result; the returns
  // below use the same form.
  if (file->Read(header, sizeof header) != sizeof header) return OrvSetCode(error, kOrvErrorShortRead), 0;
  if (GetI32(header) != kHeaderSizeV6) return OrvSetCode(error, kOrvErrorMalformed), 0;
  const int32_t count = GetI32(header + 4);
  const uint64_t length = file->GetLength();
  // Same guard as in LoadBinary with 16-byte entries: a count of 1000 needs 16,000 bytes left in
  // the file.
  if (count < 0 || static_cast<uint64_t>(count) * OrvBlockEntry16::kSize > length - file->GetPosition())
    return OrvSetCode(error, kOrvErrorShortRead), 0;
  std::vector<uint8_t> directory(static_cast<size_t>(count) * OrvBlockEntry16::kSize);
  if (!directory.empty() && file->Read(directory.data(), static_cast<unsigned>(directory.size())) != directory.size())
    return OrvSetCode(error, kOrvErrorShortRead), 0;
  OrvBlockEntry16 e[kEntries];
  for (int i = 0; i < kEntries; ++i) e[i].LoadFrom(header + kDirectoryAt + i * OrvBlockEntry16::kSize);
  std::u16string title;
  if (OrvBlockReadStringV6(file, &e[kTitle], &title, base, 0)) SetTitle(title.c_str());
  // The narrow entry is widened first so that both forms share one bounds check.
  auto inside = [&](const OrvBlockEntry16& entry) {
    OrvBlockEntry wide;
    OrvBlockEntryFrom16(entry, &wide);
    return OrvIsEntryInside(wide, base, length) != 0;
  };
  // The ramps are read in their older layout, whereas the parameter records go through the same
  // reader as in the current form.
  if ((e[kRamps].count > 0 && inside(e[kRamps]) &&
       ReadSlotRecords(file, base + e[kRamps].offset, e[kRamps].count, true, true, 0) < 0) ||
      (e[kParams].count > 0 && inside(e[kParams]) &&
       ReadSlotRecords(file, base + e[kParams].offset, e[kParams].count, false, false,
                       static_cast<uint64_t>(e[kParams].length)) < 0))
    return OrvSetCode(error, kOrvErrorMalformed), 0;
  if (e[kCoord].length == kCoordBlockSize && inside(e[kCoord])) {
    CoordBlock block;
    file->Seek(base + e[kCoord].offset, CFile::begin);
    if (file->Read(&block, kCoordBlockSize) == kCoordBlockSize) SetBlock(block);
  }
  std::unique_ptr<OrvHMesh> current;
  if (e[kCurrent].count == 1 && inside(e[kCurrent])) {
    file->Seek(base + e[kCurrent].offset, CFile::begin);
    current.reset(ReadMeshV6(file));
  }
  int read = 0;
  for (int i = 0; i < count; ++i) {
    OrvBlockEntry16 entry;
    entry.LoadFrom(&directory[static_cast<size_t>(i) * OrvBlockEntry16::kSize]);
    // Just the start is checked against the file here; ReadOlderMesh tests the record and the size
    // of its cells itself.
    if (entry.count != 0 && entry.offset >= 0 && static_cast<uint64_t>(base + entry.offset) < length) {
      file->Seek(base + entry.offset, CFile::begin);
      std::unique_ptr<OrvHMesh> mesh(ReadMeshV6(file));
      // Ownership passes to the manager only if it accepts the mesh; a refused one is freed by the
      // local pointer and not counted.
      if (mesh != nullptr && AddMeshChecked(mesh.get())) mesh.release(), ++read;
    }
    if (progress != nullptr) progress->SetProgress(i + 1, count);
  }
  delete m_current;
  m_current = current.release();
  SetModified(0);
  // At least one mesh must have been accepted; a current mesh alone does not make the load
  // succeed.
  if (read == 0) return OrvSetCode(error, kOrvErrorMalformed), 0;
  // These offsets match those in VisitSettings. BlendMode is not taken from this form, and Visible
  // only if its flag byte is 1.
  CompressMeshes = GetI32(header + 8), BlendLevel = GetI32(header + 16);
  KeyColorFlag = header[14], KeyColor = orv_le::GetU32(header + 20);
  if (header[13] == 1) Visible = header[12];
  Rebuild(0);
  SetDataVersion(600);
  OrvSetCode(error, 0);
  return 1;
}

int OrvHMeshMgr::LoadLegacy(CFile* file, int* error, QyProgress* progress) {
  uint8_t fileHeader[kLegacyFileHeader];
  if (file->Read(fileHeader, sizeof fileHeader) != sizeof fileHeader) return OrvSetCode(error, kOrvErrorShortRead), 0;
  int code = 0;
  // The last form to be tried, so a header that fails here means that the file is not one of the
  // manager's at all.
  if (!OrvLegacyHeaderCheck(fileHeader, &code, nullptr) || GetI32(fileHeader + 4) != kObjectKind)
    return OrvSetCode(error, kOrvErrorNotProject), 0;
  uint8_t block[kBlockSizeLegacy];
  if (file->Read(block, sizeof block) != sizeof block) return OrvSetCode(error, kOrvErrorShortRead), 0;
  if (GetI32(block) != kBlockSizeLegacy) return OrvSetCode(error, kOrvErrorMalformed), 0;
  const int32_t count = GetI32(block + 4);
  const uint64_t length = file->GetLength();
  // Pairs of size and position start at byte 256, eight bytes apart: pair 0 at 256 and 260, pair 3
  // at 280 and 284. Positions count from the start of the file, so no base is added below.
  auto entry = [&](int k, int32_t* size, int32_t* position) {
    *size = GetI32(block + 256 + 8 * k), *position = GetI32(block + 260 + 8 * k);
  };
  int32_t size = 0, position = 0;
  entry(0, &size, &position);
  if (size > 0 && position > 0 && static_cast<uint64_t>(position) + static_cast<uint64_t>(size) <= length) {
    // Zero-filled and one byte longer than the text, so a short read still leaves a terminated
    // title.
    std::vector<char> text(static_cast<size_t>(std::max(size, 256)) + 1, 0);
    file->Seek(position, CFile::begin);
    file->Read(text.data(), static_cast<unsigned>(size));
    const int n = static_cast<int>(strnlen(text.data(), static_cast<size_t>(size)));
    std::vector<char16_t> wide(static_cast<size_t>(n) + 1);
    const int got = QyAnsiToWide(text.data(), n, wide.data(), n + 1);
    SetTitle(std::u16string(wide.data(), static_cast<size_t>(std::max(got, 0))).c_str());
  }
  entry(1, &size, &position);
  // Pair 1 locates the table of mesh positions, four bytes each. With position 1008 and count 3
  // the file must be at least 1020 bytes long. Unlike the other pairs it is required, since the
  // meshes cannot be found without it.
  if (position <= 0 || count < 0 || static_cast<uint64_t>(position) + static_cast<uint64_t>(count) * 4 > length)
    return OrvSetCode(error, kOrvErrorMalformed), 0;
  std::vector<uint8_t> positions(static_cast<size_t>(count) * 4);
  file->Seek(position, CFile::begin);
  if (!positions.empty() && file->Read(positions.data(), static_cast<unsigned>(positions.size())) != positions.size())
    return OrvSetCode(error, kOrvErrorShortRead), 0;
  // In pairs 2 and 3 the size is a number of records, not of bytes, which is why it is passed as
  // the count and not added to the position.
  entry(2, &size, &position);
  if (size > 0 && position > 0 && static_cast<uint64_t>(position) < length &&
      ReadSlotRecords(file, position, size, true, true, 0) < 0)
    return OrvSetCode(error, kOrvErrorMalformed), 0;
  entry(3, &size, &position);
  if (size > 0 && position > 0 && static_cast<uint64_t>(position) < length) {
    file->Seek(position, CFile::begin);
    for (int i = 0; i < size; ++i) {
      uint8_t number[4];
      // A truncated list ends the loop and keeps the parameters read so far, while an impossible
      // slot number fails the load, as in ReadSlotRecords.
      if (file->Read(number, 4) != 4) break;
      const int32_t slot = GetI32(number);
      if (slot < 0 || slot >= kSlots) return OrvSetCode(error, kOrvErrorMalformed), 0;
      auto params = std::make_unique<H3DParams>();
      if (!ReadLegacyParams(file, params.get())) break;
      SetH3DParams(slot, params.release());
    }
  }
  int read = 0;
  for (int i = 0; i < count; ++i) {
    const int32_t at = GetI32(&positions[static_cast<size_t>(i) * 4]);
    // A position of zero or less, or one beyond the file, marks a mesh to be passed over.
    if (at > 0 && static_cast<uint64_t>(at) < length) {
      file->Seek(at, CFile::begin);
      std::unique_ptr<OrvHMesh> mesh(ReadLegacyMesh(file));
      if (mesh != nullptr && AddMeshChecked(mesh.get())) mesh.release(), ++read;
    }
    if (progress != nullptr) progress->SetProgress(i + 1, count);
  }
  SetModified(0);
  if (read == 0) return OrvSetCode(error, kOrvErrorMalformed), 0;
  // Compression and visibility are the settings taken from this form; colours and blending stay as
  // they are.
  CompressMeshes = GetI32(block + 8);
  if (block[13] == 1) Visible = block[12];
  Rebuild(0);
  SetDataVersion(500);
  OrvSetCode(error, 0);
  return 1;
}
