// What the point pass and the node pass share: the state of one call over
// the point or node records of the bound layer, the per-feature pattern
// values, drawing one pattern on a feature, the label sub-pass and the
// attribute circles. Internal to the renderer.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/qy_point.h"
#include "layers/layer_disp.h"
#include "platform/plat_gdi.h"
#include "render/paint/point_symbols.h"
#include "render/symbology/line_symbol.h"

class OrvDb;
class OrvLayer;
class OrvPaint;
class QyGdiGraphics;
class RenderParams;
struct ArcPen;
struct PntPat;

namespace point_pass {

// Flag bits of point and node records the passes read.
constexpr uint32_t kSelected = 0x1u, kHidden = 0x2u, kSystemMark = 0x4u, kEmphasised = 0x20000u;
constexpr uint32_t kWhiteOut = 0x10000000u;
constexpr uint32_t kPlainMarkFlags = 0x10020005u;
constexpr int kMaxPatterns = 100;

// Selected and shown as such (the selection flag counts unless NoMark is
// set), or emphasised.
inline bool IsSelected(uint32_t flag, int noMark) {
  return ((flag & kSelected) && !noMark) || (flag & kEmphasised);
}

// The device rectangle of a vector pattern at P, sx and sy pixels per
// symbol unit (sy 0: sx for both).
RECT VectorSymbolRect(const PntPat& pattern, const POINT& P, double sx, double sy);
// The pixels per symbol unit of a vector pattern for a size and height in
// mm (0: the pattern's own factors), zoomed or not.
void VectorSymbolScale(const PntPat& pattern, double size, double height, int dpi, double zoom, double* sx,
                       double* sy);

// A point or node record as the passes read it.
struct Feature {
  uint32_t flag = 0;
  _FPOINT at;
  int arcCount = 0;  // nodes: the arcs meeting there
};

// What every sub-pass of one call shares.
struct PointPass {
  PointPass(OrvPaint& paint, OrvLayer* l, LayerDisp* d, const uint8_t* e, int s, int n, int k)
      : p(paint), layer(l), disp(d), entries(e), side(s), count(n), kind(k) {}
  OrvPaint& p;
  OrvLayer* layer;
  LayerDisp* disp;
  const uint8_t* entries;
  int side;
  int count;
  int kind;  // 4 points, 2 nodes
  RenderParams* params = nullptr;
  OrvDb* table = nullptr;
  SymbolFieldRoles roles;
  DupCheckGrid dupGrid;
  bool reversed = false;
  SymbolSizeLimits sizeLimits;
  // A vector symbol's block with the drawing angle as its rotation.
  std::vector<uint8_t> turned;
  // The line-symbol styles of selected and (points only) masked features.
  LineSymbolDrawOptions highlightStyle, maskStyle;

  bool IsNode() const;
  bool HasPatterns() const { return params != nullptr && roles.classField >= 0; }
  // The record at walk position k (1-based).
  int RecordAt(int k) const { return reversed ? count + 1 - k : k; }
  // Feature n when it is valid and shown; the geometry passes also drop it
  // outside the wide view in fast mode and when the value filter rejects it.
  bool Visible(int n, bool geometryPass, Feature* out);
  // The mark radius in pixels: half the point or node mark size.
  int MarkRadius() const;
  double Zoom() const;
  // Whether the current scale hides the feature's pattern.
  bool PatternOutOfScale(int n);
};

// Binds the pass to the bound layer's records of the kind: null when there
// are none or the layer's display range excludes the scale.
bool BeginPass(PointPass& pass);

// One pattern on one feature: the values of the symbol-role fields.
struct PointValues {
  double size = 0, height = 0, angle = 0;
  int alpha = -1, mask = 1;
  int64_t colour = -1;
};

// Reads the feature's values; false when its transparency hides it.
bool ReadPointValues(PointPass& pass, int n, PointValues* v);
// Runs a plain field colour through the colour filter; false when filtered out.
bool FilterPointColour(OrvPaint& p, PointValues* v);

// The selection frame of a drawn symbol.
struct SelectionFrame {
  bool selected = false;
  HPEN pen = nullptr;
  const ArcPen* record = nullptr;
};

// Draws one vector or bitmap pattern (QR codes included) at P; the
// half-extent it covered widens `extent`. Points register what the symbol
// covers with the label renderer, nodes do not.
void DrawOnePattern(PointPass& pass, const PntPat& pattern, int record, const POINT& P, const PointValues& v,
                    double baseAngle, bool white, int sizeFactor, const SelectionFrame& frame, int* extent);

// The patterns of feature n (up to kMaxPatterns) with its values: their
// count, 0 for none, -1 when the feature's transparency hides it.
int CollectFeaturePatterns(PointPass& pass, int n, PntPat** patterns, PointValues* v);
// Draws the collected patterns on the feature at P (map position at):
// line-symbol patterns through the line-symbol library where the layer
// allows them, the others by DrawOnePattern. Answers how many patterns
// were neither drawn as line symbols nor of a drawable kind.
int DrawFeaturePatterns(PointPass& pass, int n, const _FPOINT& at, const POINT& P, PntPat* const* patterns,
                        int found, const PointValues& v, bool white, int sizeFactor, const SelectionFrame& frame,
                        int* extent);

// A copy of system pen 101 in another colour (and width, when given).
HPEN CreatePen101Copy(OrvPaint& p, uint32_t colour, const ArcPen* widthFrom);
// The white-out colour: system brush 200's.
uint32_t WhiteOutColour(OrvPaint& p);

// The labels of the pass's kind (points: stage 421, nodes: stage 221).
void LabelSubPass(PointPass& pass);
// The attribute circles of the pass's kind; points apply the table's circle
// options, nodes draw the circles as they are.
void AttributeCircles(PointPass& pass);

}  // namespace point_pass
