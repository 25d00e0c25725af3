/*
 * Turns drawing calls into the few output primitives a device overrides. Each draw call reads the
 * pen, brush and clip state as they stand at that moment, so they must be set before it. Polylines
 * are clipped segment by segment and may come out as several runs; polygons are clipped ring by
 * ring and stay one point list, so that the fill sees all rings together. Ellipses become either
 * circle primitives or a polygon that takes the ordinary polygon path.
 */
#include "core/orv_aux_dev.h"

#include <cmath>
#include <vector>

namespace {

constexpr int kNoLineStyle = 5;
constexpr uint8_t kNoFillPattern = 8;

// The part of segment a-b inside the rectangle (Liang and Barsky): false when
// none; t0 and t1 give where it begins and ends along the segment.
bool ClipSegment(const QyDRect& r, const _FPOINT& a, const _FPOINT& b, double* t0, double* t1) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - r.x1, r.x2 - a.x, a.y - r.y1, r.y2 - a.y};
  *t0 = 0, *t1 = 1;
  for (int i = 0; i < 4; ++i) {
    // The segment runs parallel to this side, so dividing is impossible; it is either wholly
    // outside or not limited by this side.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      if (t > *t1) return false;
      if (t > *t0) *t0 = t;
    } else {
      if (t < *t0) return false;
      if (t < *t1) *t1 = t;
    }
  }
  return true;
}

_FPOINT Along(const _FPOINT& a, const _FPOINT& b, double t) {
  return _FPOINT(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}

// One ring clipped against one side of the rectangle (Sutherland and
// Hodgman): side 0 left, 1 right, 2 bottom, 3 top.
std::vector<_FPOINT> ClipRingSide(const std::vector<_FPOINT>& ring, const QyDRect& r, int side) {
  auto inside = [&](const _FPOINT& p) {
    switch (side) {
      case 0: return p.x >= r.x1;
      case 1: return p.x <= r.x2;
      case 2: return p.y >= r.y1;
      default: return p.y <= r.y2;
    }
  };
  // Called only when one end is inside and the other outside, so the two coordinates differ and
  // the divisor is not 0.
  auto cut = [&](const _FPOINT& a, const _FPOINT& b) {
    const double t = side == 0 ? (r.x1 - a.x) / (b.x - a.x)
                     : side == 1 ? (r.x2 - a.x) / (b.x - a.x)
                     : side == 2 ? (r.y1 - a.y) / (b.y - a.y)
                                 : (r.y2 - a.y) / (b.y - a.y);
    return Along(a, b, t);
  };
  std::vector<_FPOINT> out;
  for (size_t i = 0; i < ring.size(); ++i) {
    const _FPOINT& cur = ring[i];
    // Adding the size first keeps the unsigned index from wrapping at i = 0, where the previous
    // point is the last one.
    const _FPOINT& prev = ring[(i + ring.size() - 1) % ring.size()];
    if (inside(cur)) {
      if (!inside(prev)) out.push_back(cut(prev, cur));
      out.push_back(cur);
    } else if (inside(prev)) {
      out.push_back(cut(prev, cur));
    }
  }
  return out;
}

// The rings of a polygon's points: each ends on the first later point equal
// to its first one (a ring left open ends with the points).
std::vector<std::vector<_FPOINT>> Rings(const _FPOINT* points, int count) {
  std::vector<std::vector<_FPOINT>> rings;
  int start = 0;
  while (start < count) {
    int end = start + 1;
    while (end < count && !(points[end].x == points[start].x && points[end].y == points[start].y)) ++end;
    if (end >= count) end = count - 1;
    rings.emplace_back(points + start, points + end + 1);
    start = end + 1;
  }
  return rings;
}

}  // namespace

std::u16string OrvAuxDev::GetErrorText() const {
  if (errorCode == 0) return {};
  const std::u16string text = u"出力処理中にエラーが発生しました";
  // The memory error puts its cause before the general message; other nonzero codes get the
  // general message alone.
  return errorCode == kAuxDevOutOfMemory ? u"メモリ不足で" + text : text;
}

void OrvAuxDev::SetClip(const QyDRect* rect, int on) {
  if (rect != nullptr) clipRect = *rect;
  clipOn = on;
}

void OrvAuxDev::DrawPolyline(const _FPOINT* points, int count) {
  if (points == nullptr || count < 2 || (pen.style & 0xF) == kNoLineStyle) return;
  if (!clipOn) return OutputPolyline(points, count, pen);
  std::vector<_FPOINT> run;
  auto flush = [&]() {
    if (run.size() >= 2) OutputPolyline(run.data(), static_cast<int>(run.size()), pen);
    run.clear();
  };
  for (int i = 1; i < count; ++i) {
    double t0 = 0, t1 = 1;
    if (!ClipSegment(clipRect, points[i - 1], points[i], &t0, &t1)) {
      flush();
      continue;
    }
    // A t0 above 0 means the line comes in from outside, so a new run starts at the entry point.
    // Otherwise the segment continues the run, whose last point is already its start. With the
    // rectangle 0 to 10, the points (-5, 5), (5, 5), (15, 5) give one run: (0, 5), (5, 5), (10,
    // 5).
    if (t0 > 0 || run.empty()) {
      flush();
      run.push_back(Along(points[i - 1], points[i], t0));
    }
    run.push_back(Along(points[i - 1], points[i], t1));
    if (t1 < 1) flush();
  }
  flush();
}

void OrvAuxDev::DrawPolylines(const _FPOINT* points, const int* counts, int runs) {
  int start = 0;
  for (int i = 0; i < runs; ++i) {
    DrawPolyline(points + start, counts[i]);
    // Moves on even when DrawPolyline drew nothing, so later runs stay aligned: counts 3 and 2
    // start at points 0 and 3.
    start += counts[i];
  }
}

void OrvAuxDev::DrawPolygon(const _FPOINT* points, int count, const uint8_t* /*flags*/) {
  if (points == nullptr || count < 3) return;
  std::vector<_FPOINT> kept(points, points + count);
  if (clipOn) {
    kept.clear();
    for (std::vector<_FPOINT> ring : Rings(points, count)) {
      // The side clipper joins the last point to the first by itself, so the closing point is
      // taken off here and put back after the four sides.
      if (ring.size() > 1 && ring.front().x == ring.back().x && ring.front().y == ring.back().y) ring.pop_back();
      for (int side = 0; side < 4 && !ring.empty(); ++side) ring = ClipRingSide(ring, clipRect, side);
      if (ring.size() < 3) continue;
      // The closing point is needed again because DrawPolygonOutline splits the joined list into
      // rings by it.
      ring.push_back(ring.front());
      kept.insert(kept.end(), ring.begin(), ring.end());
    }
    if (kept.size() < 4) return;
  }
  const int n = static_cast<int>(kept.size());
  // The fill goes first so that the outline lies on top of it.
  if (brush.pattern != kNoFillPattern) FillPolygonWithData(kept.data(), n, nullptr);
  if ((pen.style & 0xF) != kNoLineStyle) DrawPolygonOutline(kept.data(), n, nullptr);
}

void OrvAuxDev::DrawEllipse(double x1, double y1, double x2, double y2) {
  if (clipOn) {
    const bool left = x1 < clipRect.x1 && x2 < clipRect.x1, right = x1 > clipRect.x2 && x2 > clipRect.x2;
    const bool below = y1 < clipRect.y1 && y2 < clipRect.y1, above = y1 > clipRect.y2 && y2 > clipRect.y2;
    if (left || right || below || above) return;
  }
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  // The absolute differences let the box corners come in either order.
  const double rx = std::fabs(x2 - x1) / 2, ry = std::fabs(y2 - y1) / 2;
  // The doubled difference compares the box sides themselves: up to 1e-6 apart they count as a
  // square.
  if (std::fabs(rx - ry) * 2 <= 1e-6) {
    const _FPOINT centre(cx, cy, 0);
    if (brush.pattern != kNoFillPattern) OutputFillCircle(centre, rx, brush);
    if ((pen.style & 0xF) != kNoLineStyle) OutputCircle(centre, rx, pen);
    return;
  }
  std::vector<_FPOINT> ring;
  ring.reserve(361);
  for (int a = 0; a <= 360; ++a) {
    const double t = a * 3.14159265358979323846 / 180;
    ring.emplace_back(cx + rx * std::cos(t), cy + ry * std::sin(t), 0);
  }
  DrawPolygon(ring.data(), static_cast<int>(ring.size()), nullptr);
}

void OrvAuxDev::DrawPolygonOutline(const _FPOINT* points, int count, const void* /*extra*/) {
  for (const std::vector<_FPOINT>& ring : Rings(points, count))
    if (ring.size() >= 2) OutputPolyline(ring.data(), static_cast<int>(ring.size()), pen);
}

void OrvAuxDev::FillPolygonWithData(const _FPOINT* points, int count, const void* /*extra*/) {
  OutputFillPolygon(points, count, brush);
}

void OrvAuxDev::SetFont(const PolBrush* record, int value) {
  // Only the pointer is stored, so the record must outlive every use the device makes of it.
  fontRecord = record;
  fontValue = value;
}

int OrvAuxDev::FitSymbol(const void* /*symbolRecord*/, const _FPOINT* /*points*/, int /*count*/) { return 1; }
