// The cache files of QyHttpClient: one file per (service URL, key) pair,
// named "<folder><prefix><title>-<ext><n>.orvcp7", holding the content (its
// first 4,096 bytes scrambled), the URL, the key, the user and the password
// (scrambled), as a head followed by its entries, the layout every cache
// file of the program keeps.
#pragma once
#include <cstdint>
#include <string>

class CFile;
class QyFile;

inline constexpr std::uint32_t kQyHttpCacheHeadSize = 656;
inline constexpr std::uint32_t kQyHttpCacheScrambledBytes = 4096;
inline constexpr int kQyHttpCacheNameLimit = 99999;

// QyHttpCacheFileName results.
inline constexpr int kQyCacheNameNone = 0;
inline constexpr int kQyCacheNameFound = 1;
inline constexpr int kQyCacheNameMade = 2;

// The scrambler key of the cache files (a built-in key setting).
std::string QyHttpCacheKeyText();

// The existing entry of the pair (1), or with lookOnly 0 the first free name
// (2), or 0. The folder ends with a separator.
int QyHttpCacheFileName(const std::u16string& url, const std::u16string& key, const std::u16string& folder,
                        std::u16string& path, int lookOnly);
bool QyHttpWriteCacheEntry(const std::u16string& url, const std::u16string& key, const std::u16string& folder,
                           std::u16string& path, CFile* file, const std::u16string& user,
                           const std::u16string& password);
// Writes one cache file (mode 0600). serverTime, when not 0, is kept in the
// head's first reserved bytes as the entry's creation time: the file system
// here cannot set a file's creation time.
bool QyHttpWriteCacheFile(const std::u16string& path, const std::u16string& url, const std::u16string& key,
                          CFile* source, const std::u16string& user, const std::u16string& password,
                          std::uint64_t serverTime = 0);
// The content byte count (0 or less: not a usable cache file; a head or an
// entry that leaves the file is refused). destination, when given, receives
// the content and is rewound.
std::int64_t QyHttpReadCacheFile(const std::u16string& path, std::u16string* url, std::u16string* key,
                                 std::u16string* user, std::u16string* password, CFile* destination,
                                 std::uint64_t* serverTime = nullptr);
// A temporary file with the content, at its start, when the stored user and
// password are empty or equal to the given ones; else null.
QyFile* QyHttpOpenCacheFile(const std::u16string& path, const std::u16string& user,
                            const std::u16string& password);
