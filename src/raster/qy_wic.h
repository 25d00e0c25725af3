// QyWIC: the imaging component's decoders and encoders, shaped as the
// program's callers expect them, over libpng, libjpeg, libtiff, giflib and
// the Qt image readers: a file or bytes in memory become a new PackedDib of
// the frame's own pixel format (24, 32 bits, or 1, 2, 4, 8 bits with the
// decoder's palette); 24- and 32-bit pictures are written as PNG, JPEG, TIFF,
// GIF or BMP. Formats the decoders do not deliver as one of the accepted
// pixel formats (grey, 16 bits per channel, premultiplied alpha) are refused
// with -8. HD Photo and HEIF are decoded and encoded by the programs of
// their Debian packages (JxrDecApp and JxrEncApp, heif-convert and
// heif-enc), -2 without them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/packed_dib.h"

class CMemFile;

// The decoders and encoders by container, in the order the bytes of an
// unknown kind are tried.
enum class QyWicCodec { kPng, kJpeg, kTiff, kGif, kHdp, kHeic, kIco, kBmp, kNone };

// Result codes.
inline constexpr int kWicOk = 0;
inline constexpr int kWicCannotOpen = -1;
inline constexpr int kWicNoCodec = -2;
inline constexpr int kWicCannotInitialise = -3;
inline constexpr int kWicNoFrame = -4;
inline constexpr int kWicFrameFailed = -5;
inline constexpr int kWicNoSize = -6;
inline constexpr int kWicNoFormat = -7;
inline constexpr int kWicFormatRefused = -8;
inline constexpr int kWicNoMemory = -9;
inline constexpr int kWicCopyFailed = -10;
inline constexpr int kWicNoEncoder = -998;
inline constexpr int kWicUnknownHint = -999;

// The container a hint or a path's extension names (".png", ".jpg", ".tif",
// ".gif", ".hdp", ".heic", ".ico", ".bmp", any case); kNone for others.
QyWicCodec QyWicCodecOfExtension(const std::u16string& extension);

class QyWIC {
 public:
  QyWIC() = default;
  virtual ~QyWIC() = default;

  // A file decoded by the decoder of its extension; any other extension is
  // read whole and every decoder tried.
  PackedDib* LoadFile(const std::u16string& path, int* code);
  // Bytes in memory with the decoder of the hint (empty: every decoder in
  // turn, the first image wins).
  PackedDib* DecodeStream(const std::u16string& hint, const uint8_t* data, size_t size, int* code);
  PackedDib* DecodeMemFile(const std::u16string& hint, CMemFile* file, int* code);
  // The first frame of the bytes through one decoder.
  PackedDib* DecodeWith(const std::vector<uint8_t>& stream, QyWicCodec decoder, int* code);

  // Encoding of 24- and 32-bit pictures (quality 0..1, limited); 1 done.
  // `rows` are the picture's memory rows (bottom row first).
  int SaveDib(const PackedDib* image, const uint8_t* rows, std::vector<uint8_t>* stream, QyWicCodec encoder,
              double quality, int* code);
  int SaveDibToStream(const PackedDib* image, std::vector<uint8_t>* stream, QyWicCodec encoder, double quality,
                      int* code);
  // Into a file chosen by its extension; a failed save after the file was
  // made leaves what was written.
  int SaveBitsToFile(const PackedDib* image, const uint8_t* rows, const std::u16string& path, double quality,
                     int* code);
  int SaveDibToFile(const PackedDib* image, const std::u16string& path, double quality, int* code);

  uint32_t LastIsCmyk = 0;
  int32_t ConvertCmyk = 1;
  uint32_t LastDpi = 0;
};
