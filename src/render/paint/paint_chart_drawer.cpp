// OrvPaint::ChartDrawer: the set-up of a chart symbol from its definition
// and the drawing of one chart box with its leader, arrow and frame.
#include "render/paint/paint_chart_drawer.h"

#include <algorithm>
#include <cmath>

#include "attrdb/orv_chart_def.h"
#include "attrdb/orv_value_text.h"
#include "foundation/qy_profile_values.h"
#include "geometry/qy_plane_geom.h"
#include "platform/plat_mfc_gdi.h"
#include "render/labels/text_block_layout.h"
#include "render/labels/text_box_geometry.h"
#include "render/labels/text_frame_clip.h"
#include "render/symbology/arc_arrow.h"
#include "render/symbology/text_frame_symbology.h"

namespace {

// While this is null, Configure ends with 0 and the drawer holds no chart, so its later calls draw
// nothing.
PaintChartMaker g_chartMaker = nullptr;

// Draw refuses a chart whose width or height reaches this many pixels.
constexpr int kMaxChartSide = 30000;
constexpr double kBoxGrowth = 1.05;


POINT Middle(const POINT& a, const POINT& b) { return POINT{(a.x + b.x) / 2, (a.y + b.y) / 2}; }

}  // namespace

PaintChartMaker SetPaintChartMaker(PaintChartMaker maker) {
  const PaintChartMaker previous = g_chartMaker;
  g_chartMaker = maker;
  return previous;
}

PaintChartMaker GetPaintChartMaker() { return g_chartMaker; }

uint32_t OrvDevRgbToCmyk(uint32_t rgb) { return OrvRgbToCmyk(rgb); }

// Also serves as Release, so a drawer can be configured anew after it. The frame is given a
// default symbology and told not to build a region, which keeps nothing of the previous chart's
// box.
void OrvPaint::ChartDrawer::Init() {
  chart_.reset();
  shape_ = PaintChartShape();
  dpi_ = 96.0;
  f1_ = f2_ = 1.0;
  sin_ = 0, cos_ = 1;
  clip_ = RECT{};
  clipOn_ = false;
  leader_.clear();
  frame_.ReleaseRegion();
  frame_.SetBuildRegion(0);
  frame_.SetSymbology(TextFrameSymbology());
}

// The shape is built in a local and stored only once the mode is known to be 1 or 2. For another
// mode the earlier shape and chart stay, though the resolution, factors, rotation and clip have
// already been replaced.
int OrvPaint::ChartDrawer::Configure(const OrvChartDef& def, double dpi, double f1, double f2, double rotationDeg,
                                     const RECT* clip) {
  dpi_ = dpi, f1_ = f1, f2_ = f2;
  clipOn_ = clip != nullptr;
  if (clip != nullptr) clip_ = *clip;
  const double radians = rotationDeg * M_PI / 180.0;
  sin_ = std::sin(radians), cos_ = std::cos(radians);
  // Pixels per millimetre of the definition.
  const double d = f1 / 25.4 * dpi;
  PaintChartShape s;
  s.mode = def.ChartType;
  s.count = static_cast<int>(def.FieldNames.size());
  s.penStyle = def.TextModeFlag == 0 ? PS_NULL : PS_SOLID;
  // The pixel width is cut, not rounded: 0.5 mm at 3.78 pixels per millimetre is 1.89 and becomes
  // 1.
  s.penWidth = static_cast<int>(def.TextSize * d);
  s.penWidthMm = def.TextSize * f1;
  s.penColor = static_cast<uint32_t>(def.TextValue);
  s.colors = def.Colors;
  for (const uint32_t colour : s.colors) s.colorsCmyk.push_back(OrvDevRgbToCmyk(colour));
  s.valueScale = def.LineScale * d;
  s.transformMode = def.InitValue;
  s.transformOffset = def.InitDouble;
  if (s.mode == 1) {
    s.pieMargin = QyGetProfileInt(u"PaintChart", u"Compat", 0);
    s.pieFixedSize = def.PieOption1;
    s.pieSortMode = def.PieOption2;
    s.pieStartAngle = def.PieAngle1;
    s.pieDepth = def.Size * d;
    s.pieTilt = def.PieAngle2;
    s.pieShade = def.Ratio;
    s.pieReferenceSize = def.PiePair1;
    s.pieReferenceValue = def.PiePair2;
    s.pieUnitFactor = d;
  } else if (s.mode == 2) {
    s.barHorizontal = def.BarOption1;
    s.barCylinder = def.BarOption3;
    s.barStacked = def.BarOption4;
    s.barWidth = def.BarDimension1 * d;
    s.barGap = def.BarDimension2 * d;
    // Bars take their depth divided by the root of two, so 10 pixels become about 7; the pie depth
    // above is used undivided.
    s.barDepth = def.Size * d / std::sqrt(2.0);
    s.barShade = def.Ratio;
  } else {
    return 0;
  }
  // Stored before the symbol is made, so Shape() shows the new shape even when the maker is
  // missing or answers null.
  shape_ = s;
  const PaintChartMaker maker = GetPaintChartMaker();
  chart_ = maker != nullptr ? maker(shape_) : nullptr;
  return chart_ != nullptr ? 1 : 0;
}

void OrvPaint::ChartDrawer::SetValue(int index, double value) {
  if (chart_ != nullptr) chart_->SetValue(index, value);
}

void OrvPaint::ChartDrawer::Release() { Init(); }

// The offset is turned by the view rotation with y pointing up, then y is negated for the device,
// where it points down. An offset of 25.4 mm to the right with a rotation of 90 degrees becomes 96
// pixels upwards at 96 dpi. Records in paper units ignore the factor f2.
POINT OrvPaint::ChartDrawer::OffsetPixels(const TextBoxRecord& box, int i) const {
  const double ox = box.dx[i], oy = box.dy[i];
  const double rx = ox * cos_ - oy * sin_, ry = ox * sin_ + oy * cos_;
  const double s = box.paperUnits ? 1.0 : f2_;
  return POINT{RoundHalfAway(rx / 25.4 * dpi_ * s), RoundHalfAway(-(ry / 25.4 * dpi_ * s))};
}

// The size comes from the chart's current values, so SetValue has to run for the feature before
// the box is placed. Alignment bits 1 and 2 centre or right-align the box across, 4 and 8 centre
// or raise it. A 40 by 20 chart at (100, 100) with alignment 5 gets left 80 and top 90; with 0 its
// top left corner stands on the point.
bool OrvPaint::ChartDrawer::PlaceBox(const TextBoxRecord& box, int x, int y, int alignment, RECT* rect) {
  if (chart_ == nullptr) return false;
  const POINT offset = box.HasOffset() ? OffsetPixels(box, 0) : POINT{0, 0};
  int w = 0, h = 0;
  chart_->GetSize(&w, &h);
  int left = x + offset.x, top = y + offset.y;
  if (alignment & 1) left -= w / 2;
  else if (alignment & 2) left -= w;
  if (alignment & 4) top -= h / 2;
  else if (alignment & 8) top -= h;
  *rect = RECT{left, top, left + w, top + h};
  return true;
}

// Gives the bare chart box, without the growth and margin that Draw adds for the frame. The
// rectangle is filled in even when the box is too small and the answer is 0.
int OrvPaint::ChartDrawer::BoxRect(RECT* out, int x, int y, const uint8_t* record, int alignment) {
  TextBoxRecord box;
  if (!TextBoxRecord::Read(record, &box) || !PlaceBox(box, x, y, alignment, out)) return 0;
  return out->right - out->left > 3 && out->bottom - out->top > 3 ? 1 : 0;
}

int OrvPaint::ChartDrawer::Draw(HDC dc, QyGdiGraphics* graphics, int x, int y, const uint8_t* record,
                                int alignment) {
  TextBoxRecord box;
  RECT r{};
  if (!TextBoxRecord::Read(record, &box) || !PlaceBox(box, x, y, alignment, &r)) return 0;
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 3 || h <= 3 || w >= kMaxChartSide || h >= kMaxChartSide) return 0;
  // The corners run bottom left, top left, top right, bottom right. Entries 0 and 2 are therefore
  // opposite each other, which the centre below depends on.
  POINT c[4] = {{r.left, r.top + h}, {r.left, r.top}, {r.left + w, r.top}, {r.left + w, r.top + h}};
  // One corner outside the clip rectangle drops the whole chart, leader included. The bare box is
  // tested, before growth and margin.
  if (clipOn_)
    for (const POINT& corner : c)
      if (QyOutcodePointInt(corner, clip_) != 0) return 0;
  // Grown by 5 % about the middle, then pushed out by the margin along the
  // box's own edges.
  ScaleBoxCorners(c, kBoxGrowth);
  if (box.margin > 0) GrowBoxCorners(c, box.margin * f1_ / 25.4 * dpi_);
  frame_.SetStyle(record);
  frame_.SetGdiGraphics(graphics);
  frame_.SetScale(f1_);
  leader_.clear();
  // The leader is worked out before the check for a device context, so its points can be read
  // without drawing. A box without an offset has no leader.
  if (box.HasOffset()) DrawLeader(dc, graphics, box, x, y, alignment, c);
  if (dc == nullptr) return 1;
  frame_.Draw(dc, BoxFrameCorners(c).data(), dpi_);
  const POINT centre = Middle(c[0], c[2]);
  chart_->Draw(dc, graphics, centre.x, centre.y, 5);
  return 1;
}

void OrvPaint::ChartDrawer::DrawLeader(HDC dc, QyGdiGraphics* graphics, const TextBoxRecord& box, int x, int y,
                                       int alignment, const POINT c[4]) {
  // With a null pen style nothing is added, and the list stays empty as Draw cleared it.
  if ((box.penStyle & 15) == PS_NULL) return;
  leader_.push_back(BoxLeaderStart(c, alignment));
  // Offset 0 placed the box itself, so the bends start at 1. A leaderCount of 3 gives four points:
  // the box edge, offsets 1 and 2, and the feature.
  for (int i = 1; i < box.leaderCount; ++i) {
    const POINT o = OffsetPixels(box, i);
    leader_.push_back(POINT{x + o.x, y + o.y});
  }
  // With the start at the box this makes at least two points, which the arrow's indices below
  // need.
  leader_.push_back(POINT{x, y});
  if (dc == nullptr) return;
  const double widthPixels = box.lineWidth / 25.4 * dpi_ * f1_;
  const int penWidth = std::max(1, RoundHalfAway(widthPixels));
  HPEN pen = CreatePen(static_cast<int>(box.penStyle & 15), penWidth, box.colour & 0xFFFFFFu);
  const HGDIOBJ previous = SelectObject(dc, pen);
  {
    // The box keeps the leader out: everything but its outline is drawable.
    const FrameClipExclusion keepOut(dc, nullptr, frame_, c, dpi_);
    Polyline(dc, leader_.data(), static_cast<int>(leader_.size()));
  }
  // The pen must be out of the device context before it can be deleted.
  SelectObject(dc, previous);
  DeleteObject(pen);
  if (box.decoration != 0 && box.decorationSize > 0) {
    ArcArrow arrow(box.decoration, box.colour, static_cast<double>(penWidth));
    arrow.SetGraphics(graphics);
    CDC cdc(dc);
    const size_t n = leader_.size();
    // The arrow follows the last segment towards the feature, or the first segment backwards
    // towards the box. On a leader of two points both cases use the same segment in opposite
    // directions.
    const POINT from = box.decorationAtAnchor ? leader_[n - 2] : leader_[1];
    const POINT to = box.decorationAtAnchor ? leader_[n - 1] : leader_[0];
    arrow.DrawOnDC(&cdc, box.decorationSize * dpi_ / 25.4 * f1_, from.x, from.y, to.x, to.y, 0, -widthPixels);
  }
}
