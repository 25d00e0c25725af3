// The error register of the TIFF files: libtiff's error messages kept per
// file handle (a null handle for messages of files that never opened),
// each handle's text bounded, until they are cleared; and the one way the
// TIFF layer opens files, with the register's handler attached.
#pragma once
#include <string>

struct tiff;

// Opens `path` with libtiff in `mode` ("r", "w", "w8"), its errors going to
// the register and its warnings nowhere, the GeoTIFF tags known; null when
// libtiff cannot open it.
tiff* OpenTiffFile(const std::u16string& path, const char* mode);

// Every text of the register in handle order, joined with CR LF.
std::u16string OrvWTiffGetErrors();
void OrvWTiffClearErrors();
// Replaces the texts of `handle` by `text` (an empty text only removes them).
void OrvWTiffSetHandleError(const tiff* handle, const std::u16string& text);

// The most characters kept for one handle: later messages push out the
// oldest ones.
inline constexpr size_t kTiffErrorTextLimit = 4096;
