// What the feature drawers of the renderer ask of the bound layer and of the
// renderer's layer-binding stages beyond the plain records of OrvLayer: the
// polygon outlines and hole rings, arc chains, label anchors and label texts,
// union membership, the kind's render params and display fields. The layer
// geometry and the vector-layer stages provide it; tests give a double.
//
// And the label renderer's interface: every feature label ends as one
// LabelArgs handed to PaintLabelSink::DrawText, which draws it or
// collects it for overlap-free placement.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/qy_geom_base.h"
#include "platform/plat_gdi.h"
#include "platform/plat_logfont_fwd.h"
#include "render/labels/label_args.h"
#include "render/paint/orv_paint_state.h"

class RenderParams;
class OrvDb;
class QyGdiGraphics;
struct PntPat;

// The side argument of PaintLayerServices::MapLabelFields that selects the
// fields by their third display switch.
constexpr int kLabelFieldsThirdSwitch = 2;

class PaintLayerServices {
 public:
  virtual ~PaintLayerServices() = default;
  // The kind's render params (kind 1 arc, 2 node, 3 polygon, 4 point), or null.
  virtual RenderParams* GetKindRenderParams(int kind) = 0;
  // One byte per field of the kind's table: bit 0 render key, bit 1 sub-key.
  virtual std::vector<uint8_t> GetFieldRenderFlags(int kind) = 0;
  // Fills the label field map and the displayed fields of the kind and side
  // (0 the front switches, 1 the back ones, kLabelFieldsThirdSwitch the
  // fields' third display switch); answers the number of displayed fields.
  virtual int MapLabelFields(int kind, int side, LabelFieldMap* map, std::vector<int>* fields) = 0;
  // The same with the fields chosen by a byte per field of the table
  // (non-zero: the field takes part) in place of the side's switches.
  virtual int MapLabelFieldsSelected(int kind, int side, const uint8_t* select, LabelFieldMap* map,
                                     std::vector<int>* fields) {
    (void)select;
    return MapLabelFields(kind, side, map, fields);
  }
  // The polygon's boundary in map units; 0 when it cannot be built.
  virtual int GetPolygonOutline(int polygon, std::vector<_FPOINT>* out) = 0;
  // The hole rings of the polygon (outlines of its children).
  virtual int GetPolygonRings(int polygon, std::vector<std::vector<_FPOINT>>* out) = 0;
  // Takes one closed chain of signed arcs used once from the use-count map;
  // 0 when none is left.
  virtual int CollectPolygonArcs(std::map<int, int>* arcUses, std::vector<int>* chain) = 0;
  // Appends the chain's vertices; 0 on an invalid arc.
  virtual int CollectArcVertices(const std::vector<int>& chain, std::vector<_FPOINT>* out) = 0;
  // The arc's label point; 0 when it has none.
  virtual int GetArcLabelPoint(int arc, _FPOINT* out) = 0;
  virtual int GetArcLength(int arc, double* length) = 0;
  // The label text of a record (see the layer's label-text builder); 0 on failure.
  virtual int BuildLabelText(int kind, int record, const _FPOINT* anchor, int showRecord, int showCoords,
                             int showHeight, const double* area, const double* length, OrvDb* table,
                             const int* fields, int* textFlags, const char16_t* separator,
                             std::u16string* text) = 0;
  // The union record number (> 0) of kind `kind` that lists the member.
  virtual int FindLinkRecord(int kind, int member, int* primary) = 0;
  // The suppress (Pilot) value of a union record, or -1 when it is gone.
  virtual int GetUnionPilot(int kind, int unionNumber) = 0;
  virtual int GetPolygonArea(int polygon, double* area) = 0;
  virtual int GetPolygonPerimeter(int polygon, double* length) = 0;
  // The layer's coordinate text of a map point: kind 0 is the layer's own
  // coordinate type, with the given decimals, option and grouping switch.
  // Empty when the layer gives none.
  virtual std::u16string FormatCoordinate(const _FPOINT& point, int kind, int decimals, int option, int grouped) {
    (void)point, (void)kind, (void)decimals, (void)option, (void)grouped;
    return {};
  }
  // The layer's height text of a z value; empty when the layer gives none.
  virtual std::u16string FormatHeight(double value, int withUnit, int grouped) {
    (void)value, (void)withUnit, (void)grouped;
    return {};
  }
};

class PaintLabelSink {
 public:
  virtual ~PaintLabelSink() = default;
  // Draws or collects the label; 1 when drawn or kept.
  virtual int DrawText(HDC dc, const LabelArgs& label) = 0;
  // Measures the label as it would be drawn, without drawing: its four
  // device corners (bottom-left, top-left, top-right, bottom-right); 0 when
  // it cannot be measured.
  virtual int MeasureText(HDC dc, const LabelArgs& label, POINT corners[4]) {
    (void)dc, (void)label, (void)corners;
    return 0;
  }
  virtual void SetClipRect(const RECT& rect) = 0;
  virtual void ClearClipRect() = 0;
  virtual void SetHaloWidth(int pixels) = 0;
  virtual int GetHaloWidth() const = 0;
  virtual void SetMode(int mode) = 0;
  // The text mode of HTML labels ("@HtmlSizeAdjust"); answers the previous one.
  virtual int SetTextMode(int mode) {
    (void)mode;
    return -1;
  }
  // The vertical-text mode ("@TateFontMode").
  virtual int GetVerticalMode() const { return 0; }
  virtual void SetVerticalMode(int mode) { (void)mode; }
  // The font offset applied to the labels that follow (layer options
  // "@FontOffsetX" / "@FontOffsetY"), kept on a stack around each label.
  virtual void PushFontOffset() {}
  virtual void SetFontOffset(double x, double y) { (void)x, (void)y; }
  virtual void PopFontOffset() {}
  // The resolution the labels are drawn at.
  virtual void SetDpi(double dpi) { (void)dpi; }
  // The GDI+ context the labels are drawn through (null: GDI).
  virtual void SetGraphics(QyGdiGraphics*) {}
  // Places the collected labels without overlap and draws them.
  virtual int PlaceAndDrawLabels(HDC, int) { return 0; }
  // Empties the collected label lists.
  virtual void ClearLabels() {}
  // A device rectangle that a symbol covers: labels placed later keep off it.
  virtual void AddObstacleRect(const QyDRect& rect) { (void)rect; }
  // The feature whose labels follow: its record number (0 while unknown)
  // and device position.
  virtual void SetLabelAnchor(int record, int x, int y) { (void)record, (void)x, (void)y; }
};
