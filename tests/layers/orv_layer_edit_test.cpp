/*
 * These tests drive the layer's editing calls on small hand-made arcs, nodes, points and unions
 * and check the records, the per-kind attribute tables and the network links afterwards. The
 * larger cases build the two-squares network, run an edit and pass the layer to
 * CheckLayerTopology, whose list of texts is empty when arcs and nodes agree. The undo cases take
 * a snapshot before and after one step of a test project and compare both with what Undo and Redo
 * bring back. In most record getters here a second argument of 0 hides deleted records, while 1
 * also returns them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "layer_test_network.h"
#include "layer_test_project.h"
#include "layer_topology_check.h"
#include "layers/orv_layer.h"

namespace {

// Puts "; " after each text, so "a" and "b" give "a; b; " and an empty list gives an empty string.
// The assertions stream it as their message, which GoogleTest evaluates only when they fail.
std::string Joined(const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& text : texts) all += text + "; ";
  return all;
}

// The second arc starts at (5, 5), where the first one ends, yet AddArc does not join them: two
// open arcs give 2 + 2 = 4 nodes.
TEST(OrvLayerEditTest, AddArcGivesEveryArcNodesOfItsOwn) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  const int first = AddLine(layer, {{0, 0}, {5, 0}, {5, 5}});
  const int second = AddLine(layer, {{5, 5}, {9, 9}});
  EXPECT_EQ(1, first);
  EXPECT_EQ(2, second);
  EXPECT_EQ(4, layer.GetCount(kOrvKindNode, 1));
  const OrvArcRecord* arc = layer.GetArc(first, 0);
  ASSERT_NE(nullptr, arc);
  EXPECT_EQ(3, arc->PointCount);
  EXPECT_EQ(0, arc->Bounds[0]);
  EXPECT_EQ(5, arc->Bounds[3]);
  EXPECT_EQ(1, arc->N1);
  EXPECT_EQ(2, arc->N2);
  // A node lists an arc that starts there with a positive number and one that ends there with a
  // negative number. Node 2 is the end of arc 1, so its entry is -1.
  EXPECT_EQ(-first, layer.GetNode(2, 0)->Arcs[0]);
  // The attribute tables grow with the objects: two arcs give two arc records and four nodes give
  // four node records.
  EXPECT_EQ(2, layer.GetKindDb(kOrvKindArc)->GetCount(0));
  EXPECT_EQ(4, layer.GetKindDb(kOrvKindNode)->GetCount(0));
  EXPECT_TRUE(CheckLayerTopology(layer).empty()) << Joined(CheckLayerTopology(layer));
  EXPECT_EQ(1, layer.IsModified());
}

// The refusal must leave nothing behind, so the node count is checked as well as the arc count.
TEST(OrvLayerEditTest, AddArcRefusesASingleVertex) {
  OrvLayer layer;
  const _FPOINT one(1, 1);
  EXPECT_EQ(0, layer.AddArc(&one, 1, 0, 0));
  EXPECT_EQ(0, layer.GetCount(kOrvKindArc, 1));
  EXPECT_EQ(0, layer.GetCount(kOrvKindNode, 1));
}

// A ring whose ends agree in x and y but whose z differs by the tolerance:
// one node with the two-dimensional test, two with the three-dimensional one.
TEST(OrvLayerEditTest, ClosednessFollowsTheDimensionFlag) {
  struct Case {
    double dz;
    uint32_t flags;
    int nodes;
  };
  // With tolerance 0.1 and flag 0, a z offset of 0.5 does not count and the ring closes in one
  // node. With flag 1 offsets of 0.5 and 0.1 keep two nodes, and 0.05 closes the ring.
  const Case cases[] = {{0.5, 0, 1}, {0.5, 1, 2}, {0.1, 1, 2}, {0.05, 1, 1}};
  for (const Case& c : cases) {
    OrvLayer layer;
    SetPlaneTolerance(layer, 0.1);
    const int arc = AddLine(layer, {{0, 0, 0}, {0, 5, 0}, {5, 5, 0}, {0.05, 0.05, c.dz}}, c.flags);
    ASSERT_EQ(1, arc);
    EXPECT_EQ(c.nodes, layer.GetCount(kOrvKindNode, 1)) << c.dz << " " << c.flags;
    if (c.nodes == 1) {
      const OrvNodeRecord* node = layer.GetNode(1, 0);
      // One node serves both ends of a closed arc, so it lists the arc twice: 1 for the start and
      // -1 for the end.
      ASSERT_EQ(2, node->ArcCount);
      EXPECT_EQ(1, node->Arcs[0]);
      EXPECT_EQ(-1, node->Arcs[1]);
      EXPECT_EQ(1, layer.GetArc(1, 0)->N2);
    }
  }
}

// A node that loses its last arc end goes with the arc. Both records stay in their arrays, without
// their lists, and can still be reached with a second argument of 1.
TEST(OrvLayerEditTest, DeletingAClosedArcDeletesItsNode) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  AddLine(layer, {{0, 0}, {0, 1}, {1, 1}, {0, 0}});
  EXPECT_EQ(1, layer.DeleteArc(1));
  EXPECT_EQ(nullptr, layer.GetNode(1, 0));
  EXPECT_EQ(nullptr, layer.GetNode(1, 1)->Arcs);
  EXPECT_EQ(nullptr, layer.GetArc(1, 1)->AP);
  // The vertex count survives the deletion although AP is null, so the count alone does not show
  // that vertices are there.
  EXPECT_EQ(4, layer.GetArc(1, 1)->PointCount);
  EXPECT_EQ(0, layer.DeleteArc(1));
  EXPECT_EQ(0, layer.DeleteArc(7));
}

// The last argument of AddNode picks the attribute record that the new node copies. 0 copies
// record 0, -999 leaves the node's record as it is, and a number beyond the table gives an empty
// record.
TEST(OrvLayerEditTest, NodeTemplateChoosesTheAttributeRecord) {
  OrvLayer layer;
  OrvDb* table = layer.GetKindDb(kOrvKindNode);
  ASSERT_EQ(1, table->AddFieldNamed(kOrvFieldInteger, u"Code", 0, 16));
  const int field = table->GetFieldCount() - 1;
  // Record 1 is created and given 7 before any node exists, so that the copy of 42 from record 0
  // can be seen to overwrite it.
  table->SetRecordCount(1);
  table->SetCellInt(field, 0, 42);
  table->SetCellInt(field, 1, 7);
  ASSERT_EQ(42, table->GetCellInt(field, 0, 1));
  ASSERT_EQ(7, table->GetCellInt(field, 1, 1));
  EXPECT_EQ(1, layer.AddNode(1, 0, nullptr, 0));
  EXPECT_EQ(42, table->GetCellInt(field, 1, 1));
  // This value is written ahead of node 2. It survives because -999 asks for no copy.
  table->SetCellInt(field, 2, 9);
  EXPECT_EQ(2, layer.AddNode(1, 0, nullptr, -999));
  EXPECT_EQ(9, table->GetCellInt(field, 2, 1));
  EXPECT_EQ(3, layer.AddNode(1, 2, nullptr, 500));
  EXPECT_EQ(0, table->GetCellInt(field, 3, 1));
  EXPECT_EQ(2, layer.GetNode(3, 0)->ArcCount);
  EXPECT_EQ(3, table->GetCount(0));
}

TEST(OrvLayerEditTest, RemoveDuplicateVerticesCases) {
  struct Case {
    std::vector<_FPOINT> vertices;
    int result;
    int remaining;
    bool valid;
  };
  // One call takes a run of three equal vertices from four vertices down to three. When only two
  // equal vertices exist nothing usable is left, so the count becomes 0 and the arc is no longer
  // valid.
  const Case cases[] = {
      {{{0, 0}, {0, 0}, {0, 0}, {1, 0}}, 1, 3, true},
      {{{0, 0}, {1, 0}, {2, 0}}, 0, 3, true},
      {{{0, 0}, {1, 0}, {1, 0}}, 1, 2, true},
      {{{3, 3}, {3, 3}}, 1, 0, false},
  };
  for (const Case& c : cases) {
    OrvLayer layer;
    SetPlaneTolerance(layer, 1e-9);
    ASSERT_EQ(1, layer.AddArc(c.vertices.data(), static_cast<int>(c.vertices.size()), 0, 0));
    const int nodesBefore = layer.GetNode(1, 0) ? layer.GetNode(1, 0)->ArcCount : 0;
    EXPECT_EQ(c.result, layer.RemoveDuplicateVertices(1));
    const OrvArcRecord* arc = layer.GetArc(1, 1);
    EXPECT_EQ(c.remaining, arc->PointCount);
    EXPECT_EQ(c.valid, arc->Valid == 1);
    if (!c.valid) {
      EXPECT_EQ(nullptr, arc->AP);
      // The arc is dropped without being unlinked: its node still lists as many arc ends as
      // before. DeleteArc differs here, since it removes the node of a closed arc.
      EXPECT_EQ(nodesBefore, layer.GetNode(1, 0)->ArcCount);
    }
  }
}

TEST(OrvLayerEditTest, PointsMoveAndDelete) {
  OrvLayer layer;
  const _FPOINT at(1, 2, 3);
  EXPECT_EQ(1, layer.AddPoint(1, &at, 0));
  EXPECT_EQ(1, layer.MovePoint(1, _FPOINT(4, 5, 6)));
  EXPECT_EQ(4, layer.GetPoint(1, 0)->P[0]);
  EXPECT_EQ(0, layer.MovePoint(2, _FPOINT()));
  EXPECT_EQ(1, layer.DeletePoint(1));
  EXPECT_EQ(0, layer.DeletePoint(1));
  // The deleted point keeps its last coordinates, here the z of the move to (4, 5, 6).
  EXPECT_EQ(6, layer.GetPoint(1, 1)->P[2]);
}

TEST(OrvLayerEditTest, TwoSquaresNetworkIsConsistent) {
  OrvLayer layer;
  BuildTwoSquares(layer);
  EXPECT_TRUE(CheckLayerTopology(layer).empty()) << Joined(CheckLayerTopology(layer));
  EXPECT_EQ(7, layer.GetCount(kOrvKindNode, 0));
  // Arc 7 is the shared side, with polygon 1 on its left and polygon 2 on its right.
  EXPECT_EQ(1, layer.GetArc(7, 0)->LA);
  EXPECT_EQ(2, layer.GetArc(7, 0)->RA);
  // The island's ring has the island on its right and the left square
  // outside.
  EXPECT_EQ(3, layer.GetArc(8, 0)->RA);
  EXPECT_EQ(1, layer.GetArc(8, 0)->LA);
  // A side number of 0 means that no polygon lies there, as on the outside of the network.
  EXPECT_EQ(0, layer.GetArc(1, 0)->RA);
}

// Each edit keeps the topology consistent; undoing it gives back every
// record byte for byte, and redoing it gives back the edited layer.
TEST(OrvLayerEditTest, EditsKeepTopologyAndUndoRestoresExactly) {
  struct Case {
    const char* name;
    std::function<void(OrvLayer&)> edit;
  };
  const std::vector<Case> cases = {
      {"add a free arc", [](OrvLayer& l) { AddLine(l, {{30, 0}, {40, 5}}); }},
      {"add a closed arc", [](OrvLayer& l) { AddLine(l, {{30, 0}, {30, 5}, {35, 5}, {30, 0}}); }},
      {"delete the shared arc", [](OrvLayer& l) { EXPECT_EQ(1, l.DeleteArc(7)); }},
      {"delete an outer arc", [](OrvLayer& l) { EXPECT_EQ(1, l.DeleteArc(1)); }},
      {"delete the island ring", [](OrvLayer& l) { EXPECT_EQ(1, l.DeleteArc(8)); }},
      {"delete two arcs", [](OrvLayer& l) {
         EXPECT_EQ(1, l.DeleteArc(2));
         EXPECT_EQ(1, l.DeleteArc(3));
       }},
      {"split an arc in two", [](OrvLayer& l) {
         // Arc 2 is replaced by two arcs meeting in a new node; the halves are
         // linked to the existing end nodes by hand.
         const int start = l.GetArc(2, 0)->N1;
         // Both end numbers are read before the delete, because GetArc with 0 is meant for records
         // that are still valid.
         const int end = l.GetArc(2, 0)->N2;
         EXPECT_EQ(1, l.DeleteArc(2));
         const _FPOINT split(15, 0);
         // The node is created with room for two arc ends. Its list is filled below, once the
         // numbers of both halves are known.
         const int middle = l.AddNode(1, 2, &split, 0);
         const int a = l.AddArcBuffer(1, 2, start, middle, 0);
         const int b = l.AddArcBuffer(1, 2, middle, end, 0);
         double* av = l.GetArc(a, 0)->AP;
         // Vertices are stored as x, y, z triples, so index 3 is the x of the second vertex. The
         // halves run from 10 to 15 and from 15 to 20 along y = 0.
         av[0] = 10, av[3] = 15;
         double* bv = l.GetArc(b, 0)->AP;
         bv[0] = 15, bv[3] = 20;
         l.GetNode(middle, 0)->Arcs[0] = -a;
         l.GetNode(middle, 0)->Arcs[1] = b;
         // The vertices were written straight into the buffers, so the bounds have to be computed
         // again by hand.
         l.UpdateArcBounds(l.GetArc(a, 0));
         l.UpdateArcBounds(l.GetArc(b, 0));
         // Records built by hand must be reported to the undo step as added, or Undo would not
         // know to take them away.
         l.UndoMarkArcAdded(a);
         l.UndoMarkArcAdded(b);
         l.UndoMarkNodeAdded(middle);
         for (int n : {start, end}) {
           // The node has to be saved before its list changes, because Undo restores what was
           // saved.
           l.UndoSaveNode(n);
           OrvNodeRecord* node = l.GetNode(n, 0);
           node->Arcs = static_cast<int32_t*>(l.ReallocVertexBuffer(node->Arcs, sizeof(int32_t) * node->ArcCount,
                                                                     sizeof(int32_t) * (node->ArcCount + 1)));
           // DeleteArc(2) took one entry from each end node, so each gets one back: the start
           // lists a as outgoing, the end lists b as incoming.
           node->Arcs[node->ArcCount++] = n == start ? a : -b;
         }
       }},
      {"move and delete points", [](OrvLayer& l) {
         EXPECT_EQ(1, l.MovePoint(1, _FPOINT(8, 8)));
         EXPECT_EQ(1, l.DeletePoint(2));
       }},
      {"add a union and choose its pilot", [](OrvLayer& l) {
         // The new union and union 1, which existed before the step, both get a pilot. Undo
         // therefore has to remove one union and restore the other.
         const int32_t members[] = {1, 2};
         const int u = l.AddUnion(kOrvKindArc, 1, 2, members);
         EXPECT_EQ(1, l.SetUnionPilot(kOrvKindArc, u, 2, 0));
         EXPECT_EQ(1, l.SetUnionPilot(kOrvKindArc, 1, 1, 1));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The project is declared before the layer, so it is destroyed after the layer that points to
    // it.
    TestUndoProject project;
    OrvLayer layer;
    layer.SetOwnerProject(&project);
    BuildTwoSquares(layer);
    const _FPOINT a(1, 1), b(2, 2);
    layer.AddPoint(1, &a, 0);
    layer.AddPoint(1, &b, 0);
    const int32_t members[] = {3, 4, 5};
    layer.AddUnion(kOrvKindArc, 1, 3, members);
    // Taken after the whole setup and before BeginStep, so it is exactly the state that Undo must
    // reach.
    const LayerSnapshot before = TakeLayerSnapshot(layer);

    ASSERT_EQ(1, project.BeginStep(u"edit"));
    c.edit(layer);
    EXPECT_TRUE(CheckLayerTopology(layer).empty()) << Joined(CheckLayerTopology(layer));
    const LayerSnapshot edited = TakeLayerSnapshot(layer);

    EXPECT_GT(project.Undo(), 0);
    EXPECT_TRUE(CompareRestored(before, TakeLayerSnapshot(layer)).empty())
        << Joined(CompareRestored(before, TakeLayerSnapshot(layer)));
    EXPECT_TRUE(CheckLayerTopology(layer).empty()) << Joined(CheckLayerTopology(layer));

    EXPECT_GT(project.Redo(), 0);
    EXPECT_TRUE(CompareRestored(edited, TakeLayerSnapshot(layer)).empty())
        << Joined(CompareRestored(edited, TakeLayerSnapshot(layer)));
    EXPECT_TRUE(CheckLayerTopology(layer).empty()) << Joined(CheckLayerTopology(layer));
  }
}

// UndoSaveArc records only when the layer has an owner project and its undo switch is on;
// otherwise it answers 0.
TEST(OrvLayerEditTest, LayerOutsideAProjectRecordsNothing) {
  TestUndoProject project;
  OrvLayer layer;
  BuildTwoSquares(layer);
  EXPECT_EQ(0, layer.UndoSaveArc(1));
  layer.SetOwnerProject(&project);
  EXPECT_EQ(1, layer.UndoSaveArc(1));
  layer.SetUndoSwitch(0);
  EXPECT_EQ(0, layer.UndoSaveArc(1));
}

// A node move compares and copies x and y, or all three with flags 4; with
// flags 4 | 8 the arc ends take x and y only. A move that changes nothing
// answers 0, records nothing and leaves the layer unmodified.
TEST(OrvLayerEditTest, MoveNodeComparesAndMovesInTheDimensionsItsFlagsName) {
  struct Case {
    const char* name;
    _FPOINT to;
    int flags;
    int answer;
    double nodeZ, arcEndZ;  // the node's z and arc 2's first vertex z afterwards
  };
  // The node starts at (10, 0, 0). A target z of 7 is ignored with flags 0, so the first case is
  // no move at all. With 4 it reaches the node and the arc end, and with 4 | 8 the node gets 7
  // while the arc end stays at 0.
  const Case cases[] = {
      {"own place", _FPOINT(10, 0, 7), 0, 0, 0, 0},
      {"own place in 3D", _FPOINT(10, 0, 0), 4, 0, 0, 0},
      {"plane move keeps z", _FPOINT(11, 1, 7), 0, 1, 0, 0},
      {"3D move", _FPOINT(10, 0, 7), 4, 1, 7, 7},
      {"3D node, plane ends", _FPOINT(10, 0, 7), 4 | 8, 1, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TwoSquaresInAProject moved;
    OrvLayer& layer = moved.layer;
    TestUndoProject& project = moved.project;
    const int node = layer.GetArc(2, 0)->N1;
    // Building the network marks the layer modified, so the mark is cleared to let the check below
    // see the move alone.
    layer.ClearModified();
    ASSERT_EQ(1, project.BeginStep(u"move"));
    EXPECT_EQ(c.answer, layer.MoveNode(node, c.to, c.flags));
    EXPECT_EQ(c.answer, layer.IsModified() ? 1 : 0);
    EXPECT_EQ(c.to.x, layer.GetNode(node, 0)->P[0]);
    EXPECT_EQ(c.nodeZ, layer.GetNode(node, 0)->P[2]);
    EXPECT_EQ(c.to.x, layer.GetArc(2, 0)->AP[0]);
    EXPECT_EQ(c.arcEndZ, layer.GetArc(2, 0)->AP[2]);
    // Undo answers a positive number only if the move recorded something, so a refused move must
    // give none.
    EXPECT_EQ(c.answer, project.Undo() > 0 ? 1 : 0);
  }
}

// A deleted arc takes its curve record with it; the other arcs keep theirs.
TEST(OrvLayerEditTest, DeleteArcDropsTheArcsCurveRecord) {
  OrvLayer layer;
  BuildTwoSquares(layer);
  const _FPOINT circle[] = {{3, 3}, {4, 3}};
  ASSERT_TRUE(layer.GetColorMap()->Set(8, circle, 2, kOrvCurveCircle, 0));
  // Arc 1 gets a record too, so a delete that emptied the whole set would fail the last check.
  ASSERT_TRUE(layer.GetColorMap()->Set(1, circle, 2, kOrvCurveCircle, 0));
  EXPECT_EQ(1, layer.DeleteArc(8));
  EXPECT_EQ(nullptr, layer.GetColorMap()->Find(8));
  EXPECT_NE(nullptr, layer.GetColorMap()->Find(1));
}

}  // namespace
