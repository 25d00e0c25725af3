// The on-disk tile cache: its folders below the cache root, the names of
// overlay images, and the trimming at exit that deletes the least recently
// used files until each cache folder is within its limit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TileCacheFile {
  std::u16string path;
  uint64_t lastAccess = 0;  // file time, 100 ns units since 1601
  uint32_t sizeLow = 0;
};

std::u16string TileCacheFolderCJ4(const std::u16string& folder = std::u16string());
std::u16string TileCacheFolderCJ3(const std::u16string& folder = std::u16string());

// SHA-1 digest in 40 upper-case hexadecimal digits, last digest byte first.
std::u16string HashNameOfBytes(const void* bytes, std::size_t count);
// The text's UTF-16 code units as little-endian bytes, no terminator.
std::vector<uint8_t> Utf16LeBytes(const std::u16string& text);
// HashNameOfBytes of the text's UTF-16LE code units.
std::u16string HashNameOfText(const std::u16string& text);

// The folder name of a tile set: the key up to its "-" suffix when the text
// after the first "-" is a positive decimal number ("std-1" gives "std").
std::u16string TileSetFolderName(const std::u16string& key);
// A tile set id or source name from a project made into one safe path
// component: separators, "..", control and reserved characters become "_".
std::u16string SafeCacheComponent(const std::u16string& name);

// The free space available to the user at the folder, in bytes; false when
// it cannot be asked (tests replace the query; setting answers the previous).
using TileFreeSpaceQuery = bool (*)(const std::u16string& folder, uint64_t* bytes);
TileFreeSpaceQuery SetTileFreeSpaceQuery(TileFreeSpaceQuery query);

// Trims "CJ3/" and "CJ4/" below the root (the cache folder when none is
// given) to the limit of "MaxCacheKB" of section "CJBK" (default the given
// one; -1 a tenth of the free space; below -1 no trimming).
void TileCacheEnsureSpace(const std::u16string& folder, int defaultLimit);
// Trims one folder; a limit of 0 or less deletes it whole. A root is never
// trimmed.
void TrimTileCacheFolder(const std::u16string& folder, int64_t limitKb);
// Deletes the least recently used files until the tree is within the limit;
// the number of files deleted.
int TrimTileCacheByAge(const std::u16string& folder, int64_t limitKb);
size_t ListTileCacheFiles(const std::u16string& folder, std::vector<TileCacheFile>* list);
int64_t MeasureTileCacheFolder(const std::u16string& folder, int64_t* sizeKb, int64_t* count);
bool TileCacheFileOlder(const TileCacheFile& a, const TileCacheFile& b);
