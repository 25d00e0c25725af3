// A project for the layer edit tests: it holds an undo and a redo buffer,
// and the layers it owns record their edits in it.
#pragma once
#include <vector>

#include "core/orv_base.h"
#include "layers/orv_layer.h"
#include "layers/orv_undo_buffer.h"
#include "layers/orv_undo_recorder.h"
#include "layer_test_network.h"

// A project holding an undo and a redo buffer; layers whose owner it is
// record their edits in it.
class TestUndoProject : public OrvBase, public OrvUndoRecorder {
 public:
  TestUndoProject();
  ~TestUndoProject() override;

  int UndoSaveNode(int layerId, int node) override { return undo.SaveNode(layerId, node); }
  int UndoSaveArc(int layerId, int arc) override { return undo.SaveArc(layerId, arc); }
  int UndoSavePolygon(int layerId, int polygon) override { return undo.SavePolygon(layerId, polygon); }
  int UndoSavePoint(int layerId, int point) override { return undo.SavePoint(layerId, point); }
  int UndoSaveElement(int layerId, int kind, int record) override { return undo.SaveElement(layerId, kind, record); }
  int UndoSaveAttributes(int, int, int, const std::vector<int>*) override { return 0; }
  int UndoMarkNodeAdded(int layerId, int node) override {
    return undo.AddMarker(OrvUndoBuffer::kNodeAdded, layerId, node);
  }
  int UndoMarkArcAdded(int layerId, int arc) override { return undo.AddMarker(OrvUndoBuffer::kArcAdded, layerId, arc); }
  int UndoMarkUnionAdded(int layerId, int kind, int record) override {
    return undo.MarkElementAdded(layerId, kind, record);
  }
  int SetUndoEnabled(int enabled) override;
  void ClearUndo() override;

  int BeginStep(const char16_t* title);
  int Undo() { return undo.ApplyTopStep(&redo); }
  int Redo() { return redo.ApplyTopStep(&undo); }

  OrvUndoBuffer undo;
  OrvUndoBuffer redo;
  int clearCount = 0;
};

// The two squares of the test network in a layer owned by a test project,
// so that its edits are recorded; the layer goes before its project.
struct TwoSquaresInAProject {
  TwoSquaresInAProject() {
    layer.SetOwnerProject(&project);
    BuildTwoSquares(layer);
  }
  TestUndoProject project;
  OrvLayer layer;
};
