// The vector slots' tile sources, once per paint: the tiles of the view at
// the source's zoom (clamped to its range) are loaded into their slot as
// layers titled "z-x-y", from a server through the download queue or from a
// local folder, each kept as a ".nav" file beside the downloaded tile unless
// the source says otherwise; the slot shows exactly the tiles of the view.
// At most the source's MaxTileOneTime tiles are asked for in one paint, and
// a tile that failed is not asked for again.
#pragma once

class OrvPaint;

void DrawVectorTiles(OrvPaint& renderer);
