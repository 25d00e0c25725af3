// OrvDrawStr: labels that stand in a text box. The text moves from the anchor
// by the box's first offset; its block, grown by 5 % and the box margin, gets
// the frame of the box record, and a leader runs from the block's aligned
// point through the further offsets back to the anchor, kept out of the
// frame, stopped short by the gap and ended by a decoration when the record
// asks for one.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "core/orv_le.h"
#include "foundation/qy_color.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "platform/plat_gdiplus.h"
#include "platform/plat_mfc_gdi.h"
#include "render/labels/orv_draw_str.h"
#include "render/labels/text_block_layout.h"
#include "render/labels/text_frame_clip.h"
#include "render/symbology/arc_arrow.h"
#include "render/symbology/point_patterns.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_records.h"

namespace {

constexpr double kBoxGrowth = 1.05;


double Pixels(double millimetres, double dpi) { return millimetres / 25.4 * dpi; }

// The point `back` pixels from `end` toward `from`; `end` itself when the
// segment is not longer than that.
POINT PullBack(const POINT& from, const POINT& end, double back) {
  const double dx = from.x - end.x, dy = from.y - end.y, length = std::hypot(dx, dy);
  if (length <= back) return from;
  return POINT{RoundHalfAway(end.x + dx * back / length), RoundHalfAway(end.y + dy * back / length)};
}

// The leader polyline through GDI+ with a pen of the box colour.
void DrawLeaderGdiPlus(QyGdiGraphics* graphics, const TextBoxRecord& box, int width, const std::vector<POINT>& v) {
  GpPen* pen = nullptr;
  if (GdipCreatePen1(QyColorToArgb(box.colour & 0xFFFFFFu, 0), static_cast<REAL>(width), UnitPixel, &pen) != Ok)
    return;
  const int style = static_cast<int>(box.penStyle & 15);
  if (style >= PS_DASH && style <= PS_DASHDOTDOT) GdipSetPenDashStyle(pen, style);
  GpPen* previous = graphics->SwapPen(pen);
  graphics->DrawLinesCurrent(v.data(), static_cast<int>(v.size()));
  graphics->SwapPen(previous);
  GdipDeletePen(pen);
}

}  // namespace

void OrvDrawStr::DrawLeaderEndSymbol(HDC dc, RenderParams* params, const TextBoxRecord& box, POINT from, POINT end,
                                     double back, double k) {
  // The arrow of the rendering parameters under the box's decoration code,
  // when it is a vector point symbol.
  PntPat* found[1] = {};
  if (params->CollectArcArrows(box.decoration, found, 1, nullptr) < 1 || found[0] == nullptr) return;
  if ((GetPntPatKind(found[0]) & 3) != 2) return;
  // Its own rotation cleared: it turns to the segment alone.
  PntPat pattern = *found[0];
  constexpr size_t kRotationAt = 40;
  std::vector<uint8_t> block(pattern.PatternData, pattern.PatternData + pattern.PatternSize);
  if (block.size() >= kRotationAt + 4) orv_le::PutF32(block.data() + kRotationAt, 0.0f);
  pattern.PatternData = block.data();
  const POINT at = PullBack(from, end, back);
  const double angle = std::atan2(static_cast<double>(from.y - end.y), static_cast<double>(end.x - from.x));
  const bool ownColour = settings_.arcArrowOrgColor != 0 || (box.colour >> 24) != 0;
  ArcPen pen{};
  PolBrush brush{};
  pen.Color = box.colour;
  pen.Width = static_cast<float>(box.lineWidth * k);
  brush.Color = box.colour;
  DrawVectorSymbol(graphics_, dc, &pattern, at.x, at.y, box.decorationSize * k, angle, ownColour ? nullptr : &pen,
                   ownColour ? nullptr : &brush, static_cast<int>(dpi_), 0, 0, 1.0);
}

POINT OrvDrawStr::BoxOffsetPixels(const TextBoxRecord& box, int i, const LabelArgs& label) const {
  const double a = label.mapAngle * M_PI / 180.0;
  const double ox = box.dx[static_cast<size_t>(i)], oy = box.dy[static_cast<size_t>(i)];
  const double rx = ox * std::cos(a) - oy * std::sin(a), ry = ox * std::sin(a) + oy * std::cos(a);
  const double s = box.paperUnits ? 1.0 : label.scale;
  return POINT{RoundHalfAway(Pixels(rx, dpi_) * s), -RoundHalfAway(Pixels(ry, dpi_) * s)};
}

int OrvDrawStr::DrawBoxLabel(HDC dc, const LabelArgs& label, const TextBoxRecord& box, POINT c[4],
                             POINT textPoint) {
  QyGdiLib* lib = QyGdiLib::Instance();
  frame_.SetStyleWithParams(label.textBox, label.renderParams);
  frame_.SetGdiGraphics(lib->PolygonFillEnabled() != 0 || lib->LineDrawEnabled() != 0 ? graphics_ : nullptr);
  frame_.SetScale(label.lineScale);
  ScaleBoxCorners(c, kBoxGrowth);
  const double unit = box.paperUnits ? 1.0 : label.scale;
  if (pass == 2 || !box.DrawsLeader()) {
    if (box.margin != 0) GrowBoxCorners(c, Pixels(box.margin * unit, dpi_));
  } else if (dc != nullptr) {
    const double k = settings_.textBoxLineWidthScaleMode == 1 ? label.lineScale : unit;
    const double widthPixels = Pixels(box.lineWidth, dpi_) * k;
    const int width = std::max(1, RoundHalfAway(widthPixels));
    const LOGBRUSH brush{BS_SOLID, box.colour & 0xFFFFFFu, 0};
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT | (box.penStyle & 15), static_cast<DWORD>(width), &brush,
                            0, nullptr);
    const HGDIOBJ previousPen = SelectObject(dc, pen);
    if (box.margin != 0) GrowBoxCorners(c, Pixels(box.margin * label.lineScale, dpi_));
    std::vector<POINT> v{BoxLeaderStart(c, label.align & 15)};
    for (int i = 1; i < box.leaderCount; ++i) {
      const POINT o = BoxOffsetPixels(box, i, label);
      v.push_back(POINT{label.anchor.x + o.x, label.anchor.y + o.y});
    }
    const int gap = static_cast<int>(Pixels(box.gap, dpi_) * k);
    v.push_back(gap >= 1 ? PullBack(v.back(), label.anchor, gap) : label.anchor);
    {
      std::optional<FrameClipExclusion> keepOut;
      if (settings_.clipLine != 0) keepOut.emplace(dc, graphics_, frame_, c, dpi_);
      if (box.decoration != 0 && box.decorationSize > 0) {
        // The decorated end, pulled back so that the line does not poke out
        // of the symbol.
        const size_t n = v.size();
        const size_t end = box.decorationAtAnchor ? n - 1 : 0, other = box.decorationAtAnchor ? n - 2 : 1;
        const double back = 1.5 * widthPixels;
        if (std::hypot(v[end].x - v[other].x, v[end].y - v[other].y) > 1) v[end] = PullBack(v[other], v[end], back);
        if (IsValidArrowStyle(box.decoration)) {
          ArcArrow arrow(box.decoration, box.colour, widthPixels);
          arrow.SetGraphics(graphics_);
          CDC cdc(dc);
          arrow.DrawOnDC(&cdc, Pixels(box.decorationSize, dpi_) * k, v[other].x, v[other].y, v[end].x, v[end].y, 0,
                         -back);
        } else if (label.renderParams != nullptr) {
          DrawLeaderEndSymbol(dc, label.renderParams, box, v[other], v[end], back, k);
        }
      }
      if (graphics_ != nullptr && lib->LineDrawEnabled() != 0)
        DrawLeaderGdiPlus(graphics_, box, width, v);
      else
        Polyline(dc, v.data(), static_cast<int>(v.size()));
    }
    SelectObject(dc, previousPen);
    DeleteObject(pen);
  }
  if (pass == 1) return 1;
  if (dc == nullptr) return 0;
  frame_.Draw(dc, BoxFrameCorners(c).data(), dpi_);
  LabelArgs drawn = label;
  drawn.anchor = textPoint;
  return LayOutAndDrawBlock(dc, drawn, 1, nullptr, false);
}
