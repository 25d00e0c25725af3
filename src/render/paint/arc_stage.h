// What the passes of one arc stage share (private to the renderer): the
// bound layer's arc display record, table and palettes, the pen resolver and
// its pen array, and the test that picks the arcs a pass draws. DrawArcs
// makes one per call and hands it to each pass in turn.
#pragma once
#include <cstdint>
#include <vector>

#include "geometry/qy_plane_geom.h"
#include "layers/orv_layer.h"
#include "render/paint/arc_pen_resolver.h"
#include "render/paint/orv_paint.h"

class OrvDb;
class RenderParams;
class QyGdiLib;

struct ArcStageContext {
  ArcStageContext(OrvPaint& paint, OrvLayer* layer, LayerDisp* disp, int side);

  OrvPaint& paint;
  OrvLayer* layer;
  LayerDisp* disp;
  int side;
  int count;                     // arcs of the layer
  int aaoptLine;                 // the layer's "@AAOPTkLine" (other layers only)
  RenderParams* palette;         // the arc kind's render parameters, or null
  OrvDb* table;                  // the arc table, or null
  ArcPenResolver resolver;
  _ArcPenStack stack;
  int resolveFlags;              // 2 at the wide-area geometry stage
  QyGdiLib* lib;
  bool lineDrawEnabled;          // GDI+ line drawing is on
  uint32_t whiteOutColor;        // the background brush's colour
  // Where the verdicts of the pens resolved here go for the label walk
  // (OrvPaint::ArcPenNotes), or null.
  std::vector<uint8_t>* penNotes = nullptr;

  // The pens of arc j into the stack; their count.
  int ResolvePens(int j, const OrvArcRecord* arc) {
    resolver.arcNumber = j;
    resolver.arc = arc;
    const int count = paint.ResolveArcPens(stack.Data(), resolver, resolveFlags);
    if (penNotes != nullptr && j > 0 && static_cast<size_t>(j) < penNotes->size())
      (*penNotes)[static_cast<size_t>(j)] = count >= 1 && paint.IsInScaleRange(stack.At(0)->ScaleDispControl) ? 1 : 2;
    return count;
  }
  // Arc j when a pass draws it: valid, not hidden (flag bit 1), with points
  // (and at least one with needPoints), inside the view window and through
  // the value filter. Inline: every pass asks it of every arc.
  const OrvArcRecord* VisibleArc(int j, bool needPoints) {
    const OrvArcRecord* a = layer->GetArc(j, 0);
    if (a == nullptr || a->Valid != 1 || (a->Flag & 0x2) || (needPoints && a->PointCount < 1) || a->AP == nullptr)
      return nullptr;
    const QyDRect bounds(a->Bounds[0], a->Bounds[1], a->Bounds[2], a->Bounds[3]);
    if (QyRectOutside(bounds, paint.viewWindow) || !paint.PassesValueFilter(paint.layerDisp, table, j)) return nullptr;
    return a;
  }
  // Every 1024th arc polls the abort check; 1 when the pass is to stop.
  int AbortAt(int j) { return (j & 1023) == 1 && paint.CheckAbort(); }
};

// Pass 1 of the arc stage: the lines, then the fills of double lines. 0 when
// the pass was aborted.
int DrawArcLinesPass(ArcStageContext& context);
// Pass 2: the marks of the inner vertices.
void DrawArcVertexMarksPass(ArcStageContext& context);
// Pass 4: the discs at the arcs' label points.
void DrawArcCentreMarksPass(ArcStageContext& context);
