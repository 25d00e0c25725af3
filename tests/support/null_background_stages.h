// Background stages that draw nothing, for tests that stand in for one or
// two of the background-layer and web-map stages and leave the rest out.
#pragma once
#include "render/paint/paint_project.h"

class NullBackgroundStages : public PaintBackgroundStages {
 public:
  void DrawWaiLayerStage(OrvPaint&, int) override {}
  void DrawWaiLayers(OrvPaint&) override {}
  void DrawWmsLayer(OrvPaint&) override {}
  void DrawWebTileStage(OrvPaint&) override {}
  void DrawWebTileOverlays(OrvPaint&) override {}
  void DrawWmtsLayer(OrvPaint&) override {}
  void DrawAuxImages(OrvPaint&) override {}
  void DrawGsiCentreLines(OrvPaint&) override {}
  void DrawVectorTiles(OrvPaint&) override {}
  int GetCentreLineBits(OrvPaint&) override { return 0; }
  void ResetDrawnTiles(OrvPaint&) override {}
};
