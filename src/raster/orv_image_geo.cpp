// OrvImage: pixel and map positions, control points and the stored header.
#include <array>
#include <cmath>
#include <cstring>

#include "raster/orv_image.h"
#include "raster/quad_mapping.h"

namespace {

// The corner points of the georeference: degree corners for degree systems,
// plane corners otherwise.
std::array<_FPOINT, 4> Corners(const CoordBlock& block) {
  // The four run lower left, upper left, upper right, lower right, the order in which
  // ReadWorldFile and ApplyMapInfoTab fill them.
  const CoordPoint* c = block.Type == kCoordDegrees ? block.DegQP : block.RectQP;
  return {c[0], c[1], c[2], c[3]};
}

// Set when the four corners are free (a rotated or sheared picture).
bool CornerMode(const CoordBlock& block) { return block.Rotated == 1; }

}  // namespace

// Null means an unusable size or a failed allocation; otherwise the caller owns the copy.
PackedDib* DibDuplicate(const PackedDib* dib) {
  const uint64_t size = DibTotalSize(dib);
  if (size == 0) return nullptr;
  PackedDib* copy = QyDibAlloc(static_cast<size_t>(size));
  if (copy) std::memcpy(copy, dib, static_cast<size_t>(size));
  return copy;
}

// Nothing is freed here: ownership of the old picture passes to the caller, that of the new one to
// the image.
PackedDib* OrvImage::ExchangeDib(PackedDib* dib) {
  PackedDib* previous = m_dib;
  m_dib = dib;
  return previous;
}

// The picture's own header wins over the stored one, which serves when only the file's information
// was read. On failure the result is all zero.
int OrvImage::GetHeader(BITMAPINFOHEADER* header) const {
  std::memset(header, 0, sizeof *header);
  if (m_dib && m_dib->biSize == kDibHeaderSize) {
    std::memcpy(header, m_dib, sizeof *header);
    return 1;
  }
  if (m_storedHeader.biSize == kDibHeaderSize) {
    *header = m_storedHeader;
    return 1;
  }
  return 0;
}

int OrvImage::GetDeepSampleMode() {
  if (GetBitCount() != 16) return 0;
  if (m_deepSampleMode != 1 && m_deepSampleMode != 2) m_deepSampleMode = 0;
  return m_deepSampleMode;
}

// Has to follow a change of the corners, or PixelToMap goes on using the old extent.
void OrvImage::InvalidateExtentCache() {
  m_extentValid = false;
  Recompute();
}

// Here u runs from the left and v from the bottom, while pixel rows run from the top. In a 200 by
// 100 picture pixel (50, 25) gives u = 0.25 and v = 0.75; over x 1000 to 1400 and y 0 to 200 that
// is (1100, 150).
int OrvImage::PixelToMap(const _FPOINT& pixel, _FPOINT* map) {
  const int width = GetWidth(), height = GetHeight();
  if (width <= 0 || height <= 0) return 0;
  const double u = pixel.x / width, v = 1 - pixel.y / height;
  const CoordBlock& block = GetBlock();
  if (CornerMode(block)) {
    *map = QuadMapping(Corners(block).data()).Forward(u, v);
    return 1;
  }
  if (!m_extentValid) {
    QyDRect box;
    if (!GetBoundingRect(&box)) return 0;
    m_extent[0] = box.x1, m_extent[1] = box.y1, m_extent[2] = box.x2, m_extent[3] = box.y2;
    m_extentValid = true;
  }
  *map = _FPOINT((1 - u) * m_extent[0] + u * m_extent[2], (1 - v) * m_extent[1] + v * m_extent[3]);
  return 1;
}

int OrvImage::MapToPixel(const _FPOINT& map, _FPOINT* pixel) {
  const int width = GetWidth(), height = GetHeight();
  if (width <= 0 || height <= 0) return 0;
  const CoordBlock& block = GetBlock();
  double u = 0, v = 0;
  if (CornerMode(block)) {
    if (!m_quad) m_quad = std::make_unique<QuadMapping>(Corners(block).data());
    if (!m_quad->Inverse(map, &u, &v)) return 0;
  } else {
    QyDRect box;
    // An extent without width or height is refused, as the next two lines divide by it.
    if (!GetBoundingRect(&box) || box.x2 == box.x1 || box.y2 == box.y1) return 0;
    u = (map.x - box.x1) / (box.x2 - box.x1);
    v = (map.y - box.y1) / (box.y2 - box.y1);
  }
  *pixel = _FPOINT(width * u, (1 - v) * height);
  return 1;
}

int OrvImage::MapToPixelIndex(const _FPOINT& map, int* column, int* row) {
  _FPOINT pixel;
  if (!MapToPixel(map, &pixel)) return 0;
  // The small addition keeps a position such as 2.9999999999995, meant as 3, from falling into
  // column 2.
  const double x = std::floor(pixel.x + 1e-12), y = std::floor(pixel.y + 1e-12);
  // Tested before the casts and written as a negation, so that NaN is refused too.
  if (!(x >= 0 && y >= 0 && x < GetWidth() && y < GetHeight())) return 0;
  *column = static_cast<int>(x);
  *row = static_cast<int>(y);
  return 1;
}

// Gives the pixel's upper left corner, not its centre.
int OrvImage::PixelIndexToMap(int column, int row, _FPOINT* map) {
  return PixelToMap(_FPOINT(column, row), map);
}

void OrvImage::ResetCornerPoints() {
  if (m_points.size() < 4) m_points.resize(4);
  for (int i = 0; i < 4; ++i) m_points[i].used = 0;
  m_pointCount = 4;
}

// An index of 4 or more past the count is refused. The pointer returned goes into the vector and
// is lost when ReserveControlPoints enlarges it.
OrvControlPoint* OrvImage::GetControlPoint(int index) {
  if (index >= 0 && index < m_pointCount) return &m_points[index];
  if (index >= 4) return nullptr;
  // Below 0, or a corner slot past the count: a fresh record is appended.
  if (!ReserveControlPoints(1)) return nullptr;
  OrvControlPoint& point = m_points[m_pointCount++];
  point = OrvControlPoint{};
  point.weight = 1.0;
  return &point;
}

// The limit is the allocated size, not the count, and the count is not raised.
int OrvImage::SetControlPoint(int index, const OrvControlPoint& point) {
  if (index < 0 || index >= static_cast<int>(m_points.size())) return 0;
  m_points[index] = point;
  return 1;
}

int OrvImage::AddControlPoint(const OrvControlPoint& point) {
  if (!ReserveControlPoints(1)) return 0;
  OrvControlPoint& added = m_points[m_pointCount++];
  added = point;
  added.used = 1;
  return 1;
}

// The corner slots 0 to 3 stay; points above the removed one move down by one index.
int OrvImage::RemoveControlPoint(int index) {
  if (index < 4 || index >= m_pointCount) return 0;
  for (int i = index; i + 1 < m_pointCount; ++i) m_points[i] = m_points[i + 1];
  m_points[m_pointCount - 1] = OrvControlPoint{};
  --m_pointCount;
  return 1;
}

int OrvImage::ReserveControlPoints(int more) {
  const size_t capacity = m_points.size();
  // One slot beyond the request is kept spare. With 4 slots, 4 points and 1 more, 6 < 4 fails and
  // the vector grows to 1 + 8 + 256 = 265.
  if (static_cast<size_t>(m_pointCount) + more + 1 < capacity) return 1;
  try {
    m_points.resize(static_cast<size_t>(more) + 2 * capacity + 256);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}
