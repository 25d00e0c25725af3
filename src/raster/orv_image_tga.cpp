/*
 * Turns TGA files into packed DIBs and writes DIBs back as uncompressed TGA. Reading loads the
 * whole file, checks the header, expands the pixels into one plain buffer in file order, and only
 * then places them in the picture, so mirroring and colour conversion need not know about
 * run-length packets. Writing builds the complete file in memory before it opens anything on disk.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/orv_error_codes.h"
#include "core/orv_le.h"
#include "platform/plat_utf8.h"
#include "raster/dib_pixels.h"
#include "raster/orv_image.h"
#include "raster/orv_image_pcx_tga.h"
#include "raster/orv_picture_limits.h"

namespace {

constexpr int kHeaderBytes = 18;
// kRle is a flag on top of the other three: 10 (8 + 2) is run-length true colour. The reader takes
// the two parts apart with `& 7` and `& kRle`.
enum TgaType { kMapped = 1, kTrueColour = 2, kGrey = 3, kRle = 8 };

// Blue, green, red and alpha of a stored colour of 15, 16, 24 or 32 bits.
void ColourOf(const uint8_t* p, int bits, uint8_t* bgra) {
  if (bits == 15 || bits == 16) {
    // Two little-endian bytes hold five bits a channel, blue lowest; the top bit is ignored.
    // Scaling by 255 / 31 takes 31 to 255 and 16 to 131.
    const unsigned v = p[0] | p[1] << 8;
    bgra[0] = static_cast<uint8_t>((v & 31) * 255 / 31);
    bgra[1] = static_cast<uint8_t>(((v >> 5) & 31) * 255 / 31);
    bgra[2] = static_cast<uint8_t>(((v >> 10) & 31) * 255 / 31);
    bgra[3] = 255;
  } else {
    bgra[0] = p[0];
    bgra[1] = p[1];
    bgra[2] = p[2];
    bgra[3] = bits == 32 ? p[3] : 255;
  }
}

}  // namespace

// Returns a new picture for the caller to free, or null. A file that does not open gives null with
// error 0, so the pointer, not the code, tells whether the read worked.
PackedDib* TgaReadDib(const std::u16string& path, SimpleImageReadResult* result) {
  SimpleImageReadResult found;
  auto done = [&](PackedDib* dib, int code) {
    found.error = code;
    if (result) *result = found;
    return dib;
  };
  bool opened = false;
  const std::vector<uint8_t> file = OrvReadWholeFile(path, &opened);
  if (!opened) return done(nullptr, 0);
  if (file.size() < kHeaderBytes) return done(nullptr, kOrvErrorMalformed);
  const uint8_t* h = file.data();
  const int type = h[2] & 7;
  const bool rle = (h[2] & kRle) != 0;
  const int mapFirst = orv_le::GetU16(h + 3), mapLength = orv_le::GetU16(h + 5), mapBits = h[7];
  const int width = orv_le::GetU16(h + 12), height = orv_le::GetU16(h + 14), depth = h[16];
  const bool topFirst = (h[17] & 0x20) != 0;
  const bool rightFirst = (h[17] & 0x10) != 0;
  const bool mapped = type == kMapped && h[1] == 1 && depth == 8;
  const bool truecolour = type == kTrueColour && (depth == 15 || depth == 16 || depth == 24 || depth == 32);
  const bool grey = type == kGrey && depth == 8;
  if ((!mapped && !truecolour && !grey) || width <= 0 || height <= 0 || (h[2] & ~0x0F) != 0)
    return done(nullptr, kOrvErrorMalformed);
  if (mapped && (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32)) return done(nullptr, kOrvErrorMalformed);
  size_t at = kHeaderBytes + h[0];
  // A map is stepped over even when true-colour pixels make no use of it. Entries fill whole
  // bytes: 256 entries of 15 bits take 512.
  const size_t mapBytes = h[1] == 1 ? static_cast<size_t>(mapLength) * ((mapBits + 7) / 8) : 0;
  // Past this check `at` is at most the file size, so the unsigned subtractions for `bound` cannot
  // wrap.
  if (at + mapBytes > file.size()) return done(nullptr, kOrvErrorShortRead);
  const uint8_t* map = file.data() + at;
  at += mapBytes;
  const int pixelBytes = (depth + 7) / 8;
  const uint64_t plainBytes = static_cast<uint64_t>(width) * height * pixelBytes;
  // A run packet of 128 pixels takes 1 + pixelBytes bytes.
  const uint64_t bound = rle ? (file.size() - at) * 128 : file.size() - at;
  const int bits = mapped || grey ? 8 : depth == 32 ? 32 : 24;
  // Comes before the allocations below; the memory figure counts the picture and the plain buffer
  // together, since both are held during the copy.
  if (const int code = OrvCheckPictureClaim(static_cast<uint64_t>(width) * height, plainBytes, bound, OrvDibBytesFor(width, height, bits, 256) + plainBytes))
    return done(nullptr, code);
  std::vector<uint8_t> plain(static_cast<size_t>(plainBytes));
  if (!rle) {
    std::memcpy(plain.data(), file.data() + at, plain.size());
  } else {
    size_t out = 0;
    while (out < plain.size() && at < file.size()) {
      const uint8_t packet = file[at++];
      // 0x83 repeats one pixel 4 times, 0x02 is followed by 3 literal pixels. Packets may run
      // across row ends, as the output is one stream; the count is cut to the room left in it.
      const size_t count = std::min<size_t>((packet & 0x7F) + 1, (plain.size() - out) / pixelBytes);
      if (packet & 0x80) {
        if (at + pixelBytes > file.size()) break;
        for (size_t i = 0; i < count; ++i) std::memcpy(plain.data() + out + i * pixelBytes, file.data() + at, pixelBytes);
        at += pixelBytes;
      } else {
        const size_t bytes = count * pixelBytes;
        if (at + bytes > file.size()) break;
        std::memcpy(plain.data() + out, file.data() + at, bytes);
        at += bytes;
      }
      out += count * pixelBytes;
    }
    // Both breaks above, and a file that ends between packets, arrive here with `out` short.
    if (out < plain.size()) return done(nullptr, kOrvErrorShortRead);
  }
  PackedDib* dib = OrvAllocDib(width, height, bits, bits == 8 ? 256 : 0);
  if (!dib) return done(nullptr, kOrvErrorNoMemory);
  uint8_t* table = QyDibColorTable(dib);
  if (bits == 8) {
    for (int i = 0; i < 256; ++i) {
      uint8_t bgra[4] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 255};
      // Pixel values count from mapFirst: with mapFirst 16 and mapLength 4, values 16 to 19 use
      // the map and all others become black. Grey pictures keep the ramp set above.
      const int entry = i - mapFirst;
      if (mapped) {
        std::memset(bgra, 0, 3);
        if (entry >= 0 && entry < mapLength) ColourOf(map + static_cast<size_t>(entry) * ((mapBits + 7) / 8), mapBits, bgra);
      }
      std::memcpy(table + 4 * i, bgra, 3);
    }
  }
  const uint32_t stride = QyDibHeaderStride(*dib);
  uint8_t* rows = QyDibBits(dib);
  for (int y = 0; y < height; ++y) {
    const uint8_t* line = plain.data() + static_cast<size_t>(y) * width * pixelBytes;
    // Rows stored from the bottom are the picture's own order.
    uint8_t* row = rows + static_cast<size_t>(topFirst ? height - 1 - y : y) * stride;
    for (int x = 0; x < width; ++x) {
      // Columns are mirrored for files stored right to left: at width 10, pixel 0 lands in column
      // 9.
      const int target = rightFirst ? width - 1 - x : x;
      const uint8_t* p = line + static_cast<size_t>(x) * pixelBytes;
      if (bits == 8) {
        row[target] = p[0];
      } else {
        uint8_t bgra[4];
        ColourOf(p, depth, bgra);
        std::memcpy(row + static_cast<size_t>(target) * (bits / 8), bgra, static_cast<size_t>(bits / 8));
      }
    }
  }
  return done(dib, 0);
}

// Returns 1 when the file was written, else 0. Sizes above 65535 are refused because the header
// holds them in 16 bits.
int TgaWriteImage(const std::u16string& path, const OrvImage& image) {
  const PackedDib* dib = image.GetDib();
  if (!dib || dib->biWidth <= 0 || dib->biWidth > 65535 || std::abs(dib->biHeight) > 65535) return 0;
  const int bits = dib->biBitCount;
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return 0;
  const int width = dib->biWidth, height = std::abs(dib->biHeight);
  const bool mapped = bits <= 8;
  uint8_t header[kHeaderBytes] = {};
  header[1] = mapped ? 1 : 0;
  header[2] = mapped ? kMapped : kTrueColour;
  const int entries = mapped ? static_cast<int>(dib->biClrUsed) : 0;
  orv_le::PutU16(header + 5, static_cast<uint16_t>(entries));
  header[7] = mapped ? 24 : 0;
  orv_le::PutU16(header + 12, static_cast<uint16_t>(width));
  orv_le::PutU16(header + 14, static_cast<uint16_t>(height));
  header[16] = static_cast<uint8_t>(mapped ? 8 : bits);
  header[17] = bits == 32 ? 8 : 0;  // alpha bits; rows from the bottom
  std::vector<uint8_t> out(header, header + kHeaderBytes);
  const uint8_t* table = QyDibColorTable(dib);
  for (int i = 0; i < entries; ++i) out.insert(out.end(), table + 4 * i, table + 4 * i + 3);
  const uint32_t stride = QyDibHeaderStride(*dib);
  const uint8_t* rows = QyDibBits(dib);
  const bool bottomUp = dib->biHeight > 0;
  const size_t rowBytes = mapped ? static_cast<size_t>(width) : static_cast<size_t>(width) * (bits / 8);
  for (int y = 0; y < height; ++y) {
    // The header promises rows from the bottom, so a top-down DIB (negative height) is read from
    // its last row back.
    const uint8_t* row = rows + static_cast<size_t>(bottomUp ? y : height - 1 - y) * stride;
    if (!mapped) {
      out.insert(out.end(), row, row + rowBytes);
    } else {
      // Indices of 1, 2 and 4 bits are widened to a byte each, matching the depth of 8 in the
      // header.
      for (int x = 0; x < width; ++x) out.push_back(static_cast<uint8_t>(DibIndexAt(row, x, bits)));
    }
  }
  FILE* file = std::fopen(plat::ToUtf8(path).c_str(), "wb");
  if (!file) return 0;
  const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  // fclose runs first, so the file is closed even after a short write, and an error in its final
  // flush counts as failure.
  return std::fclose(file) == 0 && written ? 1 : 0;
}
