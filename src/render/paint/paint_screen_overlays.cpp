// The renderer's last drawing of a paint: the screen overlays pinned to the
// window over the finished map. The project's overlays are walked from the
// last to the first, so that the first of the list ends on top; the
// renderer's own overlays follow in the same order.
#include <vector>

#include "core/orv_screen_overlay.h"
#include "platform/plat_mfc_gdi.h"
#include "render/paint/orv_paint.h"

namespace {

constexpr double kBaseDpi = 96.0;

void DrawLastToFirst(const std::vector<OrvScreenOverlay*>& overlays, CDC* dc, QyGdiGraphics* graphics,
                     const QyDRect& rect, double factor, double denominator) {
  for (size_t i = overlays.size(); i-- > 0;) {
    const OrvScreenOverlay* overlay = overlays[i];
    if (overlay == nullptr || !overlay->IsValid() || !overlay->IsShownAt(denominator)) continue;
    overlay->Draw(dc, graphics, rect, factor);
  }
}

}  // namespace

void OrvPaint::DrawScreenOverlays(const QyDRect* rect) {
  if (noCredits) return;
  const QyDRect& area = rect != nullptr ? *rect : clientRect;
  const double factor = dpi / kBaseDpi;
  CDC target(dc);
  std::vector<OrvScreenOverlay*> own;
  if (project != nullptr) project->GetScreenOverlays(&own);
  DrawLastToFirst(own, &target, graphics, area, factor, scaleDenominator);
  DrawLastToFirst(screenOverlays, &target, graphics, area, factor, scaleDenominator);
}

void OrvPaint::AddScreenOverlays(const std::vector<OrvScreenOverlay*>& overlays) {
  screenOverlays.insert(screenOverlays.end(), overlays.begin(), overlays.end());
}
