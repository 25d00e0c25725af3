// The wide-area image layers drawn beneath the map: the layers chosen for
// the view (every eligible layer in order, or the one whose resolution fits
// best), the top-level ones at the second stage, each layer's images in
// ascending drawing order placed over their georeferenced corners.
#pragma once

class OrvPaint;
class OrvWaiLayer;

// Stage 0 draws the layers that are not top-level, stage 1 the top-level
// ones. 0, or 1 when the paint was aborted.
int DrawWaiLayers(OrvPaint& paint, int stage);
// Draws one image of a layer: 1 when it was drawn. transparency: 0 opaque,
// 1 the layer's transparent colour left out (bits 0xC0 with a colour mask).
int DrawWaiImage(OrvPaint& paint, OrvWaiLayer& layer, int index, int transparency);
// The quick repaint: loads into the tile stores' caches the tiles of the
// part of each chosen layer's images in view, drawing nothing. 0, or 1 when
// the paint was aborted.
int PrefetchWaiTiles(OrvPaint& paint);
// The tiles of one image in view, for a tile store's image: the image placed
// as DrawWaiImage places it ("@WAIOFFSET" shift, the part in view) and the
// region read at the scale its drawing reads.
void PrefetchWaiImageTiles(OrvPaint& paint, OrvWaiLayer& layer, int index);
