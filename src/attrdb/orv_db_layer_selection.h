// What a table asks of its owner layer when it copies the layer's selected
// objects (OrvDb::Dup mode kDupLayerSelected): the numbers of the layer's
// selected objects of a kind. The layers module's is installed at start-up.
#pragma once
#include <cstdint>
#include <vector>

class OrvBase;

class OrvDbLayerSelection {
 public:
  virtual ~OrvDbLayerSelection() = default;
  // The numbers of the layer's live selected objects of the kind, ascending;
  // false when the owner is no layer.
  virtual bool SelectedObjects(OrvBase* layer, int kind, std::vector<int32_t>* numbers) = 0;
};

// Installs the service (null: no layer selection is known, and the copy
// takes every record) and answers the one installed before.
OrvDbLayerSelection* OrvSetDbLayerSelection(OrvDbLayerSelection* selection);
OrvDbLayerSelection* OrvGetDbLayerSelection();
