// The readers of the three older layer file layouts, each falling back to
// the next older one when the head is not its own:
//   ReadBlockV6   older block header of kind 2 (format 1536 to 1791), a
//                 3088-byte information block with 16-byte entries, 64-bit
//                 offsets from the layer's start;
//   ReadLegacyV5  legacy head of file type 1 and body version 5 or more, a
//                 2064-byte directory, offsets from the layer's start;
//   ReadLegacy    legacy head of file type 1, a 1544-byte information
//                 block, absolute offsets.
// Every list reference read (node arc lists, arc ends and sides, polygon
// parents, boundaries and children, union members) is checked against the
// counts read, so that a damaged file cannot leave the layer pointing past
// its arrays.
#include "layers/orv_layer_legacy.h"
#include "layers/orv_layer_damage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "core/orv_block_header.h"
#include "core/orv_block_io.h"
#include "core/orv_change_hook.h"
#include "core/orv_error_codes.h"
#include "core/orv_legacy_header.h"
#include "core/orv_read_edge.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_file.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_ui_language.h"
#include "foundation/qy_zlib_stream.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_image.h"
#include "platform/plat_exception.h"
#include "platform/plat_logfont.h"
#include "platform/plat_rect.h"

using namespace orv_layer_legacy;

namespace {

// Option bits of the readers.
enum : uint32_t {
  // Which bits matter depends on the layout. The oldest one reads its tables without asking for
  // kReadTables, version 5 reads its curves without asking for kReadCurves, and kReadObjectTables
  // is tested in the block-file layout alone.
  kReadRecords = 0x1,
  kReadTables = 0x2,
  kReadImage = 0x4,
  kReadCurves = 0x8,
  kReadObjectTables = 0x10,
};

// Format generations the readers stamp.
constexpr int kGenerationLegacy = 400;
// Read stamps one of these on the layer once a load has succeeded, so the generation tells which
// layout the layer came from. A load that throws leaves the layer unstamped.
constexpr int kGenerationV5 = 500;
constexpr int kGenerationV6 = 600;

// The sizes here double as signatures: each of these blocks starts with its own size as a 32-bit
// integer, and the readers compare that field with the constant before using the rest.
constexpr int kInfoSize = 1544;
constexpr int kInfoEntries = 9;
// Nine 8-byte entries from 520 end at 520 + 9 * 8 = 592, well inside the 1544 bytes. Changing the
// entry count or its start has to keep that sum within kInfoSize.
constexpr int kInfoEntryAt = 520;
constexpr int kInfoEndAt = 16;
constexpr int kBodySize = 1648;
constexpr int kTableBlockSize = 1092;
constexpr int kDispHeadSize = 84;

constexpr int kDirectorySizeV5 = 2064;
constexpr int kDirectoryEntriesV5 = 128;
// The 128 entries of 8 bytes fill the directory exactly to its end: 1040 + 128 * 8 = 2064. One
// more entry would read past the buffer.
constexpr int kDirectoryEntryAtV5 = 1040;
constexpr int kBodySizeV5 = 1916;
constexpr int kTableBlockSizeV5 = 1108;
constexpr int kDispHeadSizeV5 = 80;

constexpr int kInfoSizeV6 = 3088;
constexpr int kInfoEntriesV6 = 15;
// Entries are 16 bytes wide here, so the fifteen of them end at 1040 + 15 * 16 = 1280 of the 3088
// bytes.
constexpr int kInfoEntryAtV6 = 1040;
constexpr int kBodySizeV6 = 1996;
constexpr int kTableBlockSizeV6 = 1300;
constexpr int kImageBlockSizeV6 = 144;
constexpr int kNamesBlockSizeV6 = 176;
constexpr int kOlderVersionFirst = 1536;

constexpr int kRenderTextsSize = 2088;
constexpr int kRenderTextSize = 256;
constexpr int kLegacyCoordSize = 420;
constexpr int kDispAreaSize = 1824;
constexpr int kKindSlots = 5;
constexpr int kArrayKinds = 6;  // nodes, arcs, polygons, points, normal points, unions
// Zeroed bytes allocated behind the list area, and also the margin added to the greatest size a
// packed area may claim.
constexpr int64_t kListSlack = 1024;
// Deflate cannot pack more than about 1032 to 1: a packed list area that
// claims more is damaged, and is refused before anything is allocated.
constexpr int64_t kMostInflation = 1032;
// The table-block version from which the keep-title switches are stored.
constexpr int32_t kKeepTitleStoredVersion = 4512;

// Directory slots shared by the three layouts.
enum : int {
  // The values are indexes into each layout's directory, so they are fixed by the file format. The
  // oldest layout has nine entries, which makes kEntryScale the last slot usable there; version 5
  // uses slots up to kEntryCurves, and the block-file layout uses them all.
  kEntryTitle = 0,
  kEntryBody = 1,
  kEntryTables = 2,
  kEntryDisp = 3,
  kEntryImage = 4,
  kEntryRenderTexts = 5,
  kEntryPath = 6,
  kEntryMemo = 7,
  kEntryScale = 8,
  kEntryCurves = 9,
  kEntryIdBlobs = 10,
  kEntryNamedBlobs = 11,
  kEntryParams = 12,
  kEntryNamedTexts = 13,
  kEntryXml = 14,
};

// The offsets read are not always aligned for their type and the buffers are plain bytes, so the
// three integer and floating readers go through memcpy instead of a pointer cast. Values are taken
// in the machine's own byte order and no bounds are checked: the caller must know that the block
// is long enough.
int32_t I32(const uint8_t* b, int at) {
  int32_t v;
  std::memcpy(&v, b + at, 4);
  return v;
}
uint32_t U32(const uint8_t* b, int at) { return static_cast<uint32_t>(I32(b, at)); }
int64_t I64(const uint8_t* b, int at) {
  int64_t v;
  std::memcpy(&v, b + at, 8);
  return v;
}
double F64(const uint8_t* b, int at) {
  double v;
  std::memcpy(&v, b + at, 8);
  return v;
}

int64_t Position(CFile* file) { return static_cast<int64_t>(file->GetPosition()); }
void SeekTo(CFile* file, int64_t position) { file->Seek(position, CFile::begin); }

// The point of three view integers, converted through the layer when there
// is one.
_FPOINT ViewPoint(const uint8_t* b, int at, const OrvLayer* layer) {
  // The third integer becomes z. Without a layer the integers are passed on unconverted, so the
  // result is then in view units and not in coordinates.
  const int32_t in[3] = {I32(b, at), I32(b, at + 4), I32(b, at + 8)};
  if (layer == nullptr) return _FPOINT(in[0], in[1], in[2]);
  _FPOINT out;
  layer->ViewToCoordInt(in, out);
  return out;
}

// Reads left, top, right and bottom from 16 consecutive bytes and writes them as x1, y1, x2, y2.
// As with ViewPoint, a null layer leaves the numbers in view units.
void ViewBox(const uint8_t* b, int at, const OrvLayer* layer, double* bounds) {
  const tagRECT in{I32(b, at), I32(b, at + 4), I32(b, at + 8), I32(b, at + 12)};
  QyDRect out(in.left, in.top, in.right, in.bottom);
  if (layer != nullptr) layer->ViewRectToCoord(in, out);
  bounds[0] = out.x1;
  bounds[1] = out.y1;
  bounds[2] = out.x2;
  bounds[3] = out.y2;
}

void StorePoint(const _FPOINT& p, double* to) {
  to[0] = p.x;
  to[1] = p.y;
  to[2] = p.z;
}

// A directory entry of the first two layouts.
struct Entry8 {
  // Offsets are already absolute file positions when they get here: the oldest layout stores them
  // so, and the version-5 reader adds the layer's start while it fills the directory. A zero or
  // negative length means that the entry is absent.
  int32_t length = 0;
  int64_t offset = 0;
  bool present() const { return length > 0; }
};

// A record-array entry: count (the highest record number), offset and, in
// the first two layouts, the byte length.
struct ArrayEntry {
  // The arrays also store a record 0, so an entry with count 10 describes 11 records. The
  // block-file reader leaves the length at 0, and ReadRecords does not test it for that layout.
  int32_t count = 0;
  int64_t offset = 0;
  int32_t length = 0;
};

}  // namespace

// Converts the fixed part of a node. The arc count is copied as stored while the list pointer
// stays null from the clearing; ReadRecords attaches the list later, or sets the count to 0 when
// there is none.
void OrvLegacyNodeToRecord(const uint8_t* legacy, OrvNodeRecord* record, const OrvLayer* layer) {
  std::memset(static_cast<void*>(record), 0, sizeof *record);
  record->Valid = legacy[0];
  record->Flag = U32(legacy, 4);
  record->TM = I32(legacy, 8);
  StorePoint(ViewPoint(legacy, 12, layer), record->P);
  record->ArcCount = I32(legacy, 24);
}

// Reads up to byte 63 of the source, so a shorter stored record has to be copied into a
// zero-filled buffer first, as ReadRecords does. The vertex pointer stays null until the lists are
// read.
void OrvLegacyArcToRecord(const uint8_t* legacy, OrvArcRecord* record, const OrvLayer* layer) {
  std::memset(static_cast<void*>(record), 0, sizeof *record);
  record->Valid = legacy[0];
  record->Flag = U32(legacy, 4);
  record->TM = I32(legacy, 8);
  record->N1 = I32(legacy, 12);
  record->N2 = I32(legacy, 16);
  record->RA = I32(legacy, 20);
  record->LA = I32(legacy, 24);
  record->PointCount = I32(legacy, 28);
  ViewBox(legacy, 36, layer, record->Bounds);
  // Byte 60 is the third integer of the very point that starts at 52. When it is zero or negative
  // the point is not taken over and CP keeps the zeros of the clearing.
  if (I32(legacy, 60) > 0) StorePoint(ViewPoint(legacy, 52, layer), record->CP);
}

// Same contract as for arcs: the source must be readable through byte 59, the boundary and child
// counts come over as stored, and both list pointers stay null until ReadRecords attaches them.
void OrvLegacyPolygonToRecord(const uint8_t* legacy, OrvPolygonRecord* record, const OrvLayer* layer) {
  std::memset(static_cast<void*>(record), 0, sizeof *record);
  record->Valid = legacy[0];
  record->Flag = U32(legacy, 4);
  record->TM = I32(legacy, 8);
  record->PAR = I32(legacy, 12);
  record->BoundaryCount = I32(legacy, 16);
  record->ChildCount = I32(legacy, 20);
  ViewBox(legacy, 32, layer, record->Bounds);
  // The condition tests the third integer of the point at 48 (48, 52, 56), so CP stays zero unless
  // that integer is positive.
  if (I32(legacy, 56) > 0) StorePoint(ViewPoint(legacy, 48, layer), record->CP);
}

void OrvLegacyPointToRecord(const uint8_t* legacy, OrvPointRecord* record, const OrvLayer* layer) {
  std::memset(static_cast<void*>(record), 0, sizeof *record);
  record->Valid = legacy[0];
  record->Flag = U32(legacy, 4);
  record->TM = I32(legacy, 8);
  StorePoint(ViewPoint(legacy, 12, layer), record->P);
}

// The position is stored as view integers and goes through the layer, while the three R values and
// W are stored as doubles and are copied without conversion. They occupy bytes 24 to 55.
void OrvLegacyNormalPointToRecord(const uint8_t* legacy, OrvNormalPointRecord* record, const OrvLayer* layer) {
  std::memset(static_cast<void*>(record), 0, sizeof *record);
  record->Valid = legacy[0];
  record->CoordType = legacy[1];
  record->Flag = U32(legacy, 4);
  record->TM = I32(legacy, 8);
  StorePoint(ViewPoint(legacy, 12, layer), record->P);
  for (int i = 0; i < 3; ++i) record->R[i] = F64(legacy, 24 + 8 * i);
  record->W = F64(legacy, 48);
}

// Overwrites only the fields stored in the old record; everything else in disp keeps its present
// value, as nothing is cleared here.
void OrvLegacyDispToRecord(LayerDisp* disp, const uint8_t* legacy) {
  std::memcpy(disp->LDShape, legacy, 8);
  std::memcpy(disp->LDAttrib, legacy + 8, 8);
  disp->Horzontal = legacy[16];
  disp->SizeFix = legacy[17];
  disp->NoMark = legacy[19];
  std::memcpy(disp->LDExtra, legacy + 20, 4);
  LOGFONTA font;
  std::memcpy(&font, legacy + 24, sizeof font);
  // The face name comes from the file and may fill its whole array, so the last character is
  // forced to zero before the conversion reads it as a string.
  font.lfFaceName[sizeof font.lfFaceName - 1] = '\0';
  QyLogFontAToW(&font, disp->Font.get());
  // The 8-bit font structure takes 60 bytes, so it ends at 24 + 60 = 84, where the colour begins.
  disp->FontColor = U32(legacy, 84);
}

// The argument points 4 bytes into the block, just behind its size field, and stepping back is
// valid only because of that. A caller must pass a pointer into the complete block, never a
// separate copy that starts at byte 4.
void OrvLegacyBkImageToRecord(LayerBkImage* image, const uint8_t* legacyFrom4) {
  const uint8_t* b = legacyFrom4 - 4;  // offsets below are those of the whole block
  image->Disp = b[4];
  image->Level = b[5];
  image->TransparentOn = b[6];
  image->Preview = b[7];
  // One byte longer than the stored path and zero-filled, so a path that uses all 256 bytes still
  // ends in a zero.
  char path[257] = {};
  std::memcpy(path, b + 12, 256);
  QyAnsiToCString(image->ImagePath, path);
  image->Color = U32(b, 272);
  image->ColorTP = U32(b, 276);
  image->ImageInLayer = I32(b, 280);
  image->Alpha = I32(b, 288);
}

// Returns a malloc block that the caller must release with free, or null on failure. Reading
// starts at the file's current place; position is only a running total that is advanced on
// success, so the caller has to keep the two in step.
uint8_t* OrvReadChunk(CFile* file, int64_t count, int64_t* position) {
  if (file == nullptr || count < 0) return nullptr;
  const int64_t left = static_cast<int64_t>(file->GetLength()) - Position(file);
  if (count > left) return nullptr;
  // At least one byte is requested, so a count of 0 gives a real pointer and null can stand for
  // failure alone.
  auto* block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(std::max<int64_t>(count, 1))));
  if (block == nullptr) return nullptr;
  if (count > 0 && file->Read(block, static_cast<unsigned>(count)) != static_cast<unsigned>(count)) {
    std::free(block);
    return nullptr;
  }
  if (position != nullptr) *position += count;
  return block;
}

// The reading of one older layer file into a layer. A step that meets damage
// it cannot pass throws OrvReadFailure with the code.
class OrvLayerLegacyReader {
 public:
  enum Layout { kLegacy, kV5, kV6 };

  // Takes the file's present place as the layer's start, so the reader has to be constructed
  // before anything of the layer is read. Relative offsets and the step back after a foreign head
  // both depend on start_.
  OrvLayerLegacyReader(OrvLayer& layer, CFile* file, QyProgress* progress, uint32_t options, Layout layout)
      : layer_(layer), file_(file), progress_(progress), options_(options), layout_(layout),
        start_(Position(file)), fileLength_(static_cast<int64_t>(file->GetLength())) {}

  // False when the head is not that of the layout (the file is then back at
  // the start); a short head throws 102.
  bool ReadHead() {
    // This head has a version window: from 1536 up to, but not including, the current block
    // version. A newer block file is therefore refused here, and the file goes back to its start
    // for the next reader to try.
    if (layout_ == kV6) {
      OrvBlockHeader header;
      header.InitV6(0);
      int code = 0;
      const bool ok = header.ReadFromV6(file_, &code) && header.GetKind() == kOrvKindLayer &&
                      header.GetVersion() >= kOlderVersionFirst && header.GetVersion() < OrvBlockHeader::kVersion;
      if (!ok) SeekTo(file_, start_);
      return ok;
    }
    uint8_t head[kOrvLegacyHeaderSize];
    if (file_->Read(head, sizeof head) != sizeof head) throw OrvReadFailure{kOrvErrorShortRead};
    int code = 0;
    bool ok = OrvLegacyHeaderCheck(head, &code, nullptr) && I32(head, 4) == kOrvLegacyLayer;
    // Both older layouts share the same head and file type; the byte at 32 tells them apart. Below
    // 5 the version-5 reader steps aside, while the oldest reader does not look at this byte, so
    // version 5 has to be tried first.
    if (ok && layout_ == kV5) ok = head[32] >= 5;
    if (!ok) SeekTo(file_, start_);
    return ok;
  }

  // The steps after the layout run only when it did not throw, so a failed load is neither packed,
  // stamped nor marked unmodified. The caller must have had true from ReadHead, because each
  // layout reader goes on from the place just behind the head.
  void Read() {
    layer_.m_damagedObjects.clear();
    switch (layout_) {
      case kLegacy: ReadLegacyLayout(); break;
      case kV5: ReadV5Layout(); break;
      case kV6: ReadV6Layout(); break;
    }
    // Damage is tallied during the whole layout and handed over once at the end. After a failure
    // the list stays empty, since it was cleared first, and the error code is what reports the
    // problem.
    layer_.m_damagedObjects = damage_.Texts();
    layer_.Recompute();
    if (layer_.m_packOnLoad) layer_.PackRecords();
    // Comes after recomputing and packing, so that a change mark left by either of them does not
    // make a freshly loaded layer look edited.
    layer_.ClearModified();
    if (progress_ != nullptr && layout_ != kV6) progress_->End();
    layer_.SetLoadTime(OrvCurrentOleDate());
    layer_.SetDataVersion(layout_ == kLegacy ? kGenerationLegacy : layout_ == kV5 ? kGenerationV5 : kGenerationV6);
  }

 private:
  // ---- Plain reads.
  void ReadExact(void* data, int64_t count) {
    if (count <= 0) return;
    if (file_->Read(data, static_cast<unsigned>(count)) != static_cast<unsigned>(count))
      throw OrvReadFailure{kOrvErrorShortRead};
  }
  // Whether count bytes from the position lie inside the file.
  bool Inside(int64_t position, int64_t count) const {
    // The count is compared with the space left instead of adding it to the position, because a
    // sum of two values taken from a damaged file could overflow. With a length of 100, position
    // 90 allows 10 bytes and refuses 11; position 100 with count 0 is inside.
    return position >= 0 && count >= 0 && position <= fileLength_ && count <= fileLength_ - position;
  }
  // A block of count bytes at the position; throws 1003 when it cannot lie in
  // the file, 102 when it reads short.
  std::vector<uint8_t> BlockAt(int64_t position, int64_t count) {
    // The test comes before the allocation, so a damaged count cannot ask for more memory than the
    // file has bytes. Afterwards the file stands right behind the block, which the union members
    // in ReadRecords make use of.
    if (!Inside(position, count)) throw OrvReadFailure{kOrvErrorMalformed};
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    SeekTo(file_, position);
    ReadExact(bytes.data(), count);
    return bytes;
  }
  // A sized block of the first two layouts: absent, or of the wrong size
  // field, gives an empty vector.
  std::vector<uint8_t> SizedBlock(const Entry8& entry, int size) {
    // The size given is what gets read, not the length in the entry; that length decides presence
    // only. A wrong size field makes the block count as absent, so optional parts are skipped,
    // whereas a block that lies outside the file still throws.
    if (!entry.present()) return {};
    std::vector<uint8_t> bytes = BlockAt(entry.offset, size);
    if (I32(bytes.data(), 0) != size) return {};
    return bytes;
  }
  // An 8-bit text of the first two layouts, in a zero-filled buffer of the
  // larger of its length and least, plus 4.
  std::u16string Text(const Entry8& entry, int least) {
    if (!entry.present()) return {};
    if (!Inside(entry.offset, entry.length)) throw OrvReadFailure{kOrvErrorMalformed};
    // Only the entry's length is read, and the 4 extra zero bytes end the string even when the
    // stored text has no terminator. For a length of 300 and a least of 256 the buffer is 304
    // bytes.
    std::vector<char> buffer(static_cast<size_t>(std::max(entry.length, least)) + 4, '\0');
    SeekTo(file_, entry.offset);
    ReadExact(buffer.data(), entry.length);
    std::u16string text;
    QyAnsiToCString(text, buffer.data());
    return text;
  }

  void TellTitle() {
    if (progress_ != nullptr && (layout_ != kV6 || !layer_.m_title.empty())) progress_->SetText(layer_.m_title.c_str());
  }

  void ReadScale(const Entry8& entry) {
    if (!entry.present()) return;
    const std::vector<uint8_t> bytes = BlockAt(entry.offset, ScaleDispControl::kSize);
    layer_.m_scaleControl.LoadFrom(bytes.data());
  }

  // ---- The oldest layout.
  void ReadLegacyLayout() {
    // Steps through the format by its information block. The title and paths come first, then the
    // coordinate block, then the records that are converted with it, and last the parts that do
    // not depend on the records. The body is the one required entry: without it, or with a wrong
    // size field, the load fails with 1003.
    std::vector<uint8_t> info(kInfoSize);
    ReadExact(info.data(), kInfoSize);
    if (I32(info.data(), 0) != kInfoSize) throw OrvReadFailure{kOrvErrorMalformed};
    const int32_t endPosition = I32(info.data(), kInfoEndAt);
    Entry8 dir[kInfoEntries];
    for (int i = 0; i < kInfoEntries; ++i) {
      dir[i].length = I32(info.data(), kInfoEntryAt + 8 * i);
      dir[i].offset = I32(info.data(), kInfoEntryAt + 8 * i + 4);
    }
    layer_.m_title = Text(dir[kEntryTitle], 256);
    if (dir[kEntryPath].present()) layer_.m_path = Text(dir[kEntryPath], 512);
    if (dir[kEntryMemo].present()) layer_.m_memo = Text(dir[kEntryMemo], 256);
    ReadScale(dir[kEntryScale]);
    TellTitle();

    if (!dir[kEntryBody].present()) throw OrvReadFailure{kOrvErrorMalformed};
    const std::vector<uint8_t> body = BlockAt(dir[kEntryBody].offset, kBodySize);
    const uint8_t* b = body.data();
    if (I32(b, 0) != kBodySize) throw OrvReadFailure{kOrvErrorMalformed};
    // Starts from the layer's own block, so a field that the old format does not supply keeps the
    // layer's value instead of an undefined one.
    CoordBlock block = layer_.GetBlock();
    OrvCopyCoordBlock(reinterpret_cast<uint8_t*>(&block), b + 4, nullptr);
    // The Z offset and factor are stored outside the old coordinate block and count only when the
    // switch at 636 is exactly 1.
    if (I32(b, 636) == 1) {
      block.CoordZOffset = F64(b, 640);
      block.CoordZFactor = F64(b, 648);
    }
    // Has to be in place before ReadRecords, which converts the stored view integers through the
    // layer.
    layer_.SetBlock(block);
    layer_.m_polType = I32(b, 628);
    layer_.m_polFillLevel = I32(b, 632);
    ArrayEntry arrays[kArrayKinds];
    for (int i = 0; i < kArrayKinds; ++i) {
      // Three integers per array, 12 bytes apart. Arcs, at index 1, have their count at 444, their
      // offset at 448 and their length at 452.
      arrays[i].count = I32(b, 432 + 12 * i);
      arrays[i].offset = I32(b, 436 + 12 * i);
      arrays[i].length = I32(b, 440 + 12 * i);
    }
    SetStoredCounts(arrays, false);
    layer_.Recompute();
    if (options_ & kReadRecords) ReadRecords(arrays, I32(b, 424), I32(b, 428), I32(b, 624));

    if (dir[kEntryTables].present()) {
      const std::vector<uint8_t> tables = SizedBlock(dir[kEntryTables], kTableBlockSize);
      if (!tables.empty()) ReadLegacyTables(tables.data(), 0, true);
    }
    if (dir[kEntryDisp].present()) {
      const std::vector<uint8_t> head = SizedBlock(dir[kEntryDisp], kDispHeadSize);
      // The head tells the size of one display record; the area is used only when that equals the
      // size this reader converts. Here the head points to the area by an absolute offset, while
      // in version 5 the area follows the head directly.
      if (!head.empty() && I32(head.data(), 4) == kDispSize)
        TakeDisplayRecords(BlockAt(I32(head.data(), 16), kDispAreaSize).data());
    }
    if ((options_ & kReadImage) && dir[kEntryImage].present()) ReadBkImage(dir[kEntryImage], 0);
    ReadRenderTexts(dir[kEntryRenderTexts]);
    // Leaves the file behind the layer, whatever part was read last, so that a caller can go on
    // with what follows. A stored end of zero or less leaves the file where it is.
    if (endPosition > 0) SeekTo(file_, endPosition);
  }

  // ---- The version-5 layout.
  void ReadV5Layout() {
    std::vector<uint8_t> directory(kDirectorySizeV5);
    ReadExact(directory.data(), kDirectorySizeV5);
    if (I32(directory.data(), 0) != kDirectorySizeV5) throw OrvReadFailure{kOrvErrorMalformed};
    Entry8 dir[kDirectoryEntriesV5];
    for (int i = 0; i < kDirectoryEntriesV5; ++i) {
      dir[i].length = I32(directory.data(), kDirectoryEntryAtV5 + 8 * i);
      // The stored offsets count from the layer's start. Turning them into absolute ones here lets
      // SizedBlock, Text and ReadScale serve both older layouts without knowing which one they
      // read.
      dir[i].offset = start_ + I32(directory.data(), kDirectoryEntryAtV5 + 8 * i + 4);
    }
    layer_.m_title = Text(dir[kEntryTitle], 256);
    TellTitle();

    if (!dir[kEntryBody].present()) throw OrvReadFailure{kOrvErrorMalformed};
    const std::vector<uint8_t> body = BlockAt(dir[kEntryBody].offset, kBodySizeV5);
    const uint8_t* b = body.data();
    if (I32(b, 0) != kBodySizeV5) throw OrvReadFailure{kOrvErrorMalformed};
    CoordBlock block = layer_.GetBlock();
    const double zPair[2] = {F64(b, 424), F64(b, 432)};
    OrvCopyCoordBlock(reinterpret_cast<uint8_t*>(&block), b + 4, zPair);
    layer_.SetBlock(block);
    // This flag covers the record arrays and the list area, not the directory. With a layer
    // starting at 4096, a stored offset of 500 means 4596 when the flag is set and 500 when it is
    // not.
    const bool relocated = I32(b, 892) != 0;
    const int64_t shift = relocated ? start_ : 0;
    ArrayEntry arrays[kArrayKinds];
    for (int i = 0; i < kArrayKinds; ++i) {
      arrays[i].count = I32(b, 688 + 12 * i);
      arrays[i].offset = shift + I32(b, 692 + 12 * i);
      arrays[i].length = I32(b, 696 + 12 * i);
    }
    layer_.m_polType = b[884];
    layer_.m_polCPosType = b[885];
    layer_.m_polFillLevel = I32(b, 888);
    layer_.m_noTextAlign = I32(b, 896);
    layer_.m_textInScreen = I32(b, 900);
    layer_.m_noAttrInq = I32(b, 904);
    SetStoredCounts(arrays, false);
    layer_.Recompute();
    if (options_ & kReadRecords) ReadRecords(arrays, shift + I32(b, 680), I32(b, 684), I32(b, 880));

    if ((options_ & kReadTables) && dir[kEntryTables].present()) {
      const std::vector<uint8_t> tables = SizedBlock(dir[kEntryTables], kTableBlockSizeV5);
      if (!tables.empty()) ReadLegacyTables(tables.data(), start_, false);
    }
    if (dir[kEntryDisp].present()) {
      const std::vector<uint8_t> head = SizedBlock(dir[kEntryDisp], kDispHeadSizeV5);
      if (!head.empty() && I32(head.data(), 4) == kDispSize)
        TakeDisplayRecords(BlockAt(dir[kEntryDisp].offset + kDispHeadSizeV5, kDispAreaSize).data());
    }
    // The layer's start is only offered here; ReadBkImage adds it when the block's own flag asks
    // for it, independently of the flag for the record arrays.
    if ((options_ & kReadImage) && dir[kEntryImage].present()) ReadBkImage(dir[kEntryImage], start_);
    ReadRenderTexts(dir[kEntryRenderTexts]);
    if (dir[kEntryPath].present()) layer_.m_path = Text(dir[kEntryPath], 512);
    if (dir[kEntryMemo].present()) layer_.m_memo = Text(dir[kEntryMemo], 256);
    ReadScale(dir[kEntryScale]);
    if (dir[kEntryCurves].present()) ReadCurves(dir[kEntryCurves].offset);
  }

  // ---- The first block-file layout.
  void ReadV6Layout() {
    // Reads the directory of 16-byte entries and then follows it. Stored offsets stay relative to
    // the layer's start, which is why start_ is passed to each block call or added before a seek.
    std::vector<uint8_t> info(kInfoSizeV6);
    ReadExact(info.data(), kInfoSizeV6);
    if (I32(info.data(), 0) != kInfoSizeV6) throw OrvReadFailure{kOrvErrorMalformed};
    layer_.m_accessFlags = I32(info.data(), 12);
    layer_.SetOrderValue(I32(info.data(), 16));
    OrvBlockEntry16 dir[kInfoEntriesV6];
    for (int i = 0; i < kInfoEntriesV6; ++i) dir[i].LoadFrom(info.data() + kInfoEntryAtV6 + 16 * i);

    std::u16string title;
    OrvBlockReadStringV6(file_, &dir[kEntryTitle], &title, start_, 0);
    layer_.m_title = title;
    TellTitle();

    std::vector<uint8_t> body(kBodySizeV6);
    // The body is required, so a missing entry, a failed read and a wrong size field all end the
    // load with 1003. For most of the optional blocks below, the same conditions merely leave the
    // layer's present values.
    if (dir[kEntryBody].length <= 0 ||
        !OrvBlockReadArrayV6(file_, &dir[kEntryBody], body.data(), kBodySizeV6, 1, start_, 0) ||
        I32(body.data(), 0) != kBodySizeV6)
      throw OrvReadFailure{kOrvErrorMalformed};
    const uint8_t* b = body.data();
    CoordBlock block;
    // The coordinate block is stored in its present form in this layout, so it is copied whole,
    // with no conversion and no merging with the layer's old one.
    std::memcpy(&block, b + 4, kCoordBlockSize);
    layer_.SetBlock(block);
    layer_.m_polType = b[696];
    layer_.m_polCPosType = b[697];
    layer_.m_polFillLevel = I32(b, 700);
    layer_.m_noTextAlign = b[704];
    layer_.m_textInScreen = b[705];
    layer_.m_noAttrInq = b[706];
    // Two switches share this byte: 1 sets the first, 2 the second and 3 both. The other bits are
    // ignored.
    layer_.m_noQDisp = (b[707] & 1) != 0;
    layer_.m_noQDispBk = (b[707] & 2) != 0;
    ArrayEntry arrays[kArrayKinds];
    for (int i = 0; i < kArrayKinds; ++i) {
      arrays[i].count = I32(b, 720 + 16 * i);
      // The entries are 16 bytes apart: a 32-bit count followed at once by a 64-bit offset, which
      // is therefore not aligned to 8. Arcs, for example, have their count at 736 and their offset
      // at 740.
      arrays[i].offset = start_ + I64(b, 724 + 16 * i);
    }
    SetStoredCounts(arrays, true);
    layer_.Recompute();
    // The final 0 says that the list area is not packed; this layout has no packed size.
    if (options_ & kReadRecords) ReadRecords(arrays, start_ + I32(b, 708), I32(b, 712), 0);

    if ((options_ & kReadTables) && dir[kEntryTables].length > 0) ReadV6Tables(dir[kEntryTables]);
    if (dir[kEntryDisp].length > 0) {
      SeekTo(file_, start_ + dir[kEntryDisp].offset);
      // The entry's length serves as the number of object kinds stored, two records for each, and
      // is capped at the five the layer has room for. A length of 3 reads six records and leaves
      // the other four as they were.
      for (int k = 0; k < std::min(dir[kEntryDisp].length, kKindSlots); ++k)
        for (int side = 0; side < 2; ++side) layer_.m_disp[2 * k + side].Read(file_, LayerDisp::kRecordSize);
    }
    if ((options_ & kReadImage) && dir[kEntryImage].length > 0) ReadV6Image(dir[kEntryImage]);
    if (dir[kEntryRenderTexts].length > 0) {
      std::vector<uint8_t> names(kNamesBlockSizeV6);
      if (OrvBlockReadArrayV6(file_, &dir[kEntryRenderTexts], names.data(), kNamesBlockSizeV6, 1, start_, 0) &&
          I32(names.data(), 0) == kNamesBlockSizeV6) {
        for (int slot = 0; slot < 4; ++slot) {
          OrvBlockEntry16 entry;
          entry.LoadFrom(names.data() + 16 + 16 * slot);
          OrvBlockReadStringV6(file_, &entry, &layer_.m_renderNames[slot], start_, 0);
        }
      }
    }
    if (dir[kEntryPath].length > 0) {
      std::u16string path;
      OrvBlockReadStringV6(file_, &dir[kEntryPath], &path, start_, 0);
      layer_.m_path = path;
    }
    if (dir[kEntryMemo].length > 0) OrvBlockReadStringV6(file_, &dir[kEntryMemo], &layer_.m_memo, start_, 0);
    if (dir[kEntryScale].length > 0) {
      uint8_t scale[ScaleDispControl::kSize];
      if (OrvBlockReadArrayV6(file_, &dir[kEntryScale], scale, ScaleDispControl::kSize, 1, start_, 0))
        layer_.m_scaleControl.LoadFrom(scale);
    }
    // Both options are needed: asking for curves without the records reads nothing here.
    if (dir[kEntryCurves].length > 0 && dir[kEntryCurves].count > 0 && (options_ & kReadRecords) &&
        (options_ & kReadCurves))
      ReadCurves(start_ + dir[kEntryCurves].offset);
    const bool objectTables = (options_ & kReadObjectTables) != 0;
    if (objectTables && dir[kEntryIdBlobs].count > 0) layer_.ReadIdBlobsBlock16(file_, &dir[kEntryIdBlobs], start_);
    if (objectTables && dir[kEntryNamedBlobs].count > 0)
      layer_.ReadNamedBlobsBlock16(file_, &dir[kEntryNamedBlobs], start_);
    if (dir[kEntryParams].count > 0) layer_.ReadParamsBlock16(file_, &dir[kEntryParams], start_);
    if (objectTables && dir[kEntryNamedTexts].count > 0)
      layer_.ReadNamedTextsBlock16(file_, &dir[kEntryNamedTexts], start_);
    if (dir[kEntryXml].count > 0) {
      // The XML reader takes the wider entry type, so the 16-byte entry is converted first; the
      // offset stays relative to start_.
      OrvBlockEntry entry;
      OrvBlockEntryFrom16(dir[kEntryXml], &entry);
      layer_.ReadXmlObjectBlock(file_, &entry, start_);
    }
  }

  // Negative counts are stored as 0. Normal points are passed on only for the block-file layout;
  // the older two leave that stored count untouched.
  void SetStoredCounts(const ArrayEntry* arrays, bool withNormalPoints) {
    layer_.SetStoredCount(kOrvKindNode, std::max(0, arrays[0].count));
    layer_.SetStoredCount(kOrvKindArc, std::max(0, arrays[1].count));
    layer_.SetStoredCount(kOrvKindPolygon, std::max(0, arrays[2].count));
    layer_.SetStoredCount(kOrvKindPoint, std::max(0, arrays[3].count));
    if (withNormalPoints) layer_.m_normalStored = std::max(0, arrays[4].count);
  }

  // ---- Records and the list area.
  // The list area, read whole (inflated when packed) into the layer's
  // shared block; null when there is none (or, in the block-file layout,
  // when the block cannot be had).
  uint8_t* ReadListArea(int64_t offset, int64_t size, int64_t packed) {
    // Failure differs by layout when memory runs out: the block-file layout returns null and
    // ReadRecords then reads each list from the file, while the older layouts throw. A size of 0
    // also returns null, which is fine as long as no record claims a list.
    if (size < 0) throw OrvReadFailure{kOrvErrorMalformed};
    if (size == 0) return nullptr;
    const bool isPacked = layout_ != kV6 && packed > 0;
    // A packed area must lie in the file with its packed size, and its claimed size must be within
    // reach of deflate. 100 packed bytes may claim at most 100 * 1032 + 1024 = 104224 bytes; more
    // is refused before the allocation.
    if (isPacked ? !Inside(offset, packed) || size > packed * kMostInflation + kListSlack : !Inside(offset, size))
      throw OrvReadFailure{kOrvErrorMalformed};
    auto* block = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(size + kListSlack), 1));
    if (block == nullptr) {
      if (layout_ == kV6) return nullptr;
      throw OrvReadFailure{kOrvErrorNoMemory};
    }
    // The layer takes the block before it is filled, so an exception from the reading below leaves
    // it with an owner instead of leaking it.
    layer_.SetSharedVertexBlock(block, static_cast<uint64_t>(size + kListSlack));
    SeekTo(file_, offset);
    if (!isPacked) {
      ReadExact(block, size);
    } else {
      std::vector<uint8_t> bytes(static_cast<size_t>(packed));
      ReadExact(bytes.data(), packed);
      // The inflated length must match the claimed size exactly. A shorter result would leave
      // zeros that the lists would take for record numbers and coordinates.
      if (QyInflateBytes(block, bytes.data(), packed, size, nullptr) != size) throw OrvReadFailure{kOrvErrorMalformed};
    }
    return block;
  }

  // The bytes of count records of size bytes at the entry; 1003 when they
  // cannot lie in the file.
  std::vector<uint8_t> RecordImage(const ArrayEntry& entry, int size) {
    // Record 0 is stored too, hence one more than the count. The sum is formed in 64 bits, and the
    // division on the next line bounds it by the file's length before it is multiplied by the
    // record size.
    const int64_t records = static_cast<int64_t>(entry.count) + 1;
    if (records > fileLength_ / size) throw OrvReadFailure{kOrvErrorMalformed};
    return BlockAt(entry.offset, records * size);
  }

  // The source of the records' lists: the list area in memory, or the file
  // from a position on.
  class Lists {
   public:
    // Hands out the lists one after another, so the calls to Take have to follow the order in
    // which they were saved. Skipping or adding one shifts every later list. With an area the
    // lists are pointers into it; without one they are read from filePosition on.
    Lists(OrvLayerLegacyReader& reader, uint8_t* area, int64_t areaSize, int64_t filePosition)
        : reader_(reader), area_(area), size_(areaSize), position_(filePosition) {}
    bool InMemory() const { return area_ != nullptr; }
    // Must be called once before the first Take that reads from the file, since Take reads at the
    // file's current place and only advances position_ as a tally.
    void SeekFile() { SeekTo(reader_.file_, position_); }
    // The bytes of the area no list has taken.
    int64_t Left() const { return area_ != nullptr ? size_ - cursor_ : 0; }
    // The next count elements of size bytes: a pointer into the area, or
    // (owned = true) a new allocation read from the file.
    uint8_t* Take(int64_t count, int size, bool* owned) {
      // A negative count can only come from damage and stops the load. A count of 0 gives null and
      // consumes nothing, which callers use to set the record's count to 0.
      if (count < 0) throw OrvReadFailure{kOrvErrorMalformed};
      *owned = false;
      if (count == 0) return nullptr;
      if (area_ != nullptr) {
        // Dividing the remaining bytes keeps the test free of overflow. With 100 bytes and the
        // cursor at 88, three elements of 4 bytes still fit and a fourth is refused.
        if (count > (size_ - cursor_) / size) throw OrvReadFailure{kOrvErrorMalformed};
        uint8_t* at = area_ + cursor_;
        cursor_ += count * size;
        return at;
      }
      if (count > reader_.fileLength_ / size) throw OrvReadFailure{kOrvErrorMalformed};
      uint8_t* chunk = OrvReadChunk(reader_.file_, count * size, &position_);
      if (chunk == nullptr) throw OrvReadFailure{kOrvErrorMalformed};
      *owned = true;
      // The chunk came from malloc and now belongs to the caller, who either keeps it in a record
      // or frees it after converting it. A pointer into the area must not be freed one by one.
      return chunk;
    }

   private:
    OrvLayerLegacyReader& reader_;
    uint8_t* area_;
    int64_t size_;
    int64_t position_;
    int64_t cursor_ = 0;
  };

  // Record n (from 1) as stored: one that is none a save writes is counted
  // as damage and kept as a deleted one.
  void Check(int n, const uint8_t* raw, size_t size, OrvLayerDamageTally::Kind kind, uint8_t* valid) {
    // Record 0 is exempt, as it is not an object of its own. For the others the state is changed
    // only in the layer's record, so the raw bytes can still be tested again by NoteUnlisted.
    if (n < 1 || !OrvLayerDamageTally::IsDamagedRecord(raw[0], raw, size)) return;
    damage_.Note(kind);
    *valid = 0;
  }

  // A record that reads as deleted while its list counts are set, whose
  // list the area would hold had the record been whole: the area holds
  // only the lists of whole records, so bytes left in it once every list
  // is taken are the lists of records damaged to "deleted" (already
  // counted when their state was damage too).
  struct Unlisted {
    // The kind names the tally to raise, bytes is the room the record's lists would have taken,
    // and counted tells that Check has already reported the record, so that it is not reported
    // twice.
    OrvLayerDamageTally::Kind kind;
    int64_t bytes;
    bool counted;
  };
  void NoteUnlisted(int n, bool valid, const uint8_t* raw, size_t size, OrvLayerDamageTally::Kind kind,
                    int64_t bytes) {
    // Expects the state as Check left it, so it has to be called after Check. Valid records,
    // record 0 and records without list counts are not remembered.
    if (n >= 1 && !valid && bytes > 0)
      unlisted_.push_back({kind, bytes, OrvLayerDamageTally::IsDamagedRecord(raw[0], raw, size)});
  }
  // The bytes left in the list area, given to the records above in order.
  void CountLeftLists(int64_t left) {
    // Stops at the first record whose lists do not fit, without trying smaller ones behind it.
    // With 40 bytes left and records needing 16, 24 and 12, the first two are counted, nothing
    // remains, and the third ends the loop.
    for (const Unlisted& record : unlisted_) {
      if (left < record.bytes) break;
      left -= record.bytes;
      if (!record.counted) damage_.Note(record.kind);
    }
  }
  std::vector<Unlisted> unlisted_;

  void Progress(int64_t done, int64_t total) {
    // A nonzero answer from the progress object means cancel. It is thrown like any other failure,
    // so the cleanup in RunLegacyReader runs for a cancelled load as well.
    if (progress_ != nullptr && progress_->SetProgress(done, total) != 0) throw OrvReadFailure{kOrvErrorCancelled};
  }

  void ReadRecords(const ArrayEntry* arrays, int64_t listOffset, int64_t listSize, int64_t packedSize) {
    // The load works in three passes: the record arrays are converted with their list pointers
    // null, then the lists are handed out in saved order, and then the references are checked.
    // Unions come last, because their members are checked against the counts of the other kinds.
    // The layer is emptied first, so records from before the call do not survive even when the
    // load fails.
    layer_.ClearAll();
    unlisted_.clear();
    layer_.SetSharedVertexBlock(nullptr, 0);
    int64_t total = 0;
    for (int i = 0; i < kArrayKinds; ++i)
      if (layout_ != kV6 || i < 5) total += std::max(0, arrays[i].count);
    int64_t done = 0;
    const int arcSize = layout_ == kV6 ? kArcSize : kShortArcSize;
    const int polygonSize = layout_ == kLegacy ? kShortPolygonSize : kPolygonSize;
    // The first two layouts store each array's length beside its count: a
    // count that does not match it is damage, not fewer records.
    if (layout_ != kV6) {
      // In the order of the arrays, and with record 0 included: ten nodes must have a stored
      // length of 11 * kNodeSize. An array with both count and length at 0 or below is passed over
      // as empty.
      const int sizes[kArrayKinds] = {kNodeSize, kShortArcSize, polygonSize, kPointSize, kNormalPointSize, kUnionSize};
      for (int i = 0; i < kArrayKinds; ++i)
        if ((arrays[i].count > 0 || arrays[i].length > 0) &&
            static_cast<int64_t>(arrays[i].length) != (static_cast<int64_t>(arrays[i].count) + 1) * sizes[i])
          throw OrvReadFailure{kOrvErrorMalformed};
    }

    uint8_t* area = ReadListArea(listOffset, listSize, packedSize);
    Lists lists(*this, area, listSize, listOffset);
    // Records whose lists would have to come from a missing list area.
    const bool filesLists = layout_ == kV6 && area == nullptr;

    // Shared by arcs and polygons, so kArcSize must be at least as large as a polygon record. It
    // is cleared for every record, because the converters read fields that a short record does not
    // contain; those then read as zero instead of leftovers.
    uint8_t padded[kArcSize];
    const int nodes = arrays[0].count, arcs = arrays[1].count, polygons = arrays[2].count;
    const int points = arrays[3].count, normals = arrays[4].count, unions = arrays[5].count;
    if (nodes > 0) {
      const std::vector<uint8_t> image = RecordImage(arrays[0], kNodeSize);
      // The loop fills indexes 0 to nodes, one more than the count, so the reservation has to
      // exceed the count.
      if (!layer_.ReserveNodes(nodes + 16)) throw OrvReadFailure{kOrvErrorNoMemory};
      for (int n = 0; n <= nodes; ++n) {
        const uint8_t* raw = image.data() + static_cast<size_t>(n) * kNodeSize;
        OrvLegacyNodeToRecord(raw, &layer_.m_nodes[n], &layer_);
        // The order matters: the converter writes the state, Check may turn it to deleted, and
        // NoteUnlisted then judges by the result.
        Check(n, raw, kNodeSize, OrvLayerDamageTally::kNodes, &layer_.m_nodes[n].Valid);
        NoteUnlisted(n, layer_.m_nodes[n].Valid == 1, raw, kNodeSize, OrvLayerDamageTally::kNodes,
                     int64_t{4} * std::max(0, layer_.m_nodes[n].ArcCount));
      }
      // Set only after the whole array has been converted. The cleanup after a failure therefore
      // goes by capacity and not by this count.
      layer_.m_nodeCount = nodes;
      Progress(done += nodes, total);
    }
    if (arcs > 0) {
      const std::vector<uint8_t> image = RecordImage(arrays[1], arcSize);
      if (!layer_.ReserveArcs(arcs + 16)) throw OrvReadFailure{kOrvErrorNoMemory};
      for (int n = 0; n <= arcs; ++n) {
        std::memset(padded, 0, sizeof padded);
        std::memcpy(padded, image.data() + static_cast<size_t>(n) * arcSize, arcSize);
        OrvLegacyArcToRecord(padded, &layer_.m_arcs[n], &layer_);
        Check(n, padded, static_cast<size_t>(arcSize), OrvLayerDamageTally::kLines, &layer_.m_arcs[n].Valid);
        // 12 bytes for each vertex, the three view integers as stored, not the 24 bytes they take
        // once converted. The comparison in CountLeftLists is in bytes of the file's list area.
        NoteUnlisted(n, layer_.m_arcs[n].Valid == 1, padded, static_cast<size_t>(arcSize), OrvLayerDamageTally::kLines,
                     int64_t{12} * std::max(0, layer_.m_arcs[n].PointCount));
      }
      layer_.m_arcCount = arcs;
      Progress(done += arcs, total);
    }
    if (polygons > 0) {
      const std::vector<uint8_t> image = RecordImage(arrays[2], polygonSize);
      if (!layer_.ReservePolygons(polygons + 16)) throw OrvReadFailure{kOrvErrorNoMemory};
      for (int n = 0; n <= polygons; ++n) {
        std::memset(padded, 0, sizeof padded);
        std::memcpy(padded, image.data() + static_cast<size_t>(n) * polygonSize, polygonSize);
        OrvLegacyPolygonToRecord(padded, &layer_.m_polygons[n], &layer_);
        Check(n, padded, static_cast<size_t>(polygonSize), OrvLayerDamageTally::kPolygons, &layer_.m_polygons[n].Valid);
        const OrvPolygonRecord& polygon = layer_.m_polygons[n];
        // A polygon has two lists of 4-byte numbers. The sum is formed in 64 bits, as two large
        // damaged counts could overflow 32.
        NoteUnlisted(n, polygon.Valid == 1, padded, static_cast<size_t>(polygonSize), OrvLayerDamageTally::kPolygons,
                     int64_t{4} * (int64_t{std::max(0, polygon.BoundaryCount)} + std::max(0, polygon.ChildCount)));
      }
      layer_.m_polygonCount = polygons;
      Progress(done += polygons, total);
    }
    if (points > 0) {
      const std::vector<uint8_t> image = RecordImage(arrays[3], kPointSize);
      if (!layer_.ReservePoints(points + 16)) throw OrvReadFailure{kOrvErrorNoMemory};
      for (int n = 0; n <= points; ++n) {
        const uint8_t* raw = image.data() + static_cast<size_t>(n) * kPointSize;
        OrvLegacyPointToRecord(raw, &layer_.m_points[n], &layer_);
        Check(n, raw, kPointSize, OrvLayerDamageTally::kPoints, &layer_.m_points[n].Valid);
      }
      layer_.m_pointCount = points;
      Progress(done += points, total);
    }
    if (normals > 0) {
      const std::vector<uint8_t> image = RecordImage(arrays[4], kNormalPointSize);
      if (!layer_.ReserveNormalPoints(normals + 16)) throw OrvReadFailure{kOrvErrorNoMemory};
      for (int n = 0; n <= normals; ++n) {
        const uint8_t* raw = image.data() + static_cast<size_t>(n) * kNormalPointSize;
        OrvLegacyNormalPointToRecord(raw, &layer_.m_normalPoints[n], &layer_);
        Check(n, raw, kNormalPointSize, OrvLayerDamageTally::kNormalPoints, &layer_.m_normalPoints[n].Valid);
      }
      layer_.m_normalCount = normals;
    }
    std::vector<uint8_t> unionImage;
    if (unions > 0) {
      unionImage = RecordImage(arrays[5], kUnionSize);
      Progress(done += unions, total);
    }
    // Where the reading stands: the members of the first two layouts follow
    // the union records when there is no list area.
    const int64_t afterUnions = Position(file_);

    // The lists, in record order.
    bool owned = false;
    // From here until the unions are done nothing else may move the file, since the lists are then
    // read one behind the other.
    if (filesLists) lists.SeekFile();
    for (int n = 1; n <= nodes; ++n) {
      OrvNodeRecord& node = layer_.m_nodes[n];
      // A deleted node has no list in the area, so nothing may be taken for it. Clearing the count
      // also lets CheckReferences walk all nodes without asking for their state.
      if (node.Valid != 1) {
        node.ArcCount = 0;
        continue;
      }
      // A list is claimed but there is neither an area nor permission to read from the file: the
      // record contradicts the list size in the body, so the load stops.
      if (node.ArcCount > 0 && area == nullptr && !filesLists) throw OrvReadFailure{kOrvErrorMalformed};
      node.Arcs = reinterpret_cast<int32_t*>(lists.Take(node.ArcCount, 4, &owned));
      if (node.Arcs == nullptr) node.ArcCount = 0;
    }
    for (int n = 1; n <= arcs; ++n) {
      OrvArcRecord& arc = layer_.m_arcs[n];
      if (arc.Valid != 1 || arc.PointCount <= 0) {
        if (arc.Valid == 1) arc.PointCount = 0;
        continue;
      }
      if (area == nullptr && !filesLists) throw OrvReadFailure{kOrvErrorMalformed};
      const uint8_t* triples = lists.Take(arc.PointCount, 12, &owned);
      // Vertices cannot stay in the area as the other lists do: three 32-bit integers have to
      // become three doubles, which doubles the size from 12 to 24 bytes. Each arc therefore gets
      // its own malloc block, which goes to the record in AP.
      auto* vertices = static_cast<double*>(std::malloc(static_cast<size_t>(arc.PointCount) * 24));
      if (vertices == nullptr) {
        // Nobody else holds the chunk yet, so it has to be freed before the exception leaves; a
        // pointer into the area belongs to the layer and is left alone.
        if (owned) std::free(const_cast<uint8_t*>(triples));
        throw OrvReadFailure{kOrvErrorNoMemory};
      }
      for (int v = 0; v < arc.PointCount; ++v) StorePoint(ViewPoint(triples, 12 * v, &layer_), vertices + 3 * v);
      if (owned) std::free(const_cast<uint8_t*>(triples));
      arc.AP = vertices;
    }
    // Starts at 0 because polygon 0 has a child list too, the top-level polygons, and its list
    // comes before that of polygon 1. Its boundary count is cleared, and its state is not asked
    // for. Without polygons there is no record 0 to touch.
    for (int n = 0; polygons > 0 && n <= polygons; ++n) {
      OrvPolygonRecord& polygon = layer_.m_polygons[n];
      if (n > 0 && polygon.Valid != 1) continue;
      if (n == 0) polygon.BoundaryCount = 0;
      if ((polygon.BoundaryCount > 0 || polygon.ChildCount > 0) && area == nullptr && !filesLists)
        throw OrvReadFailure{kOrvErrorMalformed};
      if (n > 0) {
        // Boundary first, children second: both come from the same running cursor, so swapping the
        // two calls would exchange their contents.
        polygon.PBA = reinterpret_cast<int32_t*>(lists.Take(polygon.BoundaryCount, 4, &owned));
        if (polygon.PBA == nullptr) polygon.BoundaryCount = 0;
      }
      polygon.PCH = reinterpret_cast<int32_t*>(lists.Take(polygon.ChildCount, 4, &owned));
      if (polygon.PCH == nullptr) polygon.ChildCount = 0;
    }
    // Runs when all three kinds have their lists, since the links cross between them. It must come
    // after the lists and before anything follows the numbers in them.
    CheckReferences(nodes, arcs, polygons);
    if (unions > 0) {
      if (area == nullptr && !filesLists) SeekTo(file_, afterUnions);
      // Indexed by member kind: 1 arcs, 2 nodes, 3 polygons, 4 points. This is not the order of
      // the record arrays, where nodes come first.
      const int counts[5] = {0, arcs, nodes, polygons, points};
      std::vector<int32_t> members;
      for (int n = 1; n <= unions; ++n) {
        const uint8_t* record = unionImage.data() + static_cast<size_t>(n) * kUnionSize;
        const int32_t memberCount = I32(record, 44);
        if (OrvLayerDamageTally::IsDamagedRecord(record[0], record, kUnionSize)) damage_.Note(OrvLayerDamageTally::kUnions);
        NoteUnlisted(n, record[0] == 1, record, kUnionSize, OrvLayerDamageTally::kUnions,
                     int64_t{kUnionMemberSize} * std::max(0, memberCount));
        if (record[0] != 1 || memberCount <= 0) continue;
        const uint8_t* entries;
        std::vector<uint8_t> direct;
        if (area != nullptr || filesLists) {
          entries = lists.Take(memberCount, kUnionMemberSize, &owned);
        } else {
          if (memberCount > fileLength_ / kUnionMemberSize) throw OrvReadFailure{kOrvErrorMalformed};
          // The members of one union follow those of the one before, and BlockAt leaves the file
          // right behind what it read, so the present position is always the next union's start.
          direct = BlockAt(Position(file_), static_cast<int64_t>(memberCount) * kUnionMemberSize);
          entries = direct.data();
          owned = false;
        }
        // The kind of the first member is taken for the whole union. It is tested before counts is
        // indexed, because the loop does not run when fits is already false.
        const int kind = entries[0];
        members.assign(static_cast<size_t>(memberCount), 0);
        bool fits = kind >= 1 && kind <= 4;
        for (int i = 0; i < memberCount && fits; ++i) {
          members[static_cast<size_t>(i)] = I32(entries, kUnionMemberSize * i + 4);
          fits = members[static_cast<size_t>(i)] >= 1 && members[static_cast<size_t>(i)] <= counts[kind];
        }
        // Freed before the test on the next line can throw. The member numbers have been copied by
        // then, so nothing below needs the entries.
        if (owned) std::free(const_cast<uint8_t*>(entries));
        if (!fits) throw OrvReadFailure{kOrvErrorMalformed};
        const int added = layer_.AddUnion(kind, 1, memberCount, members.data());
        if (added <= 0) continue;  // no memory for it: skipped
        // The number the layer gave is used, not n: deleted unions are not added and unions are
        // kept by kind, so the two numberings can differ.
        OrvUnionRecord& onion = layer_.m_unions[OrvLayerKindSlot(kind)][added];
        onion.Pilot = I32(record, 12);
        onion.TM = I32(record, 8);
      }
    }
    // Has to wait for the unions, whose lists come from the same area; before that, bytes still to
    // be taken by them would be counted as damage.
    if (lists.Left() > 0) CountLeftLists(lists.Left());
  }

  // Every reference of a valid record must name a record that exists.
  void CheckReferences(int nodes, int arcs, int polygons) const {
    // Arc numbers carry a sign, so -3 is as good as 3 when there are five arcs, while 0 and 6 are
    // refused. INT32_MIN is excluded first because its absolute value does not fit the type.
    auto signedArc = [arcs](int32_t a) { return a != 0 && a != INT32_MIN && std::abs(a) <= arcs; };
    for (int n = 1; n <= nodes; ++n) {
      const OrvNodeRecord& node = layer_.m_nodes[n];
      for (int i = 0; i < node.ArcCount; ++i)
        if (!signedArc(node.Arcs[i])) throw OrvReadFailure{kOrvErrorMalformed};
    }
    for (int n = 1; n <= arcs; ++n) {
      const OrvArcRecord& arc = layer_.m_arcs[n];
      if (arc.Valid != 1) continue;
      // Unlike list members, these four may be 0, meaning that there is no such node or polygon;
      // negative numbers are refused.
      if (arc.N1 < 0 || arc.N1 > nodes || arc.N2 < 0 || arc.N2 > nodes || arc.RA < 0 || arc.RA > polygons ||
          arc.LA < 0 || arc.LA > polygons)
        throw OrvReadFailure{kOrvErrorMalformed};
    }
    for (int n = 0; polygons > 0 && n <= polygons; ++n) {
      const OrvPolygonRecord& polygon = layer_.m_polygons[n];
      if (n > 0 && polygon.Valid != 1) continue;
      if (n > 0 && (polygon.PAR < 0 || polygon.PAR > polygons)) throw OrvReadFailure{kOrvErrorMalformed};
      for (int i = 0; i < polygon.BoundaryCount; ++i)
        if (!signedArc(polygon.PBA[i])) throw OrvReadFailure{kOrvErrorMalformed};
      for (int i = 0; i < polygon.ChildCount; ++i)
        if (polygon.PCH[i] < 1 || polygon.PCH[i] > polygons) throw OrvReadFailure{kOrvErrorMalformed};
    }
  }

  // ---- Tables, display records, image, texts, curves.
  // The table block of the first two layouts: five offsets at 4, the
  // keep-title bytes at 68 and, in the oldest layout, a version at 84.
  void ReadLegacyTables(const uint8_t* block, int64_t base, bool oldest) {
    const int32_t version = oldest ? I32(block, 84) : 0;
    for (int slot = 0; slot < kKindSlots; ++slot) {
      // An offset of 0 means that no table is stored for the slot, and the layer's own table then
      // stays as it is. The base is 0 in the oldest layout, whose offsets are absolute.
      const int32_t offset = I32(block, 4 + 4 * slot);
      OrvDb* table = layer_.m_tables[slot];
      if (offset == 0 || table == nullptr) continue;
      if (!Inside(base + offset, 1)) throw OrvReadFailure{kOrvErrorMalformed};
      SeekTo(file_, base + offset);
      int code = 0;
      const int read = oldest ? table->ReadLegacy(file_, &code, progress_)
                              : table->ReadLegacyBody(file_, &code, progress_, 0xFFFFFFFFu);
      if (!read) throw OrvReadFailure{code ? code : kOrvErrorMalformed};
      // The table reader can succeed and still report one of these codes. The load then goes on
      // with what was read, and the table appears in the damage list.
      if (code == kOrvErrorShortRead || code == kOrvErrorMalformed) damage_.Note(OrvLayerDamageTally::kTables);
      table->ClearModified();
      uint8_t keep = block[68 + slot];
      // A stored nonzero switch is kept. A zero is doubtful only below version 4512, where the
      // title decides: at 4511 a table with a longer title such as "Layer roads" gets the switch,
      // at 4512 the stored 0 stands.
      if (oldest && keep == 0 && version < kKeepTitleStoredVersion && KeepsTitleByName(table->GetTitle())) keep = 1;
      layer_.m_titleFixed[slot] = keep;
    }
    layer_.SyncSelection(0);
  }

  // A title longer than, and beginning with, the default table prefix or the
  // default layer title kept its own title in the oldest layout.
  static bool KeepsTitleByName(const std::u16string& title) {
    // The default title depends on the language of the running program, not on the file, so the
    // same file can be judged differently under another interface language. A title equal to the
    // prefix does not count; it has to go on behind it.
    const bool japanese = QyIsJapaneseUi() != 0;
    const std::u16string prefixes[2] = {OrvDbTitleWord(), japanese ? u"レイヤー" : u"Layer"};
    for (const std::u16string& prefix : prefixes)
      if (title.size() > prefix.size() && title.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
  }

  void ReadV6Tables(const OrvBlockEntry16& entry) {
    std::vector<uint8_t> block(kTableBlockSizeV6);
    // An unreadable block or one with a wrong size field skips all tables without an error;
    // failures inside a single table do stop the load.
    if (!OrvBlockReadArrayV6(file_, &entry, block.data(), kTableBlockSizeV6, 1, start_, 0) ||
        I32(block.data(), 0) != kTableBlockSizeV6)
      return;
    for (int slot = 0; slot < kKindSlots; ++slot) {
      OrvBlockEntry16 table16;
      table16.LoadFrom(block.data() + 20 + 16 * slot);
      OrvDb* table = layer_.m_tables[slot];
      if (table16.length <= 0 || table == nullptr) continue;
      if (!Inside(start_ + table16.offset, 1)) throw OrvReadFailure{kOrvErrorMalformed};
      SeekTo(file_, start_ + table16.offset);
      int code = 0;
      // A linked source that cannot be had is tolerated: the slot is finished like a loaded one.
      // Any other refusal ends the load, with 1003 when the table gave no code.
      if (!table->LoadBinary(file_, &code, progress_) && code != kOrvErrorLinkedSource)
        throw OrvReadFailure{code ? code : kOrvErrorMalformed};
      table->ClearModified();
      layer_.m_titleFixed[slot] = block[4 + slot];
    }
    layer_.SyncSelection(0);
  }

  void TakeDisplayRecords(const uint8_t* area) {
    // The area holds both sides of a kind next to each other, the same order as m_disp: slot 2,
    // side 1 is the record at index 5 in both.
    for (int slot = 0; slot < kKindSlots; ++slot)
      for (int side = 0; side < 2; ++side)
        OrvLegacyDispToRecord(&layer_.m_disp[2 * slot + side], area + slot * 2 * kDispSize + side * kDispSize);
  }

  // The 748-byte background-image block; base is added to the embedded
  // image's offset when the block says it is relative (version-5 layout).
  void ReadBkImage(const Entry8& entry, int64_t base) {
    const std::vector<uint8_t> block = SizedBlock(entry, kBkImageSize);
    if (block.empty()) return;
    OrvLegacyBkImageToRecord(&layer_.m_bkImage, block.data() + 4);
    if (layer_.m_bkImage.ImageInLayer == 0) return;
    // The offset is taken from the raw block, as OrvLegacyBkImageToRecord does not carry it over.
    // It counts from the layer's start only in version 5, and there only when the flag at 684 is
    // set.
    int64_t offset = I32(block.data(), 284);
    if (layout_ == kV5 && I32(block.data(), 684) != 0) offset += base;
    ReadEmbeddedImage(offset);
  }

  void ReadEmbeddedImage(int64_t offset) {
    if (!Inside(offset, 1)) throw OrvReadFailure{kOrvErrorMalformed};
    SeekTo(file_, offset);
    // The previous image is released before its handle is overwritten, otherwise it would be lost.
    // The result of the image's own load is not looked at, so a picture that merely reports
    // failure does not fail the layer.
    OrvReleaseLayerImage(layer_.m_image);
    layer_.m_image = OrvMakeLayerImage();
    if (OrvBase* image = OrvLayerImageObject(layer_.m_image)) image->LoadBinary(file_, nullptr, nullptr);
  }

  void ReadV6Image(const OrvBlockEntry16& entry) {
    std::vector<uint8_t> block(kImageBlockSizeV6);
    if (!OrvBlockReadArrayV6(file_, &entry, block.data(), kImageBlockSizeV6, 1, start_, 0) ||
        I32(block.data(), 0) != kImageBlockSizeV6)
      return;
    OrvBlockEntry16 settings, image;
    settings.LoadFrom(block.data() + 16);
    image.LoadFrom(block.data() + 32);
    // The settings go straight into the layer's record, and the picture is read only when they say
    // it is stored in the layer. The offset of the second entry counts from the layer's start.
    if (OrvBlockReadRecordV6(file_, &settings, &layer_.m_bkImage, start_, 0) && layer_.m_bkImage.ImageInLayer != 0)
      ReadEmbeddedImage(start_ + image.offset);
  }

  void ReadRenderTexts(const Entry8& entry) {
    const std::vector<uint8_t> block = SizedBlock(entry, kRenderTextsSize);
    if (block.empty()) return;
    // The stored count is capped at the four names the layer has room for, and a negative one
    // makes the loop do nothing. Each text takes a fixed 256 bytes, so text 2 begins at 8 + 2 *
    // 256 = 520.
    const int count = std::min(I32(block.data(), 4), 4);
    for (int i = 0; i < count; ++i) {
      char text[kRenderTextSize + 1] = {};
      std::memcpy(text, block.data() + 8 + kRenderTextSize * i, kRenderTextSize);
      QyAnsiToCString(layer_.m_renderNames[i], text);
    }
  }

  void ReadCurves(int64_t position) {
    if (!Inside(position, 1)) throw OrvReadFailure{kOrvErrorMalformed};
    SeekTo(file_, position);
    // The layer is passed along, so this runs after the records and the coordinate block are in
    // place. Stale maps are removed only once the new ones have arrived.
    layer_.GetColorMap()->ReadConverted(file_, layer_);
    layer_.RemoveStaleColorMaps();
  }

  OrvLayer& layer_;
  CFile* file_;
  QyProgress* progress_;
  uint32_t options_;
  Layout layout_;
  int64_t start_;
  int64_t fileLength_;
  OrvLayerDamageTally damage_;
};

namespace {

// One reader with the common frame: the head, then the layout, with the
// codes of a failure; 0 and code 1002 when the head is not the layout's.
int RunLegacyReader(OrvLayer& layer, CFile* file, int* code, QyProgress* progress, int options,
                    OrvLayerLegacyReader::Layout layout, bool* headMatched) {
  *headMatched = false;
  // The caller must have set the code to 0, because below a nonzero code is what marks a failure.
  // headMatched separates a foreign file, which the caller may offer to an older reader, from a
  // damaged file of this layout, which it should not.
  if (file == nullptr) {
    *code = kOrvErrorShortRead;
    return 0;
  }
  // All failures end here as a code: the reader's own, file exceptions as 102, and failed vector
  // allocations as lack of memory. None of these three reaches the caller as an exception.
  try {
    OrvLayerLegacyReader reader(layer, file, progress, static_cast<uint32_t>(options), layout);
    if (!reader.ReadHead()) {
      *code = kOrvErrorNotProject;
      return 0;
    }
    *headMatched = true;
    reader.Read();
  } catch (const OrvReadFailure& failure) {
    *code = failure.code;
  } catch (const CException&) {
    *code = kOrvErrorShortRead;
  } catch (const std::bad_alloc&) {
    *code = kOrvErrorNoMemory;
  }
  // The converters copy counts before the lists arrive, so a load that stops in between leaves
  // records with a count and a null pointer. The loops go over the whole capacity, as the record
  // count of the array being read may not have been set yet.
  if (*code != 0) {
    // A list that did not arrive counts as none, so that nobody walks it.
    for (int n = 0; n < layer.GetCapacity(kOrvKindNode); ++n)
      if (layer.GetNode(n, 1)->Arcs == nullptr) layer.GetNode(n, 1)->ArcCount = 0;
    for (int n = 0; n < layer.GetCapacity(kOrvKindArc); ++n)
      if (layer.GetArc(n, 1)->AP == nullptr) layer.GetArc(n, 1)->PointCount = 0;
    for (int n = 0; n < layer.GetCapacity(kOrvKindPolygon); ++n) {
      OrvPolygonRecord* polygon = layer.GetPolygon(n, 1);
      if (polygon->PBA == nullptr) polygon->BoundaryCount = 0;
      if (polygon->PCH == nullptr) polygon->ChildCount = 0;
    }
    return 0;
  }
  return 1;
}

int64_t StartOf(CFile* file) { return file ? Position(file) : 0; }

}  // namespace

// The last in the chain, with nothing older to fall back on: a foreign head gives 0 and code 1002,
// and the file is back where it was.
int OrvLayer::ReadLegacy(CFile* file, int* code, QyProgress* progress, int options) {
  int localCode = 0;
  if (code == nullptr) code = &localCode;
  *code = 0;
  bool matched;
  return RunLegacyReader(*this, file, code, progress, options, OrvLayerLegacyReader::kLegacy, &matched);
}

int OrvLayer::ReadLegacyV5(CFile* file, int* code, QyProgress* progress, int options) {
  int localCode = 0;
  if (code == nullptr) code = &localCode;
  *code = 0;
  bool matched;
  if (RunLegacyReader(*this, file, code, progress, options, OrvLayerLegacyReader::kV5, &matched)) return 1;
  // The head was right, so the failure lies in the contents. Its code is kept instead of trying
  // the oldest layout, which would hide the real reason.
  if (matched) return 0;
  *code = 0;
  if (ReadLegacy(file, code, progress, options)) return 1;
  *code = kOrvErrorNotProject;
  // Whatever the oldest reader reported, the caller is told 1002 here, so a damaged file of the
  // oldest layout cannot be told from a foreign one through this method. ReadLegacyAny calls
  // ReadLegacy again directly and so gets its own code.
  return 0;
}

// Covers all three layouts, since ReadLegacyV5 goes on to ReadLegacy. The fallback happens only
// when the head was not matched.
int OrvLayer::ReadBlockV6(CFile* file, int* code, QyProgress* progress, int options) {
  int localCode = 0;
  if (code == nullptr) code = &localCode;
  *code = 0;
  bool matched;
  if (RunLegacyReader(*this, file, code, progress, options, OrvLayerLegacyReader::kV6, &matched)) return 1;
  if (matched) return 0;
  return ReadLegacyV5(file, code, progress, options);
}

// For the two layouts without a block header. It differs from ReadLegacyV5 in trying the oldest
// layout again after any failure, even one inside a version-5 body.
int OrvLayer::ReadLegacyAny(CFile* file, int* code, QyProgress* progress, int options) {
  int localCode = 0;
  if (code == nullptr) code = &localCode;
  if (file == nullptr) {
    *code = kOrvErrorShortRead;
    return 0;
  }
  const int64_t start = StartOf(file);
  int result;
  {
    // The scope spans both attempts and ends with the block, before the load time is set.
    OrvChangeHookScope silent(0);
    result = ReadLegacyV5(file, code, progress, options);
    if (!result) {
      // The first attempt may have stopped anywhere in the file, so the second needs the place
      // saved at the beginning. ReadLegacy resets the code itself, and the code of the last
      // attempt is the one the caller sees.
      SeekTo(file, start);
      result = ReadLegacy(file, code, progress, options);
    }
  }
  if (result) SetLoadTime(OrvCurrentOleDate());
  return result;
}
