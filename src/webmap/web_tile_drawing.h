// Stage 42 of the renderer: the GSI web-tile background of the view, drawn
// from the memory cache, the disk cache or the tile servers beneath the
// project's features, and the credit line of what was drawn.
#pragma once

class OrvPaint;
class OrvCJBK;

// Pass flag of DrawGsiTiles: white is transparent and missing or blank
// tiles are skipped.
inline constexpr int kGsiOverlayPass = 1;

void DrawWebTileBackground(OrvPaint& renderer);
void DrawGsiTileList(OrvPaint& renderer);
void DrawGsiTiles(OrvPaint& renderer, int entryIndex, int flags);
// Selections 20 to 29: the map of the background's preset style code, with a
// second map beneath the 2012-era colour maps that ask for one.
void DrawGsiCatalogueTiles(OrvPaint& renderer);
// Selections 10 to 19: the GSI's earlier tile service by the legacy paths.
void DrawGsiLegacyTiles(OrvPaint& renderer);
// Selections 1 to 9: the GSI's mesh maps of the background's mesh level.
void DrawGsiMeshTiles(OrvPaint& renderer);
// The web-tile background's overlay link layers over the tiles (only while
// "CJBKGP" is 0, within the background's scale range and, unless the paint
// lifts the tile limit, on outputs up to A3), then the credit line.
void DrawKmlLinkOverlays(OrvPaint& renderer);
// The GSI credit after the tiles: "地理院タイル " and the drawn map's caption.
void UpdateGsiCredit(OrvPaint& renderer);
// The web-tile background of the paint, or null.
OrvCJBK* WebTileObjectOf(OrvPaint& renderer);
