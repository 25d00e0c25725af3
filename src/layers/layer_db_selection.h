// The layers' answer to a table copying its owner layer's selected objects:
// the numbers of the live objects of a kind whose Flag carries the
// selection bit.
#pragma once
#include "attrdb/orv_db_layer_selection.h"

class OrvLayerDbSelection : public OrvDbLayerSelection {
 public:
  bool SelectedObjects(OrvBase* layer, int kind, std::vector<int32_t>* numbers) override;
};
