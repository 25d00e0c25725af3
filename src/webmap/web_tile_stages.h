// The background stages the renderer reaches through its hook slot: the
// wide-area image layers of stages 21 and 22, the web-tile background of
// stage 42, the centre-line bits and the map-image service's pictures of
// stages 511 and 512; the stages of other background kinds draw nothing here.
#pragma once
#include "render/paint/paint_project.h"

class WebTileStages : public PaintBackgroundStages {
 public:
  void DrawWaiLayerStage(OrvPaint& paint, int pass) override;
  // The quick repaint's pass: the wide-area tile stores' visible tiles.
  void DrawWaiLayers(OrvPaint& paint) override;
  void DrawWmsLayer(OrvPaint& paint) override;
  void DrawWebTileStage(OrvPaint& paint) override;
  void DrawWebTileOverlays(OrvPaint& paint) override;
  void DrawWmtsLayer(OrvPaint& paint) override;
  void DrawAuxImages(OrvPaint& paint) override;
  // At every vector stage: loads the centre-line tiles of the view and
  // draws the vector slots' part of that stage.
  void DrawGsiCentreLines(OrvPaint& paint) override;
  // Once per paint, after the centre lines: loads the slots' tile sources
  // (and draws the slots when no centre-line switch is on).
  void DrawVectorTiles(OrvPaint& paint) override;
  int GetCentreLineBits(OrvPaint& paint) override;
  int ClampWebTileZoom(OrvPaint& paint, int zoom, int offset) override;
  void ResetDrawnTiles(OrvPaint& paint) override;
  std::u16string ExternalMapLink(int kind, double longitude, double latitude, int zoom) override;
  // Stages 511 and 512 of a layer with both keys of the map-image service.
  void DrawMappleImage(OrvPaint& paint) override;
};

// The process's web-tile stages, the renderer's default background stages
// (SetDefaultBackgroundStages).
PaintBackgroundStages* OrvWebTileStages();
