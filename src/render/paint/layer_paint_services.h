// The feature drawers' services over a vector layer, for what the layer
// itself answers: polygon outlines and hole rings, arc chains and their
// vertices, arc label points and lengths, polygon areas and perimeters,
// union membership and union pilots. The render params, field render flags
// and label fields of a kind are the vector-layer stages' (set them through
// the members here, or derive and answer them from elsewhere).
#pragma once
#include "render/paint/paint_services.h"

class OrvLayer;

class LayerPaintServices : public PaintLayerServices {
 public:
  explicit LayerPaintServices(OrvLayer* layer) : layer_(layer) {}

  RenderParams* GetKindRenderParams(int kind) override;
  std::vector<uint8_t> GetFieldRenderFlags(int kind) override;
  int MapLabelFields(int kind, int side, LabelFieldMap* map, std::vector<int>* fields) override;
  // The outer boundary, closed by a repeat of its first point.
  int GetPolygonOutline(int polygon, std::vector<_FPOINT>* out) override;
  int GetPolygonRings(int polygon, std::vector<std::vector<_FPOINT>>* out) override;
  int CollectPolygonArcs(std::map<int, int>* arcUses, std::vector<int>* chain) override;
  int CollectArcVertices(const std::vector<int>& chain, std::vector<_FPOINT>* out) override;
  int GetArcLabelPoint(int arc, _FPOINT* out) override;
  // In the layer's system (on the ellipsoid for degree layers).
  int GetArcLength(int arc, double* length) override;
  int BuildLabelText(int kind, int record, const _FPOINT* anchor, int showRecord, int showCoords, int showHeight,
                     const double* area, const double* length, OrvDb* table, const int* fields, int* textFlags,
                     const char16_t* separator, std::u16string* text) override;
  int FindLinkRecord(int kind, int member, int* primary) override;
  int GetUnionPilot(int kind, int unionNumber) override;
  // With the holes subtracted, by the program's area method.
  int GetPolygonArea(int polygon, double* area) override;
  int GetPolygonPerimeter(int polygon, double* length) override;
  // Through the layer's formatter (its project's settings when it has one).
  std::u16string FormatCoordinate(const _FPOINT& point, int kind, int decimals, int option, int grouped) override;
  std::u16string FormatHeight(double value, int withUnit, int grouped) override;

  // Per kind (1 arc, 2 node, 3 polygon, 4 point): what the vector-layer stages decide.
  RenderParams* renderParams[5] = {};
  std::vector<uint8_t> renderFlags[5];
  LabelFieldMap labelMaps[5];
  std::vector<int> labelFields[5];

 protected:
  OrvLayer* layer() const { return layer_; }

 private:
  OrvLayer* layer_;
};
