/*
 * Copies a drawing object into the records the renderer paints from. CollectEShapeForPaint takes
 * the object-wide values first, then the layers, then the elements, and small converters turn each
 * pack into its paint counterpart. The element's dynamic type decides which fields of its record
 * are filled. Layer and element records are appended to what the output already holds, while crs
 * and params are overwritten.
 */
#include "shapes/eshape_paint_records.h"

#include "render/paint/paint_eshape.h"
#include "shapes/eshape_elements.h"
#include "shapes/orv_eshape.h"

namespace {

PaintEShapeLinePack LineOf(const _EShapeLinePack& in) {
  PaintEShapeLinePack out;
  out.type = in.type, out.arrowS = in.arrowS, out.arrowE = in.arrowE, out.width = in.width;
  out.arrowSS = in.arrowSS, out.arrowES = in.arrowES, out.col = in.col, out.fix = in.fix;
  return out;
}

PaintEShapeFillPack FillOf(const _EShapeFillPack& in) {
  PaintEShapeFillPack out;
  out.type = in.type, out.col = in.col, out.col2 = in.col2;
  return out;
}

PaintEShapeTextPack TextOf(const _EShapeTextPack& in) {
  PaintEShapeTextPack out;
  // Of the pack's sizes only the first is passed on.
  out.size = in.size[0], out.fix = in.fix, out.frame = in.frame, out.mask = in.mask, out.shadow = in.shadow;
  out.bylayer = in.bylayer, out.col = in.col, out.col2 = in.col2, out.font = in.font;
  return out;
}

PaintEShapePointPack PointOf(const _EShapePointPack& in) {
  PaintEShapePointPack out;
  out.size = in.size, out.angle = in.angle, out.symbol = in.symbol, out.bylayer = in.bylayer, out.fix = in.fix;
  return out;
}

// The key texts marked as labels, one a line.
std::u16string LabelOf(const OrvEShapeElm& element) {
  std::u16string label;
  for (const _EShapePair& key : element.GetKeys()) {
    // Tests one bit, so flags 2 and 3 both mark a label and flags 1 does not.
    if (!(key.flags & 2)) continue;
    if (!label.empty()) label += u'\n';
    label += key.value;
  }
  return label;
}

}  // namespace

int CollectEShapeForPaint(OrvBase* drawing, PaintEShapeData* out) {
  auto* shapes = dynamic_cast<OrvEShape*>(drawing);
  if (shapes == nullptr || out == nullptr) return 0;
  out->crs = shapes->GetBlock();
  out->params = shapes->FindRenderParams();
  for (int i = 0; i < shapes->GetLayerCount(); ++i) {
    const EShapeLayer* layer = shapes->GetLayer(i);
    // A null layer leaves no record, so a record's position may differ from the layer's index; the
    // copied id identifies it.
    if (layer == nullptr) continue;
    PaintEShapeLayer record;
    record.id = layer->id, record.shown = layer->IsVisible(), record.refScale = layer->refscale;
    record.line = LineOf(layer->line), record.fill = FillOf(layer->fill);
    record.text = TextOf(layer->text), record.point = PointOf(layer->point);
    out->layers.push_back(record);
  }
  // Elements are numbered from 1, unlike the layers. A null element still gets a default record,
  // which keeps element n at the nth record added by this call.
  for (int n = 1; n <= shapes->GetElementCount(); ++n) {
    PaintEShapeElement record;
    OrvEShapeElm* element = shapes->GetElement(n);
    if (element != nullptr) {
      record.type = element->Type;
      record.layer = element->Layer;
      record.hasBox = element->GetBounds(&record.box) ? 1 : 0;
      record.label = LabelOf(*element);
      // An element that matches none of the three casts keeps just the common fields: type, layer,
      // box and label.
      if (auto* curve = dynamic_cast<OrvEShapeCurveElm*>(element)) {
        record.points = curve->Points;
        record.line = LineOf(curve->LinePack), record.fill = FillOf(curve->FillPack);
      } else if (auto* text = dynamic_cast<OrvEShapeText*>(element)) {
        record.points = {text->Position};
        record.string = text->String, record.text = TextOf(text->TextPack), record.angle = text->Angle2;
      } else if (auto* point = dynamic_cast<OrvEShapePoint*>(element)) {
        record.points = {point->Position};
        record.point = PointOf(point->PointPack);
      }
    }
    out->elements.push_back(std::move(record));
  }
  return 1;
}
