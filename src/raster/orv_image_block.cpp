// The image's block form: block header of kind 4 (version 1792), the
// 1692-byte image record with its 32-entry directory, the entries' data and
// the pixels stored raw, as JPEG, two-level coded or deflated.
#include "raster/orv_image_block.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/orv_block_header.h"
#include "core/orv_block_io.h"
#include "core/orv_error_codes.h"
#include "core/orv_field_io.h"
#include "core/orv_read_edge.h"
#include "foundation/qy_file.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_temp_file.h"
#include "foundation/qy_trace.h"
#include "foundation/qy_zlib_stream.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"
#include "platform/plat_fs.h"
#include "raster/orv_image.h"
#include "raster/orv_image_block_io.h"
#include "raster/orv_image_bmp.h"
#include "raster/orv_image_fields.h"
#include "raster/orv_image_jpeg.h"
#include "raster/qy_rle1.h"
#include "raster/qy_wic.h"

using namespace orv_image_block;

namespace {

// Bytes of the record on disk. The same number is stored in its first field, and ReadRecord
// refuses a record where the two differ.
constexpr int32_t kRecordSize = 1692;
constexpr int32_t kOldestCurrentVersion = 1791;  // versions above it are this layout
constexpr int kEntries = 32;
// The directory fills the rest of the record: 924 + 32 entries * 24 bytes = 1692, which the
// static_assert below checks.
constexpr int kEntriesAt = 924;
constexpr int kControlPointBytes = 76;


// Storage kinds of the pixel entry (its count).
enum StorageKind : int32_t {
  // Written when there is no picture. The reader looks for pixels when the count is above 0, so it
  // skips this one.
  kKindNone = -1,
  kKindJpeg = 1,
  kKindRaw = 2,
  // For this kind and kKindDeflated a stored size of 0 means that the pixels follow raw after all.
  kKindCoded = 5,
  kKindDeflated = 6,
  kKindHdPhoto = 7,
};

struct ImageRecord {
  // Of the two sizes below, rawSize is that of the whole unpacked DIB and storedSize that of its
  // JPEG, HD Photo or packed bytes. The latter stays 0 when the pixels are written raw.
  int32_t size = kRecordSize;
  OrvImageStoredFields f;
  int64_t rawSize = 0;
  int64_t storedSize = 0;
  OrvBlockEntry entry[kEntries];
};

// The one description of the record's bytes, for both directions.
template <class IO, class R>
void RecordLayout(IO& io, R& r) {
  // The numbers are byte offsets in the file, and each field has to start where the previous one
  // ends: the 40 header bytes at 4 end at 44, and two 64-bit sizes lead to 60. WriteRecord and
  // ReadRecord both run through here, so a changed offset changes both directions together and
  // makes existing files unreadable.
  io.I32(0, r.size);
  io.Bytes(4, OrvBytesOf(r.f.header), 40);
  io.I64(44, r.rawSize);
  io.I64(52, r.storedSize);
  io.U32(60, r.f.transparentColor);
  io.I32(64, r.f.transparent);
  io.I32(68, r.f.resolution);
  io.I32(72, r.f.tiffCompression);
  io.I32(76, r.f.compress);
  io.I32(80, r.f.jpegMode);
  io.I32(84, r.f.jpegQuality);
  io.U8(88, r.f.legacyByte);
  io.U8(89, r.f.cmyk);
  io.U8(90, r.f.bigTiff);
  io.Zeros(91, 1);
  io.Bytes(92, OrvBytesOf(r.f.coord), kCoordBlockSize);
  io.F64(784, r.f.rotation);
  io.I32(792, r.f.waveletRatio);
  io.I32(796, r.f.deepSampleMode);
  io.Zeros(800, 124);
  for (int i = 0; i < kEntries; ++i) io.Nested(kEntriesAt + OrvBlockEntry::kSize * i, r.entry[i]);
}
static_assert(kEntriesAt + OrvBlockEntry::kSize * kEntries == kRecordSize, "the record ends with its directory");

void WriteRecord(CFile* file, const ImageRecord& record) {
  // Starts zeroed, so a byte the layout does not set is written as 0 and not as stack contents.
  uint8_t bytes[kRecordSize] = {};
  OrvFieldStore store(bytes);
  RecordLayout(store, record);
  file->Write(bytes, kRecordSize);
}

// Reads the record; false when it is short or not of this layout's size.
bool ReadRecord(CFile* file, ImageRecord* record) {
  uint8_t bytes[kRecordSize];
  if (file->Read(bytes, kRecordSize) != static_cast<unsigned>(kRecordSize)) return false;
  OrvFieldLoad load(bytes);
  RecordLayout(load, *record);
  return record->size == kRecordSize;
}

// Grey means that blue, green and red agree in each used entry. The fourth byte is not looked at.
bool AllGrey(const PackedDib* dib) {
  const uint8_t* table = QyDibColorTable(dib);
  for (uint32_t i = 0; i < dib->biClrUsed; ++i) {
    if (table[4 * i] != table[4 * i + 1] || table[4 * i] != table[4 * i + 2]) return false;
  }
  return true;
}

// Picks the storage kind from the depth and the requested compression. The explicit requests come
// first. A request that does not fit the depth, such as JPEG at 32 bits, falls through to the size
// test: up to 1024 bytes the picture is stored raw, above that by default, which is coded for 1
// bit and deflated for the rest. A 24-bit picture of 10 by 10 has 32-byte rows and takes 40 + 320
// = 360 bytes, so without a matching request it is stored raw.
int32_t ChooseKind(const PackedDib* dib, int compress) {
  const int bits = dib->biBitCount;
  const int32_t byDefault = bits == 1 ? kKindCoded : kKindDeflated;
  int32_t kind = byDefault;
  if (compress == kOrvCompressNone) kind = kKindRaw;
  else if (compress == kOrvCompressZppk) kind = byDefault;
  else if (bits == 24 && compress == kOrvCompressJpeg) kind = kKindJpeg;
  else if (bits == 24 && compress == kOrvCompressHdPhoto) kind = kKindHdPhoto;
  else if (bits == 8 && compress == kOrvCompressJpeg) kind = AllGrey(dib) ? kKindJpeg : kKindDeflated;
  else if (DibTotalSize(dib) <= 1024) kind = kKindRaw;
  // From 2 GB on, JPEG and HD Photo give way to the default kind, which is written to the file as
  // a stream and not built in memory first.
  if (kind != kKindRaw && DibTotalSize(dib) >= 0x80000000ull) kind = byDefault;
  return kind;
}

// The table of nested images, one entry each: the offset of nested image
// `index`.
bool NestedOffset(CFile* file, const OrvBlockEntry& entry, int64_t base, int index, int64_t* offset) {
  constexpr int kRecord = OrvBlockEntry::kSize;
  const int64_t table = PlaceOf(file, base, entry.offset);
  // Dividing the bytes left by the entry size counts the whole entries the file can hold, without
  // a product that could overflow. With 60 bytes left and 24 per entry there are 2, so index 2 is
  // refused.
  if (table < 0 || index < 0 || BytesLeft(file, table) / kRecord <= static_cast<uint64_t>(index)) return false;
  const int64_t at = table + static_cast<int64_t>(index) * kRecord;
  uint8_t bytes[kRecord];
  SeekTo(file, at);
  if (file->Read(bytes, kRecord) != kRecord) return false;
  OrvBlockEntry nested;
  nested.LoadFrom(bytes);
  *offset = nested.offset;
  return true;
}

}  // namespace

std::u16string CompressNameFromCode(int code) {
  switch (code) {
    case kOrvCompressLz77: return u"LZ77";
    case kOrvCompressJpeg: return u"JPEG";
    case kOrvCompressNone: return u"NONE";
    case kOrvCompressCcittG4: return u"CCITTG4";
    case kOrvCompressZlib: return u"ZLIB";
    case kOrvCompressZppk: return u"ZPPK";
    default: return {};
  }
}

int CompressCodeFromName(const std::u16string& name) {
  // LZ77 is missing from the list because it is what an unmatched name gives anyway. HD Photo has
  // no name above, so its code cannot be reached through this function.
  for (int code : {kOrvCompressJpeg, kOrvCompressNone, kOrvCompressCcittG4, kOrvCompressZlib, kOrvCompressZppk}) {
    if (plat::EqualIgnoreCase(name, CompressNameFromCode(code))) return code;
  }
  return kOrvCompressLz77;
}

// The counterpart of TakeFields. A new stored setting has to be added to both and to RecordLayout,
// or it is lost on the way through a file.
void OrvImage::StoreFields(OrvImageStoredFields* f) const {
  GetHeader(&f->header);
  f->transparentColor = m_transparentColor;
  f->transparent = m_transparent;
  f->resolution = m_resolution;
  f->tiffCompression = m_tiffCompression;
  f->compress = m_compress;
  f->jpegMode = m_jpegMode;
  f->jpegQuality = m_jpegQuality;
  f->legacyByte = m_legacyByte;
  f->cmyk = static_cast<uint8_t>(m_cmyk);
  f->bigTiff = static_cast<uint8_t>(m_bigTiff);
  f->coord = GetBlock();
  f->rotation = m_rotation;
  f->waveletRatio = m_waveletRatio;
  f->deepSampleMode = m_deepSampleMode;
}

void OrvImage::TakeFields(const OrvImageStoredFields& f) {
  // The header goes to m_storedHeader and not into the picture. ReadBlockFrom later computes the
  // expected pixel and mask sizes from it, so the fields must be taken before either is read.
  m_storedHeader = f.header;
  m_transparentColor = f.transparentColor;
  m_transparent = f.transparent;
  m_resolution = f.resolution;
  m_tiffCompression = f.tiffCompression;
  m_compress = f.compress;
  m_jpegMode = f.jpegMode;
  m_jpegQuality = f.jpegQuality;
  m_legacyByte = f.legacyByte;
  m_cmyk = f.cmyk;
  m_bigTiff = f.bigTiff;
  SetBlock(f.coord);
  m_rotation = f.rotation;
  m_waveletRatio = f.waveletRatio;
  m_deepSampleMode = f.deepSampleMode;
}

// Keeps at least four points: a list of 2 is padded with two default points and counted as 4,
// while a list of 9 stays as it is.
void OrvImage::TakeControlPoints(std::vector<OrvControlPoint> points) {
  const int count = static_cast<int>(points.size());
  if (points.size() < 4) points.resize(4);
  m_points = std::move(points);
  m_pointCount = std::max(count, 4);
}

// Takes ownership of dib and frees the picture held before. A null dib leaves the image without a
// picture and gives 0, even though its fields were read. A formatNumber of 0 leaves the data
// version alone.
int OrvImage::FinishBlockRead(PackedDib* dib, int formatNumber) {
  QyDibFree(m_dib);
  m_dib = dib;
  Refresh(0, 1);
  if (formatNumber) SetDataVersion(formatNumber);
  SetModified(0);
  return m_dib ? 1 : 0;
}

int OrvImage::LoadBinary(CFile* file, int* error, QyProgress* progress) { return ReadBlock(file, 0, error, progress); }

// Writes the block at the file's current position: header, a provisional record, the data of each
// entry, the pixels, and then the record again. Offsets in the directory count from base, the
// start of the header, so the block can sit anywhere inside a larger file.
int OrvImage::SaveBinary(CFile* file, int* error, QyProgress* progress) {
  OrvSetCode(error, 0);
  if (file == nullptr) {
    OrvSetCode(error, kOrvErrorWriteException);
    return 0;
  }
  QyFile::ThrowException throwing(1);
  return OrvWriteEdge(error, kOrvErrorWriteException, [&]() -> int {
    const int64_t base = Pos(file);
    OrvBlockHeader header(kOrvKindImage);
    if (!header.WriteTo(file)) throw CFileException(CFileException::genericException, 0);
    ImageRecord record;
    StoreFields(&record.f);
    record.rawSize = static_cast<int64_t>(GetDibByteSize());
    const int64_t recordAt = Pos(file);
    // This first copy reserves the 1692 bytes. Its directory is still incomplete, as offsets and
    // lengths become known while the data behind it is written.
    WriteRecord(file, record);
    OrvBlockEntry* e = record.entry;

    OrvBlockWriteString(file, &e[kEntryTitle], &m_title, base, 0);
    OrvBlockWriteArray(file, &e[kEntryControlPoints], m_points.data(), kControlPointBytes, m_pointCount, base, 0);
    if (!m_mask.empty()) {
      const int64_t raw = static_cast<int64_t>(m_mask.size());
      std::vector<uint8_t> packed;
      int64_t packedSize = 0;
      if (raw < 0x40000000) {
        // Twice the raw size plus 256 leaves room for input that grows when deflated. Masks of 1
        // GB and more skip packing and are stored raw.
        packed.resize(static_cast<size_t>(raw) * 2 + 256);
        packedSize = QyDeflateBytes(packed.data(), m_mask.data(), raw, nullptr);
      }
      // The reader has no flag for packing and compares length with count. A mask of 1000 bytes
      // packed to 300 is stored with count 1000 and length 300. If packing gave 1010 bytes, the
      // raw mask is written and both are 1000.
      const bool usePacked = packedSize > 0 && packedSize < raw;
      e[kEntryMask].count = static_cast<int32_t>(raw);
      e[kEntryMask].offset = Pos(file) - base;
      e[kEntryMask].length = usePacked ? packedSize : raw;
      WritePieces(file, usePacked ? packed.data() : m_mask.data(), static_cast<uint64_t>(e[kEntryMask].length),
                  nullptr);
    }
    if (m_companion) {
      const int64_t at = Pos(file);
      DibWriteToFile(file, m_companion);
      // The count serves as a presence mark: the reader looks for a companion when it is above 0.
      e[kEntryCompanion].count = 1;
      e[kEntryCompanion].offset = at - base;
      e[kEntryCompanion].length = Pos(file) - at;
    }
    OrvBlockWriteString(file, &e[kEntryMemo], &m_memo, base, 0);
    WriteParamsBlock(file, &e[kEntryParams], base);
    WriteXmlObjectBlock(file, &e[kEntryXmlObject], base);
    OrvBlockWriteArray(file, &e[kEntryAux], m_aux, kOrvImageAuxBytes, 1, base, 0);
    e[kEntryAux].count = 1;
    WriteIdBlobsBlock(file, &e[kEntryIdBlobs], base);
    WriteNamedBlobsBlock(file, &e[kEntryNamedBlobs], base);
    WriteNamedTextsBlock(file, &e[kEntryNamedTexts], base);

    OrvBlockEntry& pixels = e[kEntryPixels];
    if (m_dib) {
      const auto* block = reinterpret_cast<const uint8_t*>(m_dib);
      const uint64_t raw = GetDibByteSize();
      int32_t kind = ChooseKind(m_dib, m_compress);
      const int64_t at = Pos(file);
      pixels.offset = at - base;
      if (kind == kKindJpeg) {
        const std::vector<uint8_t> jpeg = JpegEncodeMemory(m_dib, m_jpegQuality, m_resolution, m_jpegMode & 3);
        // An encoder that returns nothing changes the kind to raw, and the test after this chain
        // then writes the plain block.
        if (jpeg.empty()) {
          kind = kKindRaw;
        } else {
          WritePieces(file, jpeg.data(), jpeg.size(), nullptr);
          // The reader needs this size to know how many bytes to hand to the decoder, and rejects
          // a JPEG or HD Photo picture where it is 0.
          record.storedSize = static_cast<int64_t>(jpeg.size());
        }
      } else if (kind == kKindHdPhoto) {
        // HD Photo bytes through the imaging component at the JPEG quality;
        // an encoder failure stores the picture raw.
        QyWIC wic;
        std::vector<uint8_t> stream;
        int wicCode = 0;
        if (!wic.SaveDibToStream(m_dib, &stream, QyWicCodec::kHdp, m_jpegQuality / 100.0, &wicCode) || stream.empty()) {
          kind = kKindRaw;
        } else {
          WritePieces(file, stream.data(), stream.size(), nullptr);
          record.storedSize = static_cast<int64_t>(stream.size());
        }
      } else if (kind == kKindCoded || kind == kKindDeflated) {
        // Both packers write straight into the file, so their size is known when the bytes are
        // already there.
        const int64_t packed = kind == kKindCoded ? QyRle1WriteDib(m_dib, file, progress, nullptr)
                                                  : DeflateToFile(file, block, static_cast<int64_t>(raw), progress);
        // A result of 0, which DeflateToFile gives when compression fails, takes the same path as
        // packed data that did not shrink.
        if (packed > 0 && static_cast<uint64_t>(packed) < raw) {
          record.storedSize = packed;
        } else {
          // Not smaller: the raw block replaces what was written, under the
          // same kind with a stored size of 0.
          SeekTo(file, at);
          WritePieces(file, block, raw, progress);
        }
      }
      if (kind == kKindRaw) WritePieces(file, block, raw, progress);
      // Set after the fallbacks, so that the directory names the form really written and not the
      // one first chosen.
      pixels.count = kind;
      pixels.length = Pos(file) - at;
    } else {
      pixels.count = kKindNone;
    }
    const int64_t end = Pos(file);
    // With the directory and storedSize complete, the record is written over its provisional copy.
    // The position then returns to the end of the block, so the caller can append behind it.
    SeekTo(file, recordAt);
    WriteRecord(file, record);
    SeekTo(file, end);
    SetModified(0);
    return 1;
  });
}

// The outer shell of block reading: it clears the code and runs ReadBlockFrom inside OrvReadEdge.
// Nested images call ReadBlockFrom directly and so stay inside the same edge. A null file gives 0
// with the code left at 0.
int OrvImage::ReadBlock(CFile* file, int page, int* error, QyProgress* progress) {
  OrvSetCode(error, 0);
  if (file == nullptr) return 0;
  return OrvReadEdge(error, [&]() -> int {
    return ReadBlockFrom(file, page, error, progress);
  });
}

// Pages 0 and 1 both mean the block's own image. Page 2 is the first nested image, at index 0 of
// the table, and page 3 is index 1.
int OrvImage::ReadBlockFrom(CFile* file, int page, int* error, QyProgress* progress) {
  const int64_t base = Pos(file);
  OrvBlockHeader header;
  int headerCode = 0;
  if (!header.ReadFrom(file, &headerCode) || header.GetKind() != kOrvKindImage ||
      header.GetVersion() <= kOldestCurrentVersion) {
    // The old loader has to see the block from its first byte, so the header read above is undone.
    SeekTo(file, base);
    int oldCode = 0;
    const int result = LoadBlockOld(file, page, &oldCode, progress);
    OrvSetCode(error, oldCode);
    return result;
  }
  ImageRecord record;
  if (!ReadRecord(file, &record)) {
    OrvSetCode(error, kOrvErrorNotProject);
    return 0;
  }
  const int64_t afterRecord = Pos(file);
  const OrvBlockEntry* e = record.entry;
  if (page >= 2) {
    int64_t offset = 0;
    // An offset of 0 would name this very block, so a nested image must lie behind base.
    if (page - 2 >= e[kEntryNested].count || !NestedOffset(file, e[kEntryNested], base, page - 2, &offset) ||
        offset <= 0) {
      SeekTo(file, afterRecord);
      return 0;
    }
    SeekAt(file, base, offset);
    // The nested block is read as page 0, so its own table of nested images is not followed. Its
    // offset counts from the outer base, while the offsets inside it count from its own start.
    const int result = ReadBlockFrom(file, 0, error, progress);
    SeekTo(file, afterRecord);
    return result;
  }
  TakeFields(record.f);
  OrvBlockReadString(file, &e[kEntryTitle], &m_title, base, 0);
  const int32_t points = e[kEntryControlPoints].count;
  if (points > 0) {
    const int64_t at = PlaceOf(file, base, e[kEntryControlPoints].offset);
    // The count comes from the file, so it is checked against the bytes left before the list is
    // allocated: 100 points need 7600 bytes. If they do not fit or the read is short, the current
    // points stay.
    if (at >= 0 &&
        BytesLeft(file, at) >= static_cast<uint64_t>(points) * kControlPointBytes) {
      std::vector<OrvControlPoint> list(static_cast<size_t>(points));
      SeekTo(file, at);
      const unsigned bytes = static_cast<unsigned>(points) * kControlPointBytes;
      if (ReadPieces(file, reinterpret_cast<uint8_t*>(list.data()), bytes, nullptr) == bytes)
        TakeControlPoints(std::move(list));
    }
  }
  // Follows the fields and the control points, so that it works from the values just loaded.
  Recompute();
  if (e[kEntryMask].count > 0 && e[kEntryMask].length > 0 && e[kEntryMask].offset >= 0) {
    SeekAt(file, base, e[kEntryMask].offset);
    // Reading the mask needs the picture's dimensions, which TakeFields has put into
    // m_storedHeader.
    m_mask = ReadMask(file, m_storedHeader, e[kEntryMask].count, e[kEntryMask].length);
  }
  if (e[kEntryCompanion].count > 0 && e[kEntryCompanion].offset >= 0) {
    SeekAt(file, base, e[kEntryCompanion].offset);
    // SetCompanionDib hands back the block it replaces, which is freed here. If no companion can
    // be read, the current one stays.
    if (PackedDib* companion = DibReadFromFile(file)) QyDibFree(SetCompanionDib(companion));
  }
  OrvBlockReadString(file, &e[kEntryMemo], &m_memo, base, 0);
  if (e[kEntryParams].count > 0) ReadParamsBlock(file, &e[kEntryParams], base);
  ReadXmlObjectBlock(file, &e[kEntryXmlObject], base);
  if (e[kEntryAux].count > 0) OrvBlockReadArray(file, &e[kEntryAux], m_aux, kOrvImageAuxBytes, 1, base, 0);
  ReadIdBlobsBlock(file, &e[kEntryIdBlobs], base);
  ReadNamedBlobsBlock(file, &e[kEntryNamedBlobs], base);
  ReadNamedTextsBlock(file, &e[kEntryNamedTexts], base);

  const OrvBlockEntry& pixels = e[kEntryPixels];
  PackedDib* dib = nullptr;
  if (pixels.count > 0) {
    SeekAt(file, base, pixels.offset);
    // The size the unpacked picture must have, worked out from the record's header. 0 marks a
    // header that describes no acceptable picture.
    const uint64_t size = PackedSizeOf(m_storedHeader);
    int code = 0;
    const bool known = pixels.count == kKindRaw || pixels.count == kKindJpeg || pixels.count == kKindHdPhoto ||
                       pixels.count == kKindCoded || pixels.count == kKindDeflated;
    // A kind outside the list is not an error here: it reaches the default case, dib stays null,
    // and the block ends up read without a picture.
    if (known && (size == 0 || pixels.offset < 0)) {
      OrvSetCode(error, kOrvErrorMalformed);
      return 0;
    }
    // The stored bytes of a coded picture, bounded by what the file holds.
    auto readStored = [&](std::vector<uint8_t>* bytes) {
      const int64_t stored = record.storedSize;
      // Checked before the buffer is resized, so a stored size larger than the rest of the file
      // does not lead to an allocation.
      if (stored <= 0 || static_cast<uint64_t>(stored) > BytesLeft(file, Pos(file))) return false;
      bytes->resize(static_cast<size_t>(stored));
      return ReadPieces(file, bytes->data(), bytes->size(), nullptr) == bytes->size();
    };
    switch (pixels.count) {
      case kKindRaw:
        dib = ReadPackedPixels(file, size, 0, kOrvErrorShortRead, &code, progress);
        // Each case replaces the compression setting from the record with one that matches how the
        // pixels were really stored.
        m_compress = kOrvCompressNone;
        break;
      case kKindJpeg: {
        std::vector<uint8_t> bytes;
        if (!readStored(&bytes)) {
          code = kOrvErrorMalformed;
          break;
        }
        JpegReadResult jpeg;
        dib = JpegDecodeMemory(bytes.data(), bytes.size(), &jpeg);
        // Lack of memory is kept apart from bad data, so the caller can tell a damaged file from a
        // picture too large for the machine.
        if (!dib) code = jpeg.error == kOrvErrorNoMemory ? kOrvErrorNoMemory : kOrvErrorMalformed;
        m_compress = kOrvCompressJpeg;
        break;
      }
      case kKindHdPhoto: {
        std::vector<uint8_t> bytes;
        if (!readStored(&bytes)) {
          code = kOrvErrorMalformed;
          break;
        }
        QyWIC wic;
        int wicCode = 0;
        dib = wic.DecodeWith(bytes, QyWicCodec::kHdp, &wicCode);
        if (!dib) code = kOrvErrorMalformed;
        m_compress = kOrvCompressHdPhoto;
        break;
      }
      case kKindCoded:
        // A stored size of 0 is the writer's mark for a picture that did not shrink. Its bytes are
        // the plain DIB and must not go through the decoder.
        if (record.storedSize != 0) {
          int rleCode = 0;
          dib = QyRle1ReadDib(file, record.storedSize, progress, &rleCode);
          if (!dib) code = rleCode == kQyRle1NoMemory ? kOrvErrorNoMemory : kOrvErrorMalformed;
          m_compress = kOrvCompressCcittG4;
        } else {
          dib = ReadPackedPixels(file, size, 0, kOrvErrorShortRead, &code, progress);
          m_compress = kOrvCompressNone;
        }
        break;
      case kKindDeflated:
        // Stored raw (stored size 0), the raw size must be the picture's.
        if (record.storedSize == 0 && static_cast<uint64_t>(record.rawSize) != size) {
          code = kOrvErrorMalformed;
          break;
        }
        dib = ReadPackedPixels(file, size, record.storedSize, kOrvErrorMalformed, &code, progress);
        m_compress = kOrvCompressZlib;
        break;
      default:
        break;
    }
    // Returns before FinishBlockRead, so the picture held in m_dib is neither freed nor replaced
    // when the pixels fail.
    if (code) {
      OrvSetCode(error, code);
      return 0;
    }
  }
  return FinishBlockRead(dib, 0);
}

// Loads the settings and the title without touching the pixels or m_dib. The header handed out is
// the one stored in the record, and a null header pointer is accepted.
int OrvImage::ReadBlockInfo(CFile* file, BITMAPINFOHEADER* header) {
  if (file == nullptr) return 0;
  const int64_t base = Pos(file);
  OrvBlockHeader blockHeader;
  int code = 0;
  if (!blockHeader.ReadFrom(file, &code) || blockHeader.GetKind() != kOrvKindImage ||
      blockHeader.GetVersion() <= kOldestCurrentVersion) {
    SeekTo(file, base);
    return ReadBlockHeaderOld(file, header);
  }
  ImageRecord record;
  if (!ReadRecord(file, &record)) return 0;
  TakeFields(record.f);
  OrvBlockReadString(file, &record.entry[kEntryTitle], &m_title, base, 0);
  Recompute();
  if (header) *header = m_storedHeader;
  return 1;
}

int ImageBlockPageCount(CFile* file) {
  if (file == nullptr) return 0;
  const int64_t base = Pos(file);
  OrvBlockHeader header;
  int code = 0;
  if (!header.ReadFrom(file, &code) || header.GetKind() != kOrvKindImage ||
      header.GetVersion() <= kOldestCurrentVersion) {
    SeekTo(file, base);
    return ImageBlockPageCountOld(file);
  }
  ImageRecord record;
  if (!ReadRecord(file, &record)) return 0;
  // The image of the block itself is not counted, and a negative count from the file reads as 0.
  return std::max(record.entry[kEntryNested].count, 0);
}

int ImageFilePageCount(const std::u16string& path) {
  std::unique_ptr<QyFile> file(QyOpenFile(path, 0));
  if (!file) return 0;
  const int count = 1 + ImageBlockPageCount(file.get());
  file->Close();
  return count;
}

// Copies the image by saving it to file and loading it into a new object, so whatever the block
// form holds is carried over. Without pixels, the picture and mask are taken out of this object
// during the save, and the block is written with kind kKindNone.
OrvImage* OrvImage::DuplicateThrough(int withPixels, CFile* file) const {
  // The store changes nothing that the copy does not put back: the picture
  // and mask are lent out and the settings restored below.
  auto* self = const_cast<OrvImage*>(this);
  PackedDib* picture = m_dib;
  std::vector<uint8_t> mask;
  const int compress = m_compress;
  const int modified = IsModified();
  if (!withPixels) {
    self->m_dib = nullptr;
    mask.swap(self->m_mask);
  }
  // Storing raw keeps the copy exact, where a JPEG setting would lose detail, and it saves the
  // time for packing.
  self->m_compress = kOrvCompressNone;
  const int stored = self->SaveBinary(file, nullptr, nullptr);
  self->m_dib = picture;
  if (!withPixels) mask.swap(self->m_mask);
  self->m_compress = compress;
  // SaveBinary clears the modified flag, but copying an image does not save it for the user, so
  // the flag is put back.
  self->SetModified(modified);
  if (!stored) return nullptr;
  file->Seek(0, CFile::begin);
  auto copy = std::make_unique<OrvImage>();
  // LoadBinary gives 0 for a block without a picture, which is the expected outcome when no pixels
  // were asked for. With pixels it is a failure.
  if (!copy->LoadBinary(file, nullptr, nullptr) && withPixels) return nullptr;
  // Loading the raw pixels has set the copy to kOrvCompressNone, so the original's setting is put
  // back here.
  copy->m_compress = compress;
  const std::u16string path = self->GetPathName();
  if (!path.empty()) {
    const QySplitPath parts(path);
    // The copy gets a path of its own with a tilde after the name: "logo" becomes "logo~" in the
    // same folder with the same extension.
    const std::u16string tilde = parts.Drive() + parts.Folder() + parts.Name() + u"~" + parts.Ext();
    copy->SetPathName(tilde.c_str());
  }
  copy->SetUntitled(IsUntitled());
  return copy.release();
}

// With pixels, the copy goes through the file from QyCreateTempMemFile first, and through a
// QyMemFile if that fails. Without pixels, the QyMemFile is used at once. The caller owns the
// result, which is null when no way worked.
OrvImage* OrvImage::Duplicate(int withPixels) const {
  if (withPixels) {
    std::u16string tempName;
    std::unique_ptr<CFile> temp(QyCreateTempMemFile(tempName, 0));
    OrvImage* copy = temp ? DuplicateThrough(1, temp.get()) : nullptr;
    // The copy is fully loaded by now and does not need the file, which is removed whether or not
    // the copy succeeded.
    if (temp) QyCloseAndDelete(temp.release(), tempName);
    if (copy) return copy;
    if (!tempName.empty())
      QyTrace(u"OrvImage::Dup(%s)(%s) failed & retry.", m_title.c_str(), tempName.c_str());
    else
      QyTrace(u"OrvImage::Dup(%s) OpenTemp(%s) failed & retry.", m_title.c_str(), tempName.c_str());
  }
  QyMemFile memory;
  OrvImage* copy = DuplicateThrough(withPixels, &memory);
  if (!copy) QyTrace(u"OrvImage::Dup(%s) failed [QyMemFile]", m_title.c_str());
  return copy;
}
