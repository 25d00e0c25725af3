#include "mapview/map_quick_menu.h"

#include "foundation/qy_char16.h"

namespace {
constexpr int kMinWidth = 32;
constexpr int kMinHeightAbove = 23;
constexpr int kSmallHeight = 24;
constexpr int kSingleGap = 2;
constexpr int kEdgeAllowance = 32;
constexpr int kMonitorInset = 50;
}  // namespace

QuickMenuButtonSize QuickMenuSizeFromTokens(const std::vector<std::u16string>& tokens, QuickMenuButtonSize size) {
  if (tokens.size() < 3) return size;
  const int width = qy_text::ToInt(tokens[1].c_str());
  const int height = qy_text::ToInt(tokens[2].c_str());
  size.width = width >= kMinWidth ? width : kMinWidth;
  size.height = height > kMinHeightAbove ? height : kSmallHeight;
  return size;
}

std::vector<int> QuickMenuButtonTops(int count, int buttonHeight, int clientHeight) {
  std::vector<int> tops;
  if (count <= 0) return tops;
  int free = clientHeight - count * buttonHeight;
  int gap = kSingleGap;
  if (count > 1) {
    gap = free / (count - 1);
    free -= (count - 1) * gap;
  }
  for (int i = 0, y = free / 2; i < count; ++i, y += buttonHeight + gap) tops.push_back(y);
  return tops;
}

QuickMenuPoint QuickMenuPlacement(int x, int y, int left, int top, int right, int bottom) {
  if (x + kEdgeAllowance < left || y + kEdgeAllowance < top || x >= right - kEdgeAllowance ||
      y >= bottom - kEdgeAllowance)
    return {left + kMonitorInset, top + kMonitorInset};
  return {x, y};
}
