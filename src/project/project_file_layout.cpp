// The fixed layout of the binary project image: project header, section
// code table, fixed records, item tables and the background file list.
#include "project/project_file_layout.h"

#include <cstring>

#include "core/orv_block_header.h"
#include "core/orv_field_io.h"
#include "core/orv_le.h"
#include "platform/plat_file.h"

using orv_le::GetI32;
using orv_le::PutI32;

namespace {

// Every fixed record starts with the size field 64, the 64-byte part of the
// records that carry a 12-byte block after it included.
constexpr int32_t kRecordHead = 64;

using Form = OrvSectionForm;
constexpr uint32_t kAlways = kOrvSectionAlways;

// The section code table, one row per code 0 to 63.
const OrvProjectSectionInfo kSections[kOrvProjectSectionCount] = {
    {0, nullptr, kAlways, Form::kBlockRecord},
    {1, nullptr, 0x1, Form::kLayerList},
    {2, nullptr, 0x1, Form::kFolderTree},
    {3, u"RenderParams", 0x4, Form::kItemList},
    {4, nullptr, 0x4, Form::kFolderTree},
    {5, u"OrvDispMode", 0x8, Form::kItemList},
    {6, u"SysPal", 0x10, Form::kObject},
    {7, nullptr, 0x20, Form::kBlockRecord},
    {8, nullptr, 0x2, Form::kItemList},
    {9, nullptr, 0x2, Form::kFolderTree},
    {10, nullptr, 0, Form::kUnused},
    {11, u"IndexMap", 0x80, Form::kObject},
    {12, u"広域イメージ", 0x100, Form::kObject},
    {13, u"広域ライン", 0x200, Form::kObject},
    {14, u"Memo", 0x400, Form::kBlockRecord},
    {15, u"OrvHMeshMgr", 0x800, Form::kMemberRecord},
    {16, u"OrvPicture", 0x1000, Form::kItemList},
    {17, u"OrvTin", 0x2000, Form::kMemberRecord},
    {18, u"Thumbnail", 0x10000, Form::kObject},
    {19, u"PaletteWnd", 0x4000, Form::kItemList},
    {20, u"bkFileList", kAlways, Form::kStringPairs},
    {21, nullptr, 0, Form::kUnused},
    {22, u"PrintInfo", 0x20000, Form::kItemList},
    {23, nullptr, 0x20000, Form::kFolderTree},
    {24, u"Script", 0x40000, Form::kScriptBlock},
    {25, u"AreamapMgr", 0x80000, Form::kMemberRecord},
    {26, u"GPDATA", 0x100000, Form::kBlockRecord},
    {27, u"GPDATAEx", 0x100000, Form::kBlockRecord},
    {28, u"QShape", 0x400000, Form::kMemberRecord},
    {29, u"BkMgr", 0x800000, Form::kItemList},
    {30, nullptr, 0x800000, Form::kFolderTree},
    {31, u"NetConnectParams", kAlways, Form::kBlockRecord},
    {32, nullptr, 0, Form::kUnused},
    {33, u"KeyList", 0x400, Form::kBlockRecord},
    {34, u"GPDATA Str", 0x100000, Form::kBlockRecord},
    {35, u"RootReg", 0x400, Form::kBlockRecord},
    {36, u"BookMark", 0x1000000, Form::kBlockRecord},
    {37, u"GLLinkBase", 0x2000000, Form::kObject},
    {38, u"EShape", 0x4000000, Form::kMemberRecord},
    {39, u"WMS", 0x8000000, Form::kItemList},
    {40, u"ShadowDb", 0x2, Form::kItemList},
    {41, nullptr, 0x1000, Form::kFolderTree},
    {42, u"Acc", kAlways, Form::kBlockRecord},
    {43, u"WMTS", 0x8000000, Form::kItemList},
    {44, u"OrvCJBK", 0x8000000, Form::kObject},
    {45, u"CJShape", 0x8000000, Form::kItemList},
    {46, u"ScreenOverlay", 0x100000, Form::kItemList},
    {47, u"ZQShape", 0x8000000, Form::kItemList},
    {48, nullptr, 0, Form::kUnused},
    {49, u"OrvCJBK2", 0x8000000, Form::kObject},
    {50, u"OrvHMeshMgrFolder", 0x800, Form::kItemList},
    {51, nullptr, 0x800, Form::kFolderTree},
    {52, u"OrvTinFolder", 0x800, Form::kItemList},
    {53, nullptr, 0x800, Form::kFolderTree},
    {54, nullptr, 0, Form::kUnused},
    {55, u"OrvWClpFolder", 0x800, Form::kItemList},
    {56, nullptr, 0x800, Form::kFolderTree},
    {57, u"3DBookMark", 0x1000000, Form::kBlockRecord},
    {58, nullptr, 0x800, Form::kObject},
    {59, nullptr, 0, Form::kUnused},
    {60, nullptr, 0, Form::kUnused},
    {61, nullptr, 0, Form::kUnused},
    {62, nullptr, 0, Form::kUnused},
    {63, nullptr, 0, Form::kUnused},
};

const OrvProjectSectionInfo kOutsideRow = {-1, nullptr, 0, Form::kUnused};

bool IsUsed(int code) { return OrvGetProjectSectionInfo(code).form != Form::kUnused; }

uint64_t Remaining(CFile* file) {
  const uint64_t length = file->GetLength();
  const uint64_t position = file->GetPosition();
  return length > position ? length - position : 0;
}

bool SeekInside(CFile* file, int64_t base, int64_t offset, int64_t length) {
  OrvSectionEntry entry;
  entry.offset = offset;
  entry.length = length;
  if (!OrvIsEntryInside(entry, base, file->GetLength())) return false;
  const int64_t target = base + offset;
  return file->Seek(target, CFile::begin) == static_cast<uint64_t>(target);
}

void StoreHead(uint8_t* bytes, int32_t size) {
  std::memset(bytes, 0, static_cast<size_t>(size));
  PutI32(bytes, kRecordHead);
}

}  // namespace

const OrvProjectSectionInfo& OrvGetProjectSectionInfo(int code) {
  if (code < 0 || code >= kOrvProjectSectionCount) return kOutsideRow;
  return kSections[code];
}

int OrvIsProjectSectionSelected(int code, uint32_t mask) {
  const OrvProjectSectionInfo& info = OrvGetProjectSectionInfo(code);
  if (info.form == Form::kUnused) return 0;
  return info.flag == kAlways || (info.flag & mask) != 0 ? 1 : 0;
}

int OrvIsProjectSectionPresent(int code, const OrvSectionEntry& entry) {
  if (!IsUsed(code)) return 0;
  switch (code) {
    case kOrvSectionTables:
      return entry.offset > 0 ? 1 : 0;
    case kOrvSectionEShape:
    case kOrvSectionWms:
    case kOrvSectionShadowDb:
    case kOrvSectionWmts:
    case kOrvSectionCJBK:
    case kOrvSectionCJShape:
    case kOrvSectionScreenOverlay:
    case kOrvSectionZQShape:
    case kOrvSectionCJBK2:
      return entry.offset > 0 && entry.count > 0 ? 1 : 0;
    default:
      return entry.count > 0 ? 1 : 0;
  }
}

// Project header.

namespace {

template <class IO, class Header>
void ProjectHeaderFields(IO& io, Header& h) {
  io.I32(0, h.headerSize);
  io.I32(4, h.layoutVersion);
  io.I32(8, h.serialWord);
  io.I32(12, h.layoutWord);
  io.U8(16, h.deferredLayers);
  io.U8(17, h.deferredTables);
  io.U8(18, h.relativePaths);
  for (int code = 0; code < kOrvProjectSectionCount; ++code) {
    // The entries of unused codes are stored zero, and read as they stand.
    if constexpr (IO::kStoring)
      if (!IsUsed(code)) continue;
    io.Nested(kOrvProjectDirectoryOffset + OrvSectionEntry::kSize * code, h.sections[code]);
  }
}

// The block header's 8-byte value: four mark bytes and the mark word.
template <class IO, class Marks, class Word>
void ProjectMarkFields(IO& io, Marks* marks, Word& markWord) {
  io.Bytes(0, marks, 4);
  io.I32(4, markWord);
}

}  // namespace

void OrvProjectHeader::StoreTo(uint8_t* bytes) const {
  std::memset(bytes, 0, kOrvProjectHeaderSize);
  OrvFieldStore io(bytes);
  ProjectHeaderFields(io, *this);
}

void OrvProjectHeader::LoadFrom(const uint8_t* bytes) {
  OrvFieldLoad io(bytes);
  ProjectHeaderFields(io, *this);
}

void OrvProjectHeader::WriteTo(CFile* file) const {
  uint8_t bytes[kOrvProjectHeaderSize];
  StoreTo(bytes);
  file->Write(bytes, sizeof bytes);
}

int OrvProjectHeader::ReadFrom(CFile* file, int* code) {
  uint8_t bytes[kOrvProjectHeaderSize];
  OrvProjectHeader read;
  const bool whole = file->Read(bytes, sizeof bytes) == sizeof bytes;
  if (whole) read.LoadFrom(bytes);
  if (!whole || read.headerSize != kOrvProjectHeaderSize) {
    if (code) *code = kOrvErrorShortRead;
    return 0;
  }
  *this = read;
  return 1;
}

// Marks in the block header's 8-byte value.

void OrvPutProjectMarks(OrvBlockHeader* header, const uint8_t marks[4], int32_t markWord) {
  if (!(marks[0] > 0 && markWord > 0)) return;
  OrvFieldStore io(header->KindValue());
  ProjectMarkFields(io, marks, markWord);
}

void OrvGetProjectMarks(const OrvBlockHeader& header, uint8_t marks[4], int32_t* markWord) {
  OrvFieldLoad io(header.GetKindValue());
  ProjectMarkFields(io, marks, *markWord);
}

int OrvStartsLikeBlockHeader(CFile* file) {
  const uint64_t at = file->GetPosition();
  uint8_t head[4] = {};
  const unsigned got = file->Read(head, 4);
  file->Seek(static_cast<int64_t>(at), CFile::begin);
  return got == 4 && GetI32(head) == OrvBlockHeader::kHeadSize ? 1 : 0;
}

int OrvReadProjectImageHead(CFile* file, OrvBlockHeader* blockHeader, OrvProjectHeader* header, int* code) {
  const uint64_t base = file->GetPosition();
  const bool blockFile = OrvStartsLikeBlockHeader(file) != 0;
  int blockCode = 0;
  if (!blockHeader->ReadFrom(file, &blockCode)) {
    // A block header cut short or damaged keeps its own code; bytes that do
    // not begin like one are no project image.
    if (code) *code = blockFile && blockCode ? blockCode : kOrvErrorNotProject;
    file->Seek(static_cast<int64_t>(base), CFile::begin);
    return 0;
  }
  if (blockHeader->GetKind() != kOrvProjectKind || blockHeader->GetVersion() < kOrvProjectFormatVersion) {
    if (code) *code = kOrvErrorNotProject;
    file->Seek(static_cast<int64_t>(base), CFile::begin);
    return 0;
  }
  if (!header->ReadFrom(file, code)) {
    file->Seek(static_cast<int64_t>(base), CFile::begin);
    return 0;
  }
  return 1;
}

uint64_t OrvWriteProjectImageHead(CFile* file, const uint8_t marks[4], int32_t markWord, const char16_t* password,
                                  const OrvProjectHeader& header) {
  OrvBlockHeader block(kOrvProjectKind);
  OrvPutProjectMarks(&block, marks, markWord);
  block.SetText4(password);
  if (!block.WriteTo(file)) return 0;
  const uint64_t position = file->GetPosition();
  header.WriteTo(file);
  return position;
}

// Entries and sections.

int OrvSeekToSection(CFile* file, const OrvSectionEntry& entry, int64_t base) {
  return SeekInside(file, base, entry.offset, entry.length) ? 1 : 0;
}

void OrvBeginSection(CFile* file, int64_t base, OrvSectionEntry* entry) {
  entry->offset = static_cast<int64_t>(file->GetPosition()) - base;
}

void OrvEndSection(CFile* file, int64_t base, OrvSectionEntry* entry, int32_t count) {
  entry->length = static_cast<int64_t>(file->GetPosition()) - base - entry->offset;
  entry->count = count;
}

OrvItemStorage OrvGetItemStorage(int code, int itemIndex, int32_t kind) {
  switch (code) {
    case kOrvSectionRenderParams:
      if (kind == 1) return OrvItemStorage::kInline;
      if (kind == 2) return OrvItemStorage::kPath;
      return OrvItemStorage::kSkipped;
    case kOrvSectionDispModes:
      return kind == 2 && itemIndex >= 1 ? OrvItemStorage::kPath : OrvItemStorage::kInline;
    case kOrvSectionPictures:
      return kind == 1 ? OrvItemStorage::kPath : OrvItemStorage::kInline;
    case kOrvSectionScreenOverlay:
      return kind <= 0 ? OrvItemStorage::kSkipped : OrvItemStorage::kInline;
    default:
      return OrvItemStorage::kInline;
  }
}

// Item tables.

OrvItemListWriter::OrvItemListWriter(CFile* file, int64_t base, int32_t count)
    : m_file(file), m_base(base), m_tablePosition(file->GetPosition()),
      m_items(static_cast<size_t>(count > 0 ? count : 0)) {
  const std::vector<uint8_t> zeros(m_items.size() * OrvSectionEntry::kSize, 0);
  if (!zeros.empty()) m_file->Write(zeros.data(), static_cast<unsigned>(zeros.size()));
}

void OrvItemListWriter::BeginItem(int32_t index, int32_t kind) {
  OrvSectionEntry& item = m_items[index];
  item.count = kind;
  item.offset = static_cast<int64_t>(m_file->GetPosition()) - m_base;
}

void OrvItemListWriter::EndItem(int32_t index) {
  OrvSectionEntry& item = m_items[index];
  item.length = static_cast<int64_t>(m_file->GetPosition()) - m_base - item.offset;
}

void OrvItemListWriter::Finish() {
  if (m_items.empty()) return;
  std::vector<uint8_t> table(m_items.size() * OrvSectionEntry::kSize);
  for (size_t i = 0; i < m_items.size(); ++i) m_items[i].StoreTo(table.data() + OrvSectionEntry::kSize * i);
  const uint64_t end = m_file->GetPosition();
  m_file->Seek(static_cast<int64_t>(m_tablePosition), CFile::begin);
  m_file->Write(table.data(), static_cast<unsigned>(table.size()));
  m_file->Seek(static_cast<int64_t>(end), CFile::begin);
}

namespace {

// Reads count item entries at the file's position.
int ReadTable(CFile* file, int32_t count, std::vector<OrvSectionEntry>* items) {
  if (count < 0) return 0;
  const uint64_t tableBytes = static_cast<uint64_t>(count) * OrvSectionEntry::kSize;
  if (tableBytes > Remaining(file)) return 0;
  std::vector<uint8_t> table(static_cast<size_t>(tableBytes));
  if (!table.empty() && !OrvReadRecordBytes(file, table.data(), static_cast<int32_t>(table.size()))) return 0;
  items->resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) (*items)[i].LoadFrom(table.data() + OrvSectionEntry::kSize * i);
  return 1;
}

}  // namespace

int OrvReadItemTable(CFile* file, const OrvSectionEntry& section, int64_t base,
                     std::vector<OrvSectionEntry>* items) {
  items->clear();
  if (!SeekInside(file, base, section.offset, 0)) return 0;
  return ReadTable(file, section.count, items);
}

int OrvReadLayerList(CFile* file, const OrvSectionEntry& section, int64_t base, OrvLayerSectionHead* head,
                     std::vector<OrvSectionEntry>* items) {
  items->clear();
  if (!SeekInside(file, base, section.offset, OrvLayerSectionHead::kSize)) return 0;
  if (!OrvReadFixedRecord(file, head)) return 0;
  return ReadTable(file, head->layerCount, items);
}

int OrvSeekToItem(CFile* file, const OrvSectionEntry& item, int64_t base) {
  return SeekInside(file, base, item.offset, item.length) ? 1 : 0;
}

void OrvWriteRecordBytes(CFile* file, const uint8_t* bytes, int32_t size) {
  file->Write(bytes, static_cast<unsigned>(size));
}

int OrvReadRecordBytes(CFile* file, uint8_t* bytes, int32_t size) {
  if (size < 0) return 0;
  return file->Read(bytes, static_cast<unsigned>(size)) == static_cast<unsigned>(size) ? 1 : 0;
}

// Fixed records. Each lists its fields once, for both directions; the head
// word is written with zeros over the rest of the record and checked on
// reading.

namespace {

template <class Record, class Fields>
void StoreHeaded(const Record& record, uint8_t* bytes, Fields fields) {
  StoreHead(bytes, Record::kSize);
  OrvFieldStore io(bytes);
  fields(io, record);
}

template <class Record, class Fields>
int LoadHeaded(Record& record, const uint8_t* bytes, Fields fields) {
  if (GetI32(bytes) != kRecordHead) return 0;
  OrvFieldLoad io(bytes);
  fields(io, record);
  return 1;
}

constexpr auto kLayerSectionHeadFields = [](auto& io, auto& r) {
  io.I32(4, r.currentLayer);
  io.I32(8, r.layerCount);
};

constexpr auto kLayerRecordFields = [](auto& io, auto& r) {
  io.I32(4, r.status);
  io.I32(8, r.lockMode);
  io.I32(12, r.pathLength);
  io.I32(20, r.accessFlags);
  io.I32(24, r.projectWord);
};

constexpr auto kTableRecordFields = [](auto& io, auto& r) {
  io.I32(4, r.status);
  io.I32(8, r.viewInfoLength);
  io.I32(12, r.pathLength);
  io.I32(16, r.lockMode);
  io.I32(20, r.accessFlags);
};

constexpr auto kMeshRecordFields = [](auto& io, auto& r) {
  io.I32(4, r.pathLength);
  io.I32(8, r.marker);
  io.I32s(12, r.displayValues, 5);
  io.I32s(64, r.displayBlock, 3);
};

constexpr auto kTinRecordFields = [](auto& io, auto& r) {
  io.I32(4, r.pathLength);
  io.I32s(64, r.block, 3);
};

constexpr auto kAreaMapRecordFields = [](auto& io, auto& r) { io.I32(4, r.pathLength); };

constexpr auto kQShapeRecordFields = [](auto& io, auto& r) {
  io.I32(4, r.pathLength);
  io.I32(8, r.inlineLength);
};

constexpr auto kEShapeRecordFields = [](auto& io, auto& r) {
  io.I32(4, r.pathLength);
  io.I32(8, r.compressedLength);
};

// The background-project record's head word is its own size.
template <class IO, class Record>
void BkProjectFields(IO& io, Record& r) {
  io.I32(16, r.status);
  for (int i = 0; i < OrvBkProjectRecord::kSubEntryCount; ++i) io.Nested(96 + OrvBlockEntry16::kSize * i, r.sub[i]);
}

}  // namespace

void OrvLayerSectionHead::StoreTo(uint8_t* bytes) const { StoreHeaded(*this, bytes, kLayerSectionHeadFields); }
int OrvLayerSectionHead::LoadFrom(const uint8_t* bytes) { return LoadHeaded(*this, bytes, kLayerSectionHeadFields); }

void OrvLayerRecord::StoreTo(uint8_t* bytes) const { StoreHeaded(*this, bytes, kLayerRecordFields); }
int OrvLayerRecord::LoadFrom(const uint8_t* bytes) { return LoadHeaded(*this, bytes, kLayerRecordFields); }

void OrvTableRecord::StoreTo(uint8_t* bytes) const { StoreHeaded(*this, bytes, kTableRecordFields); }
int OrvTableRecord::LoadFrom(const uint8_t* bytes) { return LoadHeaded(*this, bytes, kTableRecordFields); }

void OrvMeshRecord::StoreTo(uint8_t* bytes) const { StoreHeaded(*this, bytes, kMeshRecordFields); }
int OrvMeshRecord::LoadFrom(const uint8_t* bytes) { return LoadHeaded(*this, bytes, kMeshRecordFields); }

void OrvTinRecord::StoreTo(uint8_t* bytes) const { StoreHeaded(*this, bytes, kTinRecordFields); }
int OrvTinRecord::LoadFrom(const uint8_t* bytes) { return LoadHeaded(*this, bytes, kTinRecordFields); }

void OrvAreaMapRecord::StoreTo(uint8_t* bytes) const { StoreHeaded(*this, bytes, kAreaMapRecordFields); }
int OrvAreaMapRecord::LoadFrom(const uint8_t* bytes) { return LoadHeaded(*this, bytes, kAreaMapRecordFields); }

void OrvQShapeRecord::StoreTo(uint8_t* bytes) const { StoreHeaded(*this, bytes, kQShapeRecordFields); }
int OrvQShapeRecord::LoadFrom(const uint8_t* bytes) { return LoadHeaded(*this, bytes, kQShapeRecordFields); }

void OrvEShapeRecord::StoreTo(uint8_t* bytes) const { StoreHeaded(*this, bytes, kEShapeRecordFields); }
int OrvEShapeRecord::LoadFrom(const uint8_t* bytes) { return LoadHeaded(*this, bytes, kEShapeRecordFields); }

void OrvBkProjectRecord::StoreTo(uint8_t* bytes) const {
  std::memset(bytes, 0, kSize);
  PutI32(bytes, kSize);
  OrvFieldStore io(bytes);
  BkProjectFields(io, *this);
}

int OrvBkProjectRecord::LoadFrom(const uint8_t* bytes) {
  if (GetI32(bytes) != kSize) return 0;
  OrvFieldLoad io(bytes);
  BkProjectFields(io, *this);
  return 1;
}

int OrvBkProjectRecord::GetSource() const {
  for (int which : {kServer, kFile, kInline})
    if (sub[which].count > 0) return which;
  return -1;
}

// Background file list.

void OrvWriteStringPairs(CFile* file, const OrvPathPairs& pairs) {
  for (const auto& pair : pairs) {
    OrvWriteCountedString(file, &pair.first, 0);
    OrvWriteCountedString(file, &pair.second, 0);
  }
}

int OrvReadStringPairs(CFile* file, const OrvSectionEntry& section, int64_t base, OrvPathPairs* pairs) {
  if (section.count < 0 || !SeekInside(file, base, section.offset, 0)) return 0;
  for (int32_t i = 0; i < section.count; ++i) {
    std::u16string stored;
    std::u16string used;
    // A counted string holds at least its count word.
    if (Remaining(file) < 4) return 0;
    OrvReadCountedString(file, &stored, 0);
    if (Remaining(file) < 4) return 0;
    OrvReadCountedString(file, &used, 0);
    pairs->emplace_back(std::move(stored), std::move(used));
  }
  return 1;
}
