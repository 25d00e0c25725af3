// The finishing of a layer before hand-over: order value, annotation rules,
// area codes on the boundary arcs, default visibility, coordinate system,
// nodes, extent and scale, display records and the source tags.
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "exchange/basemap/ntxgml_class_table.h"
#include "exchange/basemap/ntxgml_import.h"
#include "exchange/basemap/ntxgml_text.h"
#include "foundation/qy_rect.h"
#include "foundation/qy_text_search.h"
#include "layers/orv_layer.h"

namespace {

// Compared with the layer title in FinishLayer, which sets the status of a layer with one of these
// titles to 0.
constexpr const char16_t* kHiddenTitles[] = {u"補助線",         u"信号交差点", u"街区の代表点", u"行政区画代表点",
                                             u"街区線",         u"行政区画",   u"公園",         u"樹木に囲まれた居住地"};
// Appends one digit to the class code: code 810 gives 8102 where the second field is 2, and 8101
// otherwise.
constexpr const char16_t* kAnnotationCodeCalc = u"{地物種別コード} * 10 + cond(eq({字列}, 2), 2, 1)";
constexpr int kAnnotationCalcMode = 3;
constexpr double kScaleDenominator = 25000;
// Half the sides of the extent of a single position: 7.5 and 2.5 minutes.
constexpr double kHalfWidth = 0.0625;
constexpr double kHalfHeight = 1.0 / 24;

// Prepares the annotation points: a calculated class code, a rotation angle per record, and no
// render key on any field. The angle and direction fields may be missing; they then count as 0 and
// as not 2.
void ApplyAnnotationRules(OrvDb* table) {
  const int code = table->FindField(u"@注記分類コード");
  if (OrvDbField* field = table->GetField(code)) {
    field->SetFieldCalc(kAnnotationCodeCalc);
    field->CalcMode = kAnnotationCalcMode;
    table->ResolveFieldLinks(code);  // compiles the expression
  }
  const int angle = table->FindField(u"配置角度");
  const int direction = table->FindField(u"字列");
  const int rotation = table->FindField(u"@回転角度");
  for (int32_t record = table->GetCount(0); record >= 1; --record) {
    double value = angle >= 0 ? table->GetCellDouble(angle, record, 1) : 0.0;
    // Direction 2 turns the text by a quarter: a stored angle of 30 becomes -60, and 0 becomes
    // -90.
    if (direction >= 0 && table->GetCellInt(direction, record, 1) == 2) value -= 90;
    if (rotation >= 0) table->SetCellDouble(rotation, record, value);
  }
  for (int i = table->GetFieldCount() - 1; i >= 0; --i)
    if (OrvDbField* field = table->GetField(i)) field->RenderKey = 0;
}

// Holes alone do not count. ReadSurfaceFeature has set the flag tested here on each hole it added.
bool HasOuterPolygon(const OrvLayer& layer) {
  for (int n = 1; n <= layer.GetCount(kOrvKindPolygon, 1); ++n)
    if (const OrvPolygonRecord* p = layer.GetPolygon(n, 0); p && !(p->Flag & kOrvFlagHole)) return true;
  return false;
}

void CopyAreaCodesToArcs(OrvLayer& layer) {
  OrvDb* polygons = layer.GetKindDb(kOrvKindPolygon);
  OrvDb* arcs = layer.GetKindDb(kOrvKindArc);
  const int from = polygons->FindField(u"地物種別コード");
  const int to = arcs->FindField(u"@地物種別コード");
  if (from < 0 || to < 0) return;
  for (int n = 1; n <= layer.GetCount(kOrvKindPolygon, 1); ++n) {
    const OrvPolygonRecord* p = layer.GetPolygon(n, 0);
    if (!p) continue;
    const int32_t code = polygons->GetCellInt(from, n, 1);
    // An entry of PBA can be negative, so its absolute value is the arc number. Where two polygons
    // share an arc, the one with the higher number is written last and its code stays.
    for (int i = 0; i < p->BoundaryCount; ++i) arcs->SetCellInt(to, std::abs(p->PBA[i]), code);
  }
}

void SetExtentAndScale(OrvLayer& layer) {
  QyDRect rect{};
  int count = layer.GetBoundingRect(kOrvKindArc, 0, 0, rect);
  // The arc count is handed on with the same rectangle, so that arcs and points end up in one
  // common extent.
  count = layer.GetBoundingRect(kOrvKindPoint, 0, count, rect);
  if (count > 0) {
    // Each axis is widened on its own, so a vertical line gains width but keeps its height. A
    // single position at x 139 gets the range 138.9375 to 139.0625.
    if (rect.x2 - rect.x1 <= 0) {
      const double centre = (rect.x1 + rect.x2) / 2;
      rect.x1 = centre - kHalfWidth;
      rect.x2 = centre + kHalfWidth;
    }
    if (rect.y2 - rect.y1 <= 0) {
      const double centre = (rect.y1 + rect.y2) / 2;
      rect.y1 = centre - kHalfHeight;
      rect.y2 = centre + kHalfHeight;
    }
  }
  layer.SetExtent(QyRotRectOf(rect));
  layer.SetScaleDenominator(kScaleDenominator);
}

}  // namespace

// Answers 1 when the first collected name contains ".pl", and 2 otherwise, in which case *zone is
// untouched. The digits after the mark are the zone: ".pl09" gives 9. FinishLayer stores the
// answer directly as the block type.
int NtxgmlImport::ZoneFromSrsName(int* zone) const {
  if (srsNames_.empty()) return 2;
  const std::u16string& first = *srsNames_.begin();
  const size_t at = first.find(u".pl");
  if (at == std::u16string::npos || at == 0) return 2;
  int value = 0;
  size_t i = at + 3;
  bool negative = false;
  if (i < first.size() && (first[i] == u'-' || first[i] == u'+')) negative = first[i++] == u'-';
  for (; i < first.size() && first[i] >= u'0' && first[i] <= u'9'; ++i) value = value * 10 + (first[i] - u'0');
  if (zone) *zone = negative ? -value : value;
  return 1;
}

int NtxgmlImport::IsJgd2011() const {
  if (srsNames_.empty()) return 0;
  return QyStrStrI(srsNames_.begin()->c_str(), u"JGD2011") ? 1 : 0;
}

// Both hand-over functions call this just before they give the layer away. The steps depend on the
// title from the class set-up, so it is copied before the elevation branch can replace it.
int NtxgmlImport::FinishLayer(OrvLayer* layer) {
  if (!layer) return 0;
  const std::u16string title = layer->GetTitle();
  for (const NtxgmlClassRow& row : kNtxgmlClassRows)
    if (NtxgmlSameNoCase(title, row.className)) layer->SetOrderValue(row.orderValue);

  if (title == u"注記") ApplyAnnotationRules(layer->GetKindDb(kOrvKindPoint));
  const bool polygons = HasOuterPolygon(*layer);
  // Runs only for layers with a real area; for a layer of lines or points the arcs keep their own
  // codes.
  if (polygons) CopyAreaCodesToArcs(*layer);
  for (const char16_t* hidden : kHiddenTitles)
    if (title == hidden) layer->SetStatus(0);

  CoordBlock block = layer->GetBlock();
  block.JGD = 1;
  int zone = 0;
  block.Type = static_cast<uint8_t>(ZoneFromSrsName(&zone));
  // The zone number is meaningful only for type 1, so otherwise the block keeps the one it had.
  if (block.Type == 1) block.RectKei = zone;
  layer->SetBlock(block);
  const int jgd2011 = IsJgd2011();
  layer->SetParamInt(u"JGD2011", jgd2011);
  if (jgd2011) layer->SetDatum(2);
  layer->Recompute();

  // The rings of area features were given their closing node as they were
  // added; line ends at one position come to share one node here.
  if (layer->GetCount(kOrvKindPolygon, 1) == 0) layer->RebuildNodes(0, nullptr);
  layer->UpdateBounds();
  SetExtentAndScale(*layer);

  for (int set = 0; set < 2; ++set) {
    if (LayerDisp* points = layer->GetDispFields(kOrvKindPoint, set)) {
      points->LDShape[3] = 1;
      points->LDExtra[1] = 0;
    }
  }
  LayerDisp* backPoints = layer->GetDispFields(kOrvKindPoint, 1);
  // This comes after the hidden titles, so status 1 is what remains for an elevation layer. The
  // new title also replaces the one that the order value was chosen by.
  if (title.find(u"DEM") != std::u16string::npos) {
    layer->SetStatus(1);
    layer->SetTitle(u"標高メッシュ");
    layer->SetParam(u"@Folder", u"8.地形等");
    backPoints->LDShape[0] = 1;
    backPoints->LDShape[1] = 1;
  } else {
    backPoints->LDShape[0] = 0;
  }
  for (int set = 0; set < 2; ++set)
    if (LayerDisp* arcs = layer->GetDispFields(kOrvKindArc, set)) arcs->LDExtra[1] = 0;

  for (int kind : {kOrvKindArc, kOrvKindPoint, kOrvKindPolygon}) layer->SetKindTitle(kind, u"DIVURI");
  // Records the path that ImportPath was given, so the layer can be traced back to its source.
  layer->SetParam(u"OrgPath", path_.c_str());
  return 1;
}
