// The application's side of the web-tile background's KML link layers: KML
// documents read by the exchange module's reader, their features imported
// as a project and drawn through the map view's project adapter.
#pragma once
#include "webmap/kml_overlay_documents.h"

// Installs the reader (start-up calls it); answers the previous one.
KmlOverlayReader InstallKmlOverlayReader();
