// The mouse pointer as the X server that DISPLAY names shows it: its
// position on the root window, the cursor image (XFixes) and the buttons and
// keys held down.
#pragma once
#include <cstdint>
#include <vector>

namespace plat {

struct PointerShot {
  int x = 0, y = 0;              // position on the root window, in pixels
  int hotX = 0, hotY = 0;        // the cursor image's hot spot
  int width = 0, height = 0;     // the cursor image's size (0 when none)
  std::vector<uint32_t> argb;    // width * height premultiplied ARGB pixels
  bool left = false, middle = false, right = false;
  bool shift = false, control = false;
};

// Reads the pointer on a connection of its own; false without an X server
// (Wayland, the offscreen platform). The image stays empty when the server
// has no XFixes extension.
bool ReadXPointer(PointerShot* shot);

}  // namespace plat
