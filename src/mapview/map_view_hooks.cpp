/*
 * Holds three process-wide settings of the map view: the paint-cancel hook, the status panes and
 * the search window opener. Each starts as null, and each setter returns the previous value so
 * that a caller can put it back. The objects are not owned here and must outlive their
 * installation.
 */
#include "mapview/map_status_panes.h"
#include "mapview/map_view_host.h"

namespace {
MapPaintCancelHook* g_cancelHook = nullptr;
MapStatusPanes* g_statusPanes = nullptr;
MapSearchWindowOpener g_searchOpener = nullptr;
}  // namespace

MapPaintCancelHook* SetMapPaintCancelHook(MapPaintCancelHook* hook) {
  MapPaintCancelHook* previous = g_cancelHook;
  g_cancelHook = hook;
  return previous;
}
MapPaintCancelHook* GetMapPaintCancelHook() { return g_cancelHook; }

MapStatusPanes* SetMapStatusPanes(MapStatusPanes* panes) {
  MapStatusPanes* previous = g_statusPanes;
  g_statusPanes = panes;
  return previous;
}
MapStatusPanes* GetMapStatusPanes() { return g_statusPanes; }

MapSearchWindowOpener SetMapSearchWindowOpener(MapSearchWindowOpener opener) {
  MapSearchWindowOpener previous = g_searchOpener;
  g_searchOpener = opener;
  return previous;
}
MapSearchWindowOpener GetMapSearchWindowOpener() { return g_searchOpener; }
