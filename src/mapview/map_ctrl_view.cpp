#include "mapview/map_ctrl_view.h"

#include "crs/view_transform.h"
#include "mapview/paint_orv_mgr_project.h"
#include "project/orv_mgr.h"

MapCtrlView::MapCtrlView(MapViewHost* h) : host(h), transform(std::make_unique<ViewTransform>()) {}

MapCtrlView::~MapCtrlView() { delete project; }
