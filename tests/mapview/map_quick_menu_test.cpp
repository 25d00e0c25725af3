/*
 * Checks the three calculations behind the quick menu window: the button size read from the
 * command, the buttons' vertical spacing and the window's place on its monitor. They are plain
 * functions of numbers, so the cases sit right on either side of each limit.
 */
#include "mapview/map_quick_menu.h"

#include <gtest/gtest.h>

namespace {

TEST(QuickMenu, ButtonSizeFromTheCommand) {
  struct Case {
    std::vector<std::u16string> tokens;
    int width, height;
  };
  // Width and height are raised separately to at least 32 and 24. Both numbers must be given: with
  // 120 alone the whole fallback size 96 x 48 is used.
  const Case cases[] = {
      {{u"QuickMenu", u"20", u"10"}, 32, 24},  {{u"QuickMenu", u"120", u"40"}, 120, 40},
      {{u"QuickMenu", u"32", u"24"}, 32, 24},  {{u"QuickMenu", u"31", u"23"}, 32, 24},
      {{u"QuickMenu"}, 96, 48},                {{u"QuickMenu", u"120"}, 96, 48},
  };
  for (const Case& c : cases) {
    const QuickMenuButtonSize size = QuickMenuSizeFromTokens(c.tokens, {96, 48});
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
  }
}

TEST(QuickMenu, ButtonsSpreadOverTheClientHeight) {
  // A single button has no gap to share out, so it is centred: (100 - 48) / 2 = 26.
  EXPECT_EQ(QuickMenuButtonTops(1, 48, 100), std::vector<int>{26});
  // 200 - 3 x 48 = 56 spare: gaps of 28, nothing left above.
  EXPECT_EQ(QuickMenuButtonTops(3, 48, 200), (std::vector<int>{0, 76, 152}));
  // 201 - 144 = 57: gaps of 28, the 1 left over halves to 0 above.
  EXPECT_EQ(QuickMenuButtonTops(3, 48, 201), (std::vector<int>{0, 76, 152}));
  // 206 - 144 = 62: gaps of 31.
  EXPECT_EQ(QuickMenuButtonTops(3, 48, 206), (std::vector<int>{0, 79, 158}));
  // 4 buttons: 213 - 4 x 40 = 53 spare, gaps of 17, 2 left, 1 above.
  EXPECT_EQ(QuickMenuButtonTops(4, 40, 213), (std::vector<int>{1, 58, 115, 172}));
  // With no buttons there is nothing to place and the list is empty.
  EXPECT_TRUE(QuickMenuButtonTops(0, 48, 100).empty());
}

TEST(QuickMenu, AStoredPlaceFarOutsideItsMonitorGoesFiftyPixelsIn) {
  // A monitor from (100, 200) to (1380, 1000).
  struct Case {
    const char* what;
    int x, y, atX, atY;
  } cases[] = {
      {"inside", 400, 300, 400, 300},
      {"none stored", -1, -1, 150, 250},
      {"32 outside the left edge", 68, 300, 68, 300},
      {"33 outside the left edge", 67, 300, 150, 250},
      {"32 outside the top edge", 400, 168, 400, 168},
      {"33 outside the top edge", 400, 167, 150, 250},
      {"33 inside the right edge", 1347, 300, 1347, 300},
      {"32 inside the right edge", 1348, 300, 150, 250},
      {"33 inside the bottom edge", 400, 967, 400, 967},
      {"32 inside the bottom edge", 400, 968, 150, 250},
  };
  for (const Case& c : cases) {
    const QuickMenuPoint at = QuickMenuPlacement(c.x, c.y, 100, 200, 1380, 1000);
    EXPECT_EQ(at.x, c.atX) << c.what;
    EXPECT_EQ(at.y, c.atY) << c.what;
  }
}

}  // namespace
