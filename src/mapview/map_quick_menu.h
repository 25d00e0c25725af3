// The sizes of a quick menu frame's buttons and where they go: a column of
// equal buttons spread over the frame's client height; where the frame
// opens.
#pragma once
#include <string>
#include <vector>

struct QuickMenuButtonSize {
  int width = 96;
  int height = 48;
};

// The "QuickMenu" command's tokens (name first): with both size tokens the
// width is taken when it is 32 or more (else 32) and the height when it is
// above 23 (else 24); otherwise the defaults stay.
QuickMenuButtonSize QuickMenuSizeFromTokens(const std::vector<std::u16string>& tokens, QuickMenuButtonSize defaults);

// The top of each of n buttons of that height in a client area of the
// height: the spare height goes evenly into the gaps, the rest of the
// division half above the first button; one button sits in the middle.
std::vector<int> QuickMenuButtonTops(int count, int buttonHeight, int clientHeight);

// Where a frame opens from its stored top left (x, y) on the monitor of the
// given edges (right and bottom one past the last pixel): more than 32
// pixels outside the left or top edge, or less than 32 inside the right or
// bottom edge, it goes 50 pixels in from the monitor's top left corner.
struct QuickMenuPoint {
  int x = 0, y = 0;
};
QuickMenuPoint QuickMenuPlacement(int x, int y, int left, int top, int right, int bottom);
