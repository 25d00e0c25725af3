// Fonts are made into the drawing library's fonts once per thread and a
// text's advance is remembered between measuring and drawing: a font made
// where a deleted one lived, another text, or another thread must still
// measure what that font and text give.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "platform/plat_gdi.h"
#include "platform/plat_logfont.h"

namespace {

HFONT MakeFont(int pixels) {
  LOGFONTW lf{};
  lf.lfHeight = -pixels;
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

}  // namespace
