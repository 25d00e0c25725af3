// OrvPaint's polygon area labels: the label text fitted into every visible
// piece of a polygon along one of its edges, turned to the edge, at a smaller
// font or cut at a hyphen when it does not fit at full size; with placement
// mode 2 at the stored label point instead. The note labels follow at the
// caller's anchor.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_cell_ref.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "attrdb/orv_note_def.h"
#include "foundation/qy_angles.h"
#include "foundation/qy_tidy_round.h"
#include "geometry/poly_mask_op.h"
#include "geometry/qy_plane_geom.h"
#include "geometry/qy_rect_clip.h"
#include "geometry/qy_segment_relations.h"
#include "geometry/qy_simplify_polyline.h"
#include "layers/orv_layer.h"
#include "platform/plat_html_drawer.h"
#include "platform/plat_logfont.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_label_bundle.h"
#include "render/paint/paint_label_cells.h"
#include "render/symbology/render_params.h"

using namespace paint_label_cells;

namespace {

using Ring = std::vector<_FPOINT>;
constexpr double kDegrees = 180 / kQyPi;

double RingArea(const Ring& ring) { return std::fabs(QyPolygonSignedAreaPts(ring.data(), static_cast<int>(ring.size()))); }

// Sector simplification of a closed ring, run a second time from the ring's
// second kept point so that its first point may go too; closed again.
Ring SimplifyRing(const Ring& ring, double tolerance) {
  Ring out(ring.size());
  int k = QySimplifyPolyline(ring.data(), static_cast<int>(ring.size()), tolerance, out.data());
  if (k < 2) return ring;
  out.resize(static_cast<size_t>(k));
  out.erase(out.begin());
  out.push_back(out.front());
  k = QySimplifyPolyline(out.data(), static_cast<int>(out.size()), tolerance, out.data());
  if (k < 2) return ring;
  out.resize(static_cast<size_t>(k));
  return out;
}

bool Near(const _FPOINT& a, const _FPOINT& b) { return std::fabs(a.x - b.x) <= 0.1 && std::fabs(a.y - b.y) <= 0.1; }

// True when the pieces share an edge, in either direction, end points equal
// within 0.1 pixel.
bool ShareEdge(const Ring& a, const Ring& b) {
  for (size_t i = 0; i + 1 < a.size(); ++i)
    for (size_t j = 0; j + 1 < b.size(); ++j)
      if ((Near(a[i], b[j]) && Near(a[i + 1], b[j + 1])) || (Near(a[i], b[j + 1]) && Near(a[i + 1], b[j])))
        return true;
  return false;
}

// True when the segment crosses an island edge strictly inside both.
bool CrossesIsland(const _FPOINT& a, const _FPOINT& b, const std::vector<Ring>& islands) {
  for (const Ring& island : islands) {
    for (size_t i = 0; i + 1 < island.size(); ++i) {
      double t = 0, u = 0;
      if (IntersectLines(a, b, island[i], island[i + 1], &t, &u) && t > 0 && t < 1 && u > 0 && u < 1) return true;
    }
  }
  return false;
}

bool InsideAnIsland(const _FPOINT& p, const std::vector<Ring>& islands) {
  for (const Ring& island : islands)
    if (QyPointInRing(p, island) > 0) return true;
  return false;
}

_FPOINT Along(const _FPOINT& a, const _FPOINT& b, double t) {
  return _FPOINT(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
}

}  // namespace

void OffsetSegment(const _FPOINT& a, const _FPOINT& b, double d, _FPOINT* outA, _FPOINT* outB) {
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  double nx = 0, ny = 0;
  if (length > 0) nx = (b.y - a.y) / length * d, ny = -(b.x - a.x) / length * d;
  *outA = _FPOINT(a.x + nx, a.y + ny, a.z);
  *outB = _FPOINT(b.x + nx, b.y + ny, b.z);
}

int IntersectLines(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& p3, const _FPOINT& p4, double* t,
                   double* u) {
  if ((p1.x == p2.x && p1.y == p2.y) || (p3.x == p4.x && p3.y == p4.y)) return 0;
  const double f = (p2.x - p1.x) * (p4.y - p3.y) - (p2.y - p1.y) * (p4.x - p3.x);
  if (f == 0) return 0;
  *t = ((p4.y - p3.y) * (p4.x - p1.x) - (p4.x - p3.x) * (p4.y - p1.y)) / f;
  *u = (-(p2.y - p1.y) * (p4.x - p1.x) + (p2.x - p1.x) * (p4.y - p1.y)) / f;
  return 1;
}

bool ComparePieceArea(const std::vector<_FPOINT>& a, const std::vector<_FPOINT>& b) { return RingArea(a) > RingArea(b); }

int OrvPaint::FitLabelAlongEdge(const std::vector<_FPOINT>& piece, double w, double h, int mode,
                                const std::vector<std::vector<_FPOINT>>& islands, _FPOINT* start, _FPOINT* end) {
  const int n = static_cast<int>(piece.size());
  if (n < 3) return 0;
  const double nearAt = mode == 1 ? -h * settings.ovMargin1 : -h * settings.vMargin;
  const double farAt = mode == 1 ? -h * settings.ovMargin2 : -h * (1 + settings.vMargin);
  struct Candidate {
    _FPOINT s, e;
    double length;
  };
  std::vector<Candidate> candidates;
  std::vector<double> ts;
  for (int s = 0; s < n; ++s) {
    const _FPOINT& a = piece[static_cast<size_t>(s)];
    const _FPOINT& b = piece[static_cast<size_t>((s + 1) % n)];
    if (std::hypot(b.x - a.x, b.y - a.y) < w) continue;
    _FPOINT nearA, nearB, farA, farB;
    OffsetSegment(a, b, nearAt, &nearA, &nearB);
    OffsetSegment(a, b, farAt, &farA, &farB);
    if (CrossesIsland(nearA, nearB, islands) || CrossesIsland(farA, farB, islands)) continue;
    ts.clear();
    for (int d = 0; d < n; ++d) {
      if (d == s) continue;
      double t = 0, u = 0;
      if (IntersectLines(farA, farB, piece[static_cast<size_t>(d)], piece[static_cast<size_t>((d + 1) % n)], &t, &u) &&
          u >= 0 && u <= 1)
        ts.push_back(t);
    }
    if (ts.size() < 2) continue;
    std::sort(ts.begin(), ts.end());
    size_t best = 0;
    for (size_t i = 2; i + 1 < ts.size(); i += 2)
      if (ts[i + 1] - ts[i] > ts[best + 1] - ts[best]) best = i;
    const double t0 = std::clamp(ts[best], 0.0, 1.0), t1 = std::clamp(ts[best + 1], 0.0, 1.0);
    const _FPOINT S = Along(nearA, nearB, t0), E = Along(nearA, nearB, t1);
    const double length = std::hypot(E.x - S.x, E.y - S.y);
    if (length < w || InsideAnIsland(S, islands) || InsideAnIsland(E, islands)) continue;
    _FPOINT topS, topE;
    OffsetSegment(S, E, -h, &topS, &topE);
    if (QyPointInRing(topS, piece) < 0 || QyPointInRing(topE, piece) < 0) continue;
    candidates.push_back({S, E, length});
  }
  if (candidates.empty()) return 0;
  size_t chosen = 0;
  if (candidates.size() > 1) {
    double minX = candidates[0].s.x, maxX = minX, minY = candidates[0].s.y, maxY = minY;
    double minExcess = candidates[0].length - w, maxExcess = minExcess;
    for (const Candidate& c : candidates) {
      minX = std::min(minX, c.s.x), maxX = std::max(maxX, c.s.x);
      minY = std::min(minY, c.s.y), maxY = std::max(maxY, c.s.y);
      minExcess = std::min(minExcess, c.length - w), maxExcess = std::max(maxExcess, c.length - w);
    }
    double bestScore = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
      const Candidate& c = candidates[i];
      const double dx = c.e.x - c.s.x, dy = -(c.e.y - c.s.y);
      double score = 0;
      if (maxY > minY) score += 7 * (maxY - c.s.y) / (maxY - minY);
      if (maxX > minX) score += 6 * (maxX - c.s.x) / (maxX - minX);
      // The line's angle in radians, set against 90.
      score += 8 * (90 - std::fabs(QyLineAngle(dx, dy))) / 90;
      if (maxExcess > minExcess) score += 7 * (c.length - w - minExcess) / (maxExcess - minExcess);
      const double g = QyAtan2(dx, dy);
      if (g > -kQyPi / 6 && g < kQyPi / 6) {
        score += 30;
      } else if (g > -kQyPi / 4 && g < kQyPi / 4) {
        score += 20;
      }
      if (i == 0 || score > bestScore) chosen = i, bestScore = score;
    }
  }
  const Candidate& c = candidates[chosen];
  if (QyPointInRing(Along(c.s, c.e, 0.5), piece) < 0) return 0;
  *start = c.s;
  *end = c.e;
  return 1;
}

int OrvPaint::PolygonAreaLabelMode(int polygon) {
  const PolygonDrawContext& w = fillWork;
  int mode = w.polAttrCPos >= 2 ? 2 : 0;
  if (w.labelMap.alignField >= 0 && w.table != nullptr) {
    const int value = w.table->GetCellInt(w.labelMap.alignField, polygon, 1);
    if (value == 16) mode = 1;
    if (value == 20) mode = 2;
  }
  return mode;
}

int OrvPaint::DrawPolygonLabel(int record, const _FPOINT& anchor, int showRecord, int showCoords, int showHeight,
                               const double* area, const double* length, OrvDb* table, const int* fields,
                               const LabelFieldMap& map, int noGdiplus, const char16_t* separator,
                               const plat::LOGFONTW& font, int fixedSize, int white, int noRotation,
                               RenderParams* params, int anchorIsDevice, int notes, int noAlign,
                               const int* pixelOffset, const double* fineOffsets, int placementMode,
                               int64_t unused) {
  if (!IsClassShown(layerDisp, table, record)) return 0;
  // An abort (-1) of one label stops none of the others; it wins the total.
  int total = DrawAreaLabel(record, anchor, showRecord, showCoords, showHeight, area, length, table, fields, map,
                            noGdiplus, separator, font, fixedSize, white, noRotation, params, anchorIsDevice, noAlign,
                            pixelOffset, fineOffsets, placementMode, unused);
  if (!notes || table == nullptr) return total;
  // Note labels: the note fonts as they stand (no filter, no hidden test, no
  // halo or mode), no offsets, note definitions scale-tested by their own
  // value, default alignment 0.
  const NoteLabelOptions o{anchor, params, font, fixedSize, white, noRotation, anchorIsDevice, noAlign, noGdiplus};
  return DrawNoteLabels(record, table, map, o, total);
}

namespace {

// Where and how one piece's label is drawn.
struct PiecePlacement {
  _FPOINT at;  // device
  double angle = 0;
  int alignment = 0;
  std::u16string text;
  bool small = false;
  const char16_t* marker = nullptr;  // the debug marker of the way it was placed
};

// A text size tried along the piece's edges.
struct FitTry {
  double w, h;
  int mode, small;
  const char16_t* marker;
};

// The steps of one area label: its style, the device rings of the polygon,
// the two font sizes and text extents, the visible pieces, then a label
// placed and drawn on each piece.
class AreaLabel {
 public:
  AreaLabel(OrvPaint& renderer, int number, const _FPOINT& givenAnchor, int deviceAnchor, int mode)
      : paint(renderer), record(number), anchor(givenAnchor), anchorIsDevice(deviceAnchor), placementMode(mode) {}

  // The label's font, text size, angle, mask mode, colour and text box from
  // the record's cells and class entry (fonts as they stand: no filter, no
  // hidden test; alpha 0, alignment 5); false when the text box hides it.
  bool Style(OrvDb* table, const LabelFieldMap& map, const plat::LOGFONTW& font, int white, RenderParams* params);
  // The whole label at the anchor, for a polygon without a usable boundary.
  int DrawAtAnchor(const std::u16string& text);
  // The boundary and islands on the device, simplified.
  void TakeRings(Ring outlineRing);
  // The normal and small fonts and the text's extents in them; false when
  // the size rejects the label.
  bool MeasureFonts(const std::u16string& text);
  // The visible pieces of the polygon on the screen: a piece inside the
  // largest becomes its hole, a piece sharing an edge with an earlier one goes.
  std::vector<Ring> VisiblePieces();
  // One label on every piece; the results OR-ed (-1 wins).
  int DrawOnPieces(const std::vector<Ring>& pieces);

  OrvPaint::LabelBundle bundle;

 private:
  SIZE Measure(const plat::LOGFONTW& font, const std::u16string& text);
  bool InteriorPoint(const Ring& piece, _FPOINT* out);
  bool InThisPolygon(const _FPOINT& device);
  // The placement on one piece, or none when the piece takes no label.
  std::optional<PiecePlacement> Place(const Ring& piece, const OrvPolygonRecord* polygon);
  // Mode 2: the stored label point when it lies in the piece, else an inside
  // point of this polygon; no fitting.
  bool PlaceAtStoredPoint(const Ring& piece, const OrvPolygonRecord* polygon, bool hasInner, const _FPOINT& inner,
                          PiecePlacement* out);
  // Fits: normal, small, small in the wider band; then the cut text; else
  // the anchor in the small font (cut when even that outgrows the piece).
  void FitAlongEdge(const Ring& piece, double pieceArea, PiecePlacement* out);
  int DrawPlacement(const PiecePlacement& placement);

  OrvPaint& paint;
  int record;
  _FPOINT anchor;
  int anchorIsDevice;
  int placementMode;
  TextSizeAttr cellSize;  // the text-size cell the bundle may point to
  double fieldAngle = 0;
  Ring outline;
  std::vector<Ring> islands;
  plat::LOGFONTW normalFont{}, smallFont{};
  double w1 = 0, h1 = 0, w2 = 0, h2 = 0;
  size_t hyphen = std::u16string::npos;
  std::u16string fullText, cutText;
  // The rasteriser of the inside points, made with the pieces.
  std::optional<PolyMaskOp> mask;
};

bool AreaLabel::Style(OrvDb* table, const LabelFieldMap& map, const plat::LOGFONTW& font, int white,
                      RenderParams* params) {
  OrvPaint::LabelBundle& b = bundle;
  b.params = params;
  b.font = font;
  const ClassLabelEntry* classEntry = FindClassEntry(paint.layerDisp, table, record);
  if (const uint8_t* fontCell = PaintSizedCell(table, map.fontField, record, 108)) {
    FontAttr fa;
    std::memcpy(&fa, fontCell, sizeof fa);
    b.font = fa.font;
    b.effect = fa.effect;
  } else if (classEntry != nullptr && classEntry->font.size == 108) {
    b.font = classEntry->font.font;
    b.effect = classEntry->font.effect;
  }
  if (const uint8_t* sizeCell = PaintSizedCell(table, map.sizeField, record, 40)) {
    std::memcpy(&cellSize, sizeCell, sizeof cellSize);
    b.textSize = &cellSize;
  } else if (classEntry != nullptr && classEntry->textSize.size == 40) {
    b.textSize = &classEntry->textSize;
  }
  fieldAngle = PaintCellPresent(table, map.angleField, record) ? table->GetCellDouble(map.angleField, record, 1) : 0;
  if (PaintCellPresent(table, map.maskField, record)) {
    OrvDbCellRef ref;
    table->LocateCell(map.maskField, record, &ref, 1);
    SetBkMode(paint.dc, *static_cast<const uint8_t*>(ref.value) ? OPAQUE : TRANSPARENT);
  }
  if (!paint.SetLabelColourAndBox(table, map, record, classEntry, white, params, &b)) return false;
  b.alignment = 5;
  return true;
}

int AreaLabel::DrawAtAnchor(const std::u16string& text) {
  bundle.text = text;
  bundle.angle = fieldAngle;
  bundle.anchor = anchor;
  bundle.anchorIsDevice = anchorIsDevice;
  return paint.DrawLabelText(bundle);
}

void AreaLabel::TakeRings(Ring outlineRing) {
  outline = std::move(outlineRing);
  paint.layerServices->GetPolygonRings(record, &islands);
  auto toDevice = [this](Ring& ring) {
    for (_FPOINT& p : ring) {
      _FPOINT d;
      paint.MapToDevice(p, d);
      p = d;
    }
  };
  toDevice(outline);
  for (Ring& island : islands) toDevice(island);
  const OrvPaintSettings& settings = paint.settings;
  if (settings.ccth > 0) {
    const double tolerance = paint.dpi * settings.ccth / 25.4;
    Ring simple = SimplifyRing(outline, tolerance);
    if (RingArea(simple) >= 1) outline.swap(simple);
    for (Ring& island : islands) {
      if (island.size() >= 2) island = SimplifyRing(island, tolerance);
      if (!island.empty()) island.back() = island.front();
    }
  } else {
    for (Ring& island : islands)
      if (!island.empty() && (island.back().x != island.front().x || island.back().y != island.front().y))
        island.push_back(island.front());
  }
}

SIZE AreaLabel::Measure(const plat::LOGFONTW& f, const std::u16string& s) {
  // An HTML text takes the size the HTML drawer lays it out in, at the
  // renderer's resolution with the font as its base font.
  if (bundle.textFlags != 0) {
    PlatHtmlDrawer drawer;
    drawer.SetResolution(paint.dpi);
    drawer.SetDefaultFont(f);
    return drawer.Measure(s);
  }
  SIZE extent{};
  HFONT h = CreateFontIndirectW(&f);
  HGDIOBJ previous = h != nullptr ? SelectObject(paint.dc, h) : nullptr;
  GetTextExtentPoint32W(paint.dc, s.c_str(), static_cast<int>(s.size()), &extent);
  if (previous != nullptr) SelectObject(paint.dc, previous);
  if (h != nullptr) DeleteObject(h);
  return extent;
}

bool AreaLabel::MeasureFonts(const std::u16string& text) {
  // The normal font as DrawLabelText makes it, rounded; the small font
  // scaled from it.
  const OrvPaintSettings& settings = paint.settings;
  OrvPaint::LabelPixelSize pixels;
  if (!paint.MeasureLabelPixelSize(bundle, &pixels)) return false;
  normalFont = pixels.font;
  normalFont.lfEscapement = normalFont.lfOrientation = 0;
  normalFont.lfHeight = QyRoundToLong(pixels.height);
  normalFont.lfWidth = QyRoundToLong((pixels.gapMode && settings.fixPitchAdj) ? pixels.width * 0.8 : pixels.width);
  smallFont = normalFont;
  smallFont.lfHeight = static_cast<int32_t>(normalFont.lfHeight * settings.sFont);
  smallFont.lfWidth = static_cast<int32_t>(normalFont.lfWidth * settings.sFont);
  const SIZE normalExtent = Measure(normalFont, text), smallExtent = Measure(smallFont, text);
  w1 = normalExtent.cx + static_cast<int>(normalExtent.cy * settings.hMargin), h1 = normalExtent.cy;
  w2 = smallExtent.cx + static_cast<int>(smallExtent.cy * settings.hMargin), h2 = smallExtent.cy;
  // The text cut at its hyphen, for pieces too small for the whole of it.
  fullText = text;
  const int cutMode = settings.aaCutMode;
  if (!text.empty()) hyphen = (cutMode & 1) ? text.find(u'-') : text.rfind(u'-');
  cutText = hyphen == std::u16string::npos ? std::u16string()
            : (cutMode & 2)                 ? text.substr(hyphen)
                                            : text.substr(hyphen + 1);
  return true;
}

bool AreaLabel::InteriorPoint(const Ring& piece, _FPOINT* out) {
  return mask->LabelPointD(piece.data(), nullptr, static_cast<int>(piece.size()), out, nullptr, 0) >= 1;
}

bool AreaLabel::InThisPolygon(const _FPOINT& device) {
  _FPOINT m;
  paint.DeviceToMap(_FPOINT(device.x, device.y), m);
  return paint.currentLayer != nullptr && paint.currentLayer->FindPolygonAt(m, record, 0) == record;
}

std::vector<Ring> AreaLabel::VisiblePieces() {
  // The keyhole outline: the boundary, then the islands from the last to the
  // first, each followed by the boundary's first point.
  Ring path = outline;
  for (auto island = islands.rbegin(); island != islands.rend(); ++island) {
    path.insert(path.end(), island->begin(), island->end());
    path.push_back(outline.front());
  }
  const QyDRect& client = paint.clientRect;
  const QyDRect screen(client.x1 + 1, client.y1 + 1, client.x2 - 2, client.y2 - 2);
  std::vector<Ring> pieces;
  mask.emplace();
  QyClipPointsToRect(path.data(), static_cast<int>(path.size()), screen, &pieces);
  if (pieces.size() > 1) {
    std::stable_sort(pieces.begin(), pieces.end(), ComparePieceArea);
    for (size_t k = pieces.size() - 1; k >= 1; --k) {
      _FPOINT inner;
      if (InteriorPoint(pieces[k], &inner) && QyPointInRing(inner, pieces[0]) > 0) {
        const _FPOINT first = pieces[0].front();
        pieces[0].insert(pieces[0].end(), pieces[k].begin(), pieces[k].end());
        pieces[0].push_back(first);
        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(k));
        continue;
      }
      for (size_t j = 0; j < k; ++j) {
        if (ShareEdge(pieces[k], pieces[j])) {
          pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(k));
          break;
        }
      }
    }
  }
  return pieces;
}

int AreaLabel::DrawOnPieces(const std::vector<Ring>& pieces) {
  OrvLayer* layer = paint.currentLayer;
  const OrvPolygonRecord* polygon = layer != nullptr ? layer->GetPolygon(record, 0) : nullptr;
  int total = 0;
  for (const Ring& piece : pieces) {
    std::optional<PiecePlacement> placement = Place(piece, polygon);
    if (!placement) continue;
    const int r = DrawPlacement(*placement);
    total = (total == -1 || r == -1) ? -1 : (total | r);
  }
  return total;
}

std::optional<PiecePlacement> AreaLabel::Place(const Ring& piece, const OrvPolygonRecord* polygon) {
  if (piece.size() <= 3) return std::nullopt;
  const double pieceArea = RingArea(piece);
  if (pieceArea < 1) return std::nullopt;
  // The centroid when it lies in this polygon, else an inside point.
  _FPOINT centroid;
  QyPolygonCentroidPts(piece.data(), static_cast<int>(piece.size()), &centroid);
  PiecePlacement out;
  out.at = _FPOINT(centroid.x, centroid.y);
  _FPOINT inner;
  const bool hasInner = InteriorPoint(piece, &inner);
  if (!InThisPolygon(out.at)) {
    if (!hasInner) return std::nullopt;
    out.at = _FPOINT(inner.x, inner.y);
  }
  out.alignment = anchorIsDevice ? 5 : 0;
  out.text = fullText;
  if (placementMode == 2) {
    if (!PlaceAtStoredPoint(piece, polygon, hasInner, inner, &out)) return std::nullopt;
  } else {
    if (!hasInner) return std::nullopt;
    FitAlongEdge(piece, pieceArea, &out);
  }
  return out;
}

bool AreaLabel::PlaceAtStoredPoint(const Ring& piece, const OrvPolygonRecord* polygon, bool hasInner,
                                   const _FPOINT& inner, PiecePlacement* out) {
  bool placed = false;
  if (polygon != nullptr && polygon->CP[2] > 0) {
    _FPOINT d;
    paint.MapToDevice(_FPOINT(polygon->CP[0], polygon->CP[1], polygon->CP[2]), d);
    if (QyPointInRing(_FPOINT(d.x, d.y), piece) > 0) out->at = _FPOINT(d.x, d.y), placed = true;
  }
  if (!placed && hasInner && InThisPolygon(inner)) out->at = _FPOINT(inner.x, inner.y), placed = true;
  if (!placed) return false;
  out->alignment = 5;
  return true;
}

void AreaLabel::FitAlongEdge(const Ring& piece, double pieceArea, PiecePlacement* out) {
  const int noCut = paint.settings.aaNoCut;
  _FPOINT S, E;
  const FitTry* fitted = nullptr;
  const FitTry tries[] = {{w1, h1, 0, 0, nullptr}, {w2, h2, 0, 1, u"②"}, {w2, h2, 1, 1, u"③"}};
  for (const FitTry& t : tries)
    if (paint.FitLabelAlongEdge(piece, t.w, t.h, t.mode, islands, &S, &E)) {
      fitted = &t;
      break;
    }
  FitTry cutTries[3];
  if (fitted == nullptr && noCut == 0 && hyphen != std::u16string::npos) {
    const SIZE c1 = Measure(normalFont, cutText), c2 = Measure(smallFont, cutText);
    const double cw1 = c1.cx + (c1.cy / 2) * 3 / 2, cw2 = c2.cx + (c2.cy / 2) * 3 / 2;
    cutTries[0] = {cw1, static_cast<double>(c1.cy), 0, 0, u"④"};
    cutTries[1] = {cw2, static_cast<double>(c2.cy), 0, 1, u"⑤"};
    cutTries[2] = {cw2, static_cast<double>(c2.cy), 1, 1, u"⑥"};
    for (const FitTry& t : cutTries)
      if (paint.FitLabelAlongEdge(piece, t.w, t.h, t.mode, islands, &S, &E)) {
        fitted = &t;
        out->text = cutText;
        break;
      }
  }
  if (fitted != nullptr) {
    // Along the stretch, reading left to right.
    out->small = fitted->small != 0;
    out->marker = fitted->marker;
    const double dx = E.x - S.x, dy = S.y - E.y;
    out->angle = QyLineAngle(dx, dy) * kDegrees;
    const bool reversed = std::fabs(out->angle - QyAtan2(dx, dy) * kDegrees) >= 0.01;
    const _FPOINT& from = reversed ? E : S;
    const _FPOINT& to = reversed ? S : E;
    const double d = std::hypot(to.x - from.x, to.y - from.y);
    const double step = d > 0 ? fitted->h / 4 / d : 0;
    out->at = _FPOINT(from.x + (to.x - from.x) * step, from.y + (to.y - from.y) * step);
    out->alignment = reversed ? 8 : 0;
  } else if (noCut == 0) {
    out->small = true;
    out->marker = u"⑦";
    if (w2 * h2 > pieceArea && hyphen != std::u16string::npos) {
      out->text = cutText;
      out->marker = u"⑧";
    }
  } else if (noCut == 2) {
    out->small = true;
    out->marker = u"⑨";
  }
}

int AreaLabel::DrawPlacement(const PiecePlacement& placement) {
  const OrvPaintSettings& settings = paint.settings;
  OrvPaint::LabelBundle label = bundle;
  label.text = placement.text;
  if (settings.aaDebug && placement.marker != nullptr) label.text += placement.marker;
  TextSizeAttr smallSize;
  if (placement.small) {
    if (bundle.textSize != nullptr) {
      smallSize = *bundle.textSize;
      smallSize.height *= settings.sFont;
      smallSize.width *= settings.sFont;
      smallSize.pitch *= settings.sFont;
      label.textSize = &smallSize;
    } else {
      label.font.lfHeight = static_cast<int32_t>(bundle.font.lfHeight * settings.sFont);
      label.font.lfWidth = static_cast<int32_t>(bundle.font.lfWidth * settings.sFont);
    }
  }
  label.angle = placement.angle;
  label.alignment = placement.alignment;
  if (anchorIsDevice) {
    label.anchor = placement.at;
    label.anchorIsDevice = 1;
  } else {
    paint.DeviceToMap(placement.at, label.anchor);
    label.anchorIsDevice = 0;
  }
  return paint.DrawLabelText(label);
}

}  // namespace

int OrvPaint::DrawAreaLabel(int record, const _FPOINT& anchor, int showRecord, int showCoords, int showHeight,
                            const double* area, const double* length, OrvDb* table, const int* fields,
                            const LabelFieldMap& map, int noGdiplus, const char16_t* separator,
                            const plat::LOGFONTW& font, int fixedSize, int white, int noRotation,
                            RenderParams* params, int anchorIsDevice, int noAlign, const int* pixelOffset,
                            const double* fineOffsets, int placementMode, int64_t unused) {
  (void)pixelOffset, (void)fineOffsets, (void)unused;  // area labels take no offsets
  std::u16string text;
  int textFlags = 0;
  if (!BuildBaseLabelText(record, anchor, anchorIsDevice, showRecord, showCoords, showHeight, area, length, table,
                          fields, separator, &textFlags, &text))
    return 0;
  if (drawStr != nullptr) drawStr->SetHaloWidth(0);
  AreaLabel label(*this, record, anchor, anchorIsDevice, placementMode);
  if (!label.Style(table, map, font, white, params)) return 0;
  OrvPaint::LabelBundle& b = label.bundle;
  b.fixedSize = fixedSize;
  b.noRotation = noRotation;
  b.noAlign = noAlign;
  b.noGdiplus = noGdiplus;
  b.textFlags = textFlags;
  // Without a usable boundary the label stands at the anchor.
  Ring outline;
  if (!layerServices->GetPolygonOutline(record, &outline) || outline.size() < 3 ||
      (outline.size() > 200 && placementMode != 2))
    return label.DrawAtAnchor(text);
  label.TakeRings(std::move(outline));
  if (!label.MeasureFonts(text)) return 0;
  return label.DrawOnPieces(label.VisiblePieces());
}
