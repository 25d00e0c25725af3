// Size checks that every image reader makes before it allocates a picture:
// a header may claim any size, so the claim is bounded by what the file's
// bytes can unpack to and by the memory one picture may take.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Dots per inch are kept in [0, kMaxResolutionDpi], so that the header's
// pixels per metre (dpi x 1000 / 25.4) still fits a signed 32-bit value.
inline constexpr int kMaxResolutionDpi = 54546084;

// Rounds a resolution read from a file to whole dots per inch, half away
// from zero; values that are not positive, or NaN, give 0, values beyond
// kMaxResolutionDpi give it.
int OrvClampDpi(double dpi);
// round(dpi x 1000 / 25.4) and round(pels x 25.4 / 1000), computed without
// overflow; 0 for values of 0 or less.
int32_t OrvDpiToPelsPerMetre(int dpi);
int OrvPelsPerMetreToDpi(int64_t pelsPerMetre);

// The bytes one picture may take: setting "PictureMemoryMB" of section
// "SystemEnvMgr" in mebibytes (default 2048, at least 1).
uint64_t OrvPictureMemoryLimit();

// The most pixels one picture read whole may have: setting
// "PictureMaxMegaPixels" of section "SystemEnvMgr" in millions of pixels (at
// least 1). Without the setting, as many 24-bit pixels as the memory limit
// holds (715 million under the default 2048 MiB: a 26,000 x 26,000
// orthophoto), so that the cap bounds memory, not the picture. Tiled and
// striped TIFF backgrounds larger than that are read by region and level.
uint64_t OrvPictureMaxPixels();
inline constexpr uint64_t kPictureBytesPerCappedPixel = 3;

// Marks a file whose pixel data may unpack without bound (a compression
// whose ratio is not limited): only the memory limit applies.
inline constexpr uint64_t kUnboundedUnpack = UINT64_MAX;

// Checks a picture that a header claims, before anything is allocated:
// `pixels` its width times its height (0 for a picture the program stored
// itself, which only the memory limit bounds), `pixelBytes` the bytes the decoded samples take in the file's own layout,
// `maxUnpacked` the most the file's data can unpack to, `memoryBytes` what
// the reader will allocate for it. Answers 0 when it may be read, 102 when
// the file cannot hold that many pixels, 90 when the picture would exceed
// the pixel cap or the memory limit.
int OrvCheckPictureClaim(uint64_t pixels, uint64_t pixelBytes, uint64_t maxUnpacked, uint64_t memoryBytes);

// The size of the open file behind the descriptor; 0 when it cannot be had.
uint64_t OrvFileBytes(int fd);

// The bytes of a DIB of the given size, depth and colour entries, with
// overflow saturating to UINT64_MAX.
uint64_t OrvDibBytesFor(uint64_t width, uint64_t height, int bits, int colours);

// The whole file when it opens and is within the memory limit (empty
// otherwise); opened tells whether it opened at all.
std::vector<uint8_t> OrvReadWholeFile(const std::u16string& path, bool* opened);
