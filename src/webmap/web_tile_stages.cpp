/*
 * Hands each background stage the renderer asks for on to the free function that does the work,
 * and keeps no state of its own. The centre-line bits, the zoom clamping and the reset go through
 * the paint's OrvCJBK instead, and fall back to a neutral result when the paint has none.
 */
#include "webmap/web_tile_stages.h"

#include "render/backdraw/map_image_service.h"
#include "render/backdraw/wai_layer_pass.h"
#include "render/paint/orv_paint.h"
#include "webmap/external_map_link.h"
#include "webmap/map_service_layers.h"
#include "webmap/gsi_centre_lines.h"
#include "webmap/orv_cjbk.h"
#include "webmap/paint_images.h"
#include "webmap/vector_tiles.h"
#include "webmap/web_tile_drawing.h"

void WebTileStages::DrawWaiLayerStage(OrvPaint& paint, int pass) { ::DrawWaiLayers(paint, pass); }

void WebTileStages::DrawWaiLayers(OrvPaint& paint) { ::PrefetchWaiTiles(paint); }

void WebTileStages::DrawWmsLayer(OrvPaint& paint) { DrawWmsLayers(paint); }

// The leading :: is needed: without it the name finds this member first and the call recurses
// without end.
void WebTileStages::DrawMappleImage(OrvPaint& paint) { ::DrawMappleImage(paint); }

void WebTileStages::DrawWmtsLayer(OrvPaint& paint) { DrawWmtsTileLayers(paint); }

void WebTileStages::DrawAuxImages(OrvPaint& paint) { DrawPaintImages(paint); }

void WebTileStages::DrawWebTileStage(OrvPaint& paint) { DrawWebTileBackground(paint); }

void WebTileStages::DrawWebTileOverlays(OrvPaint& paint) { DrawKmlLinkOverlays(paint); }

std::u16string WebTileStages::ExternalMapLink(int kind, double longitude, double latitude, int zoom) {
  return ::ExternalMapLink(kind, longitude, latitude, zoom);
}

int WebTileStages::GetCentreLineBits(OrvPaint& paint) {
  OrvCJBK* cjbk = WebTileObjectOf(paint);
  return cjbk != nullptr ? cjbk->CentreLineLayers : 0;
}

int WebTileStages::ClampWebTileZoom(OrvPaint& paint, int zoom, int offset) {
  OrvCJBK* cjbk = WebTileObjectOf(paint);
  // Without a web-tile background there is no range to clamp to, so the zoom comes back unchanged
  // and offset is ignored.
  return cjbk != nullptr ? cjbk->ClampZoom(zoom, offset) : zoom;
}

void WebTileStages::ResetDrawnTiles(OrvPaint& paint) {
  // What this pass draws names its tile set, zoom and caption afresh.
  if (OrvCJBK* cjbk = WebTileObjectOf(paint)) {
    cjbk->SetMapSetTitle(u"");
    cjbk->SetCaptionLevel(0);
    cjbk->SetCaption(u"");
  }
}

void WebTileStages::DrawGsiCentreLines(OrvPaint& paint) { ::DrawGsiCentreLines(paint); }

void WebTileStages::DrawVectorTiles(OrvPaint& paint) { ::DrawVectorTiles(paint); }

// The object is built on the first call and lives until the process ends; callers share it and
// must not delete it.
PaintBackgroundStages* OrvWebTileStages() {
  static WebTileStages stages;
  return &stages;
}
