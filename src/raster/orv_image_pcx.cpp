/*
 * Reads PCX files into a bottom-up DIB and writes DIBs back as PCX. The reader checks the header,
 * weighs the claimed size against the file's length, unpacks the whole picture into one buffer and
 * then rearranges it row by row into the DIB. The writer goes the other way: it builds each scan
 * line plane by plane, packs it with PackLine and collects the finished file in memory before
 * opening the target. Both turn blue, green, red order in the DIB into red, green, blue order in
 * the file, and both treat a scan line as its planes laid end to end.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/orv_error_codes.h"
#include "core/orv_le.h"
#include "platform/plat_utf8.h"
#include "raster/dib_pixels.h"
#include "raster/orv_image.h"
#include "raster/orv_image_pcx_tga.h"
#include "raster/orv_picture_limits.h"

namespace {

constexpr int kHeaderBytes = 128;
constexpr uint8_t kManufacturer = 10;
constexpr uint8_t kPaletteMark = 0x0C;

// Appends one scan line run-length coded.
void PackLine(const uint8_t* line, size_t length, std::vector<uint8_t>* out) {
  // A count byte has six bits for the length, so a run ends at 63. A hundred equal bytes become
  // 0xFF with the value, then 0xE5 (0xC0 + 37) with the value.
  for (size_t i = 0; i < length;) {
    size_t run = 1;
    while (i + run < length && run < 63 && line[i + run] == line[i]) ++run;
    // A lone byte of 0xC0 or more also needs a count, since the reader would otherwise take its
    // top two bits for one. 0x12 is written as it is, 0xC5 becomes 0xC1 0xC5.
    if (run > 1 || line[i] >= 0xC0) out->push_back(static_cast<uint8_t>(0xC0 | run));
    out->push_back(line[i]);
    i += run;
  }
}

}  // namespace

// Returns a new DIB that the caller takes over, or null. A file that can't be opened gives null
// with error 0, so a caller must test the pointer and not just the code.
PackedDib* PcxReadDib(const std::u16string& path, SimpleImageReadResult* result) {
  SimpleImageReadResult found;
  // Every exit goes through here, so the result is filled in on failure too; the resolution is set
  // just before the last exit and stays 0 on the others.
  auto done = [&](PackedDib* dib, int code) {
    found.error = code;
    if (result) *result = found;
    return dib;
  };
  bool opened = false;
  const std::vector<uint8_t> file = OrvReadWholeFile(path, &opened);
  if (!opened) return done(nullptr, 0);
  // From here on the 128 header bytes are known to exist, which the fixed offsets below depend on.
  if (file.size() < kHeaderBytes || file[0] != kManufacturer || file[2] != 1) return done(nullptr, kOrvErrorMalformed);
  const uint8_t* h = file.data();
  const int bitsPerPlane = h[3];
  // The corners are inclusive: 0 to 639 is 640 pixels. Corners in the wrong order give zero or
  // less and are refused below.
  const int width = orv_le::GetU16(h + 8) - orv_le::GetU16(h + 4) + 1;
  const int height = orv_le::GetU16(h + 10) - orv_le::GetU16(h + 6) + 1;
  const int planes = h[65];
  const int lineBytes = orv_le::GetU16(h + 66);
  int bits = 0;
  if (bitsPerPlane == 8 && planes == 3) bits = 24;
  else if (bitsPerPlane == 8 && planes == 1) bits = 8;
  else if (bitsPerPlane == 1 && planes == 1) bits = 1;
  else if (bitsPerPlane == 1 && planes >= 2 && planes <= 4) bits = 4;  // index bits in planes
  else if (bitsPerPlane == 4 && planes == 1) bits = 4;
  // The last test makes a plane's line long enough for the width, so the pixel loops stay inside
  // it: 10 pixels of 1 bit need 2 bytes, and 1 byte is refused.
  if (!bits || width <= 0 || height <= 0 || lineBytes <= 0 || lineBytes * 8 < width * bitsPerPlane)
    return done(nullptr, kOrvErrorMalformed);
  const uint64_t scan = static_cast<uint64_t>(lineBytes) * planes;
  // A run of 63 bytes takes two: no file unpacks beyond 32 times its size.
  if (const int code = OrvCheckPictureClaim(static_cast<uint64_t>(width) * height, scan * height, file.size() * 32,
                                            OrvDibBytesFor(width, height, bits, 256) + scan * height))
    return done(nullptr, code);
  std::vector<uint8_t> plain(static_cast<size_t>(scan * height));
  size_t in = kHeaderBytes, out = 0;
  // The lines are unpacked as one stream, so a run may cross from one plane or scan line into the
  // next.
  while (out < plain.size() && in < file.size()) {
    uint8_t b = file[in++];
    size_t count = 1;
    if ((b & 0xC0) == 0xC0) {
      // A count of 0 still uses up its value byte but writes nothing.
      count = b & 0x3F;
      // A count byte with no value after it ends the loop early and is reported as a short read
      // below.
      if (in >= file.size()) break;
      b = file[in++];
    }
    // A run reaching past the last line is cut there instead of writing beyond the buffer.
    count = std::min(count, plain.size() - out);
    std::memset(plain.data() + out, b, count);
    out += count;
  }
  if (out < plain.size()) return done(nullptr, kOrvErrorShortRead);
  const int colours = bits <= 8 ? 1 << bits : 0;
  PackedDib* dib = OrvAllocDib(width, height, bits, colours);
  if (!dib) return done(nullptr, kOrvErrorNoMemory);
  uint8_t* table = QyDibColorTable(dib);
  if (bits == 8) {
    // The 256-colour palette follows a 0x0C mark at the end; without it the
    // picture is grey.
    const bool palette = file.size() >= kHeaderBytes + 769 && file[file.size() - 769] == kPaletteMark;
    for (int i = 0; i < 256; ++i) {
      // The palette is the last 768 bytes, three per colour as red, green, blue; entry 2 starts
      // 762 bytes before the end. The table wants blue first, hence the swap.
      const uint8_t* p = palette ? file.data() + file.size() - 768 + 3 * i : nullptr;
      table[4 * i] = p ? p[2] : static_cast<uint8_t>(i);
      table[4 * i + 1] = p ? p[1] : static_cast<uint8_t>(i);
      table[4 * i + 2] = p ? p[0] : static_cast<uint8_t>(i);
    }
  } else if (bits == 1) {
    table[0] = table[1] = table[2] = 0;
    table[4] = table[5] = table[6] = 255;
  } else if (bits == 4) {
    // The 16 colours sit in the header from byte 16, red first. With 2 or 3 planes the indices
    // reach only the first 4 or 8 of them.
    for (int i = 0; i < 16; ++i) {
      table[4 * i] = h[16 + 3 * i + 2];
      table[4 * i + 1] = h[16 + 3 * i + 1];
      table[4 * i + 2] = h[16 + 3 * i];
    }
  }
  const uint32_t stride = QyDibHeaderStride(*dib);
  uint8_t* rows = QyDibBits(dib);
  for (int y = 0; y < height; ++y) {
    const uint8_t* line = plain.data() + scan * static_cast<size_t>(y);
    uint8_t* row = rows + static_cast<size_t>(height - 1 - y) * stride;
    if (bits == 24) {
      for (int x = 0; x < width; ++x) {
        // The red, green and blue planes follow each other at a distance of lineBytes.
        row[3 * x + 2] = line[x];
        row[3 * x + 1] = line[lineBytes + x];
        row[3 * x] = line[2 * lineBytes + x];
      }
    } else if (bits == 4 && planes > 1) {
      for (int x = 0; x < width; ++x) {
        unsigned index = 0;
        // Plane p supplies bit p of the index: bits 1, 0, 1, 0 from planes 0 to 3 make index 5.
        for (int p = 0; p < planes; ++p) index |= DibIndexAt(line + p * lineBytes, x, 1) << p;
        // Even pixels take the high half of the byte and odd ones the low half. The OR counts on
        // the row starting out as zeros.
        row[x / 2] |= static_cast<uint8_t>(x % 2 ? index : index << 4);
      }
    } else {
      // The two row lengths are padded differently, so the shorter one limits the copy: 10 pixels
      // of 8 bits copy 10 bytes into a 12-byte row.
      std::memcpy(row, line, std::min<size_t>(stride, lineBytes));
    }
  }
  found.resolution = orv_le::GetU16(h + 12);
  return done(dib, 0);
}

// Returns 1 when the whole file was written, else 0. Pictures of 2 and 4 bits are widened to 8-bit
// indices; the alpha of 32-bit pictures is left out.
int PcxWriteImage(const std::u16string& path, const OrvImage& image) {
  const PackedDib* dib = image.GetDib();
  if (!dib || dib->biWidth <= 0 || dib->biWidth > 65535 || std::abs(dib->biHeight) > 65535) return 0;
  const int bits = dib->biBitCount;
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return 0;
  const int width = dib->biWidth, height = std::abs(dib->biHeight);
  const bool mono = bits == 1;
  const bool colour = bits > 8;
  const int planes = colour ? 3 : 1;
  const int planeBits = mono ? 1 : 8;
  int lineBytes = (width * planeBits + 7) / 8;
  lineBytes += lineBytes & 1;  // scan lines of an even byte count
  uint8_t header[kHeaderBytes] = {};
  header[0] = kManufacturer;
  header[1] = 5;
  header[2] = 1;
  header[3] = static_cast<uint8_t>(planeBits);
  // The upper left corner stays 0, 0 from the cleared header, so the inclusive lower right corner
  // is the size less one.
  orv_le::PutU16(header + 8, static_cast<uint16_t>(width - 1));
  orv_le::PutU16(header + 10, static_cast<uint16_t>(height - 1));
  const int dpi = std::min(std::max(image.GetResolutionDpi(), 0), 65535);
  orv_le::PutU16(header + 12, static_cast<uint16_t>(dpi));
  orv_le::PutU16(header + 14, static_cast<uint16_t>(dpi));
  const uint8_t* table = QyDibColorTable(dib);
  if (mono) {
    // A table with fewer than two colours leaves the others black, and nothing past its end is
    // read.
    for (int i = 0; i < 2 && i < static_cast<int>(dib->biClrUsed); ++i) {
      header[16 + 3 * i] = table[4 * i + 2];
      header[16 + 3 * i + 1] = table[4 * i + 1];
      header[16 + 3 * i + 2] = table[4 * i];
    }
  }
  header[65] = static_cast<uint8_t>(planes);
  orv_le::PutU16(header + 66, static_cast<uint16_t>(lineBytes));
  header[68] = 1;
  std::vector<uint8_t> out(header, header + kHeaderBytes);
  std::vector<uint8_t> line(static_cast<size_t>(lineBytes) * planes);
  const uint32_t stride = QyDibHeaderStride(*dib);
  const uint8_t* rows = QyDibBits(dib);
  const bool bottomUp = dib->biHeight > 0;
  for (int y = 0; y < height; ++y) {
    // A positive height means the bottom row is stored first; the file wants the top row first.
    const uint8_t* row = rows + static_cast<size_t>(bottomUp ? height - 1 - y : y) * stride;
    std::fill(line.begin(), line.end(), 0);
    if (colour) {
      const int step = bits / 8;
      for (int x = 0; x < width; ++x) {
        line[x] = row[step * x + 2];
        line[lineBytes + x] = row[step * x + 1];
        line[2 * lineBytes + x] = row[step * x];
      }
    } else if (mono) {
      std::memcpy(line.data(), row, static_cast<size_t>((width + 7) / 8));
    } else {
      for (int x = 0; x < width; ++x) line[x] = static_cast<uint8_t>(DibIndexAt(row, x, bits));
    }
    // Each plane is packed by itself, so no run written here crosses a plane or line end.
    for (int p = 0; p < planes; ++p) PackLine(line.data() + p * lineBytes, static_cast<size_t>(lineBytes), &out);
  }
  if (!colour && !mono) {
    out.push_back(kPaletteMark);
    for (int i = 0; i < 256; ++i) {
      // The palette has 256 entries whatever the table holds; the missing ones are black. With the
      // mark that makes 769 bytes, the distance from the end at which the reader looks.
      const bool present = i < static_cast<int>(dib->biClrUsed);
      out.push_back(present ? table[4 * i + 2] : 0);
      out.push_back(present ? table[4 * i + 1] : 0);
      out.push_back(present ? table[4 * i] : 0);
    }
  }
  FILE* file = std::fopen(plat::ToUtf8(path).c_str(), "wb");
  if (!file) return 0;
  const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  // Closing flushes what is still buffered, so a failure there counts as a failed write.
  return std::fclose(file) == 0 && written ? 1 : 0;
}
