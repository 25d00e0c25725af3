// Plain image files into packed images by extension: BMP and DIB files read
// here, the others (GIF, JPEG, PCX, TGA, PNG, TIFF) through the image kit
// the application installs; and the outside-codec entry points of the
// wavelet formats (ECW, JPEG 2000), which call the codec hooks the
// application installs (-9 where a hook is empty).
#pragma once
#include <cstdio>
#include <string>

#include "graphics/packed_dib.h"

class QyProgress;

// The image kit's loader of the non-BMP types: the path and its extension in
// lower case with the dot (".png"); a new image or null.
using ImageKitFileLoader = PackedDib* (*)(const std::u16string& path, const std::u16string& extension);
// Installs the loader (null: none) and answers the one before.
ImageKitFileLoader SetImageKitFileLoader(ImageKitFileLoader loader);

// A new image from the file, or null: unknown extension, a file that cannot
// be opened or read, or a damaged BMP.
PackedDib* LoadImageFileAsDib(const std::u16string& path);
// The rest of a BMP file after its 14-byte file header, whose pixel offset
// (bytes from the start of the file) is `pixelOffset`: a 40-byte header of
// an uncompressed bottom-up image of 1, 4, 8, 16, 24 or 32 bits, at most 256
// colours, the colour table, and every row; null for anything else, a size
// beyond the file, or rows cut short.
PackedDib* DibReadFromBmpFile(FILE* file, uint32_t pixelOffset);

inline constexpr int kQyCodecNoPath = -1;
inline constexpr int kQyCodecAbsent = -9;
struct QyCodecInfo {
  int32_t Width = 0, Height = 0, ColorKind = 0;
  uint8_t Rest[76] = {};
};
static_assert(sizeof(QyCodecInfo) == 88, "the codec information record is 88 bytes");

// The process-wide table of codec hooks, all empty at start: save, then
// information, whole load and region load for 8-bit paths (console code
// page, at most 259 bytes) and for wide paths. The wide hook of a kind is
// asked first. `progress` is the progress object of the call in progress.
struct QyCodecHooks {
  int (*Save)(const char16_t* path, const PackedDib* image, const void* options) = nullptr;
  int (*ReadInfoA)(const char* path, QyCodecInfo* info, BITMAPINFOHEADER* header) = nullptr;
  PackedDib* (*LoadA)(const char* path, QyCodecInfo* info, int* code) = nullptr;
  PackedDib* (*LoadRegionA)(const char* path, int32_t* rect, double scale, int* code) = nullptr;
  int (*ReadInfoW)(const char16_t* path, QyCodecInfo* info, BITMAPINFOHEADER* header) = nullptr;
  PackedDib* (*LoadW)(const char16_t* path, QyCodecInfo* info, int* code) = nullptr;
  PackedDib* (*LoadRegionW)(const char16_t* path, int32_t* rect, double scale, int* code) = nullptr;
  QyProgress* progress = nullptr;
};
// Installs the hooks (the progress member is ignored).
void QySetCodecHooks(const QyCodecHooks& hooks);
// Reports a percentage to the progress object of the call in progress
// (done = percent, total = 100) and answers its answer; 0 without one.
int QyCodecProgress(int percent);

PackedDib* QyCodecLoadRegion(const char16_t* path, int32_t* rect, double scale, int* code, QyProgress* progress);
PackedDib* QyCodecLoad(const char16_t* path, QyCodecInfo* info, int* code, QyProgress* progress);
int QyCodecReadInfo(const char16_t* path, QyCodecInfo* info, BITMAPINFOHEADER* header);
int QyCodecSave(const char16_t* path, const PackedDib* image, const void* options, QyProgress* progress);
