// The element adders of the DXF reader: polylines, shapes, points, circles,
// arcs, ellipses, texts, meshes, hatch areas and image placements, each with
// its DXF attribute values.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "attrdb/orv_db.h"
#include "exchange/cad/dxf_import.h"
#include "exchange/cad/dxf_text.h"
#include "exchange/cad/dxf_thin_batch.h"
#include "foundation/qy_array.h"
#include "foundation/qy_kana_width.h"
#include "geometry/qy_arc_curves.h"
#include "geometry/qy_curve_fit.h"
#include "layers/orv_layer.h"
#include "platform/plat_logfont.h"

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr int kArcKind = 1, kPolygonKind = 3, kPointKind = 4;
// Arc table fields.
constexpr int kArcPenStyle = 0, kArcColor = 1, kArcWidth = 2, kArcHandle = 3, kArcRmk = 5;
// Polygon table fields.
constexpr int kPolygonColor = 1, kPolygonHandle = 2, kPolygonRmk = 4;
// Point table fields.
constexpr int kPointText = 0, kPointColor = 1, kPointSize = 2, kPointRotation = 3, kPointAlign = 4,
              kPointAttrib = 5, kPointHandle = 6, kPointFontStyle = 8, kPointRmk = 9;

// The text-size cell: its length, the size mode, height, width and spacing.
// The text-size value: its length 40, the size mode, eight zero bytes, then
// height, width and pitch (doubles at 16, 24 and 32).
struct TextSizeCell {
  int32_t length = 40;
  int32_t mode = 0;
  uint8_t zero[8] = {};
  double height = 0, width = 0, spacing = 0;
};
static_assert(sizeof(TextSizeCell) == 40, "the text-size cell is 40 bytes");

double RingArea(const std::vector<_FPOINT>& p) {
  const size_t n = p.size();
  if (n < 3) return 0;
  double s = 0;
  for (size_t i = 0; i < n; ++i) {
    const _FPOINT& a = p[i];
    const _FPOINT& b = p[(i + 1) % n];
    s += b.x * a.y - a.x * b.y;
  }
  return s / 2;
}

// The polygon of one closed arc (its ring's vertices given), oriented by
// the ring's area, with its colour, handle and remark.
void AddArcPolygon(OrvLayer* layer, int arc, const std::vector<_FPOINT>& ring, int color,
                   const std::u16string& handle, const std::u16string& remark) {
  const int32_t signedArc = RingArea(ring) < 0 ? -arc : arc;
  const int polygon = layer->AddPolygon(&signedArc, 1, 0, 0, 0);
  if (polygon <= 0) return;
  OrvDb* polygons = layer->GetKindDb(kPolygonKind);
  polygons->SetCellInt(kPolygonColor, polygon, color);
  polygons->SetCellParsed(kPolygonHandle, polygon, handle.c_str(), 0);
  polygons->SetCellParsed(kPolygonRmk, polygon, remark.c_str(), 0);
}

std::vector<_FPOINT> ToVector(const QyArray<_FPOINT, const _FPOINT&>& a) {
  return std::vector<_FPOINT>(a.GetData(), a.GetData() + a.GetSize());
}

}  // namespace

int DxfImport::lastArc(OrvLayer* layer) const { return layer->GetCount(kArcKind, 1); }

int DxfImport::AddPolyline(OrvLayer* layer, const _FPOINT* points, int count, double width, int color, int lineType,
                           int makePolygon, const std::u16string& handle, const std::u16string& remark, int convert) {
  if (!layer || count < 2) return 0;
  const _FPOINT* source = points;
  if (convert && !(coordUnits == 0 && coordType != kCoordPaper && unitFactor == 1.0)) {
    scratchPoints_.assign(points, points + count);
    for (_FPOINT& p : scratchPoints_) ConvertPoint(p);
    source = scratchPoints_.data();
  }
  const int n = layer->AddArc(source, count, 0, 0);
  if (n <= 0) return 0;
  layer->RemoveDuplicateVertices(n);
  const OrvArcRecord* arc = layer->GetArc(n, 0);
  if (!arc || arc->PointCount < 2) return 0;
  OrvDb* arcs = layer->GetKindDb(kArcKind);
  arcs->SetCellInt(kArcPenStyle, n, lineType);
  arcs->SetCellInt(kArcColor, n, color);
  arcs->SetCellDouble(kArcWidth, n, width * xScale);
  if (makePolygon) {
    std::vector<_FPOINT> ring;
    for (int i = 0; i < arc->PointCount; ++i) ring.emplace_back(arc->AP[3 * i], arc->AP[3 * i + 1]);
    AddArcPolygon(layer, n, ring, color, handle, remark);
  }
  arcs->SetCellParsed(kArcHandle, n, handle.c_str(), 0);
  arcs->SetCellParsed(kArcRmk, n, remark.c_str(), 0);
  return 1;
}

int DxfImport::AddClosedShape(OrvLayer* layer, const _FPOINT* points, int count, int color, int lineType,
                              const std::u16string& handle, const std::u16string& remark) {
  return AddPolyline(layer, points, count, 0.0, color, lineType, 1, handle, remark, 1);
}

int DxfImport::AddPoint(OrvLayer* layer, const _FPOINT& point, const std::u16string& handle,
                        const std::u16string& remark) {
  _FPOINT p = point;
  ConvertPoint(p);
  const int m = layer->AddPoint(1, &p, 0);
  if (m <= 0) return 0;
  OrvDb* points = layer->GetKindDb(kPointKind);
  points->SetCellParsed(kPointHandle, m, handle.c_str(), 0);
  points->SetCellParsed(kPointRmk, m, remark.c_str(), 0);
  return 1;
}

int DxfImport::AddCircle(OrvLayer* layer, const _FPOINT& centre, double radius, int color, int lineType,
                         const std::u16string& handle, const std::u16string& remark) {
  _FPOINT c = centre;
  ConvertPoint(c);
  ConvertLength(radius);
  const int k = std::max(8, std::min(circleVertices, 360));
  QyArray<_FPOINT, const _FPOINT&>& points = arcPoints_;
  if (QyArcPolyline(c, radius, k, 0, kTwoPi, points) < 2) return 0;
  if (!AddPolyline(layer, points.GetData(), static_cast<int>(points.GetSize()), 0.0, color, lineType, 0, handle,
                   remark, 0))
    return 0;
  const int n = lastArc(layer);
  ThinArc(layer, n);
  if (keepCurveDefinitions) StoreCurveDefinition(layer, n, {c, _FPOINT(c.x + radius, c.y, c.z)}, kOrvCurveCircle, 0);
  return 1;
}

int DxfImport::AddArc(OrvLayer* layer, const _FPOINT& centre, double radius, double start, double end, int color,
                      int lineType, const std::u16string& handle, const std::u16string& remark, int closed) {
  _FPOINT c = centre;
  ConvertPoint(c);
  ConvertLength(radius);
  if (!std::isfinite(start) || !std::isfinite(end)) return 0;
  if (start > end) {
    // Whole turns at once, then the last step as the loop would take it.
    if (end < start - kTwoPi) end += std::floor((start - end) / kTwoPi) * kTwoPi;
    while (end <= start + 1e-10) end += kTwoPi;
  }
  int k = static_cast<int>(std::min(circleVertices, 360) * (end - start) / kTwoPi);
  if (k < 8) k = 8;
  QyArray<_FPOINT, const _FPOINT&>& arc = arcPoints_;
  if (QyArcPolyline(c, radius, k, start, end, arc) < 2) return 0;
  std::vector<_FPOINT> points = ToVector(arc);
  if (closed) points.push_back(points.front());
  if (!AddPolyline(layer, points.data(), static_cast<int>(points.size()), 0.0, color, lineType, closed, handle,
                   remark, 0))
    return 0;
  if (!closed) {
    const int n = lastArc(layer);
    ThinArc(layer, n);
    if (keepCurveDefinitions) {
      const size_t count = points.size();
      StoreCurveDefinition(layer, n, {c, points.front(), points.back(), points[count / 2]}, kOrvCurveArc, 0);
    }
  }
  return 1;
}

int DxfImport::AddEllipse(OrvLayer* layer, const _FPOINT& centre, const _FPOINT& majorEnd, double ratio, double start,
                          double end, int color, int lineType, const std::u16string& handle,
                          const std::u16string& remark) {
  _FPOINT c = centre, a = majorEnd;
  ConvertPoint(c);
  ConvertPoint(a);
  const double L = std::hypot(a.x - c.x, a.y - c.y);
  if (!(L > 0) || !std::isfinite(start) || !std::isfinite(end)) return 0;
  const double l = L * ratio;
  const _FPOINT b(c.x + l * (-(a.y - c.y)) / L, c.y + l * (a.x - c.x) / L, c.z);
  if (start > end) end += kTwoPi;
  std::vector<_FPOINT> points;
  if (QyArcPolylineFromAngles(c, a, b, 0, start, end, points) < 2) return 0;
  if (!AddPolyline(layer, points.data(), static_cast<int>(points.size()), 0.0, color, lineType, 0, handle, remark, 0))
    return 0;
  const int n = lastArc(layer);
  ThinArc(layer, n);
  if (keepCurveDefinitions) {
    const size_t count = points.size();
    if (layer->IsSamePoint(points.front(), points.back()))
      StoreCurveDefinition(layer, n, {c, a, b, points.front()}, kOrvCurveEllipse, 0);
    else
      StoreCurveDefinition(layer, n, {c, a, b, points.front(), points.back(), points[count / 2]},
                           kOrvCurveEllipticArc, 0);
  }
  return 1;
}

void DxfImport::ThinArc(OrvLayer* layer, int n) {
  // The curve tolerance is a length on paper: the same drawing is thinned
  // alike at any scale of the layer.
  if (!(curveTolerance > 0) || !layer) return;
  const OrvArcRecord* arc = layer->GetArc(n, 0);
  if (!arc || arc->Valid != 1 || arc->AP == nullptr || arc->PointCount <= 2) return;
  double length = 0;
  if (!layer->PaperMmToLength(curveTolerance, &length, 1) || !(length > 0)) return;
  if (thinAtOnce_) {
    DxfThinBatch::ThinAtOnce(layer, n, length);
    return;
  }
  // A full batch is handed on before the next arc joins the new one, so that
  // the curve definition stored after this call finds the arc last in the
  // batch being filled.
  if (pendingThins_.size() >= kThinBatch) HandOnThinning();
  // The vertices wait beside those of other arcs for their new shape: they
  // move to an allocation of their own first, so that the room they leave in
  // the layer's blocks of added lists goes to the arcs after them.
  if (OrvArcRecord* record = layer->GetArc(n, 0); layer->IsInSharedVertexBlock(record->AP)) {
    const size_t bytes = sizeof(double) * 3 * static_cast<size_t>(record->PointCount);
    if (void* own = layer->ReallocVertexBuffer(record->AP, bytes, bytes)) record->AP = static_cast<double*>(own);
  }
  DxfPendingThin& thin = pendingThins_.emplace_back();
  thin.layer = layer;
  thin.arc = n;
  thin.tolerance = length;
  thin.vertices = arc->AP;
  thin.count = arc->PointCount;
}

void DxfImport::StoreCurveDefinition(OrvLayer* layer, int n, std::vector<_FPOINT> points, int kind, int convert) {
  // The definition of an arc that waits for its thinning waits with it: it
  // takes the arc's time stamp of after the thinning.
  if (!pendingThins_.empty() && pendingThins_.back().layer == layer && pendingThins_.back().arc == n &&
      !pendingThins_.back().hasCurve) {
    DxfPendingThin& thin = pendingThins_.back();
    thin.hasCurve = true;
    thin.curveKind = kind;
    thin.curveConvert = convert;
    thin.curve = std::move(points);
    return;
  }
  PlaceCurveDefinition(layer, n, std::move(points), kind, convert);
}

void DxfImport::PlaceCurveDefinition(OrvLayer* layer, int n, std::vector<_FPOINT> points, int kind, int convert) {
  const OrvArcRecord* arc = layer ? layer->GetArc(n, 0) : nullptr;
  if (!arc || arc->Valid != 1 || points.empty()) return;
  if (convert)
    for (_FPOINT& p : points) ConvertPoint(p);
  layer->GetColorMap()->Set(n, std::move(points), kind, static_cast<uint32_t>(arc->TM));
}

void DxfImport::TransformByInsert(_FPOINT& p, const _DXFINSERT& insert) const { p = insert.transform.Apply(p); }

int DxfImport::AddText(const DxfTextRecord& r) {
  OrvLayer* layer = r.layer;
  if (!layer) return 0;
  _FPOINT insertion = r.insertion, alignment = r.alignment;
  ConvertPoint(insertion);
  ConvertPoint(alignment);
  const double widthFactor = r.widthFactor > 0 ? r.widthFactor : 1;
  const int h = r.alignCodes & 15, v = (r.alignCodes >> 4) & 15;
  // Horizontal codes: 0 left, 1 centre, 2 right, 3 aligned and 5 fitted
  // (centred on the baseline between the two points), 4 middle (centred
  // across and along); vertical codes 0 baseline, 1 bottom, 2 middle, 3 top.
  _FPOINT position = (h == 0 && v == 0) ? insertion : alignment;
  int align = 0;
  if (h == 1 || h == 4) align = 1;
  else if (h == 2) align = 2;
  if (h == 3 || h == 5) {
    align = 1;
    position = _FPOINT((insertion.x + alignment.x) / 2, (insertion.y + alignment.y) / 2, insertion.z);
  } else if (h > 5) {
    align = 0;
    position = insertion;
  }
  if (h == 4 || (h <= 2 && v == 2)) align += 4;
  else if (h > 2 || v == 0 || v == 1) align += 8;
  const int m = layer->AddPoint(1, &position, 0);
  if (m <= 0) return 0;
  OrvDb* points = layer->GetKindDb(kPointKind);
  points->SetCellParsed(kPointText, m, r.text.c_str(), 0);
  points->SetCellInt(kPointColor, m, r.color);
  TextSizeCell size;
  size.mode = fontSizeFlag;
  // A DXF text's height is the height of its capital letters; the text
  // drawing takes a height as the font's em, of which the capitals of the
  // sans-serif faces it draws Latin letters in (DejaVu Sans, Nimbus Sans)
  // take 0.729: the em is that much larger than the drawing's height.
  const double em = r.height * unitFactor * yScale / kDxfCapHeightPerEm;
  size.height = em;
  size.width = em * widthFactor;
  const bool fullWidth = std::any_of(r.text.begin(), r.text.end(), [](char16_t c) { return QyIsFullWidthChar(c); });
  if (ankFontSizeFlag && size.width > 0 && !fullWidth) size.width *= 2;
  points->SetCellRaw(kPointSize, m, &size, 0);
  points->SetCellDouble(kPointRotation, m, r.rotation);
  points->SetCellInt(kPointAlign, m, align);
  points->SetCellInt(kPointAttrib, m, r.attribute);
  points->SetCellParsed(kPointHandle, m, r.handle.c_str(), 0);
  points->SetCellParsed(kPointRmk, m, r.remark.c_str(), 0);
  std::u16string style = r.styleName;
  if (!verticalStyles.empty()) {
    for (const std::u16string& vertical : verticalStyles)
      if (DxfEqualNoCase(vertical, r.styleName)) {
        style = u"@" + r.styleName;
        break;
      }
  } else if (LayerDisp* disp = layer->GetDispFields(kPointKind, 0)) {
    const std::u16string face = r.styleName.substr(0, 31);
    std::fill(std::begin(disp->Font->lfFaceName), std::end(disp->Font->lfFaceName), u'\0');
    std::copy(face.begin(), face.end(), disp->Font->lfFaceName);
  }
  points->SetCellParsed(kPointFontStyle, m, style.c_str(), 0);
  return 1;
}

int DxfImport::AddPolyfaceMesh(OrvLayer* layer, const std::vector<_FPOINT>& verts, double width, int color,
                               int lineType, int closed, const std::u16string& handle, const std::u16string& remark,
                               const std::vector<int>& faces) {
  if (faces.size() < 4) return 0;
  const int V = static_cast<int>(verts.size());
  std::map<std::pair<int, int>, int> counts;
  std::vector<std::pair<int, int>> order;
  for (size_t f = 0; f + 4 <= faces.size(); f += 4) {
    const int corner[5] = {faces[f], faces[f + 1], faces[f + 2], faces[f + 3], faces[f]};
    for (int k = 0; k < 4; ++k) {
      const int a = corner[k] - 1, b = corner[k + 1] - 1;
      if (a < 0 || b < 0 || a == b || a >= V || b >= V) continue;
      if (counts[{a, b}]++ == 0) order.emplace_back(a, b);
    }
  }
  std::vector<std::pair<int, int>> edges;
  for (const auto& e : order)
    if (counts[e] % 2 == 1) edges.push_back(e);
  // The mesh's values are written on each of its arcs; record 0, the
  // layer's defaults, is left alone.
  OrvDb* arcs = layer->GetKindDb(kArcKind);
  while (!edges.empty()) {
    std::vector<int> chain{edges.front().first, edges.front().second};
    edges.erase(edges.begin());
    for (bool found = true; found;) {
      found = false;
      for (size_t i = edges.size(); i-- > 0;) {
        const auto [a, b] = edges[i];
        if (a == chain.back()) chain.push_back(b);
        else if (b == chain.back()) chain.push_back(a);
        else if (a == chain.front()) chain.insert(chain.begin(), b);
        else if (b == chain.front()) chain.insert(chain.begin(), a);
        else continue;
        edges.erase(edges.begin() + static_cast<long>(i));
        found = true;
      }
    }
    std::vector<_FPOINT> points;
    for (const int index : chain) {
      const _FPOINT& p = verts[index];
      if (points.empty() || points.back().x != p.x || points.back().y != p.y || points.back().z != p.z)
        points.push_back(p);
    }
    if (points.size() < 2) continue;
    if (closed && (points.front().x != points.back().x || points.front().y != points.back().y))
      points.push_back(points.front());
    // In the project's units, as every other adder places its points.
    for (_FPOINT& p : points) ConvertPoint(p);
    const int n = layer->AddArc(points.data(), static_cast<int>(points.size()), 0, 0);
    if (n <= 0) continue;
    arcs->SetCellInt(kArcPenStyle, n, lineType);
    arcs->SetCellInt(kArcColor, n, color);
    arcs->SetCellDouble(kArcWidth, n, width * xScale);
    arcs->SetCellParsed(kArcHandle, n, handle.c_str(), 0);
    arcs->SetCellParsed(kArcRmk, n, remark.c_str(), 0);
    if (closed) AddArcPolygon(layer, n, points, color, handle, remark);
  }
  return 1;
}

int DxfImport::AddPolygonMesh(OrvLayer* layer, const std::vector<_FPOINT>& verts, double width, int color,
                              int lineType, int closed, const std::u16string& handle, const std::u16string& remark,
                              int rows, int columns) {
  (void)width;
  (void)closed;
  auto at = [&](int i, int j) { return verts[static_cast<size_t>(i) * columns + j]; };
  auto add = [&](const _FPOINT& a, const _FPOINT& b) {
    if (a.x == b.x && a.y == b.y && a.z == b.z) return;
    const _FPOINT pair[2] = {a, b};
    AddPolyline(layer, pair, 2, 0.0, color, lineType, 1, handle, remark, 1);
  };
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j + 1 < columns; ++j) add(at(i, j), at(i, j + 1));
  for (int i = 0; i + 1 < rows; ++i)
    for (int j = 0; j < columns; ++j) add(at(i, j), at(i + 1, j));
  return 1;
}

int DxfImport::AddHatchPolygon(OrvLayer* layer, const std::vector<int>& arcNumbers) {
  // The polygon is made of the arcs as thinned.
  FinishThinning();
  if (arcNumbers.empty()) return 0;
  layer->RebuildNodes(0, nullptr);
  std::vector<int32_t> arcs;
  for (const int a : arcNumbers) arcs.push_back(std::abs(a));
  // The polygons the new arcs close, rebuilt with those they touch.
  if (layer->RebuildPolygonsAtArcs(arcs) <= 0) return 0;
  OrvDb* arcTable = layer->GetKindDb(kArcKind);
  OrvDb* polygons = layer->GetKindDb(kPolygonKind);
  std::vector<int> map;
  polygons->MapFieldsByName(arcTable, &map);
  polygons->CopyRecordMapped(layer->GetCount(kPolygonKind, 1), arcs.front(), arcTable, map);
  return 1;
}

int DxfImport::AddImagePlacement(OrvLayer* layer, const std::u16string& handle, const _FPOINT& insertion,
                                 const _FPOINT& u, const _FPOINT& v, const _FPOINT& size) {
  _DXFIMAGEINFO info;
  info.layerId = layer ? layer->GetObjectId() : 0;
  const std::u16string h = handle.substr(0, 127);
  std::copy(h.begin(), h.end(), info.handle);
  info.insertion = insertion;
  info.u = u;
  info.v = v;
  info.width = static_cast<int>(std::lround(size.x));
  info.height = static_cast<int>(std::lround(size.y));
  imagePlacements.push_back(info);
  return 1;
}
