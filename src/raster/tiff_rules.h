// Rules the TIFF readers and writers share: the TIFF compression of an
// image's compression code, the integer luminance of a colour-table entry
// by which two-colour pictures are told apart, and how far a compression
// can unpack the bytes of a file.
#pragma once
#include <tiffio.h>

#include <algorithm>
#include <cstdint>

// Negative: CCITT Group 4 for 1 bit, LZW for 4, 8, 24 and 32 bits, else
// none; 1, 3, 4, 5: Group 4 for 1 bit, else LZW; 2 PackBits; 6 JPEG; the
// rest none.
inline uint16_t TiffCompressionFor(int code, int bits) {
  if (code < 0) {
    if (bits == 1) return COMPRESSION_CCITTFAX4;
    if (bits == 4 || bits == 8 || bits == 24 || bits == 32) return COMPRESSION_LZW;
    return COMPRESSION_NONE;
  }
  switch (code) {
    case 1: case 3: case 4: case 5: return bits == 1 ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW;
    case 2: return COMPRESSION_PACKBITS;
    case 6: return COMPRESSION_JPEG;
    default: return COMPRESSION_NONE;
  }
}

// (117 blue + 601 green + 306 red) >> 10 of an entry of blue, green, red.
inline int TiffLuminance(const uint8_t* entry) { return (117 * entry[0] + 601 * entry[1] + 306 * entry[2]) >> 10; }

// The photometric interpretation of a 1-bit picture of `colours` entries:
// min-is-white below two colours, else by which entry is brighter.
inline uint16_t TiffBilevelPhotometric(const uint8_t* entries, int colours) {
  if (colours < 2) return PHOTOMETRIC_MINISWHITE;
  return TiffLuminance(entries) - TiffLuminance(entries + 4) < 0 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_MINISWHITE;
}

// The most one byte of the file's strips can unpack to under the compression
// (deflate about 1032, LZW under 4096 with its 12-bit codes, PackBits 64,
// JPEG well under 1024 for blocks of one colour, the fax codes 8 rows as
// they spend at least one bit on a row); 0 where it is not bounded.
inline uint64_t TiffUnpackRatio(uint16_t compression, uint64_t rowBytes) {
  switch (compression) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return 64;
    case COMPRESSION_LZW: return 4096;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return 1032;
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG: return 1024;
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4: return rowBytes > UINT64_MAX / 8 ? 0 : 8 * std::max<uint64_t>(rowBytes, 1);
    default: return 0;
  }
}
