#include "graphics/packed_dib_scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/packed_dib_pixels.h"

namespace {

using namespace qy_dib_detail;

constexpr std::uint64_t kScaledLimit = 0x40000000ull;   // 1 GiB
constexpr std::uint64_t kScaledFLimit = 0x8000000ull;   // 128 MiB
constexpr std::int64_t kCapPixels = 24000000;

// The value written for a pixel outside the source: sub-byte depths write an
// index, wider depths leave the 0xFF fill.
struct OutsideValue {
  bool write = false;
  std::uint32_t index = 0;
};

OutsideValue Outside(const PackedDib* dib, bool lighterInk) {
  switch (dib->biBitCount) {
    case 1:
      if (lighterInk && QyDibDarkerEntry(dib) == 1) return {true, 0};
      return {true, 1};
    case 2: return {true, 3};
    case 4: return {true, 15};
    default: return {};
  }
}

// Writes one output row: output columns 0..count-1 sample source column
// column(j); `in` is the source memory row.
template <class Column>
void SampleRow(std::uint8_t* out, const std::uint8_t* in, int bits, std::int64_t srcWidth,
               std::int64_t count, const OutsideValue& outside, Column column) {
  for (std::int64_t j = 0; j < count; ++j) {
    const std::int64_t u = column(j);
    if (u >= 0 && u < srcWidth) CopyPixel(out, j, in, u, bits);
    else if (outside.write) SetIndex(out, j, bits, outside.index);
  }
}

bool SupportedDepth(int bits) {
  return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

PackedDib* QyDibScaledSubImage(std::int32_t ow, std::int32_t oh, std::int32_t sx, std::int32_t sy,
                               std::int32_t sw, std::int32_t sh, const PackedDib* dib,
                               const std::uint8_t* bits) {
  if (dib == nullptr || ow <= 0 || oh <= 0 || sw <= 0 || sh <= 0) return nullptr;
  if (!SupportedDepth(dib->biBitCount)) return nullptr;
  const std::int64_t width = dib->biWidth, height = dib->biHeight;
  const std::int64_t vw = std::min<std::int64_t>(width - std::max(sx, 0), sw);
  const std::int64_t vh = std::min<std::int64_t>(height - std::max(sy, 0), sh);
  if (vw <= 0 || vh <= 0) return nullptr;
  if ((vw < sw ? std::int64_t{ow} * vw / sw : ow) <= 0) return nullptr;
  if ((vh < sh ? std::int64_t{oh} * vh / sh : oh) <= 0) return nullptr;
  const int depth = dib->biBitCount;
  const std::uint64_t bytes = BlockSize(ow, oh, depth, dib->biClrUsed, 2);
  if (bytes == 0 || bytes > kScaledLimit) return nullptr;
  PackedDib* out = NewLike(dib, ow, oh, bytes, 0xFF);
  if (out == nullptr) return nullptr;

  const std::uint32_t inStride = QyDibHeaderStride(*dib), outStride = QyDibHeaderStride(*out);
  const std::uint8_t* in = bits != nullptr ? bits : QyDibBits(dib);
  std::uint8_t* o = QyDibBits(out);
  const OutsideValue outside = Outside(dib, true);
  const double rowStep = static_cast<double>(sh) / oh;
  for (std::int64_t i = 0; i < oh; ++i) {
    const std::int64_t t = static_cast<std::int64_t>(sy + rowStep * static_cast<double>(i));
    if (t < 0) continue;
    if (t >= height) break;
    std::uint8_t* row = o + std::size_t{outStride} * i;
    if (IsSubByte(depth)) std::memset(row, 0, outStride);
    SampleRow(row, in + std::size_t{inStride} * t, depth, width, ow, outside,
              [&](std::int64_t j) { return sx + std::int64_t{sw} * j / ow; });
  }
  return out;
}

PackedDib* QyDibScaledSubImageF(std::int32_t ow, std::int32_t oh, double sx, double sy, double sw,
                                double sh, const PackedDib* dib, const std::uint8_t* bits) {
  if (dib == nullptr || ow < 1 || oh < 1 || !(sw > 0) || !(sh > 0)) return nullptr;
  if (!SupportedDepth(dib->biBitCount)) return nullptr;
  const double width = dib->biWidth, height = dib->biHeight;
  const double vw = std::min(sw, width - std::max(sx, 0.0));
  const double vh = std::min(sh, height - std::max(sy, 0.0));
  if (!(vw > 0) || !(vh > 0)) return nullptr;
  const double wd = sw > vw ? ow * sw / vw : ow;
  const double hd = sh > vh ? oh * sh / vh : oh;
  if (!(wd < 2147483647.0) || !(hd < 2147483647.0)) return nullptr;
  const std::int32_t W = static_cast<std::int32_t>(wd), H = static_cast<std::int32_t>(hd);
  const int depth = dib->biBitCount;
  const std::uint64_t bytes = BlockSize(W, H, depth, dib->biClrUsed);
  if (bytes == 0 || bytes > kScaledFLimit) return nullptr;
  PackedDib* out = NewLike(dib, W, H, bytes, 0xFF);
  if (out == nullptr) return nullptr;

  const std::uint32_t inStride = QyDibHeaderStride(*dib), outStride = QyDibHeaderStride(*out);
  const std::uint8_t* in = bits != nullptr ? bits : QyDibBits(dib);
  std::uint8_t* o = QyDibBits(out);
  const OutsideValue outside = Outside(dib, false);
  const std::int64_t srcWidth = dib->biWidth, srcHeight = dib->biHeight;
  for (std::int64_t i = 0; i < H; ++i) {
    const double tr = std::floor(sh / H * static_cast<double>(i) + sy);
    if (tr < 0) continue;
    if (tr >= srcHeight) break;
    const std::int64_t t = static_cast<std::int64_t>(tr);
    std::uint8_t* row = o + std::size_t{outStride} * i;
    if (IsSubByte(depth)) std::memset(row, 0, outStride);
    SampleRow(row, in + std::size_t{inStride} * t, depth, srcWidth, W, outside, [&](std::int64_t j) {
      const double u = std::floor(static_cast<double>(j) * sw / W + sx);
      return u < -1.0 ? std::int64_t{-1} : static_cast<std::int64_t>(std::min(u, 4.0e18));
    });
  }
  return out;
}

PackedDib* QyDibScaledSubImageTopDown(std::int32_t ow, std::int32_t oh, std::int32_t sx,
                                      std::int32_t sy, std::int32_t sw, std::int32_t sh,
                                      const PackedDib* dib) {
  if (dib == nullptr || ow <= 0 || oh <= 0 || sw <= 0 || sh <= 0) return nullptr;
  if (!SupportedDepth(dib->biBitCount)) return nullptr;
  const std::int64_t width = dib->biWidth, height = dib->biHeight;
  const std::int64_t vw = std::min<std::int64_t>(width - std::max(sx, 0), sw);
  const std::int64_t vh = std::min<std::int64_t>(height - std::max(sy, 0), sh);
  if (vw <= 0 || vh <= 0) return nullptr;
  const std::int64_t cw = vw < sw ? std::int64_t{ow} * vw / sw : ow;
  const std::int64_t ch = vh < sh ? std::int64_t{oh} * vh / sh : oh;
  if (cw <= 0 || ch <= 0) return nullptr;
  const int depth = dib->biBitCount;
  const std::uint64_t bytes = BlockSize(ow, oh, depth, dib->biClrUsed);
  if (bytes == 0 || bytes > kScaledLimit) return nullptr;
  PackedDib* out = NewLike(dib, ow, oh, bytes, 0xFF);
  if (out == nullptr) return nullptr;

  const std::uint32_t inStride = QyDibHeaderStride(*dib), outStride = QyDibHeaderStride(*out);
  const std::uint8_t* in = QyDibBits(dib);
  std::uint8_t* o = QyDibBits(out);
  const OutsideValue outside = Outside(dib, false);
  const double rowStep = static_cast<double>(sh) / oh;
  for (std::int64_t i = 0; i < ch; ++i) {
    const std::int64_t t = static_cast<std::int64_t>(sy + rowStep * static_cast<double>(i));
    if (t < 0) continue;
    if (t >= height) break;
    SampleRow(o + std::size_t{outStride} * (oh - 1 - i), in + std::size_t{inStride} * (height - 1 - t),
              depth, width, cw, outside,
              [&](std::int64_t j) { return sx + std::int64_t{sw} * j / ow; });
  }
  return out;
}

void QyDibCapOutputSize(std::int32_t* ow, std::int32_t* oh, double sw, double sh, bool floatForm) {
  auto more = [&] {
    const bool wide = floatForm ? *ow > sw * 2 : sw * 2 < *ow;
    return wide && *oh > sh * 2 && std::int64_t{*ow} * *oh > kCapPixels;
  };
  while (more()) {
    *ow /= 2;
    *oh /= 2;
  }
}

PackedDib* QyDibCappedSubImage(std::int32_t ow, std::int32_t oh, std::int32_t sx, std::int32_t sy,
                               std::int32_t sw, std::int32_t sh, const PackedDib* dib,
                               const std::uint8_t* bits) {
  QyDibCapOutputSize(&ow, &oh, sw, sh, false);
  return QyDibScaledSubImage(ow, oh, sx, sy, sw, sh, dib, bits);
}

PackedDib* QyDibCappedSubImageF(std::int32_t ow, std::int32_t oh, double sx, double sy, double sw,
                                double sh, const PackedDib* dib, const std::uint8_t* bits) {
  QyDibCapOutputSize(&ow, &oh, sw, sh, true);
  return QyDibScaledSubImageF(ow, oh, sx, sy, sw, sh, dib, bits);
}
