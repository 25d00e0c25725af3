// The view's snapping source taken from the project it shows: the project's
// web-tile background decides whether the area snaps (its fit option) and
// which mesh level it shows; the tile zoom follows the tile arithmetic.
#pragma once

#include "mapview/map_view_env.h"

class OrvMgr;
class OrvWebTileMember;

class MapProjectWebTiles : public MapWebTileBackground {
 public:
  // Reads the project through the view's own member, so that the source
  // follows whatever project the view shows at the time.
  explicit MapProjectWebTiles(OrvMgr* const* project) : project_(project) {}
  int IsSnapEnabled() override;
  int MeshLevelForResolution(int clientWidth, double span) override;
  int ChooseTileZoom(double span, int pixels, int flags) override;

 private:
  const OrvWebTileMember* Background() const;

  OrvMgr* const* project_;
};
