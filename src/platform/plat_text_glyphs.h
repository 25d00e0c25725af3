// Glyphs of a font kept per character, so that a text of characters the
// drawing library lays out one by one exactly as it lays them out together
// is measured and drawn without shaping it again. Map labels are short texts
// of few distinct characters (names, numbers) drawn by the hundred thousand;
// shaping each of them was the dearer half of drawing it.
//
// A character qualifies when the library gives it one glyph of its own and
// it belongs to no script that needs shaping (no marks, controls, format
// characters, surrogates or right-to-left letters); two neighbours qualify
// when the library lays the pair out as the two single glyphs side by side
// (no kerning, no ligature). Anything else is left to the library.
#pragma once
#include <QFont>
#include <QImage>
#include <QRect>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/plat_glyph_masks.h"

class QPainter;

// The UTF-16 units of a string, without a copy.
inline std::u16string_view PlatTextView(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.constData()), static_cast<size_t>(text.size())};
}

class PlatTextGlyphs {
 public:
  // The glyphs of a font equal to `font` that this thread keeps already (a
  // device's font and a drawing context's font made from one description
  // are one font, and a text measured through the one and drawn through the
  // other is gathered once), else new ones.
  static std::shared_ptr<PlatTextGlyphs> Shared(const QFont& font);
  explicit PlatTextGlyphs(const QFont& font);
  ~PlatTextGlyphs();
  PlatTextGlyphs(const PlatTextGlyphs&) = delete;
  PlatTextGlyphs& operator=(const PlatTextGlyphs&) = delete;

  // The text's advance in 1/64 pixels, as the library would give it; false
  // when the text is not made of joined single glyphs.
  bool Advance64(std::u16string_view text, std::int64_t* advance);
  bool Advance64(const QString& text, std::int64_t* advance) { return Advance64(PlatTextView(text), advance); }
  // Draws the text with its baseline starting at `origin`; false (nothing
  // drawn) when the text is not made of joined single glyphs.
  bool Draw(QPainter& painter, const QPointF& origin, const QString& text);
  // Blends the text in the opaque colour `colour` straight into the pixels
  // of an RGB32 or premultiplied ARGB32 image, inside `clip` (within the
  // image), its baseline starting at `origin`: the pixels Draw gives with an
  // untransformed painter of that pen and clip. False (nothing drawn) when
  // the text is not made of joined single glyphs.
  bool Blend(QImage* image, const QRect& clip, const QPoint& origin, QRgb colour, std::u16string_view text);
  bool Blend(QImage* image, const QRect& clip, const QPoint& origin, QRgb colour, const QString& text) {
    return Blend(image, clip, origin, colour, PlatTextView(text));
  }
  // The coverages Blend would blend and where they go (`count` of them at
  // `items`, none for a text of spaces), valid until the next call; false
  // when the text is not made of joined single glyphs.
  bool Place(const QPoint& origin, std::u16string_view text, const PlatCoverageAt** items, std::size_t* count);
  // Whether Place can place the text's glyphs: it is made of joined single
  // glyphs of fonts whose glyphs the library blends as images (Place may
  // still find a glyph whose drawing cannot be taken).
  bool Placeable(std::u16string_view text);
  // The glyphs as the library paints the text in the opaque colour
  // `colour` onto transparent pixels of an ARGB32 image, its baseline
  // starting at (x64, y64) in 1/64 pixels, through a painter with text
  // antialiasing and, with `smooth`, antialiasing on (as Draw would draw
  // it): ARGB32 items (PlatCoverageAt::argb), valid until the next call, no
  // two of which leave ink on one pixel, so that blending them one after
  // another over a picture gives the picture that the painted image blended
  // over it gives. False when the text is not made of joined single glyphs,
  // two of its glyphs ink one pixel or the glyph pixels have taken their room.
  bool PlacePainted(std::int64_t x64, std::int64_t y64, QRgb colour, bool smooth, std::u16string_view text,
                    const PlatCoverageAt** items, std::size_t* count);
  // What keeps the coverage Place and PlacePainted give readable, after this object too.
  const std::shared_ptr<const void>& CoverageKeeper() const { return masks_.Keeper(); }

 private:
  struct Glyph {
    std::uint8_t state = 0;  // 0 not looked at, 1 single glyph, 2 left to the library
    std::uint8_t font = 0;   // index into fonts_
    std::uint16_t slot = 0;  // single glyphs: 1 + its row in pairSlots_, 0 for none
    std::uint32_t index = 0;
    std::int32_t x64 = 0, y64 = 0;  // offset from the pen, 1/64 pixels
    std::int32_t advance64 = 0;
  };
  using Page = std::array<Glyph, 256>;

  // The glyph of a character, looked at on its first use (GlyphAnew).
  const Glyph& GlyphOf(char16_t c) {
    const Page* page = pages_[c >> 8].get();
    if (page != nullptr && (*page)[c & 0xFF].state != 0) return (*page)[c & 0xFF];
    return GlyphAnew(c);
  }
  const Glyph& GlyphAnew(char16_t c);
  // Whether the pair is laid out as its two glyphs side by side; the
  // answers found last are kept by a hash of the pair (PairJoinsAnew asks
  // for the others).
  bool PairJoins(char16_t a, char16_t b) {
    const std::uint32_t key = (static_cast<std::uint32_t>(a) << 16) | b;
    const std::uint64_t recent = recentPairs_[RecentPairSlot(key)];
    if ((recent >> 33) != 0 && static_cast<std::uint32_t>(recent) == key) return ((recent >> 32) & 1) != 0;
    return PairJoinsAnew(a, b);
  }
  bool PairJoinsAnew(char16_t a, char16_t b);
  static std::size_t RecentPairSlot(std::uint32_t key) { return (key * 2654435761u) >> 22; }
  // PairJoins of two single glyphs, answered from pairSlots_ when both have
  // a slot.
  bool Joins(const Glyph& ga, char16_t a, const Glyph& gb, char16_t b) {
    if (ga.slot != 0 && gb.slot != 0) {
      std::uint8_t& known = pairSlots_[(ga.slot - 1) * kPairSlots + (gb.slot - 1)];
      if (known == 0) known = PairJoins(a, b) ? 1 : 2;
      return known == 1;
    }
    return PairJoins(a, b);
  }
  // The glyphs of every character of the text, checked pairwise; false when
  // any character or pair is left to the library.
  bool Collect(std::u16string_view text);
  bool CollectAnew(std::u16string_view text);
  int FontIndex(const QRawFont& font);

  QFont font_;
  bool lined_;  // the font draws lines across its texts
  std::vector<QRawFont> fonts_;
  std::array<std::unique_ptr<Page>, 256> pages_;
  std::unordered_map<std::uint32_t, bool> pairs_;
  // Whether the pairs of the first kPairSlots single glyphs looked at join,
  // by their slots: 0 not asked yet, 1 they join, 2 they do not.
  static constexpr int kPairSlots = 128;
  std::unique_ptr<std::uint8_t[]> pairSlots_;
  int slotsGiven_ = 0;
  // The pairs looked up last, by a hash of the pair: bit 33 set when the
  // entry holds a pair, bit 32 its answer, the pair below.
  std::array<std::uint64_t, 1024> recentPairs_{};
  std::vector<bool> imageGlyphs_;  // per font: glyphs the library blends as images
  std::vector<const Glyph*> run_;  // Collect's result
  std::vector<char16_t> collected_;  // the text run_ was collected for
  bool collectedOnce_ = false, collectedJoins_ = false;
  std::int64_t collectedAdvance64_ = 0;  // the advance of run_, 1/64 pixels
  QList<quint32> indexes_;
  QList<QPointF> positions_;
  QGlyphRun glyphRun_;
  PlatGlyphMasks masks_;
  std::vector<PlatCoverageAt> placements_;  // Place's glyphs
  // Whether two painted glyphs, the second this far from the first, ink a
  // pixel together: the answers found last, by a hash of the question.
  struct InkPair {
    const std::uint8_t* a = nullptr;
    const std::uint8_t* b = nullptr;
    int dx = 0, dy = 0;
    bool meets = false;
  };
  std::array<InkPair, 1024> inkPairs_{};
  bool PaintedInkMeets(const PlatCoverageAt& a, const PlatCoverageAt& b);
};
