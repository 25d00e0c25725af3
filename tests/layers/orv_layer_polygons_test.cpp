/*
 * Builds small layers from a few arcs and checks how polygons are added, oriented, nested, deleted
 * and linked to the sides of arcs. A polygon is a list of signed arc numbers, where a minus sign
 * means the arc is walked backwards. Parent and island refer to each other through PAR and the
 * child list, so the tests look at both ends. Polygon 0 is the root that holds the top-level
 * polygons. Arcs, then parents, then islands must be added in that order, because the expected
 * values rely on numbers handed out from 1.
 */
#include <gtest/gtest.h>

#include <vector>

#include "attrdb/orv_db.h"
#include "layer_test_network.h"
#include "layer_topology_check.h"
#include "layers/orv_layer.h"

namespace {

// Copies the stored arc list, so the result stays usable after the layer changes. The record is
// not checked for null, so p must name an existing slot.
std::vector<int32_t> Boundary(const OrvLayer& layer, int p) {
  const OrvPolygonRecord* polygon = layer.GetPolygon(p, 1);
  return std::vector<int32_t>(polygon->PBA, polygon->PBA + polygon->BoundaryCount);
}

std::vector<int32_t> Children(const OrvLayer& layer, int p) {
  const OrvPolygonRecord* polygon = layer.GetPolygon(p, 1);
  // A polygon without islands may have no list at all, which reads here as an empty one.
  if (polygon->PCH == nullptr) return {};
  return std::vector<int32_t>(polygon->PCH, polygon->PCH + polygon->ChildCount);
}

// A counter-clockwise triangle of three arcs.
void BuildTriangle(OrvLayer& layer) {
  SetPlaneTolerance(layer, 1e-9);
  // The arcs become 1, 2 and 3 and run head to tail. {1, 2, 3} therefore walks counter-clockwise,
  // and {-3, -2, -1} walks the same ring clockwise: (0,0), (0,10), (10,0).
  AddLine(layer, {{0, 0}, {10, 0}});
  AddLine(layer, {{10, 0}, {0, 10}});
  AddLine(layer, {{0, 10}, {0, 0}});
}

TEST(OrvLayerPolygonsTest, FirstPolygonRegistersWithTheUniverse) {
  OrvLayer layer;
  BuildTriangle(layer);
  const int32_t ring[] = {-3, -2, -1};
  EXPECT_EQ(1, layer.AddPolygon(ring, 3, 0, 0, 0));
  EXPECT_EQ(std::vector<int32_t>({1}), Children(layer, 0));
  // The root carries a child list although its Valid stays 0, so it has to be fetched with 1 as
  // the second argument.
  EXPECT_EQ(0, layer.GetPolygon(0, 1)->Valid);
  const OrvPolygonRecord* polygon = layer.GetPolygon(1, 0);
  ASSERT_NE(nullptr, polygon);
  EXPECT_EQ(0, polygon->Bounds[0]);
  EXPECT_EQ(10, polygon->Bounds[2]);
  EXPECT_EQ(1, layer.GetKindDb(kOrvKindPolygon)->GetCount(0));
  // Clockwise rings have positive signed area.
  EXPECT_GT(layer.SignedRingArea(ring, 3, 0), 0);
}

TEST(OrvLayerPolygonsTest, OrientationOfTheStoredRing) {
  struct Case {
    std::vector<int32_t> given;
    // With 0 a ring of negative area is stored reversed, in order and in signs; with 1 it is
    // stored as given.
    uint32_t flags;
    std::vector<int32_t> stored;
  };
  const Case cases[] = {
      {{1, 2, 3}, 0, {-3, -2, -1}},
      {{1, 2, 3}, 1, {1, 2, 3}},
      {{-3, -2, -1}, 0, {-3, -2, -1}},
      {{1}, 0, {1}},  // fewer than three points: area 0, kept
  };
  for (const Case& c : cases) {
    OrvLayer layer;
    BuildTriangle(layer);
    ASSERT_EQ(1, layer.AddPolygon(c.given.data(), static_cast<int>(c.given.size()), 0, 0, c.flags));
    EXPECT_EQ(c.stored, Boundary(layer, 1));
  }
}

TEST(OrvLayerPolygonsTest, AddPolygonRefusesAnEmptyList) {
  OrvLayer layer;
  const int32_t ring[] = {1};
  EXPECT_EQ(0, layer.AddPolygon(nullptr, 1, 0, 0, 0));
  EXPECT_EQ(0, layer.AddPolygon(ring, 0, 0, 0, 0));
  EXPECT_EQ(0, layer.GetCount(kOrvKindPolygon, 1));
}

// A polygon naming a missing arc is made invalid; it keeps no lists, since
// clearing the layer frees the lists of valid polygons only.
TEST(OrvLayerPolygonsTest, PolygonWithAMissingArcIsMadeInvalidWithoutLists) {
  OrvLayer layer;
  BuildTriangle(layer);
  const int32_t ring[] = {1, 2, 9};
  // The call still returns the new number, so a nonzero result does not prove that the polygon is
  // valid.
  EXPECT_EQ(1, layer.AddPolygon(ring, 3, 0, 0, 1));
  const OrvPolygonRecord* polygon = layer.GetPolygon(1, 1);
  EXPECT_EQ(0, polygon->Valid);
  EXPECT_EQ(nullptr, polygon->PBA);
  EXPECT_EQ(0, polygon->BoundaryCount);
  EXPECT_EQ(1, layer.GetKindDb(kOrvKindPolygon)->GetCount(0));
}

TEST(OrvLayerPolygonsTest, DeletingAPolygonMovesItsIslandsUp) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  AddLine(layer, {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
  AddLine(layer, {{1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 1}});
  AddLine(layer, {{5, 5}, {5, 6}, {6, 6}, {6, 5}, {5, 5}});
  const int32_t outer[] = {1}, first[] = {2}, second[] = {3};
  layer.AddPolygon(outer, 1, 0, 0, 0);
  layer.AddPolygon(first, 1, 0, 1, 0);
  layer.AddPolygon(second, 1, 0, 1, 0);
  EXPECT_EQ(std::vector<int32_t>({2, 3}), Children(layer, 1));
  // Resets the flag set while building, so that IsModified below reflects the deletion alone.
  layer.ClearModified();

  EXPECT_EQ(1, layer.DeletePolygon(1));
  EXPECT_EQ(std::vector<int32_t>({2, 3}), Children(layer, 0));
  EXPECT_EQ(0, layer.GetPolygon(2, 0)->PAR);
  EXPECT_EQ(0, layer.GetPolygon(3, 0)->PAR);
  const OrvPolygonRecord* gone = layer.GetPolygon(1, 1);
  EXPECT_EQ(0, gone->Valid);
  EXPECT_EQ(nullptr, gone->PBA);
  EXPECT_EQ(nullptr, gone->PCH);
  EXPECT_EQ(0, gone->PAR);
  EXPECT_EQ(1, layer.IsModified());
  EXPECT_TRUE(CheckLayerTopology(layer).empty());
  // A polygon already deleted and a number past the last one are both refused with 0.
  EXPECT_EQ(0, layer.DeletePolygon(1));
  EXPECT_EQ(0, layer.DeletePolygon(4));
}

// Every way out of a deletion leaves the polygon without lists.
TEST(OrvLayerPolygonsTest, DeletionPathsReleaseTheLists) {
  struct Case {
    const char* name;
    int parent;  // the PAR given to polygon 2 before deleting it
    bool parentWithoutList;
    // A result of 0 here does not mean the polygon survived: it is invalid and without lists in
    // all three cases.
    int result;
  };
  const Case cases[] = {
      {"parent without child list", 1, true, 1},
      {"parent out of range", 9, false, 0},
      {"negative parent", -1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrvLayer layer;
    SetPlaneTolerance(layer, 1e-9);
    AddLine(layer, {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
    AddLine(layer, {{1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 1}});
    AddLine(layer, {{3, 3}, {3, 4}, {4, 4}, {4, 3}, {3, 3}});
    const int32_t outer[] = {1}, island[] = {2}, inner[] = {3};
    layer.AddPolygon(outer, 1, 0, 0, 0);
    // Parent -1 keeps the island out of polygon 1's list, so polygon 1 has none when PAR is
    // pointed at it below.
    layer.AddPolygon(island, 1, 0, c.parentWithoutList ? -1 : 1, 0);
    // Gives polygon 2 an island, so the deletion has a child list to release as well as a
    // boundary.
    layer.AddPolygon(inner, 1, 0, 2, 0);
    layer.GetPolygon(2, 0)->PAR = c.parent;
    EXPECT_EQ(c.result, layer.DeletePolygon(2));
    const OrvPolygonRecord* gone = layer.GetPolygon(2, 1);
    EXPECT_EQ(0, gone->Valid);
    EXPECT_EQ(nullptr, gone->PBA);
    EXPECT_EQ(nullptr, gone->PCH);
  }
}

TEST(OrvLayerPolygonsTest, LinkArcsToPolygonsKeepsOrClearsSides) {
  OrvLayer layer;
  BuildTwoSquares(layer);
  // 77 is a planted mark: it survives linking with 1, while linking with 0 clears the sides before
  // filling them again.
  layer.GetArc(1, 0)->RA = 77;
  EXPECT_EQ(1, layer.LinkArcsToPolygons(1));
  EXPECT_EQ(77, layer.GetArc(1, 0)->RA);
  EXPECT_EQ(1, layer.LinkArcsToPolygons(0));
  EXPECT_EQ(0, layer.GetArc(1, 0)->RA);
  EXPECT_EQ(1, layer.GetArc(1, 0)->LA);
  OrvLayer empty;
  EXPECT_EQ(0, empty.LinkArcsToPolygons(0));
}

}  // namespace
