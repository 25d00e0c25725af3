// Regions of an open TIFF: the level that suits the scale, the rectangle
// mapped into it, and a nearest-neighbour sample of only the strips or tiles
// that the rectangle meets.
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "raster/orv_image.h"
#include "raster/orv_image_reduce_blend.h"
#include "raster/orv_tiff_page.h"
#include "raster/orv_wtiff.h"
#include "raster/tiff_sample_stretch.h"

namespace {

// A band (one strip or one row of tiles) larger than this is not read.
constexpr uint64_t kMaxBandBytes = 1ull << 31;
// The most pixels of the level a stretched pyramid's range is found on.
constexpr uint64_t kRangeLevelPixels = 64ull << 20;

int32_t Trunc(double v) { return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0)); }

// Output pixel i of a row of `depth` bits takes source pixel c.
void PickPixels(int depth, const uint8_t* source, const std::vector<uint32_t>& columns, uint8_t* out,
                uint32_t stride) {
  const size_t count = columns.size();
  if (depth == 1 || depth == 4) {
    std::memset(out, 0, stride);
    for (size_t i = 0; i < count; ++i) {
      const uint32_t c = columns[i];
      if (depth == 1) {
        if (source[c >> 3] & (0x80 >> (c & 7))) out[i >> 3] |= static_cast<uint8_t>(0x80 >> (i & 7));
      } else {
        const uint8_t nibble = (c & 1) ? source[c >> 1] & 0x0F : source[c >> 1] >> 4;
        out[i >> 1] |= static_cast<uint8_t>((i & 1) ? nibble : nibble << 4);
      }
    }
    return;
  }
  const size_t bytes = static_cast<size_t>(depth) / 8;
  for (size_t i = 0; i < count; ++i) std::memcpy(out + i * bytes, source + columns[i] * bytes, bytes);
}

// An RGBA value as red, green, blue (and alpha) bytes.
void StoreRgba(uint32_t value, uint8_t* out, int bytes) {
  out[0] = static_cast<uint8_t>(TIFFGetR(value));
  out[1] = static_cast<uint8_t>(TIFFGetG(value));
  out[2] = static_cast<uint8_t>(TIFFGetB(value));
  if (bytes == 4) out[3] = static_cast<uint8_t>(TIFFGetA(value));
}

}  // namespace

PackedDib* OrvWTiff::ReadRegion(int32_t* rect, double scale) {
  if (m_tiff == nullptr || m_directories.empty() || rect == nullptr || m_header.biWidth <= 0 ||
      m_header.biHeight <= 0)
    return nullptr;
  const size_t count = m_directories.size();
  const double fullWidth = m_header.biWidth, fullHeight = m_header.biHeight;
  size_t level = 0;
  if (scale <= 0.5 && count >= 2) {
    level = count - 1;
    for (size_t i = 0; i < count; ++i) {
      if (m_directories[i].width / fullWidth <= 1.5 * scale) {
        level = i;
        break;
      }
    }
  }
  int32_t mapped[4] = {rect[0], rect[1], rect[2], rect[3]};
  if (level > 0) {
    const double width = m_directories[level].width, length = m_directories[level].length;
    mapped[0] = Trunc(width * rect[0] / fullWidth);
    mapped[2] = Trunc(width * rect[2] / fullWidth + 0.5);
    mapped[1] = Trunc(length * rect[1] / fullHeight);
    mapped[3] = Trunc(length * rect[3] / fullHeight + 0.5);
  }
  const int w = std::min(Trunc((static_cast<double>(rect[2]) - rect[0]) * scale + 0.5), mapped[2] - mapped[0]);
  const int h = std::min(Trunc((static_cast<double>(rect[3]) - rect[1]) * scale + 0.5), mapped[3] - mapped[1]);
  PackedDib* dib = nullptr;
  if (TIFFSetDirectory(m_tiff, static_cast<tdir_t>(level))) dib = ReadRegionScaled(m_tiff, mapped, w, h);
  rect[2] -= 1;
  rect[3] -= 1;
  return dib;
}

PackedDib* OrvWTiff::ReadRegionScaled(tiff* handle, const int32_t* rect, int w, int h) {
  if (handle == nullptr || rect == nullptr || w <= 0 || h <= 0) return nullptr;
  const int64_t qLeft = rect[0], qTop = rect[1], qRight = rect[2], qBottom = rect[3];
  if (qRight - qLeft < w || qBottom - qTop < h) return nullptr;
  TiffPageShape shape;
  if (!TiffReadPageShape(handle, &shape) || shape.width == 0 || shape.height == 0) return nullptr;
  if (TiffSampleKindOf(shape) == TiffSampleKind::kRefused) return nullptr;
  if (shape.stretch) {
    // Every level is stretched by one range, found once: that of the full
    // picture, or of its first level of at most kRangeLevelPixels when the
    // picture is larger, so that no first view reads the whole of it.
    if (!m_stretchKnown) {
      const tdir_t current = TIFFCurrentDirectory(handle);
      size_t level = 0;
      while (level + 1 < m_directories.size() &&
             uint64_t{m_directories[level].width} * m_directories[level].length > kRangeLevelPixels)
        ++level;
      TiffPageShape first;
      if (TIFFSetDirectory(handle, static_cast<tdir_t>(level)) && TiffReadPageShape(handle, &first) && first.stretch)
        TiffFindStretchRange(handle, &first);
      m_stretchRange[0] = first.stretchLo, m_stretchRange[1] = first.stretchHi;
      m_stretchKnown = true;
      if (!TIFFSetDirectory(handle, current)) return nullptr;
    }
    shape.stretchLo = m_stretchRange[0], shape.stretchHi = m_stretchRange[1];
  }
  const int64_t width = shape.width, height = shape.height;
  const bool rgba = TiffUsesRgbaInterface(shape);
  uint8_t table[256 * 4] = {};
  const int colours = TiffBuildPalette(handle, shape, table);
  if (!rgba) TiffAskJpegAsRgb(handle, shape);

  const bool tiled = TIFFIsTiled(handle) != 0;
  uint32_t tileWidth = 0, tileLength = 0;
  if (tiled && (!TIFFGetField(handle, TIFFTAG_TILEWIDTH, &tileWidth) ||
                !TIFFGetField(handle, TIFFTAG_TILELENGTH, &tileLength) || tileWidth == 0 || tileLength == 0))
    return nullptr;
  const uint64_t bandHeight = tiled ? tileLength : shape.rowsPerStrip;
  const uint64_t bandPixels = tiled ? (width + tileWidth - 1) / tileWidth * tileWidth : width;
  // Pixels taken through the RGBA interface are kept as red, green, blue
  // (and alpha) bytes and then converted like 8-bit RGB rows.
  TiffPageShape rowShape = shape;
  if (rgba) {
    rowShape.bitsPerSample = 8;
    rowShape.samples = static_cast<uint16_t>(shape.depth / 8);
    rowShape.photometric = PHOTOMETRIC_RGB;
    rowShape.planar = PLANARCONFIG_CONTIG;
  }
  const uint64_t bandRowBytes = TiffRawRowBytes(rowShape, bandPixels);
  const uint64_t convertedBytes = (bandPixels * shape.depth + 7) / 8;
  if (bandRowBytes == 0 || bandRowBytes * bandHeight > kMaxBandBytes || convertedBytes > kMaxBandBytes) return nullptr;

  PackedDib* dib = OrvAllocDib(w, h, shape.depth, colours);
  if (dib == nullptr) return nullptr;
  if (colours > 0) std::memcpy(QyDibColorTable(dib), table, static_cast<size_t>(colours) * 4);
  const uint32_t stride = QyDibHeaderStride(*dib);

  // Column map: output column i takes source column trunc(i / w x width + left),
  // in whole numbers, so that at full scale column i is left + i exactly.
  std::vector<uint32_t> columns(static_cast<size_t>(w));
  const double qHeight = static_cast<double>(qBottom - qTop);
  for (int i = 0; i < w; ++i) {
    const int64_t c = i * (qRight - qLeft) / w + qLeft;
    columns[static_cast<size_t>(i)] = static_cast<uint32_t>(std::clamp<int64_t>(c, 0, width - 1));
  }
  const uint32_t firstColumn = *std::min_element(columns.begin(), columns.end());
  const uint32_t lastColumn = *std::max_element(columns.begin(), columns.end());
  const uint32_t spanStart = tiled ? firstColumn / tileWidth * tileWidth : 0;
  const uint32_t spanPixels = lastColumn + 1 - spanStart;
  // At full scale the output row is the converted source columns as they
  // stand: converted straight into the picture.
  bool sameColumns = shape.depth >= 8;
  for (int i = 0; i < w && sameColumns; ++i) sameColumns = columns[static_cast<size_t>(i)] == firstColumn + i;
  // Row map: source row y goes to output row trunc(h x (y - top) / height + 0.5).
  auto outputRow = [&](int64_t y) {
    return static_cast<int64_t>(std::trunc(h * (static_cast<double>(y - qTop) / qHeight) + 0.5));
  };

  std::vector<uint8_t> band(static_cast<size_t>(bandRowBytes * bandHeight), 0xFF);
  std::vector<uint8_t> converted(static_cast<size_t>(convertedBytes));
  std::vector<uint8_t> tileBuffer;
  std::vector<uint32_t> rgbaBuffer;
  uint64_t tileRowBytes = 0;
  if (tiled && !rgba) {
    const tmsize_t tileBytes = TIFFTileSize(handle);
    tileRowBytes = TiffRawRowBytes(shape, tileWidth);
    if (tileBytes <= 0 || tileRowBytes * tileLength > static_cast<uint64_t>(tileBytes)) {
      QyDibFree(dib);
      return nullptr;
    }
    tileBuffer.resize(static_cast<size_t>(tileBytes));
  } else if (rgba) {
    rgbaBuffer.resize(static_cast<size_t>(tiled ? uint64_t{tileWidth} * tileLength : width * bandHeight));
  }
  const int rgbaBytes = rowShape.samples;
  uint8_t* rows = QyDibBits(dib);
  int64_t lastOutput = -1;

  for (int64_t bandTop = 0; bandTop < height && bandTop <= qBottom; bandTop += static_cast<int64_t>(bandHeight)) {
    const int64_t bandEnd = std::min<int64_t>(bandTop + static_cast<int64_t>(bandHeight), height);
    if (bandEnd <= qTop) continue;
    const int64_t first = std::max(bandTop, qTop), last = std::min(bandEnd, qBottom);
    bool needed = false;
    for (int64_t y = first; y < last && !needed; ++y) {
      const int64_t o = outputRow(y);
      needed = o >= 0 && o < h && o > lastOutput;
    }
    if (!needed) continue;
    const int64_t bandRows = bandEnd - bandTop;
    if (tiled) {
      for (int64_t tileLeft = 0; tileLeft < width; tileLeft += tileWidth) {
        if (tileLeft > qRight || tileLeft + tileWidth <= qLeft) continue;
        ++m_decodedBlocks;
        const uint32_t x = static_cast<uint32_t>(tileLeft), y = static_cast<uint32_t>(bandTop);
        if (rgba) {
          // Rows come bottom-up: tile row r is raster row length - 1 - r. A
          // failed tile reads black and transparent.
          if (!TIFFReadRGBATile(handle, x, y, rgbaBuffer.data()))
            std::fill(rgbaBuffer.begin(), rgbaBuffer.end(), 0u);
          for (uint32_t r = 0; r < tileLength; ++r) {
            const uint32_t* from = rgbaBuffer.data() + static_cast<size_t>(tileLength - 1 - r) * tileWidth;
            uint8_t* to = band.data() + r * bandRowBytes + static_cast<uint64_t>(tileLeft) * rgbaBytes;
            for (uint32_t i = 0; i < tileWidth; ++i) StoreRgba(from[i], to + i * rgbaBytes, rgbaBytes);
          }
        } else {
          // A tile that cannot be read shows white.
          if (TIFFReadTile(handle, tileBuffer.data(), x, y, 0, 0) < 0)
            std::fill(tileBuffer.begin(), tileBuffer.end(), uint8_t{0xFF});
          const uint64_t offset = TiffRawRowBytes(shape, static_cast<uint64_t>(tileLeft));
          for (uint32_t r = 0; r < tileLength; ++r)
            std::memcpy(band.data() + r * bandRowBytes + offset, tileBuffer.data() + r * tileRowBytes, tileRowBytes);
        }
      }
    } else {
      ++m_decodedBlocks;
      const uint32_t y = static_cast<uint32_t>(bandTop);
      if (rgba) {
        // A strip's rows come bottom-up over the rows it holds.
        if (!TIFFReadRGBAStrip(handle, y, rgbaBuffer.data())) std::fill(rgbaBuffer.begin(), rgbaBuffer.end(), 0u);
        for (int64_t r = 0; r < bandRows; ++r) {
          const uint32_t* from = rgbaBuffer.data() + static_cast<size_t>(bandRows - 1 - r) * width;
          uint8_t* to = band.data() + r * bandRowBytes;
          for (int64_t i = 0; i < width; ++i) StoreRgba(from[i], to + i * rgbaBytes, rgbaBytes);
        }
      } else {
        TIFFReadEncodedStrip(handle, TIFFComputeStrip(handle, y, 0), band.data(),
                             static_cast<tmsize_t>(band.size()));
      }
    }
    for (int64_t y = first; y < last; ++y) {
      const int64_t o = outputRow(y);
      if (o < 0 || o >= h || o <= lastOutput) continue;
      const uint8_t* raw = band.data() + static_cast<uint64_t>(y - bandTop) * bandRowBytes;
      uint8_t* out = rows + static_cast<size_t>(h - 1 - o) * stride;
      lastOutput = o;
      if (sameColumns) {
        TiffConvertRow(rowShape, raw + TiffRawRowBytes(rowShape, firstColumn), out, static_cast<uint32_t>(w));
        continue;
      }
      TiffConvertRow(rowShape, raw + TiffRawRowBytes(rowShape, spanStart),
                     converted.data() + static_cast<uint64_t>(spanStart) * shape.depth / 8, spanPixels);
      PickPixels(shape.depth, converted.data(), columns, out, stride);
    }
  }
  return dib;
}

int OrvWTiff::GetDeepSampleRange(int flags, OrvSampleRange* range) {
  if (range == nullptr || m_tiff == nullptr || m_header.biWidth <= 0 || m_header.biHeight <= 0) return 0;
  const int bits = m_header.biBitCount;
  if (bits != 16 && bits != 48 && bits != 64) return 0;
  const int rangeFlags = flags & kReduceSignedGrey;
  if (m_deepRangeFlags != rangeFlags) {
    // The full image in blocks of this many pixels a side, so that no read
    // holds more than a block of it.
    constexpr int32_t kBlock = 1024;
    constexpr int64_t kMostBlocks = 65536;
    const int64_t blocks = (int64_t{m_header.biWidth} + kBlock - 1) / kBlock * ((int64_t{m_header.biHeight} + kBlock - 1) / kBlock);
    if (blocks > kMostBlocks) return 0;
    OrvSampleRange found = OrvSampleRangeStart(bits, flags);
    for (int32_t top = 0; top < m_header.biHeight; top += kBlock)
      for (int32_t left = 0; left < m_header.biWidth; left += kBlock) {
        int32_t rect[4] = {left, top, std::min(left + kBlock, m_header.biWidth), std::min(top + kBlock, m_header.biHeight)};
        PackedDib* block = ReadRegion(rect, 1.0);
        if (block == nullptr) return 0;
        OrvSampleRangeAdd(block, flags, &found);
        QyDibFree(block);
      }
    m_deepRangeFlags = rangeFlags;
    m_deepRange[0] = found.lo, m_deepRange[1] = found.hi;
  }
  range->lo = m_deepRange[0], range->hi = m_deepRange[1];
  return 1;
}
