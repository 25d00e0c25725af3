/*
 * Reads the first page of a TIFF into a packed DIB and writes an image's DIB as a one-page TIFF.
 * The reader takes the page's shape, refuses what it cannot show directly, checks the claimed
 * size, and then either converts rows from strips or tiles itself or leaves the decoding to
 * libtiff's RGBA interface. Results gather in a local record that reaches the caller only on
 * success; a failure passes on just its error code. The writer settles palette order and
 * photometric before it opens the file, then sets the tags, and writes the rows last.
 */
#include "raster/orv_image_tiff.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/qy_codepage.h"
#include "platform/plat_utf8.h"
#include "core/orv_error_codes.h"
#include "foundation/qy_profile_values.h"
#include "raster/orv_geotiff.h"
#include "raster/orv_image.h"
#include "raster/orv_picture_limits.h"
#include "raster/orv_tiff_page.h"
#include "raster/tiff_sample_stretch.h"
#include "raster/orv_wtiff_errors.h"
#include "raster/tiff_rules.h"

namespace {

// A read's messages are collected, for the loader to look at when it fails.
TIFF* OpenTiff(const std::u16string& path, const char* mode) { return OpenTiffFile(path, mode); }

// Looks at the three colour bytes of a four-byte palette entry and ignores the fourth. The writer
// uses it to tell a plain bilevel picture from one that needs a colour map.
bool BlackOrWhite(const uint8_t* e) {
  return (e[0] == 0 && e[1] == 0 && e[2] == 0) || (e[0] == 255 && e[1] == 255 && e[2] == 255);
}

// Reads the page through libtiff's RGBA interface: any layout libtiff knows,
// as 32 bits, or 24 when every pixel is opaque. Rows come bottom-up already.
PackedDib* ReadAsRgba(TIFF* tiff, uint32_t width, uint32_t height) {
  // May throw std::bad_alloc, which TiffReadDib turns into an error code.
  std::vector<uint32_t> raster(static_cast<size_t>(width) * height);
  // The last argument, 0, lets libtiff carry on after a decoding error instead of stopping at it.
  if (!TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_BOTLEFT, 0)) return nullptr;
  bool opaque = true;
  // A single pixel with alpha below 255 is enough to keep the picture at 32 bits.
  for (uint32_t p : raster) opaque = opaque && TIFFGetA(p) == 255;
  const int bits = opaque ? 24 : 32;
  PackedDib* dib = OrvAllocDib(static_cast<int>(width), static_cast<int>(height), bits, 0);
  if (!dib) return nullptr;
  const uint32_t stride = QyDibHeaderStride(*dib);
  uint8_t* rows = QyDibBits(dib);
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* out = rows + static_cast<size_t>(y) * stride;
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t p = raster[static_cast<size_t>(y) * width + x];
      *out++ = static_cast<uint8_t>(TIFFGetB(p));
      *out++ = static_cast<uint8_t>(TIFFGetG(p));
      *out++ = static_cast<uint8_t>(TIFFGetR(p));
      if (bits == 32) *out++ = static_cast<uint8_t>(TIFFGetA(p));
    }
  }
  return dib;
}

// Returns null so that an error path can record its code and leave in one statement. The other
// fields stay as TiffReadDib reset them.
PackedDib* Fail(TiffReadResult* result, int code) {
  if (result) result->error = code;
  return nullptr;
}

// Does the work of TiffReadDib and may throw std::bad_alloc. The DIB is a raw pointer here, so
// each error return after its allocation has to free it first.
PackedDib* ReadTiff(const std::u16string& path, TiffReadResult* result) {
  // Not memory-mapped: mapped pages of the file would count on top of the picture.
  TiffPtr tiff(OpenTiff(path, "rm"));
  if (!tiff) return Fail(result, kOrvErrorMalformed);
  TiffPageShape shape;
  if (!TiffReadPageShape(tiff.get(), &shape)) return Fail(result, kOrvErrorMalformed);
  // Samples that are stretched to 8 bits, or no picture, are the page
  // reader's: the RGBA interface would give them colours they do not have.
  if (TiffSampleKindOf(shape) != TiffSampleKind::kDirect) return Fail(result, kOrvErrorUnsupportedImage);
  const uint32_t width = shape.width, height = shape.height;
  const uint16_t bitsPerSample = shape.bitsPerSample, samples = shape.samples, photometric = shape.photometric;
  const uint16_t compression = shape.compression, planar = shape.planar;

  // Filled on the side and moved to the caller at the end, so a failed read never hands out half a
  // description.
  TiffReadResult found;
  found.compression = TiffCompressionCode(compression);
  found.resolution = TiffResolutionDpi(tiff.get(), 0);
  found.geoFlags = ReadGeoTiffKeys(tiff.get(), width, height, &found.geo, &found.rotation);
  char* pageName = nullptr;
  if (TIFFGetField(tiff.get(), TIFFTAG_PAGENAME, &pageName) && pageName && *pageName) {
    QyAnsiToCString(found.pageName, pageName);
  }

  // Strips of 1, 4 or 8 bits with palette or grey, and 8-bit RGB and RGBA,
  // are taken row by row; every other layout through the RGBA interface.
  const bool indexed = samples == 1 && (bitsPerSample == 1 || bitsPerSample == 4 || bitsPerSample == 8) &&
                       (photometric == PHOTOMETRIC_PALETTE || photometric == PHOTOMETRIC_MINISBLACK ||
                        photometric == PHOTOMETRIC_MINISWHITE);
  const bool direct = bitsPerSample == 8 && photometric == PHOTOMETRIC_RGB && (samples == 3 || samples == 4) &&
                      planar == PLANARCONFIG_CONTIG;
  const bool tiled = TIFFIsTiled(tiff.get()) != 0;
  const bool byRows = indexed || direct;
  // For the row route only: 1, 4 or 8 for indexed pages, 24 or 32 for RGB. The RGBA route picks
  // its own depth once it has seen the alpha values.
  const int bits = indexed ? bitsPerSample : 8 * samples;
  const int colours = indexed ? 1 << bitsPerSample : 0;
  // The claimed size against what the file can hold and what memory allows,
  // before anything of the picture's size is allocated (through the RGBA
  // route: a 32-bit raster and a picture of up to 32 bits).
  const uint64_t memory = byRows ? OrvDibBytesFor(width, height, bits, colours)
                                 : OrvDibBytesFor(width, height, 32, 0) + 4ull * width * height;
  if (const int code = TiffCheckPageClaim(tiff.get(), shape, memory)) return Fail(result, code);
  PackedDib* dib = nullptr;
  if (byRows) {
    dib = OrvAllocDib(static_cast<int>(width), static_cast<int>(height), bits, colours);
    if (!dib) return Fail(result, kOrvErrorNoMemory);
    // The palette has to fill the table exactly, 16 entries for 4 bits, or the page is refused.
    if (indexed && TiffBuildPalette(tiff.get(), shape, QyDibColorTable(dib)) != colours) {
      QyDibFree(dib);
      return Fail(result, kOrvErrorMalformed);
    }
    const uint32_t stride = QyDibHeaderStride(*dib);
    const tmsize_t lineBytes = TIFFScanlineSize(tiff.get());
    // Rows of the DIB are padded to four bytes, so a fitting line may be shorter than the stride:
    // 10 pixels of 24 bits give 30 bytes against 32. A longer one does not match the layout that
    // `bits` was worked out from.
    if (lineBytes <= 0 || static_cast<uint64_t>(lineBytes) > stride) {
      QyDibFree(dib);
      return Fail(result, kOrvErrorMalformed);
    }
    uint8_t* rows = QyDibBits(dib);
    // Rows from the top of the file land bottom-up; RGB turns into BGR.
    auto store = [&](uint32_t y, uint32_t x, const uint8_t* from, size_t pixels) {
      // File row 0 goes to DIB row height - 1. The column offset is exact only when x * bits is a
      // multiple of 8, which holds for strips (x is 0) and is enforced for tiles below.
      uint8_t* out = rows + static_cast<size_t>(height - 1 - y) * stride + static_cast<size_t>(x) * bits / 8;
      TiffConvertRow(shape, from, out, static_cast<uint32_t>(pixels));
    };
    if (tiled) {
      uint32_t tileWidth = 0, tileHeight = 0;
      TIFFGetField(tiff.get(), TIFFTAG_TILEWIDTH, &tileWidth);
      TIFFGetField(tiff.get(), TIFFTAG_TILELENGTH, &tileHeight);
      const tmsize_t tileBytes = TIFFTileSize(tiff.get());
      const uint64_t tileRowBytes = (uint64_t{tileWidth} * bits + 7) / 8;
      // The rows cut out of the buffer must lie within one decoded tile, and a tile must span
      // whole bytes, or the next tile would begin in the middle of a byte. At 1 bit a tile 16 wide
      // passes and puts its neighbour at byte 2.
      if (tileWidth == 0 || tileHeight == 0 || tileBytes <= 0 || tileRowBytes * tileHeight > uint64_t(tileBytes) ||
          (uint64_t{tileWidth} * bits) % 8 != 0) {
        QyDibFree(dib);
        return Fail(result, kOrvErrorMalformed);
      }
      std::vector<uint8_t> tile(static_cast<size_t>(tileBytes));
      for (uint32_t ty = 0; ty < height; ty += tileHeight) {
        for (uint32_t tx = 0; tx < width; tx += tileWidth) {
          if (TIFFReadTile(tiff.get(), tile.data(), tx, ty, 0, 0) < 0) {
            QyDibFree(dib);
            return Fail(result, kOrvErrorShortRead);
          }
          // Tiles at the right and bottom edges reach past the picture, and only the part inside
          // is stored: at width 100 with tiles of 64, the second tile gives 36 columns.
          const uint32_t across = std::min(tileWidth, width - tx);
          for (uint32_t r = 0; r < tileHeight && ty + r < height; ++r) {
            store(ty + r, tx, tile.data() + r * tileRowBytes, across);
          }
        }
      }
    } else {
      // A strip at a time, decoded (or, without compression, read) straight
      // into one strip's buffer; strips too large for that go row by row.
      uint32_t rowsPerStrip = height;
      TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
      // The tag's default is a huge number meaning one strip for the whole page; the clamp brings
      // it down to the height and also keeps a stored 0 from stalling the loop below.
      rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, height);
      const bool byStrips = uint64_t{rowsPerStrip} * static_cast<uint64_t>(lineBytes) <= kTiffStripBufferBytes;
      const uint32_t rowsPerRead = byStrips ? rowsPerStrip : 1;
      std::vector<uint8_t> buffer(static_cast<size_t>(rowsPerRead) * static_cast<size_t>(lineBytes));
      // In strip mode y is the first row of a strip on each turn, so TIFFComputeStrip names the
      // strips one after another. With 100 rows and strips of 32 the reads are 32, 32, 32 and 4
      // rows.
      for (uint32_t y = 0; y < height; y += rowsPerRead) {
        const uint32_t rows = std::min(rowsPerRead, height - y);
        const tmsize_t wanted = static_cast<tmsize_t>(rows) * lineBytes;
        // A strip that decodes to fewer bytes than wanted counts as a failed read, not as a partly
        // filled picture.
        const bool read = byStrips ? TIFFReadEncodedStrip(tiff.get(), TIFFComputeStrip(tiff.get(), y, 0),
                                                          buffer.data(), wanted) == wanted
                                   : TIFFReadScanline(tiff.get(), buffer.data(), y, 0) >= 0;
        if (!read) {
          QyDibFree(dib);
          return Fail(result, kOrvErrorShortRead);
        }
        for (uint32_t r = 0; r < rows; ++r) store(y + r, 0, buffer.data() + static_cast<size_t>(r) * lineBytes, width);
      }
    }
  } else {
    dib = ReadAsRgba(tiff.get(), width, height);
  }
  if (!dib) return Fail(result, kOrvErrorMalformed);
  if (found.resolution > 0) dib->biXPelsPerMeter = dib->biYPelsPerMeter = OrvDpiToPelsPerMetre(found.resolution);
  if (result) *result = std::move(found);
  return dib;
}

}  // namespace

// Clears the result first, so nothing of an earlier read survives a failure, and turns running out
// of memory into an error code. The caller owns the returned picture.
PackedDib* TiffReadDib(const std::u16string& path, TiffReadResult* result) {
  if (result) *result = TiffReadResult{};
  try {
    return ReadTiff(path, result);
  } catch (const std::bad_alloc&) {
    return Fail(result, kOrvErrorNoMemory);
  }
}

// Returns 1 when the page was written, else 0. Depths other than 1, 4, 8, 24 and 32 are refused
// before the file is opened.
int TiffWriteImage(const std::u16string& path, const OrvImage& image) {
  const PackedDib* dib = image.GetDib();
  if (!dib) return 0;
  const int bits = dib->biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return 0;
  const uint32_t width = static_cast<uint32_t>(dib->biWidth);
  const uint32_t height = static_cast<uint32_t>(std::abs(dib->biHeight));
  const int colours = static_cast<int>(dib->biClrUsed);
  const uint8_t* table = QyDibColorTable(dib);

  // A two-colour picture is written with its brighter entry first, its bits
  // inverted to match; the picture itself is left as it is.
  bool invert = false;
  std::vector<uint8_t> entries(table, table + 4 * colours);
  // With black as entry 0 and white as entry 1 the copied entries are swapped, and `invert` makes
  // TiffWriteRows flip the bits, so a white pixel stored as 1 goes out as 0 and still means white.
  if (bits == 1 && colours == 2 && TiffLuminance(&entries[0]) < TiffLuminance(&entries[4])) {
    invert = true;
    std::swap_ranges(entries.begin(), entries.begin() + 4, entries.begin() + 4);
  }
  uint16_t photometric = 0;
  if (bits == 1) {
    // Two colours such as red and white need a real colour map; pure black and white do without
    // one.
    if (colours == 2 && (!BlackOrWhite(&entries[0]) || !BlackOrWhite(&entries[4]))) photometric = PHOTOMETRIC_PALETTE;
    else photometric = TiffBilevelPhotometric(entries.data(), colours);
  } else if (bits == 4 || bits == 8) {
    photometric = colours == 0 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_PALETTE;
  } else {
    photometric = PHOTOMETRIC_RGB;
  }
  const uint16_t samples = bits == 24 ? 3 : bits == 32 ? 4 : 1;

  TiffPtr tiff(OpenQuietTiff(path, "w"));
  if (!tiff) return 0;
  TIFF* t = tiff.get();
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(bits / samples));
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
  if (bits == 32) {
    const uint16_t extra = EXTRASAMPLE_ASSOCALPHA;
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
  }
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  // Asked for only after size, samples and depth are set, because libtiff works the default out
  // from the length of a row.
  uint32_t rowsPerStrip = TIFFDefaultStripSize(t, 0xFFFFFFFFu);
  if (image.GetResolutionDpi() > 0) {
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(image.GetResolutionDpi()));
    TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(image.GetResolutionDpi()));
  }
  TIFFSetField(t, TIFFTAG_SUBFILETYPE, 0);
  char pageName[1024] = {};
  QyWideToAnsiBuf(image.GetTitle().c_str(), pageName, sizeof pageName);
  if (pageName[0]) TIFFSetField(t, TIFFTAG_PAGENAME, pageName);
  std::vector<uint16_t> red, green, blue;
  if (photometric == PHOTOMETRIC_PALETTE) {
    const int size = 1 << (bits / samples);
    red.assign(size, 0), green.assign(size, 0), blue.assign(size, 0);
    for (int i = 0; i < colours && i < size; ++i) {
      // DIB entries run blue, green, red, and TIFF maps hold 16 bits a channel: 255 becomes 65535
      // and 128 becomes 32896. Slots beyond the picture's colours stay black.
      blue[i] = static_cast<uint16_t>(entries[4 * i] * 65535 / 255);
      green[i] = static_cast<uint16_t>(entries[4 * i + 1] * 65535 / 255);
      red[i] = static_cast<uint16_t>(entries[4 * i + 2] * 65535 / 255);
    }
    TIFFSetField(t, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
  }
  const uint16_t compression = TiffCompressionFor(image.GetTiffCompression(), bits);
  TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
  // The predictor and the JPEG quality belong to their codecs, so libtiff accepts them only once
  // the compression tag is set.
  if (compression == COMPRESSION_LZW && bits >= 8) TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  if (compression == COMPRESSION_JPEG) {
    TIFFSetField(t, TIFFTAG_JPEGQUALITY, image.GetJpegQuality());
    // JPEG codes blocks of 8 rows, so strips are rounded up to a multiple of 8: 21 rows become 24.
    rowsPerStrip = (rowsPerStrip + 7) / 8 * 8;
  }
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
  const std::u16string copyright = image.GetParam(u"CopyRight", u"");
  const std::string copyrightUtf8 = plat::ToUtf8(copyright);
  if (!copyright.empty()) TIFFSetField(t, TIFFTAG_COPYRIGHT, copyrightUtf8.c_str());

  if (image.GetGeoTiffOption() != 0 && QyGetProfileInt(u"SystemEnvMgr", u"NoGeoTiff", 0) <= 0) {
    WriteGeoTiffKeys(t, width, height, image.GetBlock());
  }

  // The sample count is passed as 0 for indexed pictures, and a positive biHeight tells the callee
  // that the rows are stored bottom-up.
  if (!TiffWriteRows(t, QyDibBits(dib), QyDibHeaderStride(*dib), width, height, dib->biHeight > 0,
                     samples > 1 ? samples : 0, invert))
    return 0;
  // TIFFClose reports no errors, so the flush is where a failed write shows. The release that
  // follows keeps the smart pointer from closing the file a second time.
  if (!TIFFFlush(t)) return 0;
  TIFFClose(tiff.release());
  return 1;
}
