/*
 * Turns lines and rings given in map units into device points and hands them to the output device.
 * Lines are clipped segment by segment in map units, mapped, and gathered in a fixed buffer that
 * is sent on when a run breaks, the buffer fills or the caller flushes. Polygons are mapped as
 * they are added, kept whole in a growing buffer, and clipped in device units only at the flush,
 * which may also look for a label point. The transform and thresholds must therefore be set before
 * points are added, and each line or polygon needs its reset before and its flush after.
 */
#include "render/paint/orv_paint_aux.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/orv_aux_dev.h"
#include "foundation/qy_array.h"
#include "foundation/qy_tidy_round.h"
#include "geometry/poly_mask_op.h"
#include "geometry/qy_matrix3.h"
#include "render/paint/orv_paint.h"
#include "render/paint/scale_range.h"
#include "render/paint/segment_clip.h"
#include "render/symbology/symbol_records.h"

namespace {

// The fill kind of a style record that draws nothing.
constexpr uint8_t kHollowKind = 8;

}  // namespace

OrvPaintAux::OrvPaintAux(OrvAuxDev* dev)
    : device(dev),
      transform(std::make_unique<QyAffine2D>()),
      points(std::make_unique<_FPOINT[]>(kPointCapacity)),
      runCounts(std::make_unique<int32_t[]>(kRunCapacity)),
      state(std::make_unique<OrvPaintAuxState>()),
      labelFinder(std::make_unique<PolyMaskOp>()) {}

OrvPaintAux::~OrvPaintAux() {
  std::free(polygonPoints);
  std::free(polygonFlags);
}

// An override replaces only the placeholder colours 0, -1 and -2, unless the top byte of
// overrideColor is 0x80, which forces it on every colour. Bits 20 to 27 of the class code then
// pick a more specific override: 0x00200000 gives 2 and so overrideColor2. A value of -1 there
// leaves the general result standing.
int OrvPaintAux::GetClassColor(int classCode, int color) {
  const bool applies = color == 0 || color == -1 || color == -2 ||
                       (static_cast<uint32_t>(overrideColor) >> 24) == 0x80u;
  if (!applies) return color;
  if (overrideColor != -1) color = overrideColor & 0xFFFFFF;
  const int which = (static_cast<uint32_t>(classCode) >> 20) & 0xFF;
  const int32_t chosen = which == 1 ? overrideColor1 : which == 2 ? overrideColor2 : which == 3 ? overrideColor3 : -1;
  if (chosen != -1) color = chosen;
  return color;
}

int OrvPaintAux::MapPoint(const _FPOINT& map, _FPOINT& out) const {
  transform->Forward(map, out);
  return 1;
}

int OrvPaintAux::DeviceToMap(const _FPOINT& dev, _FPOINT& map) const {
  transform->Inverse(dev, map);
  map.z = dev.z;
  return 1;
}

void OrvPaintAux::MoveTo(const _FPOINT& p) { penPoint = p; }

int OrvPaintAux::SetLastPoint(const _FPOINT& p) {
  const int r = ClipAndAdd(penPoint, p);
  // The pen moves even when the whole segment was clipped away, so the next segment starts from
  // the true vertex.
  penPoint = p;
  return r;
}

// A skipped point leaves the pen where it was, so small steps add up: with thinX 1 and steps of
// 0.4 along x, 0.4 and 0.8 are skipped and 1.2 is drawn. With both thresholds 0, only a repeat of
// the pen position is skipped.
int OrvPaintAux::LineToThinned(const _FPOINT& p) {
  if (device->GetExactFlag() == 0 && std::fabs(p.x - penPoint.x) <= thinX && std::fabs(p.y - penPoint.y) <= thinY) {
    return 0;
  }
  return SetLastPoint(p);
}

// Needed before each new line, because a flush keeps the run end. A line starting exactly at the
// old end would otherwise skip BeginRun and lose its first point.
void OrvPaintAux::ResetRun() {
  runEndX = kNoRunEnd;
  runEndY = kNoRunEnd;
}

void OrvPaintAux::ClearPolylines() {
  pointCount = 0;
  runCount = 0;
}

int OrvPaintAux::ClipAndAdd(const _FPOINT& a, const _FPOINT& b) {
  if (a.x == b.x && a.y == b.y) return 0;
  double sx, sy, ex, ey;
  if (!ClipSegment(a.x, a.y, b.x, b.y, clipWindow, &sx, &sy, &ex, &ey)) return 0;
  // Inside or clipped alike: a new run begins only where the line does not
  // go on from the run end.
  if (runEndX != sx || runEndY != sy) BeginRun(_FPOINT(sx, sy, a.z));
  AddPoint(_FPOINT(ex, ey, b.z));
  // The run end is the clipped end in map units, so a line that leaves the window and re-enters
  // elsewhere fails the comparison and starts a new run.
  runEndX = ex;
  runEndY = ey;
  return 1;
}

void OrvPaintAux::BeginRun(const _FPOINT& map) {
  FlushPolylines();
  MapPoint(map, points[0]);
  pointCount = 1;
}

void OrvPaintAux::AddPoint(const _FPOINT& map) {
  _FPOINT d;
  MapPoint(map, d);
  if (pointCount > 0) {
    const _FPOINT& last = points[pointCount - 1];
    // Distinct map points can fall on the same device point; the repeat is dropped.
    if (last.x == d.x && last.y == d.y) return;
  }
  points[pointCount++] = d;
  if (pointCount >= kPointCapacity) {
    FlushPolylines();
    // The last point opens the emptied buffer again, so the line goes on without a gap.
    points[0] = d;
    pointCount = 1;
  }
}

void OrvPaintAux::FlushPolylines() {
  // A single point makes no line and is dropped.
  if (pointCount >= 2) {
    if (symbolFitMode != 0) {
      if (runCount > 0) {
        int start = 0;
        for (int i = 0; i < runCount; ++i) {
          device->FitSymbol(symbolRecord, points.get() + start, runCounts[i]);
          start += runCounts[i];
        }
      } else {
        device->FitSymbol(symbolRecord, points.get(), pointCount);
      }
    } else if (runCount > 0) {
      device->DrawPolylines(points.get(), runCounts.get(), runCount);
    } else {
      device->DrawPolyline(points.get(), pointCount);
    }
  }
  pointCount = 0;
  runCount = 0;
}

void OrvPaintAux::BeginPolygon() {
  state->ringStartMode = 2;
  polygonCount = 0;
}

void OrvPaintAux::MarkRingStart() { state->ringStartMode = 1; }

void OrvPaintAux::AddPolygonPoint(const _FPOINT& p, int flags) {
  uint8_t flag = static_cast<uint8_t>(flags & 2);
  if (state->ringStartMode != 0) {
    if (state->ringStartMode == 1) flag |= 1;
    state->ringStartMode = 0;
  } else if (device->GetExactFlag() == 0 && (flags & 1) == 0 &&
             std::fabs(p.x - state->lastPolygonPoint.x) < thinX && std::fabs(p.y - state->lastPolygonPoint.y) < thinY) {
    return;
  }
  if (polygonCount >= polygonCapacity) {
    // Capacity grows from 0 to 2000, then 6000. It is raised only after both buffers have grown,
    // so a failed second allocation leaves the old capacity in force.
    const int32_t capacity = polygonCapacity * 2 + 2000;
    auto* grownPoints = static_cast<_FPOINT*>(std::realloc(polygonPoints, sizeof(_FPOINT) * capacity));
    if (grownPoints == nullptr) return;
    polygonPoints = grownPoints;
    auto* grownFlags = static_cast<uint8_t*>(std::realloc(polygonFlags, capacity));
    if (grownFlags == nullptr) return;
    polygonFlags = grownFlags;
    polygonCapacity = capacity;
  }
  MapPoint(p, polygonPoints[polygonCount]);
  polygonFlags[polygonCount] = flag;
  ++polygonCount;
  state->lastPolygonPoint = p;
}

bool OrvPaintAux::ClipsPolygons() const {
  if (clipMode == 1) {
    const int kind = device->GetKind();
    return kind != 32000 && kind != 32001;
  }
  return clipMode > 1;
}

void OrvPaintAux::FlushPolygon() {
  // Cleared before the early returns, so an empty or fully clipped polygon does not keep the
  // previous label point.
  if (state->labelPointOn != 0) state->labelPoint.z = -1.0;
  if (polygonCount == 0) return;
  if (ClipsPolygons()) {
    QyArray<_FPOINT, const _FPOINT&> clipped;
    const int n = QyClipPolygonToRect(polygonPoints, polygonCount, deviceClipRect, clipped);
    if (n <= 0) return;
    // The clipped ring is one ring: its points carry no ring marks.
    std::copy_n(clipped.GetData(), n, polygonPoints);
    std::memset(polygonFlags, 0, static_cast<size_t>(n));
    polygonCount = n;
  }
  // Runs after clipping, so the label is sought in the clipped ring, and before the style checks,
  // so a polygon that is not drawn can still get one.
  if (state->labelPointOn != 0) FindLabelPoint();
  const PolBrush* style = state->fontRecord;
  if (state->drawOn == 0 || style == nullptr || style->Pattern == kHollowKind ||
      IsInScaleRange(style->ScaleDispControl) == 0) {
    return;
  }
  device->SetFont(style, state->fontValue);
  device->DrawPolygon(polygonPoints, polygonCount, polygonFlags);
}

void OrvPaintAux::FindLabelPoint() {
  _FPOINT& label = state->labelPoint;
  label.z = -1.0;
  QyDRect box{polygonPoints[0].x, polygonPoints[0].y, polygonPoints[0].x, polygonPoints[0].y};
  for (int i = 1; i < polygonCount; ++i) {
    box.x1 = std::min(box.x1, polygonPoints[i].x);
    box.y1 = std::min(box.y1, polygonPoints[i].y);
    box.x2 = std::max(box.x2, polygonPoints[i].x);
    box.y2 = std::max(box.y2, polygonPoints[i].y);
  }
  const QyDRect& clip = deviceClipRect;
  if (box.x2 < clip.x1 || box.x1 > clip.x2 || box.y2 < clip.y1 || box.y1 > clip.y2) return;
  box = QyDRect{std::max(box.x1, clip.x1), std::max(box.y1, clip.y1), std::min(box.x2, clip.x2),
                std::min(box.y2, clip.y2)};
  // The 0.01 keeps a box without width or height from causing a division by zero below.
  const double w = box.Width() + 0.01, h = box.Height() + 0.01;
  double s = 10;
  if (w < 1 || h < 1) {
    // The finder works on whole numbers, so a thin box is enlarged until its shorter side spans 10
    // units: a height of 0.49 becomes 0.5 and s is 20. When both sides exceed 1000, the shorter is
    // reduced to 1000.
    s = 10 / std::min(w, h);
  } else if (w > 1000 && h > 1000) {
    s = 1000 / std::min(w, h);
  }
  std::unique_ptr<tagPOINT[]> grid(new tagPOINT[static_cast<size_t>(polygonCount)]);
  for (int i = 0; i < polygonCount; ++i) {
    grid[i].x = QyRoundToLong((polygonPoints[i].x - box.x1) * s);
    grid[i].y = QyRoundToLong((polygonPoints[i].y - box.y1) * s);
  }
  _FPOINT found;
  if (labelFinder->LabelPoint(grid.get(), polygonFlags, polygonCount, &found, nullptr) == 0) return;
  label = _FPOINT(found.x / s + box.x1, found.y / s + box.y1, 1.0);
}

int OrvPaintAux::IsInScaleRange(const ScaleDispControl& range) const {
  return ScaleRangeHolds(range, scaleControl, scaleDenominator, scaleLower, scaleUpper);
}
