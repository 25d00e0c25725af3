// The installed view service of the layer queries and the scale filters.
#include "layers/layer_view_service.h"

namespace {

// Starts with every function pointer null, so each use has to test the pointer it calls.
OrvLayerViewService g_viewService;

// Anything missing, from the table to the service itself, counts as shown, so objects are hidden
// only by an explicit answer of 0. Any other answer becomes 1.
int ShownAtScale(int arcPens, OrvDb* table, int record, int classField, RenderParams* params, double scale) {
  if (scale <= 0 || params == nullptr || classField < 0 || table == nullptr) return 1;
  if (g_viewService.shownAtScale == nullptr) return 1;
  return g_viewService.shownAtScale(arcPens, table, record, classField, params, scale) ? 1 : 0;
}

}  // namespace

// The old service is copied before the new one replaces it, so a caller can reinstall it later.
OrvLayerViewService OrvSetLayerViewService(const OrvLayerViewService& service) {
  const OrvLayerViewService previous = g_viewService;
  g_viewService = service;
  return previous;
}

const OrvLayerViewService& OrvGetLayerViewService() { return g_viewService; }

int OrvPntPatShownAtScale(OrvDb* table, int record, int classField, RenderParams* params, double scale) {
  return ShownAtScale(0, table, record, classField, params, scale);
}

int OrvArcPenShownAtScale(OrvDb* table, int record, int classField, RenderParams* params, double scale) {
  return ShownAtScale(1, table, record, classField, params, scale);
}
