#include "mapview/map_pane_layout.h"

namespace {

constexpr int kRightMargin = 2;
constexpr int kButtonGap = 6;
constexpr int kSeparatorDivisor = 8;
constexpr int kSecondViewRight = 1;
constexpr int kSecondViewBelow = 2;

void LayoutBar(const std::vector<MapBarButton>& bar, int clientWidth, int y, int width, int height,
               MapPaneLayout& layout) {
  int x = clientWidth - kRightMargin;
  for (const MapBarButton& button : bar) {
    const int w = button.separator ? width / kSeparatorDivisor : width;
    x -= w;
    layout.order.push_back(button);
    layout.buttons.push_back({x, y, w, height});
    x -= kButtonGap;
  }
}

}  // namespace

MapPaneLayout LayoutMapPane(int clientWidth, int clientHeight, int buttonWidth, int buttonHeight,
                            const std::vector<MapBarButton>& topBar, const std::vector<MapBarButton>& bottomBar,
                            int secondViewMode) {
  MapPaneLayout layout;
  if (clientWidth <= 0 || clientHeight <= 0) return layout;
  const int h = buttonHeight;
  LayoutBar(topBar, clientWidth, 1, buttonWidth, h, layout);
  LayoutBar(bottomBar, clientWidth, clientHeight - h - 2, buttonWidth, h, layout);
  layout.mapArea = {0, h + 3, clientWidth, clientHeight - 2 * h - 7};
  const MapPaneRect& area = layout.mapArea;
  if (secondViewMode == kSecondViewRight) {
    const int half = clientWidth / 2;
    layout.mainView = {area.x, area.y, half, area.height};
    layout.secondView = {area.x + half, area.y, clientWidth - half, area.height};
  } else if (secondViewMode == kSecondViewBelow) {
    const int half = area.height / 2;
    layout.mainView = {area.x, area.y, area.width, half};
    layout.secondView = {area.x, area.y + half, area.width, area.height - half};
  } else {
    layout.mainView = area;
    return layout;
  }
  layout.secondShown = true;
  layout.bordered = true;
  return layout;
}
