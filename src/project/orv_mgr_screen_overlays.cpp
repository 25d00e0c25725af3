// The project's screen overlays: the list the renderer draws over the map,
// and its project section, an item table followed by one overlay record per
// listed overlay (an empty place of the list keeps a zero item entry; items
// of kind 0 or less are passed over when read).
#include "project/orv_screen_overlay_section.h"

#include "core/orv_screen_overlay.h"
#include "platform/plat_file.h"
#include "project/orv_mgr.h"

namespace {
constexpr int32_t kStoredInline = 1;
}  // namespace

int OrvMgr::GetScreenOverlays(std::vector<OrvScreenOverlay*>* overlays) const {
  if (overlays == nullptr) return 0;
  *overlays = m_screenOverlays;
  return static_cast<int>(overlays->size());
}

void OrvMgr::SetScreenOverlays(const std::vector<OrvScreenOverlay*>& overlays) { m_screenOverlays = overlays; }

void OrvReadScreenOverlaySection(CFile* file, const std::vector<OrvSectionEntry>& items, int64_t base,
                                 std::vector<OrvScreenOverlay*>* overlays) {
  for (const OrvSectionEntry& item : items) {
    if (item.count <= 0 || item.length < 0 || !OrvSeekToItem(file, item, base)) continue;
    auto* overlay = new OrvScreenOverlay();
    if (overlay->Read(file, static_cast<uint64_t>(item.length)))
      overlays->push_back(overlay);
    else
      delete overlay;
  }
}

void OrvWriteScreenOverlaySection(CFile* file, int64_t base, const std::vector<OrvScreenOverlay*>& overlays) {
  const int32_t count = static_cast<int32_t>(overlays.size());
  OrvItemListWriter items(file, base, count);
  for (int32_t i = 0; i < count; ++i) {
    const OrvScreenOverlay* overlay = overlays[static_cast<size_t>(i)];
    if (overlay == nullptr) continue;
    items.BeginItem(i, kStoredInline);
    overlay->Write(file);
    items.EndItem(i);
  }
  items.Finish();
}
