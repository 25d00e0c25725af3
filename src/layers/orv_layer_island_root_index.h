// The top level of the island tree while it is built: each polygon's place
// in the universe polygon's child list (-1 when it is not there), so that a
// polygon is nested by looking only at the top-level polygons near it
// instead of the whole list.
#pragma once
#include <cstdint>
#include <vector>

struct OrvPolygonRecord;

struct IslandRootIndex {
  std::vector<int32_t> position;                 // by polygon number
  const std::vector<int32_t>* candidates = nullptr;  // the polygons near the one being nested
  // Drops the places left by polygons that moved below another one.
  static void Compact(OrvPolygonRecord& universe);
};
