// The project's web-tile background as the project and the map commands see
// it: an object that stores itself in the project file and carries the four
// display options that the map command of the tile background sets. The
// web-map module gives the class and installs the maker at start-up; without
// a maker the project carries the stored background unchanged.
#pragma once
#include <cstdint>

#include "core/orv_base.h"

class OrvWebTileMember : public OrvBase {
 public:
  int32_t Fit = 0;
  int32_t Mono = 0;
  int32_t GammaLevel = 0;
  int32_t Alpha = 0;

  // The fit option: the tiles are drawn at their own pixel size, and the view
  // snaps its area to the background's meshes and tiles.
  int IsFit() const { return Fit != 0 ? 1 : 0; }
  // The mesh level the background shows for a view of that many pixels over
  // a longitude span; below 0 when it has no mesh map for it.
  virtual int MeshLevelForResolution(int pixels, double span) const {
    (void)pixels;
    (void)span;
    return -1;
  }
};

using OrvWebTileMaker = OrvWebTileMember* (*)();
// Installs the maker of the web-tile background and answers the previous one.
OrvWebTileMaker OrvSetWebTileMaker(OrvWebTileMaker maker);
// A new web-tile background, or null when no maker is installed.
OrvWebTileMember* OrvMakeWebTileMember();
