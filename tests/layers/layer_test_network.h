// A small network for the layer edit tests, in a plane system with a
// tolerance of 1e-9: two squares side by side with an island in the left one.
//
//   (0,10) -5- (10,10) -4- (20,10)      arcs 1 to 7 as drawn, arc 8 a closed
//     |6         |7          |3         ring from (2,2) through (2,4), (4,4)
//   (0,0)  -1- (10,0)  -2- (20,0)       and (4,2); polygons 1 (left square),
//                                       2 (right square), 3 (the island in 1)
#pragma once
#include "attrdb/orv_db.h"
#include "layers/orv_layer.h"

inline void SetPlaneTolerance(OrvLayer& layer, double tolerance) {
  layer.Block().Type = kCoordPlane;
  layer.Block().Tolerance = tolerance;
  layer.Block().ToleranceFixed = 1;
}

inline int AddLine(OrvLayer& layer, std::initializer_list<_FPOINT> points, uint32_t flags = 0) {
  std::vector<_FPOINT> list(points);
  return layer.AddArc(list.data(), static_cast<int>(list.size()), 0, flags);
}

inline void BuildTwoSquares(OrvLayer& layer) {
  SetPlaneTolerance(layer, 1e-9);
  AddLine(layer, {{0, 0}, {10, 0}});
  AddLine(layer, {{10, 0}, {20, 0}});
  AddLine(layer, {{20, 0}, {20, 10}});
  AddLine(layer, {{20, 10}, {10, 10}});
  AddLine(layer, {{10, 10}, {0, 10}});
  AddLine(layer, {{0, 10}, {0, 0}});
  AddLine(layer, {{10, 0}, {10, 10}});
  AddLine(layer, {{2, 2}, {2, 4}, {4, 4}, {4, 2}, {2, 2}});
  layer.RebuildNodes(0, nullptr);
  const int32_t left[] = {-6, -5, -7, -1};
  const int32_t right[] = {7, -4, -3, -2};
  const int32_t island[] = {8};
  layer.AddPolygon(left, 4, 0, 0, 0);
  layer.AddPolygon(right, 4, 0, 0, 0);
  layer.AddPolygon(island, 1, 0, 1, 0);
  layer.LinkArcsToPolygons(0);
}

// The two squares with an arc table of one text field, named as given,
// whose record of the island's ring (arc 8) holds the name.
inline OrvDb* BuildTwoSquaresWithNamedRing(OrvLayer& layer, const char16_t* field, const char16_t* name) {
  BuildTwoSquares(layer);
  OrvDb* arcs = layer.GetKindDb(kOrvKindArc);
  arcs->AddFieldNamed(0, field, 0, 16);
  arcs->SetRecordCount(layer.GetCount(kOrvKindArc, 1));
  arcs->SetCellParsed(0, 8, name, 0);
  return arcs;
}
