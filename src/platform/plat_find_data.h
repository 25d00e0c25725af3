// The 592-byte find record that stored files use (the WIN32_FIND_DATAW
// layout), kept byte for byte: callers copy it whole and some store its
// times and sizes.
#pragma once
#include <cstdint>

namespace plat {

// A file time: 100-nanosecond intervals since 1601-01-01 UTC, low half first.
struct FileTime {
  uint32_t dwLowDateTime = 0;
  uint32_t dwHighDateTime = 0;
};

// Attribute bits the record carries.
inline constexpr uint32_t kFileAttributeReadonly = 0x1;
inline constexpr uint32_t kFileAttributeHidden = 0x2;
inline constexpr uint32_t kFileAttributeDirectory = 0x10;
inline constexpr uint32_t kFileAttributeNormal = 0x80;

struct FindData {
  uint32_t dwFileAttributes = 0;
  FileTime ftCreationTime;
  FileTime ftLastAccessTime;
  FileTime ftLastWriteTime;
  uint32_t nFileSizeHigh = 0;
  uint32_t nFileSizeLow = 0;
  uint32_t dwReserved0 = 0;
  uint32_t dwReserved1 = 0;
  char16_t cFileName[260] = {};
  char16_t cAlternateFileName[14] = {};
};
static_assert(sizeof(FindData) == 592, "the find record keeps the Windows layout");

}  // namespace plat
