// The GSI centre-line tiles: when the web-tile background has any of its
// centre-line switches on (1 roads, 2 railways, 4 rivers), the zoom-16
// GeoJSON tiles of the view are loaded into one vector slot per kind,
// titled "道路中心線", "鉄道中心線" and "河川中心線". Tile files stay in the
// tile cache; addresses that answered 404 are not asked for again.
#pragma once
#include <string>

class OrvLayer;
class OrvPaint;

void DrawGsiCentreLines(OrvPaint& renderer);
// One tile file through the GSI vector-tile reader; null when it does not load.
OrvLayer* LoadGsiCentreLineTile(const std::u16string& path, int layerKind);
