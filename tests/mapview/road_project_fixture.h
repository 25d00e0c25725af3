// The renderer's test project as a project document: one road layer in
// plane zone IX (arcs of classes 1 to 3, the class code a render-key field)
// whose arc render set names the "RoadPens" parameters, and a hidden second
// layer. Its extent is the roads' box, 2000 by 400 metres.
#pragma once
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "../render/paint/paint_project_fixture.h"
#include "project/orv_mgr.h"
#include "render/symbology/render_params.h"

constexpr double kRoadCx = -5900, kRoadCy = -35400;  // zone IX, near Tokyo Station

struct RoadClass {
  int32_t code;
  COLORREF color;
  float widthMm;
};
constexpr RoadClass kRoadClasses[] = {{1, RGB(220, 0, 0), 1.0f}, {2, RGB(0, 0, 230), 0.5f}, {3, RGB(0, 160, 0), 0.5f}};

inline void BuildRoadProject(OrvMgr& project) {
  constexpr double kCx = kRoadCx, kCy = kRoadCy;
  OrvLayer* roads = new OrvLayer;
  roads->SetTitle(u"roads");
  CoordBlock& b = roads->Block();
  b.Type = 1;
  b.JGD = 2;
  b.RectKei = 9;
  b.RectScaleDenomi = 2500;
  roads->Recompute();
  const _FPOINT extent[4] = {P(kCx - 1000, kCy - 200), P(kCx - 1000, kCy + 200), P(kCx + 1000, kCy + 200),
                             P(kCx + 1000, kCy - 200)};
  for (int i = 0; i < 4; ++i) roads->Block().RectQP[i] = extent[i];
  OrvDb* table = new OrvDb;
  table->AddFieldNamed(kOrvFieldInteger, u"code", 0, 0);
  table->GetField(0)->RenderKey = 1;
  table->GetField(0)->DispKeyF = 1;
  roads->SetKindDb(kOrvKindArc, table, 1);
  roads->SetKindTitle(kOrvKindArc, u"RoadPens");
  LayerDisp* arcs = roads->GetDispFields(kOrvKindArc, 0);
  arcs->LDShape[0] = 1;
  arcs->SizeFix = 1;
  auto road = [&](std::vector<_FPOINT> v, int code) {
    const int n = AddArcToLayer(*roads, v);
    table->SetRecordCount(n + 1);
    table->SetCellInt(0, n, code);
  };
  road({P(kCx - 1000, kCy), P(kCx + 1000, kCy)}, 1);
  road({P(kCx - 100, kCy - 200), P(kCx - 100, kCy + 200)}, 2);
  road({P(kCx + 100, kCy - 100), P(kCx + 100, kCy + 100)}, 3);

  RenderParams* pens = new RenderParams;
  pens->SetTitle(u"RoadPens");
  for (const RoadClass& c : kRoadClasses) {
    ArcPen p{};
    p.Range0 = p.Range1 = c.code;
    p.Color = c.color;
    p.Width = c.widthMm;
    pens->AppendArcPens(&p, 1, 0);
  }
  project.AddRenderParams(pens);
  project.AddLayer(roads);
  OrvLayer* hidden = new OrvLayer;
  hidden->SetTitle(u"hidden");
  hidden->SetStatus(0);
  project.AddLayer(hidden);
  project.RebuildLayerList();
  project.SetCurrentLayer(static_cast<uint32_t>(roads->GetObjectId()), 0);
}
