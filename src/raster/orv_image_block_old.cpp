// Older image layouts, read only: the older block (older block header of
// kind 4, versions 1536 to 1791, a 1416-byte record with 16-byte entries)
// and the legacy files behind the 496-byte legacy head, with an 888-byte
// record (8-byte entries, nested images) or a 684-byte record.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/orv_block_header.h"
#include "core/orv_block_io.h"
#include "core/orv_error_codes.h"
#include "core/orv_field_io.h"
#include "core/orv_le.h"
#include "core/orv_legacy_header.h"
#include "core/orv_read_edge.h"
#include "foundation/qy_codepage.h"
#include "platform/plat_file.h"
#include "raster/orv_image.h"
#include "raster/orv_image_block.h"
#include "raster/orv_image_block_io.h"
#include "raster/orv_image_bmp.h"
#include "raster/orv_image_fields.h"
#include "raster/orv_image_jpeg.h"
#include "raster/orv_image_png.h"

using namespace orv_image_block;

namespace {

// Loading tries the newest of these layouts first and falls back from the same start position: the
// older block, then the legacy head with the 888-byte record, then the 684-byte record. A loader
// lays the record's fields over a copy of the image's own values and hands them back with
// TakeFields. Mask and pixel reads come after that, because they take their size from
// m_storedHeader. Titles, points, masks and pictures are then fetched by offset, and
// FinishBlockRead receives the picture with a format number. The header-only readers and page
// counters recognise the layouts by the same tests but read no pixels.
constexpr int kOlderRecordSize = 1416;
// The tests use <= and >, so version 1535 still goes to the legacy path and 1536 is the first one
// taken as an older block.
constexpr int32_t kOldestOlderVersion = 1535;  // versions above it are the older block
// The highest entry in use, kEntryPixels (31), starts at 776 + 16 x 31 = 1272 and ends at 1288,
// exactly where the rotation is stored.
constexpr int kOlderEntriesAt = 776;
constexpr int kLegacyRecordSize = 888;
// Entry 31 starts at 504 + 8 x 31 = 752, well inside the 888 bytes.
constexpr int kLegacyEntriesAt = 504;
constexpr int kLegacyV4RecordSize = 684;
constexpr int kLegacyCoordBytes = 420;
// Only 56 of these bytes are read: 12 as they stand, three 4-byte pixel values, three 8-byte map
// values and an 8-byte weight. The last 8 are skipped but still count in the stride.
constexpr int kOldControlPointBytes = 64;
constexpr int kEntries = 32;
// The format number goes to FinishBlockRead after a full load and to SetDataVersion after a
// header-only read, so both ways name a layout alike.
constexpr int kFormatLegacyV4 = 400, kFormatLegacy = 500, kFormatOlderBlock = 600;


int32_t I32(const uint8_t* b, int at) { return orv_le::GetI32(b + at); }

// The words every older record keeps around its stored fields: its size,
// and the byte size and stored size of its pixels after the 40-byte bitmap
// header.
struct RecordWords {
  int32_t size = 0;
  int32_t byteSize = 0;
  // Zero or less means raw pixels when a packed block is read, but is an error when the pixels are
  // a PNG or JPEG image, which needs a known length.
  int32_t stored = 0;
};

// One routine serves all three record sizes, since the words sit at 0, 44 and 48 in each. Callers
// compare size with the record length they expect before using any other field; that comparison is
// what tells the layouts apart.
RecordWords WordsOf(const uint8_t* record) {
  OrvFieldLoad io(record);
  RecordWords words;
  io.I32(0, words.size);
  io.I32(44, words.byteSize);
  io.I32(48, words.stored);
  return words;
}

// The sections of the 684-byte record, each a length and an offset from the
// start of the file: the title, the control points, the mask and the
// companion image.
struct Legacy684Sections {
  int32_t titleLength = 0, titleAt = 0;
  int32_t pointBytes = 0, pointsAt = 0;
  int32_t maskBytes = 0, maskAt = 0;
  int32_t companionBytes = 0, companionAt = 0;
};

// The eight words lie back to back from 492 to 523. The record has no entry for nested images, so
// a page of 2 or more never reaches this form.
Legacy684Sections SectionsOf684(const uint8_t* record) {
  OrvFieldLoad io(record);
  Legacy684Sections s;
  io.I32(492, s.titleLength);
  io.I32(496, s.titleAt);
  io.I32(500, s.pointBytes);
  io.I32(504, s.pointsAt);
  io.I32(508, s.maskBytes);
  io.I32(512, s.maskAt);
  io.I32(516, s.companionBytes);
  io.I32(520, s.companionAt);
  return s;
}

// A control point of the older 64-byte form as a current 76-byte record:
// its first 12 bytes as they stand, the pixel position in whole numbers.
// The record's doubles sit off their alignment, so each value is read on
// its own and assigned to its field.
OrvControlPoint FromOldControlPoint(const uint8_t* b) {
  // Zeroed first, so whatever the older form does not supply is 0 rather than left over from
  // memory.
  OrvControlPoint point{};
  OrvFieldLoad io(b);
  io.Bytes(0, OrvBytesOf(point), 12);
  // Whole numbers at 12, 16 and 20 are widened to the type of the current field; the map doubles
  // follow at 24, 32 and 40.
  for (int i = 0; i < 3; ++i) {
    int32_t pixel = 0;
    io.I32(12 + 4 * i, pixel);
    point.pixel[i] = pixel;
  }
  for (int i = 0; i < 3; ++i) {
    double map = 0;
    io.F64(24 + 8 * i, map);
    point.map[i] = map;
  }
  double weight = 0;
  io.F64(48, weight);
  point.weight = weight;
  return point;
}

// n older control points at the file's position; empty when short.
std::vector<OrvControlPoint> ReadOldControlPoints(CFile* file, int64_t count) {
  std::vector<OrvControlPoint> points;
  // Checked before allocating, so a damaged count cannot ask for memory the file could never fill.
  // The product is formed in 64 bits: a count of 2^31 - 1 times 64 would not fit in 32.
  if (count <= 0 || BytesLeft(file, Pos(file)) < static_cast<uint64_t>(count) * kOldControlPointBytes) return points;
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * kOldControlPointBytes);
  if (ReadPieces(file, bytes.data(), bytes.size(), nullptr) != bytes.size()) return points;
  for (int64_t i = 0; i < count; ++i) points.push_back(FromOldControlPoint(bytes.data() + i * kOldControlPointBytes));
  return points;
}

// A narrow text of `length` bytes at an absolute position.
std::u16string ReadNarrowText(CFile* file, int64_t at, int32_t length) {
  // The position may be negative, because a stored offset is signed and is added to the base
  // before it gets here. Such a text, like one running past the end of the file, comes back empty.
  if (length <= 0 || at < 0 || BytesLeft(file, at) < static_cast<uint64_t>(length)) return {};
  // The extra zero byte ends the text when the stored bytes carry no terminator of their own.
  std::vector<char> bytes(static_cast<size_t>(length) + 1, 0);
  SeekTo(file, at);
  file->Read(bytes.data(), static_cast<unsigned>(length));
  std::u16string text;
  QyAnsiToCString(text, bytes.data());
  return text;
}

// The fields at the head of both the older block record and the 888-byte
// legacy record (bytes 4 to 80), over the image's own values.
void SharedHeadFields(OrvFieldLoad& io, OrvImageStoredFields* f) {
  io.Bytes(4, OrvBytesOf(f->header), 40);
  io.U32(52, f->transparentColor);
  io.I32(56, f->transparent);
  io.I32(60, f->resolution);
  io.I32(64, f->tiffCompression);
  io.I32(68, f->compress);
  io.I32(72, f->jpegMode);
  io.I32(76, f->jpegQuality);
  io.U8(80, f->legacyByte);
}

// The fields the older block record gives, over the image's own values.
void OlderRecordFields(const uint8_t* r, OrvImageStoredFields* f) {
  OrvFieldLoad io(r);
  SharedHeadFields(io, f);
  // This record already holds the coordinate block in its current form, so it is copied straight
  // in; the legacy records need LegacyCoord instead.
  io.Bytes(84, OrvBytesOf(f->coord), kCoordBlockSize);
  io.F64(1288, f->rotation);
  io.I32(1296, f->waveletRatio);
}

OrvBlockEntry16 OlderEntry(const uint8_t* record, int index) {
  OrvBlockEntry16 entry;
  entry.LoadFrom(record + kOlderEntriesAt + OrvBlockEntry16::kSize * index);
  return entry;
}

// The 888-byte record's directory entry: length or count, then an offset.
struct LegacyEntry {
  int32_t length = 0;
  int64_t offset = 0;
};

// The offset becomes absolute here, so callers use SeekTo and not SeekAt, which would add the base
// twice. With a base of 1000 and a stored offset of 1384 (496 for the head + 888 for the record)
// the result is 2384, the first byte after the record. What the length means depends on the entry:
// bytes for a title, a count for nested images, the coding kind for pixels.
LegacyEntry LegacyEntryAt(const uint8_t* record, int index, int64_t base) {
  return {I32(record, kLegacyEntriesAt + 8 * index), base + I32(record, kLegacyEntriesAt + 8 * index + 4)};
}

// Takes the legacy coordinate block over into the fields.
void LegacyCoord(const uint8_t* legacy, OrvImageStoredFields* f) {
  uint8_t block[kCoordBlockSize];
  // The block starts as a copy of the current values, so anything the conversion does not write
  // keeps what the image had.
  std::memcpy(block, &f->coord, kCoordBlockSize);
  OrvCopyCoordBlock(block, legacy, nullptr);
  std::memcpy(&f->coord, block, kCoordBlockSize);
}

// The fields of the 888-byte legacy record over the image's own values.
void Legacy888Fields(const uint8_t* record, OrvImageStoredFields* f) {
  OrvFieldLoad io(record);
  SharedHeadFields(io, f);
  LegacyCoord(io.At(84), f);
}

// The fields of the 684-byte legacy record.
void Legacy684Fields(const uint8_t* record, OrvImageStoredFields* f) {
  OrvFieldLoad io(record);
  io.Bytes(4, OrvBytesOf(f->header), 40);
  io.U32(52, f->transparentColor);
  io.I32(56, f->transparent);
  io.I32(60, f->resolution);
  io.I32(64, f->tiffCompression);
  io.U8(68, f->legacyByte);
  LegacyCoord(io.At(72), f);
}

// Reads and checks the legacy head: kind 3 and, when asked, a version byte
// above 4. 0 with code 102 (short), 1002 (not a legacy image).
int ReadLegacyHead(CFile* file, bool needVersion5, int* code) {
  uint8_t head[kOrvLegacyHeaderSize];
  if (file->Read(head, kOrvLegacyHeaderSize) != static_cast<unsigned>(kOrvLegacyHeaderSize)) {
    *code = kOrvErrorShortRead;
    return 0;
  }
  int check = 0;
  // The version byte is compared as signed, so 0x80 and above count as negative: 200 reads as -56
  // and is refused when version 5 is needed.
  if (!OrvLegacyHeaderCheck(head, &check, nullptr) || I32(head, 4) != kOrvLegacyImage ||
      (needVersion5 && static_cast<int8_t>(head[32]) <= 4)) {
    *code = kOrvErrorNotProject;
    return 0;
  }
  return 1;
}

// Pixels of a coded kind held as a PNG or JPEG file image of `stored` bytes.
PackedDib* DecodeFileImage(CFile* file, int64_t stored, bool png, int* code) {
  // The length is held against the rest of the file before the buffer is allocated, and a zero
  // length is refused because there would be nothing to decode.
  if (stored <= 0 || BytesLeft(file, Pos(file)) < static_cast<uint64_t>(stored)) {
    *code = kOrvErrorMalformed;
    return nullptr;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(stored));
  if (ReadPieces(file, bytes.data(), bytes.size(), nullptr) != bytes.size()) {
    *code = kOrvErrorMalformed;
    return nullptr;
  }
  PackedDib* dib = nullptr;
  int error = 0;
  if (png) {
    PngReadResult result;
    dib = PngDecodeMemory(bytes.data(), bytes.size(), &result);
    error = result.error;
  } else {
    JpegReadResult result;
    dib = JpegDecodeMemory(bytes.data(), bytes.size(), &result);
    error = result.error;
  }
  // Decoder errors are folded into two codes: lack of memory stays as it is, and all other
  // failures are reported as malformed.
  if (!dib) *code = error == kOrvErrorNoMemory ? kOrvErrorNoMemory : kOrvErrorMalformed;
  return dib;
}

}  // namespace

// A subImage below 2 loads the picture of this block; 2 and above pick nested image subImage - 2.
// Callers must test the result and not just the code, because some refusals, such as a nested
// index that does not exist, answer 0 and leave the code at 0.
int OrvImage::LoadBlockOld(CFile* file, int subImage, int* error, QyProgress* progress) {
  OrvSetCode(error, 0);
  if (file == nullptr) return 0;
  // Offsets in the block's entries count from this position, the start of the block header, not
  // from the start of the file.
  const int64_t base = Pos(file);
  OrvBlockHeader header;
  header.InitV6(kOrvKindImage);
  int code = 0;
  const bool read = header.ReadFromV6(file, &code) != 0;
  if (!read || header.GetKind() != kOrvKindImage || header.GetVersion() <= kOldestOlderVersion) {
    // The header attempt has moved the file, and the legacy head must be read from the same first
    // byte. Its own code is dropped, since failing here only means that another layout has to be
    // tried.
    SeekTo(file, base);
    int legacy = 0;
    const int result = LoadLegacyFile(file, subImage, &legacy, progress);
    OrvSetCode(error, result ? 0 : legacy);
    return result;
  }
  uint8_t record[kOlderRecordSize];
  if (file->Read(record, kOlderRecordSize) != static_cast<unsigned>(kOlderRecordSize) ||
      WordsOf(record).size != kOlderRecordSize) {
    if (subImage >= 2) OrvSetCode(error, kOrvErrorNotProject);
    return 0;
  }
  const int64_t afterRecord = Pos(file);
  if (subImage >= 2) {
    const OrvBlockEntry16 nested = OlderEntry(record, kEntryNested);
    const int64_t table = PlaceOf(file, base, nested.offset);
    // The table must hold the whole entry, not just its first byte. With 40 bytes left there are
    // 40 / 16 = 2 full entries, so subImage 2 and 3 pass and 4 is refused, whatever the count
    // claims.
    if (subImage - 2 >= nested.count || table < 0 ||
        BytesLeft(file, table) / OrvBlockEntry16::kSize <= static_cast<uint64_t>(subImage - 2))
      return 0;
    const int64_t at = table + static_cast<int64_t>(OrvBlockEntry16::kSize) * (subImage - 2);
    // Zeroed so that a short read gives offset 0, which is refused below.
    uint8_t bytes[OrvBlockEntry16::kSize] = {};
    SeekTo(file, at);
    file->Read(bytes, OrvBlockEntry16::kSize);
    OrvBlockEntry16 entry;
    entry.LoadFrom(bytes);
    const int64_t offset = entry.offset;
    // Offset 0 would be this very block, so the outer picture would be loaded in place of a nested
    // one.
    if (offset <= 0) return 0;
    SeekAt(file, base, offset);
    // The nested block is loaded with index 0, so the recursion goes one level deep. The file is
    // put back after the outer record whatever the result.
    const int result = LoadBlockOld(file, 0, error, progress);
    SeekTo(file, afterRecord);
    return result;
  }
  OrvImageStoredFields fields;
  StoreFields(&fields);
  OlderRecordFields(record, &fields);
  TakeFields(fields);
  const OrvBlockEntry16 title = OlderEntry(record, kEntryTitle);
  OrvBlockReadStringV6(file, &title, &m_title, base, 0);
  const OrvBlockEntry16 points = OlderEntry(record, kEntryControlPoints);
  if (points.count > 0 && points.offset >= 0) {
    SeekAt(file, base, points.offset);
    // An empty list means the points could not be read; the image then keeps the ones it has.
    std::vector<OrvControlPoint> list = ReadOldControlPoints(file, points.count);
    if (!list.empty()) TakeControlPoints(std::move(list));
  }
  Recompute();
  const OrvBlockEntry16 mask = OlderEntry(record, kEntryMask);
  if (mask.count > 0 && mask.length > 0 && mask.offset >= 0) {
    SeekAt(file, base, mask.offset);
    m_mask = ReadMask(file, m_storedHeader, mask.count, mask.length);
  }
  const OrvBlockEntry16 companion = OlderEntry(record, kEntryCompanion);
  if (companion.count > 0 && companion.offset >= 0) {
    SeekAt(file, base, companion.offset);
    // The image takes the new picture, and what SetCompanionDib hands back is freed here. A failed
    // read leaves the companion as it was.
    if (PackedDib* dib = DibReadFromFile(file)) QyDibFree(SetCompanionDib(dib));
  }
  const OrvBlockEntry16 memo = OlderEntry(record, kEntryMemo);
  OrvBlockReadStringV6(file, &memo, &m_memo, base, 0);
  const OrvBlockEntry16 params = OlderEntry(record, kEntryParams);
  ReadParamsBlock16(file, &params, base);
  const OrvBlockEntry16 ids = OlderEntry(record, kEntryIdBlobs);
  ReadIdBlobsBlock16(file, &ids, base);
  const OrvBlockEntry16 named = OlderEntry(record, kEntryNamedBlobs);
  ReadNamedBlobsBlock16(file, &named, base);
  const OrvBlockEntry16 texts = OlderEntry(record, kEntryNamedTexts);
  ReadNamedTextsBlock16(file, &texts, base);
  OrvBlockEntry xml;
  OrvBlockEntryFrom16(OlderEntry(record, kEntryXmlObject), &xml);
  ReadXmlObjectBlock(file, &xml, base);
  const OrvBlockEntry16 aux = OlderEntry(record, kEntryAux);
  // The block is read only when all of it lies in the file, so m_aux is not left half overwritten.
  if (aux.count > 0 && PlaceOf(file, base, aux.offset) >= 0 && BytesLeft(file, base + aux.offset) >= kOrvImageAuxBytes) {
    SeekAt(file, base, aux.offset);
    file->Read(m_aux, kOrvImageAuxBytes);
  }

  // The count of this entry is not a number of items but the way the pixels are coded.
  const OrvBlockEntry16 pixels = OlderEntry(record, kEntryPixels);
  const int64_t stored = WordsOf(record).stored;
  const uint64_t size = PackedSizeOf(m_storedHeader);
  PackedDib* dib = nullptr;
  if (pixels.count > 0) {
    int pixelCode = 0;
    // Kinds 1 to 4 and 6 are known. Others, such as 5 or 7, skip both the seek and the read, set
    // no code, and reach FinishBlockRead with a null picture.
    const bool known = pixels.count >= 1 && pixels.count <= 6 && pixels.count != 5;
    if (known && pixels.offset < 0) pixelCode = kOrvErrorMalformed;
    else if (known) SeekAt(file, base, pixels.offset);
    if (!pixelCode) {
      switch (pixels.count) {
        case 1:
        case 6:
          // A negative stored size is raised to 0, which asks for a raw read.
          dib = ReadPackedPixels(file, size, std::max<int64_t>(stored, 0), kOrvErrorMalformed, &pixelCode, progress);
          m_compress = kOrvCompressZlib;
          break;
        case 2:
          dib = DecodeFileImage(file, stored, true, &pixelCode);
          m_compress = kOrvCompressLz77;
          break;
        case 3:
          // Kind 3 is raw by definition, so 0 is passed and the record's stored size is ignored.
          dib = ReadPackedPixels(file, size, 0, kOrvErrorMalformed, &pixelCode, progress);
          m_compress = kOrvCompressNone;
          break;
        case 4:
          dib = DecodeFileImage(file, stored, false, &pixelCode);
          m_compress = kOrvCompressJpeg;
          break;
        default:
          break;
      }
    }
    if (pixelCode) {
      OrvSetCode(error, pixelCode);
      return 0;
    }
  }
  return FinishBlockRead(dib, kFormatOlderBlock);
}

// Takes the fields and the title but no points, mask or pixels. The image's fields are replaced as
// in a full load, and the header argument is filled only on success; it may be null.
int OrvImage::ReadBlockHeaderOld(CFile* file, BITMAPINFOHEADER* header) {
  if (file == nullptr) return 0;
  const int64_t base = Pos(file);
  OrvBlockHeader blockHeader;
  blockHeader.InitV6(kOrvKindImage);
  int code = 0;
  if (!blockHeader.ReadFromV6(file, &code) || blockHeader.GetKind() != kOrvKindImage ||
      blockHeader.GetVersion() <= kOldestOlderVersion) {
    SeekTo(file, base);
    return ReadLegacyHeader(file, header);
  }
  uint8_t record[kOlderRecordSize];
  if (file->Read(record, kOlderRecordSize) != static_cast<unsigned>(kOlderRecordSize) ||
      WordsOf(record).size != kOlderRecordSize) {
    return 0;
  }
  OrvImageStoredFields fields;
  StoreFields(&fields);
  OlderRecordFields(record, &fields);
  TakeFields(fields);
  const OrvBlockEntry16 title = OlderEntry(record, kEntryTitle);
  OrvBlockReadStringV6(file, &title, &m_title, base, 0);
  Recompute();
  SetDataVersion(kFormatOlderBlock);
  if (header) *header = m_storedHeader;
  return 1;
}

// Pages are numbered as in LoadBlockOld: below 2 the picture itself, from 2 on the nested ones.
int OrvImage::LoadLegacyFile(CFile* file, int page, int* status, QyProgress* progress) {
  OrvSetCode(status, 0);
  if (file == nullptr) return 0;
  const int64_t base = Pos(file);
  int code = 0;
  uint8_t record[kLegacyRecordSize];
  bool good = ReadLegacyHead(file, true, &code) != 0;
  if (good) {
    good = file->Read(record, kLegacyRecordSize) == static_cast<unsigned>(kLegacyRecordSize) &&
           WordsOf(record).size == kLegacyRecordSize;
  }
  if (!good) {
    // This code stands only when a nested page was asked for, since LoadLegacyV4 resets the status
    // and reports its own outcome.
    OrvSetCode(status, kOrvErrorNotProject);
    if (page >= 2) return 0;
    SeekTo(file, base);
    return LoadLegacyV4(file, status, progress);
  }
  const int64_t afterRecord = Pos(file);
  if (page >= 2) {
    const LegacyEntry nested = LegacyEntryAt(record, kEntryNested, base);
    // The nested entry's length is a count, and its table holds 4-byte offsets. With 10 bytes left
    // there are 10 / 4 = 2 whole offsets, so page 3 passes and page 4 does not.
    if (page - 2 >= nested.length || nested.offset < 0 || BytesLeft(file, nested.offset) / 4 <= static_cast<uint64_t>(page - 2))
      return 0;
    const int64_t at = nested.offset + 4ll * (page - 2);
    uint8_t offset[4];
    SeekTo(file, at);
    file->Read(offset, 4);
    // The offset in the table counts from the base as well. ReadBlock is called there with index 0
    // rather than this loader.
    SeekAt(file, base, I32(offset, 0));
    const int result = ReadBlock(file, 0, status, progress);
    SeekTo(file, afterRecord);
    return result;
  }
  OrvImageStoredFields fields;
  StoreFields(&fields);
  Legacy888Fields(record, &fields);
  fields.jpegMode = 0;  // this form's mode is not taken
  TakeFields(fields);

  const int32_t byteSize = WordsOf(record).byteSize;
  const int32_t stored = WordsOf(record).stored;
  const int32_t kind = LegacyEntryAt(record, kEntryPixels, base).length;
  PackedDib* dib = nullptr;
  // A picture's own size from its stored header; the record's byte size
  // must name the same block.
  auto pictureSize = [&]() -> uint64_t {
    const uint64_t size = PackedSizeOf(m_storedHeader);
    return byteSize > 0 && static_cast<uint64_t>(byteSize) == size ? size : 0;
  };
  // Kind 0 has no pixel offset: the block follows the record directly. A byte size of 0 is allowed
  // and means an image without a picture, whose other parts are still loaded.
  if (kind == 0) {
    if (byteSize < 0) {
      OrvSetCode(status, kOrvErrorMalformed);
      return 0;
    }
    if (byteSize > 0) {
      int pixelCode = 0;
      SeekTo(file, afterRecord);
      dib = ReadPackedPixels(file, pictureSize(), std::max(stored, 0), kOrvErrorMalformed, &pixelCode, progress);
      if (!dib) {
        OrvSetCode(status, pixelCode);
        return 0;
      }
    }
    m_compress = kOrvCompressLz77;
  }
  const LegacyEntry title = LegacyEntryAt(record, kEntryTitle, base);
  if (title.length > 0) m_title = ReadNarrowText(file, title.offset, title.length);
  const LegacyEntry points = LegacyEntryAt(record, kEntryControlPoints, base);
  if (points.length > 0) {
    SeekTo(file, points.offset);
    // The length is in bytes here, while the older block's entry gives a count. 200 bytes make 200
    // / 64 = 3 points, and the remainder is ignored.
    std::vector<OrvControlPoint> list = ReadOldControlPoints(file, points.length / kOldControlPointBytes);
    if (!list.empty()) TakeControlPoints(std::move(list));
  }
  Recompute();
  const LegacyEntry mask = LegacyEntryAt(record, kEntryMask, base);
  if (mask.length > 0) {
    SeekTo(file, mask.offset);
    // The entry has no separate stored size, so a count of 1 is passed to have the mask read raw
    // at the size of the header.
    m_mask = ReadMask(file, m_storedHeader, 1, 0);
  }
  const LegacyEntry companion = LegacyEntryAt(record, kEntryCompanion, base);
  if (companion.length > 0) {
    SeekTo(file, companion.offset);
    if (PackedDib* picture = DibReadFromFile(file)) QyDibFree(SetCompanionDib(picture));
  }
  const LegacyEntry memo = LegacyEntryAt(record, kEntryMemo, base);
  if (memo.length > 0) SetMemo(ReadNarrowText(file, memo.offset, memo.length));
  const LegacyEntry aux = LegacyEntryAt(record, kEntryAux, base);
  if (aux.length > 0 && BytesLeft(file, aux.offset) >= kOrvImageAuxBytes) {
    SeekTo(file, aux.offset);
    file->Read(m_aux, kOrvImageAuxBytes);
  }
  // Kind 0 was handled above, before the other parts. A kind outside 0 to 4 reads nothing and
  // finishes with a null picture.
  if (kind >= 1 && kind <= 4) {
    int pixelCode = 0;
    SeekTo(file, LegacyEntryAt(record, kEntryPixels, base).offset);
    switch (kind) {
      case 1:
        dib = ReadPackedPixels(file, pictureSize(), std::max(stored, 0), kOrvErrorMalformed, &pixelCode, progress);
        m_compress = kOrvCompressZlib;
        break;
      case 2:
        dib = DecodeFileImage(file, stored, true, &pixelCode);
        m_compress = kOrvCompressLz77;
        break;
      case 3:
        dib = ReadPackedPixels(file, pictureSize(), 0, kOrvErrorMalformed, &pixelCode, progress);
        m_compress = kOrvCompressNone;
        break;
      case 4:
        dib = DecodeFileImage(file, stored, false, &pixelCode);
        m_compress = kOrvCompressJpeg;
        break;
    }
    if (!dib) {
      // Keeps a failed read from being reported with code 0.
      OrvSetCode(status, pixelCode ? pixelCode : kOrvErrorMalformed);
      return 0;
    }
  }
  return FinishBlockRead(dib, kFormatLegacy);
}

// Last in the chain of layouts, so the head is accepted with any version byte and the codes set
// here are final.
int OrvImage::LoadLegacyV4(CFile* file, int* status, QyProgress* progress) {
  OrvSetCode(status, 0);
  if (file == nullptr) return 0;
  int code = 0;
  if (!ReadLegacyHead(file, false, &code)) {
    OrvSetCode(status, code);
    return 0;
  }
  uint8_t record[kLegacyV4RecordSize];
  if (file->Read(record, kLegacyV4RecordSize) != static_cast<unsigned>(kLegacyV4RecordSize)) {
    OrvSetCode(status, kOrvErrorShortRead);
    return 0;
  }
  if (WordsOf(record).size != kLegacyV4RecordSize) {
    OrvSetCode(status, kOrvErrorMalformed);
    return 0;
  }
  const int64_t afterRecord = Pos(file);
  OrvImageStoredFields fields;
  StoreFields(&fields);
  Legacy684Fields(record, &fields);
  TakeFields(fields);
  // The offsets of this form count from the start of the file.
  const Legacy684Sections sections = SectionsOf684(record);
  if (sections.titleLength > 0) m_title = ReadNarrowText(file, sections.titleAt, sections.titleLength);
  if (sections.pointBytes > 0) {
    // Points of this form are already current 76-byte records and are read straight into the list
    // without conversion. 200 bytes give 2 points.
    const int64_t count = sections.pointBytes / static_cast<int64_t>(sizeof(OrvControlPoint));
    const int64_t at = sections.pointsAt;
    if (count > 0 && BytesLeft(file, at) >= static_cast<uint64_t>(count) * sizeof(OrvControlPoint)) {
      std::vector<OrvControlPoint> list(static_cast<size_t>(count));
      SeekTo(file, at);
      ReadPieces(file, reinterpret_cast<uint8_t*>(list.data()), count * sizeof(OrvControlPoint), nullptr);
      TakeControlPoints(std::move(list));
    }
  }
  Recompute();
  // Reading the title and points has moved the file, and the pixels of this form directly follow
  // the record.
  SeekTo(file, afterRecord);
  const int32_t byteSize = WordsOf(record).byteSize;
  // Without pixels this form answers 0 with status 0, while the 888-byte form goes on to
  // FinishBlockRead.
  if (byteSize == 0) return 0;
  if (byteSize < 0) {
    OrvSetCode(status, kOrvErrorMalformed);
    return 0;
  }
  const uint64_t size = PackedSizeOf(m_storedHeader);
  int pixelCode = 0;
  PackedDib* dib = ReadPackedPixels(file, static_cast<uint64_t>(byteSize) == size ? size : 0,
                                    std::max(WordsOf(record).stored, 0), kOrvErrorMalformed, &pixelCode, progress);
  if (!dib) {
    OrvSetCode(status, pixelCode);
    return 0;
  }
  m_compress = kOrvCompressLz77;
  // The mask and companion wait until the pixels have been read, so a failed picture leaves those
  // two as they were. The fields, title and points have been replaced by then.
  if (sections.maskBytes > 0) {
    SeekTo(file, sections.maskAt);
    m_mask = ReadMask(file, m_storedHeader, 1, 0);
  }
  if (sections.companionBytes > 0) {
    SeekTo(file, sections.companionAt);
    if (PackedDib* companion = DibReadFromFile(file)) QyDibFree(SetCompanionDib(companion));
  }
  return FinishBlockRead(dib, kFormatLegacyV4);
}

int OrvImage::ReadLegacyHeader(CFile* file, BITMAPINFOHEADER* header) {
  if (file == nullptr) return 0;
  const int64_t base = Pos(file);
  int code = 0;
  OrvImageStoredFields fields;
  // Copied once for both attempts; only one of them gets as far as writing record fields into it.
  StoreFields(&fields);
  uint8_t record[kLegacyRecordSize];
  // The order matters: each test needs the bytes read by the one before, and the first failure
  // drops through to the 684-byte form.
  if (ReadLegacyHead(file, true, &code) &&
      file->Read(record, kLegacyRecordSize) == static_cast<unsigned>(kLegacyRecordSize) &&
      WordsOf(record).size == kLegacyRecordSize) {
    Legacy888Fields(record, &fields);
    TakeFields(fields);
    if (header) *header = m_storedHeader;
    const LegacyEntry title = LegacyEntryAt(record, kEntryTitle, 0);
    m_title = ReadNarrowText(file, title.offset, title.length);
    Recompute();
    SetDataVersion(kFormatLegacy);
    return 1;
  }
  SeekTo(file, base);
  // The 888-byte buffer is reused, being large enough for the 684 bytes read here.
  if (!ReadLegacyHead(file, false, &code) ||
      file->Read(record, kLegacyV4RecordSize) != static_cast<unsigned>(kLegacyV4RecordSize) ||
      WordsOf(record).size != kLegacyV4RecordSize) {
    return 0;
  }
  Legacy684Fields(record, &fields);
  TakeFields(fields);
  if (header) *header = m_storedHeader;
  const Legacy684Sections sections = SectionsOf684(record);
  if (sections.titleLength > 0) m_title = ReadNarrowText(file, sections.titleAt, sections.titleLength);
  Recompute();
  SetDataVersion(kFormatLegacyV4);
  return 1;
}

// Counts the nested images only, not the main picture: an answer of 3 means pages 2, 3 and 4 can
// be asked for. The count is taken as stored, so LoadLegacyFile still checks each page against the
// file. Files of the 684-byte form give 0.
int ImageLegacyPageCount(CFile* file) {
  if (file == nullptr) return 0;
  int code = 0;
  uint8_t record[kLegacyRecordSize];
  if (!ReadLegacyHead(file, true, &code) ||
      file->Read(record, kLegacyRecordSize) != static_cast<unsigned>(kLegacyRecordSize) ||
      WordsOf(record).size != kLegacyRecordSize) {
    return 0;
  }
  return std::max(I32(record, kLegacyEntriesAt + 8 * kEntryNested), 0);
}

// Once the block header is accepted, a bad record answers 0 without trying the legacy form; only a
// refused header leads there. The file position is not restored.
int ImageBlockPageCountOld(CFile* file) {
  if (file == nullptr) return 0;
  const int64_t base = Pos(file);
  OrvBlockHeader header;
  header.InitV6(kOrvKindImage);
  int code = 0;
  if (header.ReadFromV6(file, &code) && header.GetKind() == kOrvKindImage &&
      header.GetVersion() > kOldestOlderVersion) {
    uint8_t record[kOlderRecordSize];
    if (file->Read(record, kOlderRecordSize) != static_cast<unsigned>(kOlderRecordSize) ||
        WordsOf(record).size != kOlderRecordSize) {
      return 0;
    }
    return std::max(OlderEntry(record, kEntryNested).count, 0);
  }
  SeekTo(file, base);
  return ImageLegacyPageCount(file);
}
