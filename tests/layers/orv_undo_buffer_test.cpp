/*
 * Checks the buffer that records layer objects before a change and puts them back on undo. The
 * buffer is a run of bytes holding records one after another, each led by a header with its kind,
 * layer, number and size; steps mark where in that run they start. Tests either save objects
 * directly and read the headers, or begin a step on the test project, edit the layer and call Undo
 * and Redo. A layer is recorded only in the buffer of the project that owns it. The limit tests
 * need no layer: they fill buffers with bare markers.
 */
#include "layers/orv_undo_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "core/orv_le.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "layer_test_network.h"
#include "layer_test_project.h"
#include "layer_topology_check.h"
#include "layers/orv_layer.h"
#include "platform/plat_utf8.h"

namespace {

// The six 32-bit numbers at the front of a record, 24 bytes in all. The size counts the header
// too.
struct Header {
  int32_t kind, id, subKind, number, reserved, size;
};

// The offset must be the start of a record, as ListRecords returns them. The numbers are read as
// little-endian whatever the machine.
Header HeaderAt(const OrvUndoBuffer& buffer, int32_t at) {
  const uint8_t* p = buffer.GetData() + at;
  return {orv_le::GetI32(p),      orv_le::GetI32(p + 4),  orv_le::GetI32(p + 8),
          orv_le::GetI32(p + 12), orv_le::GetI32(p + 16), orv_le::GetI32(p + 20)};
}

// With no records it returns a header of zeros, so the checks fail on the kind or size instead of
// reading outside the buffer.
Header LastHeader(const OrvUndoBuffer& buffer) {
  const std::vector<int32_t> records = buffer.ListRecords(0, buffer.GetUsedLength());
  return records.empty() ? Header{} : HeaderAt(buffer, records.back());
}

class OrvUndoBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The owner must be set for the project's buffer to accept this layer's records.
    layer.SetOwnerProject(&project);
    BuildTwoSquares(layer);
  }
  // Declared before the layer, so it is destroyed after it and the owner outlives the layer that
  // refers to it.
  TestUndoProject project;
  OrvLayer layer;
};

TEST_F(OrvUndoBufferTest, RecordSizesFollowTheRecordState) {
  OrvUndoBuffer& buffer = project.undo;
  const int id = layer.GetObjectId();
  const int arcsAtNode1 = layer.GetNode(1, 0)->ArcCount;
  ASSERT_EQ(1, buffer.SaveNode(id, 1));
  Header header = LastHeader(buffer);
  EXPECT_EQ(1, header.kind);
  EXPECT_EQ(id, header.id);
  EXPECT_EQ(0, header.subKind);
  EXPECT_EQ(1, header.number);
  EXPECT_EQ(0, header.reserved);
  // 68 fixed bytes and 4 for each entry of the node's arc list.
  EXPECT_EQ(68 + 4 * arcsAtNode1, header.size);

  // A node that is not valid is saved without its list, leaving the 68 fixed bytes.
  layer.GetNode(1, 0)->Valid = 0;
  ASSERT_EQ(1, buffer.SaveNode(id, 1));
  EXPECT_EQ(68, LastHeader(buffer).size);
  // The second argument 1 is needed here: with 0 the invalid node would not be returned.
  layer.GetNode(1, 1)->Valid = 1;

  // Number 0 is refused for arcs, although polygon 0 further down can be saved.
  EXPECT_EQ(0, buffer.SaveArc(id, 0));
  ASSERT_EQ(1, buffer.SaveArc(id, 8));
  // Five vertices of three doubles each: 116 + 120 + 4 = 240 bytes.
  EXPECT_EQ(116 + 24 * 5 + 4, LastHeader(buffer).size);

  ASSERT_EQ(1, buffer.SavePolygon(id, 0));
  EXPECT_EQ(112 + 4 * 2, LastHeader(buffer).size);  // polygon 0 with its two children
  ASSERT_EQ(1, buffer.SavePolygon(id, 1));
  // Polygon 1 has two lists, of four entries and of one: 112 + 16 + 4 = 132 bytes.
  EXPECT_EQ(112 + 4 * 4 + 4 * 1, LastHeader(buffer).size);
  layer.DeletePolygon(2);
  ASSERT_EQ(1, buffer.SavePolygon(id, 2));
  EXPECT_EQ(112, LastHeader(buffer).size);

  const _FPOINT at(1, 1);
  layer.AddPoint(1, &at, 0);
  ASSERT_EQ(1, buffer.SavePoint(id, 1));
  EXPECT_EQ(60, LastHeader(buffer).size);

  const int32_t members[] = {1, 2};
  layer.AddUnion(kOrvKindArc, 1, 2, members);
  ASSERT_EQ(1, buffer.SaveElement(id, kOrvKindArc, 1));
  header = LastHeader(buffer);
  EXPECT_EQ(6, header.kind);
  EXPECT_EQ(kOrvKindArc, header.subKind);
  EXPECT_EQ(68, header.size);

  ASSERT_EQ(1, buffer.MarkElementAdded(id, kOrvKindArc, 1));
  // A marker only says that the element was added, so it is the 24-byte header with nothing after
  // it.
  header = LastHeader(buffer);
  EXPECT_EQ(106, header.kind);
  EXPECT_EQ(24, header.size);

  // The record sizes add up to the used length.
  int32_t total = 0;
  for (int32_t position : buffer.ListRecords(0, buffer.GetUsedLength())) total += HeaderAt(buffer, position).size;
  EXPECT_EQ(buffer.GetUsedLength(), total);
}

TEST_F(OrvUndoBufferTest, LayersOfOtherProjectsAreNotRecorded) {
  TestUndoProject other;
  EXPECT_EQ(0, other.undo.SaveNode(layer.GetObjectId(), 1));
  // An ID that belongs to no layer is refused in the same way, even by the right project's buffer.
  EXPECT_EQ(0, project.undo.SaveNode(layer.GetObjectId() + 12345, 1));
  EXPECT_EQ(0, other.undo.GetUsedLength());
}

TEST_F(OrvUndoBufferTest, DisabledBufferRefusesEverything) {
  OrvUndoBuffer& buffer = project.undo;
  ASSERT_EQ(1, buffer.PushStep(u"one"));
  buffer.SaveNode(layer.GetObjectId(), 1);
  buffer.SetEnabled(0);
  EXPECT_EQ(0, buffer.PushStep(u"two"));
  EXPECT_EQ(0, buffer.SaveNode(layer.GetObjectId(), 1));
  EXPECT_EQ(0, buffer.AddMarker(OrvUndoBuffer::kArcAdded, layer.GetObjectId(), 1));
  EXPECT_EQ(0, buffer.ApplyTopStep(nullptr));
  // Disabling stops new work but keeps the step already there.
  std::u16string title;
  EXPECT_EQ(1, buffer.GetTopTitle(&title));
  EXPECT_EQ(u"one", title);
  // Clear does more than empty the buffer: it also enables it again.
  buffer.Clear();
  EXPECT_EQ(1, buffer.IsEnabled());
  EXPECT_EQ(0, buffer.GetStepCount());
}

TEST_F(OrvUndoBufferTest, EmptyStepGoesWithoutReachingTheOtherBuffer) {
  ASSERT_EQ(1, project.BeginStep(u"nothing"));
  // The empty step is dropped and counts as nothing undone, so no step appears in the redo buffer
  // either.
  EXPECT_EQ(0, project.Undo());
  EXPECT_EQ(0, project.undo.GetStepCount());
  EXPECT_EQ(0, project.redo.GetStepCount());
}

TEST_F(OrvUndoBufferTest, RecordsBeforeTheFirstStepAreNeverApplied) {
  layer.MovePoint(1, _FPOINT());  // no point: nothing recorded
  const _FPOINT at(1, 1);
  layer.AddPoint(1, &at, 0);
  layer.MovePoint(1, _FPOINT(5, 5));
  // The move was recorded, but with no step begun there is nothing for Undo to apply, and the
  // point stays at 5.
  EXPECT_GT(project.undo.GetUsedLength(), 0);
  EXPECT_EQ(0, project.Undo());
  EXPECT_EQ(5, layer.GetPoint(1, 0)->P[0]);
}

TEST_F(OrvUndoBufferTest, SeveralRecordsOfOneObjectRestoreTheEarliest) {
  const _FPOINT at(1, 1);
  layer.AddPoint(1, &at, 0);
  project.BeginStep(u"moves");
  layer.MovePoint(1, _FPOINT(2, 2));
  layer.MovePoint(1, _FPOINT(3, 3));
  // The two records hold x = 1 and x = 2. Both are applied, and the point must end at 1, the state
  // before the step.
  EXPECT_EQ(2, project.Undo());
  EXPECT_EQ(1, layer.GetPoint(1, 0)->P[0]);
  EXPECT_EQ(2, project.Redo());
  EXPECT_EQ(3, layer.GetPoint(1, 0)->P[0]);
}

// A list inside the layer's shared block is never freed by a restore; the
// restored record gets a list of its own.
TEST_F(OrvUndoBufferTest, RestoreLeavesListsInTheSharedBlockAlone) {
  auto* block = static_cast<uint8_t*>(std::calloc(64, 1));
  layer.SetSharedVertexBlock(block, 64);
  OrvNodeRecord* node = layer.GetNode(1, 0);
  // Copied first, because the next call frees the node's list.
  const std::vector<int32_t> entries(node->Arcs, node->Arcs + node->ArcCount);
  layer.FreeVertexBuffer(node->Arcs);
  node->Arcs = reinterpret_cast<int32_t*>(block);
  std::copy(entries.begin(), entries.end(), node->Arcs);

  project.BeginStep(u"");
  // Entries can be negative, so the sign is removed to get the arc number.
  const int arc = std::abs(entries[0]);
  ASSERT_EQ(1, layer.DeleteArc(arc));
  EXPECT_GT(project.Undo(), 0);
  node = layer.GetNode(1, 0);
  ASSERT_NE(nullptr, node);
  // The deletion changed this node, so Undo had to restore its list: now outside the block, with
  // the same entries.
  EXPECT_FALSE(layer.IsInSharedVertexBlock(node->Arcs));
  EXPECT_EQ(entries, std::vector<int32_t>(node->Arcs, node->Arcs + node->ArcCount));
  EXPECT_TRUE(CheckLayerTopology(layer).empty());
}

// Limits come from the settings: a file of the test's own.
class OrvUndoBufferLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drops settings held from before, so that the values come from this test's file. TearDown
    // does the same for the tests that follow.
    QyResetProfileStore();
    QySetProfileFile(plat::FromUtf8(scratch.Path("velunor.ini")).c_str());
  }
  void TearDown() override { QyResetProfileStore(); }
  // Pushes a step holding one marker record per step number.
  static void PushSteps(OrvUndoBuffer& buffer, int count) {
    for (int step = 1; step <= count; ++step) {
      buffer.PushStep(u"");
      // Step n holds n markers of 24 bytes, so the start offsets tell which steps are left.
      for (int i = 0; i < step; ++i) buffer.AddMarker(OrvUndoBuffer::kNodeAdded, 1, step);
    }
  }
  TestScratch scratch;
};

TEST_F(OrvUndoBufferLimitsTest, StepAndByteLimitsTrimTheOldestStep) {
  // The setting is written before the buffer is made; each new limit below gets a new buffer.
  ASSERT_EQ(1, QyWriteProfileInt(u"SystemEnvMgr", u"UndoVecNum", 3));
  {
    OrvUndoBuffer buffer(nullptr);
    EXPECT_EQ(3, buffer.GetStepLimit());
    EXPECT_EQ(16 * 1048576, buffer.GetByteLimit());
    PushSteps(buffer, 4);
    ASSERT_EQ(3, buffer.GetStepCount());
    // Step 1 is gone and steps 2, 3 and 4 remain with 2 + 3 + 4 = 9 records. The offsets have
    // moved down, so the starts are 0, 2 and 5 records.
    EXPECT_EQ(0, buffer.GetStep(0)->Start);
    EXPECT_EQ(2 * 24, buffer.GetStep(1)->Start);
    EXPECT_EQ(5 * 24, buffer.GetStep(2)->Start);
    // The first record now belongs to step 2: the bytes moved to the front together with the
    // offsets.
    EXPECT_EQ(2, HeaderAt(buffer, 0).number);
    EXPECT_EQ(9 * 24, buffer.GetUsedLength());
  }
  ASSERT_EQ(1, QyWriteProfileInt(u"SystemEnvMgr", u"UndoVecNum", 1));
  {
    OrvUndoBuffer buffer(nullptr);
    PushSteps(buffer, 3);
    ASSERT_EQ(1, buffer.GetStepCount());
    EXPECT_EQ(0, buffer.GetStep(0)->Start);
    EXPECT_EQ(3 * 24, buffer.GetUsedLength());
  }
  ASSERT_EQ(1, QyWriteProfileInt(u"SystemEnvMgr", u"UndoVecNum", 50));
  // With a limit of 0 bytes a single record is already too much, while 50 steps keep the step
  // limit out of play.
  ASSERT_EQ(1, QyWriteProfileInt(u"SystemEnvMgr", u"UndoVecSize", 0));
  {
    OrvUndoBuffer buffer(nullptr);
    buffer.PushStep(u"empty");
    // Nothing has been recorded yet, and 0 bytes are not over a limit of 0, so the step named
    // empty stays for now.
    buffer.PushStep(u"first");
    buffer.AddMarker(OrvUndoBuffer::kNodeAdded, 1, 1);
    // Over the byte limit each push drops exactly one step, the oldest.
    buffer.PushStep(u"second");
    buffer.AddMarker(OrvUndoBuffer::kNodeAdded, 1, 2);
    ASSERT_EQ(2, buffer.GetStepCount());
    EXPECT_EQ(u"first", buffer.GetStep(0)->Title);
    // 48 bytes are in use, so the step named first goes with its 24. The rest is still over the
    // limit, but one push drops no more than one step.
    buffer.PushStep(u"third");
    ASSERT_EQ(2, buffer.GetStepCount());
    EXPECT_EQ(u"second", buffer.GetStep(0)->Title);
    EXPECT_EQ(2, HeaderAt(buffer, 0).number);
    EXPECT_EQ(24, buffer.GetUsedLength());
    buffer.PushStep(u"fourth");
    ASSERT_EQ(2, buffer.GetStepCount());
    EXPECT_EQ(u"third", buffer.GetStep(0)->Title);
    EXPECT_EQ(0, buffer.GetUsedLength());
    // Within the limit again: nothing is dropped.
    buffer.PushStep(u"fifth");
    EXPECT_EQ(3, buffer.GetStepCount());
  }
}

}  // namespace

// A polygon dropped with its lists still attached (as the island rebuild
// drops degenerate ones) gets the saved lists back and its own are freed,
// not leaked (run under valgrind to see the difference).
TEST_F(OrvUndoBufferTest, RestoringADroppedPolygonReplacesTheListsItStillOwns) {
  OrvPolygonRecord* polygon = layer.GetPolygon(1, 0);
  ASSERT_NE(nullptr, polygon);
  const std::vector<int32_t> boundary(polygon->PBA, polygon->PBA + polygon->BoundaryCount);
  project.BeginStep(u"");
  // Saved while the polygon is still valid, so that the record holds its lists and Undo makes it
  // valid again.
  ASSERT_EQ(1, layer.UndoSavePolygon(1));
  polygon->Valid = 0;
  ASSERT_NE(nullptr, polygon->PBA);
  EXPECT_GT(project.Undo(), 0);
  polygon = layer.GetPolygon(1, 0);
  ASSERT_NE(nullptr, polygon);
  EXPECT_EQ(boundary, std::vector<int32_t>(polygon->PBA, polygon->PBA + polygon->BoundaryCount));
}

// An arc's colour map (its curve definition) travels with the arc: a
// restored arc takes back the map it had, and undoing an added arc takes
// its map away.
TEST_F(OrvUndoBufferTest, AnArcsColourMapIsRecordedRestoredAndRemovedWithIt) {
  const int id = layer.GetObjectId();
  const _FPOINT first[2] = {_FPOINT(1, 1), _FPOINT(2, 1)};
  const _FPOINT second[2] = {_FPOINT(5, 5), _FPOINT(9, 5)};
  ASSERT_TRUE(layer.GetColorMap()->Set(8, first, 2, kOrvCurveCircle, 1000));
  const int arcPoints = layer.GetArc(8, 0)->PointCount;
  project.BeginStep(u"curve");
  ASSERT_EQ(1, project.undo.SaveArc(id, 8));
  // The map adds 32 bytes and 24 for each of its two points, 80 in all, behind the arc's own data.
  EXPECT_EQ(116 + 24 * arcPoints + 4 + 32 + 2 * 24, LastHeader(project.undo).size);
  // Changed without another record, so only the one saved above can bring the first map back.
  ASSERT_TRUE(layer.GetColorMap()->Set(8, second, 2, kOrvCurveCircle, 2000));
  EXPECT_GT(project.Undo(), 0);
  const OrvArcCurve* restored = layer.GetColorMap()->Find(8);
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(1, restored->points[0].x);
  EXPECT_EQ(1000u, restored->time);
  EXPECT_GT(project.Redo(), 0);
  ASSERT_NE(layer.GetColorMap()->Find(8), nullptr);
  EXPECT_EQ(5, layer.GetColorMap()->Find(8)->points[0].x);

  // An arc recorded without a map keeps the one it has now.
  layer.GetColorMap()->Remove(7);
  project.BeginStep(u"no curve");
  ASSERT_EQ(1, project.undo.SaveArc(id, 7));
  ASSERT_TRUE(layer.GetColorMap()->Set(7, first, 2, kOrvCurveCircle, 3000));
  EXPECT_GT(project.Undo(), 0);
  EXPECT_NE(layer.GetColorMap()->Find(7), nullptr);

  project.BeginStep(u"new arc");
  const _FPOINT line[2] = {_FPOINT(0, 0), _FPOINT(3, 4)};
  // AddArc records the addition in the step by itself; the map is set afterwards and not recorded,
  // yet Undo must remove it along with the arc.
  const int added = layer.AddArc(line, 2, 0, 0);
  ASSERT_GT(added, 0);
  ASSERT_TRUE(layer.GetColorMap()->Set(added, first, 2, kOrvCurveCircle, 0));
  EXPECT_GT(project.Undo(), 0);
  EXPECT_EQ(nullptr, layer.GetColorMap()->Find(added));
}
