// Test helpers for layer edits: a checker of a layer's topology (every arc's
// end nodes, every node's arc list, every polygon's ring and island tree), a
// snapshot of every record in its stored form with its lists, and a project
// with an undo history for the layer's edits.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "core/orv_base.h"
#include "layers/orv_undo_buffer.h"
#include "layers/orv_undo_recorder.h"

class OrvLayer;

// The faults found, one text each; empty for a consistent layer.
std::vector<std::string> CheckLayerTopology(const OrvLayer& layer);

// Records 0 to the raw count of kinds 1 to 4 and 21 to 24, each as its
// stored bytes followed by its lists (node arcs, arc vertices, polygon
// boundary and child lists, union members) where the record is valid.
struct LayerSnapshot {
  std::map<int, std::vector<std::vector<uint8_t>>> records;
};
LayerSnapshot TakeLayerSnapshot(const OrvLayer& layer);
// Records that existed in the earlier snapshot must match byte for byte;
// records added since must be free. Answers the differences found.
std::vector<std::string> CompareRestored(const LayerSnapshot& before, const LayerSnapshot& after);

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
