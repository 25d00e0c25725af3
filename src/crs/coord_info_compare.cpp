// Point comparisons at the coordinate tolerance and the extent's bounding rectangle.
#include <algorithm>
#include <cmath>

#include "crs/coord_info.h"

// Both limits are inclusive, so at a tolerance of 0 points with equal x and y still match. A NaN
// coordinate matches nothing, not even itself.
int CoordInfo::IsSamePoint(const _FPOINT& a, const _FPOINT& b) const {
  const double tolerance = GetTolerance();
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance ? 1 : 0;
}

int CoordInfo::IsSamePoint3D(const _FPOINT& a, const _FPOINT& b) const {
  return IsSamePoint(a, b) && std::fabs(a.z - b.z) < GetTolerance() ? 1 : 0;
}

// Answers 0 with rect untouched for types outside 1 to 3. The box starts at corner 0 and grows, so
// the corners may come in any order; a null rect asks just whether there are corners.
int CoordInfo::GetBoundingRect(QyDRect* rect) const {
  if (block_.Type < kCoordPlane || block_.Type > kCoordPaper) return 0;
  const CoordPoint* corners = block_.Type == kCoordDegrees ? block_.DegQP : block_.RectQP;
  QyDRect box(corners[0].x, corners[0].y, corners[0].x, corners[0].y);
  for (int i = 1; i < 4; ++i) {
    box.x1 = std::min(box.x1, double(corners[i].x));
    box.y1 = std::min(box.y1, double(corners[i].y));
    box.x2 = std::max(box.x2, double(corners[i].x));
    box.y2 = std::max(box.y2, double(corners[i].y));
  }
  if (rect != nullptr) *rect = box;
  return 1;
}
