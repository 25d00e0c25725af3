/*
 * Packs a 1-bit picture into byte runs and unpacks it again. The writer builds the whole coded
 * picture in memory, header and colour table first, then lets PackRow append each stored row
 * before anything reaches the file. The reader checks the header and the claimed size before it
 * makes the block, then fills the rows as one continuous stream, so it does not depend on where
 * the writer ended a row.
 */
#include "raster/qy_rle1.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "core/orv_read_edge.h"
#include "foundation/qy_progress.h"
#include "platform/plat_file.h"
#include "raster/orv_image.h"
#include "raster/orv_picture_limits.h"

namespace {

// Appends the byte runs of one row.
void PackRow(const uint8_t* row, size_t length, std::vector<uint8_t>* out) {
  // The bytes AA AA AA 01 02 become FE AA (control -2, three copies) and 01 01 02 (control 1, two
  // literals).
  size_t i = 0;
  while (i < length) {
    size_t run = 1;
    while (i + run < length && run < 128 && row[i + run] == row[i]) ++run;
    // A run stops at 128, so the smallest control byte is 1 - 128 = -127 and the skipped value
    // -128 is not produced.
    if (run >= 2) {
      out->push_back(static_cast<uint8_t>(1 - static_cast<int>(run)));
      out->push_back(row[i]);
      i += run;
      continue;
    }
    // Literal bytes up to the next run of two or the 128-byte limit.
    size_t literal = 1;
    // A literal ends before two equal bytes, which the next turn codes as a run. The last byte of
    // the row has no successor to compare with and is simply taken.
    while (i + literal < length && literal < 128 &&
           !(i + literal + 1 < length && row[i + literal] == row[i + literal + 1])) {
      ++literal;
    }
    out->push_back(static_cast<uint8_t>(literal - 1));
    out->insert(out->end(), row + i, row + i + literal);
    i += literal;
  }
}

}  // namespace

int64_t QyRle1WriteDib(const PackedDib* dib, CFile* file, QyProgress* progress, int* code) {
  OrvSetCode(code, 0);
  if (dib == nullptr || dib->biSize != kDibHeaderSize || dib->biBitCount != 1) {
    OrvSetCode(code, -1);
    return 0;
  }
  // The table is copied from right behind the header, four bytes a colour, so biClrUsed must match
  // the block.
  const size_t head = kDibHeaderSize + 4ull * dib->biClrUsed;
  std::vector<uint8_t> out(reinterpret_cast<const uint8_t*>(dib), reinterpret_cast<const uint8_t*>(dib) + head);
  const size_t stride = QyDibHeaderStride(*dib);
  const int rows = std::abs(dib->biHeight);
  const uint8_t* bits = QyDibBits(dib);
  for (int y = 0; y < rows; ++y) {
    PackRow(bits + stride * static_cast<size_t>(y), stride, &out);
    if (progress && (y & 1023) == 1023) progress->SetProgress(y, rows);
  }
  // Written in pieces of 1 MiB, as the count handed to Write is an unsigned int.
  for (size_t at = 0; at < out.size(); at += 1u << 20) {
    const size_t piece = std::min<size_t>(1u << 20, out.size() - at);
    file->Write(out.data() + at, static_cast<unsigned>(piece));
  }
  return static_cast<int64_t>(out.size());
}

PackedDib* QyRle1ReadDib(CFile* file, int64_t storedSize, QyProgress*, int* code) {
  OrvSetCode(code, 0);
  BITMAPINFOHEADER header{};
  if (storedSize < static_cast<int64_t>(kDibHeaderSize) || file->Read(&header, sizeof header) != sizeof header) {
    OrvSetCode(code, -2);
    return nullptr;
  }
  if (header.biSize != kDibHeaderSize || header.biBitCount != 1 || header.biWidth <= 0 || header.biHeight == 0 ||
      header.biClrUsed > 2) {
    OrvSetCode(code, -1);
    return nullptr;
  }
  const uint64_t total = DibTotalSize(&header);
  // What remains after the header still includes the colour table, which is why decoding starts at
  // `table` and not at 0.
  const uint64_t coded = static_cast<uint64_t>(storedSize) - kDibHeaderSize;
  // Each pair of coded bytes unpacks to at most 128 bytes.
  if (OrvCheckPictureClaim(0, total - kDibHeaderSize, coded * 64 + 4ull * header.biClrUsed, total)) {
    OrvSetCode(code, -2);
    return nullptr;
  }
  std::vector<uint8_t> data;
  try {
    data.resize(static_cast<size_t>(coded));
  } catch (const std::bad_alloc&) {
    OrvSetCode(code, kQyRle1NoMemory);
    return nullptr;
  }
  if (coded && file->Read(data.data(), static_cast<unsigned>(coded)) != coded) {
    OrvSetCode(code, -2);
    return nullptr;
  }
  PackedDib* dib = QyDibAlloc(static_cast<size_t>(total));
  if (dib == nullptr) {
    OrvSetCode(code, kQyRle1NoMemory);
    return nullptr;
  }
  std::memcpy(dib, &header, sizeof header);
  const size_t table = 4ull * header.biClrUsed;
  // The block exists by now, so this exit has to free it.
  if (table > data.size()) {
    QyDibFree(dib);
    OrvSetCode(code, -2);
    return nullptr;
  }
  std::memcpy(QyDibColorTable(dib), data.data(), table);
  uint8_t* bits = QyDibBits(dib);
  const size_t want = static_cast<size_t>(total - kDibHeaderSize - table);
  size_t in = table, outAt = 0;
  // Both ends are checked before each copy. A piece that would overrun either one breaks off with
  // outAt below want, which the test after the loop turns into -2. Coded bytes left over once the
  // rows are full are ignored.
  while (outAt < want && in < data.size()) {
    const int control = static_cast<int8_t>(data[in++]);
    if (control >= 0) {
      const size_t n = static_cast<size_t>(control) + 1;
      if (in + n > data.size() || outAt + n > want) break;
      std::memcpy(bits + outAt, data.data() + in, n);
      in += n;
      outAt += n;
    } else if (control != -128) {
      const size_t n = static_cast<size_t>(1 - control);
      if (in >= data.size() || outAt + n > want) break;
      std::memset(bits + outAt, data[in++], n);
      outAt += n;
    }
  }
  if (outAt != want) {
    QyDibFree(dib);
    OrvSetCode(code, -2);
    return nullptr;
  }
  return dib;
}
