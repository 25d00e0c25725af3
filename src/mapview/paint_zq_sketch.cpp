/*
 * Flattens the elements of a project sketch into plain records and finds the patterns for their
 * icons. The renderer walks the indexes, skips those that return 0, and passes a point's icon text
 * back to get a pattern. That pattern comes from the project's sketch symbols or, failing that,
 * from an image held by the sketch. Image patterns are cached here per icon text, while symbols
 * are looked up on each request.
 */
#include "mapview/paint_zq_sketch.h"

#include <cstdlib>
#include <string>

#include "foundation/qy_char16.h"
#include "mapview/orv_track_zq_shape.h"
#include "project/orv_mgr.h"
#include "render/symbology/render_params.h"
#include "shapes/zq_shape.h"
#include "shapes/zq_shape_circle.h"

namespace {

// The style fields shared by circles and circle markers.
void TakeCircle(const ZQShape::ZQCircle& circle, PaintSketchElement* out) {
  out->position = circle.Center;
  out->radius = circle.Radial;
  out->width = circle.Width;
  out->color = circle.LineColor;
  out->fillColor = circle.FillColor;
  out->dash = circle.DashType;
}

}  // namespace

int PaintZQSketch::GetStatus() { return m_sketch != nullptr ? m_sketch->GetStatus() : 0; }

int PaintZQSketch::GetElementCount() { return m_sketch != nullptr ? m_sketch->GetCount() : 0; }

int PaintZQSketch::GetLiveElement(int n, PaintSketchElement* out) {
  ZQShape::ZQElm* element = m_sketch != nullptr ? m_sketch->GetLiveElement(n) : nullptr;
  if (element == nullptr) return 0;
  *out = PaintSketchElement();
  out->kind = element->Kind;
  out->hideState = element->HideState;
  out->displayFlags = element->DisplayFlags;
  out->name = element->Name;
  // Elements without usable bounds are refused after the common fields are set, so out is
  // meaningful only when 1 is returned.
  if (element->GetBounds(&out->bounds) <= 0) return 0;
  switch (element->Kind) {
    case ZQShape::kPoint: {
      const auto& point = static_cast<const ZQShape::ZQPoint&>(*element);
      out->position = point.Position;
      out->icon = point.Url;
      out->iconScale = point.Factor;
      out->textFactor = point.TextFactor;
      out->textColor = point.TextColor;
      out->html = point.Label;
      break;
    }
    case ZQShape::kLine: {
      const auto& line = static_cast<const ZQShape::ZQLine&>(*element);
      // A simple line becomes a list with one part, as a polygon's ring does below, so the
      // renderer can handle these and multi-part lines through the same field.
      out->parts.push_back(line.Points);
      out->width = line.Width;
      out->color = line.Color;
      out->dash = line.DashType;
      break;
    }
    case ZQShape::kMultiLine: {
      const auto& line = static_cast<const ZQShape::ZQMLine&>(*element);
      out->parts = line.Parts;
      out->width = line.WidthF;
      out->color = line.ColorF;
      out->backWidth = line.WidthB;
      out->backColor = line.ColorB;
      out->dash = line.DashType;
      break;
    }
    case ZQShape::kPolygon: {
      const auto& polygon = static_cast<const ZQShape::ZQPolygon&>(*element);
      out->parts.push_back(polygon.Ring);
      out->width = polygon.Width;
      out->color = polygon.LineColor;
      out->fillColor = polygon.FillColor;
      out->dash = polygon.DashType;
      break;
    }
    case ZQShape::kCircle:
    case ZQShape::kCircleMarker:
      TakeCircle(static_cast<const ZQShape::ZQCircle&>(*element), out);
      break;
    default:
      return 0;
  }
  return 1;
}

// The radius in metres is first turned into a point on the rim, because the circle is then built
// from two positions, centre and rim, and not from a length.
int PaintZQSketch::MakeCirclePoints(const _FPOINT& centre, double metres, int count, std::vector<_FPOINT>* out) {
  const _FPOINT rim = ZQGeodesicDestination(centre, 0, metres);
  return ZQShapeCirclePointsFromRim(centre, rim, out, count, 0);
}

const PntPat* PaintZQSketch::GetIconPattern(const std::u16string& icon) {
  RenderParams* symbols = m_project != nullptr ? m_project->FindRenderParamsInFolders(kSketchSymbols) : nullptr;
  // Icon text can be a symbol number: "12" looks for symbol 12 first and tries an image only if
  // there is none. Codes of 0 or less go straight to the image.
  const int code = qy_text::ToInt(icon.c_str());
  if (symbols != nullptr && code > 0)
    if (const PntPat* pattern = symbols->FindPntPat(code, 1, nullptr)) return pattern;
  if (icon.empty() || m_sketch == nullptr) return nullptr;
  auto known = m_iconPatterns.find(icon);
  if (known != m_iconPatterns.end()) return &known->second;
  // White is the transparent colour unless GetIconImage puts another in its place.
  uint32_t transparent = 0xffffffu;
  PackedDib* image = m_sketch->GetIconImage(icon, &transparent);
  if (image == nullptr) return nullptr;
  return &m_iconPatterns.emplace(icon, IconPicturePattern(image, transparent)).first->second;
}

// The image must not be null; both callers test it first. The pattern points at the image's own
// memory, so the image has to live as long as the pattern is used.
PntPat IconPicturePattern(PackedDib* image, uint32_t transparent) {
  PntPat pattern{};
  pattern.tpMode = 1;
  pattern.ColorTP = transparent & 0xffffffu;
  pattern.Spot.x = image->biWidth / 2.0;
  // A DIB stored top-down has a negative height, hence the absolute value. An image 33 wide and
  // -20 high gets its spot at 16.5, 10.
  pattern.Spot.y = std::abs(image->biHeight) / 2.0;
  pattern.Factor = 1.0f;
  pattern.Alpha = 255;
  // Size is header, four bytes per palette colour, then row stride times rows. For 24 bits, 10 by
  // 10 and no palette, a row of 30 bytes is padded to 32, giving 320 bytes after the header.
  pattern.PatternSize = static_cast<uint32_t>(kDibHeaderSize + 4 * image->biClrUsed +
                                              QyDibStride(static_cast<uint64_t>(image->biBitCount) * image->biWidth) *
                                                  static_cast<uint32_t>(std::abs(image->biHeight)));
  pattern.PatternData = reinterpret_cast<uint8_t*>(image);
  return pattern;
}
