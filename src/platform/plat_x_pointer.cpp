// The pointer over Xlib and XFixes, on a connection of its own so that Qt's
// connection stays apart.
#include "platform/plat_x_pointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace plat {
namespace {

// The largest cursor image taken, in pixels a side; servers give 64 at most
// in practice.
constexpr int kMaxCursorSide = 512;

}  // namespace

bool ReadXPointer(PointerShot* shot) {
  if (!shot) return false;
  *shot = PointerShot{};
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const Window root = DefaultRootWindow(display);
  Window rootBack = 0, child = 0;
  int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
  unsigned int mask = 0;
  const bool onScreen = XQueryPointer(display, root, &rootBack, &child, &rootX, &rootY, &windowX, &windowY, &mask);
  shot->x = rootX;
  shot->y = rootY;
  shot->left = (mask & Button1Mask) != 0;
  shot->middle = (mask & Button2Mask) != 0;
  shot->right = (mask & Button3Mask) != 0;
  shot->shift = (mask & ShiftMask) != 0;
  shot->control = (mask & ControlMask) != 0;
  int eventBase = 0, errorBase = 0;
  if (XFixesQueryExtension(display, &eventBase, &errorBase)) {
    if (XFixesCursorImage* cursor = XFixesGetCursorImage(display)) {
      const int width = cursor->width, height = cursor->height;
      if (width > 0 && height > 0 && width <= kMaxCursorSide && height <= kMaxCursorSide) {
        shot->width = width;
        shot->height = height;
        shot->hotX = cursor->xhot;
        shot->hotY = cursor->yhot;
        shot->argb.resize(static_cast<size_t>(width) * height);
        // Xlib hands the 32-bit pixels in longs.
        for (size_t i = 0; i < shot->argb.size(); ++i) shot->argb[i] = static_cast<uint32_t>(cursor->pixels[i]);
        if (onScreen) {
          shot->x = cursor->x;
          shot->y = cursor->y;
        }
      }
      XFree(cursor);
    }
  }
  XCloseDisplay(display);
  return onScreen;
}

}  // namespace plat
