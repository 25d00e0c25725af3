// A renderer bound to a 200 x 200 surface at 96 dpi whose view shows the map
// square (0, 0)-(200, 200) one map unit per pixel, y up on the map and down on
// the device; layer services and a label sink that record what they get.
#pragma once
#include <array>
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "layers/orv_layer.h"
#include "platform/plat_gdi.h"
#include "render/paint/orv_paint.h"
#include "render/symbology/render_params.h"

// Supplies paint tests with canned input and records what the renderer hands out.
// FakePaintServices answers data queries from maps and members the test fills, RecordingLabelSink
// stores labels instead of drawing them, and the free functions build arcs, polygons and palettes.
// PaintFixture connects services and sink to its OrvPaint by address, so a test may change their
// contents at any time before it paints. A polygon lives in two places under one number: its
// record and child lists in the layer, its outline in the services. Added arcs and polygons are
// numbered from 1, and polygon 0 is the default parent.
class FakePaintServices : public PaintLayerServices {
 public:
  // Kind 3 means polygons and every other kind is answered as arcs. The pointers are null until a
  // test assigns them, and the test keeps ownership of the palettes.
  RenderParams* GetKindRenderParams(int kind) override { return kind == 3 ? polygonParams : arcParams; }
  std::vector<uint8_t> GetFieldRenderFlags(int kind) override { return kind == 3 ? polygonFlags : arcFlags; }
  // Overwrites both outputs on every call, even with empty lists, and answers the field count, so
  // an unconfigured fake reports 0 fields.
  int MapLabelFields(int, int side, LabelFieldMap* map, std::vector<int>* fields) override {
    labelSides.push_back(side);
    *map = labelMap;
    *fields = labelFields;
    return static_cast<int>(labelFields.size());
  }
  int GetPolygonOutline(int polygon, std::vector<_FPOINT>* out) override {
    auto it = outlines.find(polygon);
    // A polygon without a stored outline is answered with 0 and the caller's vector is left as it
    // was.
    if (it == outlines.end()) return 0;
    *out = it->second;
    return 1;
  }
  // Rings and arc collections are reported as absent, with the outputs untouched, so only
  // GetPolygonOutline yields polygon geometry.
  int GetPolygonRings(int, std::vector<std::vector<_FPOINT>>*) override { return 0; }
  int CollectPolygonArcs(std::map<int, int>*, std::vector<int>*) override { return 0; }
  int CollectArcVertices(const std::vector<int>&, std::vector<_FPOINT>*) override { return 0; }
  int GetArcLabelPoint(int arc, _FPOINT* out) override {
    auto it = labelPoints.find(arc);
    if (it == labelPoints.end()) return 0;
    *out = it->second;
    return 1;
  }
  int GetArcLength(int, double* length) override {
    *length = 10;
    return 1;
  }
  int BuildLabelText(int, int record, const _FPOINT*, int, int, int, const double*, const double*, OrvDb*,
                     const int* fields, int* textFlags, const char16_t* separator, std::u16string* text) override {
    // A null separator is recorded as an empty string, so a test cannot tell the two apart.
    separators.push_back(separator != nullptr ? separator : u"");
    *textFlags = 0;
    *text = u"R" + std::u16string(1, static_cast<char16_t>(u'0' + record % 10));
    if (fields == nullptr) *text += u"-";
    return 1;
  }
  int FindLinkRecord(int, int member, int* primary) override {
    auto it = unions.find(member);
    if (it == unions.end()) return 0;
    *primary = primaries.count(member) ? 1 : 0;
    return it->second;
  }
  int GetUnionPilot(int, int) override { return 0; }
  int GetPolygonArea(int, double* area) override {
    *area = 1;
    return 1;
  }
  int GetPolygonPerimeter(int, double* length) override {
    *length = 4;
    return 1;
  }
  // "x/y/decimals" and "h=z" (integers), to show what reached the formatters.
  std::u16string FormatCoordinate(const _FPOINT& point, int kind, int decimals, int, int grouped) override {
    // An unexpected kind or grouping shows up as "?" in the label text, so the mismatch surfaces
    // where the test compares labels. Otherwise the point (12.7, -3.2) with 2 decimals gives
    // "12/-3/2".
    if (kind != 0 || grouped != 1) return u"?";
    return Num(point.x) + u"/" + Num(point.y) + u"/" + Num(decimals);
  }
  std::u16string FormatHeight(double value, int withUnit, int grouped) override {
    if (withUnit != 0 || grouped != 1) return u"?";
    return u"h=" + Num(value);
  }
  static std::u16string Num(double v) {
    // The cast drops the fraction toward zero, so expected values in tests must be cut, not
    // rounded: 12.7 gives "12" and -3.9 gives "-3".
    const std::string s = std::to_string(static_cast<long long>(v));
    return std::u16string(s.begin(), s.end());
  }

  RenderParams* arcParams = nullptr;
  RenderParams* polygonParams = nullptr;
  std::vector<uint8_t> arcFlags, polygonFlags;
  LabelFieldMap labelMap;
  std::vector<int> labelSides;             // the side of each MapLabelFields call
  std::vector<std::u16string> separators;  // the separator of each label text built
  std::vector<int> labelFields;
  std::map<int, std::vector<_FPOINT>> outlines;
  std::map<int, _FPOINT> labelPoints;
  std::map<int, int> unions;
  std::map<int, int> primaries;
};

// A label as the recording sink saw it: its arguments and the device's text
// colour, background mode and the halo width in force when it was handed over.
struct RecordedLabel : LabelArgs {
  COLORREF color = 0;
  int haloWidth = 0;
  int opaque = 0;
};

class RecordingLabelSink : public PaintLabelSink {
 public:
  int DrawText(HDC dc, const LabelArgs& label) override {
    RecordedLabel recorded;
    // Assigns just the LabelArgs part; the fields added by RecordedLabel are filled from the
    // device and the sink below.
    static_cast<LabelArgs&>(recorded) = label;
    // Colour and background mode belong to the device and the halo to the sink, and all may change
    // before the next label, so they must be read during this call.
    recorded.color = GetTextColor(dc);
    recorded.haloWidth = halo;
    recorded.opaque = GetBkMode(dc) == OPAQUE;
    labels.push_back(recorded);
    // Pushed together with the label, so states[i] always describes labels[i].
    states.push_back({textMode, verticalMode, offsetX, offsetY});
    return 1;
  }
  void SetClipRect(const RECT& rect) override {
    clip = rect;
    clipOn = 1;
  }
  // Keeps the last rectangle in clip, so a test can still inspect it after clipping has been
  // switched off.
  void ClearClipRect() override { clipOn = 0; }
  void SetHaloWidth(int pixels) override { halo = pixels; }
  int GetHaloWidth() const override { return halo; }
  void SetMode(int) override {}
  int SetTextMode(int mode) override {
    // The old mode is returned so that the caller can put it back; the vertical mode has a
    // separate getter for that purpose.
    const int previous = textMode;
    textMode = mode;
    return previous;
  }
  int GetVerticalMode() const override { return verticalMode; }
  void SetVerticalMode(int mode) override { verticalMode = mode; }
  // Saves the current offset without changing it; a later pop restores it, and nested pushes
  // unwind in reverse order.
  void PushFontOffset() override { offsetStack.emplace_back(offsetX, offsetY); }
  void SetFontOffset(double x, double y) override { offsetX = x, offsetY = y; }
  void PopFontOffset() override {
    // A pop without a matching push leaves the current offset in place.
    if (offsetStack.empty()) return;
    offsetX = offsetStack.back().first, offsetY = offsetStack.back().second;
    offsetStack.pop_back();
  }

  void AddObstacleRect(const QyDRect& rect) override { obstacles.push_back(rect); }
  void SetLabelAnchor(int record, int x, int y) override { anchors.push_back({record, x, y}); }
  std::vector<std::array<int, 3>> anchors;

  // The label renderer's settings in force when a label was drawn.
  struct State {
    int textMode, verticalMode;
    double offsetX, offsetY;
  };
  std::vector<RecordedLabel> labels;
  std::vector<State> states;
  int textMode = 0, verticalMode = 0;
  double offsetX = 0, offsetY = 0;
  std::vector<std::pair<double, double>> offsetStack;
  RECT clip{};
  int clipOn = 0;
  int halo = 0;
  std::vector<QyDRect> obstacles;
};

// Adds an arc of the given map vertices to a layer; answers its number.
inline int AddArcToLayer(OrvLayer& layer, const std::vector<_FPOINT>& vertices, uint32_t flag = 0) {
  // Numbers start at 1, so slot n needs a capacity of at least n + 1. With capacity 16 and 15
  // arcs, 16 <= 16 triggers growth to 31 before arc 16 is written.
  if (layer.GetCapacity(1) <= layer.GetCount(1, 1) + 1) layer.ReserveArcs(16 + layer.GetCount(1, 1));
  const int n = layer.GetCount(1, 1) + 1;
  layer.SetCount(1, n);
  OrvArcRecord* a = layer.GetArc(n, 1);
  a->Valid = 1;
  a->Flag = flag;
  a->PointCount = static_cast<int32_t>(vertices.size());
  // Three doubles per vertex, x, y and z in turn, so vertex 2 occupies entries 6 to 8. The record
  // keeps this buffer; the helper does not free it.
  a->AP = static_cast<double*>(std::malloc(vertices.size() * 3 * sizeof(double)));
  // The box starts as the first vertex, so the list must not be empty; starting from zeros would
  // pull the origin into the bounds of every arc.
  a->Bounds[0] = a->Bounds[2] = vertices[0].x;
  a->Bounds[1] = a->Bounds[3] = vertices[0].y;
  for (size_t i = 0; i < vertices.size(); ++i) {
    a->AP[3 * i] = vertices[i].x;
    a->AP[3 * i + 1] = vertices[i].y;
    a->AP[3 * i + 2] = vertices[i].z;
    a->Bounds[0] = std::min(a->Bounds[0], vertices[i].x);
    a->Bounds[1] = std::min(a->Bounds[1], vertices[i].y);
    a->Bounds[2] = std::max(a->Bounds[2], vertices[i].x);
    a->Bounds[3] = std::max(a->Bounds[3], vertices[i].y);
  }
  return n;
}

inline void SetPolygonChildren(OrvLayer& layer, int n, const std::vector<int>& children) {
  OrvPolygonRecord* p = layer.GetPolygon(n, 1);
  // Replaces the whole list, so a PCH pointer read earlier is invalid afterwards. The new list
  // must be allocated with malloc to pair with this free; an empty one is stored as null with
  // count 0.
  std::free(p->PCH);
  p->PCH = nullptr;
  p->ChildCount = static_cast<int32_t>(children.size());
  if (!children.empty()) {
    p->PCH = static_cast<int32_t*>(std::malloc(children.size() * sizeof(int32_t)));
    for (size_t i = 0; i < children.size(); ++i) p->PCH[i] = children[i];
  }
}

inline void AppendPolygonChild(OrvLayer& layer, int parent, int child) {
  // Lets a child be appended to polygon 0 on a layer that has no polygon storage yet.
  if (layer.GetCapacity(3) < 1) layer.ReservePolygons(16);
  OrvPolygonRecord* p = layer.GetPolygon(parent, 1);
  // The old children are copied out first because SetPolygonChildren frees the array they are read
  // from.
  std::vector<int> children(p->PCH, p->PCH + p->ChildCount);
  // A child already listed is not added twice: appending 3 to {2, 3} leaves {2, 3}.
  if (std::find(children.begin(), children.end(), child) == children.end()) children.push_back(child);
  SetPolygonChildren(layer, parent, children);
}

// Adds a polygon with the given outline (closed) and children to a layer; the
// services give its outline.
inline int AddPolygonToLayer(OrvLayer& layer, FakePaintServices& services, const std::vector<_FPOINT>& outline,
                             uint32_t flag = 0, std::vector<int> children = {}, int parent = 0) {
  if (layer.GetCapacity(3) <= layer.GetCount(3, 1) + 1) layer.ReservePolygons(16 + layer.GetCount(3, 1));
  const int n = layer.GetCount(3, 1) + 1;
  layer.SetCount(3, n);
  OrvPolygonRecord* p = layer.GetPolygon(n, 1);
  p->Valid = 1;
  p->Flag = flag;
  p->BoundaryCount = 1;
  p->PBA = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
  // Every polygon gets the single boundary entry 1, whatever arcs the layer holds; the shape
  // itself comes from the outline stored in the services.
  p->PBA[0] = 1;
  p->Bounds[0] = p->Bounds[2] = outline[0].x;
  p->Bounds[1] = p->Bounds[3] = outline[0].y;
  for (const _FPOINT& q : outline) {
    p->Bounds[0] = std::min(p->Bounds[0], q.x);
    p->Bounds[1] = std::min(p->Bounds[1], q.y);
    p->Bounds[2] = std::max(p->Bounds[2], q.x);
    p->Bounds[3] = std::max(p->Bounds[3], q.y);
  }
  SetPolygonChildren(layer, n, children);
  // A parent other than 0 must already exist. Children passed in are not taken off the list of an
  // earlier parent: adding A, then B with child A, leaves A under both 0 and B until
  // SetPolygonChildren changes one.
  AppendPolygonChild(layer, parent, n);
  services.outlines[n] = outline;
  return n;
}

// Adds one-pixel solid pens of the given class codes and colours, and a
// solid brush, to a palette.
inline void AddSolidPens(RenderParams& palette, std::initializer_list<std::pair<int, uint32_t>> pens) {
  for (const auto& [code, colour] : pens) {
    ArcPen pen{};
    // Equal ends make the pen apply to exactly one class code; a pen for code 5 covers 5 to 5.
    pen.Range0 = pen.Range1 = code;
    pen.Color = colour;
    palette.AppendArcPens(&pen, 1, 1);
  }
}
inline void AddSolidBrush(RenderParams& palette, int code, uint32_t colour) {
  PolBrush brush{};
  // As with the pens, the range holds a single code, and the empty braces above clear the fields
  // not set here.
  brush.Range0 = brush.Range1 = code;
  brush.Color = colour;
  palette.AppendPolBrushes(&brush, 1, 1);
}

class PaintFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dc = PlatCreateSurfaceDC(200, 200, 96);
    // A fatal failure in SetUp makes the framework skip the test body, so no test runs without a
    // surface.
    ASSERT_NE(nullptr, dc);
    paint.dc = dc;
    paint.dpi = 96;
    // Centre (100, 100), 200 by 200, not turned. Mapped onto the 200 pixel client area this is one
    // unit per pixel with y flipped, so map point (30, 150) lands at device (30, 50).
    paint.viewArea = QyRotRect{100, 100, 200, 200, 0};
    paint.clientRect = QyDRect(0, 0, 200, 200);
    paint.drawRect = paint.clientRect;
    paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, 0, 1);
    // Must follow the mapping call above, since it copies the finished transform.
    paint.savedViewTransform->CopyFrom(*paint.viewTransform);
    paint.BindViewWindow();
    paint.SetScaleBounds(1000);
    paint.layerScaleDenominator = 1000;
    paint.layerServices = &services;
    paint.drawStr = &sink;
  }
  // Runs before the fixture's members are destroyed, so anything read from the surface has to be
  // read within the test body.
  void TearDown() override { DeleteDC(dc); }

  // Adds an arc of the given map vertices to the layer; answers its number.
  int AddArc(const std::vector<_FPOINT>& vertices, uint32_t flag = 0) { return AddArcToLayer(layer, vertices, flag); }

  // Adds a polygon with the given outline (closed) and children.
  int AddPolygon(const std::vector<_FPOINT>& outline, uint32_t flag = 0, std::vector<int> children = {},
                 int parent = 0) {
    return AddPolygonToLayer(layer, services, outline, flag, children, parent);
  }
  void SetChildren(int n, const std::vector<int>& children) { SetPolygonChildren(layer, n, children); }
  void AppendChild(int parent, int child) { AppendPolygonChild(layer, parent, child); }

  // SetUp does not start recording; a test calls PlatDcStartRecording(dc) itself before the
  // drawing it wants to inspect.
  std::vector<std::string> Calls(const char* name = nullptr) { return PlatDcRecordLines(dc, name); }

  HDC dc = nullptr;
  // The framework builds a new fixture object for each test, so settings, layer contents and
  // recorded labels never carry over.
  OrvPaint paint;
  OrvLayer layer;
  FakePaintServices services;
  RecordingLabelSink sink;
};

inline _FPOINT P(double x, double y) { return _FPOINT(x, y); }
// Five points, the first repeated to close the outline as AddPolygon expects. With x1 < x2 and y1
// < y2 they run counter-clockwise on the y-up map.
inline std::vector<_FPOINT> Square(double x1, double y1, double x2, double y2) {
  return {P(x1, y1), P(x2, y1), P(x2, y2), P(x1, y2), P(x1, y1)};
}
