// KmlReader2: the variant KML reader. It reads with KmlReader's element
// readers and differs in what it keeps: only "Document" and "Folder" at the
// top level (top-level overlays are passed over), containers as a tree
// (a nested "Document" is no container: what it holds goes to the
// container around it), only placemarks with a position other than (0, 0)
// or with coordinates, no "address" or "phoneNumber" fields, and after
// each linked document the ground overlays of the highest draw order only.
// Nothing turns its model into layers.
#pragma once
#include <string>
#include <vector>

#include "exchange/kml_read.h"

struct KmlFolder2 {
  std::u16string name, description;
  std::vector<KmlPlacemark> placemarks;
  std::vector<KmlFolder2> children;
  int32_t minLodPixels = 0;
  int32_t maxLodPixels = -1;
  QyDRect region;  // west, south, east, north
};

class KmlReader2 : public KmlReader {
 public:
  KmlReader2();

  // Reads the document and builds the container tree; 1 when the whole
  // document was read.
  int ReadFile(const std::u16string& path, QyProgress* progress);
  int HandleNetworkLink(KmlFolder& folder) override;

  // The top-level containers.
  std::vector<KmlFolder2> tree;

 protected:
  int OnElement() override;

 private:
  KmlFolder2 MakeContainer(const KmlFolder& folder) const;
  void KeepTopmostOverlays();
};
