// OrvLayerCoverQuad: a short-lived quadtree cover over one object kind of a
// layer (1 arc, 2 node, 3 polygon, 4 point). Each object's bounding
// rectangle, grown by the layer's coordinate tolerance, is entered under the
// object's number. Built on the stack for one operation; it is not updated
// when the layer changes and must not outlive a change of its records.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/qy_cover_quad.h"

class OrvLayer;

class OrvLayerCoverQuad : public QyCoverQuad {
 public:
  OrvLayerCoverQuad();
  ~OrvLayerCoverQuad() override;

  // Stores selectedOnly and fills the cover for kind 1 to 4; any other kind
  // leaves it empty.
  void Build(OrvLayer* layer, int kind, int selectedOnly);
  void BuildArcs(OrvLayer* layer);
  void BuildNodes(OrvLayer* layer);
  void BuildPolygons(OrvLayer* layer);
  void BuildPoints(OrvLayer* layer);

  int IsKind(int kind) const { return Kind == kind ? 1 : 0; }
  // The scratch mask when it holds more than size bytes, else null.
  uint8_t* GetMask(int size);

  // The innermost polygon that holds the point, found from the top-level
  // polygons whose grown rectangles hold it; 0 for none. A null mask uses
  // the cover's own; a caller's mask holds PolygonCount + 1 bytes and is
  // left with the marks of this query.
  int FindPolygonAt(const _FPOINT& point, uint8_t* mask, int flags);
  // The first candidate at the point that is itself the innermost polygon
  // holding it; 0 for none.
  int FindInnermostAt(const _FPOINT& point, int flags);

  OrvLayer* Layer = nullptr;
  std::vector<uint8_t> Mask;
  int32_t Kind = 0;
  int32_t SelectedOnly = 0;
  double Margin = 0;

 private:
  // Starts a build: the root over the grown bounding rectangle of the kind.
  bool Begin(OrvLayer* layer, int kind);
  void Finish(int kind, int count);
  // Position of each polygon in the universe polygon's child list (-1 for
  // none), refreshed when that list changes.
  void RefreshTopLevelOrder();

  // Set when the own mask was handed out and may hold marks.
  bool maskDirty_ = false;
  std::vector<int32_t> topOrder_;
  const int32_t* topList_ = nullptr;
  int32_t topCount_ = -1;
  std::vector<int32_t> candidates_;
  std::vector<int32_t> ordered_;
};
