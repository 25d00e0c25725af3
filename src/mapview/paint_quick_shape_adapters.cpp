/*
 * Copies stored quick-shape and web-drawing elements into flat records that the renderer can draw
 * without knowing the element classes. A caller takes the element count, asks for each index in
 * turn and skips those that return 0. The kind in the record tells which of its fields were
 * filled; the others keep their defaults. Symbols and icons travel as ids or names and are
 * resolved in a second step, through the pattern source or the icon lookup.
 */
#include "mapview/paint_quick_shape_adapters.h"

#include "mapview/paint_zq_sketch.h"
#include "shapes/cj_shape.h"
#include "shapes/orv_qshape.h"

int PaintOrvQShape::GetElementCount() { return m_shape != nullptr ? m_shape->GetCount() : 0; }

int PaintOrvQShape::GetShownElement(int n, PaintQuickElement* out) {
  const QShapeElm* element = m_shape != nullptr ? m_shape->GetValidElement(n) : nullptr;
  // Missing and hidden elements both return 0 before out is touched.
  if (element == nullptr || element->Hide != 0) return 0;
  *out = PaintQuickElement();
  out->type = element->Type;
  out->fixed = element->Fix != 0;
  if (element->IsLineArea()) {
    // The cast relies on the IsLineArea test just made; each branch below pairs its test with its
    // cast in the same way, so the two must be changed together.
    const auto& v = static_cast<const QShapeV&>(*element);
    out->kind = PaintQuickElement::kLineArea;
    out->points = v.Points;
    out->lineType = v.LineType;
    out->width = v.Width;
    out->color = v.Color;
    out->arrow = v.Arrow;
    out->arrowFlag = v.ArrowFlag;
    out->fillType = v.FillType;
    out->fillColor = v.FillColor;
    out->alpha = v.Alpha;
  } else if (element->IsSymbol()) {
    const auto& s = static_cast<const QShapeS&>(*element);
    out->kind = PaintQuickElement::kSymbol;
    out->position = s.Position;
    out->size = s.Size;
    out->color = s.Color;
    out->open = s.Open;
  } else if (element->IsText()) {
    const auto& t = static_cast<const QShapeT&>(*element);
    out->kind = PaintQuickElement::kText;
    out->position = t.Position;
    out->height = t.Height;
    out->color = t.Color;
    out->colorBk = t.ColorBk;
    out->bkMode = t.BkMode;
    out->align = t.Align;
    out->text = t.Text;
  } else if (element->IsPattern()) {
    const auto& p = static_cast<const QShapePat&>(*element);
    out->kind = PaintQuickElement::kPattern;
    out->position = p.Position;
    out->renderId = p.RenderID;
    out->size = p.Size;
  } else {
    // An element of no known form is refused, though out has already been reset and given its
    // type, so its contents count only when 1 is returned.
    return 0;
  }
  return 1;
}

RenderParams* PaintOrvQShape::GetPatternSource() {
  return m_shape != nullptr ? m_shape->GetNamedRenderParams() : nullptr;
}

int PaintCJDrawing::GetStatus() { return m_drawing != nullptr ? m_drawing->GetStatus() : 0; }

int PaintCJDrawing::GetElementCount() { return m_drawing != nullptr ? m_drawing->GetElementCount() : 0; }

int PaintCJDrawing::GetLiveElement(int n, PaintWebElement* out) {
  const CJShape::CJElm* element = m_drawing != nullptr ? m_drawing->GetLiveElement(n) : nullptr;
  if (element == nullptr) return 0;
  *out = PaintWebElement();
  out->kind = element->Kind;
  // An element without usable bounds is not drawn. The kind is already set by then, so callers
  // must go by the return value.
  if (element->GetBounds(&out->bounds) <= 0) return 0;
  switch (element->Kind) {
    case CJShape::kPoint: {
      const auto& p = static_cast<const CJShape::CJPoint&>(*element);
      out->position = p.Position;
      out->icon = p.Href;
      out->scale = p.Scale;
      break;
    }
    case CJShape::kText: {
      const auto& t = static_cast<const CJShape::CJText&>(*element);
      out->position = t.Position;
      out->text = t.Name;
      out->scale = t.Scale;
      out->color = t.Color;
      out->bkColor = t.BkColor;
      out->textFlags = t.TFlag;
      break;
    }
    case CJShape::kLine: {
      const auto& l = static_cast<const CJShape::CJLine&>(*element);
      out->points = l.Points;
      out->lineType = l.LineStyle;
      out->width = l.Width;
      out->color = l.Color;
      break;
    }
    case CJShape::kPolygon: {
      const auto& p = static_cast<const CJShape::CJPolygon&>(*element);
      out->points = p.Points;
      out->lineType = p.LineStyle;
      out->width = p.Width;
      out->color = p.Color;
      out->fillType = p.FillStyle;
      out->fillColor = p.FillColor;
      break;
    }
    case CJShape::kCircle: {
      const auto& c = static_cast<const CJShape::CJCircle&>(*element);
      // A circle arrives as a list of points, like a polygon, so no radius is passed on.
      out->points = c.Points;
      out->lineType = c.LineStyle;
      out->width = c.Width;
      out->color = c.Color;
      out->fillType = c.FillStyle;
      out->fillColor = c.FillColor;
      break;
    }
    default:
      return 0;
  }
  return 1;
}

const PntPat* PaintCJDrawing::GetIconPattern(const std::u16string& icon) {
  if (icon.empty() || m_drawing == nullptr) return nullptr;
  auto known = m_iconPatterns.find(icon);
  // Patterns live in a std::map, whose entries do not move when others are added, so returned
  // pointers stay valid as long as this adapter.
  if (known != m_iconPatterns.end()) return &known->second;
  PackedDib* image = m_drawing->GetIconImage(icon);
  // A failed image is not remembered, so the next request for the icon asks the drawing again.
  if (image == nullptr) return nullptr;
  return &m_iconPatterns.emplace(icon, IconPicturePattern(image, 0xFFFFFFu)).first->second;
}
