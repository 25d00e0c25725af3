// Texts drawn from glyph masks are held back on the bitmap and blended later,
// tile by tile. Whatever reads or changes the pixels afterwards (lines, the
// painter, blits, pixel reads, PNG saving, a clip change, another bitmap
// selected, the context deleted) must see exactly the pixels of the same
// calls with every text blended at once; so must many texts, over tile edges
// and past the bound that has a batch blended on a thread of its own, and
// texts whose font has gone by the time they are blended. A bitmap too wide
// for its texts to be held back has them blended at once, with the same
// pixels.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/plat_gdi.h"
#include "platform/plat_logfont.h"
#include "../support/image_pixels.h"

namespace {

constexpr int kWidth = 300, kHeight = 200;

HFONT MakeFont(int pixels, const char16_t* face = u"IPAGothic") {
  LOGFONTW lf{};
  lf.lfHeight = -pixels;
  std::memcpy(lf.lfFaceName, face, (std::char_traits<char16_t>::length(face) + 1) * sizeof(char16_t));
  return CreateFontIndirectW(&lf);
}

// A memory context on a colour bitmap of its own (the kind that keeps its
// painter open), white, with a transparent-mode black text set up, and a
// second context to blit into.
struct Canvas {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HDC other = PlatCreateSurfaceDC(kWidth, kHeight, 96);
  HFONT font = MakeFont(14);
  HGDIOBJ oldFont = SelectObject(dc, font);
  // Every text blended at once: the pixels are read (which finishes the
  // held-back blends) after each one.
  bool atOnce;

  explicit Canvas(bool blendAtOnce) : atOnce(blendAtOnce) {
    const RECT all{0, 0, kWidth, kHeight};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
  }
  ~Canvas() {
    SelectObject(dc, oldFont);
    DeleteObject(font);
    if (dc != nullptr) SelectObject(dc, oldBitmap), DeleteDC(dc);
    DeleteObject(bitmap);
    DeleteDC(other);
    ReleaseDC(nullptr, screen);
  }
  void Text(int x, int y, const std::u16string& text) {
    ASSERT_TRUE(TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size())));
    if (atOnce) EXPECT_FALSE(Pixels(dc).isNull());
  }
  static QImage Pixels(HDC from) {
    std::vector<std::uint32_t> argb;
    int w = 0, h = 0;
    if (!PlatDcReadPixels(from, &argb, &w, &h)) return QImage();
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) std::memcpy(image.scanLine(y), argb.data() + std::size_t(y) * w, std::size_t(w) * 4);
    return image;
  }
};

using test_support::Differing;

// Texts, then something else done with the pixels: the picture it leaves
// (what `read` gives) is compared with the same calls' at once, and the texts
// must show in it.
struct ReaderCase {
  const char* name;
  std::function<void(Canvas&)> after;  // what follows the texts
  std::function<QImage(Canvas&)> read;
};

void Texts(Canvas& c) {
  c.Text(10, 10, u"道12345");
  c.Text(58, 50, u"国道１号 64");  // across the tile edge at x 64
  c.Text(120, 120, u"道67890");     // across the one at y 128
}

QImage Own(Canvas& c) { return Canvas::Pixels(c.dc); }

}  // namespace

TEST(HeldText, EveryReaderSeesTheTextsAsIfBlendedAtOnce) {
  PlatStartDrawing();
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  const ReaderCase cases[] = {
      {"a line over them",
       [&](Canvas& c) {
         SelectObject(c.dc, red);
         MoveToEx(c.dc, 0, 17, nullptr);
         LineTo(c.dc, kWidth, 57);
         SelectObject(c.dc, GetStockObject(BLACK_PEN));
       },
       Own},
      {"a painter fill over them",
       [&](Canvas& c) {
         const RECT r{20, 5, 90, 60};
         FillRect(c.dc, &r, blue);
       },
       Own},
      {"a wide pen through them",
       [&](Canvas& c) {
         HPEN wide = CreatePen(PS_SOLID, 3, RGB(0, 160, 0));
         HGDIOBJ old = SelectObject(c.dc, wide);
         MoveToEx(c.dc, 0, 125, nullptr);
         LineTo(c.dc, kWidth, 130);
         SelectObject(c.dc, old);
         DeleteObject(wide);
       },
       Own},
      {"a blit from the bitmap",
       [](Canvas& c) { BitBlt(c.other, 0, 0, kWidth, kHeight, c.dc, 0, 0, SRCCOPY); },
       [](Canvas& c) { return Canvas::Pixels(c.other); }},
      {"pixel reads",
       [](Canvas&) {},
       [](Canvas& c) {
         QImage image(kWidth, kHeight, QImage::Format_ARGB32);
         for (int y = 0; y < kHeight; ++y)
           for (int x = 0; x < kWidth; ++x) {
             const COLORREF v = GetPixel(c.dc, x, y);
             image.setPixel(x, y, qRgb(GetRValue(v), GetGValue(v), GetBValue(v)));
           }
         return image;
       }},
      {"a PNG saved",
       [](Canvas&) {},
       [](Canvas& c) {
         QTemporaryDir dir;
         const std::string path = dir.filePath("held.png").toStdString();
         if (!PlatDcSavePng(c.dc, path.c_str())) return QImage();
         return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_ARGB32);
       }},
      {"a clip change and a clipped text",
       [](Canvas& c) {
         IntersectClipRect(c.dc, 15, 0, 40, kHeight);
         c.Text(8, 12, u"道道道");
         SelectClipRgn(c.dc, nullptr);
       },
       Own},
      {"another bitmap selected meanwhile",
       [](Canvas& c) {
         HBITMAP second = CreateCompatibleBitmap(c.screen, 40, 40);
         SelectObject(c.dc, second);
         c.Text(0, 0, u"12");
         SelectObject(c.dc, c.bitmap);
         DeleteObject(second);
       },
       Own},
      {"the context deleted",
       [](Canvas& c) {
         SelectObject(c.dc, c.oldFont);
         DeleteDC(c.dc);
         c.dc = CreateCompatibleDC(c.screen);
         c.oldBitmap = SelectObject(c.dc, c.bitmap);
         c.oldFont = SelectObject(c.dc, c.font);
       },
       Own},
  };
  QImage blank;
  {
    Canvas c(true);
    blank = Own(c);
  }
  for (const ReaderCase& rc : cases) {
    Canvas held(false), atOnce(true);
    for (Canvas* c : {&held, &atOnce}) {
      Texts(*c);
      rc.after(*c);
    }
    const QImage expected = rc.read(atOnce), got = rc.read(held);
    ASSERT_FALSE(expected.isNull()) << rc.name;
    EXPECT_EQ(0, Differing(expected, got)) << rc.name;
    EXPECT_GT(Differing(blank, Own(held)), 200) << rc.name;
  }
  DeleteObject(red);
  DeleteObject(blue);
}

// Thousands of texts in two colours, overlapping each other and every tile
// edge, enough for batches to be blended on their own thread, with lines
// drawn between some of them.
TEST(HeldText, ManyOverlappingTextsGiveThePixelsOfBlendingAtOnce) {
  PlatStartDrawing();
  auto draw = [](Canvas& c) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> x(-30, kWidth), y(-10, kHeight), digit(0, 9);
    for (int i = 0; i < 24000; ++i) {
      if (i % 5000 == 4999) {
        MoveToEx(c.dc, 0, i % kHeight, nullptr);
        LineTo(c.dc, kWidth, kHeight - i % kHeight);
      }
      SetTextColor(c.dc, i % 3 == 0 ? RGB(200, 30, 0) : RGB(0, 0, 0));
      std::u16string text = u"道";
      for (int k = 0; k < 6; ++k) text += static_cast<char16_t>(u'0' + digit(rng));
      const int px = x(rng), py = y(rng);
      ASSERT_TRUE(TextOutW(c.dc, px, py, text.c_str(), static_cast<int>(text.size())));
      // Reading after each of these thousands of texts would be slow: the
      // held-back canvas is compared after every one of a few hundred.
      if (c.atOnce && i % 97 == 0) Canvas::Pixels(c.dc);
    }
  };
  // The same texts, read between them more or less often, must give the same pixels.
  Canvas held(false), readOften(true);
  draw(held);
  draw(readOften);
  EXPECT_EQ(0, Differing(Own(readOften), Own(held)));
}

// A text is blended after its font is gone from the thread's kept fonts and
// deleted.
TEST(HeldText, ATextOutlivesItsFont) {
  PlatStartDrawing();
  Canvas held(false), atOnce(true);
  for (Canvas* c : {&held, &atOnce}) {
    HFONT big = MakeFont(20);
    HGDIOBJ old = SelectObject(c->dc, big);
    c->Text(5, 5, u"道路123");
    SelectObject(c->dc, old);
    DeleteObject(big);
    // More fonts than a thread keeps, each measured once.
    for (int pixels = 8; pixels < 40; ++pixels) {
      HFONT f = MakeFont(pixels);
      SelectObject(c->dc, f);
      SIZE size{};
      GetTextExtentPoint32W(c->dc, u"1", 1, &size);
      SelectObject(c->dc, c->font);
      DeleteObject(f);
    }
  }
  EXPECT_EQ(0, Differing(Own(atOnce), Own(held)));
}

namespace {

// A bitmap too wide for the held-back cuts' 16-bit places: its texts are
// blended at once, and give the pixels of the same texts on a narrow one.
TEST(HeldText, ABitmapTooWideToHoldTextsBlendsThemAtOnce) {
  PlatStartDrawing();
  constexpr int kWide = 65600, kNarrow = 200, kTall = 24;
  auto draw = [](int width, int x) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, kTall);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HFONT font = MakeFont(14);
    HGDIOBJ oldFont = SelectObject(dc, font);
    const RECT all{0, 0, width, kTall};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(30, 60, 200));
    EXPECT_TRUE(TextOutW(dc, x, 4, u"道12345", 6));
    const QImage pixels = Canvas::Pixels(dc).copy(x - 10, 0, 120, kTall);
    SelectObject(dc, oldFont);
    DeleteObject(font);
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    DeleteObject(bitmap);
    ReleaseDC(nullptr, screen);
    return pixels;
  };
  const QImage wide = draw(kWide, kWide - 110), narrow = draw(kNarrow, 20);
  const QImage blank = [&] {
    QImage white(120, kTall, QImage::Format_ARGB32);
    white.fill(0xFFFFFFFFu);
    return white;
  }();
  EXPECT_GT(Differing(blank, narrow), 30);
  EXPECT_EQ(0, Differing(narrow, wide));
}

}  // namespace
