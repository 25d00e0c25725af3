// Device contexts, GDI objects, their selection and the context's state.
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPolygon>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/plat_bitmap_info.h"
#include "platform/plat_clip_region.h"
#include "platform/plat_dc_pixels.h"
#include "platform/plat_gdi_impl.h"

using namespace plat_gdi;

namespace {

// A function-local static gives the whole program one screen context, so state set through one
// GetDC stays for the next. InitContext is not run on it, so it does not start with the stock pen,
// brush and font that CreateCompatibleDC and PlatCreateSurfaceDC select.
PlatDc* Screen() {
  static PlatDc screen = [] {
    PlatDc dc;
    dc.kind = PlatDc::Kind::Screen;
    return dc;
  }();
  return &screen;
}

// The kind tag is compared before the downcast, so a null handle or one of another kind comes out
// as nullptr and callers need a single check. The tag is read through the pointer, so a non-null
// handle must still be alive.
template <class T>
T* As(HGDIOBJ object, PlatGdiObject::Kind kind) {
  return object != nullptr && object->kind == kind ? static_cast<T*>(object) : nullptr;
}

// The table is indexed by the stock number itself: 0 to 4 run from white to black and 5 is the
// null brush, so which = 3 gives grey 64. GetStockObject checks the range first; nothing is
// checked here.
PlatBrush* StockBrush(int which) {
  static PlatBrush brushes[6];
  static std::once_flag once;
  std::call_once(once, [] {
    const int greys[5] = {255, 192, 128, 64, 0};
    for (int i = 0; i < 5; ++i) brushes[i].color = RGB(greys[i], greys[i], greys[i]);
    brushes[5].style = BS_NULL;
    // The stock flag makes DeleteObject leave these alone; without it a caller's delete would free
    // static storage.
    for (auto& b : brushes) b.stock = true;
  });
  return &brushes[which];
}

// Stock pen numbers do not start at zero, hence the subtraction of WHITE_PEN: white lands in slot
// 0, black in 1, null in 2. Slot 1 keeps the colour a new PlatPen has.
PlatPen* StockPen(int which) {
  static PlatPen pens[3];
  static std::once_flag once;
  std::call_once(once, [] {
    pens[0].color = RGB(255, 255, 255);
    pens[2].style = PS_NULL;
    for (auto& p : pens) p.stock = true;
  });
  return &pens[which - WHITE_PEN];
}

PlatPalette* StockPalette() {
  static PlatPalette palette = [] {
    PlatPalette p;
    p.stock = true;
    return p;
  }();
  return &palette;
}

PlatFont* StockFont() {
  static PlatFont font = [] {
    PlatFont f;
    f.stock = true;
    // In a LOGFONT a negative height asks for the character height, here 12 units, rather than the
    // cell height that includes internal leading.
    f.log.lfHeight = -12;
    f.log.lfWeight = 400;
    return f;
  }();
  return &font;
}

// The image is 32 bits per pixel even for a monochrome bitmap; the depth is only recorded in
// bitsPixel. The image is null if Qt could not allocate it, which callers test with isNull before
// handing the bitmap out.
std::unique_ptr<PlatBitmap> NewBitmap(int width, int height, int bits) {
  auto b = std::make_unique<PlatBitmap>();
  b->bitsPixel = bits;
  b->image = QImage(width, height, QImage::Format_RGB32);
  b->image.fill(bits == 1 ? qRgb(0, 0, 0) : qRgb(0, 0, 0));
  return b;
}

// With stock objects selected from the start, the first SelectObject returns a real previous
// object, which the caller can put back later or even pass to DeleteObject without harm.
void InitContext(PlatDc* dc) {
  dc->pen = StockPen(BLACK_PEN);
  dc->brush = StockBrush(WHITE_BRUSH);
  dc->font = StockFont();
  dc->palette = StockPalette();
}

}  // namespace

// Ids start at 1, which leaves 0 free to mean "no painter" in a bitmap's painterDc. The atomic
// counter keeps them distinct across threads, and unlike an address an id is not reused once its
// context is gone.
PlatDc::PlatDc() : id([] {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}()) {}

namespace plat_gdi {

// Closes the painter left open on the bitmap, whichever context opened it, and then blends what is
// still pending. The blend also runs when no painter was open, and it comes after end() so that
// two painters do not work on one image.
void EndPainting(PlatBitmap* b) {
  if (b == nullptr) return;
  if (b->painterDc != 0) {
    if (b->painter && b->painter->isActive()) b->painter->end();
    b->painterDc = 0;
  }
  BlendPending(b);
}

// Does nothing until PlatDcStartRecording has created the log, so drawing code can call it
// unconditionally.
void Record(HDC dc, const char* name, std::initializer_list<long long> args) {
  if (dc == nullptr || !dc->log) return;
  dc->log->push_back(PlatDcRecord{name, std::vector<long long>(args)});
}

PlatBitmap* SelectedBitmap(HDC dc) { return dc == nullptr ? nullptr : dc->bitmap; }

// Gives the bitmap's image ready for reading or drawing. For a section the caller's bytes in dib
// are the master copy and the image is rebuilt from them on each call, so anything drawn into the
// image must go back through Commit or the next call overwrites it.
QImage* Surface(PlatBitmap* b) {
  if (b == nullptr) return nullptr;
  EndPainting(b);
  if (b->IsSection()) {
    const int w = b->image.width(), h = b->image.height();
    for (int y = 0; y < h; ++y) {
      // Section rows are stored bottom-up while the image runs top-down: with h = 4, image row 0
      // comes from stored row 3.
      const std::uint8_t* row = b->dib.data() + std::size_t(b->dibStride) * (h - 1 - y);
      auto* out = reinterpret_cast<QRgb*>(b->image.scanLine(y));
      if (b->bitsPixel == 32) {
        std::memcpy(out, row, std::size_t(w) * 4);
      } else if (b->bitsPixel == 24) {
        // Stored bytes run blue, green, red, so red is at offset 2 of each triple.
        for (int x = 0; x < w; ++x) out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
      } else {
        // The leftmost pixel is the highest bit of a byte: x = 10 reads byte 1 with mask 0x80 >> 2
        // = 0x20. A set bit becomes white.
        for (int x = 0; x < w; ++x)
          out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
      }
    }
  }
  return &b->image;
}

// The inverse of Surface: writes the image back into the section's bytes so that the caller's
// pointer sees the drawing. Plain bitmaps have no second copy and return at once.
void Commit(PlatBitmap* b) {
  if (b == nullptr || !b->IsSection()) return;
  const int w = b->image.width(), h = b->image.height();
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = b->dib.data() + std::size_t(b->dibStride) * (h - 1 - y);
    const auto* in = reinterpret_cast<const QRgb*>(b->image.constScanLine(y));
    if (b->bitsPixel == 32) {
      std::memcpy(row, in, std::size_t(w) * 4);
    } else if (b->bitsPixel == 24) {
      for (int x = 0; x < w; ++x) {
        row[3 * x] = static_cast<std::uint8_t>(qBlue(in[x]));
        row[3 * x + 1] = static_cast<std::uint8_t>(qGreen(in[x]));
        row[3 * x + 2] = static_cast<std::uint8_t>(qRed(in[x]));
      }
    } else {
      // The row is cleared first because the loop below only sets bits. Pixels with green of 128
      // or more become 1, so a grey of 127 turns black and 128 turns white.
      std::memset(row, 0, std::size_t(b->dibStride));
      for (int x = 0; x < w; ++x)
        if (qGreen(in[x]) >= 128) row[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
    }
  }
}

// The area drawing may touch: the bitmap's bounds cut by the clip, if one is set. A context
// without a bitmap, such as the screen's, gets an empty region.
QRegion DrawableRegion(HDC dc) {
  PlatBitmap* b = SelectedBitmap(dc);
  if (b == nullptr) return QRegion();
  QRegion r(0, 0, b->image.width(), b->image.height());
  if (dc->clip) r &= *dc->clip;
  return r;
}

}  // namespace plat_gdi

std::string PlatDcRecord::ToString() const {
  std::string s = name;
  for (long long a : args) s += " " + std::to_string(a);
  return s;
}

// Creates the Qt application that fonts and painting need, once; an application that already
// exists is used as it is. The environment has to be prepared before the constructor runs, since
// Qt picks its platform plugin there.
int PlatStartDrawing(const char* fontConfigFile) {
  static QGuiApplication* app = nullptr;
  if (QGuiApplication::instance() != nullptr) return 1;
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // A FONTCONFIG_FILE already set wins over the argument, and the argument wins over the file next
  // to the executable. A path that does not exist is ignored, leaving fontconfig its normal setup.
  if (std::getenv("FONTCONFIG_FILE") == nullptr) {
    std::string config = fontConfigFile != nullptr ? fontConfigFile : "";
    if (config.empty()) {
      std::error_code ignored;
      // The error_code form does not throw; if the link cannot be read, config stays empty and the
      // step is skipped.
      const auto exe = std::filesystem::read_symlink("/proc/self/exe", ignored);
      if (!ignored) config = (exe.parent_path() / "resources/fonts/velunor-fonts.conf").string();
    }
    if (!config.empty() && std::filesystem::exists(config)) setenv("FONTCONFIG_FILE", config.c_str(), 1);
  }
  // QGuiApplication keeps a reference to argc and uses argv for its whole life, so both must be
  // static rather than locals of this call.
  static int argc = 1;
  static char name[] = "velunor";
  static char* argv[] = {name, nullptr};
  app = new QGuiApplication(argc, argv);
  return app != nullptr;
}

// Returns the family Qt really matched, which may differ from the one asked for if that is not
// installed. A leading '@' marks the vertical variant of a face on Windows and is not part of the
// family name, so it is dropped first.
std::string PlatResolvedFontFamily(const char16_t* face) {
  if (face == nullptr || !PlatStartDrawing()) return {};
  QString name = QString::fromUtf16(face);
  if (name.startsWith(u'@')) name.remove(0, 1);
  return QFontInfo(QFont(name)).family().toStdString();
}

HDC GetDC(HWND window) {
  (void)window;
  return Screen();
}

// Nothing is freed because GetDC hands out the shared screen context.
int ReleaseDC(HWND, HDC) { return 1; }

HDC CreateCompatibleDC(HDC source) {
  auto* dc = new PlatDc;
  dc->kind = PlatDc::Kind::Memory;
  // A new memory context holds a 1x1 monochrome bitmap of its own, as in GDI. Until another is
  // selected GetDeviceCaps reports 1 bit per pixel, and CreateCompatibleBitmap follows the
  // selected bitmap, so callers wanting colour pass a colour context.
  dc->own = NewBitmap(1, 1, 1);
  dc->bitmap = dc->own.get();
  dc->dpi = source != nullptr ? source->dpi : 96;
  InitContext(dc);
  return dc;
}

// The surface's bitmap stays with the context for life: SelectObject refuses bitmaps on anything
// but a memory context. It starts white, where other new bitmaps start black.
HDC PlatCreateSurfaceDC(int width, int height, int dpi) {
  if (width <= 0 || height <= 0) return nullptr;
  auto* dc = new PlatDc;
  dc->kind = PlatDc::Kind::Surface;
  dc->own = NewBitmap(width, height, 32);
  dc->own->image.fill(qRgb(255, 255, 255));
  dc->bitmap = dc->own.get();
  dc->dpi = dpi;
  InitContext(dc);
  return dc;
}

void PlatSetDeviceResolution(HDC dc, int dpi) {
  if (dc != nullptr) dc->dpi = dpi;
}

BOOL DeleteDC(HDC dc) {
  if (dc == nullptr || dc == Screen()) return 0;
  // The preview mark is keyed by address, so it must go before the delete; otherwise a later
  // context allocated at the same address would inherit it.
  PlatMarkPreviewDc(dc, 0);
  // Only a painter opened by this context is closed. The bitmap may be the caller's, with its
  // painter belonging to another context by now.
  if (dc->bitmap != nullptr && dc->bitmap->painterDc == dc->id) EndPainting(dc->bitmap);
  // A bitmap of the caller's outlives the context with its texts drawn.
  if (dc->bitmap != dc->own.get()) BlendPending(dc->bitmap);
  // Frees the context's own bitmap with it, but not a bitmap the caller selected, nor the pen,
  // brush, font or palette.
  delete dc;
  return 1;
}

int GetDeviceCaps(HDC dc, int index) {
  if (dc == nullptr) return 0;
  // Printer contexts get the first say; the values below apply when PrinterDeviceCaps does not
  // answer the index.
  if (int value = 0; PrinterDeviceCaps(dc, index, &value)) return value;
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return dc->dpi;
    case BITSPIXEL:
      if (dc->kind == PlatDc::Kind::Memory && dc->bitmap != nullptr) return dc->bitmap->bitsPixel;
      return 32;
    case PLANES: return 1;
    // The screen has no bitmap to measure, so it reports a fixed size. Memory and surface contexts
    // report the size of the bitmap selected in them.
    case HORZRES: return dc->kind == PlatDc::Kind::Screen ? 1920 : dc->bitmap->image.width();
    case VERTRES: return dc->kind == PlatDc::Kind::Screen ? 1080 : dc->bitmap->image.height();
    default: return 0;
  }
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  if (dc == nullptr || object == nullptr) return nullptr;
  switch (object->kind) {
    case PlatGdiObject::Kind::Bitmap: {
      if (dc->kind != PlatDc::Kind::Memory) return nullptr;
      HGDIOBJ previous = dc->bitmap;
      // Finishes drawing on the outgoing bitmap so its image is complete once it is out of the
      // context. Reselecting the current bitmap leaves the painter open.
      if (dc->bitmap != object) EndPainting(dc->bitmap);
      dc->bitmap = static_cast<PlatBitmap*>(object);
      return previous;
    }
    case PlatGdiObject::Kind::Pen: {
      HGDIOBJ previous = dc->pen;
      dc->pen = static_cast<PlatPen*>(object);
      return previous;
    }
    case PlatGdiObject::Kind::Brush: {
      HGDIOBJ previous = dc->brush;
      dc->brush = static_cast<PlatBrush*>(object);
      return previous;
    }
    case PlatGdiObject::Kind::Font: {
      HGDIOBJ previous = dc->font;
      dc->font = static_cast<PlatFont*>(object);
      return previous;
    }
    case PlatGdiObject::Kind::Region: {
      // The region is copied into the clip, so the caller keeps ownership of the handle and may
      // delete it right away.
      SelectClipRgn(dc, object);
      return reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(SIMPLEREGION));
    }
    case PlatGdiObject::Kind::Palette: return SelectPalette(dc, object, 0);
  }
  return nullptr;
}

// An object must be out of memory and surface contexts before it comes here, since they hold plain
// pointers that are not searched. Null falls under the small-value test and answers 0.
BOOL DeleteObject(HGDIOBJ object) {
  // Selecting a region answers its kind cast to a handle, never an object.
  if (reinterpret_cast<std::uintptr_t>(object) < 16) return 0;
  if (object->stock) return 1;
  // The screen's context is shared by the whole program: a pen, brush or
  // font deleted while still selected there (a caller restored a "previous"
  // selection that was none) must not stay behind as a dangling selection.
  PlatDc* screen = Screen();
  if (screen->pen == object) screen->pen = nullptr;
  if (screen->brush == object) screen->brush = nullptr;
  if (screen->font == object) screen->font = nullptr;
  delete object;
  return 1;
}

HGDIOBJ GetStockObject(int which) {
  if (which >= WHITE_BRUSH && which <= NULL_BRUSH) return StockBrush(which);
  if (which >= WHITE_PEN && which <= NULL_PEN) return StockPen(which);
  if (which == DEFAULT_PALETTE) return StockPalette();
  if (which == SYSTEM_FONT) return StockFont();  // the font a new device context holds
  return nullptr;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  if (dc == nullptr) return nullptr;
  switch (type) {
    case OBJ_PEN: return dc->pen;
    case OBJ_BRUSH: return dc->brush;
    case OBJ_PAL: return dc->palette;
    case OBJ_FONT: return dc->font;
    case OBJ_BITMAP: return dc->bitmap;
    default: return nullptr;
  }
}

// Answers for bitmaps only; other kinds give 0. A null out asks for the size needed, and a buffer
// smaller than BITMAP is refused without being written.
int GetObjectW(HGDIOBJ object, int size, void* out) {
  auto* b = As<PlatBitmap>(object, PlatGdiObject::Kind::Bitmap);
  if (b == nullptr) return 0;
  if (out == nullptr) return sizeof(BITMAP);
  if (size < static_cast<int>(sizeof(BITMAP))) return 0;
  BITMAP info{};
  info.bmWidth = b->image.width();
  info.bmHeight = b->image.height();
  info.bmPlanes = 1;
  info.bmBitsPixel = static_cast<WORD>(b->bitsPixel);
  // Rows of plain bitmaps are padded to 16 bits: 17 pixels at 1 bit give (17 + 15) / 16 = 2 words,
  // or 4 bytes. Sections report their own stride, which is padded to 32 bits, and a pointer to the
  // live bytes.
  info.bmWidthBytes = b->IsSection() ? b->dibStride
                                     : ((info.bmWidth * b->bitsPixel + 15) / 16) * 2;
  info.bmBits = b->IsSection() ? b->dib.data() : nullptr;
  std::memcpy(out, &info, sizeof info);
  return sizeof(BITMAP);
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
  if (dc == nullptr) return CLR_INVALID;
  COLORREF previous = dc->bkColor;
  // Keeping 24 bits means a colour stored here cannot equal CLR_INVALID, so that return value
  // stays a clear sign of failure.
  dc->bkColor = color & 0xFFFFFF;
  return previous;
}
COLORREF GetBkColor(HDC dc) { return dc ? dc->bkColor : CLR_INVALID; }
COLORREF SetTextColor(HDC dc, COLORREF color) {
  if (dc == nullptr) return CLR_INVALID;
  COLORREF previous = dc->textColor;
  dc->textColor = color & 0xFFFFFF;
  return previous;
}
COLORREF GetTextColor(HDC dc) { return dc ? dc->textColor : CLR_INVALID; }

namespace {
int Exchange(int* field, int value) {
  const int previous = *field;
  *field = value;
  return previous;
}
}  // namespace

// This and the other mode setters return the previous mode, or 0 with nothing changed when the
// context is null or the mode is out of range.
int SetBkMode(HDC dc, int mode) {
  if (dc == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  return Exchange(&dc->bkMode, mode);
}
int GetBkMode(HDC dc) { return dc ? dc->bkMode : 0; }
int SetROP2(HDC dc, int mode) {
  if (dc == nullptr || mode < R2_BLACK || mode > R2_WHITE) return 0;
  return Exchange(&dc->rop2, mode);
}
int GetROP2(HDC dc) { return dc ? dc->rop2 : 0; }
int SetPolyFillMode(HDC dc, int mode) {
  if (dc == nullptr || (mode != ALTERNATE && mode != WINDING)) return 0;
  return Exchange(&dc->fillMode, mode);
}
int GetPolyFillMode(HDC dc) { return dc ? dc->fillMode : 0; }
int SetStretchBltMode(HDC dc, int mode) {
  if (dc == nullptr || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return Exchange(&dc->stretchMode, mode);
}
int GetStretchBltMode(HDC dc) { return dc ? dc->stretchMode : 0; }
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* previous) {
  if (dc == nullptr) return 0;
  if (previous != nullptr) *previous = dc->brushOrigin;
  dc->brushOrigin = POINT{x, y};
  return 1;
}

int SetGraphicsMode(HDC dc, int mode) {
  if (dc == nullptr || (mode != GM_COMPATIBLE && mode != GM_ADVANCED)) return 0;
  return Exchange(&dc->graphicsMode, mode);
}

namespace {
// XFORM and QTransform both treat points as row vectors, x' = x*m11 + y*m21 + dx, so the six
// values carry over in order with no transposing.
QTransform ToTransform(const XFORM& x) {
  return QTransform(x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy);
}
}  // namespace

// Replaces the current transform rather than adding to it, and is refused unless SetGraphicsMode
// has chosen GM_ADVANCED.
BOOL SetWorldTransform(HDC dc, const XFORM* xform) {
  if (dc == nullptr || xform == nullptr || dc->graphicsMode != GM_ADVANCED) return 0;
  dc->world = ToTransform(*xform);
  return 1;
}

BOOL GetWorldTransform(HDC dc, XFORM* xform) {
  if (dc == nullptr || xform == nullptr) return 0;
  const QTransform& t = dc->world;
  *xform = XFORM{float(t.m11()), float(t.m12()), float(t.m21()), float(t.m22()), float(t.dx()),
                 float(t.dy())};
  return 1;
}

BOOL ModifyWorldTransform(HDC dc, const XFORM* xform, DWORD mode) {
  if (dc == nullptr || dc->graphicsMode != GM_ADVANCED) return 0;
  // Handled before the null test because a reset needs no matrix.
  if (mode == MWT_IDENTITY) {
    dc->world = QTransform();
    return 1;
  }
  if (xform == nullptr) return 0;
  // Left multiplication applies the given transform before the current one.
  if (mode == MWT_LEFTMULTIPLY) dc->world = ToTransform(*xform) * dc->world;
  else if (mode == MWT_RIGHTMULTIPLY) dc->world = dc->world * ToTransform(*xform);
  else return 0;
  return 1;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  if (dc == nullptr || width <= 0 || height <= 0) return nullptr;
  const bool mono = dc->kind == PlatDc::Kind::Memory && dc->bitmap != nullptr && dc->bitmap->IsMono();
  auto b = NewBitmap(width, height, mono ? 1 : 32);
  if (b->image.isNull()) return nullptr;
  return b.release();
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits) {
  if (width <= 0 || height <= 0 || planes != 1 || (bitCount != 1 && bitCount != 32)) return nullptr;
  auto b = NewBitmap(width, height, static_cast<int>(bitCount));
  if (b->image.isNull()) return nullptr;
  if (bits != nullptr) {
    const auto* p = static_cast<const std::uint8_t*>(bits);
    // Input rows run top-down and are padded to 16 bits: 10 pixels at 1 bit take 2 bytes. The bits
    // are copied, so the caller's buffer is not needed afterwards.
    const int stride = ((width * static_cast<int>(bitCount) + 15) / 16) * 2;
    for (int y = 0; y < height; ++y) {
      auto* out = reinterpret_cast<QRgb*>(b->image.scanLine(y));
      const std::uint8_t* row = p + std::size_t(stride) * y;
      for (int x = 0; x < width; ++x) {
        if (bitCount == 1) out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        else out[x] = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
      }
    }
  }
  return b.release();
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD) {
  if (bits != nullptr) *bits = nullptr;
  if (info == nullptr) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  const int depth = h.biBitCount;
  if (h.biWidth <= 0 || h.biHeight == 0 || (depth != 1 && depth != 24 && depth != 32)) return nullptr;
  const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  // Section rows are padded to 32 bits: 3 pixels at 24 bits are 72 bits, (72 + 31) >> 5 = 3, so 12
  // bytes of which 9 hold pixels. The arithmetic is 64-bit so that the limit below tests the true
  // size, and passing it means stride also fits an int.
  const std::uint64_t stride = ((std::uint64_t(h.biWidth) * depth + 31) >> 5) * 4;
  if (stride * height > 0x7FFFFFFFull) return nullptr;
  auto b = std::make_unique<PlatBitmap>();
  b->bitsPixel = depth;
  // Only 32-bit sections keep an alpha channel; the read functions below tell them apart by this
  // format.
  b->image = QImage(h.biWidth, height, depth == 32 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (b->image.isNull()) return nullptr;
  b->dibStride = static_cast<int>(stride);
  b->dib.assign(std::size_t(stride * height), 0);
  Surface(b.get());
  // The caller writes straight into this vector, so it must not be resized while the bitmap lives.
  // DeleteObject ends the pointer's life too.
  if (bits != nullptr) *bits = b->dib.data();
  return b.release();
}

HPEN CreatePen(int style, int width, COLORREF color) {
  auto* p = new PlatPen;
  p->style = style & PS_STYLE_MASK;
  p->width = width < 0 ? 0 : width;
  p->color = color & 0xFFFFFF;
  // Wide pens of the classic form draw solid.
  if (p->width > 1 && p->Style() >= PS_DASH && p->Style() <= PS_DASHDOTDOT) p->style = PS_SOLID;
  return p;
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount,
                  const DWORD* styles) {
  if (brush == nullptr) return nullptr;
  const bool user = (style & PS_STYLE_MASK) == PS_USERSTYLE;
  if (user && (styleCount == 0 || styles == nullptr)) return nullptr;
  if ((style & PS_TYPE_MASK) == PS_COSMETIC && width != 1) return nullptr;
  auto* p = new PlatPen;
  p->style = static_cast<int>(style);
  p->width = static_cast<int>(width);
  p->color = brush->lbStyle == BS_NULL ? 0 : brush->lbColor & 0xFFFFFF;
  // A null brush makes a null pen; only the style bits are replaced, so the type, cap and join
  // bits survive.
  if (brush->lbStyle == BS_NULL) p->style = (p->style & ~PS_STYLE_MASK) | PS_NULL;
  if (user) p->dashes.assign(styles, styles + styleCount);
  // A geometric pen strokes with its brush: a hatch or a bitmap pattern.
  if (p->Geometric() && brush->lbStyle == BS_HATCHED && brush->lbHatch <= HS_DIAGCROSS) {
    p->brushStyle = BS_HATCHED;
    p->hatch = static_cast<int>(brush->lbHatch);
  } else if (p->Geometric() && brush->lbStyle == BS_PATTERN) {
    // For a pattern, lbHatch carries a bitmap handle instead of a hatch number.
    auto* source = As<PlatBitmap>(reinterpret_cast<HBITMAP>(brush->lbHatch), PlatGdiObject::Kind::Bitmap);
    if (source == nullptr) {
      delete p;
      return nullptr;
    }
    p->brushStyle = BS_PATTERN;
    // Surface brings in pending drawing and the section's latest bytes, and the copy makes the pen
    // independent of the bitmap, which may then be changed or deleted.
    p->pattern = Surface(source)->copy();
    p->monoPattern = source->IsMono();
  }
  return p;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto* b = new PlatBrush;
  b->color = color & 0xFFFFFF;
  return b;
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  auto* b = new PlatBrush;
  b->style = BS_HATCHED;
  b->hatch = hatch;
  b->color = color & 0xFFFFFF;
  return b;
}

// Takes a snapshot of the bitmap as it looks now; later drawing on it does not reach the brush,
// and the caller still owns it.
HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  auto* source = As<PlatBitmap>(bitmap, PlatGdiObject::Kind::Bitmap);
  if (source == nullptr) return nullptr;
  auto* b = new PlatBrush;
  b->style = BS_PATTERN;
  b->pattern = Surface(source)->copy();
  b->monoPattern = source->IsMono();
  return b;
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (brush == nullptr) return nullptr;
  switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(brush->lbHatch), brush->lbColor);
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    case BS_NULL: {
      auto* b = new PlatBrush;
      b->style = BS_NULL;
      return b;
    }
    default: return nullptr;
  }
}

HFONT CreateFontIndirectW(const LOGFONTW* font) {
  if (font == nullptr) return nullptr;
  auto* f = new PlatFont;
  f->log = *font;
  return f;
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (palette == nullptr || palette->palVersion != 0x300) return nullptr;
  auto* p = new PlatPalette;
  p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  return p;
}

// Returns the previous palette so it can be restored. A null handle or one of another kind changes
// nothing and returns nullptr.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
  auto* p = As<PlatPalette>(palette, PlatGdiObject::Kind::Palette);
  if (dc == nullptr || p == nullptr) return nullptr;
  HPALETTE previous = dc->palette;
  dc->palette = p;
  return previous;
}

// True-colour devices map no palette entries.
UINT RealizePalette(HDC dc) { return dc != nullptr ? 0 : 0xFFFFFFFFu; }

// Edges given in reverse are swapped first, so (20, 0, 10, 5) and (10, 0, 20, 5) make the same
// region. Right and bottom lie outside it.
HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  auto* r = new PlatRegion;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  r->region = QRegion(left, top, right - left, bottom - top);
  return r;
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  auto* r = new PlatRegion;
  r->region = QRegion(left, top, right - left, bottom - top, QRegion::Ellipse);
  return r;
}

HRGN CreatePolyPolygonRgn(const POINT* points, const int* counts, int polygons, int fillMode) {
  if (points == nullptr || counts == nullptr || polygons <= 0) return nullptr;
  auto* r = new PlatRegion;
  // One region from all rings under the fill rule: an XOR of rings for
  // alternate filling, a union for winding (rings of one orientation).
  int offset = 0;
  // Points of all rings lie back to back, and offset marks where the current one starts: with
  // counts {3, 4} the second ring begins at point 3. For squares 0..10 and 3..7, alternate filling
  // leaves a hole of 16 pixels, while winding fills all 100.
  for (int i = 0; i < polygons; ++i) {
    QPolygon poly;
    for (int k = 0; k < counts[i]; ++k) poly << QPoint(points[offset + k].x, points[offset + k].y);
    offset += counts[i];
    const QRegion ring(poly, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    r->region = fillMode == WINDING ? r->region.united(ring) : r->region.xored(ring);
  }
  return r;
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  return CreatePolyPolygonRgn(points, &count, 1, fillMode);
}

namespace {
int RegionKind(const QRegion& r) {
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
}  // namespace

// RGN_COPY needs only the first source, so b may be null there. The result is built before it is
// assigned, so dest may also be one of the sources. An unknown mode leaves dest as it was.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  auto* d = As<PlatRegion>(dest, PlatGdiObject::Kind::Region);
  auto* ra = As<PlatRegion>(a, PlatGdiObject::Kind::Region);
  auto* rb = As<PlatRegion>(b, PlatGdiObject::Kind::Region);
  if (d == nullptr || ra == nullptr || (mode != RGN_COPY && rb == nullptr)) return ERROR_REGION;
  switch (mode) {
    case RGN_AND: d->region = ra->region.intersected(rb->region); break;
    case RGN_OR: d->region = ra->region.united(rb->region); break;
    case RGN_XOR: d->region = ra->region.xored(rb->region); break;
    case RGN_DIFF: d->region = ra->region.subtracted(rb->region); break;
    case RGN_COPY: d->region = ra->region; break;
    default: return ERROR_REGION;
  }
  return RegionKind(d->region);
}

BOOL PtInRegion(HRGN region, int x, int y) {
  auto* r = As<PlatRegion>(region, PlatGdiObject::Kind::Region);
  return r != nullptr && r->region.contains(QPoint(x, y));
}

// The far edges are computed from the width and height because QRect::right() is inclusive: a
// region from 10 to 20 has right() 19, while a RECT needs 20.
int GetRgnBox(HRGN region, RECT* box) {
  auto* r = As<PlatRegion>(region, PlatGdiObject::Kind::Region);
  if (r == nullptr || box == nullptr) return ERROR_REGION;
  const QRect b = r->region.boundingRect();
  *box = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
  return RegionKind(r->region);
}

int SelectClipRgn(HDC dc, HRGN region) {
  if (dc == nullptr) return ERROR_REGION;
  // The serial advances before the handle is looked at, so it also moves when the region turns out
  // to be of the wrong kind and the clip stays unchanged.
  ++dc->clipSerial;
  if (region == nullptr) {
    // Having no clip differs from an empty one: without a clip the whole bitmap can be drawn on,
    // with an empty region nothing can.
    dc->clip.reset();
    return SIMPLEREGION;
  }
  auto* r = As<PlatRegion>(region, PlatGdiObject::Kind::Region);
  if (r == nullptr) return ERROR_REGION;
  dc->clip = r->region;
  return RegionKind(r->region);
}

namespace {
std::mutex previewMutex;
// Callers must hold previewMutex while they use the returned set.
std::set<HDC>& PreviewDcs() {
  static std::set<HDC> dcs;
  return dcs;
}
}  // namespace

void PlatMarkPreviewDc(HDC dc, int preview) {
  std::lock_guard<std::mutex> lock(previewMutex);
  if (preview) PreviewDcs().insert(dc);
  else PreviewDcs().erase(dc);
}

int PlatIsPreviewDc(HDC dc) {
  std::lock_guard<std::mutex> lock(previewMutex);
  return PreviewDcs().count(dc) != 0 ? 1 : 0;
}

// Returns 1 with the clip copied into region, 0 when no clip is set, in which case region is left
// as it was, and -1 for a bad argument.
int GetClipRgn(HDC dc, HRGN region) {
  auto* r = As<PlatRegion>(region, PlatGdiObject::Kind::Region);
  if (dc == nullptr || r == nullptr) return -1;
  if (!dc->clip) return 0;
  r->region = *dc->clip;
  return 1;
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  if (dc == nullptr) return ERROR_REGION;
  const QRegion rect(left, top, right - left, bottom - top);
  ++dc->clipSerial;
  // With no clip yet, the rectangle itself becomes the clip; otherwise the clip can only shrink. A
  // clip of 0..10 cut with 5..20 leaves 5..10.
  dc->clip = dc->clip ? dc->clip->intersected(rect) : rect;
  return RegionKind(*dc->clip);
}

// Rows are packed without padding, top row first. For images without alpha the top byte is forced
// to 255, so readers see opaque pixels; 32-bit sections keep their own alpha.
bool PlatDcReadPixels(HDC dc, std::vector<std::uint32_t>* argb, int* width, int* height) {
  PlatBitmap* b = SelectedBitmap(dc);
  if (b == nullptr || argb == nullptr) return false;
  const QImage* img = Surface(b);
  *width = img->width();
  *height = img->height();
  argb->resize(std::size_t(img->width()) * img->height());
  for (int y = 0; y < img->height(); ++y)
    std::memcpy(argb->data() + std::size_t(y) * img->width(), img->constScanLine(y),
                std::size_t(img->width()) * 4);
  if (img->format() == QImage::Format_RGB32)
    for (auto& v : *argb) v |= 0xFF000000u;
  return true;
}

// Even this size query goes through Surface, so it closes an open painter and blends pending
// drawing.
bool PlatDcPixelSize(HDC dc, int* width, int* height) {
  PlatBitmap* b = SelectedBitmap(dc);
  if (b == nullptr || width == nullptr || height == nullptr) return false;
  const QImage* img = Surface(b);
  *width = img->width();
  *height = img->height();
  return true;
}

// Copies into a buffer the caller owns. The stride counts pixels, not bytes: with stride 128, row
// 2 starts at element 256. The size must match the bitmap exactly, and on a mismatch nothing is
// written.
bool PlatDcCopyPixels(HDC dc, std::uint32_t* rows, std::size_t stride, int width, int height) {
  PlatBitmap* b = SelectedBitmap(dc);
  if (b == nullptr || rows == nullptr) return false;
  const QImage* img = Surface(b);
  if (img->width() != width || img->height() != height || stride < std::size_t(width)) return false;
  const bool opaque = img->format() == QImage::Format_RGB32;
  for (int y = 0; y < height; ++y) {
    std::uint32_t* out = rows + std::size_t(y) * stride;
    const auto* in = reinterpret_cast<const std::uint32_t*>(img->constScanLine(y));
    if (opaque)
      for (int x = 0; x < width; ++x) out[x] = in[x] | 0xFF000000u;
    else
      std::memcpy(out, in, std::size_t(width) * 4);
  }
  return true;
}

bool PlatDcSavePng(HDC dc, const char* path) {
  PlatBitmap* b = SelectedBitmap(dc);
  if (b == nullptr || path == nullptr) return false;
  return Surface(b)->save(QString::fromUtf8(path), "PNG");
}

// Calling this again drops the earlier records and starts with an empty log.
void PlatDcStartRecording(HDC dc) {
  if (dc != nullptr) dc->log = std::make_unique<std::vector<PlatDcRecord>>();
}

// Returns a copy, so the result stays valid while recording goes on or after the context is
// deleted.
std::vector<PlatDcRecord> PlatDcRecords(HDC dc) {
  if (dc == nullptr || !dc->log) return {};
  return *dc->log;
}

// Formats the records as text in the order they were made, such as "name 1 2"; a null name selects
// them all.
std::vector<std::string> PlatDcRecordLines(HDC dc, const char* name) {
  std::vector<std::string> lines;
  for (const auto& r : PlatDcRecords(dc))
    if (name == nullptr || r.name == name) lines.push_back(r.ToString());
  return lines;
}

BOOL GdiFlush() { return 1; }
