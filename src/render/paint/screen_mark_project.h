// The mark project: a small project drawn over the map at print scale in
// one of nine aligned places of a target rectangle. Of its layers the one
// whose extent at print scale comes nearest to a third of the rectangle is
// drawn, its live arcs only, as plain lines of one colour. One metre is
// dpi x 1000 / (25.4 x scale denominator) device pixels.
#pragma once
#include <cstdint>

#include "foundation/qy_rect.h"
#include "platform/plat_gdi.h"

class OrvLayer;
class PaintProject;

class ScreenMarkProject {
 public:
  // Not owned; null makes every drawing a no-op.
  PaintProject* project = nullptr;
  // Line width in pixels at 96 dpi, line colour (red in the low byte), and
  // the opacity of the GDI+ lines (low byte, 0 opaque).
  int32_t width = 1;
  int32_t colour = 0;
  int32_t alpha = 0;

  // Chooses a layer and draws it aligned in the target; 1 when a layer was
  // drawn, 0 when none was chosen.
  int Draw(HDC dc, const QyDRect* target, int dpi, int alignment, double scaleDenominator);
  // The layer nearest in size to a third of the target, or null.
  OrvLayer* ChooseLayer(const QyDRect& target, int dpi, double scaleDenominator);
  // Places the layer in the target by the alignment code (4 x row + column)
  // and draws it.
  void DrawAligned(HDC dc, OrvLayer* layer, const QyDRect& target, int dpi, int alignment, double scaleDenominator);
  // Draws the layer's live arcs centred on the device point.
  void DrawLayerArcs(HDC dc, OrvLayer* layer, int centreX, int centreY, int dpi, double scaleDenominator);

  // The device pixels of one metre at the dpi and scale.
  static double PrintScale(int dpi, double scaleDenominator);
  // The top-left corner of an extent of W x H pixels in the target.
  static void AlignedCorner(const QyDRect& target, double w, double h, int alignment, int* left, int* top);
};
