// A drawing object for the tests of a project's drawing elements: the
// project gains "EShape" rendering parameters (pen and brush class 5) and an
// empty drawing object in its current layer's system with drawing layer 1,
// which the caller fills and hands to the project.
#pragma once
#include "project/orv_mgr.h"
#include "layers/orv_layer.h"
#include "render/symbology/render_params.h"
#include "shapes/orv_eshape.h"

inline constexpr int kTestEShapeStyle = 5;

inline OrvEShape* NewTestDrawing(OrvMgr& project) {
  auto* styles = new RenderParams;
  styles->SetTitle(u"EShape");
  ArcPen pen{};
  pen.Range0 = pen.Range1 = kTestEShapeStyle;
  pen.Width = 0.5f;
  styles->AppendArcPens(&pen, 1, 0);
  PolBrush brush{};
  brush.Range0 = brush.Range1 = kTestEShapeStyle;
  styles->AppendPolBrushes(&brush, 1, 1);
  project.AddRenderParams(styles);
  auto* drawing = new OrvEShape;
  drawing->SetBlock(project.GetCurrentLayer()->GetBlock());
  drawing->Recompute();
  drawing->CreateLayer(1, u"作図")->refscale = 1000;
  return drawing;
}
