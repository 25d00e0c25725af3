// The layer view service of the layer module over a project: its display
// mode, current layer, aperture mode and symbology tables, and the scale
// filters over the symbology's point patterns and arc pens.
#pragma once
#include "layers/layer_view_service.h"

OrvLayerViewService OrvProjectLayerView();
