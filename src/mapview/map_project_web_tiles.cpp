#include "mapview/map_project_web_tiles.h"

#include "crs/tile_arithmetic.h"
#include "project/orv_mgr.h"
#include "project/orv_web_tile_member.h"

const OrvWebTileMember* MapProjectWebTiles::Background() const {
  return *project_ != nullptr ? (*project_)->GetWebTileBackground() : nullptr;
}

int MapProjectWebTiles::IsSnapEnabled() {
  const OrvWebTileMember* background = Background();
  return background != nullptr ? background->IsFit() : 0;
}

int MapProjectWebTiles::MeshLevelForResolution(int clientWidth, double span) {
  const OrvWebTileMember* background = Background();
  return background != nullptr ? background->MeshLevelForResolution(clientWidth, span) : -1;
}

int MapProjectWebTiles::ChooseTileZoom(double span, int pixels, int flags) {
  return ::ChooseTileZoom(span, pixels, flags);
}
