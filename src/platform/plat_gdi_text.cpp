// Text alignment and text metrics of the device-context stand-in: the
// alignment flags TextOutW places its text by, the extent of a text and the
// metrics of the selected font, measured with the drawing library's font for
// the logical font.
#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>

#include <algorithm>
#include <atomic>

#include "platform/plat_gdi_impl.h"
#include "platform/plat_logfont.h"

namespace plat_gdi {

QFont QtFontOf(const LOGFONTW& lf, bool* vertical) {
  PlatStartDrawing();
  QString face = QString::fromUtf16(lf.lfFaceName);
  const bool tate = face.startsWith(u'@');
  if (tate) face.remove(0, 1);
  if (vertical != nullptr) *vertical = tate;
  QFont font(face.isEmpty() ? QStringLiteral("sans-serif") : face);
  int pixels = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
  if (pixels == 0) pixels = 12;
  font.setPixelSize(pixels);
  if (lf.lfHeight > 0) {
    const QFontMetrics m(font);
    if (m.height() > 0) font.setPixelSize(std::max(1, pixels * pixels / m.height()));
  }
  // A width gives the average character width, as the height gives the
  // height: the glyphs are widened or narrowed to it.
  if (lf.lfWidth != 0) {
    const int natural = QFontMetrics(font).averageCharWidth();
    const int width = lf.lfWidth < 0 ? -lf.lfWidth : lf.lfWidth;
    if (natural > 0 && width != natural) font.setStretch(std::clamp((100 * width + natural / 2) / natural, 1, 4000));
  }
  font.setWeight(static_cast<QFont::Weight>(std::clamp(lf.lfWeight == 0 ? 400 : int(lf.lfWeight), 1, 1000)));
  font.setItalic(lf.lfItalic != 0);
  font.setUnderline(lf.lfUnderline != 0);
  font.setStrikeOut(lf.lfStrikeOut != 0);
  font.setStyleStrategy(lf.lfQuality == 3 ? QFont::NoAntialias : QFont::PreferDefault);
  return font;
}

namespace {

// The fonts a thread used last; a paint uses few fonts at a time.
struct KeptFonts {
  static constexpr int kKept = 16;
  struct Kept {
    std::uint64_t serial = 0;
    std::unique_ptr<PlatQtFont> qt;
  };
  Kept kept[kKept];
  int next = 0;

  void Clear() {
    for (Kept& k : kept) {
      k.qt.reset();
      k.serial = 0;
    }
    next = 0;
  }
  // A thread that outlives the application leaves what is still kept alone:
  // the library's font caches are gone by then.
  ~KeptFonts() {
    if (QCoreApplication::instance() != nullptr) return;
    for (Kept& k : kept) (void)k.qt.release();
  }
};

thread_local KeptFonts keptFonts;

// The application the fonts of the thread that ends it are freed with: the
// thread that shuts the library down (the main thread) lets go of its fonts
// while the library is still there, so that nothing of them is left behind.
std::atomic<const QCoreApplication*> freesFontsWith{nullptr};

void FreeKeptFontsAtShutdown() {
  keptFonts.Clear();
  freesFontsWith = nullptr;
}

void FreeKeptFontsWithApplication() {
  const QCoreApplication* app = QCoreApplication::instance();
  const QCoreApplication* none = nullptr;
  if (app != nullptr && freesFontsWith.compare_exchange_strong(none, app))
    qAddPostRoutine(FreeKeptFontsAtShutdown);
}

}  // namespace

PlatQtFont& QtFontOf(const PlatFont& font) { return QtFontOf(font.serial, font.log); }

PlatQtFont& QtFontOf(std::uint64_t serial, const LOGFONTW& log) {
  for (KeptFonts::Kept& k : keptFonts.kept)
    if (k.qt && k.serial == serial) return *k.qt;
  FreeKeptFontsWithApplication();
  KeptFonts::Kept& k = keptFonts.kept[keptFonts.next];
  keptFonts.next = (keptFonts.next + 1) % KeptFonts::kKept;
  k.qt = std::make_unique<PlatQtFont>(log);
  k.serial = serial;
  return *k.qt;
}

QPoint TextBoxOrigin(UINT align, int advance, int ascent, int height) {
  int x = 0;
  if ((align & TA_CENTER) == TA_CENTER) {
    x = -advance / 2;
  } else if (align & TA_RIGHT) {
    x = -advance;
  }
  int y = 0;
  if ((align & TA_BASELINE) == TA_BASELINE) {
    y = -ascent;
  } else if (align & TA_BOTTOM) {
    y = -height;
  }
  return QPoint(x, y);
}

bool DirectText(HDC dc, PlatQtFont& font, int x, int y, std::u16string_view text) {
  if (font.vertical || dc->font->log.lfEscapement != 0) return false;
  if (dc->bkMode == OPAQUE || dc->rop2 != R2_COPYPEN || !dc->world.isIdentity()) return false;
  PlatBitmap* b = SelectedBitmap(dc);
  if (b == nullptr || b->IsSection() || b->IsMono()) return false;
  const QImage::Format format = b->image.format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) return false;
  // A painter left open on the bitmap writes straight into the same pixels
  // with nothing held back, so the glyphs go in beside it; pixels shared
  // with a copy are left to the painter, which detaches them.
  if (!b->image.isDetached()) return false;
  QRect clip = b->image.rect();
  if (dc->clip) {
    if (dc->clip->rectCount() > 1) return false;
    clip &= dc->clip->boundingRect();
  }
  // Only a text placed by its centre or right end is measured first.
  const int advance = (dc->textAlign & (TA_CENTER | TA_RIGHT)) != 0 ? font.Advance(text) : 0;
  const QPoint box = TextBoxOrigin(dc->textAlign, advance, font.ascent, font.height);
  // The glyphs are placed where the blends are carried out.
  if (!font.glyphs->Placeable(text)) return false;
  b->pending.AddText(&b->image, clip, dc->font->serial, dc->font->log, QPoint(x + box.x(), y + box.y() + font.ascent),
                     ToQRgb(dc->textColor), text);
  return true;
}

}  // namespace plat_gdi

using namespace plat_gdi;

PlatQtFont::PlatQtFont(const LOGFONTW& lf)
    : font(plat_gdi::QtFontOf(lf, nullptr)), metrics(font), ascent(metrics.ascent()), height(metrics.height()),
      vertical(lf.lfFaceName[0] == u'@'), glyphs(PlatTextGlyphs::Shared(font)) {}

int PlatQtFont::Advance(std::u16string_view text) {
  // Shaping is the dear part of measuring a text. The single glyphs keep the
  // text they were gathered for, with its advance: a label is measured, then
  // drawn with the same text.
  std::int64_t advance64 = 0;
  // Rounded as the library rounds its fixed-point advances.
  if (glyphs->Advance64(text, &advance64)) return static_cast<int>((advance64 + 32) >> 6);
  if (text != lastText) {
    lastText.assign(text);
    lastAdvance = metrics.horizontalAdvance(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
  }
  return lastAdvance;
}

PlatFont::PlatFont() : PlatGdiObject(Kind::Font) {
  static std::atomic<std::uint64_t> fonts{0};
  serial = ++fonts;
}

UINT SetTextAlign(HDC dc, UINT align) {
  if (dc == nullptr) return GDI_ERROR;
  Record(dc, "SetTextAlign", {static_cast<long long>(align)});
  const UINT previous = dc->textAlign;
  dc->textAlign = align;
  return previous;
}

UINT GetTextAlign(HDC dc) { return dc == nullptr ? GDI_ERROR : dc->textAlign; }

BOOL GetTextExtentPoint32W(HDC dc, const char16_t* text, int count, SIZE* size) {
  if (dc == nullptr || dc->font == nullptr || size == nullptr || count < 0 || (text == nullptr && count > 0)) return 0;
  PlatQtFont& f = QtFontOf(*dc->font);
  size->cx = count == 0 ? 0 : f.Advance(std::u16string_view(text, static_cast<size_t>(count)));
  size->cy = f.height;
  return 1;
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics) {
  if (dc == nullptr || dc->font == nullptr || metrics == nullptr) return 0;
  const plat::LOGFONTW& lf = dc->font->log;
  const QFontMetrics& m = QtFontOf(*dc->font).metrics;
  metrics->tmHeight = m.height();
  metrics->tmAscent = m.ascent();
  metrics->tmDescent = m.descent();
  metrics->tmInternalLeading = std::max(0, m.height() - (lf.lfHeight < 0 ? -lf.lfHeight : m.height()));
  metrics->tmExternalLeading = std::max(0, m.leading());
  metrics->tmAveCharWidth = m.averageCharWidth();
  metrics->tmMaxCharWidth = m.maxWidth();
  metrics->tmWeight = lf.lfWeight == 0 ? 400 : lf.lfWeight;
  return 1;
}
