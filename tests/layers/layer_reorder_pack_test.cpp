// Reordering, moving and packing records: every object keeps its geometry,
// its table row and every reference to it, read back through a walk over
// all records and tables that names objects by a tag in their table rows;
// the deferred-source tests; arc shape processing over all arcs; the kind
// rendering lookups.
#include <gtest/gtest.h>

#include <functional>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "layer_saved_bytes.h"
#include "layer_test_network.h"
#include "layer_test_project.h"
#include "layer_topology_check.h"
#include "layers/orv_layer.h"
#include "platform/plat_utf8.h"

namespace {

const int kKinds[] = {kOrvKindArc, kOrvKindNode, kOrvKindPolygon, kOrvKindPoint};

// Gives every object a tag in a text field of its kind's table.
void TagObjects(OrvLayer& layer) {
  for (int kind : kKinds) {
    OrvDb* table = layer.GetKindDb(kind);
    if (table->GetFieldCount() == 0) table->AddFieldNamed(kOrvFieldString, u"tag", 0, 16);
    for (int n = 1; n <= layer.GetCount(kind, 1); ++n) {
      const std::string tag = "k" + std::to_string(kind) + "n" + std::to_string(n);
      table->SetCellParsed(0, n, plat::FromUtf8(tag).c_str(), 0);
    }
  }
}

std::string Tag(OrvLayer& layer, int kind, int n) {
  if (n == 0) return "0";
  if (n < 0) return "-" + Tag(layer, kind, -n);
  return plat::ToUtf8(layer.GetKindDb(kind)->CellText(0, n));
}

// Each valid object described by its tag, its geometry and its references
// by tag: what any renumbering must keep.
std::map<std::string, std::string> Walk(OrvLayer& layer) {
  std::map<std::string, std::string> objects;
  for (int n = 1; n <= layer.GetCount(kOrvKindArc, 1); ++n) {
    const OrvArcRecord* arc = layer.GetArc(n, 0);
    if (arc == nullptr) continue;
    std::ostringstream text;
    text << Tag(layer, kOrvKindNode, arc->N1) << ' ' << Tag(layer, kOrvKindNode, arc->N2) << " R"
         << Tag(layer, kOrvKindPolygon, arc->RA) << " L" << Tag(layer, kOrvKindPolygon, arc->LA);
    for (int i = 0; i < arc->PointCount; ++i) text << ' ' << arc->AP[3 * i] << ',' << arc->AP[3 * i + 1];
    if (const OrvArcCurve* curve = layer.GetColorMap()->Find(n)) text << " curve" << curve->points.size();
    objects[Tag(layer, kOrvKindArc, n)] = text.str();
  }
  for (int n = 1; n <= layer.GetCount(kOrvKindNode, 1); ++n) {
    const OrvNodeRecord* node = layer.GetNode(n, 0);
    if (node == nullptr) continue;
    std::ostringstream text;
    text << node->P[0] << ',' << node->P[1];
    for (int i = 0; i < node->ArcCount; ++i) text << ' ' << Tag(layer, kOrvKindArc, node->Arcs[i]);
    objects[Tag(layer, kOrvKindNode, n)] = text.str();
  }
  for (int n = 0; n <= layer.GetCount(kOrvKindPolygon, 1); ++n) {
    const OrvPolygonRecord* polygon = layer.GetPolygon(n, n == 0 ? 1 : 0);
    if (polygon == nullptr) continue;
    std::ostringstream text;
    text << "parent " << Tag(layer, kOrvKindPolygon, polygon->PAR);
    for (int i = 0; i < polygon->BoundaryCount; ++i) text << ' ' << Tag(layer, kOrvKindArc, polygon->PBA[i]);
    text << " children";
    for (int i = 0; i < polygon->ChildCount; ++i) text << ' ' << Tag(layer, kOrvKindPolygon, polygon->PCH[i]);
    objects[n == 0 ? "universe" : Tag(layer, kOrvKindPolygon, n)] = text.str();
  }
  for (int n = 1; n <= layer.GetCount(kOrvKindPoint, 1); ++n)
    if (const OrvPointRecord* p = layer.GetPoint(n, 0))
      objects[Tag(layer, kOrvKindPoint, n)] = std::to_string(p->P[0]) + "," + std::to_string(p->P[1]);
  for (int kind : kKinds)
    for (int u = 1; u <= layer.GetCount(20 + kind, 1); ++u) {
      const OrvUnionRecord* onion = layer.GetAuxRecord(kind, u, 0);
      if (onion == nullptr) continue;
      std::string text = "pilot " + std::to_string(onion->Pilot) + ":";
      for (int m = 0; m < onion->MemberCount; ++m) text += " " + Tag(layer, kind, onion->Members[m]);
      objects["union" + std::to_string(kind) + "-" + text] = text;
    }
  return objects;
}

// The two squares with points, unions of every kind and a curve record.
void BuildScene(OrvLayer& layer) {
  BuildTwoSquares(layer);
  for (const _FPOINT& p : {_FPOINT(1, 1), _FPOINT(15, 5), _FPOINT(3, 3), _FPOINT(7, 8)}) layer.AddPoint(1, &p, 0);
  const int32_t arcs[] = {2, 5, 7}, polygons[] = {3, 1}, points[] = {4, 2};
  const int32_t nodes[] = {layer.GetArc(3, 0)->N1, layer.GetArc(1, 0)->N1};
  layer.AddUnion(kOrvKindArc, 1, 3, arcs);
  layer.AddUnion(kOrvKindNode, 1, 2, nodes);
  layer.AddUnion(kOrvKindPolygon, 1, 2, polygons);
  layer.AddUnion(kOrvKindPoint, 1, 2, points);
  const _FPOINT curve[] = {{2, 2}, {4, 4}};
  layer.GetColorMap()->Set(8, curve, 2, kOrvCurveCircle, static_cast<uint32_t>(layer.GetArc(8, 0)->TM) + 10);
  TagObjects(layer);
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

int SortByTagDescending(OrvLayer& layer, int kind) {
  const int field = 0, descending = 1;
  const std::string first = Tag(layer, kind, 1);
  if (!layer.GetKindDb(kind)->SortRecords(&field, &descending, 1)) return 0;
  // The first object is another one now.
  return Tag(layer, kind, 1) != first ? 1 : 0;
}

TEST(OrvLayerReorder, EveryKindMovesWithItsRowsAndReferences) {
  struct Case {
    const char* name;
    int (*run)(OrvLayer&);
  } cases[] = {
      {"arcs", [](OrvLayer& l) {
         const int32_t order[] = {8, 3, 1, 7, 2, 6, 5, 4};
         return l.ReorderArcs(1, 8, order);
       }},
      {"nodes", [](OrvLayer& l) {
         const int n = l.GetCount(kOrvKindNode, 1);
         std::vector<int32_t> order;
         for (int k = n; k >= 1; --k) order.push_back(k);
         return l.ReorderNodes(1, n, order.data());
       }},
      {"polygons", [](OrvLayer& l) {
         const int32_t order[] = {3, 1, 2};
         return l.ReorderPolygons(1, 3, order);
       }},
      {"points", [](OrvLayer& l) {
         const int32_t order[] = {4, 3};
         return l.ReorderPoints(3, 4, order);
       }},
      // Sorting a kind's table (by its tags, last first) moves the objects.
      {"sort the arc table", [](OrvLayer& l) { return SortByTagDescending(l, kOrvKindArc); }},
      {"sort the node table", [](OrvLayer& l) { return SortByTagDescending(l, kOrvKindNode); }},
      {"sort the polygon table", [](OrvLayer& l) { return SortByTagDescending(l, kOrvKindPolygon); }},
      {"sort the point table", [](OrvLayer& l) { return SortByTagDescending(l, kOrvKindPoint); }},
      {"move an arc up", [](OrvLayer& l) { return l.MoveRecord(kOrvKindArc, 2, 6); }},
      {"move a node down", [](OrvLayer& l) { return l.MoveRecord(kOrvKindNode, 5, 1); }},
      {"move a point to the end", [](OrvLayer& l) { return l.MoveRecord(kOrvKindPoint, 1, -1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrvLayer layer;
    BuildScene(layer);
    const auto before = Walk(layer);
    EXPECT_EQ(1, c.run(layer));
    EXPECT_EQ(before, Walk(layer));
    EXPECT_TRUE(CheckLayerTopology(layer).empty()) << Joined(CheckLayerTopology(layer));
  }
}

TEST(OrvLayerReorder, TheTablesOfALayerWithADeferredSourceAreNotSorted) {
  struct Case {
    const char* name;
    void (*set)(OrvLayer&);
  } cases[] = {
      {"deferred-source flag", [](OrvLayer& l) { l.m_stateByte = 1; }},
      {"deferred-source mode with a path", [](OrvLayer& l) {
         l.m_stateInt = 1;
         l.SetPathName(u"/data/survey.lyr");
       }},
      {"deferred-source record", [](OrvLayer& l) { l.m_recordPresent = 12; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrvLayer layer;
    BuildScene(layer);
    c.set(layer);
    EXPECT_EQ(layer.HasRecordTracking(), 1);
    const auto before = Walk(layer);
    for (int kind : {kOrvKindArc, kOrvKindNode, kOrvKindPolygon, kOrvKindPoint}) {
      EXPECT_EQ(layer.GetKindDb(kind)->SortNeedsRowStates(), 1) << kind;
      EXPECT_EQ(SortByTagDescending(layer, kind), 0) << kind;
    }
    EXPECT_EQ(before, Walk(layer));
  }
  // A layer made in memory tracks nothing; a mode without a path is not ready.
  OrvLayer plain;
  EXPECT_EQ(plain.HasRecordTracking(), 0);
  plain.m_stateInt = 1;
  EXPECT_EQ(plain.HasRecordTracking(), 0);
}

// Undo items name records by number; a reorder renumbers them, so the
// history that named the old numbers goes with every kind's reorder.
TEST(OrvLayerReorder, AReorderEmptiesTheUndoHistory) {
  struct Case {
    const char* what;
    std::function<int(OrvLayer&)> reorder;
  };
  const Case cases[] = {
      {"arcs", [](OrvLayer& l) { const int32_t order[] = {2, 1}; return l.ReorderArcs(1, 2, order); }},
      {"nodes", [](OrvLayer& l) { const int32_t order[] = {2, 1}; return l.ReorderNodes(1, 2, order); }},
      {"points", [](OrvLayer& l) { const int32_t order[] = {2, 1}; return l.ReorderPoints(1, 2, order); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TwoSquaresInAProject edited;
    const _FPOINT a(1, 1), b(2, 2);
    edited.layer.AddPoint(1, &a, 0);
    edited.layer.AddPoint(1, &b, 0);
    ASSERT_EQ(1, edited.project.BeginStep(u"move"));
    ASSERT_EQ(1, edited.layer.MovePoint(1, _FPOINT(3, 3)));
    ASSERT_EQ(1, edited.project.undo.GetStepCount());
    EXPECT_EQ(1, c.reorder(edited.layer));
    EXPECT_EQ(0, edited.project.undo.GetStepCount());
  }
}

TEST(OrvLayerReorder, AnOrderThatIsNoPermutationIsRefused) {
  OrvLayer layer;
  BuildScene(layer);
  const auto before = Walk(layer);
  const int32_t repeated[] = {1, 1, 3}, outside[] = {1, 2, 9}, fine[] = {3, 2, 1};
  EXPECT_EQ(0, layer.ReorderArcs(1, 3, repeated));
  EXPECT_EQ(0, layer.ReorderNodes(1, 3, outside));
  EXPECT_EQ(0, layer.ReorderPolygons(1, 3, repeated));
  EXPECT_EQ(0, layer.ReorderArcs(2, 99, fine));
  EXPECT_EQ(0, layer.MoveRecord(kOrvKindArc, 3, 3));
  EXPECT_EQ(0, layer.MoveRecord(7, 1, 2));
  EXPECT_EQ(before, Walk(layer));
}

TEST(OrvLayerReorder, UnionsTakeTheirMembersAlongInUnionOrder) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  for (int i = 1; i <= 5; ++i) {
    const _FPOINT p(i, 0);
    layer.AddPoint(1, &p, 0);
  }
  const int32_t first[] = {4, 5}, second[] = {1, 2, 3};
  layer.AddUnion(kOrvKindPoint, 1, 2, first);
  layer.AddUnion(kOrvKindPoint, 1, 3, second);
  TagObjects(layer);
  const int32_t order[] = {2, 1};
  EXPECT_EQ(1, layer.ReorderUnions(kOrvKindPoint, 1, 2, order));
  // Union 1 is now {1, 2, 3} and holds the points that were 1 to 3; union 2
  // holds the former 4 and 5, now 4 and 5.
  const OrvUnionRecord* one = layer.GetAuxRecord(kOrvKindPoint, 1, 0);
  ASSERT_EQ(3, one->MemberCount);
  EXPECT_EQ(1, one->Members[0]);
  EXPECT_EQ("k4n1", Tag(layer, kOrvKindPoint, 1));
  const OrvUnionRecord* two = layer.GetAuxRecord(kOrvKindPoint, 2, 0);
  EXPECT_EQ(4, two->Members[0]);
  EXPECT_EQ("k4n4", Tag(layer, kOrvKindPoint, 4));
  // A polygon moves among its siblings without a renumbering.
  OrvLayer squares;
  BuildTwoSquares(squares);
  const OrvPolygonRecord* universe = squares.GetPolygon(0, 1);
  ASSERT_EQ(2, universe->ChildCount);
  EXPECT_EQ(1, squares.MovePolygonAmongSiblings(universe->PCH[0], universe->PCH[1]));
  EXPECT_EQ(2, universe->PCH[0]);
  EXPECT_EQ(0, squares.MovePolygonAmongSiblings(1, 3));  // not siblings
}

TEST(OrvLayerPack, DeletedRecordsGoAndEveryReferenceFollows) {
  TestUndoProject project;
  OrvLayer layer;
  layer.SetOwnerProject(&project);
  BuildScene(layer);
  // A dangling arc and an isolated node to delete, and a deleted point.
  AddLine(layer, {{30, 0}, {40, 0}});
  layer.RebuildNodes(0, nullptr);
  TagObjects(layer);
  const int extra = layer.GetCount(kOrvKindArc, 1);
  auto expected = Walk(layer);
  layer.DeleteArc(extra);
  layer.DeletePoint(1);
  expected = Walk(layer);
  ASSERT_EQ(1, project.BeginStep(u"before"));
  EXPECT_EQ(1, layer.PackRecords());
  EXPECT_EQ(expected, Walk(layer));
  EXPECT_EQ(3, layer.GetCount(kOrvKindPoint, 1));
  EXPECT_EQ(8, layer.GetCount(kOrvKindArc, 1));
  EXPECT_EQ(3, layer.GetKindDb(kOrvKindPoint)->GetCount(0));
  EXPECT_EQ(0, project.undo.GetStepCount());  // the history goes
  EXPECT_TRUE(CheckLayerTopology(layer).empty()) << Joined(CheckLayerTopology(layer));
}

// Loading the block form packs the layer unless it keeps its numbers: a
// point deleted before the save is gone after the load, its row with it.
TEST(OrvLayerPack, ALoadedLayerIsPackedUnlessItKeepsItsNumbers) {
  OrvLayer layer;
  BuildScene(layer);
  TagObjects(layer);
  const int points = layer.GetCount(kOrvKindPoint, 1);
  layer.DeletePoint(1);
  const std::vector<uint8_t> bytes = SavedImage(layer);
  for (const int pack : {1, 0}) {
    SCOPED_TRACE(pack);
    const int saved = OrvLayerPackOnLoadDefault;
    OrvLayerPackOnLoadDefault = pack;
    OrvLayer back;
    OrvLayerPackOnLoadDefault = saved;
    QyMemFile memory;
    memory.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    memory.Seek(0, CFile::begin);
    int code = 0;
    ASSERT_EQ(back.LoadBinary(&memory, &code, nullptr), 1) << code;
    EXPECT_EQ(back.GetCount(kOrvKindPoint, 1), pack ? points - 1 : points);
    EXPECT_EQ(back.GetKindDb(kOrvKindPoint)->GetCount(0), pack ? points - 1 : points);
    EXPECT_FALSE(back.IsModified());
  }
}

// Arcs drawn without nodes (ends 0) are no broken topology: a load packs
// away the deleted one and leaves the others as they were, in order, each
// with its own attribute row, and builds no nodes.
TEST(OrvLayerPack, ArcsWithoutNodesKeepTheirRowsThroughAPackingLoad) {
  OrvLayer layer;
  for (int i = 0; i < 4; ++i) {
    const int arc = layer.AddArcBuffer(1, 2, 0, 0, 0);
    ASSERT_GT(arc, 0);
    double* ap = layer.GetArc(arc, 0)->AP;
    ap[0] = 10.0 * i, ap[1] = 0, ap[3] = 10.0 * i + 5, ap[4] = 3;
  }
  OrvDb* table = layer.GetKindDb(kOrvKindArc);
  ASSERT_TRUE(table->AddFieldNamed(kOrvFieldInteger, u"class", 0, 4));
  const int field = table->GetFieldCount() - 1;
  for (int n = 1; n <= 4; ++n) table->SetCellDouble(field, n, 100 + n);
  layer.DeleteArc(2);
  const std::vector<uint8_t> bytes = SavedImage(layer);
  OrvLayer back;
  QyMemFile memory;
  memory.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  memory.Seek(0, CFile::begin);
  int code = 0;
  ASSERT_EQ(back.LoadBinary(&memory, &code, nullptr), 1) << code;
  ASSERT_EQ(back.GetCount(kOrvKindArc, 1), 3);
  EXPECT_EQ(back.GetCount(kOrvKindNode, 1), 0);
  const int kept[] = {1, 3, 4};
  for (int n = 1; n <= 3; ++n) {
    const OrvArcRecord* arc = back.GetArc(n, 0);
    ASSERT_NE(arc, nullptr) << n;
    EXPECT_EQ(arc->N1, 0) << n;
    EXPECT_EQ(arc->N2, 0) << n;
    EXPECT_EQ(arc->AP[0], 10.0 * (kept[n - 1] - 1)) << n;
    EXPECT_EQ(back.GetKindDb(kOrvKindArc)->GetCellDouble(field, n, 0), 100 + kept[n - 1]) << n;
  }
}

TEST(OrvLayerPack, APolygonLosingItsArcGoesAndItsIslandStaysFindable) {
  OrvLayer layer;
  BuildScene(layer);
  // Polygon 1 (the left square) still names arc 6 after the arc went
  // without the edit that would have taken the polygon with it.
  layer.GetArc(6, 0)->Valid = 0;
  EXPECT_EQ(1, layer.PackRecords());
  EXPECT_EQ(2, layer.GetCount(kOrvKindPolygon, 1));
  // The island was polygon 3, now 2, with its parent gone: a top-level
  // polygon of the universe, found at a point inside it.
  EXPECT_EQ(0, layer.GetPolygon(2, 0)->PAR);
  EXPECT_EQ(2, layer.FindPolygonAt(_FPOINT(3, 3), 0, 0));
  // The polygon union {3, 1} names the island by its new number and the
  // dropped polygon by 0, which the next pack removes.
  const OrvUnionRecord* polygons = layer.GetAuxRecord(kOrvKindPolygon, 1, 0);
  ASSERT_NE(polygons, nullptr);
  ASSERT_EQ(2, polygons->MemberCount);
  EXPECT_EQ(2, polygons->Members[0]);
  EXPECT_EQ(0, polygons->Members[1]);
  EXPECT_EQ(1, layer.PackRecords());
  polygons = layer.GetAuxRecord(kOrvKindPolygon, 1, 0);
  ASSERT_EQ(1, polygons->MemberCount);
  EXPECT_EQ(2, polygons->Members[0]);
}

TEST(OrvLayerPack, APilotFollowsItsMemberAndAnEmptyUnionGoes) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  for (int i = 1; i <= 4; ++i) {
    const _FPOINT p(i, 0);
    layer.AddPoint(1, &p, 0);
  }
  const int32_t gone[] = {1}, kept[] = {2, 3, 4};
  layer.AddUnion(kOrvKindPoint, 1, 1, gone);
  const int onion = layer.AddUnion(kOrvKindPoint, 1, 3, kept);
  layer.SetUnionPilot(kOrvKindPoint, onion, 3, 1);  // the pilot is point 4
  layer.DeletePoint(1);
  layer.DeletePoint(2);
  EXPECT_EQ(1, layer.PackRecords());
  EXPECT_EQ(1, layer.GetCount(kOrvKindPointUnion, 1));
  const OrvUnionRecord* left = layer.GetAuxRecord(kOrvKindPoint, 1, 0);
  ASSERT_NE(left, nullptr);
  ASSERT_EQ(2, left->MemberCount);
  EXPECT_EQ(1, left->Members[0]);
  EXPECT_EQ(2, left->Members[1]);
  EXPECT_EQ(2, left->Pilot);  // still the former point 4
}

TEST(OrvLayerDeferredSource, TheThreeTests) {
  OrvLayer layer;
  EXPECT_EQ(0, layer.IsDeferredSourceReady());
  EXPECT_EQ(0, layer.HasDeferredRecord());
  EXPECT_EQ(0, layer.HasDeferredSource());
  layer.m_stateInt = 3;  // a mode without a path is not ready
  EXPECT_EQ(0, layer.IsDeferredSourceReady());
  EXPECT_EQ(0, layer.HasDeferredSource());
  layer.m_recordPresent = 77;
  EXPECT_EQ(77, layer.HasDeferredRecord());
  EXPECT_EQ(1, layer.HasDeferredSource());
  EXPECT_EQ(0, layer.PackRecords());
  layer.m_recordPresent = 0;
  layer.m_stateInt = 0;
  layer.m_stateByte = 1;
  EXPECT_EQ(1, layer.HasDeferredSource());
  EXPECT_EQ(0, layer.PackRecords());
}

TEST(OrvLayerArcShapes, AllArcsOrTheMarkedOnes) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  AddLine(layer, {{0, 0}, {1, 0.001}, {2, 0}, {3, 0.001}, {4, 0}});
  AddLine(layer, {{0, 5}, {1, 5.001}, {2, 5}});
  layer.RebuildNodes(0, nullptr);
  layer.SetRecordFlags(kOrvKindArc, 2, 0, 1);
  EXPECT_EQ(1, layer.ProcessAllArcShapes(4, 0.01, 0, 0, 1, nullptr));
  EXPECT_EQ(5, layer.GetArc(1, 0)->PointCount);
  EXPECT_EQ(2, layer.GetArc(2, 0)->PointCount);
  EXPECT_EQ(1, layer.ProcessAllArcShapes(4, 0.01, 0, 0, 0, nullptr));
  EXPECT_EQ(2, layer.GetArc(1, 0)->PointCount);
  EXPECT_EQ(0, layer.ProcessAllArcShapes(4, 0.01, 0, 0, 0, nullptr));
}

TEST(OrvLayerRenderKeys, MainAndSubKeysByFlagAndType) {
  OrvLayer layer;
  OrvDb* table = layer.GetKindDb(kOrvKindPoint);
  struct Field {
    int type;
    uint8_t main, sub;
  } fields[] = {
      {kOrvFieldInteger, 1, 0},  // 0: main, replaced by 1
      {kOrvFieldInteger, 1, 0},  // 1: main key
      {kOrvFieldColor, 1, 1},    // 2: both flags, colour: key 2, never key 0
      {kOrvFieldReal, 0, 1},     // 3: sub key of number
      {kOrvFieldMask, 0, 1},     // 4: sub key of mask
      {kOrvFieldString, 0, 1},   // 5: no role
  };
  for (const Field& f : fields) {
    ASSERT_TRUE(table->AddFieldNamed(f.type, u"f", 0, 8));
    const int index = table->GetFieldCount() - 1;
    table->GetField(index)->RenderKey = f.main;
    table->GetField(index)->RenderSubKey = f.sub;
  }
  int32_t keys[4];
  EXPECT_EQ(1, layer.GetRenderKeyFields(kOrvKindPoint, keys));
  EXPECT_EQ(1, keys[0]);
  EXPECT_EQ(3, keys[1]);
  EXPECT_EQ(2, keys[2]);
  EXPECT_EQ(4, keys[3]);
  // A table whose only main key is real takes it in the second pass.
  OrvLayer other;
  OrvDb* arcs = other.GetKindDb(kOrvKindArc);
  ASSERT_TRUE(arcs->AddFieldNamed(kOrvFieldReal, u"r", 0, 8));
  const int real = arcs->GetFieldCount() - 1;
  arcs->GetField(real)->RenderKey = 1;
  EXPECT_EQ(1, other.GetRenderKeyFields(kOrvKindArc, keys));
  EXPECT_EQ(real, keys[0]);
  EXPECT_EQ(-1, keys[1]);
  EXPECT_EQ(0, other.GetRenderKeyFields(7, keys));
  EXPECT_EQ(-1, keys[0]);
  // Without a project and a symbology service no table is found.
  EXPECT_EQ(nullptr, layer.FindKindNamedItem(kOrvKindPoint));
}

}  // namespace
