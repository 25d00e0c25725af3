// The application's side of the web-tile background's KML link layers: KML
// documents read by the exchange module's reader, their features imported
// as a project and drawn through the map view's project adapter.
#pragma once
#include "webmap/kml_overlay_documents.h"

// The reader of a KML link layer's document (the web-map module's
// KmlOverlayReader); null when the document cannot be read.
std::unique_ptr<KmlOverlayDocument> ReadKmlOverlayDocument(const std::u16string& path,
                                                           const std::u16string& documentUrl);
