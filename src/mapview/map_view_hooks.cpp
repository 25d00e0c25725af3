#include "mapview/map_status_panes.h"
#include "mapview/map_view_host.h"

namespace {
MapPaintCancelHook* g_cancelHook = nullptr;
MapStatusPanes* g_statusPanes = nullptr;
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
