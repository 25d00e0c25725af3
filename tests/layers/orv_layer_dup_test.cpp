// Duplication through a file: titles, path names kept apart from the owner
// project's layers, and the source left as it was.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/qy_mem_file.h"
#include "layer_test_project.h"
#include "layer_topology_fixture.h"
#include "layers/orv_layer.h"

namespace {

TEST(OrvLayerDup, PathsOfCopiesAvoidTheProjectsLayers) {
  TestUndoProject project;
  OrvLayer layer;
  layer.SetOwnerProject(&project);
  layer.SetTitle(u"Roads");
  layer.SetPathName(u"C:\\d\\a.nav");
  const std::u16string path = layer.GetPathName();
  std::unique_ptr<OrvLayer> first(layer.Dup(1));
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(u"Roads (Dup)", first->GetTitle());
  const std::u16string firstPath = first->GetPathName();
  ASSERT_FALSE(firstPath.empty());
  EXPECT_EQ(path.substr(0, path.size() - 4) + u"~.nav", firstPath);
  first->SetOwnerProject(&project);
  std::unique_ptr<OrvLayer> second(layer.Dup(0x8001));
  ASSERT_NE(nullptr, second);
  EXPECT_EQ(u"Roads", second->GetTitle());
  EXPECT_EQ(path.substr(0, path.size() - 4) + u"~~.nav", second->GetPathName());
}

TEST(OrvLayerDup, StructureOnlyAndKeptNumbers) {
  OrvLayer layer;
  LayerTopologyFixture fx(layer);
  fx.Square(0, 0, 1, 1);
  fx.Square(2, 2, 3, 3);
  layer.GetPolygon(1, 1)->Valid = 0;
  layer.ClearModified();
  QyMemFile file;
  std::unique_ptr<OrvLayer> empty(layer.DupThroughFile(0, &file));
  ASSERT_NE(nullptr, empty);
  EXPECT_EQ(0, empty->GetCount(kOrvKindPolygon, 1));
  EXPECT_EQ(0, empty->GetCount(kOrvKindArc, 1));
  EXPECT_EQ(2, layer.GetCount(kOrvKindPolygon, 1));
  EXPECT_EQ(0, layer.IsModified());
  EXPECT_EQ(nullptr, layer.DupThroughFile(2, &file));
}

// Polygons the island rebuild drops keep their lists until the layer is
// cleared, which frees them (a leak checker shows the fault).
TEST(OrvLayerClear, ClearingPolygonsFreesTheListsOfDroppedOnes) {
  OrvLayer layer;
  LayerTopologyFixture fx(layer);
  const int a = fx.Node(0, 0), b = fx.Node(10, 0);
  const int flat = fx.Polygon({fx.Arc(a, b)});
  fx.Square(0, 0, 5, 5);
  layer.RebuildIslands(nullptr);
  ASSERT_EQ(0, layer.GetPolygon(flat, 1)->Valid);
  ASSERT_NE(nullptr, layer.GetPolygon(flat, 1)->PBA);
  layer.ClearPolygons();
  EXPECT_EQ(0, layer.GetCount(kOrvKindPolygon, 1));
}

}  // namespace
