// The street-map service's tiles in the view, the last pass of stage 41: for
// a project whose web-tile object carries a positive "@ZenrinMapAPI" (the
// map design, 1 to 5), the shared street-map client, when it is enabled,
// logs in, fetches the tiles of the view's zoom (one after another, or
// through the worker pool with "WMTSMulti" workers) and logs out again.
#pragma once

#include "foundation/qy_point.h"

class OrvPaint;
class ZenrinMapAPI;
struct TileLonLatRect;

// The pass with the shared client; nothing while the client is off. With
// the view's corners and the corners moved by the offset layer's run (both
// in the view's system), the tiles are moved by the run in degrees and the
// box widened by it.
void DrawZenrinMapLayer(OrvPaint& renderer, int design, const _FPOINT* corners = nullptr,
                        const _FPOINT* shifted = nullptr);
// The tiles of the box (degrees) through the client, with that many
// workers (below 2: one after another), each moved by shift (degrees);
// answers the number drawn.
int DrawZenrinMapTiles(OrvPaint& renderer, ZenrinMapAPI& client, const TileLonLatRect& box, int design, int workers,
                       const _FPOINT& shift);
