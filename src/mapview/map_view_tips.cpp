/*
 * Finds what lies under a resting cursor and shows its attributes in the tip window. A hover
 * passes the gate in OnHoverTip, becomes a data point in ShowAttributeTip and goes through the Try
 * methods until one reports a shown tip. These collect hits and texts and end in
 * ShowMultiObjectTip, which stacks several objects, or in ShowObjectTip, which can expand one text
 * through a template. Both prepare the shared window first, then show it, and record the hit item
 * only after it has appeared.
 */
#include "mapview/map_view_tips.h"

#include <algorithm>
#include <cmath>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "core/orv_sys_env.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/sketch_label_metrics.h"
#include "mapview/tip_layer_hits.h"
#include "platform/plat_logfont.h"
#include "project/orv_mgr.h"
#include "shapes/zq_shape.h"

namespace {

constexpr int kTableFormBit = 2;
constexpr size_t kMaxDisplayFields = 100;

}  // namespace

int MapViewTips::ScreenDpi() const { return view_.GetDpi(); }

bool MapViewTips::ClientToScreen(int x, int y, int* sx, int* sy) const {
  *sx = x;
  *sy = y;
  if (view_.GetHost() != nullptr) view_.GetHost()->ClientToScreen(sx, sy);
  return true;
}

// The Try methods use the project without testing it, so the check here has to come before them.
// The AttrTip switch and the test for a tip already showing hold for hovers only; a direct call of
// ShowAttributeTip skips them.
int MapViewTips::OnHoverTip(int x, int y) {
  OrvMgr* project = view_.GetProject();
  if (project == nullptr || window_ == nullptr || !view_.WindowExists()) return 0;
  if (view_.GetHost() != nullptr && view_.GetHost()->IsTrackingPopup()) return 0;
  if (project->SysEnv().AttrTip == 0) return 0;
  if (window_->IsShowing()) return 0;
  return ShowAttributeTip(x, y);
}

// The order decides which tip wins where objects overlap. A hit whose tip cannot be shown, for
// example because scale limits forbid it, counts as a miss and the search goes on.
int MapViewTips::ShowAttributeTip(int x, int y) {
  _FPOINT data;
  if (!view_.ClientToData(x, y, &data)) return 0;
  if (TrySketches(data, x, y)) return 1;
  if (TryQuickShapes(data, x, y)) return 1;
  if (TryLayers(data, x, y)) return 1;
  return TryBackgroundFiles(data, x, y);
}

// Sketches are tested in longitude and latitude, so the data point is converted first unless the
// current layer is in degrees. texts and shown grow together because ShowMultiObjectTip pairs them
// by index.
int MapViewTips::TrySketches(const _FPOINT& data, int x, int y) {
  OrvMgr* project = view_.GetProject();
  if ((TipDisplaySwitch(project, kDmSketchDisp, view_.DisplaySwitches().SketchDisplay) & 5) == 0) return 0;
  OrvLayer* layer = project->GetCurrentLayer();
  _FPOINT lonLat = data;
  if (layer != nullptr && !layer->IsDegrees() && !layer->ToLonLat(data, lonLat)) return 0;
  std::vector<TipHitItem> hits;
  for (int i = project->GetZQShapeCount() - 1; i >= 0; --i) {
    auto* sketch = dynamic_cast<ZQShape*>(project->GetZQShape(static_cast<uint32_t>(i), 1));
    if (sketch == nullptr || sketch->GetStatus() == 0) continue;
    HitTestSketch(lonLat, ScreenDpi(), *sketch, i, &hits);
  }
  std::vector<std::u16string> texts;
  std::vector<TipHitItem> shown;
  int ax = x, ay = y;
  for (const TipHitItem& hit : hits) {
    auto* sketch = dynamic_cast<ZQShape*>(project->GetZQShape(hit.owner, 1));
    const ZQShape::ZQElm* element = sketch != nullptr ? sketch->GetLiveElement(static_cast<int>(hit.number)) : nullptr;
    if (element == nullptr) continue;
    const std::u16string html = SketchElementTipHtml(element->Name, element->Description, element->Attributes);
    if (html.empty()) continue;
    // The anchor starts again at the cursor for each hit with text, so the last one decides: a
    // point element puts the tip at its own position, other elements leave it at the cursor.
    ax = x, ay = y;
    if (element->Kind == ZQShape::kPoint) {
      _FPOINT at = static_cast<const ZQShape::ZQPoint*>(element)->Position;
      int zone = 0;
      if (layer != nullptr && !layer->IsDegrees()) layer->FromLonLat(at, at, zone);
      POINT client{};
      if (view_.DataToClient(at, &client)) ax = client.x, ay = client.y;
    }
    texts.push_back(html);
    shown.push_back(hit);
  }
  if (texts.empty()) return 0;
  int sx = 0, sy = 0;
  ClientToScreen(ax, ay, &sx, &sy);
  return ShowMultiObjectTip(sx, sy, texts, shown) == 1;
}

int MapViewTips::TryQuickShapes(const _FPOINT& data, int x, int y) {
  OrvMgr* project = view_.GetProject();
  if (!quickShapes || project->SysEnv().AttrTipQShape == 0) return 0;
  if (TipDisplaySwitch(project, kDmQuickShape, 1) == 0) return 0;
  const std::vector<QuickShapeHitElement> elements = quickShapes();
  if (elements.empty()) return 0;
  // The result is a 1-based position in the list that quickShapes returns. HitTestQuickShape
  // fetches that list again, so both calls must deliver the same order.
  const int n = HitTestQuickShape(data, project->SysEnv().ApertureMode == 1, ScreenDpi(), 0, nullptr);
  if (n < 1 || static_cast<size_t>(n) > elements.size()) return 0;
  const QuickShapeHitElement& element = elements[static_cast<size_t>(n) - 1];
  if (!element.valid || element.text.empty()) return 0;
  int sx = 0, sy = 0;
  ClientToScreen(x, y, &sx, &sy);
  return ShowTextTip(sx, sy, element.text, nullptr) == 1;
}

std::u16string MapViewTips::LayerObjectHtml(OrvLayer* layer, int kind, int number, const _FPOINT& at) {
  OrvDb* table = layer != nullptr ? layer->GetKindDb(kind) : nullptr;
  if (table == nullptr) return {};
  std::vector<int> fields;
  for (int f = 0; f < table->GetFieldCount() && fields.size() < kMaxDisplayFields; ++f)
    if (table->GetField(f) != nullptr && table->GetField(f)->Qdisp) fields.push_back(f);
  // No count is passed with the field array, so -1 marks its end, also when no field was taken.
  fields.push_back(-1);
  std::u16string html;
  int hasHtml = 0;
  layer->BuildAttributeTableHtml(number, &at, 0, 0, 0, nullptr, nullptr, table, fields.data(), &hasHtml, nullptr, 0,
                                 &html);
  return html;
}

// Tries the four kinds in env.tips in order; each gathers hits from the eligible layers, and the
// first kind that yields a shown tip ends the search. Value 5 is probed as polygons, and 6 is left
// to TryBackgroundFiles.
int MapViewTips::TryLayers(const _FPOINT& data, int /*x*/, int /*y*/) {
  OrvMgr* project = view_.GetProject();
  const OrvSysEnv& env = project->SysEnv();
  const double pixels = ScreenDpi() * kTipSearchMm / 25.4;
  double hx = 0, hy = 0;
  if (!view_.PixelsToDataSize(pixels, &hx, &hy)) return 0;
  const double scale = view_.GetScaleDenominator();
  OrvLayer* current = project->GetCurrentLayer();
  for (int t = 0; t < 4; ++t) {
    int kind = env.tips[t];
    if (kind == 0) continue;
    if (kind == 5) kind = kOrvKindPolygon;
    if (kind == 6) continue;
    std::vector<OrvLayer*> layers;
    // The current layer is probed whatever its status; the others need AttrTipBk and a nonzero
    // status.
    if (current != nullptr) layers.push_back(current);
    if (env.AttrTipBk != 0) {
      for (int i = 0; i < project->GetLayerCount(); ++i) {
        OrvLayer* layer = project->GetLayerAt(i);
        if (layer != nullptr && layer != current && layer->GetStatus() != 0) layers.push_back(layer);
      }
    }
    std::vector<TipLayerHit> found;
    for (OrvLayer* layer : layers) {
      const bool isCurrent = layer == current;
      if (layer->GetNoQDisp(isCurrent ? 0 : 1)) continue;
      // Arcs are passed over in a layer that also holds polygons.
      if (kind == kOrvKindArc && layer->GetCount(kOrvKindPolygon, 0) > 0) continue;
      const bool scaleControl = TipScaleControl(project, isCurrent);
      if (scaleControl && !layer->IsShownAtScale(scale)) continue;
      QueryTipLayerHits(layer, kind, data, hx, hy, scaleControl ? scale : 0, &found);
    }
    SortTipLayerHits(&found);
    std::vector<std::u16string> texts;
    std::vector<TipHitItem> hits;
    POINT anchor{};
    for (const TipLayerHit& hit : found) {
      OrvLayer* layer = project->GetLayerById(hit.item.owner);
      // An empty text drops the object. Otherwise ShowMultiObjectTip builds its own block for an
      // object whose table it finds and falls back on this text only without one.
      const std::u16string html =
          LayerObjectHtml(layer, hit.item.kind, static_cast<int>(hit.item.number), hit.at);
      if (html.empty()) continue;
      // Each hit with text overwrites the anchor, so the tip stands at the last one in sorted
      // order.
      view_.DataToClient(hit.at, &anchor);
      texts.push_back(html);
      hits.push_back(hit.item);
    }
    if (!texts.empty()) {
      int sx = 0, sy = 0;
      ClientToScreen(anchor.x, anchor.y, &sx, &sy);
      if (ShowMultiObjectTip(sx, sy, texts, hits) == 1) return 1;
    }
  }
  return 0;
}

// Each hit gives one piece: the text at the same index when no table is found, as for sketches,
// otherwise a block built from the table record. Objects outside their table's scale limits drop
// out, and 0 is returned when none remains.
int MapViewTips::ShowMultiObjectTip(int sx, int sy, const std::vector<std::u16string>& texts,
                                    const std::vector<TipHitItem>& hits) {
  if (hits.empty() || window_ == nullptr) return 0;
  OrvMgr* project = view_.GetProject();
  std::vector<std::u16string> pieces;
  // The BLOB pictures the blocks show are the tip's own files: the only
  // local files outside the project folder that it may draw.
  std::vector<std::u16string> blobPictures;
  // The first hit that is really part of the tip, which is not hits[0] when the scale limits
  // removed that one.
  const TipHitItem* first = nullptr;
  for (size_t i = 0; i < hits.size(); ++i) {
    const TipHitItem& hit = hits[i];
    OrvLayer* layer =
        project != nullptr && hit.kind != kTipKindSketch ? project->GetLayerById(hit.owner) : nullptr;
    OrvDb* table = layer != nullptr ? layer->GetKindDb(hit.kind) : nullptr;
    if (table == nullptr) {
      pieces.push_back(i < texts.size() ? texts[i] : std::u16string());
    } else {
      // A table's scale limits keep its objects out of the tip at other
      // scales, as they do for a tip of one object.
      if (TipScaleLimit(table, view_.GetScaleDenominator()) < 0) continue;
      pieces.push_back(MultiObjectTipBlock(layer->GetTitle(), table, static_cast<int32_t>(hit.number),
                                           [&blobPictures](OrvDb* t, int f, int32_t r) {
                                             std::u16string file = ExtractBlobToTemp(t, f, r);
                                             if (!file.empty()) blobPictures.push_back(file);
                                             return file;
                                           }));
    }
    if (first == nullptr) first = &hit;
  }
  if (first == nullptr) return 0;
  window_->SetTempFiles(blobPictures);
  window_->SetStyleSheet(u"");
  window_->SetDpi(hdpiScale == 1 ? ScreenDpi() : 96);
  if (!window_->ShowAt(sx, sy, JoinTipPieces(pieces))) return 0;
  window_->SetItem(*first);
  return 1;
}

int MapViewTips::ShowTextTip(int sx, int sy, const std::u16string& text, const TipHitItem* hit) {
  if (text.empty()) return 0;
  return ShowObjectTip(sx, sy, text, hit);
}

// Shows the text of one object. Settings come from the object's table when the hit leads to one
// and from the project otherwise. Text that IsHtmlTipText rejects is refused with 0 unless
// AttrTipEx or the table form is on.
int MapViewTips::ShowObjectTip(int sx, int sy, const std::u16string& text, const TipHitItem* hit) {
  if (text.empty() || window_ == nullptr) return 0;
  OrvMgr* project = view_.GetProject();
  const bool tableForm = project != nullptr && (project->SysEnv().AttrTip & kTableFormBit) != 0;
  const int breaks = project != nullptr ? project->GetParamInt(u"ConvertBR", convertBR) : convertBR;
  const int htmlFont = project != nullptr ? project->GetParamInt(u"UseHtmlFont", useHtmlFont) : useHtmlFont;
  OrvLayer* layer = nullptr;
  OrvDb* table = nullptr;
  if (hit != nullptr && project != nullptr && hit->kind != kTipKindSketch) {
    layer = project->GetLayerById(hit->owner);
    if (layer != nullptr) table = layer->GetKindDb(hit->kind);
  }
  OrvBase* owner = table != nullptr ? static_cast<OrvBase*>(table) : project;
  if (TipScaleLimit(owner, view_.GetScaleDenominator()) < 0) return -1;
  const bool attrTipEx = owner != nullptr && owner->GetParamInt(u"AttrTipEx", 0) != 0;
  if (!attrTipEx && !tableForm && !IsHtmlTipText(text)) return 0;
  std::u16string shown = text;
  std::u16string tmpl;
  if (table != nullptr) LoadTipTemplateFile(table->GetParam(u"AttrTipHtml"), project, &tmpl);
  // A text such as HTML:tip.htm names a template file, and substr(5) cuts off the prefix. It is
  // loaded after the table's template, into the same string.
  if (MatchPrefixNoCase(text, u"HTML:") == 5) LoadTipTemplateFile(text.substr(5), project, &tmpl);
  if (tmpl.empty()) {
    // Without a template file, a table object gets the default template, except when AttrTipEx is
    // on and the table form is off; then, and without a table, the text itself is shown.
    if (table != nullptr && (tableForm || !attrTipEx)) tmpl = DefaultTipTemplate(table, tableForm);
    else shown = ConvertLineBreaks(text, breaks);
  }
  std::vector<std::u16string> images;
  if (!tmpl.empty()) {
    std::u16string expanded;
    std::vector<TipHitItem> hits;
    if (hit != nullptr) hits.push_back(*hit);
    TipCommandResults results;
    ExpandTipTemplate(tmpl, hits, &expanded, u"", &images, &results, kTipTemplateBmpImages);
    // An empty expansion leaves the original text in place instead of blanking the tip.
    if (!expanded.empty()) shown = tableForm ? ConvertLineBreaks(expanded, breaks) : expanded;
  }
  window_->SetLook(ReadTipLook(owner, ScreenDpi(), tableForm, tooltipBack, tooltipText));
  window_->SetStyleSheet(u"");
  if (layer != nullptr && htmlFont && project != nullptr) {
    const auto& font = *project->SysEnv().tipFont;
    // A character height in pixels at 96 per inch becomes points: -16 gives 12. The sign of
    // lfHeight is not part of the size and is dropped.
    const int points = static_cast<int>(std::lround(std::abs(font.lfHeight) * 72.0 / 96.0));
    const int flags = (font.lfItalic ? 1 : 0) | (font.lfWeight >= 600 ? 2 : 0);
    window_->SetBaseFont(font.lfFaceName, points, flags, project->SysEnv().tipFontColor);
  }
  std::u16string css;
  if (owner != nullptr && LoadTipTemplateFile(owner->GetParam(u"AttrTipCss"), project, &css))
    window_->SetStyleSheet(css);
  ReduceTipImages(owner, ScreenDpi(), images);
  window_->SetTempFiles(images);
  // With AttrTipAutoHide at 0, a HideAttributeTip call without force leaves the tip open.
  window_->SetAutoHide(owner == nullptr || owner->GetParamInt(u"AttrTipAutoHide", 1) != 0);
  window_->SetDpi(hdpiScale == 1 ? ScreenDpi() : 96);
  if (!window_->ShowAt(sx, sy, shown)) return 0;
  window_->SetItem(hit != nullptr ? *hit : TipHitItem{});
  return 1;
}

void MapViewTips::HideAttributeTip(int force) {
  if (window_ == nullptr) return;
  if (force || window_->AutoHide()) window_->HideTip();
}

// Converts the aperture from millimetres to pixels and then to data lengths in x and y. Element
// bounds come from GetSketchElementBounds, so the icon and label of a point count as part of it.
int MapViewTips::HitTestSketch(const _FPOINT& lonLat, int dpi, const ZQShape& sketch, int sketchIndex,
                               std::vector<TipHitItem>* hits) {
  OrvMgr* project = view_.GetProject();
  if (project == nullptr) return 0;
  const double pixels = dpi * SketchApertureMm(project->SysEnv().ApertureSize) / 25.4;
  double dx = 0, dy = 0;
  if (!view_.PixelsToDataSize(pixels, &dx, &dy)) return 0;
  SketchTolerance tolerance{dx, dy};
  OrvLayer* layer = project->GetCurrentLayer();
  if (layer != nullptr && !layer->IsDegrees()) {
    // The data lengths at the view centre as degree spans.
    QyRotRect area;
    view_.GetViewRect(&area);
    _FPOINT a, b, c;
    // A step along one data axis can change both longitude and latitude, so each span is the full
    // length of the converted step.
    if (layer->ToLonLat(_FPOINT(area.cx, area.cy), a) && layer->ToLonLat(_FPOINT(area.cx + dx, area.cy), b) &&
        layer->ToLonLat(_FPOINT(area.cx, area.cy + dy), c))
      tolerance = SketchTolerance{std::hypot(b.x - a.x, b.y - a.y), std::hypot(c.x - a.x, c.y - a.y)};
  }
  return HitTestSketchElements(lonLat, tolerance, sketch, sketchIndex,
                               [&](int n, QyDRect* r) { return GetSketchElementBounds(n, sketch, r); }, hits);
}

// The icon and label of a point have a pixel size, so their area in degrees depends on the view.
// The position goes to client pixels, the boxes are laid out there, and their corners are
// converted back to widen the bounds.
int MapViewTips::GetSketchElementBounds(int n, const ZQShape& sketch, QyDRect* bounds) {
  const ZQShape::ZQElm* element = sketch.GetLiveElement(n);
  if (element == nullptr) return 0;
  if (element->Kind != ZQShape::kPoint) return element->GetBounds(bounds);
  const auto* point = static_cast<const ZQShape::ZQPoint*>(element);
  element->GetBounds(bounds);
  OrvMgr* project = view_.GetProject();
  OrvLayer* layer = project != nullptr ? project->GetCurrentLayer() : nullptr;
  _FPOINT at = point->Position;
  int zone = 0;
  if (layer != nullptr && !layer->IsDegrees()) layer->FromLonLat(at, at, zone);
  POINT client{};
  if (!view_.DataToClient(at, &client)) return 1;
  const int dpi = view_.GetDpi();
  auto grow = [&](double x1, double y1, double x2, double y2) {
    // Min and max make the order of the corners irrelevant, since y grows downwards in the client
    // and upwards in latitude. A corner that does not convert is left out.
    for (const auto& [px, py] : {std::pair{x1, y1}, std::pair{x2, y2}}) {
      _FPOINT d, ll;
      if (!view_.ClientToData(static_cast<int>(px), static_cast<int>(py), &d)) continue;
      ll = d;
      if (layer != nullptr && !layer->IsDegrees()) layer->ToLonLat(d, ll);
      bounds->x1 = std::min(bounds->x1, ll.x), bounds->x2 = std::max(bounds->x2, ll.x);
      bounds->y1 = std::min(bounds->y1, ll.y), bounds->y2 = std::max(bounds->y2, ll.y);
    }
  };
  if (!point->Url.empty()) {
    // Half the icon's edge, so the box is centred on the position; at 192 dpi it is twice as large
    // as at 96.
    const double half = kSketchIconPixels * point->Factor * dpi / 96.0 / 2;
    grow(client.x - half, client.y - half, client.x + half, client.y + half);
  }
  if (!point->Name.empty()) {
    const SketchLabelSize label = MeasureSketchLabel(point->Name, point->TextFactor, dpi);
    grow(client.x, client.y, client.x + label.width, client.y + label.height);
  }
  return 1;
}

int MapViewTips::HitTestQuickShape(const _FPOINT& point, int elliptic, int dpi, int filter, _FPOINT* nearest) {
  OrvMgr* project = view_.GetProject();
  if (project == nullptr || !quickShapes) return -1;
  QuickShapeHitContext context;
  context.apertureMm = project->SysEnv().ApertureSize;
  context.dpi = dpi;
  context.elliptic = elliptic;
  context.unitsX = view_.PixelsToDataLength(1, 1);
  context.unitsY = view_.PixelsToDataLength(1, 0);
  const OrvSysEnv& env = project->SysEnv();
  context.textLimits = QuickTextLimits{env.MinTextSize, env.MaxTextSize, env.MinTextFix, env.MaxTextFix};
  OrvLayer* layer = project->GetCurrentLayer();
  const double layerScale = layer != nullptr ? layer->GetScaleDenominator() : 0;
  const double viewScale = view_.GetScaleDenominator();
  // Layer scale over view scale: a layer at 1:10000 seen at 1:5000 gives 2. A scale of 0 on either
  // side gives 1.
  context.scaleRatio = viewScale > 0 && layerScale > 0 ? layerScale / viewScale : 1;
  return HitTestQuickShapeElements(quickShapes(), point, context, filter, nearest);
}
