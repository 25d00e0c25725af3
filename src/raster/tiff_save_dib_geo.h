// The TIFF writer of the image kit: one picture as one little-endian page in
// strips, with a fixed layout (the 8-byte header, the directory block of 622
// bytes at offset 8, its values from offset 630, the strips after room kept
// for them), and, for a picture on a ground system, the GeoTIFF tags, keys
// and the scale text "ORV(<denominator>)".
#pragma once
#include <string>

#include "graphics/packed_dib.h"
#include "raster/tiff_codec.h"

class CoordInfo;

// Results beside kTiffOk and the codec's codes.
inline constexpr int kTiffShortWrite = -3;
inline constexpr int kTiffCannotCreate = -10;
inline constexpr int kTiffAreaOutside = -1;
inline constexpr int kTiffTooManyChanges = -44;

// Flags added to the compression kind.
inline constexpr int kTiffKeepByteOrder = 0x100;

// Saves the picture at path. kind is a compression kind (0 none, 1 LZW,
// 2 PackBits, 3 and 4 CCITT modified Huffman, 5 CCITT T.6; the CCITT kinds
// only for 1-bit pictures, otherwise none) with the flags 0x100 (32-bit
// pixels keep their byte order) and 0x200 (CMYK). dpi goes to both
// resolutions (300 from 32768 up); page is -1 (a new file of one page).
// A ground coordinate system adds the georeference; userProjection writes a
// plane zone as a user-defined transverse Mercator. text is not used; the
// page name, when given and not empty, is stored in the 8-bit code page.
// 0, or a negative code; a failed save leaves no file.
int TiffSaveDibGeo(const std::u16string& path, const PackedDib* dib, TiffProgress progress, int kind, int dpi,
                   int page, const CoordInfo* coord, int userProjection, const char16_t* text,
                   const char16_t* pageName);
