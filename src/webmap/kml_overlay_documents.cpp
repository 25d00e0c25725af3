/*
 * Holds one program-wide reader pointer, null until set, which the setter swaps for a new one.
 */
#include "webmap/kml_overlay_documents.h"

namespace {
KmlOverlayReader g_reader = nullptr;
}  // namespace

KmlOverlayReader SetKmlOverlayReader(KmlOverlayReader reader) {
  const KmlOverlayReader previous = g_reader;
  g_reader = reader;
  return previous;
}

KmlOverlayReader GetKmlOverlayReader() { return g_reader; }
