/*
 * Checks that the base really is a layer, then replaces the caller's list with the numbers
 * CollectByFlag finds, possibly none.
 */
#include "layers/layer_db_selection.h"

#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"

bool OrvLayerDbSelection::SelectedObjects(OrvBase* base, int kind, std::vector<int32_t>* numbers) {
  auto* layer = dynamic_cast<OrvLayer*>(base);
  if (layer == nullptr || numbers == nullptr) return false;
  std::vector<int> selected;
  layer->CollectByFlag(kind, kOrvFlagSelected, selected);
  numbers->assign(selected.begin(), selected.end());
  return true;
}
