#include "render/paint/gcp_skew_grid.h"

#include <vector>

#include "core/orv_grid_points.h"
#include "layers/orv_layer.h"

int CollectSkewGridLines(const OrvLayer& layer, std::vector<OrvNormalPointRecord>& points,
                         std::vector<_FPOINT>& segments) {
  points.clear();
  segments.clear();
  // The layer's records in their stored form, record 1 first; a record the
  // layer cannot give stays zero, which is not in use.
  const int count = layer.GetCount(kOrvKindNormalPoint, 1);
  std::vector<uint8_t> stored(static_cast<size_t>(count > 0 ? count : 0) * OrvNormalPointRecord::kStoredSize, 0);
  for (int n = 1; n <= count; ++n)
    if (const OrvNormalPointRecord* record = layer.GetNormalPoint(n, 1))
      record->StoreTo(stored.data() + static_cast<size_t>(n - 1) * OrvNormalPointRecord::kStoredSize);
  std::vector<OrvGridPointImage> images;
  std::vector<_FPOINT> ends;
  OrvCollectGridPoints(stored.data(), count, &images, &ends);
  for (const OrvGridPointImage& image : images) {
    OrvNormalPointRecord record{};
    record.LoadFrom(image.data());
    points.push_back(record);
  }
  for (const _FPOINT& end : ends) segments.push_back(_FPOINT(end.x, end.y, 0));
  return static_cast<int>(points.size());
}
