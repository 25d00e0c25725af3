// The sketch tool's rubber bands: composed on the overlay over the view's
// snapshot, or drawn by XOR where no overlay exists; and the preview of a
// new element while its menu dialog is open.
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/orv_sys_env.h"
#include "layers/orv_layer.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/orv_track_zq_shape.h"
#include "mapview/sketch_label_metrics.h"
#include "mapview/track_overlay.h"
#include "project/orv_mgr.h"
#include "render/symbology/point_patterns.h"
#include "render/symbology/render_params.h"
#include "shapes/zq_shape_circle.h"

namespace {

// Colours of the bands (alpha, red, green, blue).
constexpr ARGB kMarkerFill = TrackArgb(64, 64, 64, 225);
constexpr ARGB kBandPen = TrackArgb(220, 64, 64, 225);
constexpr ARGB kBandFill = TrackArgb(128, 64, 64, 225);
constexpr ARGB kCircleFill = TrackArgb(128, 32, 128, 240);
constexpr ARGB kCirclePen = TrackArgb(220, 32, 128, 240);
constexpr ARGB kMoveFramePen = TrackArgb(220, 0, 0, 255);
constexpr int kMarkerRadius = 10;
constexpr int kCirclePreviewSegments = 90;
// The XOR bands without an overlay.
constexpr COLORREF kXorBandColor = 0xFFBF23;
constexpr COLORREF kXorMarkColor = 0x0F7FFF;
constexpr int kXorMarkRadius = 13;

// Expects a DC that is already in XOR mode. The old pen goes back before the delete, because GDI
// does not delete a pen that is still selected.
void XorCircle(HDC dc, int x, int y, int radius) {
  HPEN pen = CreatePen(PS_SOLID, 3, kXorMarkColor);
  HGDIOBJ old = SelectObject(dc, pen);
  Ellipse(dc, x - radius, y - radius, x + radius, y + radius);
  SelectObject(dc, old);
  DeleteObject(pen);
}

void XorHatchedPolygon(HDC dc, const std::vector<POINT>& ring, COLORREF color) {
  // Fewer than three entries enclose nothing. A band with one collected point still passes: the
  // cursor, the point and the repeated cursor make three.
  if (ring.size() < 3) return;
  HBRUSH brush = CreateHatchBrush(HS_DIAGCROSS, color);
  HGDIOBJ old = SelectObject(dc, brush);
  Polygon(dc, ring.data(), static_cast<int>(ring.size()));
  SelectObject(dc, old);
  DeleteObject(brush);
}

}  // namespace

// Points the view cannot convert are left out, so the result can be shorter than the input and its
// indexes need not match. Without a view it is empty.
std::vector<POINT> OrvTrackZQShape::ToClient(const std::vector<_FPOINT>& points) const {
  std::vector<POINT> out;
  out.reserve(points.size());
  for (const _FPOINT& p : points) {
    POINT c{};
    if (view != nullptr && view->DataToClient(p, &c)) out.push_back(c);
  }
  return out;
}

std::vector<POINT> OrvTrackZQShape::CollectedBand(const POINT& cursorPixel) const {
  // From the cursor (while still collecting) back through the points, the last first.
  std::vector<POINT> band;
  // State 0 means points are still being collected, so the cursor is the loose end. With points A,
  // B, C and cursor P the band is P, C, B, A; in another state it is C, B, A.
  if (state == 0) band.push_back(cursorPixel);
  std::vector<POINT> pixels = ToClient(points_);
  band.insert(band.end(), pixels.rbegin(), pixels.rend());
  return band;
}

// The first corner is repeated at the end so that a polyline closes the frame. The shift is added
// after the conversion, in pixels, so the frame keeps its size while it follows the cursor.
std::vector<POINT> OrvTrackZQShape::SelectedFrame(MapCtrlView* v, int dx, int dy) {
  QyDRect frame;
  if (selected_ <= 0 || !GetElementExtent(v, GetSketch(), selected_, &frame)) return {};
  std::vector<POINT> corners = ToClient({{frame.x1, frame.y1}, {frame.x1, frame.y2}, {frame.x2, frame.y2},
                                         {frame.x2, frame.y1}, {frame.x1, frame.y1}});
  for (POINT& p : corners) p.x += dx, p.y += dy;
  return corners;
}

// With an overlay, an erase restores the view, and an erase for redraw leaves the overlay alone,
// as the next draw presents a newly composed picture. Without one, drawing and kSketchBandErase
// run the same XOR code, so mode, state, collected points, selection and cursor point must be the
// same in both calls, or traces of the band remain.
void OrvTrackZQShape::DrawRubberBand(MapCtrlView* v, const _FPOINT& point, int erase) {
  if (v == nullptr || v->GetHost() == nullptr || v->GetHost()->GetClientDC() == nullptr) return;
  OrvMgr* project = GetProject();
  const bool crossHair = project != nullptr && project->SysEnv().CrossHair2 != 0;
  TrackXorDC xorDc(v, 5, kXorBandColor);
  if (crossHair && erase == kSketchBandDraw) DrawCrossHair(xorDc.Dc(), point);
  const bool framed = (mode_ == kSketchModeAttributes || mode_ == kSketchModeDelete) && selected_ > 0 && state == 1;
  if (HasOverlay()) {
    if (erase == kSketchBandErase) {
      overlay_->Restore();
    } else if (erase == kSketchBandDraw) {
      overlay_->Begin();
      DrawBandOverlay(v, point);
      overlay_->Present();
      // The frame is drawn straight on the view, so it has to follow Present, which would
      // otherwise paint over it.
      if (framed) xorDc.DrawPolyline(SelectedFrame(v, 0, 0));
    }
  } else if (erase != kSketchBandEraseForRedraw) {
    // Drawn again, an XOR band goes away.
    DrawBandXor(v, point);
    if (framed) xorDc.DrawPolyline(SelectedFrame(v, 0, 0));
  }
  if (crossHair && erase != kSketchBandDraw) DrawCrossHair(xorDc.Dc(), point);
}

void OrvTrackZQShape::DrawBandOverlay(MapCtrlView* v, const _FPOINT& cursorAt) {
  GpGraphics* g = overlay_->Graphics();
  POINT c{};
  if (!v->DataToClient(cursorAt, &c)) return;
  auto marker = [&](float outline) {
    TrackFillCircle(g, kMarkerFill, c.x, c.y, kMarkerRadius);
    TrackOutlineCircle(g, kBandPen, outline, c.x, c.y, kMarkerRadius);
  };
  switch (mode_) {
    case kSketchModePoint: marker(3); break;
    case kSketchModeLine:
    case kSketchModeFreeHand: {
      // Earlier strokes lie in the template's parts and the current one in points_. The parts are
      // drawn first, so they stay visible when the current stroke is still empty and the case ends
      // early.
      if (mode_ == kSketchModeFreeHand)
        for (const auto& part : mlineTemplate_.Parts) TrackPolyline(g, kBandPen, 2, ToClient(part));
      if (points_.empty()) {
        if (state == 0) marker(2);
        break;
      }
      std::vector<POINT> line = CollectedBand(c);
      TrackPolyline(g, kBandPen, 2, line);
      TrackFillCircle(g, kBandFill, c.x, c.y, kMarkerRadius);
      TrackOutlineCircle(g, kBandPen, 2, c.x, c.y, kMarkerRadius);
      break;
    }
    case kSketchModePolygon: {
      if (points_.empty()) {
        if (state == 0) marker(2);
        break;
      }
      std::vector<POINT> ring = CollectedBand(c);
      ring.push_back(ring.front());
      TrackFillPolygon(g, kBandFill, ring);
      TrackFillCircle(g, kBandFill, c.x, c.y, kMarkerRadius);
      TrackPolyline(g, kBandPen, 3, ring);
      TrackOutlineCircle(g, kBandPen, 3, c.x, c.y, kMarkerRadius);
      break;
    }
    case kSketchModeCircle: {
      if (state != 1) {
        marker(3);
        break;
      }
      OrvLayer* layer = GetCurrentLayer();
      // Decides how the circle is computed: flag 0 for a layer in degrees, the plane flag
      // otherwise, also when there is no current layer.
      const bool degrees = layer != nullptr && layer->IsDegrees();
      std::vector<_FPOINT> ring;
      ZQShapeCirclePointsFromRim(anchor_, cursorAt, &ring, kCirclePreviewSegments, degrees ? 0 : kZQCirclePlane);
      const std::vector<POINT> pixels = ToClient(ring);
      TrackFillPolygon(g, kCircleFill, pixels);
      TrackPolyline(g, kCirclePen, 3, pixels);
      sizeAllCursor_ = true;
      break;
    }
    case kSketchModeMove: {
      if (selected_ <= 0 || state != 1) break;
      POINT a{};
      if (!v->DataToClient(anchor_, &a)) break;
      // The drag is measured in client pixels: anchor (100, 80) and cursor (130, 70) shift the
      // drawn copy by 30 and -10.
      const int dx = c.x - a.x, dy = c.y - a.y;
      if (ZQShape* sketch = GetSketch())
        if (ZQShape::ZQElm* element = sketch->GetLiveElement(selected_)) DrawElementShifted(*element, dx, dy);
      // While the cursor is still on the anchor pixel the copy lies exactly on the element, so a
      // frame marks what was picked. It goes with the first pixel of movement.
      if (std::abs(dx) + std::abs(dy) == 0) TrackPolyline(g, kMoveFramePen, 2, SelectedFrame(v, 0, 0));
      break;
    }
    default: break;
  }
}

// Draws a displaced copy for the move band; the stored element is not changed. A point appears
// without its label, and a kind without a case here draws nothing.
void OrvTrackZQShape::DrawElementShifted(const ZQShape::ZQElm& element, int dx, int dy) {
  GpGraphics* g = overlay_->Graphics();
  auto shifted = [&](const std::vector<_FPOINT>& points) {
    std::vector<POINT> pixels = ToClient(points);
    for (POINT& p : pixels) p.x += dx, p.y += dy;
    return pixels;
  };
  switch (element.Kind) {
    case ZQShape::kPoint: {
      const auto& point = static_cast<const ZQShape::ZQPoint&>(element);
      POINT c{};
      if (!view->DataToClient(point.Position, &c)) break;
      c.x += dx, c.y += dy;
      RenderParams* symbols = SymbolSet();
      // Url is read as a decimal symbol code. The text "12" gives 12, while empty or non-numeric
      // text gives 0 and ends in the plain circle below, as does a code the symbol set does not
      // have.
      const int code = std::atoi(std::string(point.Url.begin(), point.Url.end()).c_str());
      const PntPat* pattern = symbols != nullptr && code > 0 ? symbols->FindPntPat(code, 1, nullptr) : nullptr;
      if (pattern != nullptr) {
        DrawPntPatPlain(overlay_->WorkDc(), pattern, c.x, c.y, point.Factor, view->GetDpi(), 0, 1.0);
      } else {
        // Half the scaled icon side is the radius, so the circle is as wide as the icon would be:
        // with Factor 2 the radius is kSketchIconPixels itself.
        TrackFillCircle(g, kMarkerFill, c.x, c.y, static_cast<int>(kSketchIconPixels * point.Factor / 2));
      }
      break;
    }
    case ZQShape::kLine: {
      const auto& line = static_cast<const ZQShape::ZQLine&>(element);
      TrackPolyline(g, TrackElementArgb(line.Color), static_cast<float>(line.Width), shifted(line.Points));
      break;
    }
    case ZQShape::kMultiLine: {
      const auto& line = static_cast<const ZQShape::ZQMLine&>(element);
      for (const auto& part : line.Parts)
        TrackPolyline(g, TrackElementArgb(line.ColorF), static_cast<float>(line.WidthF), shifted(part));
      break;
    }
    case ZQShape::kPolygon: {
      const auto& polygon = static_cast<const ZQShape::ZQPolygon&>(element);
      const std::vector<POINT> ring = shifted(polygon.Ring);
      TrackFillPolygon(g, TrackElementArgb(polygon.FillColor), ring);
      TrackPolyline(g, TrackElementArgb(polygon.LineColor), static_cast<float>(polygon.Width), ring);
      break;
    }
    default: break;
  }
}

// Nothing may be drawn twice in one pass, since the second drawing cancels the first. Free-hand
// mode has no band here, and a move shows only the shifted frame instead of a copy of the element.
void OrvTrackZQShape::DrawBandXor(MapCtrlView* v, const _FPOINT& cursorAt) {
  TrackXorDC xorDc(v, 5, kXorBandColor);
  HDC dc = xorDc.Dc();
  POINT c{};
  if (dc == nullptr || !v->DataToClient(cursorAt, &c)) return;
  switch (mode_) {
    case kSketchModePoint: XorCircle(dc, c.x, c.y, kXorMarkRadius); break;
    case kSketchModeLine:
    case kSketchModePolygon: {
      if (points_.empty()) {
        if (state == 0) XorCircle(dc, c.x, c.y, kMarkerRadius);
        break;
      }
      std::vector<POINT> line = CollectedBand(c);
      if (mode_ == kSketchModeLine) {
        xorDc.DrawPolyline(line);
      } else {
        line.push_back(line.front());
        XorHatchedPolygon(dc, line, kXorMarkColor);
      }
      break;
    }
    case kSketchModeCircle: {
      if (state != 1) {
        XorCircle(dc, c.x, c.y, kXorMarkRadius);
        break;
      }
      OrvLayer* layer = GetCurrentLayer();
      std::vector<_FPOINT> ring;
      ZQShapeCirclePointsFromRim(anchor_, cursorAt, &ring, kCirclePreviewSegments,
                                 layer != nullptr && layer->IsDegrees() ? 0 : kZQCirclePlane);
      XorHatchedPolygon(dc, ToClient(ring), 0x0F7FBF);
      break;
    }
    case kSketchModeMove: {
      if (selected_ <= 0 || state != 1) break;
      POINT a{};
      if (!v->DataToClient(anchor_, &a)) break;
      xorDc.DrawPolyline(SelectedFrame(v, c.x - a.x, c.y - a.y));
      break;
    }
    default: break;
  }
}

// Shows the element in its own colours and width instead of the band colours. Only lines and
// polygons are composed; another kind presents the overlay without any element on it. Without an
// overlay the XOR band has to do.
void OrvTrackZQShape::PreviewElement(const ZQShape::ZQElm& element) {
  if (!HasOverlay()) {
    DrawBandIfHidden();
    return;
  }
  overlay_->Begin();
  GpGraphics* g = overlay_->Graphics();
  if (element.Kind == ZQShape::kLine) {
    const auto& line = static_cast<const ZQShape::ZQLine&>(element);
    TrackPolyline(g, TrackElementArgb(line.Color), static_cast<float>(line.Width), ToClient(line.Points));
  } else if (element.Kind == ZQShape::kPolygon) {
    const auto& polygon = static_cast<const ZQShape::ZQPolygon&>(element);
    std::vector<POINT> ring = ToClient(polygon.Ring);
    // The ring is closed only if its end pixels differ, so one that already repeats its first
    // vertex gets no extra entry. The test for empty comes first because front and back need an
    // element.
    if (!ring.empty() && (ring.front().x != ring.back().x || ring.front().y != ring.back().y)) ring.push_back(ring.front());
    TrackFillPolygon(g, TrackElementArgb(polygon.FillColor), ring);
    TrackPolyline(g, TrackElementArgb(polygon.LineColor), static_cast<float>(polygon.Width), ring);
  }
  overlay_->Present();
}
