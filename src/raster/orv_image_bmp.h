// BMP files and bare pictures on files: the 14-byte file header ("BM", file
// size, two reserved words, offset of the rows) followed by the PackedDib
// byte for byte; and the sniffing of an image file's kind.
#pragma once
#include <cstdint>
#include <string>

#include "graphics/packed_dib.h"

class CFile;
class QyProgress;

// Reads a BMP's headers: 1 when they are an uncompressed BMP, with the
// image size and (up to 8 bits) the colour count completed.
int ReadBmpInfo(CFile* file, BITMAPINFOHEADER* header);
// A picture from a BMP from the file's position. Status: 102 short file
// (also a picture larger than the file holds, refused before allocating),
// 1003 not an uncompressed BMP, 90 no memory, 9 cancelled.
PackedDib* OrvImageFromBmpFile(CFile* file, int* status, QyProgress* progress);
// The block's DibTotalSize bytes (nothing for a header size other than 40),
// and a block read back (null when short or malformed).
void DibWriteToFile(CFile* file, const PackedDib* dib);
PackedDib* DibReadFromFile(CFile* file);
// 1 BMP, 2 PNG, 3 TIFF or JPEG, 9 the program's own image block file, 0
// other; the position is kept.
int ImageFileKind(CFile* file);
// The image kit's BMP reader (the drawing layer's image readers: other
// header sizes, compressions and bit fields): 0 with a new 24- or 32-bit
// picture in `out`, else the kit's code (-4 no file, -21 a header claiming
// more than the pixel cap, -999 not read).
int ImageKitLoadBmpFile(const std::u16string& path, PackedDib** out);
inline constexpr int kImageKitFileNotFound = -4;
inline constexpr int kImageKitNoMemory = -21;
inline constexpr int kImageKitUnknownFormat = -999;
// The image kit's codes as the program's error codes.
int ImageKitErrorToCode(int code);
