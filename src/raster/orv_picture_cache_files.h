// The disk cache of reduced picture images: one image file per picture and
// reduction factor in the folder "piccache/" of the setting "CacheFolder"
// (section "OrvPicture"; default the user's cache folder), each with a
// digest file beside it ("<file>.sum": the SHA-256 of the image file as
// written and the path of the picture's file, a line each). A cache file is trusted only when it is a regular file (no
// link) in a folder of this user's own, not larger than asked, and its
// bytes still have the digest written with it.
#pragma once
#include <cstdint>
#include <string>

#include "graphics/packed_dib_fwd.h"

// The cache folder ending with "/": with the subfolder flag "piccache/"
// appended. Empty when no folder is set and the user has no cache folder.
std::u16string OrvPictureCacheFolder(int withSubfolder);

// The base name and extension of a picture's path: the folder part with
// every "/" and "\" replaced by "_", then "_" and the file name; the drive
// is left out and the extension keeps its dot. A base longer than 250
// characters, or one that would make the cache file's name longer than a
// file name may be (255 bytes), becomes "_", 16 hexadecimal digits of the
// whole base's SHA-256 and as much of its end as fits. False when not even
// that fits (an extension too long for a file name).
bool OrvPictureCacheBaseName(const std::u16string& path, std::u16string* base, std::u16string* extension);

// The cache file of a picture's path for the factor ("%s%s_%d%s" of the
// folder, base, factor and extension); empty when there is none.
std::u16string OrvPictureCacheFilePath(const std::u16string& picturePath, int factor);

// The age in whole days of a file written at the Unix time, by the local
// calendar of now (a file of the future is 0 days old).
int64_t OrvPictureCacheAgeDays(int64_t writtenUnixSeconds, int64_t nowUnixSeconds);

// Reads the cache file when it may be trusted: no older than maxDays,
// written no earlier than the picture's file (`sourcePath`), at most
// maxBytes long, whole (its digest holds) and decoding to an image of
// width x height pixels. The new block goes to the caller; null otherwise.
PackedDib* OrvPictureCacheRead(const std::u16string& cachePath, const std::u16string& sourcePath, int maxDays,
                               uint64_t maxBytes, int32_t width, int32_t height);

// Writes the block as the cache file of the picture's file `sourcePath` in
// the format of its extension, then its digest file; the cache folder is
// made first. The block stays the caller's. False when anything fails
// (nothing is reported).
bool OrvPictureCacheWrite(const std::u16string& cachePath, const std::u16string& sourcePath, PackedDib* block,
                          int cmyk);
