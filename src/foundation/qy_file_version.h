// The version record of a program file. A Velunor program carries its
// four-part version as an ELF note (owner "Velunor", type 1, four 32-bit
// little-endian numbers: major, minor, build, revision), which the build
// writes into the executable and `readelf -n` shows.
#pragma once
#include <cstddef>
#include <cstdint>

// The fixed file information of a version record (52 bytes).
struct QyFixedFileInfo {
  uint32_t dwSignature = 0;       // 0xFEEF04BD
  uint32_t dwStrucVersion = 0;    // 0x00010000
  uint32_t dwFileVersionMS = 0;   // major in the high word, minor in the low
  uint32_t dwFileVersionLS = 0;   // build in the high word, revision in the low
  uint32_t dwProductVersionMS = 0;
  uint32_t dwProductVersionLS = 0;
  uint32_t dwFileFlagsMask = 0;
  uint32_t dwFileFlags = 0;
  uint32_t dwFileOS = 0;
  uint32_t dwFileType = 0;
  uint32_t dwFileSubtype = 0;
  uint32_t dwFileDateMS = 0;
  uint32_t dwFileDateLS = 0;
};
static_assert(sizeof(QyFixedFileInfo) == 52, "the fixed file information is 52 bytes");

constexpr uint32_t kQyVersionNoteType = 1;
constexpr char kQyVersionNoteOwner[] = "Velunor";

// Reads the file's version note into the record: 1 when found, 0 when the
// file is no 64-bit little-endian ELF file or has no such note (the record
// is then left as it was).
int QyGetFileVersionInfo(const char16_t* fileName, QyFixedFileInfo* info);
// The same over the bytes of a file already read.
int QyParseFileVersionInfo(const uint8_t* data, size_t size, QyFixedFileInfo* info);
