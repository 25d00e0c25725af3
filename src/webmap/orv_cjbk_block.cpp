// Block form of the web-tile background: a 684-byte header with a directory
// of 16 entries, then the overlay links, the tile layers and the web tile
// layers (the last two through tables of element offsets), the tile folder
// text and the parameter list. Offsets count from the block's start S.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/orv_block_io.h"
#include "core/orv_le.h"
#include "platform/plat_file.h"
#include "webmap/orv_cjbk.h"

namespace {

constexpr int kHeaderSize = 684;
constexpr int kVersion = 300;
constexpr int kDirectoryAt = 44;
constexpr int kDirOverlayLinks = 0, kDirTileLayers = 1, kDirWebTileLayers = 2, kDirParams = 3;
constexpr int kDirEntries = 16;
constexpr int kTileFolderModeAt = 464;
constexpr int kTileFolderFollows = 2;
constexpr int kMaxElementChars = 4094;
constexpr int kMaxTitleChars = 1023;
constexpr int kMaxScreenOverlays = 99;
constexpr int kOverlayLinkVersion = 2;
constexpr int kWebTileLayerVersion = 4;

// The int32 header words and where they stand; reading and writing both
// walk this one list.
// The file position base + offset when it lies inside the file (0 to
// length), else -1: an offset read from a damaged block must neither
// overflow nor send a read outside the file.
int64_t PositionIn(int64_t base, int64_t offset, int64_t length) {
  if (base < 0 || offset < 0 || base > length || offset > length - base) return -1;
  return base + offset;
}

template <typename F>
void VisitHeaderWords(OrvCJBK& o, F&& field) {
  field(20, o.storedWords20[0]);
  field(24, o.storedWords20[1]);
  field(32, o.storedWords32[0]);
  field(36, o.storedWords32[1]);
  field(40, o.storedWords32[2]);
  field(428, o.MeshMapSelect);
  field(432, o.LegacyBandSelect);
  field(436, o.AgencyMapNumber);
  field(440, o.SaboMapNumber);
  field(444, o.LegacyStyle);
  field(448, o.Fit);
  field(452, o.Mono);
  field(456, o.GammaLevel);
  field(460, o.Alpha);
  field(468, o.storedWord468);
  field(472, o.PresetStyle);
  field(476, o.PresetBandSelect);
  field(480, o.BlendMode);
  field(484, o.BlendLevel);
  field(488, o.storedWords488[0]);
  field(492, o.storedWords488[1]);
}

void PutI32(CFile* f, int32_t v) {
  uint8_t b[4];
  orv_le::PutI32(b, v);
  f->Write(b, 4);
}

bool GetI32(CFile* f, int32_t* v) {
  uint8_t b[4];
  if (f->Read(b, 4) != 4) return false;
  *v = orv_le::GetI32(b);
  return true;
}

void PutText(CFile* f, const std::u16string& text) { OrvWriteCountedString(f, &text, 0); }

// A count of 1 to limit reads the characters; any other count leaves the
// text empty and consumes nothing more. False when the count itself could
// not be read.
bool GetText(CFile* f, std::u16string* text, int limit) {
  text->clear();
  int32_t count = 0;
  if (!GetI32(f, &count)) return false;
  if (count < 1 || count > limit) return true;
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * 2);
  if (f->Read(bytes.data(), static_cast<unsigned>(bytes.size())) != bytes.size()) return true;
  text->resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) (*text)[static_cast<size_t>(i)] = orv_le::GetU16(bytes.data() + 2 * i);
  return true;
}

int64_t Pos(CFile* f) { return static_cast<int64_t>(f->GetPosition()); }

void WriteOverlayLink(CFile* f, const OverlayLinkLayer& l) {
  PutI32(f, kOverlayLinkVersion);
  PutI32(f, l.shown);
  PutI32(f, l.opacity);
  PutText(f, l.title);
  PutText(f, l.url);
  PutI32(f, l.linkKind);
  PutI32(f, l.storedWord1);
  PutI32(f, l.storedWord2);
  uint8_t rect[32];
  for (int i = 0; i < 4; ++i) orv_le::PutF64(rect + 8 * i, l.region[i]);
  f->Write(rect, 32);
  const int k = static_cast<int>(l.screenOverlays.size());
  PutI32(f, k);
  if (k < 1) return;
  const int64_t tableAt = Pos(f);
  std::vector<uint8_t> table(static_cast<size_t>(k) * 16, 0);
  f->Write(table.data(), static_cast<unsigned>(table.size()));
  for (int i = 0; i < k; ++i) {
    const OrvScreenOverlay* overlay = l.screenOverlays[static_cast<size_t>(i)].get();
    uint8_t* e = table.data() + 16 * i;
    const int64_t start = Pos(f);
    if (overlay != nullptr) overlay->Write(f);
    orv_le::PutI32(e, static_cast<int32_t>(Pos(f) - start));
    orv_le::PutI32(e + 4, 1);
    orv_le::PutI64(e + 8, start - tableAt);
  }
  const int64_t end = Pos(f);
  f->Seek(tableAt, CFile::begin);
  f->Write(table.data(), static_cast<unsigned>(table.size()));
  f->Seek(end, CFile::begin);
}

// Reads one element and leaves the file at its end. The screen overlays
// follow their table back to back, as the writer puts them: an entry whose
// overlay starts before the end of the table or of the overlay read before
// it, or reaches beyond the file, is passed over. The read thus only goes
// forward, so that an element ends further on than it began and no table
// can send the reading back over bytes already read.
void ReadOverlayLink(CFile* f, OverlayLinkLayer* l, int64_t fileLength) {
  int32_t version = 0;
  if (!GetI32(f, &version) || version < 1) return;
  GetI32(f, &l->shown);
  GetI32(f, &l->opacity);
  GetText(f, &l->title, kMaxElementChars);
  GetText(f, &l->url, kMaxElementChars);
  if (version < 2) return;
  GetI32(f, &l->linkKind);
  GetI32(f, &l->storedWord1);
  GetI32(f, &l->storedWord2);
  uint8_t rect[32] = {};
  if (f->Read(rect, 32) == 32)
    for (int i = 0; i < 4; ++i) l->region[i] = orv_le::GetF64(rect + 8 * i);
  int32_t k = 0;
  if (!GetI32(f, &k) || k < 1 || k > kMaxScreenOverlays) return;
  const int64_t tableAt = Pos(f);
  std::vector<uint8_t> table(static_cast<size_t>(k) * 16, 0);
  if (f->Read(table.data(), static_cast<unsigned>(table.size())) != table.size()) return;
  int64_t end = tableAt + static_cast<int64_t>(table.size());
  for (int i = 0; i < k; ++i) {
    const uint8_t* e = table.data() + 16 * i;
    const int32_t length = orv_le::GetI32(e);
    const int64_t at = PositionIn(tableAt, orv_le::GetI64(e + 8), fileLength);
    if (length < 0 || at < end || length > fileLength - at) continue;
    f->Seek(at, CFile::begin);
    auto overlay = std::make_unique<OrvScreenOverlay>();
    overlay->Read(f, static_cast<uint64_t>(length));
    l->screenOverlays.push_back(std::move(overlay));
    end = at + length;
  }
  f->Seek(end, CFile::begin);
}

void WriteWebTileLayer(CFile* f, const WebTileLayer& l) {
  PutI32(f, kWebTileLayerVersion);
  PutI32(f, l.shown);
  PutI32(f, l.firstWord);
  PutI32(f, l.secondWord);
  uint8_t settings[20] = {};
  orv_le::PutU32(settings, static_cast<uint32_t>(l.pairOne[0]) << 8 | l.pairOne[1]);
  orv_le::PutU32(settings + 4, static_cast<uint32_t>(l.pairTwo[0]) << 8 | l.pairTwo[1]);
  orv_le::PutI32(settings + 8, l.word);
  f->Write(settings, 20);
  PutText(f, l.source);
  PutText(f, l.parameter);
  PutText(f, l.title);
}

bool ReadWebTileLayer(CFile* f, WebTileLayer* l) {
  int32_t version = 0;
  if (!GetI32(f, &version) || version < 1) return false;
  GetI32(f, &l->shown);
  GetI32(f, &l->firstWord);
  GetI32(f, &l->secondWord);
  uint8_t settings[20] = {};
  f->Read(settings, 20);
  if (version >= 2) {
    const uint32_t one = orv_le::GetU32(settings);
    l->pairOne[0] = static_cast<uint8_t>(one >> 8);
    l->pairOne[1] = static_cast<uint8_t>(one);
  }
  if (version >= 3) {
    const uint32_t two = orv_le::GetU32(settings + 4);
    l->pairTwo[0] = static_cast<uint8_t>(two >> 8);
    l->pairTwo[1] = static_cast<uint8_t>(two);
    l->word = orv_le::GetI32(settings + 8);
  }
  GetText(f, &l->source, kMaxElementChars);
  GetText(f, &l->parameter, kMaxElementChars);
  if (version >= 4) GetText(f, &l->title, kMaxTitleChars);
  return true;
}

// A list section of a table of int64 element offsets followed by the
// elements; the table is rewritten once the elements are written.
template <typename T, typename W>
void WriteTabled(CFile* f, int64_t base, const std::vector<T>& items, OrvBlockEntry* entry, W&& write) {
  if (items.empty()) return;
  const int64_t tableAt = Pos(f);
  std::vector<uint8_t> table(items.size() * 8, 0);
  f->Write(table.data(), static_cast<unsigned>(table.size()));
  for (size_t i = 0; i < items.size(); ++i) {
    orv_le::PutI64(table.data() + 8 * i, Pos(f) - base);
    write(items[i]);
  }
  const int64_t end = Pos(f);
  f->Seek(tableAt, CFile::begin);
  f->Write(table.data(), static_cast<unsigned>(table.size()));
  f->Seek(end, CFile::begin);
  entry->count = static_cast<int32_t>(items.size());
  entry->length = end - tableAt;
  entry->offset = tableAt - base;
}

template <typename T, typename R>
void ReadTabled(CFile* f, int64_t base, const OrvBlockEntry& entry, std::vector<T>* items, R&& read) {
  if (entry.count <= 0) return;
  // A damaged count must not size the table beyond what the file holds.
  const int64_t length = static_cast<int64_t>(f->GetLength());
  const int64_t start = PositionIn(base, entry.offset, length);
  if (start < 0 || static_cast<int64_t>(entry.count) * 8 > length - start) return;
  f->Seek(start, CFile::begin);
  std::vector<uint8_t> table(static_cast<size_t>(entry.count) * 8, 0);
  if (f->Read(table.data(), static_cast<unsigned>(table.size())) != table.size()) return;
  for (int32_t i = 0; i < entry.count; ++i) {
    const int64_t at = PositionIn(base, orv_le::GetI64(table.data() + 8 * i), length);
    if (at < 0) continue;
    f->Seek(at, CFile::begin);
    T item;
    if (read(&item)) items->push_back(std::move(item));
  }
}

}  // namespace

int OrvCJBK::SaveBinary(CFile* file, int*, QyProgress*) {
  try {
    const int64_t base = Pos(file);
    uint8_t header[kHeaderSize] = {};
    file->Write(header, kHeaderSize);
    OrvBlockEntry dir[kDirEntries];
    if (!OverlayLinks.empty()) {
      const int64_t first = Pos(file);
      for (const auto& link : OverlayLinks) WriteOverlayLink(file, link);
      dir[kDirOverlayLinks].count = static_cast<int32_t>(OverlayLinks.size());
      dir[kDirOverlayLinks].length = Pos(file) - first;
      dir[kDirOverlayLinks].offset = first - base;
    }
    WriteTabled(file, base, TileLayers, &dir[kDirTileLayers], [&](const GsiTileLayer& l) { l.WriteBlock(file); });
    WriteTabled(file, base, WebTileLayers, &dir[kDirWebTileLayers],
                [&](const WebTileLayer& l) { WriteWebTileLayer(file, l); });
    if (!TileFolder.empty()) PutText(file, TileFolder);
    WriteParamsBlock(file, &dir[kDirParams], base);
    const int64_t end = Pos(file);

    orv_le::PutI32(header, kHeaderSize);
    orv_le::PutI32(header + 4, kVersion);
    orv_le::PutI32(header + 16, ServiceKind);
    orv_le::PutI32(header + 28, CentreLineLayers);
    for (int i = 0; i < kDirEntries; ++i) dir[i].StoreTo(header + kDirectoryAt + OrvBlockEntry::kSize * i);
    VisitHeaderWords(*this, [&](int at, int32_t& v) { orv_le::PutI32(header + at, v); });
    orv_le::PutI32(header + kTileFolderModeAt, TileFolderMode + (TileFolder.empty() ? 0 : kTileFolderFollows));
    file->Seek(base, CFile::begin);
    file->Write(header, kHeaderSize);
    file->Seek(end, CFile::begin);
  } catch (...) {
    return 0;
  }
  ClearModified();
  return 1;
}

int OrvCJBK::LoadBinary(CFile* file, int*, QyProgress*) {
  try {
    const int64_t base = Pos(file);
    uint8_t header[kHeaderSize] = {};
    if (file->Read(header, kHeaderSize) != kHeaderSize) return 0;
    if (orv_le::GetI32(header) != kHeaderSize) return 0;
    ServiceKind = static_cast<uint8_t>(orv_le::GetI32(header + 16));
    CentreLineLayers = static_cast<uint8_t>(orv_le::GetI32(header + 28));
    VisitHeaderWords(*this, [&](int at, int32_t& v) { v = orv_le::GetI32(header + at); });
    TileFolderMode = orv_le::GetI32(header + kTileFolderModeAt);
    OrvBlockEntry dir[kDirEntries];
    for (int i = 0; i < kDirEntries; ++i) dir[i].LoadFrom(header + kDirectoryAt + OrvBlockEntry::kSize * i);

    // Where the list sections end: the tile folder text follows them. A
    // section that does not lie inside the file ends nowhere.
    const int64_t fileLength = static_cast<int64_t>(file->GetLength());
    int64_t listsEnd = base + kHeaderSize;
    for (int i : {kDirOverlayLinks, kDirTileLayers, kDirWebTileLayers}) {
      const int64_t start = dir[i].count > 0 ? PositionIn(base, dir[i].offset, fileLength) : -1;
      if (start >= 0 && dir[i].length >= 0 && dir[i].length <= fileLength - start)
        listsEnd = std::max(listsEnd, start + dir[i].length);
    }

    const int64_t linksAt = PositionIn(base, dir[kDirOverlayLinks].offset, fileLength);
    if (dir[kDirOverlayLinks].count > 0 && linksAt >= 0) {
      file->Seek(linksAt, CFile::begin);
      // Each element ends further on than it began, so the count read from
      // the directory cannot keep the loop past the file's end.
      for (int32_t i = 0; i < dir[kDirOverlayLinks].count && Pos(file) < fileLength; ++i) {
        const int64_t from = Pos(file);
        OverlayLinkLayer link;
        ReadOverlayLink(file, &link, fileLength);
        if (!link.url.empty()) OverlayLinks.push_back(std::move(link));
        if (Pos(file) <= from) break;
      }
    }
    ReadTabled(file, base, dir[kDirTileLayers], &TileLayers,
               [&](GsiTileLayer* l) { return l->ReadBlock(file) != 0; });
    ReadTabled(file, base, dir[kDirWebTileLayers], &WebTileLayers,
               [&](WebTileLayer* l) { return ReadWebTileLayer(file, l); });
    if (TileFolderMode & kTileFolderFollows) {
      file->Seek(listsEnd, CFile::begin);
      std::u16string folder;
      GetText(file, &folder, kMaxElementChars);
      if (!folder.empty()) TileFolder = folder;
      TileFolderMode &= ~kTileFolderFollows;
    }
    if (dir[kDirParams].count > 0) ReadParamsBlock(file, &dir[kDirParams], base);
  } catch (...) {
    return 0;
  }
  ClearModified();
  return 1;
}
