// Internals of the device-context stand-in (only src/platform/ includes this).
#pragma once
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTransform>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/plat_gdi.h"
#include "platform/plat_logfont.h"
#include "platform/plat_pending_blends.h"
#include "platform/plat_text_glyphs.h"

struct PlatGdiObject {
  enum class Kind { Bitmap, Pen, Brush, Font, Region, Palette };
  explicit PlatGdiObject(Kind k) : kind(k) {}
  virtual ~PlatGdiObject() = default;
  Kind kind;
  bool stock = false;
};

// A bitmap: the pixels live in `image` (RGB32 for device bitmaps and 24-bit
// sections, ARGB32 for 32-bit sections, RGB32 holding only black and white
// for monochrome bitmaps). A DIB section also keeps its bottom-up rows in
// `dib`, the memory the program writes; the two are synchronised around every
// operation that touches the bitmap.
//
// Colour bitmaps that are no sections keep the painter of their last drawing
// call open (`painter`, set up for the context `painterDc` with its clip,
// mix mode, brush origin and transform as they were then), so that a run of
// drawing calls sets up one painter, not one a call. Everything that reads or
// changes the pixels otherwise goes through Surface(), which ends it first.
//
// Texts drawn straight from glyph masks are not blended at once but held
// back in `pending`, sorted by tile; they are carried out (BlendPending)
// before anything else reads or changes the pixels: Surface() and
// EndPainting() do it, and so do the painter before it draws and the
// straight line drawing.
struct PlatBitmap : PlatGdiObject {
  PlatBitmap() : PlatGdiObject(Kind::Bitmap) {}
  QImage image;
  int bitsPixel = 32;  // 1, 24 or 32
  std::vector<std::uint8_t> dib;  // DIB section rows, bottom row first
  int dibStride = 0;
  bool IsSection() const { return !dib.empty(); }
  bool IsMono() const { return bitsPixel == 1; }

  PlatPendingBlends pending;

  // Declared after `image`, so that it ends before the pixels go.
  std::unique_ptr<QPainter> painter;
  std::uint64_t painterDc = 0;  // the context's id; 0: no painter open
  std::uint64_t painterClip = 0;
  int painterRop = 0;
  POINT painterOrigin{0, 0};
  QTransform painterWorld;
};

struct PlatPen : PlatGdiObject {
  PlatPen() : PlatGdiObject(Kind::Pen) {}
  int style = PS_SOLID;  // style bits, end cap, join and type
  int width = 1;
  COLORREF color = 0;
  std::vector<DWORD> dashes;  // PS_USERSTYLE
  // A geometric pen's brush when it is not solid: BS_HATCHED with its hatch,
  // or BS_PATTERN with the bitmap's pixels (monochrome: black and white).
  UINT brushStyle = BS_SOLID;
  int hatch = 0;
  QImage pattern;
  bool monoPattern = false;
  int Style() const { return style & PS_STYLE_MASK; }
  bool Geometric() const { return (style & PS_TYPE_MASK) == PS_GEOMETRIC; }
};

struct PlatBrush : PlatGdiObject {
  PlatBrush() : PlatGdiObject(Kind::Brush) {}
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  QImage pattern;  // BS_PATTERN: the bitmap's pixels (monochrome: black and white)
  bool monoPattern = false;
};

// The drawing library's font for a logical font, with its metrics. Made on a
// font's first use in a thread and kept in that thread (the library's fonts
// are not for sharing between threads); a font's LOGFONTW never changes.
struct PlatQtFont {
  QFont font;
  QFontMetrics metrics;
  int ascent = 0, height = 0;  // the metrics', asked for by every text
  bool vertical;  // a face name beginning with "@"
  // The font's single glyphs, for texts that need no shaping (shared with
  // equal fonts, see PlatTextGlyphs::Shared).
  std::shared_ptr<PlatTextGlyphs> glyphs;
  std::u16string lastText;  // the last text the library measured, with its advance
  int lastAdvance = 0;
  explicit PlatQtFont(const LOGFONTW& lf);
  int Advance(std::u16string_view text);
  int Advance(const QString& text) { return Advance(PlatTextView(text)); }
};

struct PlatFont : PlatGdiObject {
  PlatFont();
  LOGFONTW log{};
  std::uint64_t serial;  // unique among all fonts ever made
};

struct PlatRegion : PlatGdiObject {
  PlatRegion() : PlatGdiObject(Kind::Region) {}
  QRegion region;
};

struct PlatPalette : PlatGdiObject {
  PlatPalette() : PlatGdiObject(Kind::Palette) {}
  std::vector<PALETTEENTRY> entries;
};

// A printer context's document (plat_gdi_print.cpp).
struct PlatPrintJob;
void PlatDeletePrintJob(PlatPrintJob* job);

struct PlatDc {
  enum class Kind { Screen, Memory, Surface };
  PlatDc();
  const std::uint64_t id;    // unique for the process's life
  std::uint64_t clipSerial = 0;  // changes whenever `clip` does
  Kind kind = Kind::Memory;
  PlatBitmap* bitmap = nullptr;     // what the context draws into
  std::unique_ptr<PlatBitmap> own;  // the 1x1 default or a surface's page
  PlatPen* pen = nullptr;
  PlatBrush* brush = nullptr;
  PlatFont* font = nullptr;
  PlatPalette* palette = nullptr;
  COLORREF bkColor = RGB(255, 255, 255);
  COLORREF textColor = 0;
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int fillMode = ALTERNATE;
  int stretchMode = BLACKONWHITE;
  int graphicsMode = GM_COMPATIBLE;
  UINT textAlign = TA_LEFT | TA_TOP;
  POINT position{0, 0};
  POINT brushOrigin{0, 0};
  int dpi = 96;
  std::optional<QRegion> clip;
  QTransform world;
  std::unique_ptr<std::vector<PlatDcRecord>> log;
  std::unique_ptr<PlatPrintJob, void (*)(PlatPrintJob*)> print{nullptr, PlatDeletePrintJob};
};

namespace plat_gdi {

inline QRgb ToQRgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF ToColorRef(QRgb c) { return RGB(qRed(c), qGreen(c), qBlue(c)); }

// Appends a call to the context's log when it is recording.
void Record(HDC dc, const char* name, std::initializer_list<long long> args);

// The bitmap's pixels, drawing finished and refreshed from a DIB section's
// rows; Commit writes them back after drawing.
QImage* Surface(PlatBitmap* bitmap);
// Ends the painter a bitmap keeps open, if any, and carries out the glyph
// blends it holds back.
void EndPainting(PlatBitmap* bitmap);
// Carries out the glyph blends a bitmap holds back, if any.
inline void BlendPending(PlatBitmap* bitmap) {
  if (bitmap != nullptr && !bitmap->pending.Empty()) bitmap->pending.Flush(&bitmap->image);
}
void Commit(PlatBitmap* bitmap);

// The area of the device a context may draw on: its bitmap's bounds cut by the clip region.
QRegion DrawableRegion(HDC dc);

// Makes the 8x8 cell of a hatch style: hatch pixels `ink`, the others `gap`.
QImage HatchCell(int hatch, QRgb ink, QRgb gap);

PlatBitmap* SelectedBitmap(HDC dc);

// Paints an image (its alpha blended) onto the context at (x, y) with the
// context's clip and world transform; logged under `name` with x, y and the
// image's size.
void PaintImageOnDc(HDC dc, const QImage& image, int x, int y, const char* name);

// Draws polylines (counts[i] points each, one after another) with the
// context's pen straight into its bitmap when the pen is a one-pixel solid
// cosmetic pen in copy mode with no world transform and no clip or a
// rectangular one, lighting the pixels QPainter would; false (nothing drawn)
// otherwise.
bool DirectLines(HDC dc, const POINT* points, const DWORD* counts, DWORD lines);

// Draws a text for TextOutW with the font's glyph masks into the context's
// bitmap (held back among its pending blends) when nothing the masks cannot give is asked for: an
// unturned horizontal text of joined single glyphs in transparent mode and
// copy mode, into an RGB32 or premultiplied ARGB32 bitmap with no world
// transform and no clip or a rectangular one; false (nothing drawn)
// otherwise. The pixels are those the painter would give.
bool DirectText(HDC dc, PlatQtFont& font, int x, int y, std::u16string_view text);

// The drawing library's font for a logical font (negative heights are
// character heights, positive ones cell heights); `vertical` tells a face
// name beginning with "@" (the "@" is not part of the family).
QFont QtFontOf(const LOGFONTW& font, bool* vertical);
// The drawing library's font of a font object, cached in the calling thread.
PlatQtFont& QtFontOf(const PlatFont& font);
// The same for the font object numbered `serial` (PlatFont::serial) of the
// logical font `log`, from any thread.
PlatQtFont& QtFontOf(std::uint64_t serial, const LOGFONTW& log);
// Where the upper-left corner of a text box of the given advance lies from
// the text's reference point under the alignment flags (unturned).
QPoint TextBoxOrigin(UINT align, int advance, int ascent, int height);

// The device capabilities of a printer context; false for an index it does
// not answer itself (or a context that is no printer).
bool PrinterDeviceCaps(HDC dc, int index, int* value);

}  // namespace plat_gdi
