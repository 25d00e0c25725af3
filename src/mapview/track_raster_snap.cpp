// Snapping of a map tool's point onto a scanned line drawing: the 1-bit
// image around the point is cut out, thinned to lines one pixel wide and
// traced into arcs on the map, and the point goes to the nearest point of a
// segment within the aperture. Also the
// walk over the images that may hold such drawings: the current layer's,
// every layer's, and the 1-bit entries of the background image sets.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "crs/coord_info.h"
#include "layers/orv_layer.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/orv_track.h"
#include "project/orv_mgr.h"
#include "raster/orv_image.h"
#include "raster/orv_wai.h"

namespace {

// The window reaches this many pixels beyond the aperture on every side.
constexpr int kWindowMargin = 10;
// The thinning window holds the cut-out's height and this many rows more.
constexpr int kThinExtraRows = 16;
// Centre lines, no crossing step; all three lengths 0.3 mm.
constexpr int kTraceFlags = 0x2000;
constexpr double kTraceMm = 0.3;
constexpr double kPixelEpsilon = 1e-12;

// The inclusive pixel index of a map point, unclamped.
bool PixelIndexOf(OrvImage& image, const _FPOINT& map, int* column, int* row) {
  _FPOINT pixel;
  if (!image.MapToPixel(map, &pixel) || !std::isfinite(pixel.x) || !std::isfinite(pixel.y)) return false;
  *column = static_cast<int>(std::floor(pixel.x + kPixelEpsilon));
  *row = static_cast<int>(std::floor(pixel.y + kPixelEpsilon));
  return true;
}

// The bounding rectangle of a coordinate block holds the point.
bool BlockHolds(const CoordBlock& block, const _FPOINT& p) {
  CoordInfo coord;
  coord.SetBlock(block);
  QyDRect box;
  return coord.GetBoundingRect(&box) && p.x >= std::min(box.x1, box.x2) && p.x <= std::max(box.x1, box.x2) &&
         p.y >= std::min(box.y1, box.y2) && p.y <= std::max(box.y1, box.y2);
}

}  // namespace

int OrvTrack::SnapToRaster(OrvImage* image, _FPOINT* point, double tx, double ty, int elliptical) {
  if (image == nullptr || point == nullptr || image->GetBitCount() != 1) return 0;
  const int width = image->GetWidth(), height = image->GetHeight();
  int ax = 0, ay = 0, bx = 0, by = 0;
  const _FPOINT p = *point;
  if (!PixelIndexOf(*image, _FPOINT(p.x - tx, p.y + ty, 0), &ax, &ay) ||
      !PixelIndexOf(*image, _FPOINT(p.x + tx, p.y - ty, 0), &bx, &by))
    return 0;
  const int x1 = std::clamp(std::min(ax, bx) - kWindowMargin, 0, width - 1);
  const int x2 = std::clamp(std::max(ax, bx) + kWindowMargin, 0, width - 1);
  const int y1 = std::clamp(std::min(ay, by) - kWindowMargin, 0, height - 1);
  const int y2 = std::clamp(std::max(ay, by) + kWindowMargin, 0, height - 1);
  // The window cut out with its georeference, thinned to lines one pixel
  // wide, traced into arcs and placed on the map.
  std::unique_ptr<OrvImage> window(image->CropCopy(x1, y1, x2, y2));
  if (!window || !window->Thin(window->GetHeight() + kThinExtraRows, nullptr)) return 0;
  std::unique_ptr<OrvLayer> traced(
      window->TraceToLayer(kTraceFlags, kTraceMm, kTraceMm, kTraceMm, 0, 0, 0, 0, nullptr));
  if (!traced) return 0;
  window->PixelLayerToMap(traced.get());
  _FPOINT found;
  double distance = 0;
  OrvNearestRecord record;
  if (!traced->FindNearestObject(kOrvNearSegment, p, tx, ty, elliptical, &found, &distance, &record)) return 0;
  *point = _FPOINT(found.x, found.y, p.z);
  return 1;
}

int OrvTrack::SnapToImages(OrvMgr* project, _FPOINT* point, uint32_t flags, double tx, double ty, int elliptical) {
  if (project == nullptr) return 0;
  if (flags & kSnapCurrentImage) {
    OrvLayer* current = project->GetCurrentLayer();
    if (current != nullptr && SnapToRaster(current->GetImage(0), point, tx, ty, elliptical)) return 1;
  }
  if (flags & kSnapLayerImages) {
    for (int i = 0; i < project->GetLayerCount(); ++i) {
      OrvLayer* layer = project->GetLayerAt(i);
      if (layer == nullptr || !BlockHolds(layer->GetBlock(), *point)) continue;
      if (SnapToRaster(layer->GetImage(0), point, tx, ty, elliptical)) return 1;
    }
  }
  OrvWai* sets = project->GetWai();
  if (!(flags & kSnapBackgroundImages) || sets == nullptr) return 0;
  for (int l = 0; l < sets->GetLayerCount(); ++l) {
    OrvWaiLayer* set = sets->GetLayer(l);
    for (int e = 0; set != nullptr && e < set->GetImageCount(); ++e) {
      _OrvWaiImage* entry = set->GetImage(e);
      if (entry == nullptr || entry->f.header.biSize != 40 || entry->f.header.biBitCount != 1 ||
          !BlockHolds(entry->f.coord, *point) || !set->Fix16BitImage(e) || entry->image == nullptr)
        continue;
      // The entry's picture lent to an image of its place, and taken back.
      OrvImage lent;
      lent.SetBlock(entry->f.coord);
      lent.Recompute();
      lent.ExchangeDib(entry->image);
      const int snapped = SnapToRaster(&lent, point, tx, ty, elliptical);
      lent.ExchangeDib(nullptr);
      if (snapped) return 1;
    }
  }
  return 0;
}
