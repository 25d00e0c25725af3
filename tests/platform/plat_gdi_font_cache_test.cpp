// Fonts are made into the drawing library's fonts once per thread and a
// text's advance is remembered between measuring and drawing: a font made
// where a deleted one lived, another text, or another thread must still
// measure what that font and text give.
#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/plat_gdi.h"
#include "platform/plat_logfont.h"

namespace {

HFONT MakeFont(int pixels, int width = 0) {
  LOGFONTW lf{};
  lf.lfHeight = -pixels;
  lf.lfWidth = width;
  const char16_t face[] = u"IPAGothic";
  std::memcpy(lf.lfFaceName, face, sizeof face);
  return CreateFontIndirectW(&lf);
}

SIZE Measure(HDC dc, const char16_t* text) {
  SIZE size{};
  EXPECT_TRUE(GetTextExtentPoint32W(dc, text, static_cast<int>(std::char_traits<char16_t>::length(text)), &size));
  return size;
}

TEST(FontCache, EveryFontAndTextMeasuresItsOwnExtent) {
  PlatStartDrawing();
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT small = MakeFont(10);
  HGDIOBJ old = SelectObject(dc, small);
  const SIZE smallText = Measure(dc, u"道路123");
  const SIZE smallLonger = Measure(dc, u"道路123456");
  EXPECT_GT(smallLonger.cx, smallText.cx);
  EXPECT_EQ(Measure(dc, u"道路123").cx, smallText.cx);
  SelectObject(dc, old);
  DeleteObject(small);

  // Made right after the small one went: often at its address.
  HFONT large = MakeFont(30);
  SelectObject(dc, large);
  const SIZE largeText = Measure(dc, u"道路123");
  EXPECT_GE(largeText.cx, 2 * smallText.cx);
  EXPECT_GE(largeText.cy, 2 * smallText.cy);

  // Another thread measures the same font the same way.
  SIZE inThread{};
  std::thread([&] { inThread = Measure(dc, u"道路123"); }).join();
  EXPECT_EQ(inThread.cx, largeText.cx);
  EXPECT_EQ(inThread.cy, largeText.cy);

  SelectObject(dc, old);
  DeleteObject(large);
  DeleteDC(dc);
}

// The width of a logical font is its average character width: the font's
// own average (half an em for the IPA fonts) changes nothing, twice it draws
// every glyph twice as wide, half of it half as wide.
TEST(FontCache, AWidthSetsTheAverageCharacterWidth) {
  PlatStartDrawing();
  HDC dc = PlatCreateSurfaceDC(400, 100, 96);
  auto measure = [&](int width, int* inkWidth) {
    HFONT font = MakeFont(40, width);
    HGDIOBJ old = SelectObject(dc, font);
    const RECT all{0, 0, 400, 100};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &all, white);
    DeleteObject(white);
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 10, 10, u"ABC", 3);
    int minX = 400, maxX = -1;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 400; ++x)
        if (GetPixel(dc, x, y) != RGB(255, 255, 255)) minX = std::min(minX, x), maxX = std::max(maxX, x);
    *inkWidth = maxX - minX + 1;
    const SIZE size = Measure(dc, u"ABC");
    SelectObject(dc, old);
    DeleteObject(font);
    return size;
  };
  int naturalInk = 0, sameInk = 0, wideInk = 0, narrowInk = 0;
  const SIZE natural = measure(0, &naturalInk);
  const SIZE same = measure(20, &sameInk);
  const SIZE wide = measure(40, &wideInk);
  const SIZE narrow = measure(10, &narrowInk);
  EXPECT_EQ(natural.cx, same.cx);
  EXPECT_EQ(naturalInk, sameInk);
  EXPECT_NEAR(2 * natural.cx, wide.cx, 3);
  EXPECT_NEAR(2 * naturalInk, wideInk, 4);
  EXPECT_NEAR(natural.cx / 2, narrow.cx, 2);
  EXPECT_NEAR(naturalInk / 2, narrowInk, 3);
  // The height stays.
  EXPECT_EQ(natural.cy, wide.cy);
  DeleteDC(dc);
}

// A text's advance comes from the glyphs gathered for the text measured or
// drawn last, or from the library for texts it shapes: in whatever order
// texts of both kinds are measured and drawn, each measures what a font
// that never saw another text gives it.
TEST(FontCache, ATextMeasuresTheSameWhateverCameBefore) {
  PlatStartDrawing();
  const char16_t* texts[] = {
      u"道123456",  // single glyphs side by side
      u"道1234567",  // the same, one more
      u"AVAWAY",  // kerned: the library's
      u"Cafe\u0301",  // a combining mark: the library's
      u"1",
      u"道123456",
  };
  auto fresh = [](const char16_t* text) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = MakeFont(14);
    HGDIOBJ old = SelectObject(dc, font);
    const SIZE size = Measure(dc, text);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return size;
  };
  std::vector<SIZE> expected;
  for (const char16_t* text : texts) expected.push_back(fresh(text));
  HDC dc = PlatCreateSurfaceDC(300, 60, 96);
  HFONT font = MakeFont(14);
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  const size_t n = std::size(texts);
  // Measured, drawn before or after the measure, and between two others.
  for (int way = 0; way < 3; ++way)
    for (size_t i = 0; i < n; ++i) {
      const char16_t* text = texts[i];
      const char16_t* other = texts[(i + 1 + way) % n];
      const int length = static_cast<int>(std::char_traits<char16_t>::length(text));
      if (way == 1) TextOutW(dc, 5, 5, text, length);
      if (way == 2) {
        Measure(dc, other);
        TextOutW(dc, 5, 5, other, static_cast<int>(std::char_traits<char16_t>::length(other)));
      }
      const SIZE size = Measure(dc, text);
      const std::string what = QString::fromUtf16(text).toStdString() + " way " + std::to_string(way);
      EXPECT_EQ(size.cx, expected[i].cx) << what;
      EXPECT_EQ(size.cy, expected[i].cy) << what;
      if (way == 0) TextOutW(dc, 5, 5, text, length);
      EXPECT_EQ(Measure(dc, text).cx, expected[i].cx) << what;
    }
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
}

}  // namespace
