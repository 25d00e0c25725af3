// The monitors of the display as the platform reports them: each one's full
// rectangle (not its work area), in the order the system lists them.
#pragma once
#include <vector>

#include "platform/plat_rect.h"

namespace plat {

// Empty without a display (no GUI application running).
std::vector<RECT> GetMonitorRects();

}  // namespace plat
