/*
 * Turns sizes claimed by a picture's header into a yes or an error code, using 64-bit arithmetic
 * that sticks at UINT64_MAX instead of wrapping, so an absurd claim still compares as too large.
 * The limits come from the profile settings at each call and are not kept here. The pixel cap is
 * derived from the memory limit unless it has a setting of its own. Resolution conversions and a
 * bounded whole-file read complete the set.
 */
#include "raster/orv_picture_limits.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/orv_error_codes.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_utf8.h"

namespace {

constexpr int64_t kDefaultPictureMemoryMB = 2048;

// a x b, or UINT64_MAX when the product does not fit.
uint64_t SaturatingMul(uint64_t a, uint64_t b) {
  if (a != 0 && b > UINT64_MAX / a) return UINT64_MAX;
  return a * b;
}

uint64_t SaturatingAdd(uint64_t a, uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

// The least the settings can set: a picture within these holds under any
// setting, so its check reads none (a paint of map tiles checks dozens of
// small pictures).
constexpr uint64_t kLeastMemoryLimit = 1024ull * 1024ull;
// The smaller bound wins: 1048576 / 3 = 349525 pixels, below the one million that the lowest
// megapixel setting allows.
constexpr uint64_t kLeastMaxPixels = std::min<uint64_t>(1000000, kLeastMemoryLimit / kPictureBytesPerCappedPixel);

// The pixel cap beside the memory limit `memory`.
uint64_t MaxPixelsWithin(uint64_t memory) {
  int64_t megaPixels = QyGetProfileInt64(u"SystemEnvMgr", u"PictureMaxMegaPixels", -1);
  // -1 stands for a missing setting, so a stored -1 also selects the derived cap; 0 and other
  // negatives become one megapixel.
  if (megaPixels == -1) return memory / kPictureBytesPerCappedPixel;
  if (megaPixels < 1) megaPixels = 1;
  return SaturatingMul(static_cast<uint64_t>(megaPixels), 1000000ull);
}

}  // namespace

int OrvClampDpi(double dpi) {
  // Written as a negation because NaN fails every comparison and must end here, before the cast.
  if (!(dpi > 0)) return 0;
  if (dpi >= kMaxResolutionDpi) return kMaxResolutionDpi;
  return static_cast<int>(std::floor(dpi + 0.5));
}

int32_t OrvDpiToPelsPerMetre(int dpi) {
  if (dpi <= 0) return 0;
  // 96 dpi gives 3779.53, stored as 3780; the way back gives 96.01, so 96 again.
  const double pels = std::floor(static_cast<double>(dpi) * 1000.0 / 25.4 + 0.5);
  return pels >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(pels);
}

int OrvPelsPerMetreToDpi(int64_t pelsPerMetre) {
  if (pelsPerMetre <= 0) return 0;
  return OrvClampDpi(static_cast<double>(pelsPerMetre) * 25.4 / 1000.0);
}

uint64_t OrvPictureMemoryLimit() {
  int64_t megabytes = QyGetProfileInt64(u"SystemEnvMgr", u"PictureMemoryMB", kDefaultPictureMemoryMB);
  if (megabytes < 1) megabytes = 1;
  return SaturatingMul(static_cast<uint64_t>(megabytes), 1024ull * 1024ull);
}

uint64_t OrvPictureMaxPixels() { return MaxPixelsWithin(OrvPictureMemoryLimit()); }

int OrvCheckPictureClaim(uint64_t pixels, uint64_t pixelBytes, uint64_t maxUnpacked, uint64_t memoryBytes) {
  // Tested before the limits, so a file too short for its claim gets this code even when the claim
  // is also too big.
  if (maxUnpacked != kUnboundedUnpack && pixelBytes > maxUnpacked) return kOrvErrorShortRead;
  if (pixels <= kLeastMaxPixels && memoryBytes <= kLeastMemoryLimit) return 0;
  const uint64_t memory = OrvPictureMemoryLimit();
  if (memoryBytes > memory || pixels > MaxPixelsWithin(memory)) return kOrvErrorNoMemory;
  return 0;
}

uint64_t OrvDibBytesFor(uint64_t width, uint64_t height, int bits, int colours) {
  const uint64_t rowBits = SaturatingMul(width, static_cast<uint64_t>(bits));
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) >> 5 = 4 words, 16
  // bytes. The guard keeps the + 31 from wrapping.
  const uint64_t stride = rowBits > UINT64_MAX - 31 ? UINT64_MAX : ((rowBits + 31) >> 5) * 4;
  return SaturatingAdd(40 + 4ull * static_cast<uint64_t>(colours < 0 ? 0 : colours), SaturatingMul(stride, height));
}

uint64_t OrvFileBytes(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

std::vector<uint8_t> OrvReadWholeFile(const std::u16string& path, bool* opened) {
  std::vector<uint8_t> bytes;
  FILE* file = std::fopen(plat::ToUtf8(path).c_str(), "rb");
  *opened = file != nullptr;
  if (!file) return bytes;
  const uint64_t size = OrvFileBytes(fileno(file));
  if (size <= kLeastMemoryLimit || size <= OrvPictureMemoryLimit()) {
    bytes.resize(static_cast<size_t>(size));
    // A short read leaves nothing rather than a partly filled buffer; the caller sees an empty
    // result with `opened` true, as for a file over the limit.
    if (size && std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) bytes.clear();
  }
  std::fclose(file);
  return bytes;
}
