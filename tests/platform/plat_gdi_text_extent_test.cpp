// GetTextExtentPoint32W of the device-context stand-in: the extent of the
// text TextOutW draws in the selected font.
#include <gtest/gtest.h>

#include "platform/plat_gdi.h"

namespace {

// The copy stops at kLfFaceSize - 1 characters, so the zeroed structure keeps the name terminated.
// The old font goes back into the device context before the new one is deleted.
SIZE ExtentIn(HDC dc, int height, const char16_t* face, const std::u16string& text) {
  LOGFONTW f{};
  f.lfHeight = height;
  for (int i = 0; face[i] != 0 && i < plat::kLfFaceSize - 1; ++i) f.lfFaceName[i] = face[i];
  HFONT font = CreateFontIndirectW(&f);
  HGDIOBJ old = SelectObject(dc, font);
  // Starting at -1 keeps an unwritten size from passing as the zero width expected of empty text.
  SIZE s{-1, -1};
  EXPECT_EQ(1, GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &s));
  SelectObject(dc, old);
  DeleteObject(font);
  return s;
}

}  // namespace

TEST(PlatGdiTextExtent, GrowsWithTheTextAndTheFont) {
  HDC dc = PlatCreateSurfaceDC(50, 50, 96);
  ASSERT_NE(nullptr, dc);
  const SIZE one = ExtentIn(dc, -16, u"", u"WWW"), two = ExtentIn(dc, -16, u"", u"WWWWWW");
  EXPECT_GT(one.cx, 0);
  EXPECT_GE(one.cy, 16);
  EXPECT_EQ(one.cy, two.cy);
  EXPECT_NEAR(2 * one.cx, two.cx, 2);
  const SIZE big = ExtentIn(dc, -32, u"", u"WWW");
  EXPECT_NEAR(2 * one.cx, big.cx, 4);
  EXPECT_EQ(0, ExtentIn(dc, -16, u"", u"").cx);
  // A vertical face stacks its characters.
  const SIZE vertical = ExtentIn(dc, -16, u"@", u"WWW");
  // Three stacked characters are three line heights tall, and narrower than the same three side by
  // side.
  EXPECT_EQ(3 * one.cy, vertical.cy);
  EXPECT_LT(vertical.cx, one.cx);
  SIZE s{};
  EXPECT_EQ(0, GetTextExtentPoint32W(nullptr, u"a", 1, &s));
  DeleteDC(dc);
}
