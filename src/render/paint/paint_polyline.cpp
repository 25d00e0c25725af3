// OrvPaint's polyline builder: map segments clipped against the view window
// (Cohen-Sutherland), mapped to device pixels, collected in the fixed buffer
// and drawn with one call per flush; device segments clipped against the draw
// rectangle; and the two ring clippers for polygons.
#include <cmath>

#include "foundation/qy_tidy_round.h"
#include "geometry/qy_plane_geom.h"
#include "geometry/qy_rect_clip.h"
#include "graphics/qy_gdi_graphics.h"
#include "render/paint/orv_paint.h"
#include "render/paint/segment_clip.h"


// Turns strokes given as map segments into drawing calls on the device. MoveTo and LineTo drive a
// pen in map coordinates; a clipped piece that starts where the last one ended extends the run in
// devicePoints, and another start flushes and begins a new run. AddDeviceSegment fills the same
// buffer with separate two-point runs, and FlushPolyline splits the buffer by runCounts whenever
// runCount is above 0. Points wait in the buffer until a flush, so a stroke's last points need one
// to appear.
void OrvPaint::MoveTo(const _FPOINT& p) {
  penX = p.x;
  penY = p.y;
}

// Passes flag 1, which keeps a zero-length segment: in view with no run ending there, BeginRun
// stores the pixel, AddDevicePoint drops the repeat, and the flush draws the lone point as a dot.
int OrvPaint::LineTo(const _FPOINT& p) {
  const int r = ClipAndAddSegment(penX, penY, p.x, p.y, 1);
  MoveTo(p);
  return r;
}

int OrvPaint::LineToThinned(const _FPOINT& p) {
  // A dropped step leaves the pen where it was, so small steps add up: with thinX and thinY at 2,
  // moving along one row from x 0 to 1 and on to 2.5 skips the first step and draws 0 to 2.5.
  if (std::fabs(penX - p.x) < thinX && std::fabs(penY - p.y) < thinY) return 0;
  const int r = ClipAndAddSegment(penX, penY, p.x, p.y, 0);
  MoveTo(p);
  return r;
}

void OrvPaint::DrawSegment(const _FPOINT& a, const _FPOINT& b) {
  MoveTo(a);
  LineTo(b);
}

int OrvPaint::ClipAndAddSegment(double x0, double y0, double x1, double y1, int flags) {
  if ((flags & 1) == 0 && x0 == x1 && y0 == y1) return 0;
  const int cS = QyOutcodeXY(x0, y0, viewWindow), cE = QyOutcodeXY(x1, y1, viewWindow);
  if (cS == 0 && cE == 0) {
    if (devicePointCount == 0 || runEndX != x0 || runEndY != y0) BeginRun(x0, y0);
    AddDevicePoint(x1, y1);
    runEndX = x1;
    runEndY = y1;
    return 1;
  }
  double sx, sy, ex, ey;
  if (!ClipSegment(x0, y0, x1, y1, viewWindow, &sx, &sy, &ex, &ey)) return 0;
  // A line that re-enters the view starts at its clipped point, not at the old run end, so the
  // part outside is not bridged.
  if (runEndX != sx || runEndY != sy) BeginRun(sx, sy);
  AddDevicePoint(ex, ey);
  runEndX = ex;
  runEndY = ey;
  return 1;
}

void OrvPaint::AddDevicePoint(double x, double y) {
  POINT d{};
  MapToDevicePoint(_FPOINT(x, y), d);
  if (devicePointCount > 0) {
    const POINT& last = devicePoints[devicePointCount - 1];
    if (last.x == d.x && last.y == d.y) return;
  }
  devicePoints[devicePointCount++] = d;
  if (devicePointCount >= kDevicePointCapacity) {
    FlushPolyline();
    // Carrying the last point over as the first of the next batch keeps the line unbroken.
    devicePoints[0] = d;
    devicePointCount = 1;
    // The flush cleared the run end; the line goes on from this point.
    runEndX = x;
    runEndY = y;
  }
}

void OrvPaint::BeginRun(double x, double y) {
  FlushPolyline();
  POINT d{};
  MapToDevicePoint(_FPOINT(x, y), d);
  devicePoints[0] = d;
  devicePointCount = 1;
}

void OrvPaint::AddDeviceSegment(int x1, int y1, int x2, int y2) {
  if (x1 == x2 && y1 == y2) return;
  if (runCount >= kRunCountCapacity || devicePointCount >= kDevicePointCapacity - 2) FlushPolyline();
  runCounts[runCount++] = 2;
  devicePoints[devicePointCount++] = POINT{x1, y1};
  devicePoints[devicePointCount++] = POINT{x2, y2};
}

int OrvPaint::ClipSegmentToView(const _FPOINT& a, const _FPOINT& b, _LPOINT* out) {
  if (a.x == b.x && a.y == b.y) return 0;
  double sx, sy, ex, ey;
  if (!ClipSegment(a.x, a.y, b.x, b.y, drawRect, &sx, &sy, &ex, &ey)) return 0;
  // The z values are those of a and b, not interpolated to the clipped ends.
  _LPOINT s(QyRoundToLong(sx), QyRoundToLong(sy),
            QyRoundToLong(a.z));
  _LPOINT e(QyRoundToLong(ex), QyRoundToLong(ey),
            QyRoundToLong(b.z));
  if (out != nullptr) {
    out[0] = s;
    out[1] = e;
  }
  // Ends that round to one pixel add no segment here, yet out is filled and the answer is still 1.
  AddDeviceSegment(s.x, s.y, e.x, e.y);
  return 1;
}

int OrvPaint::FlushPolyline() {
  int result = 0;
  if (devicePointCount >= 2) {
    const bool useGdiplus = gdiplusLinesOn != 0 && graphics != nullptr;
    if (symbolLineOn != 0) {
      if (symbolFitter != nullptr) {
        QyGdiGraphics* g = useGdiplus ? graphics : nullptr;
        if (runCount > 0) {
          int start = 0;
          for (int i = 0; i < runCount; ++i) {
            // Starts at 0 for each run, so nothing the fitter leaves in it reaches the next one.
            double distance = 0;
            symbolFitter(g, dc, symbolRecord, devicePoints + start, runCounts[i], symbolScaleX, symbolScaleY,
                           dpi, &distance, symbolFlags);
            start += runCounts[i];
          }
        } else {
          double distance = 0;
          symbolFitter(g, dc, symbolRecord, devicePoints, devicePointCount, symbolScaleX, symbolScaleY, dpi,
                         &distance, symbolFlags);
        }
      }
    } else if (useGdiplus) {
      if (runCount > 0) {
        graphics->DrawPolylinesCurrent(devicePoints, runCounts, runCount);
      } else {
        graphics->DrawLinesCurrent(devicePoints, devicePointCount);
      }
    } else if (runCount > 0) {
      DWORD counts[kRunCountCapacity];
      for (int i = 0; i < runCount; ++i) counts[i] = static_cast<DWORD>(runCounts[i]);
      PolyPolyline(dc, devicePoints, counts, static_cast<DWORD>(runCount));
    } else {
      Polyline(dc, devicePoints, devicePointCount);
    }
    result = 1;
  } else if (devicePointCount == 1) {
    // GDI's Polyline leaves out the last pixel, so a step to the diagonal neighbour lights just
    // the one point. The result stays 0.
    const POINT dot[2] = {devicePoints[0], POINT{devicePoints[0].x + 1, devicePoints[0].y + 1}};
    Polyline(dc, dot, 2);
  }
  devicePointCount = 0;
  runCount = 0;
  ResetCurrentPoint();
  return result;
}

void OrvPaint::ClearPolyline() {
  devicePointCount = 0;
  runCount = 0;
  arcWorkVector.clear();
  arcWorkVector2.clear();
}

int QyClipPolygonToRect(const _FPOINT* points, int n, const QyDRect& rect, QyArray<_FPOINT, const _FPOINT&>& out) {
  return QyClipRingToRect(points, n, rect, out);
}

int QyClipLPolygonToRect(const _LPOINT* points, int n, const QyDRect& rect, QyArray<_LPOINT, const _LPOINT&>& out) {
  return QyClipLRingToRect(points, n, rect, out);
}
