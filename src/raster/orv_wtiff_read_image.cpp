// OrvWTiff reading one page into an OrvImage: strips and tiles converted
// band by band into the picture's rows, the layouts libtiff alone knows
// through its RGBA interface, then the page's title, resolution,
// georeference and copyright.
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "core/orv_error_codes.h"
#include "crs/geotiff_read_info.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_split_path.h"
#include "raster/orv_geotiff.h"
#include "raster/orv_image.h"
#include "raster/orv_picture_limits.h"
#include "raster/orv_tiff_page.h"
#include "raster/orv_wtiff.h"
#include "raster/orv_wtiff_errors.h"
#include "raster/tiff_rules.h"
#include "raster/tiff_sample_stretch.h"

namespace {

// Pages whose layout has no row conversion of its own: one sample of 2, 3
// or 9 to 15 bits, and several samples below 24 bits. libtiff's RGBA
// interface gives them colours.
bool IsOpenLayout(const TiffPageShape& s) {
  // A stretched page is never an open layout: its samples are scaled by the range that
  // TiffFindStretchRange finds, which libtiff's RGBA calls know nothing of.
  if (s.stretch) return false;
  if (s.samples == 1) return s.bitsPerSample == 2 || s.bitsPerSample == 3 || (s.bitsPerSample > 8 && s.bitsPerSample < 16);
  return s.samples >= 3 && s.depth < 24;
}

// A page that only this test catches goes through the RGBA interface but keeps shape.depth, since
// ReadImage picks 24 or 32 bits for open layouts alone.
bool IsTwelveBitJpeg(const TiffPageShape& s) {
  return s.compression == COMPRESSION_JPEG && s.bitsPerSample == 12 && s.samples == 3;
}

// The RGBA values (bottom row first) into the picture's rows: 16 bits take
// blue and green, 24 bits blue, green, red, 32 bits also alpha.
void StoreRgba(const std::vector<uint32_t>& raster, PackedDib* dib, uint32_t width, uint32_t height,
               QyProgress* progress, bool* cancelled) {
  const uint32_t stride = QyDibHeaderStride(*dib);
  // Whole bytes per pixel: 2, 3 or 4 for 16, 24 or 32 bits. The loop writes bytes 0 and 1 for each
  // pixel, so the picture must be at least 16 bits deep.
  const int bytes = dib->biBitCount / 8;
  uint8_t* rows = QyDibBits(dib);
  for (uint32_t y = 0; y < height; ++y) {
    // Raster and picture both start with the bottom row, so row y goes to row y. The rows that
    // putRow takes in ReadImage come top first and have to be flipped.
    uint8_t* out = rows + static_cast<size_t>(y) * stride;
    const uint32_t* in = raster.data() + static_cast<size_t>(y) * width;
    for (uint32_t x = 0; x < width; ++x, out += bytes) {
      const uint32_t v = in[x];
      out[0] = static_cast<uint8_t>(TIFFGetB(v));
      out[1] = static_cast<uint8_t>(TIFFGetG(v));
      if (bytes >= 3) out[2] = static_cast<uint8_t>(TIFFGetR(v));
      if (bytes == 4) out[3] = static_cast<uint8_t>(TIFFGetA(v));
    }
    // True at rows 1, 4097, 8193 and so on, so a picture of two rows reports once and one of a
    // single row not at all.
    if (progress && (y & 4095) == 1) {
      progress->SetProgress(y, height);
      if (progress->IsCancelled()) {
        *cancelled = true;
        // The rows not reached keep the zeros that ReadImage cleared them to.
        return;
      }
    }
  }
}

}  // namespace

int OrvWTiff::ReadImage(OrvImage* image, int page, GeoTiffReadInfo* infoOut, QyProgress* progress) {
  // Set first, so that an early return that names no other reason reports a malformed file. The
  // memory, cancel and success paths overwrite it.
  m_readError = kOrvErrorMalformed;
  m_placementFlags = 0;
  if (!m_tiff || m_directories.empty() || !image) return 0;
  TIFF* t = m_tiff;
  // Pages count from 1 and directories from 0: page 3 selects directory 2. A page of 0 or less
  // keeps the directory that is current in the handle.
  if (page >= 1 && !TIFFSetDirectory(t, static_cast<tdir_t>(page - 1))) return 0;
  TiffPageShape shape;
  if (!TiffReadPageShape(t, &shape)) return 0;
  const uint32_t width = shape.width, height = shape.height;
  const bool open = IsOpenLayout(shape);
  const bool rgba =
      open || TiffUsesRgbaInterface(shape) || (shape.samples == 2 && !shape.stretch) || IsTwelveBitJpeg(shape);
  int depth = shape.depth;
  // An open layout has no picture depth of its own. One sample of 12 bits or three of 4 bits
  // become 24 bits; with four or more samples there is room for alpha, so 32.
  if (open) depth = shape.samples >= 4 || shape.samples == 2 ? 32 : 24;
  // Kept in the object along with m_noData, because WriteGeoTiff uses both when it writes pages.
  m_sampleFormat = shape.sampleFormat;
  m_noData.clear();
  char* text = nullptr;
  // The no-data text as UTF-8 when it is of a sane length.
  if (TIFFGetField(t, TIFFTAG_GDAL_NODATA, &text) && text) {
    // The scan stops at 256 bytes, so text without an end in that span gives 256 and is refused
    // below; lengths 1 to 255 pass.
    const size_t length = strnlen(text, 256);
    if (length >= 1 && length <= 255) m_noData = QyMultiByteToWideStr(std::string_view(text, length), 65001);
  }

  // What the header claims against the file and the memory limit, before the picture is made.
  const uint64_t pictureBytes = static_cast<uint64_t>(QyDibStride(static_cast<uint64_t>(width) * depth)) * height;
  // The RGBA path holds a second copy of the page at 4 bytes a pixel, so 1000 x 1000 pixels add
  // 4,000,000 bytes to the claim. A result other than 0 is itself the error code.
  if (const int refused = TiffCheckPageClaim(t, shape, pictureBytes + (rgba ? 4ull * width * height : 0))) {
    m_readError = refused;
    if (refused == kOrvErrorNoMemory) SetError(kWTiffNoMemoryText);
    return 0;
  }
  if (const char16_t* refusal = TiffSampleRefusalText(shape)) {
    SetError(refusal);
    return 0;
  }
  // Stretched samples need their range over the page before any row.
  if (shape.stretch) TiffFindStretchRange(t, &shape);
  // Depths up to 8 get a full colour table, 2 entries for 1 bit and 256 for 8 bits; deeper
  // pictures have none.
  const int colours = depth <= 8 ? 1 << depth : 0;
  // The picture is a bare pointer until the image takes it over, so an exit added before
  // ExchangeDib must free it.
  PackedDib* dib = OrvAllocDib(static_cast<int>(width), static_cast<int>(height), depth, colours);
  if (!dib) {
    m_readError = kOrvErrorNoMemory;
    SetError(kWTiffNoMemoryText);
    return 0;
  }
  // A cancelled read still hands this picture to the image, so rows that were never filled must
  // hold zeros and not stray memory.
  std::memset(QyDibBits(dib), 0, pictureBytes);
  // Emptied so that the last title step can tell whether the page gave a name. A read that fails
  // after this point leaves the image untitled.
  image->SetTitle(u"");
  bool cancelled = false;
  bool failed = false;
  // The buffers below are vectors that may throw std::bad_alloc. It is caught here because nothing
  // else would free the picture.
  try {
    if (rgba) {
      // 12-bit JPEG pages need a libtiff built with 12-bit JPEG: otherwise
      // this read fails and the page is not read.
      std::vector<uint32_t> raster(static_cast<size_t>(width) * height);
      // The final 1 makes libtiff stop at the first decoding error, so a damaged page fails as a
      // whole here, while the strip and tile paths paint the damaged part white and go on.
      if (!TIFFReadRGBAImage(t, width, height, raster.data(), 1)) failed = true;
      else StoreRgba(raster, dib, width, height, progress, &cancelled);
    } else {
      // Other pages of up to 8 bits also get their table here, but an empty result is fatal only
      // where the pixels are indices into a ColorMap.
      if (depth <= 8 && TiffBuildPalette(t, shape, QyDibColorTable(dib)) == 0 && shape.photometric == PHOTOMETRIC_PALETTE)
        failed = true;  // a palette page without its ColorMap
      // Skipped for palette pages of up to 8 bits, whose samples are indices and not colours. It
      // stands before the tile size is asked and before any read, since libtiff's JPEG colour mode
      // affects both.
      if (depth > 8 || shape.photometric != PHOTOMETRIC_PALETTE) TiffAskJpegAsRgb(t, shape);
      const uint32_t stride = QyDibHeaderStride(*dib);
      uint8_t* rows = QyDibBits(dib);
      const unsigned mask = progress ? progress->GetUpdateMask(height, 0) : 0;
      uint64_t counter = 0;
      // Takes file row y, counted from the top, to its place in the bottom-up picture: with height
      // 100, row 0 goes to picture row 99. Call it once per row, as the counter is the progress
      // shown. A cancel only sets the flag, which the loops test.
      auto putRow = [&](uint32_t y, const uint8_t* raw) {
        TiffConvertRow(shape, raw, rows + static_cast<size_t>(height - 1 - y) * stride, width);
        ++counter;
        if (progress && (counter & mask) == 1) {
          progress->SetProgress(static_cast<int64_t>(counter), height);
          if (progress->IsCancelled()) cancelled = true;
        }
      };
      // With a single sample, separate and contiguous planes are laid out alike, so such pages
      // take the tile or strip path.
      const bool separateWide = shape.planar == PLANARCONFIG_SEPARATE && shape.samples > 1;
      if (!failed && separateWide) {
        // Separate planes of 16-bit samples: plane p lands at word 2, 1, 0 (then p).
        const int words = depth / 16;
        std::vector<uint8_t> line(static_cast<size_t>(TiffRawRowBytes(shape, width)) + 16);
        for (uint16_t plane = 0; plane < shape.samples && plane < words && !cancelled; ++plane) {
          // At 48 bits a pixel is 3 words, so plane 0 of pixel 5 lands at byte (5 x 3 + 2) x 2 =
          // 34, the last word of that pixel.
          const int word = plane < 3 ? 2 - plane : plane;
          for (uint32_t y = 0; y < height; ++y) {
            // The planes are the outer loop so that rows are asked for in rising order, which
            // libtiff needs to decode compressed scanlines without starting a strip again. A
            // failed row becomes full-scale samples instead of repeating the row before it.
            if (TIFFReadScanline(t, line.data(), y, plane) < 0) std::memset(line.data(), 0xFF, line.size());
            uint8_t* out = rows + static_cast<size_t>(height - 1 - y) * stride;
            for (uint32_t x = 0; x < width && shape.bitsPerSample == 16; ++x)
              std::memcpy(out + (static_cast<size_t>(x) * words + word) * 2, line.data() + 2 * x, 2);
          }
        }
      } else if (!failed && TIFFIsTiled(t)) {
        uint32_t tileWidth = 0, tileLength = 0;
        TIFFGetField(t, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(t, TIFFTAG_TILELENGTH, &tileLength);
        const uint64_t tileRow = TiffRawRowBytes(shape, tileWidth);
        const tmsize_t tileBytes = TIFFTileSize(t);
        // The copies below step through the tile by tileRow, so libtiff's tile size must cover
        // tileRow x tileLength. Tiles must also end on a whole byte, or the next would start
        // inside one: 16 pixels of 1 bit pass, 20 do not.
        if (tileWidth == 0 || tileLength == 0 || tileBytes <= 0 || tileRow * tileLength > static_cast<uint64_t>(tileBytes) ||
            (static_cast<uint64_t>(tileWidth) * shape.bitsPerSample * shape.samples) % 8 != 0) {
          failed = true;
        } else {
          // The band is as wide as the picture and not rounded up to whole tiles, which is why the
          // last tile of a row is cut.
          const uint64_t bandRow = TiffRawRowBytes(shape, width);
          std::vector<uint8_t> band(static_cast<size_t>(bandRow * tileLength) + 16), tile(static_cast<size_t>(tileBytes));
          for (uint32_t ty = 0; ty < height && !cancelled; ty += tileLength) {
            for (uint32_t tx = 0; tx < width; tx += tileWidth) {
              // A tile that does not decode shows white.
              if (TIFFReadTile(t, tile.data(), tx, ty, 0, 0) < 0) std::memset(tile.data(), 0xFF, tile.size());
              const uint64_t at = TiffRawRowBytes(shape, tx);
              // For 8-bit grey 100 pixels wide in tiles of 64, the second tile starts at byte 64
              // and gives min(64, 100 - 64) = 36 bytes.
              const size_t bytes = static_cast<size_t>(std::min<uint64_t>(tileRow, bandRow - at));
              for (uint32_t r = 0; r < tileLength; ++r)
                std::memcpy(band.data() + r * bandRow + at, tile.data() + r * tileRow, bytes);
            }
            for (uint32_t r = 0; r < tileLength && ty + r < height && !cancelled; ++r)
              putRow(ty + r, band.data() + r * bandRow);
          }
        }
      } else if (!failed) {
        const uint64_t bandRow = TiffRawRowBytes(shape, width);
        const uint32_t rowsPerStrip = shape.rowsPerStrip;
        std::vector<uint8_t> band(static_cast<size_t>(bandRow * rowsPerStrip) + 16);
        for (uint32_t first = 0; first < height && !cancelled; first += rowsPerStrip) {
          // The last strip may be short: with 100 rows in strips of 32, the strip at row 96 holds
          // 4. The read is limited to those rows.
          const uint32_t rowsHere = std::min(rowsPerStrip, height - first);
          const tstrip_t strip = TIFFComputeStrip(t, first, 0);
          // A strip that does not decode shows white, as a tile does, never
          // the rows of the band before it.
          if (TIFFReadEncodedStrip(t, strip, band.data(), static_cast<tmsize_t>(bandRow * rowsHere)) < 0)
            std::memset(band.data(), 0xFF, band.size());
          for (uint32_t r = 0; r < rowsHere && !cancelled; ++r) putRow(first + r, band.data() + r * bandRow);
        }
      }
    }
  } catch (const std::bad_alloc&) {
    m_readError = kOrvErrorNoMemory;
    SetError(kWTiffNoMemoryText);
    failed = true;
  }
  if (failed) {
    QyDibFree(dib);
    return 0;
  }
  // The image now owns the new picture, and the one it held before is freed.
  QyDibFree(image->ExchangeDib(dib));

  // Titles are tried in order: this page name, then the name in the georeference, which replaces
  // it, and last the file name if the title is still empty.
  if (TIFFGetField(t, TIFFTAG_PAGENAME, &text) && text && *text) {
    std::u16string title;
    QyAnsiToCString(title, text);
    image->SetTitle(title.c_str());
  }
  const int resolution = TiffResolutionDpi(t, kTiffDefaultDpi);
  image->SetResolution(resolution);

  GeoTiffReadInfo info;
  m_projectedCode = 0;
  // Both steps must succeed. If the tags cannot be read, ToCoordInfo is not called and
  // m_placementFlags keeps the 0 set at the start.
  if (ReadGeoTiffInfo(t, &info) == 0 &&
      (m_placementFlags = info.ToCoordInfo(*image, static_cast<int>(width), static_cast<int>(height))) != 0) {
    if (!info.PageName.empty()) image->SetTitle(info.PageName.c_str());
    if (!info.TransformationRead) image->SetRotation(info.GetRotation());
    if (!info.Citation.empty()) image->SetParam(u"GTCitationGeoKey", info.Citation.c_str());
    // Web Mercator metres were turned into degrees.
    if (info.MercatorMetres) image->SetParam(u"WebMercatorConv", u"1");
    if (info.ProjectedCSType > 0) m_projectedCode = info.ProjectedCSType;
  } else {
    // Unplaced: paper sized from the resolution, unless a world file places it.
    CoordBlock paper = image->GetBlock();
    // The paper placement goes in first, so that a world file read after it can replace it.
    paper.Type = kCoordPaper;
    image->SetBlock(paper);
    image->SetPaperFromResolution(resolution);
    OrvImage::ReadWorldFile(m_filePath, image, 0);
  }
  if (infoOut) *infoOut = info;
  image->SetTiffCompression(TiffCompressionCode(shape.compression));
  image->SetCmyk(shape.photometric == PHOTOMETRIC_SEPARATED);
  if (image->GetTitle().empty()) image->SetTitle(QySplitPath(m_filePath).GetFileName().c_str());
  if (TIFFGetField(t, TIFFTAG_COPYRIGHT, &text) && text && *text)
    image->SetParam(u"CopyRight", QyMultiByteToWideStr(text, -1).c_str());
  // A cancelled read returns 0 although the image already holds the partly filled picture and its
  // settings; the error code tells it from a failure.
  m_readError = cancelled ? kOrvErrorCancelled : kOrvErrorNone;
  return cancelled ? 0 : 1;
}

int OrvWTiffLoadImage(const std::u16string& path, OrvImage* image, GeoTiffReadInfo* info, int page,
                      QyProgress* progress, OrvWTiffReadFacts* facts) {
  OrvWTiff file;
  // Reset before opening, so that a file that does not open leaves default facts and not those of
  // an earlier call.
  if (facts) *facts = OrvWTiffReadFacts{};
  if (file.Open(path) <= 0) return 0;
  const int result = file.ReadImage(image, page, info, progress);
  // Filled in on failure too, so that the caller can learn why the read returned 0.
  if (facts) {
    facts->readError = file.GetReadError();
    facts->placement = file.GetPlacementFlags();
  }
  if (result) {
    image->SetBigTiff(file.IsBigTiff());
    if (!file.GetNoDataText().empty()) image->SetParam(u"@NoDataValue", file.GetNoDataText().c_str());
    if (file.GetProjectedCode()) image->SetParamInt(u"@ProjectedCSTypeGeoKey", file.GetProjectedCode());
  }
  return result;
}
