// The drawing elements of a project as the renderer paints them at stage
// 8201: the drawing object's elements and drawing layers with their style
// packs, handed over by the module that owns the drawing object through a
// collector installed at start-up.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "crs/coord_info.h"
#include "foundation/qy_point.h"
#include "foundation/qy_rect.h"
#include "platform/plat_logfont_value.h"

class OrvBase;
class RenderParams;

// Colours are words of red (bits 0-7), green, blue and alpha (24-31).
struct PaintEShapeLinePack {
  int32_t type = -1;  // arc-pen class code; -1 the drawing layer's pack
  int arrowS = 0, arrowE = 0;  // 0 none, 1 arrow, 2 square, 3 circle, 4 diamond
  double width = 0.1;         // mm
  double arrowSS = 0, arrowES = 0;  // mm
  uint32_t col = 0xFF000000u;
  int fix = 0;
};
struct PaintEShapeFillPack {
  int32_t type = -1;  // polygon-brush class code; -1 the drawing layer's pack
  uint32_t col = 0, col2 = 0;
};
struct PaintEShapeTextPack {
  double size = 2.5;  // character height, mm
  int fix = 0, frame = 0, mask = 0, shadow = 0, bylayer = 1;
  uint32_t col = 0xFF000000u, col2 = 0xFFFFFFFFu;
  LogFontValue font{};
};
struct PaintEShapePointPack {
  double size = 2.5, angle = 0;  // mm, degrees
  int32_t symbol = 0;            // point-pattern class code
  int bylayer = 1, fix = 0;
};

struct PaintEShapeLayer {
  uint32_t id = 0;
  int shown = 1;
  double refScale = 1000;
  PaintEShapeLinePack line;
  PaintEShapeFillPack fill;
  PaintEShapeTextPack text;
  PaintEShapePointPack point;
};

struct PaintEShapeElement {
  int32_t type = 0;  // 1, 13 lines; 12 area; 7 ellipse; 9 text; 10 point
  uint32_t layer = 0;
  int hasBox = 0;
  QyDRect box;
  std::vector<_FPOINT> points;  // the position of texts and points first
  PaintEShapeLinePack line;
  PaintEShapeFillPack fill;
  PaintEShapeTextPack text;
  PaintEShapePointPack point;
  std::u16string string;  // of texts
  double angle = 0;       // of texts, degrees
  std::u16string label;   // the key texts marked as labels, one a line
};

struct PaintEShapeData {
  CoordBlock crs{};
  RenderParams* params = nullptr;  // the drawing object's rendering parameters
  std::vector<PaintEShapeLayer> layers;  // the first is the default layer
  std::vector<PaintEShapeElement> elements;  // element 1 first; type 0 missing
};

// Fills the records of a drawing object; 0 when it is none.
using PaintEShapeCollector = int (*)(OrvBase* drawing, PaintEShapeData* out);
// Installs the collector and answers the previous one.
PaintEShapeCollector SetPaintEShapeCollector(PaintEShapeCollector collector);
PaintEShapeCollector GetPaintEShapeCollector();
