// Installs the layer view service of the layer module: a project's display
// mode, current layer, aperture mode and symbology tables, and the scale
// filters over the symbology's point patterns and arc pens.
#pragma once

void OrvInstallLayerView();
