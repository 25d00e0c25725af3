// Snapping of a map tool's point onto a scanned line drawing: the 1-bit
// image around the point is thinned to lines one pixel wide, the lines are
// traced into segments between neighbouring pixel centres, and the point
// goes to the nearest point of a segment within the aperture. Also the
// walk over the images that may hold such drawings: the current layer's,
// every layer's, and the 1-bit entries of the background image sets.
#include <algorithm>
#include <cmath>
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
// A palette colour darker than this (by 30 R + 59 G + 11 B) is ink.
constexpr int kInkLuminance = 128;
constexpr double kPixelEpsilon = 1e-12;

// Ink pixels of a window, row by row from the top.
struct InkWindow {
  int width = 0, height = 0;
  std::vector<uint8_t> ink;
  bool At(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && ink[y * width + x]; }
};

// Thins the ink to lines one pixel wide (Zhang and Suen's two sub-passes,
// repeated until nothing changes), keeping the lines' connections.
void Thin(InkWindow& w) {
  std::vector<int> removed;
  for (bool changed = true; changed;) {
    changed = false;
    for (int pass = 0; pass < 2; ++pass) {
      removed.clear();
      for (int y = 0; y < w.height; ++y) {
        for (int x = 0; x < w.width; ++x) {
          if (!w.At(x, y)) continue;
          // The eight neighbours clockwise from the one above.
          const bool n[8] = {w.At(x, y - 1), w.At(x + 1, y - 1), w.At(x + 1, y), w.At(x + 1, y + 1),
                             w.At(x, y + 1), w.At(x - 1, y + 1), w.At(x - 1, y), w.At(x - 1, y - 1)};
          int count = 0, rises = 0;
          for (int i = 0; i < 8; ++i) {
            count += n[i];
            rises += !n[i] && n[(i + 1) % 8];
          }
          if (count < 2 || count > 6 || rises != 1) continue;
          const bool keep = pass == 0 ? (n[0] && n[2] && n[4]) || (n[2] && n[4] && n[6])
                                      : (n[0] && n[2] && n[6]) || (n[0] && n[4] && n[6]);
          if (!keep) removed.push_back(y * w.width + x);
        }
      }
      for (int i : removed) w.ink[i] = 0;
      changed = changed || !removed.empty();
    }
  }
}

// The nearest point to p on the segment a-b.
_FPOINT NearestOnSegment(const _FPOINT& p, const _FPOINT& a, const _FPOINT& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, length = dx * dx + dy * dy;
  double t = length > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length : 0;
  t = std::clamp(t, 0.0, 1.0);
  return _FPOINT(a.x + t * dx, a.y + t * dy, 0);
}

bool InAperture(const _FPOINT& p, const _FPOINT& q, double tx, double ty, int elliptical) {
  const double dx = std::fabs(q.x - p.x), dy = std::fabs(q.y - p.y);
  if (!(tx > 0) || !(ty > 0)) return false;
  if (elliptical) return (dx / tx) * (dx / tx) + (dy / ty) * (dy / ty) <= 1;
  return dx <= tx && dy <= ty;
}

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
  std::vector<uint32_t> colours;
  if (!image->ReadPixels(x1, y1, x2, y2, &colours, 1)) return 0;
  InkWindow w;
  w.width = x2 - x1 + 1;
  w.height = y2 - y1 + 1;
  w.ink.resize(colours.size());
  for (size_t i = 0; i < colours.size(); ++i) {
    const uint32_t c = colours[i];
    const int luminance = (30 * ((c >> 16) & 0xFF) + 59 * ((c >> 8) & 0xFF) + 11 * (c & 0xFF)) / 100;
    w.ink[i] = luminance < kInkLuminance ? 1 : 0;
  }
  Thin(w);

  // Map positions of the pixel centres that stay, and the segments to
  // their right, lower and two lower diagonal neighbours.
  auto centre = [&](int x, int y) {
    _FPOINT map;
    image->PixelToMap(_FPOINT(x1 + x + 0.5, y1 + y + 0.5, 0), &map);
    return map;
  };
  bool found = false;
  double best = 0;
  _FPOINT result = p;
  auto consider = [&](const _FPOINT& a, const _FPOINT& b) {
    const _FPOINT q = NearestOnSegment(p, a, b);
    if (!InAperture(p, q, tx, ty, elliptical)) return;
    const double d = std::hypot(q.x - p.x, q.y - p.y);
    if (!found || d < best) found = true, best = d, result = q;
  };
  const int steps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};
  for (int y = 0; y < w.height; ++y) {
    for (int x = 0; x < w.width; ++x) {
      if (!w.At(x, y)) continue;
      const _FPOINT a = centre(x, y);
      for (const auto& step : steps)
        if (w.At(x + step[0], y + step[1])) consider(a, centre(x + step[0], y + step[1]));
      // A lone dot is a line of no length.
      bool alone = true;
      for (int dy = -1; dy <= 1 && alone; ++dy)
        for (int dx = -1; dx <= 1 && alone; ++dx)
          if ((dx != 0 || dy != 0) && w.At(x + dx, y + dy)) alone = false;
      if (alone) consider(a, a);
    }
  }
  if (!found) return 0;
  *point = _FPOINT(result.x, result.y, p.z);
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
