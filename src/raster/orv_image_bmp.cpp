/*
 * Reads and writes pictures as BMP files and as bare packed blocks, and sorts image files by their
 * first bytes. OrvImageFromBmpFile and DibReadFromFile take the header into a local structure,
 * check it, have OrvCheckPictureClaim weigh the size it claims, and then allocate the block and
 * fill it. Their reads go through ReadFull, so a throwing file looks to them like a short one.
 * BMPs refused here for their compression can go to ImageKitLoadBmpFile, which hands the path to
 * the drawing layer, and ImageKitErrorToCode translates its answers.
 */
#include "raster/orv_image_bmp.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/orv_error_codes.h"
#include "core/orv_le.h"
#include "core/orv_read_edge.h"
#include "foundation/qy_file.h"
#include "foundation/qy_progress.h"
#include "graphics/qy_gdi_lib.h"
#include "platform/plat_gdiplus.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"
#include "raster/orv_image.h"
#include "raster/orv_picture_limits.h"

namespace {

constexpr uint16_t kBmpType = 0x4D42;  // "BM"
constexpr unsigned kFileHeaderSize = 14;
constexpr unsigned kV5HeaderSize = 124;
constexpr uint32_t kBitFields = 3;
constexpr unsigned kReadPiece = 262144;
constexpr unsigned kWritePiece = 32768;

// Callers compare the count with what they asked for, so a thrown CException and a file that has
// ended take the same path. Bytes that arrived before the exception count as none.
unsigned ReadFull(CFile* file, void* buffer, unsigned count) {
  try {
    return file->Read(buffer, count);
  } catch (const CException&) {
    return 0;
  }
}

// Put together byte by byte, so the pointer needs no alignment: 'B' (0x42) and then 'M' (0x4D)
// give 0x4D42, which is kBmpType.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// The top byte is widened to unsigned before its shift; as a plain int, a value of 0x80 or more
// shifted by 24 would reach the sign bit.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

}  // namespace

// Moves the file past both headers and does not put the position back. On a refusal the caller's
// header is left untouched.
int ReadBmpInfo(CFile* file, BITMAPINFOHEADER* header) {
  uint8_t head[kFileHeaderSize];
  if (ReadFull(file, head, sizeof head) != sizeof head || Le16(head) != kBmpType) return 0;
  BITMAPINFOHEADER info{};
  if (ReadFull(file, &info, sizeof info) != sizeof info || info.biSize != kDibHeaderSize || info.biCompression != 0) {
    return 0;
  }
  // A negative height marks rows stored top down, so its absolute value gives the row count.
  info.biSizeImage = QyDibHeaderStride(info) * static_cast<uint32_t>(std::abs(info.biHeight));
  if (info.biBitCount <= 8 && info.biClrUsed == 0) info.biClrUsed = 1u << info.biBitCount;
  *header = info;
  return 1;
}

PackedDib* OrvImageFromBmpFile(CFile* file, int* status, QyProgress* progress) {
  OrvSetCode(status, 0);
  // The BMP may begin in the middle of a file; the offsets in its headers count from here, not
  // from the file's first byte.
  const uint64_t start = file->GetPosition();
  uint8_t head[kFileHeaderSize];
  if (ReadFull(file, head, sizeof head) != sizeof head) return OrvSetCode(status, kOrvErrorShortRead), nullptr;
  if (Le16(head) != kBmpType) return OrvSetCode(status, kOrvErrorMalformed), nullptr;
  const uint32_t rowsOffset = Le32(head + 10);
  BITMAPINFOHEADER info{};
  if (ReadFull(file, &info, sizeof info) != sizeof info) return OrvSetCode(status, kOrvErrorShortRead), nullptr;
  // The 40 bytes just read are the front of a longer header. It is read again whole, which also
  // leaves the position at the colour table, where the plain header's path stands too. The fields
  // are then moved into a 40-byte header, so that the block has one layout whichever header the
  // file had.
  if (info.biSize == kV5HeaderSize) {
    uint8_t v5[kV5HeaderSize];
    file->Seek(static_cast<int64_t>(start + kFileHeaderSize), CFile::begin);
    if (ReadFull(file, v5, sizeof v5) != sizeof v5) return OrvSetCode(status, kOrvErrorShortRead), nullptr;
    BITMAPINFOHEADER plain{};
    plain.biSize = kDibHeaderSize;
    std::memcpy(&plain.biWidth, v5 + 4, 4);
    std::memcpy(&plain.biHeight, v5 + 8, 4);
    std::memcpy(&plain.biPlanes, v5 + 12, 2);
    std::memcpy(&plain.biBitCount, v5 + 14, 2);
    // The bit fields are not used: their rows read as plain ones. Other
    // compressions stay, refused below, for the image kit's reader.
    const uint32_t v5Compression = Le32(v5 + 16);
    plain.biCompression = v5Compression == kBitFields ? 0 : v5Compression;
    std::memcpy(&plain.biXPelsPerMeter, v5 + 24, 4);
    std::memcpy(&plain.biYPelsPerMeter, v5 + 28, 4);
    plain.biClrUsed = Le32(v5 + 32);
    info = plain;
  } else if (info.biSize != kDibHeaderSize) {
    return OrvSetCode(status, kOrvErrorMalformed), nullptr;
  }
  const int bits = info.biBitCount;
  if (info.biCompression != 0 || info.biWidth <= 0 || info.biHeight == 0 ||
      (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
    return OrvSetCode(status, kOrvErrorMalformed), nullptr;
  }
  // Zero stands for a full table, 16 entries at 4 bits. Above 8 bits zero stays zero and no table
  // is read.
  if (bits <= 8 && info.biClrUsed == 0) info.biClrUsed = 1u << bits;
  if (info.biClrUsed > 256) return OrvSetCode(status, kOrvErrorMalformed), nullptr;
  // Widened before the sign is dropped, because the lowest 32-bit height has no positive
  // counterpart in 32 bits.
  const uint64_t height = static_cast<uint64_t>(std::abs(static_cast<int64_t>(info.biHeight)));
  const uint64_t image = uint64_t{QyDibHeaderStride(info)} * height;
  // Uncompressed rows: the file must hold every byte of them.
  const uint64_t total = kDibHeaderSize + 4ull * info.biClrUsed + image;
  // Must come before the allocation and before the sizes are narrowed below. A 24-bit picture of
  // 100 x 50 has rows of 300 bytes, so image is 15000 and total 15040 with the 40-byte header.
  if (const int code = OrvCheckPictureClaim(static_cast<uint64_t>(info.biWidth) * height, image, file->GetLength(), total)) return OrvSetCode(status, code), nullptr;
  info.biSizeImage = static_cast<uint32_t>(image);
  PackedDib* dib = QyDibAlloc(static_cast<size_t>(total));
  if (!dib) return OrvSetCode(status, kOrvErrorNoMemory), nullptr;
  std::memcpy(dib, &info, sizeof info);
  const unsigned tableBytes = 4 * info.biClrUsed;
  if (ReadFull(file, QyDibColorTable(dib), tableBytes) != tableBytes) {
    QyDibFree(dib);
    return OrvSetCode(status, kOrvErrorShortRead), nullptr;
  }
  // The rows need not follow the colour table directly; an offset of zero means that they do.
  if (rowsOffset != 0) file->Seek(static_cast<int64_t>(start + rowsOffset), CFile::begin);
  uint8_t* rows = QyDibBits(dib);
  uint64_t done = 0;
  // A read may bring less than a piece and the loop goes on from there; a read of nothing ends it.
  // Progress is asked before each piece, and a nonzero answer cancels and frees the block.
  while (done < image) {
    if (progress && progress->OnProgress(static_cast<double>(done) / static_cast<double>(image))) {
      QyDibFree(dib);
      return OrvSetCode(status, kOrvErrorCancelled), nullptr;
    }
    const unsigned piece = static_cast<unsigned>(std::min<uint64_t>(kReadPiece, image - done));
    const unsigned got = ReadFull(file, rows + done, piece);
    if (got == 0) break;
    done += got;
  }
  if (done < image) {
    QyDibFree(dib);
    return OrvSetCode(status, kOrvErrorShortRead), nullptr;
  }
  return dib;
}

// Updates the resolution and image size in the picture's own header before writing. Without a
// picture it returns 0 and leaves the code at 0. A cancelled write leaves the bytes already
// written in the file.
int OrvImage::WriteBmp(CFile* file, int* error, QyProgress* progress) {
  OrvSetCode(error, 0);
  if (!m_dib) return 0;
  if (m_resolution > 0) m_dib->biXPelsPerMeter = m_dib->biYPelsPerMeter = OrvDpiToPelsPerMetre(m_resolution);
  const uint32_t colours = m_dib->biClrUsed;
  const uint64_t image = uint64_t{QyDibHeaderStride(*m_dib)} * GetHeight();
  m_dib->biSizeImage = static_cast<uint32_t>(image);
  uint8_t head[kFileHeaderSize] = {'B', 'M'};
  // With 256 colours the rows start at 40 + 1024 + 14 = 1078; with no table, at 54, and a
  // 15000-byte image then makes a file of 15054 bytes.
  const uint32_t fileSize = static_cast<uint32_t>(image + colours * 4 + 54);
  const uint32_t offset = kDibHeaderSize + colours * 4 + kFileHeaderSize;
  std::memcpy(head + 2, &fileSize, 4);
  std::memcpy(head + 10, &offset, 4);
  const uint64_t total = DibTotalSize(m_dib);
  const auto* bytes = reinterpret_cast<const uint8_t*>(m_dib);
  uint64_t written = 0;
  try {
    file->Write(head, sizeof head);
    while (written < total) {
      if (progress && progress->SetProgress(static_cast<int64_t>(written), static_cast<int64_t>(total))) {
        OrvSetCode(error, kOrvErrorCancelled);
        return 0;
      }
      const unsigned piece = static_cast<unsigned>(std::min<uint64_t>(kWritePiece, total - written));
      file->Write(bytes + written, piece);
      written += piece;
    }
  } catch (const CException&) {
  }
  // An exception ends up here: written grows after a piece has gone out, so a failed write leaves
  // it below total.
  if (written < total) {
    OrvSetCode(error, kOrvErrorWriteException);
    return 0;
  }
  return 1;
}

// Unlike WriteBmp, this lets the file's exceptions through to the caller.
void DibWriteToFile(CFile* file, const PackedDib* dib) {
  const uint64_t total = DibTotalSize(dib);
  if (total) file->Write(dib, static_cast<unsigned>(total));
}

PackedDib* DibReadFromFile(CFile* file) {
  BITMAPINFOHEADER header{};
  if (ReadFull(file, &header, sizeof header) != sizeof header || header.biSize != kDibHeaderSize) return nullptr;
  if (header.biClrUsed > 256 || header.biWidth <= 0) return nullptr;
  const uint64_t total = DibTotalSize(&header);
  // The smaller of length and position is subtracted, so a position past the end leaves 0 instead
  // of wrapping round.
  const uint64_t left = file->GetLength() - std::min(file->GetLength(), file->GetPosition());
  // The subtraction is unsigned: a total of 0, for a header DibTotalSize does not accept, wraps to
  // a huge number and is refused as well.
  if (total - kDibHeaderSize > left || OrvCheckPictureClaim(0, 0, 0, total)) return nullptr;
  PackedDib* dib = QyDibAlloc(static_cast<size_t>(total));
  if (!dib) return nullptr;
  std::memcpy(dib, &header, sizeof header);
  const unsigned rest = static_cast<unsigned>(total - kDibHeaderSize);
  if (rest && ReadFull(file, reinterpret_cast<uint8_t*>(dib) + kDibHeaderSize, rest) == 0) {
    QyDibFree(dib);
    return nullptr;
  }
  return dib;
}

// The buffer starts zeroed, so a file shorter than 32 bytes can be tested like a longer one, and
// the position is restored before the tests.
int ImageFileKind(CFile* file) {
  const uint64_t position = file->GetPosition();
  uint8_t b[32] = {};
  ReadFull(file, b, sizeof b);
  file->Seek(static_cast<int64_t>(position), CFile::begin);
  if (b[0] == 'B' && b[1] == 'M' && b[2] == 'R' && b[3] == 6) return 1;
  if (b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') return 2;
  // TIFF in either byte order, "II" or "MM" followed by 42, and the JPEG start marker share one
  // kind.
  if ((b[0] == 0x49 && b[1] == 0x49 && b[2] == 0x2A && b[3] == 0) ||
      (b[0] == 0x4D && b[1] == 0x4D && b[2] == 0 && b[3] == 0x2A) || (b[0] == 0xFF && b[1] == 0xD8)) {
    return 3;
  }
  if (b[0] == 96 && b[1] == 0 && b[2] == 0 && b[3] == 0 && b[4] == 4 && b[16] == 0x1A && b[17] == 4) return 9;
  return 0;
}

int ImageKitLoadBmpFile(const std::u16string& path, PackedDib** out) {
  *out = nullptr;
  // The header's claim is bounded before the reader allocates anything.
  std::unique_ptr<QyFile> file(QyOpenFile(path, 0));
  if (!file) return kImageKitFileNotFound;
  uint8_t head[26] = {};
  // The 26 bytes reach to the end of the height. Headers under 40 bytes keep their sides
  // elsewhere, so they skip this check and go to the reader, as do short files and other
  // signatures.
  if (ReadFull(file.get(), head, sizeof head) == sizeof head && Le16(head) == kBmpType && Le32(head + 14) >= 40) {
    // The sides are signed in the file: 0xFFFFFFCE is -50 and counts as 50.
    const uint64_t width = static_cast<uint64_t>(std::abs(static_cast<int64_t>(static_cast<int32_t>(Le32(head + 18)))));
    const uint64_t height = static_cast<uint64_t>(std::abs(static_cast<int64_t>(static_cast<int32_t>(Le32(head + 22)))));
    // Reckoned at 32 bits a pixel, the deepest picture the reader gives back, whatever depth the
    // file has.
    if (OrvCheckPictureClaim(width * height, width * height, kUnboundedUnpack, OrvDibBytesFor(width, height, 32, 0))) {
      return kImageKitNoMemory;
    }
  }
  // Closed first, because the reader opens the path itself.
  file.reset();
  QyGdiLib* reader = QyGdiLib::Instance();
  if (reader->LoadImageAsDib(path.c_str(), out) != 0 && *out != nullptr) return 0;
  return reader->LastStatus() == FileNotFound ? kImageKitFileNotFound : kImageKitUnknownFormat;
}

// For failures: 0 would fall to the default and come out as malformed.
int ImageKitErrorToCode(int code) {
  switch (code) {
    case -999: return 1011;
    case -38: case -24: case -23: case -22: case -21: case -20: case -14: return kOrvErrorNoMemory;
    case -11: return kOrvErrorUnsupportedImage;
    case -10: return kOrvErrorNotCreatable;
    case -4: return kOrvErrorFileNotFound;
    case -3: return kOrvErrorWriteException;
    default: return kOrvErrorMalformed;
  }
}
