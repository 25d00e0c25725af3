/*
 * Moves blocks of memory to and from a file, either through zlib or as they are, and inflates
 * streams already in memory. The functions share only the piece size; each zlib call sets up its
 * own stream state and keeps nothing for the next. The file versions work from the current
 * position, so calls must follow the order of the data in the file.
 */
#include "raster/mesh/hmesh_zlib.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

#include "platform/plat_file.h"

namespace {

constexpr int64_t kPiece = 1 << 20;

}  // namespace

int64_t HMeshDeflateToFile(const void* source, int64_t length, CFile* file) {
  z_stream z{};
  if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return 0;
  std::vector<uint8_t> out(static_cast<size_t>(kPiece));
  const auto* in = static_cast<const Bytef*>(source);
  int64_t remaining = length, written = 0;
  int status = Z_OK;
  // The body runs at least once, so an empty source still produces a complete, empty zlib stream.
  do {
    const auto take = static_cast<uInt>(std::min<int64_t>(remaining, kPiece));
    z.next_in = const_cast<Bytef*>(in), z.avail_in = take;
    in += take, remaining -= take;
    // Z_FINISH goes with the last piece only. A source of 2.5 pieces is fed as 1, 1 and 0.5, and
    // the third call closes the stream.
    const int flush = remaining == 0 ? Z_FINISH : Z_NO_FLUSH;
    // A full output buffer may mean that deflate holds more, so it is called again until it leaves
    // room. Moving on sooner would overwrite input not yet taken.
    do {
      z.next_out = out.data(), z.avail_out = static_cast<uInt>(out.size());
      status = deflate(&z, flush);
      if (status == Z_STREAM_ERROR) {
        deflateEnd(&z);
        return 0;
      }
      const auto have = static_cast<unsigned>(out.size() - z.avail_out);
      if (have > 0) file->Write(out.data(), have), written += have;
    } while (z.avail_out == 0);
  } while (remaining > 0);
  deflateEnd(&z);
  return status == Z_STREAM_END ? written : 0;
}

int64_t HMeshInflateFromFile(CFile* file, int64_t compressed, void* dest, int64_t capacity) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return -1;
  std::vector<uint8_t> in(static_cast<size_t>(kPiece));
  auto* out = static_cast<Bytef*>(dest);
  int64_t remaining = compressed, produced = 0;
  int status = Z_OK;
  while (remaining > 0 && status != Z_STREAM_END && produced < capacity) {
    const unsigned got = file->Read(in.data(), static_cast<unsigned>(std::min<int64_t>(remaining, kPiece)));
    // The file ended early; the status after the loop decides the result.
    if (got == 0) break;
    remaining -= got;
    z.next_in = in.data(), z.avail_in = got;
    while (z.avail_in > 0 && produced < capacity) {
      const auto room = static_cast<uInt>(std::min<int64_t>(capacity - produced, kPiece));
      z.next_out = out + produced, z.avail_out = room;
      status = inflate(&z, Z_NO_FLUSH);
      // Z_BUF_ERROR only says that no progress was possible with this input and room, so it isn't
      // treated as damage.
      if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
        inflateEnd(&z);
        return -1;
      }
      produced += room - z.avail_out;
      // Room left with Z_BUF_ERROR means inflate wants more input: back to reading.
      if (status == Z_STREAM_END || (status == Z_BUF_ERROR && z.avail_out != 0)) break;
    }
  }
  inflateEnd(&z);
  // A stream cut before its end (its checksum included) is damaged, even
  // when every cell came out.
  return status == Z_STREAM_END ? produced : -1;
}

// Works in a single call without pieces, so both length and capacity must fit zlib's 32-bit
// counts.
int64_t HMeshInflateBytes(const void* source, int64_t length, void* dest, int64_t capacity) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return -1;
  z.next_in = static_cast<Bytef*>(const_cast<void*>(source));
  z.avail_in = static_cast<uInt>(length);
  z.next_out = static_cast<Bytef*>(dest);
  z.avail_out = static_cast<uInt>(capacity);
  const int status = inflate(&z, Z_FINISH);
  const int64_t produced = capacity - z.avail_out;
  inflateEnd(&z);
  return status == Z_STREAM_END || status == Z_OK || status == Z_BUF_ERROR ? produced : -1;
}

void HMeshWriteFully(CFile* file, const void* data, int64_t length) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (length > 0) {
    const auto piece = static_cast<unsigned>(std::min<int64_t>(length, kPiece * 64));
    file->Write(p, piece);
    p += piece, length -= piece;
  }
}

int HMeshReadFully(CFile* file, void* data, int64_t length) {
  auto* p = static_cast<uint8_t*>(data);
  while (length > 0) {
    const auto piece = static_cast<unsigned>(std::min<int64_t>(length, kPiece * 64));
    const unsigned got = file->Read(p, piece);
    // A short read fails at once; the bytes that did arrive stay in the destination.
    if (got < piece) return 0;
    p += got, length -= got;
  }
  return 1;
}
