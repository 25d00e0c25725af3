// The TIFF codec's entry points: the header and georeference of an image
// (TiffReadInfo) and the image decoded into a new packed image
// (TiffLoadImage, TiffLoadImageInto), with the codec's result codes.
// Decoding is libtiff's, through the picture readers of the raster images.
// The page names the image: kTiffFirstPage (or 0) the first directory of the
// file, n the directory after n others; a page the file does not have is -6.
// Pages of 16-bit samples keep them: 16-bit grey, 48-bit RGB, 64-bit RGBA
// pictures, each sample a little-endian word, blue first.
#pragma once
#include <cstdint>
#include <string>

#include "graphics/packed_dib.h"

class GeoTiffReadInfo;

inline constexpr int kTiffOk = 0;
inline constexpr int kTiffCannotOpen = -4;    // the file cannot be opened
inline constexpr int kTiffDamaged = -6;       // not a TIFF file, or a damaged one
inline constexpr int kTiffUnsupported = -9;   // a layout that is not decoded
inline constexpr int kTiffNoMemory = -14;     // no memory for the directory, tables or image
inline constexpr int kTiffDepthMismatch = -26;
inline constexpr int kTiffNeedsOtherDecoder = -998;
inline constexpr int kTiffFirstPage = -1;

// Compression kinds reported and taken back by the writer.
inline constexpr int kTiffCompressNone = 0;
inline constexpr int kTiffCompressLzw = 1;
inline constexpr int kTiffCompressPackBits = 2;
inline constexpr int kTiffCompressCcittRle = 3;
inline constexpr int kTiffCompressCcittT4 = 4;
inline constexpr int kTiffCompressCcittT6 = 5;
inline constexpr int kTiffCompressCmyk = 0x200;

// The most directory entries a directory may hold.
inline constexpr int kTiffMaxDirectoryEntries = 5460;

// The image kit's descriptor of a packed image.
struct ImageKitDesc {
  uint8_t* Pixels = nullptr;
  int StartX = 0, StartY = 0, EndX = -1, EndY = -1;  // end inclusive
  int Stride = 0;
  uint8_t* ColorTable = nullptr;
  int Colors = 0;
  int Flags = 0;  // bit 0 a grey palette
  PackedDib* Dib = nullptr;
};

// Progress: (-1, rows) before decoding, then (row, rows) of rows matching
// the mask the first call answered.
using TiffProgress = int (*)(int done, int total);

// The header of the page: size 40, width, length, one plane, the
// rounded depth; the integer X resolution (72 without the tag); the
// georeference; 512 for CMYK. 0 or a negative code.
int TiffReadInfo(const std::u16string& path, BITMAPINFOHEADER* header, int* resolution, int page,
                 GeoTiffReadInfo* geo, int* cmyk);
// The page into a new packed image in the descriptor (the caller
// frees it); its compression kind, resolution and georeference.
int TiffLoadImage(const std::u16string& path, ImageKitDesc* desc, TiffProgress progress, int* compression,
                  int* resolution, int page, GeoTiffReadInfo* geo);
// The same, leaving a first page compressed with JPEG (-998, no image) to
// another decoder.
int TiffLoadImageInto(const std::u16string& path, ImageKitDesc* desc, TiffProgress progress, int* compression,
                      int* resolution, int page, GeoTiffReadInfo* geo);
