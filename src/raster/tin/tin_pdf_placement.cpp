// The TIN placement of PDF pages (see tin_pdf_placement.h).
#include "raster/tin/tin_pdf_placement.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "layers/orv_layer.h"
#include "raster/orv_image.h"
#include "raster/tin/orv_tin.h"

namespace {

constexpr uint32_t kNoData = 0xFFFFFF;
constexpr int kMaxSide = 20000;

// A page position (a fraction of the side) as the index of its pixel, kept
// on the page while it is still a double: positions read from a file may be
// anything, not a number included.
int PageIndex(double fraction, int side) {
  const double at = std::floor(fraction * side);
  return at >= 0 ? (at < side ? static_cast<int>(at) : side - 1) : 0;
}

}  // namespace

OrvImage* TinPlacePdfPage(const OrvImage& page, const std::vector<OrvControlPoint>& pairs) {
  const int pageWidth = page.GetWidth(), pageHeight = page.GetHeight();
  if (pairs.size() < 3 || pageWidth <= 0 || pageHeight <= 0) return nullptr;
  // Pairs that are no numbers (a damaged registration's) place nothing.
  for (const OrvControlPoint& p : pairs) {
    const double values[4] = {p.map[0], p.map[1], p.pixel[0], p.pixel[1]};
    for (const double value : values)
      if (!std::isfinite(value)) return nullptr;
  }
  double x1 = pairs[0].map[0], x2 = x1, y1 = pairs[0].map[1], y2 = y1;
  double u1 = pairs[0].pixel[0], u2 = u1, v1 = pairs[0].pixel[1], v2 = v1;
  for (const OrvControlPoint& p : pairs) {
    // Copied out first: the record is packed, its doubles may lie on any
    // address, and std::min and std::max take references.
    const double x = p.map[0], y = p.map[1], u = p.pixel[0], v = p.pixel[1];
    x1 = std::min(x1, x), x2 = std::max(x2, x);
    y1 = std::min(y1, y), y2 = std::max(y2, y);
    u1 = std::min(u1, u), u2 = std::max(u2, u);
    v1 = std::min(v1, v), v2 = std::max(v2, v);
  }
  if (!(x2 > x1) || !(y2 > y1)) return nullptr;

  // The pairs' map positions as points of a degree layer, z the pair number.
  OrvLayer layer;
  CoordBlock block = page.GetBlock();
  block.Type = kCoordDegrees;
  layer.SetBlock(block);
  QyRotRect extent{(x1 + x2) / 2, (y1 + y2) / 2, x2 - x1, y2 - y1, 0};
  layer.SetExtent(extent);
  for (size_t i = 0; i < pairs.size(); ++i) {
    const _FPOINT p(pairs[i].map[0], pairs[i].map[1], static_cast<double>(i + 1));
    layer.AddPoint(1, &p, -999);
  }
  OrvTin tin;
  if (!tin.BuildFromLayer(&layer, TinSourcePoints, 0, 0, nullptr) || tin.GetTriangleCount() <= 0) return nullptr;

  // The output keeps the page's pixel density over the pairs' span, a span
  // of the page at most: pairs said to lie outside it (a crafted file's)
  // would otherwise size an output far beyond what the page can fill.
  auto share = [](double span) { return span > 0 && span <= 1 ? span : span > 1 ? 1.0 : 0.0; };
  const int width = std::clamp(static_cast<int>(std::lround(share(u2 - u1) * pageWidth)), 1, kMaxSide);
  const int height = std::clamp(static_cast<int>(std::lround(share(v2 - v1) * pageHeight)), 1, kMaxSide);
  auto output = std::make_unique<OrvImage>();
  if (!output->CreateDibFilled(width, height, 24, 0, nullptr, 0, kNoData)) return nullptr;
  const double dx = (x2 - x1) / width, dy = (y2 - y1) / height;
  if (!std::isfinite(dx) || !std::isfinite(dy)) return nullptr;
  const _FPOINT* points = tin.GetPoints();
  PackedDib* out = output->GetDib();
  const PackedDib* in = const_cast<OrvImage&>(page).GetDib();
  const size_t outStride = QyDibHeaderStride(*out), inStride = QyDibHeaderStride(*in);
  uint8_t* outBits = QyDibBits(out);
  const uint8_t* inBits = QyDibBits(const_cast<PackedDib*>(in));
  const int inBytes = in->biBitCount / 8;
  if (inBytes < 3) return nullptr;
  for (int t = 1; t <= tin.GetTriangleCount(); ++t) {
    const TinTriangle& triangle = tin.GetTriangles()[t];
    if (triangle.Number <= 0) continue;
    const _FPOINT& a = points[triangle.P[0]];
    const _FPOINT& b = points[triangle.P[1]];
    const _FPOINT& c = points[triangle.P[2]];
    const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (area == 0) continue;
    const OrvControlPoint* corner[3];
    bool known = true;
    for (int k = 0; k < 3; ++k) {
      const int number = static_cast<int>(std::lround(points[triangle.P[k]].z));
      known = known && number >= 1 && number <= static_cast<int>(pairs.size());
      corner[k] = known ? &pairs[number - 1] : nullptr;
    }
    if (!known) continue;
    const int left = std::max(0, static_cast<int>(std::floor((triangle.Rect[0] - x1) / dx - 0.5)));
    const int right = std::min(width - 1, static_cast<int>(std::ceil((triangle.Rect[2] - x1) / dx - 0.5)));
    const int top = std::max(0, static_cast<int>(std::floor((y2 - triangle.Rect[3]) / dy - 0.5)));
    const int bottom = std::min(height - 1, static_cast<int>(std::ceil((y2 - triangle.Rect[1]) / dy - 0.5)));
    for (int row = top; row <= bottom; ++row) {
      const double lat = y2 - (row + 0.5) * dy;
      uint8_t* line = outBits + static_cast<size_t>(height - 1 - row) * outStride;
      for (int column = left; column <= right; ++column) {
        const double lon = x1 + (column + 0.5) * dx;
        // Barycentric weights of the corners; the pixel belongs to the
        // triangle when none is negative.
        const double wa = ((b.x - lon) * (c.y - lat) - (c.x - lon) * (b.y - lat)) / area;
        const double wb = ((c.x - lon) * (a.y - lat) - (a.x - lon) * (c.y - lat)) / area;
        const double wc = 1 - wa - wb;
        constexpr double kEdge = -1e-12;
        if (wa < kEdge || wb < kEdge || wc < kEdge) continue;
        const double u = wa * corner[0]->pixel[0] + wb * corner[1]->pixel[0] + wc * corner[2]->pixel[0];
        const double v = wa * corner[0]->pixel[1] + wb * corner[1]->pixel[1] + wc * corner[2]->pixel[1];
        const int px = PageIndex(u, pageWidth), py = PageIndex(v, pageHeight);
        const int stored = in->biHeight > 0 ? pageHeight - 1 - py : py;
        const uint8_t* source = inBits + static_cast<size_t>(stored) * inStride + static_cast<size_t>(px) * inBytes;
        uint8_t* target = line + static_cast<size_t>(column) * 3;
        target[0] = source[0], target[1] = source[1], target[2] = source[2];
      }
    }
  }
  CoordBlock placed = page.GetBlock();
  placed.Type = kCoordDegrees;
  output->SetBlock(placed);
  output->SetExtent(extent);
  output->SetResolution(page.GetResolutionDpi());
  output->SetTransparentColor(kNoData);
  output->SetTransparent(1);
  // The pairs' map positions at their pixels of the output.
  for (const OrvControlPoint& p : pairs) {
    OrvControlPoint point = p;
    point.pixel[0] = (p.map[0] - x1) / dx;
    point.pixel[1] = (y2 - p.map[1]) / dy;
    output->AddControlPoint(point);
  }
  return output.release();
}
