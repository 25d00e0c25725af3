// Deep-pixel reduction and alpha blending.
#include "raster/orv_image_reduce_blend.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/qy_progress.h"
#include "graphics/packed_dib_levels.h"
#include "raster/dib_pixels.h"
#include "raster/orv_image.h"

namespace {

// Joins the two bytes low byte first, so a sample need not sit on an even address.
uint16_t Sample(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Reports rows to the progress object; its answer is ignored (the
// conversion cannot be cancelled).
struct RowReport {
  // May be null, in which case mask stays 0 and Row does nothing.
  QyProgress* progress;
  int64_t total;
  int mask = 0;
  RowReport(QyProgress* p, int64_t t) : progress(p), total(t) {
    if (progress) mask = static_cast<int>(progress->GetUpdateMask(static_cast<uint64_t>(total), 0));
  }
  void Row(int64_t row) const {
    // A report goes out when the masked row number is 1: a mask of 15 reports rows 1, 17, 33 and
    // so on, and a mask of 0 reports none.
    if (progress && (row & mask) == 1) progress->SetProgress(row, total);
  }
};

// The mapping of a 16-bit sample to 8 bits.
struct Scale {
  int shift = 8;     // plain: sample >> shift
  bool plain = true;
  bool stretch = false;
  double lo = 0, hi = 1;
  // Each mode ends in 0 to 255. Plain with shift 4 turns 4095 into 255 and caps 5000 (312) there
  // too. Stretching from 1000 to 5000 turns 3000 into 2000 * 255 / 4000 = 127. Scaling by a
  // largest sample of 4000 turns 1000 into 63.
  uint8_t operator()(double sample) const {
    if (plain) return static_cast<uint8_t>(std::min(static_cast<int>(sample) >> shift, 255));
    if (stretch) return static_cast<uint8_t>(std::clamp((sample - lo) * 255 / (hi - lo), 0.0, 255.0));
    return static_cast<uint8_t>(std::min(static_cast<int64_t>(sample) * 255 / static_cast<int64_t>(hi), int64_t{255}));
  }
};

// The block at its new size; rows already written at the front are kept.
PackedDib* Resized(PackedDib* dib, size_t bytes) {
  // When realloc fails it returns null and leaves the old block valid, so callers keep their own
  // pointer until they have checked the result.
  return static_cast<PackedDib*>(std::realloc(dib, bytes));
}

// Widens the range by the colour samples of one row (alpha left out).
void AddRowSamples(const uint8_t* row, int width, int samples, bool signedGrey, OrvSampleRange* range) {
  const int colourSamples = samples == 1 ? 1 : 3;
  for (int x = 0; x < width; ++x)
    for (int c = 0; c < colourSamples; ++c) {
      const uint16_t raw = Sample(row + 2 * (static_cast<size_t>(x) * samples + c));
      // The same bits order differently when signed: 0xFFFF counts as -1, below 0, instead of as
      // the brightest sample.
      const double value = signedGrey ? static_cast<int16_t>(raw) : raw;
      range->lo = std::min(range->lo, value), range->hi = std::max(range->hi, value);
    }
}

// The reduction; the stretching modes map from the given range, or from
// the block's own when there is none.
int ReduceDepth(PackedDib** block, int significantBits, int flags, QyProgress* progress, const OrvSampleRange* given);

}  // namespace

OrvSampleRange OrvSampleRangeStart(int bits, int flags) {
  OrvSampleRange range;
  // Starting both ends at 0 keeps zero inside a signed range, even when the samples all lie on one
  // side of it.
  if (bits == 16 && (flags & kReduceSignedGrey)) range.lo = range.hi = 0;
  return range;
}

// Repeated calls accumulate into the same range, so the parts of a picture can be added one by
// one. Null arguments and other depths leave the range as it was.
void OrvSampleRangeAdd(const PackedDib* dib, int flags, OrvSampleRange* range) {
  if (!dib || !range) return;
  const int bits = dib->biBitCount;
  if (bits != 16 && bits != 48 && bits != 64) return;
  const int width = dib->biWidth, height = std::abs(dib->biHeight);
  const size_t sourceRow = QyDibStride(static_cast<uint64_t>(bits) * width);
  const uint8_t* rows = reinterpret_cast<const uint8_t*>(dib) + kDibHeaderSize + static_cast<size_t>(dib->biClrUsed) * 4;
  const int samples = bits / 16;
  const bool signedGrey = samples == 1 && (flags & kReduceSignedGrey);
  for (int y = 0; y < height; ++y) AddRowSamples(rows + sourceRow * y, width, samples, signedGrey, range);
}

int OrvImageReduceDepth(PackedDib** block, int significantBits, int flags, QyProgress* progress) {
  return ReduceDepth(block, significantBits, flags, progress, nullptr);
}

// Pass the same flags here as to OrvSampleRangeStart and OrvSampleRangeAdd: kReduceSignedGrey
// decides whether grey samples are read as signed both when gathering and when mapping.
int OrvImageReduceDepthOver(PackedDib** block, int significantBits, int flags, const OrvSampleRange& range) {
  return ReduceDepth(block, significantBits, flags, nullptr, &range);
}

namespace {

// Works inside the caller's block: find the mapping, grow if needed, convert the rows, put in the
// grey table, rewrite the header, then shrink. A 0 leaves the picture unchanged, also when growing
// fails.
int ReduceDepth(PackedDib** block, int significantBits, int flags, QyProgress* progress, const OrvSampleRange* given) {
  if (!block || !*block || (flags & kReduceNothing)) return 0;
  PackedDib* dib = *block;
  const int bits = dib->biBitCount;
  if (bits != 16 && bits != 48 && bits != 64) return 0;
  const int width = dib->biWidth, height = std::abs(dib->biHeight);
  if (width <= 0 || height <= 0) return 0;
  const size_t sourceRow = QyDibStride(static_cast<uint64_t>(bits) * width);
  const size_t tableBytes = static_cast<size_t>(dib->biClrUsed) * 4;
  const bool scaled = flags & (kReduceScaleByLargest | kReduceStretch);
  const int samples = bits / 16;
  Scale scale;
  // Finding the range takes a pass of its own, so the total doubles: with 500 rows the first pass
  // reports 0 to 499 and the conversion goes on from 500, out of 1000.
  RowReport report(progress, scaled && !given ? 2 * static_cast<int64_t>(height) : height);
  // Captures dib by reference, so that after the block has grown and perhaps moved it reads from
  // the new address.
  auto rowAt = [&](int y) { return reinterpret_cast<uint8_t*>(dib) + kDibHeaderSize + tableBytes + sourceRow * y; };
  if (!scaled) {
    // Only unscaled grey uses significantBits: 12 bits shift by 4, and 8 or fewer shift by 0.
    // Colour samples keep their high byte.
    scale.shift = samples == 1 ? std::max(0, significantBits - 8) : 8;
  } else {
    scale.plain = false;
    const bool signedGrey = samples == 1 && (flags & kReduceSignedGrey);
    OrvSampleRange range = given ? *given : OrvSampleRangeStart(bits, flags);
    for (int y = 0; y < height && !given; ++y) {
      report.Row(y);
      AddRowSamples(rowAt(y), width, samples, signedGrey, &range);
    }
    const double lo = range.lo, hi = range.hi;
    scale.lo = lo, scale.hi = hi;
    // Signed grey stretches whichever scaling flag was set, since its lowest sample may be
    // negative. Otherwise a darkest sample of 0 or a single-valued picture falls back to scaling
    // by the largest, so a picture holding just 500 becomes 255 throughout.
    scale.stretch = signedGrey || ((flags & kReduceStretch) && hi - lo > 0 && lo != 0);
    // With no spread, stretching would divide by zero; a largest value of 1 keeps the other
    // mapping defined, and all-zero samples stay 0.
    if (signedGrey && hi - lo <= 0) scale.stretch = false, scale.hi = 1;
  }
  const bool signedGrey = samples == 1 && scaled && (flags & kReduceSignedGrey);
  const int outBits = samples == 1 ? 8 : samples == 3 ? 24 : 32;
  const size_t outRow = QyDibStride(static_cast<uint64_t>(outBits) * width);
  const int outColours = samples == 1 ? 256 : 0;
  const size_t outBytes = kDibHeaderSize + outColours * 4 + outRow * height;
  const size_t inBytes = kDibHeaderSize + tableBytes + sourceRow * height;
  // A small grey picture with its 1024-byte table can need more room than
  // the source: the block grows before anything is moved.
  if (outBytes > inBytes) {
    PackedDib* grown = Resized(dib, outBytes);
    if (!grown) return 0;
    dib = grown;
    *block = dib;
  }
  // The 8-bit rows go over the start of the source rows (each shorter than
  // the row it comes from, so nothing unread is overwritten).
  uint8_t* data = reinterpret_cast<uint8_t*>(dib) + kDibHeaderSize + (samples == 1 ? tableBytes : 0);
  const bool swap = samples != 1 && !(flags & kReduceKeepChannelOrder);
  for (int y = 0; y < height; ++y) {
    report.Row(scaled && !given ? height + y : y);
    const uint8_t* row = rowAt(y);
    uint8_t* out = data + outRow * y;
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = row + 2 * static_cast<size_t>(x) * samples;
      if (samples == 1) {
        const uint16_t raw = Sample(p);
        out[x] = scale(signedGrey ? static_cast<int16_t>(raw) : raw);
        continue;
      }
      uint8_t* q = out + static_cast<size_t>(x) * (outBits / 8);
      for (int c = 0; c < 3; ++c) {
        const uint16_t raw = Sample(p + 2 * c);
        q[swap ? 2 - c : c] = scaled ? scale(raw) : static_cast<uint8_t>(raw >> 8);
      }
      // Alpha keeps its high byte in every mode, so the range found for the colours never alters
      // opacity.
      if (samples == 4) q[3] = static_cast<uint8_t>(Sample(p + 6) >> 8);
    }
  }
  if (samples == 1) {
    // The rows behind the new grey table.
    uint8_t* table = reinterpret_cast<uint8_t*>(dib) + kDibHeaderSize;
    // The move has to come before the table is filled, because the converted rows may still lie in
    // those 1024 bytes. The two areas can overlap, hence memmove.
    std::memmove(table + 1024, data, outRow * height);
    for (int i = 0; i < 256; ++i) table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = static_cast<uint8_t>(i), table[4 * i + 3] = 0;
  }
  // The fields change only after the last row is converted. biHeight is left alone, so its sign
  // and the row order stay the same.
  dib->biBitCount = static_cast<uint16_t>(outBits);
  dib->biClrUsed = static_cast<uint32_t>(outColours);
  dib->biClrImportant = 0;
  dib->biCompression = 0;
  dib->biSizeImage = static_cast<uint32_t>(outRow * height);
  if (outBytes < inBytes) {
    // A failed shrink is harmless: the larger block stays valid and is handed back instead.
    if (PackedDib* shrunk = Resized(dib, outBytes)) dib = shrunk;
  }
  *block = dib;
  // Comes last because it needs the finished 8-bit header, table and rows.
  if (flags & kReduceEqualize) QyDibEqualize(dib);
  return 1;
}

}  // namespace

int OrvImageReduceForDisplay(OrvImage* image) {
  PackedDib* dib = image != nullptr ? image->GetDib() : nullptr;
  if (dib == nullptr || (dib->biBitCount != 16 && dib->biBitCount != 48 && dib->biBitCount != 64)) return 0;
  // The block may move: the image takes the one the reduction hands back.
  const int reduced = OrvImageReduceDepth(&dib, 8, kReduceForDisplay, nullptr);
  image->ExchangeDib(dib);
  return reduced;
}

// Clips pixel by pixel against both images, so rectangles reaching outside either one, or negative
// positions, are allowed. A return of 1 does not mean that a pixel was changed.
int OrvImageBlend(OrvImage* target, int targetX, int targetY, int width, int height, const OrvImage* source,
                  int sourceX, int sourceY, int opacity, int flags) {
  if (!target || !source || !target->GetDib() || !source->GetDib()) return 0;
  const int tb = target->GetBitCount(), sb = source->GetBitCount();
  if ((tb != 24 && tb != 32) || (sb != 24 && sb != 32)) return 0;
  const int o = opacity & 0xFF;
  const bool additive = flags & 1, both32 = tb == 32 && sb == 32;
  const bool keyed = source->IsTransparent();
  const uint32_t key = source->GetTransparentColor();
  PackedDib* out = target->GetDib();
  const PackedDib* in = source->GetDib();
  for (int r = 0; r < height; ++r) {
    const int ty = targetY + r, sy = sourceY + r;
    if (ty < 0 || sy < 0) continue;
    // Both row numbers only grow, so once one has passed its image's end no later row can count.
    if (ty >= target->GetHeight() || sy >= source->GetHeight()) break;
    uint8_t* trow = DibRowFromTop(out, ty);
    const uint8_t* srow = DibRowFromTop(in, sy);
    for (int c = 0; c < width; ++c) {
      const int tx = targetX + c, sx = sourceX + c;
      if (tx < 0 || sx < 0) continue;
      if (tx >= target->GetWidth() || sx >= source->GetWidth()) break;
      const uint8_t* s = srow + static_cast<size_t>(sx) * (sb / 8);
      uint8_t* t = trow + static_cast<size_t>(tx) * (tb / 8);
      // Pixels are stored blue first while the key holds red in its low byte. Alpha plays no part
      // in the match.
      if (keyed && s[0] == QyColorBlue(key) && s[1] == QyColorGreen(key) && s[2] == QyColorRed(key)) continue;
      int a = sb == 32 ? s[3] : 255;
      // Opacity scales the pixel's own alpha: 200 at opacity 128 gives 200 * 128 / 255 = 100.
      if (o >= 1 && o <= 254) a = a * o / 255;
      // Unless both images have alpha, only three colour bytes are written, and a 32-bit target
      // keeps its alpha. The additive flag matters only in this branch: it adds the source colour
      // at full weight. With alpha 100, target 200 and source 50 the result is 141 normally and
      // 171 additively.
      if (!both32) {
        if (a == 255) {
          std::memcpy(t, s, 3);
        } else if (a > 0) {
          for (int k = 0; k < 3; ++k)
            t[k] = static_cast<uint8_t>(std::min(((255 - a) * t[k] + (additive ? 255 : a) * s[k]) / 255, 255));
        }
        continue;
      }
      const int b = t[3];
      // An empty target pixel has no colour worth mixing, so it takes the source's colour and
      // weighted alpha directly.
      if (b == 0) {
        std::memcpy(t, s, 3);
        t[3] = static_cast<uint8_t>(a);
      } else if (a > 0) {
        // Both alphas are above 0 here, so sum cannot be 0 as a divisor. Alphas 100 over 200 give
        // a sum of 255 and a new alpha of 100 + 155 * 200 / 255 = 221.
        const int sum = std::min(a + b, 255);
        const int u = static_cast<uint8_t>(a + (sum - a) * b / sum);
        for (int k = 0; k < 3; ++k)
          t[k] = static_cast<uint8_t>(std::min((s[k] * a + t[k] * (255 - a) * b / std::max(u, 1)) / sum, 255));
        t[3] = static_cast<uint8_t>(u);
      }
    }
  }
  return 1;
}
