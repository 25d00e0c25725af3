// Where the map window puts its children: two bars of command buttons laid
// out from the right edge (the top bar at the top, the second bar at the
// bottom), the map area between them, and in it one view or two views side
// by side or stacked. Plain arithmetic in client pixels.
#pragma once
#include <vector>

struct MapPaneRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const MapPaneRect&) const = default;
};

// One button of a bar, in id order.
struct MapBarButton {
  int id = 0;
  bool separator = false;
};

struct MapPaneLayout {
  std::vector<MapBarButton> order;     // the buttons of both bars as placed
  std::vector<MapPaneRect> buttons;    // their rectangles, same order
  MapPaneRect mapArea;                 // also the record list view's
  MapPaneRect mainView;
  MapPaneRect secondView;
  bool secondShown = false;
  bool bordered = false;               // both views get a border
};

// The command-definition button size in screen pixels.
inline int ScaleButtonSize(int size, int screenDpi) { return size * screenDpi / 96; }

// secondViewMode is the project's "@SlaveView": 1 second view to the right,
// 2 below, anything else one view. An empty client area gives an empty
// layout (nothing is moved).
MapPaneLayout LayoutMapPane(int clientWidth, int clientHeight, int buttonWidth, int buttonHeight,
                            const std::vector<MapBarButton>& topBar, const std::vector<MapBarButton>& bottomBar,
                            int secondViewMode);
