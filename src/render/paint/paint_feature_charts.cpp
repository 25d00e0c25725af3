// Stages 113, 213, 313 and 413: the feature charts. For every chart field
// of the kind's table that the side shows, one chart symbol is made from the
// field's definition; every visible feature then hands it its values and
// gets a chart box at its anchor, placed by the feature's chart cell.
#include <algorithm>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_cell_ref.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "geometry/qy_plane_geom.h"
#include "layers/layer_disp.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "render/paint/paint_chart_drawer.h"

namespace {

// Paints charts for one kind of feature at a time: four thin entry methods name the kind, and
// DrawFeatureCharts gathers the chart fields, then runs through the features once per field. A
// drawer is configured once for a field and refilled for each feature, so charts of a later field
// are painted over those of an earlier one. ChartAnchor yields position and flags, and the tests
// on these come before the attribute cell is looked up. An abort request ends the whole run, not
// just the current field.
constexpr uint32_t kDeleted = 0x2u, kPolygonOuter = 0x8u, kWhiteBox = 0x10000000u;
constexpr int kAbortEvery = 256;
constexpr int kMaxLabelFields = 100;

// The anchor of object n of the kind; false when it is not drawable.
bool ChartAnchor(OrvLayer* layer, int kind, int n, uint32_t* flag, _FPOINT* at) {
  // Valid must be exactly 1, and for arcs and polygons a third coordinate of 0 also rejects the
  // object. The outputs are written only on success, so the result must be tested before either is
  // used.
  auto take = [&](uint8_t valid, uint32_t f, const double* p, bool needsZ) {
    if (valid != 1 || (f & kDeleted) || (needsZ && p[2] == 0)) return false;
    *flag = f;
    *at = _FPOINT(p[0], p[1], p[2]);
    return true;
  };
  switch (kind) {
    case kOrvKindArc: {
      const OrvArcRecord* r = layer->GetArc(n, 0);
      return r != nullptr && take(r->Valid, r->Flag, r->CP, true);
    }
    case kOrvKindNode: {
      const OrvNodeRecord* r = layer->GetNode(n, 0);
      return r != nullptr && take(r->Valid, r->Flag, r->P, false);
    }
    case kOrvKindPolygon: {
      const OrvPolygonRecord* r = layer->GetPolygon(n, 0);
      return r != nullptr && !(r->Flag & kPolygonOuter) && take(r->Valid, r->Flag, r->CP, true);
    }
    case kOrvKindPoint: {
      const OrvPointRecord* r = layer->GetPoint(n, 0);
      return r != nullptr && take(r->Valid, r->Flag, r->P, false);
    }
    default: return false;
  }
}

}  // namespace

void OrvPaint::DrawArcCharts(const uint8_t* switches, int side) { DrawFeatureCharts(kOrvKindArc, switches, side); }
void OrvPaint::DrawNodeCharts(const uint8_t* switches, int side) { DrawFeatureCharts(kOrvKindNode, switches, side); }
void OrvPaint::DrawPolygonCharts(const uint8_t* switches, int side) {
  DrawFeatureCharts(kOrvKindPolygon, switches, side);
}
void OrvPaint::DrawPointCharts(const uint8_t* switches, int side) {
  DrawFeatureCharts(kOrvKindPoint, switches, side);
}

// Fills two parallel vectors: fields[i] is the index in this table, refs[i] the reference resolved
// from it. A field enters both only after passing every test, so no entry of refs has a null
// field. A null table leaves both empty.
int OrvPaint::CollectChartFields(OrvDb* table, int side, std::vector<int>* fields,
                                 std::vector<OrvDbCellRef>* refs) {
  fields->clear();
  refs->clear();
  if (table == nullptr) return 0;
  for (int i = 0; i < table->GetFieldCount(); ++i) {
    const OrvDbField* field = table->GetField(i);
    if (field == nullptr || table->GetCellType(i, 0, 1) != kOrvFieldChart) continue;
    if ((side == 0 ? field->DispKeyF : field->DispKeyB) == 0) continue;
    OrvDbCellRef ref;
    if (!table->ResolveCellField(i, &ref, 10) || ref.field == nullptr) continue;
    fields->push_back(i);
    refs->push_back(ref);
  }
  return static_cast<int>(fields->size());
}

void OrvPaint::DrawFeatureCharts(int kind, const uint8_t* switches, int side) {
  OrvLayer* layer = currentLayer;
  if (layer == nullptr || switches == nullptr) return;
  const int count = layer->GetCount(kind, 1);
  if (count < 1 || CheckAbort() || !switches[3]) return;
  const LayerDisp* disp = GetWvecLayerDisplay(layer, kind, side);
  if (disp == nullptr) return;
  const bool unions = disp->LDAttrib[6] && unionSwitch && layer->HasAuxRecords(kind) && layerServices != nullptr;
  OrvDb* table = layer->GetKindDb(kind);
  std::vector<int> fields;
  std::vector<OrvDbCellRef> refs;
  if (CollectChartFields(table, side, &fields, &refs) == 0) return;
  LabelFieldMap labelMap;
  int labelCount = 0;
  if (kind != kOrvKindPolygon && layerServices != nullptr) {
    std::vector<int> labelFields;
    labelCount = std::min(MapLabelFields(layer, kind, side, &labelMap, &labelFields), kMaxLabelFields);
  }
  for (size_t c = 0; c < fields.size(); ++c) {
    const OrvChartDef* def = refs[c].field->GetChartDef();
    if (def == nullptr) def = table->GetField(fields[c])->GetChartDef();
    // Every series needs its colour and its value field.
    if (def == nullptr || def->CheckDefinition() != 2) continue;
    if (!ScaleDispControl::IsShownAt(def->ScaleDispControl, scaleDenominator2)) continue;
    // A layer scale of 10000 shown at 5000 gives f2 = 2; SizeFix holds f1 at 1 while f2 still
    // follows the scale. The test for a positive denominator avoids a division by zero.
    const double f2 = scaleDenominator2 > 0 ? layerScaleDenominator / scaleDenominator2 : 1.0;
    const double f1 = disp->SizeFix ? 1.0 : f2;
    ChartDrawer drawer;
    const bool clip = layer->m_textInScreen && clipRectOn;
    if (!drawer.Configure(*def, dpi, f1, f2, rotationDeg, clip ? &clipRect : nullptr)) continue;
    for (int n = 1; n <= count; ++n) {
      if ((n - 1) % kAbortEvery == 0 && CheckAbort()) return;
      uint32_t flag = 0;
      _FPOINT at;
      if (!ChartAnchor(layer, kind, n, &flag, &at) || QyOutcodePoint(at, wideViewWindow) != 0) continue;
      if (unions) {
        int primary = 0;
        // With unions on, a feature that has a link record but is not primary is skipped; one
        // without a record keeps its chart.
        if (layerServices->FindLinkRecord(kind, n, &primary) > 0 && !primary) continue;
      }
      POINT P{};
      MapToDevicePoint(at, P);
      OrvDbCellRef cell;
      if (!table->LocateCell(fields[c], n, &cell, 10) || cell.table == nullptr) continue;
      // Only the low two bits count, and only the value 1 hides the chart: 5 gives 1 and skips, 3
      // gives 3 and draws.
      if (kind != kOrvKindPolygon && (GetLabelScaleFlags(table, labelMap, n, labelCount, 0) & 3) == 1) continue;
      // The drawer is shared by all features of the field, so each series is set again here.
      // Values come from the located cell's table and record, which need not be the layer's table
      // and n.
      for (size_t i = 0; i < def->FieldIndices.size(); ++i)
        drawer.SetValue(static_cast<int>(i), cell.table->GetCellDouble(def->FieldIndices[i], cell.record, 10));
      const auto* record = static_cast<const uint8_t*>(cell.isNull ? nullptr : cell.value);
      TextBoxRecord box;
      if (!TextBoxRecord::Read(record, &box)) continue;
      // A flagged feature gets the chart's rectangle painted white in place of the chart.
      if (flag & kWhiteBox) {
        RECT r{};
        drawer.BoxRect(&r, P.x, P.y, record, box.alignment);
        PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, WHITENESS);
        continue;
      }
      drawer.Draw(dc, graphics, P.x, P.y, record, box.alignment);
    }
    drawer.Release();
  }
}
