/*
 * Moves image data between a CFile and memory, checking offsets and sizes taken from the file
 * against its real length. Places are given as a base plus an offset, and the pixel and mask
 * readers start at the file's current position, so the caller seeks first. Both readers compare
 * the claimed size with what the stored bytes could yield before they allocate, then copy or
 * inflate and insist on the exact size. They differ in failure: pixels report an error code, while
 * a mask just comes back empty. In the other direction data is written in pieces or deflated
 * straight into the file.
 */
#include "raster/orv_image_block_io.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/orv_error_codes.h"
#include "foundation/qy_explode.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_zlib_stream.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"
#include "raster/orv_image.h"
#include "raster/orv_picture_limits.h"

namespace orv_image_block {

namespace {

// Transfers go in pieces of 1 MB, so a 64-bit count fits the unsigned size of Read and Write and
// progress moves in between.
constexpr uint64_t kPiece = 1u << 20;
// zlib's largest expansion: a deflated byte never stands for more than 1032.
constexpr uint64_t kMaxInflateRatio = 1032;

// A zlib stream over a CFile (the foundation's drivers take QyFile).
struct FileStream : QyStreamContext {
  CFile* file = nullptr;
  int64_t left = 0;  // bytes the reader may still take
};

unsigned ReadStream(uint8_t* buffer, unsigned* size, QyStreamContext* context) {
  auto* s = static_cast<FileStream*>(context);
  // The limit keeps the inflater from reading on into the data behind the stream. Once left is 0
  // it gets 0 bytes, the end of the input.
  const unsigned want = static_cast<unsigned>(std::min<int64_t>(*size, s->left));
  const unsigned got = want ? s->file->Read(buffer, want) : 0;
  s->left -= got;
  s->consumed += got;
  return got;
}

void WriteStream(uint8_t* buffer, unsigned* size, QyStreamContext* context) {
  auto* s = static_cast<FileStream*>(context);
  // The exception is not let through the zlib driver but kept as a flag. Later output is
  // discarded, and DeflateToFile throws once the driver has returned.
  if (s->writeFailed) return;
  try {
    s->file->Write(buffer, *size);
    s->produced += *size;
  } catch (const CException&) {
    s->writeFailed = true;
  }
}

}  // namespace

int64_t Pos(CFile* file) { return static_cast<int64_t>(file->GetPosition()); }
void SeekTo(CFile* file, int64_t position) {
  // A position a damaged file names before its start reads as its end.
  if (position < 0) position = static_cast<int64_t>(file->GetLength());
  file->Seek(position, CFile::begin);
}

// Turns an offset into a file position, or -1 when it is negative, overflows or lies past the end.
// The end itself is accepted: base 100 and offset 50 give 150 in a file of 150 bytes, but -1 in
// one of 149.
int64_t PlaceOf(CFile* file, int64_t base, int64_t offset) {
  int64_t position = -1;
  if (offset < 0 || __builtin_add_overflow(base, offset, &position)) return -1;
  return static_cast<uint64_t>(position) > file->GetLength() ? -1 : position;
}

void SeekAt(CFile* file, int64_t base, int64_t offset) {
  int64_t position = -1;
  // A sum that overflows becomes -1, which SeekTo turns into the end of the file. A negative
  // offset that still lands at 0 or later is followed, so callers that must not go before base
  // test the offset first.
  if (__builtin_add_overflow(base, offset, &position)) position = -1;
  SeekTo(file, position);
}

uint64_t BytesLeft(CFile* file, int64_t position) {
  const uint64_t length = file->GetLength();
  // A position at or past the end gives 0, so the unsigned subtraction cannot wrap.
  return position < 0 || static_cast<uint64_t>(position) >= length ? 0 : length - static_cast<uint64_t>(position);
}

uint64_t ReadPieces(CFile* file, uint8_t* to, uint64_t count, QyProgress* progress) {
  uint64_t done = 0;
  while (done < count) {
    const unsigned piece = static_cast<unsigned>(std::min(kPiece, count - done));
    const unsigned got = file->Read(to + done, piece);
    done += got;
    if (progress) progress->SetProgress(static_cast<int64_t>(done), static_cast<int64_t>(count));
    // A short piece is taken as the end of the data. The caller learns of it by comparing the
    // result with count.
    if (got < piece) break;
  }
  return done;
}

void WritePieces(CFile* file, const uint8_t* from, uint64_t count, QyProgress* progress) {
  for (uint64_t done = 0; done < count;) {
    const unsigned piece = static_cast<unsigned>(std::min(kPiece, count - done));
    file->Write(from + done, piece);
    done += piece;
    if (progress) progress->SetProgress(static_cast<int64_t>(done), static_cast<int64_t>(count));
  }
}

int64_t InflateFromFile(CFile* file, int64_t stored, uint8_t* to, int64_t capacity, QyProgress* progress) {
  FileStream s;
  s.file = file;
  const int64_t left = static_cast<int64_t>(BytesLeft(file, Pos(file)));
  // A stored size of 0 or less means everything up to the end of the file.
  s.left = stored > 0 ? std::min(stored, left) : left;
  s.total = s.left;
  s.destBuffer = to;
  s.capacity = capacity;
  s.progress = progress;
  const int status = QyInflateStream(&ReadStream, &QyWriteToBuffer, &s);
  // Output beyond the capacity counts as failure. Output that is too short is returned as its
  // length, so callers compare the result with the size they expect.
  if (status != 0 || s.produced > capacity) return -1;
  return s.produced;
}

int64_t DeflateToFile(CFile* file, const uint8_t* from, int64_t length, QyProgress* progress) {
  FileStream s;
  s.file = file;
  s.sourceBuffer = from;
  s.total = length;
  s.progress = progress;
  const int status = QyDeflateStream(&QyReadFromBuffer, &WriteStream, kQyDefaultLevel, &s);
  // A failed write ends the save with an exception, whereas a failed compression returns 0 and
  // lets the caller store the block raw.
  if (s.writeFailed) throw CFileException(CFileException::genericException, 0);
  return status == 0 ? s.produced : 0;
}

// The size of header, colour table and pixels together, or 0 for a header that is not accepted. A
// negative height is allowed, a negative width is not.
uint64_t PackedSizeOf(const BITMAPINFOHEADER& h) {
  if (h.biSize != kDibHeaderSize || h.biWidth <= 0 || h.biHeight == 0 || h.biClrUsed > 256) return 0;
  switch (h.biBitCount) {
    case 1: case 2: case 4: case 8: case 16: case 24: case 32: break;
    default: return 0;
  }
  const uint64_t total = DibTotalSize(&h);
  return total > 0xC0000000ull + kDibHeaderSize + 1024 ? 0 : total;
}

// Reads a whole DIB, header included, of exactly size bytes. A stored value of 0 means plain
// bytes, above 0 a compressed stream of that length. The caller frees the result; on failure it is
// null and the code is set.
PackedDib* ReadPackedPixels(CFile* file, uint64_t size, int64_t stored, int shortCode, int* error,
                            QyProgress* progress) {
  const uint64_t left = BytesLeft(file, Pos(file));
  if (size == 0 || stored < 0) {
    *error = kOrvErrorMalformed;
    return nullptr;
  }
  if (stored == 0 && size > left) {
    *error = shortCode;
    return nullptr;
  }
  // Refuses a size the stream could not produce before memory is taken: 10 stored bytes allow at
  // most 10 * 1032 + 64 = 10384.
  if (stored > 0 && size > static_cast<uint64_t>(stored) * kMaxInflateRatio + 64) {
    *error = kOrvErrorMalformed;
    return nullptr;
  }
  if (size > OrvPictureMemoryLimit() + kDibHeaderSize + 1024) {
    *error = kOrvErrorNoMemory;
    return nullptr;
  }
  auto* dib = QyDibAlloc(static_cast<size_t>(size));
  if (dib == nullptr) {
    *error = kOrvErrorNoMemory;
    return nullptr;
  }
  auto* bytes = reinterpret_cast<uint8_t*>(dib);
  bool good;
  if (stored == 0) {
    good = ReadPieces(file, bytes, size, progress) == size;
    if (!good) *error = shortCode;
  } else {
    const int64_t start = Pos(file);
    good = InflateFromFile(file, stored, bytes, static_cast<int64_t>(size), progress) == static_cast<int64_t>(size);
    if (!good) {
      // Older files' blocks may be imploded instead: from the data's start
      // again, through the explode decompressor, within the stored size.
      SeekTo(file, start);
      good = QyExplodeFileToBuffer(file, stored, bytes, static_cast<int64_t>(size), progress, nullptr) ==
             static_cast<int64_t>(size);
    }
    if (!good) *error = kOrvErrorMalformed;
  }
  // The block brings its own header, which may disagree with the one size was computed from. Later
  // code measures the picture by this inner header, so a mismatch would lead it past the
  // allocation.
  if (good && PackedSizeOf(*dib) != size) {
    good = false;
    *error = kOrvErrorMalformed;
  }
  if (!good) {
    QyDibFree(dib);
    return nullptr;
  }
  return dib;
}

std::vector<uint8_t> ReadMask(CFile* file, const BITMAPINFOHEADER& header, int64_t count, int64_t length) {
  std::vector<uint8_t> mask;
  if (header.biWidth <= 0 || header.biHeight == 0) return mask;
  // Mask rows hold one bit per pixel and are padded to 2 bytes: 17 pixels give (17 + 15) >> 4 = 2
  // words, so 4 bytes a row and 40 for 10 rows. The height is widened before abs, as the lowest
  // 32-bit value has no positive counterpart.
  const uint64_t size = ((static_cast<uint64_t>(header.biWidth) + 15) >> 4) * 2 *
                        static_cast<uint64_t>(std::abs(static_cast<int64_t>(header.biHeight)));
  const uint64_t left = BytesLeft(file, Pos(file));
  // SaveBinary stores the raw size as count, so a length below it marks a packed mask.
  const bool raw = count == 1 || length >= count;
  // The claim is bounded by what the stored bytes can give before anything
  // is allocated; a mask that cannot be had is dropped.
  const uint64_t source = raw ? size : static_cast<uint64_t>(length);
  if (source > left || (!raw && size > static_cast<uint64_t>(length) * kMaxInflateRatio + 64) ||
      size > OrvPictureMemoryLimit()) {
    return mask;
  }
  try {
    mask.resize(static_cast<size_t>(size));
    if (raw) {
      if (ReadPieces(file, mask.data(), size, nullptr) != size) mask.clear();
      return mask;
    }
    std::vector<uint8_t> packed(static_cast<size_t>(length));
    // A short read or an inflated size other than the expected one empties the mask, so a partly
    // filled one is not returned.
    if (ReadPieces(file, packed.data(), packed.size(), nullptr) != packed.size() ||
        QyInflateBytes(mask.data(), packed.data(), length, static_cast<int64_t>(size), nullptr) !=
            static_cast<int64_t>(size)) {
      mask.clear();
    }
  } catch (const std::bad_alloc&) {
    mask.clear();
  }
  return mask;
}

}  // namespace orv_image_block
