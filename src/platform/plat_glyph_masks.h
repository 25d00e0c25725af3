// Coverage masks of glyphs, kept per font, glyph and sub-pixel phase, and
// the blending of a solid colour through them onto 32-bit pixels.
//
// A mask is what the drawing library itself lays down for the glyph: the
// glyph is drawn once by the library onto transparent pixels at the phase it
// will be drawn at, and the alpha it leaves is the coverage. Blending then
// repeats the library's own arithmetic for an opaque solid colour over
// RGB32 and premultiplied ARGB32 pixels, so the pixels come out as the
// library's would, without its per-glyph and per-pixel overhead.
#pragma once
#include <QImage>
#include <QRawFont>
#include <QRect>
#include <QRgb>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

// Where a glyph's mask lies from the pixel its pen point falls in, and where
// its coverage is kept.
struct PlatGlyphMask {
  bool valid = false;  // false: the library's drawing of the glyph could not be taken
  int left = 0, top = 0;  // upper-left corner from the pen point's pixel
  int width = 0, height = 0;
  const std::uint8_t* coverage = nullptr;  // rows packed; stays where it is (see Keeper)
  // For a painted glyph (FindPainted): the pixels the library leaves on
  // transparent ones, premultiplied, in place of the coverage; rows
  // `pixelStride` pixels apart (a multiple of four), the pixels past a row's
  // width and seven more after the last row transparent.
  const std::uint32_t* pixels = nullptr;
  int pixelStride = 0;
};

// Zero bytes kept after every mask's coverage: a blend may read a row's
// last pixels as a whole group of eight.
constexpr int kPlatCoveragePadding = 8;

class PlatGlyphMasks {
 public:
  // The mask of a glyph whose pen point lies phaseX/64, phaseY/64 of a pixel
  // right of and below a pixel corner (phases 0..63); `font` is the font
  // numbered `fontIndex` by the caller, the same font for the same number.
  const PlatGlyphMask& Find(const QRawFont& font, int fontIndex, quint32 glyph, int phaseX, int phaseY) {
    const std::uint64_t key = MaskKey(fontIndex, glyph, phaseX, phaseY);
    const Recent& recent = recent_[RecentSlot(key)];
    if (recent.key == key + 1) return *recent.mask;
    return FindAnew(font, key);
  }
  // The glyph as the library paints it in the opaque colour `colour` onto
  // transparent pixels of a (not premultiplied) ARGB32 image, through a
  // painter with text antialiasing and, with `smooth`, antialiasing on: the
  // pixels it leaves (`pixels`), cut to those it changed. Null when the
  // painted glyphs have taken kMostPixelBytes already; else valid until the
  // next call.
  const PlatGlyphMask* FindPainted(const QRawFont& font, int fontIndex, quint32 glyph, int phaseX, int phaseY,
                                   QRgb colour, bool smooth) {
    const PaintedKey key = PaintedKeyOf(fontIndex, glyph, phaseX, phaseY, colour, smooth);
    const RecentPainted& recent = recentPainted_[RecentPaintedSlot(key)];
    if (recent.key == key) return &recent.mask;
    return FindPaintedAnew(font, key);
  }
  // The most painted glyph pixels kept: past it FindPainted gives null.
  static constexpr std::size_t kMostPixelBytes = std::size_t{2} << 20;
  // What holds the masks' coverage: the coverage never moves, and whoever
  // keeps a copy of this keeps it readable after these masks are gone.
  const std::shared_ptr<const void>& Keeper() const { return keeper_; }

 private:
  struct PaintedKey;
  static std::uint64_t MaskKey(int fontIndex, quint32 glyph, int phaseX, int phaseY) {
    return (static_cast<std::uint64_t>(fontIndex & 0xFF) << 44) | (static_cast<std::uint64_t>(glyph) << 12) |
           (static_cast<std::uint64_t>(phaseX & 63) << 6) | static_cast<std::uint64_t>(phaseY & 63);
  }
  static std::size_t RecentSlot(std::uint64_t key) { return ((key + 1) * 0x9E3779B97F4A7C15ull) >> 54; }
  // Find for a mask not among the recent ones: from the kept masks, or
  // taken from the library.
  const PlatGlyphMask& FindAnew(const QRawFont& font, std::uint64_t key);
  PlatGlyphMask Render(const QRawFont& font, quint32 glyph, int phaseX, int phaseY);
  const PlatGlyphMask* FindPaintedAnew(const QRawFont& font, const PaintedKey& key);
  PlatGlyphMask RenderPainted(const QRawFont& font, quint32 glyph, int phaseX, int phaseY, QRgb colour, bool smooth);
  // Room for `bytes` bytes of coverage that will not move, starting on a
  // multiple of `align` bytes.
  std::uint8_t* Room(std::size_t bytes, std::size_t align = 1);

  std::unordered_map<std::uint64_t, PlatGlyphMask> masks_;
  // Painted glyphs by their mask's key (the smooth flag in the top bit) and colour.
  struct PaintedKey {
    std::uint64_t glyph;
    std::uint32_t colour;
    bool operator==(const PaintedKey& o) const { return glyph == o.glyph && colour == o.colour; }
  };
  struct PaintedHash {
    std::size_t operator()(const PaintedKey& k) const {
      return static_cast<std::size_t>((k.glyph * 0x9E3779B97F4A7C15ull) ^ (k.colour * 0xC2B2AE3D27D4EB4Full));
    }
  };
  std::unordered_map<PaintedKey, PlatGlyphMask, PaintedHash> painted_;
  // A copy of the mask beside its key, so that a look-up reads one line of
  // memory. An empty entry's colour is 0: a key's colour is opaque.
  struct alignas(64) RecentPainted {
    PaintedKey key{0, 0};
    PlatGlyphMask mask;
  };
  std::array<RecentPainted, 256> recentPainted_{};
  static PaintedKey PaintedKeyOf(int fontIndex, quint32 glyph, int phaseX, int phaseY, QRgb colour, bool smooth) {
    return {(static_cast<std::uint64_t>(smooth) << 63) | (static_cast<std::uint64_t>(fontIndex & 0xFF) << 44) |
                (static_cast<std::uint64_t>(glyph) << 12) | (static_cast<std::uint64_t>(phaseX & 63) << 6) |
                static_cast<std::uint64_t>(phaseY & 63),
            colour | 0xFF000000u};
  }
  static std::size_t RecentPaintedSlot(const PaintedKey& key) {
    return static_cast<std::size_t>(((key.glyph ^ (std::uint64_t{key.colour} << 20)) * 0x9E3779B97F4A7C15ull) >> 56);
  }
  std::size_t pixelBytes_ = 0;  // of the painted glyphs
  // The masks found last, by a hash of their key (the key plus one: zero
  // marks an empty entry).
  struct Recent {
    std::uint64_t key = 0;
    const PlatGlyphMask* mask = nullptr;
  };
  std::array<Recent, 1024> recent_{};
  // The coverage, in blocks filled one after another.
  using Blocks = std::vector<std::unique_ptr<std::uint8_t[]>>;
  std::shared_ptr<Blocks> blocks_ = std::make_shared<Blocks>();
  std::shared_ptr<const void> keeper_ = blocks_;
  std::size_t blockSize_ = 0, blockUsed_ = 0;  // of the last block
};

// Blends the opaque colour `colour` through the coverage (`width` x
// `height` bytes, rows packed) whose upper-left corner goes to (x, y) of the
// image, inside `clip` (already within the image). The image is RGB32 or
// premultiplied ARGB32. The pixels are worked sixteen at a time where the
// processor can (AVX-512), else eight (AVX2), else four (SSE2); `lanes` 8
// or 4 asks for at most that many, which gives the same pixels.
void PlatBlendCoverage(QImage* image, const QRect& clip, int x, int y, int width, int height,
                       const std::uint8_t* coverage, QRgb colour, int lanes = 16);
// One coverage (rows packed) and where its upper-left corner goes;
// `padded` when kPlatCoveragePadding readable bytes follow its last row
// (as they follow a PlatGlyphMasks mask).
// With `argb`, `coverage` points to premultiplied ARGB32 pixels (four bytes
// each, rows `stride` pixels apart, each readable for seven pixels past its
// width) that are blended over the image's pixels as PlatImageOver blends
// them, in place of a coverage of the colour.
struct PlatCoverageAt {
  const std::uint8_t* coverage;
  int x, y, width, height;
  bool padded = false;
  bool argb = false;
  int stride = 0;  // of argb pixels
};
// PlatBlendCoverage for several coverages in turn.
void PlatBlendCoverages(QImage* image, const QRect& clip, const PlatCoverageAt* items, std::size_t count,
                        QRgb colour, int lanes = 16);
// A coverage cut to the pixels it is to touch: columns [left, left + width)
// and rows [top, top + height) of the image, their coverage from `coverage`
// on, its rows `stride` bytes apart, with readable bytes up to
// kPlatCoveragePadding past the last byte of any of them. With kCutPixels
// in `stride`, the cut is of premultiplied ARGB32 pixels (see
// PlatCoverageAt::argb), the rest of `stride` counting pixels. A cut
// without coverage sets the opaque colour of the coverage cuts after it:
// `left` its upper and `top` its lower 16 bits. Sixteen bytes, so that the
// cuts held back on a bitmap take little memory.
struct PlatCoverageCut {
  const std::uint8_t* coverage;
  std::uint16_t left, top;
  std::uint8_t width, height;
  std::uint16_t stride;
  static constexpr std::uint16_t kCutPixels = 0x8000;
  static PlatCoverageCut Colour(std::uint32_t colour) {
    return {nullptr, static_cast<std::uint16_t>(colour >> 16), static_cast<std::uint16_t>(colour & 0xFFFF), 0, 0, 0};
  }
};
// Blends the cuts in turn into the 32-bit pixels from `bits` (rows `stride`
// bytes apart), RGB32 or premultiplied ARGB32, the coverage ones in
// `*colour` until a colour cut changes it (and `*colour` with it). Bytes up
// to `end` may be read and written back as they were; the cuts lie before
// it.
void PlatBlendCuts(std::uint8_t* bits, qsizetype stride, const std::uint8_t* end, const PlatCoverageCut* cuts,
                   std::size_t count, std::uint32_t* colour, int lanes = 16);
// The pixels PlatBlendCoverage works at a time when asked for `lanes`.
int PlatBlendLanes(int lanes);
