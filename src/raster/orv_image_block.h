// The free functions of the image's block forms: storage compression names
// and the page counts of image block files in every layout.
#pragma once
#include <string>

class CFile;

// Storage compression codes of the block form.
enum OrvImageCompress : int {
  kOrvCompressLz77 = 0,
  kOrvCompressJpeg = 1,
  kOrvCompressNone = 2,
  kOrvCompressCcittG4 = 5,
  kOrvCompressZlib = 6,
  kOrvCompressHdPhoto = 7,
  kOrvCompressZppk = 9,
};

// "LZ77", "JPEG", "NONE", "CCITTG4", "ZLIB", "ZPPK"; empty for other codes.
std::u16string CompressNameFromCode(int code);
// The code of a name (case ignored); 0 for the empty text and unknown names.
int CompressCodeFromName(const std::u16string& name);

// Nested images of an image block at the file's position (0 for a plain
// block or a bad record); older layouts through their own counters.
int ImageBlockPageCount(CFile* file);
int ImageBlockPageCountOld(CFile* file);
int ImageLegacyPageCount(CFile* file);
// 1 + the nested images of the image file, or 0 when it does not open.
int ImageFilePageCount(const std::u16string& path);
