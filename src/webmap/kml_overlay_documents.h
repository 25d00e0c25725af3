// The KML documents of the web-tile background's overlay link layers. The
// web map does not read KML itself: the program installs a reader (the
// exchange module's KML reader) at start-up, which answers what the overlay
// layers follow and draw of one document: its network links with regions,
// its ground overlays, and the drawing of its own features within a paint.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qy_rect.h"

class OrvPaint;

// A network link of the document; its address resolved against the
// document's address.
struct KmlOverlayLink {
  QyDRect region;  // west, south, east, north in degrees; width 0 without a region
  int32_t minLodPixels = 0;
  std::u16string href;
};

// A ground overlay of the document; its image address resolved against the
// document's address.
struct KmlOverlayImage {
  std::u16string name;
  std::u16string href;
  QyDRect box;  // west, south, east, north in degrees
  // The part of the image drawn: x, y (counted from the image's bottom),
  // width and height; the whole image unless x >= 0, y >= 0, width >= 1 and
  // height >= 1.
  int32_t x = 0, y = 0, w = 0, h = 0;
};

class KmlOverlayDocument {
 public:
  virtual ~KmlOverlayDocument() = default;
  // Imports the document's features as a project and draws it within the
  // paint; with an opacity of 1 to 254 every pen, brush and point pattern of
  // the project gets that alpha. 1 when a project with a current layer was
  // drawn, 0 when the document gives none.
  virtual int DrawFeatures(OrvPaint& paint, int opacity) = 0;

  std::vector<KmlOverlayLink> links;        // in document order
  std::vector<KmlOverlayImage> overlays;    // in document order
};

// Reads the KML document at the local path; documentUrl is the address it
// was fetched from (the path itself for a local document), against whose
// folder relative addresses resolve. Null when the document cannot be read.
using KmlOverlayReader = std::unique_ptr<KmlOverlayDocument> (*)(const std::u16string& path,
                                                                 const std::u16string& documentUrl);
// Setting answers the previous reader; without one no KML link layer draws.
KmlOverlayReader SetKmlOverlayReader(KmlOverlayReader reader);
KmlOverlayReader GetKmlOverlayReader();
