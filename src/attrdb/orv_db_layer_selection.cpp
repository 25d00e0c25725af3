/*
 * Keeps one process-wide pointer, null until set; setting returns the previous one so callers can
 * restore it.
 */
#include "attrdb/orv_db_layer_selection.h"

namespace {

OrvDbLayerSelection* g_selection = nullptr;

}  // namespace

OrvDbLayerSelection* OrvSetDbLayerSelection(OrvDbLayerSelection* selection) {
  OrvDbLayerSelection* previous = g_selection;
  g_selection = selection;
  return previous;
}

OrvDbLayerSelection* OrvGetDbLayerSelection() { return g_selection; }
