// The steps of SxfImport::BuildLayers, shared by the files that hold them:
// the state of one build, the layer an element goes to and the name fields
// of composite figures.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "crs/coord_info.h"
#include "exchange/cad/sxf_import.h"
#include "foundation/qy_progress.h"

namespace sxf_build {

// The state of one BuildLayers call.
struct BuildState {
  BuildState(SxfImport* r, SxfFigure* s, QyProgress* p) : reader(r), sheet(s), progress(p) {}
  SxfImport* reader;
  SxfFigure* sheet;
  QyProgress* progress;
  OrvMgr* project = nullptr;
  CoordBlock frame{};
  OrvLayer* sheetLayer = nullptr;
  std::vector<OrvLayer*> layerList;
  int partTransform = 0;
  int64_t counter = 0;
  int64_t total = 0;
  unsigned mask = 1;

  // True when the progress object asks to stop.
  bool Step() {
    ++counter;
    if (progress == nullptr || (counter & mask) != 1) return false;
    return progress->SetProgress(counter, total) != 0;
  }
};

// What a layer of an SXF layer is found for: area layers are titled with
// the SXF layer's name and "-POL".
enum class LayerUse { kLine, kArrow, kText, kArea };

// The layer of an SXF layer for a use (sxf_layer_build.cpp); null when the
// SXF layer has no name, except for arrows.
OrvLayer* LayerOfSxfLayer(BuildState& s, int layerNumber, LayerUse use);
// The "複合図形" value of figure n (1-based) and its contour height.
bool FigureName(const SxfImport& r, int figureNumber, std::u16string* name, double* height);
// A text of the system code page.
std::u16string FromAnsi(const char* text);

// Area rings become arcs and polygons (sxf_area_build.cpp); false when the
// progress object asked to stop.
bool ConvertAreas(BuildState& s);
// The sheet's raster frames become image layers or pictures (sxf_raster_build.cpp).
void PlaceRasters(BuildState& s);

}  // namespace sxf_build
