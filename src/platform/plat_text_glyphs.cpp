// PlatTextGlyphs: single glyphs per font and character, and the pairs of
// them the drawing library lays out side by side.
#include "platform/plat_text_glyphs.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace {

constexpr std::uint8_t kUnknown = 0, kSingle = 1, kLibrary = 2;

std::int32_t To64(qreal v) { return static_cast<std::int32_t>(std::lround(v * 64)); }

// Characters of scripts that are laid out glyph by glyph.
bool PlainCharacter(QChar c) {
  switch (c.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
      return false;
    default:
      break;
  }
  switch (c.script()) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Bopomofo:
      return true;
    default:
      return false;
  }
}

// One placed glyph of a layout.
struct Placed {
  QRawFont font;
  quint32 index;
  std::int32_t x64, y64;
};

// The glyphs the library lays out for a text on one line, positions from the
// line's start and baseline, grouped by font.
std::vector<Placed> LayOut(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setFlags(QTextOption::IncludeTrailingSpaces);
  layout.setTextOption(option);
  layout.setCacheEnabled(false);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  std::vector<Placed> placed;
  if (!line.isValid()) return placed;
  const qreal baseline = line.ascent();
  for (const QGlyphRun& run : layout.glyphRuns()) {
    const QList<quint32> indexes = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i)
      placed.push_back({run.rawFont(), indexes[i], To64(positions[i].x()), To64(positions[i].y() - baseline)});
  }
  return placed;
}

}  // namespace

std::shared_ptr<PlatTextGlyphs> PlatTextGlyphs::Shared(const QFont& font) {
  thread_local std::vector<std::weak_ptr<PlatTextGlyphs>> live;
  std::shared_ptr<PlatTextGlyphs> found;
  for (size_t i = 0; i < live.size();) {
    std::shared_ptr<PlatTextGlyphs> glyphs = live[i].lock();
    if (!glyphs) {
      live[i] = std::move(live.back());
      live.pop_back();
      continue;
    }
    if (!found && glyphs->font_ == font) found = std::move(glyphs);
    ++i;
  }
  if (found) return found;
  auto made = std::make_shared<PlatTextGlyphs>(font);
  live.push_back(made);
  return made;
}

PlatTextGlyphs::PlatTextGlyphs(const QFont& font)
    : font_(font), lined_(font.underline() || font.strikeOut() || font.overline()) {}

PlatTextGlyphs::~PlatTextGlyphs() = default;

int PlatTextGlyphs::FontIndex(const QRawFont& font) {
  for (size_t i = 0; i < fonts_.size(); ++i)
    if (fonts_[i] == font) return static_cast<int>(i);
  if (fonts_.size() >= 255) return -1;
  fonts_.push_back(font);
  // The library fills the outlines of large glyphs instead of blending
  // images of them; those are its to draw.
  imageGlyphs_.push_back(font.pixelSize() < 64);
  return static_cast<int>(fonts_.size()) - 1;
}

const PlatTextGlyphs::Glyph& PlatTextGlyphs::GlyphAnew(char16_t c) {
  std::unique_ptr<Page>& page = pages_[c >> 8];
  if (!page) page = std::make_unique<Page>();
  Glyph& g = (*page)[c & 0xFF];
  if (g.state != kUnknown) return g;
  g.state = kLibrary;
  const QChar ch(c);
  if (!PlainCharacter(ch)) return g;
  const std::vector<Placed> placed = LayOut(QString(ch), font_);
  if (placed.size() != 1) return g;
  const int font = FontIndex(placed[0].font);
  if (font < 0) return g;
  g.font = static_cast<std::uint8_t>(font);
  g.index = placed[0].index;
  g.x64 = placed[0].x64;
  g.y64 = placed[0].y64;
  g.advance64 = To64(QFontMetricsF(font_).horizontalAdvance(QString(ch)));
  g.state = kSingle;
  if (slotsGiven_ < kPairSlots) {
    if (!pairSlots_) pairSlots_ = std::make_unique<std::uint8_t[]>(kPairSlots * kPairSlots);
    g.slot = static_cast<std::uint16_t>(++slotsGiven_);
  }
  return g;
}

bool PlatTextGlyphs::PairJoinsAnew(char16_t a, char16_t b) {
  const std::uint32_t key = (static_cast<std::uint32_t>(a) << 16) | b;
  std::uint64_t& recent = recentPairs_[RecentPairSlot(key)];
  const auto found = pairs_.find(key);
  if (found != pairs_.end()) {
    recent = (std::uint64_t{2} << 32) | (std::uint64_t{found->second} << 32) | key;
    return found->second;
  }
  const Glyph& ga = GlyphOf(a);
  const Glyph& gb = GlyphOf(b);
  bool joins = false;
  if (ga.state == kSingle && gb.state == kSingle) {
    const QChar units[2] = {QChar(a), QChar(b)};
    const QString pair(units, 2);
    std::vector<Placed> placed = LayOut(pair, font_);
    // The library lists its glyphs font by font, not in the text's order.
    if (placed.size() == 2 && !(FontIndex(placed[0].font) == ga.font && placed[0].index == ga.index))
      std::swap(placed[0], placed[1]);
    joins = placed.size() == 2 && To64(QFontMetricsF(font_).horizontalAdvance(pair)) == ga.advance64 + gb.advance64 &&
            FontIndex(placed[0].font) == ga.font && placed[0].index == ga.index && placed[0].x64 == ga.x64 &&
            placed[0].y64 == ga.y64 && FontIndex(placed[1].font) == gb.font && placed[1].index == gb.index &&
            placed[1].x64 == ga.advance64 + gb.x64 && placed[1].y64 == gb.y64;
  }
  pairs_.emplace(key, joins);
  recent = (std::uint64_t{2} << 32) | (std::uint64_t{joins} << 32) | key;
  return joins;
}

bool PlatTextGlyphs::Collect(std::u16string_view text) {
  // A text is measured, then drawn: the second time it is collected already.
  if (collectedOnce_ && text.size() == collected_.size() &&
      std::memcmp(text.data(), collected_.data(), text.size() * sizeof(char16_t)) == 0)
    return collectedJoins_;
  collectedOnce_ = true;
  // Kept in storage of its own that grows only for a longer text.
  collected_.resize(text.size());
  if (!text.empty()) std::memcpy(collected_.data(), text.data(), text.size() * sizeof(char16_t));
  collectedJoins_ = CollectAnew(text);
  return collectedJoins_;
}

bool PlatTextGlyphs::CollectAnew(std::u16string_view text) {
  collectedAdvance64_ = 0;
  const char16_t* units = text.data();
  const size_t n = text.size();
  // Lines across the text are the library's to draw.
  if (lined_ || n == 0) {
    run_.clear();
    return false;
  }
  // Filled through a pointer of its own, then cut to what was gathered.
  run_.resize(n);
  const Glyph** out = run_.data();
  const Glyph* previous = nullptr;
  std::int64_t advance64 = 0;
  for (size_t i = 0; i < n; ++i) {
    const Glyph& g = GlyphOf(units[i]);
    if (g.state != kSingle || (previous != nullptr && !Joins(*previous, units[i - 1], g, units[i]))) {
      run_.resize(i);
      return false;
    }
    out[i] = &g;
    advance64 += g.advance64;
    previous = &g;
  }
  collectedAdvance64_ = advance64;
  return true;
}

bool PlatTextGlyphs::Advance64(std::u16string_view text, std::int64_t* advance) {
  if (!Collect(text)) return false;
  *advance = collectedAdvance64_;
  return true;
}

bool PlatTextGlyphs::Draw(QPainter& painter, const QPointF& origin, const QString& text) {
  if (!Collect(PlatTextView(text))) return false;
  // One glyph run per font, in the text's order.
  std::int64_t pen = 0;
  size_t i = 0;
  while (i < run_.size()) {
    const std::uint8_t font = run_[i]->font;
    indexes_.clear();
    positions_.clear();
    for (; i < run_.size() && run_[i]->font == font; ++i) {
      indexes_.push_back(run_[i]->index);
      positions_.push_back(QPointF((pen + run_[i]->x64) / 64.0, run_[i]->y64 / 64.0));
      pen += run_[i]->advance64;
    }
    glyphRun_.setRawFont(fonts_[font]);
    glyphRun_.setGlyphIndexes(indexes_);
    glyphRun_.setPositions(positions_);
    painter.drawGlyphRun(origin, glyphRun_);
  }
  return true;
}

bool PlatTextGlyphs::Blend(QImage* image, const QRect& clip, const QPoint& origin, QRgb colour,
                           std::u16string_view text) {
  const PlatCoverageAt* items = nullptr;
  std::size_t count = 0;
  if (!Place(origin, text, &items, &count)) return false;
  PlatBlendCoverages(image, clip, items, count, colour);
  return true;
}

bool PlatTextGlyphs::Placeable(std::u16string_view text) {
  if (!Collect(text)) return false;
  for (const Glyph* g : run_)
    if (!imageGlyphs_[g->font]) return false;
  return true;
}

bool PlatTextGlyphs::Place(const QPoint& origin, std::u16string_view text, const PlatCoverageAt** items,
                           std::size_t* count) {
  *items = nullptr;
  *count = 0;
  if (!Collect(text)) return false;
  // Every glyph's mask first, so that nothing is drawn when one is missing.
  // Room for every glyph, filled from the start (no growth per glyph).
  if (placements_.size() < run_.size()) placements_.resize(run_.size());
  std::size_t placed = 0;
  std::int64_t pen = static_cast<std::int64_t>(origin.x()) * 64;
  const std::int64_t baseline = static_cast<std::int64_t>(origin.y()) * 64;
  for (const Glyph* g : run_) {
    if (!imageGlyphs_[g->font]) return false;
    const std::int64_t x64 = pen + g->x64, y64 = baseline + g->y64;
    pen += g->advance64;
    const PlatGlyphMask& mask =
        masks_.Find(fonts_[g->font], g->font, g->index, static_cast<int>(x64 & 63), static_cast<int>(y64 & 63));
    if (!mask.valid) return false;
    if (mask.width == 0) continue;
    placements_[placed++] = PlatCoverageAt{
        mask.coverage,  static_cast<int>(x64 >> 6) + mask.left, static_cast<int>(y64 >> 6) + mask.top, mask.width,
        mask.height,
        /*padded=*/true};
  }
  *items = placements_.data();
  *count = placed;
  return true;
}

namespace {

// Whether two glyphs' pixels hold ink on one pixel.
bool InkMeets(const PlatCoverageAt& a, const PlatCoverageAt& b) {
  const int x0 = std::max(a.x, b.x), x1 = std::min(a.x + a.width, b.x + b.width);
  const int y0 = std::max(a.y, b.y), y1 = std::min(a.y + a.height, b.y + b.height);
  if (x0 >= x1 || y0 >= y1) return false;
  const auto* pa = reinterpret_cast<const std::uint32_t*>(a.coverage);
  const auto* pb = reinterpret_cast<const std::uint32_t*>(b.coverage);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (pa[(y - a.y) * a.stride + (x - a.x)] != 0 && pb[(y - b.y) * b.stride + (x - b.x)] != 0) return true;
  return false;
}

}  // namespace

bool PlatTextGlyphs::PaintedInkMeets(const PlatCoverageAt& a, const PlatCoverageAt& b) {
  // Glyphs whose boxes part ink nothing together.
  if (b.x >= a.x + a.width || a.x >= b.x + b.width || b.y >= a.y + a.height || a.y >= b.y + b.height) return false;
  const int dx = b.x - a.x, dy = b.y - a.y;
  const std::uintptr_t hash = (reinterpret_cast<std::uintptr_t>(a.coverage) * 0x9E3779B97F4A7C15ull) ^
                              (reinterpret_cast<std::uintptr_t>(b.coverage) * 0xC2B2AE3D27D4EB4Full) ^
                              (static_cast<std::uintptr_t>(static_cast<std::uint32_t>(dx)) << 20) ^
                              static_cast<std::uint32_t>(dy);
  InkPair& known = inkPairs_[(hash * 0x9E3779B97F4A7C15ull) >> 54];
  if (known.a != a.coverage || known.b != b.coverage || known.dx != dx || known.dy != dy)
    known = {a.coverage, b.coverage, dx, dy, InkMeets(a, b)};
  return known.meets;
}

bool PlatTextGlyphs::PlacePainted(std::int64_t x64, std::int64_t y64, QRgb colour, bool smooth,
                                  std::u16string_view text, const PlatCoverageAt** items, std::size_t* count) {
  *items = nullptr;
  *count = 0;
  if (!Collect(text)) return false;
  // Room for every glyph, filled from the start (no growth per glyph).
  if (placements_.size() < run_.size()) placements_.resize(run_.size());
  std::size_t placed = 0;
  std::int64_t pen = x64;
  // The right end of the glyphs placed so far: a glyph starting there or
  // further right shares no pixel with any of them.
  int right = std::numeric_limits<int>::min();
  for (const Glyph* g : run_) {
    if (!imageGlyphs_[g->font]) return false;
    const std::int64_t gx = pen + g->x64, gy = y64 + g->y64;
    pen += g->advance64;
    const PlatGlyphMask* painted = masks_.FindPainted(fonts_[g->font], g->font, g->index, static_cast<int>(gx & 63),
                                                      static_cast<int>(gy & 63), colour, smooth);
    if (painted == nullptr || !painted->valid) return false;
    const PlatGlyphMask& mask = *painted;
    if (mask.width == 0) continue;
    // Filled in place, field by field.
    PlatCoverageAt& item = placements_[placed];
    item.coverage = reinterpret_cast<const std::uint8_t*>(mask.pixels);
    item.x = static_cast<int>(gx >> 6) + mask.left;
    item.y = static_cast<int>(gy >> 6) + mask.top;
    item.width = mask.width;
    item.height = mask.height;
    item.padded = false;
    item.argb = true;
    item.stride = mask.pixelStride;
    if (item.x < right)
      for (std::size_t i = 0; i < placed; ++i)
        if (PaintedInkMeets(placements_[i], item)) return false;
    right = std::max(right, item.x + item.width);
    ++placed;
  }
  *items = placements_.data();
  *count = placed;
  return true;
}
