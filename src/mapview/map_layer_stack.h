// Making a layer of the view's project current, and the stack of layers
// that were current before a sketch command made its own layer current.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

class MapCtrlView;

// Makes the layer (an id with byIndex 0, an index with 1) current: nothing
// when the project has no such layer or it is current already. Switching
// layers alone leaves an unchanged project unchanged. Running mouse tools
// end, up to 10, until one that survives a change of the current layer; the
// visible area is carried over into the new layer's coordinate system and
// redrawn when that conversion succeeds. 1 when the layer changed. With
// endTools 0 the tools stay (a tool that gives its layer back as it ends).
int MakeLayerCurrent(MapCtrlView& view, uint32_t key, int byIndex, int endTools = 1);

// Ends the running mouse tools one by one, at most 10, stopping at the first
// that stays with a new current layer; afterEach runs after every end.
void EndToolsForLayerChange(const std::function<void()>& afterEach = {});

class MapLayerStack {
 public:
  // Remembers the current layer and its status, shows it as shown and
  // active (status 1) and makes the layer current.
  void Push(MapCtrlView& view, uint32_t layerId);
  // Makes the last remembered layer current again with its status; nothing
  // on an empty stack. With endTools 0 the running tools stay.
  void Pop(MapCtrlView& view, int endTools = 1);
  int Size() const { return static_cast<int>(ids_.size()); }

 private:
  std::vector<uint32_t> ids_;
  std::vector<int> statuses_;
};
