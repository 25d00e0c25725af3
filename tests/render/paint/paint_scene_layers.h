// The layer pair the render scenes of the tests and the view benchmark draw:
// "roads" and "areas" in plane zone IX (1:2500), each with a table of one
// integer "code" field for its arcs or polygons; and the white brush of the
// system palette.
#pragma once

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "layers/orv_layer.h"
#include "render/symbology/render_params.h"

namespace paint_scene {

inline void SetZoneIX(OrvLayer& layer) {
  CoordBlock& b = layer.Block();
  b.Type = 1;
  b.JGD = 2;
  b.RectKei = 9;
  b.RectScaleDenomi = 2500;
  layer.Recompute();
}

// Titles, zone and "code" tables of the two layers; dbFlags go to
// SetKindDb. The tables, when asked for.
inline void SetUpRoadsAndAreas(OrvLayer& roads, OrvLayer& areas, int dbFlags, OrvDb** roadTable = nullptr,
                               OrvDb** areaTable = nullptr) {
  roads.SetTitle(u"roads");
  areas.SetTitle(u"areas");
  SetZoneIX(roads);
  SetZoneIX(areas);
  OrvDb* rt = new OrvDb;
  rt->AddFieldNamed(kOrvFieldInteger, u"code", 0, 0);
  roads.SetKindDb(kOrvKindArc, rt, dbFlags);
  OrvDb* at = new OrvDb;
  at->AddFieldNamed(kOrvFieldInteger, u"code", 0, 0);
  areas.SetKindDb(kOrvKindPolygon, at, dbFlags);
  if (roadTable != nullptr) *roadTable = rt;
  if (areaTable != nullptr) *areaTable = at;
}

// The system palette's white brush, class 200.
inline void AppendWhiteBrush(RenderParams& system) {
  PolBrush white{};
  white.Range0 = white.Range1 = 200;
  white.Color = RGB(255, 255, 255);
  system.AppendPolBrushes(&white, 1, 0);
}

}  // namespace paint_scene
