#include "foundation/qy_screen_dpi.h"

#include <atomic>

#include "platform/plat_screen_dpi.h"

namespace {

std::atomic<int> measuredDpi{96};
std::atomic<int> scalingDpi{96};

}  // namespace

void QyRefreshScreenDpi() { measuredDpi = plat::ReadScreenDpi(); }

void QyUpdateScreenDpi() {
  QyRefreshScreenDpi();
  scalingDpi = measuredDpi.load();
}

int QyGetMeasuredDpi() { return measuredDpi; }

int QyGetScreenDpi() { return scalingDpi; }

int QyScaleByDpi(int length) { return static_cast<int>(length * static_cast<double>(scalingDpi) / 96.0 + 0.5); }

void QySetScalingDpi(int dpi) {
  if (dpi > 0) scalingDpi = dpi;
}
