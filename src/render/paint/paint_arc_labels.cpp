// The label part of the arc text stage: arcs whose labels the scale flags
// and class table allow get their label at the arc's label point, or grouped
// by union with one full label per union.
#include <map>
#include <string_view>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "geometry/qy_plane_geom.h"
#include "geometry/qy_segment_relations.h"
#include "layers/orv_layer.h"
#include "render/paint/arc_pen_resolver.h"
#include "render/paint/arc_stage.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_label_bundle.h"

namespace {

// How many arcs ahead of the walk their records and vertices are asked for:
// records and vertices are long out of the cache since the lines were drawn,
// and each arc's label takes long enough to hide the wait. A record is asked
// for twice as far ahead as its vertices, whose address it holds.
constexpr int kArcPrefetchDistance = 4;

void PrefetchArc(const OrvLayer* layer, int arc, int count) {
  if (arc + kArcPrefetchDistance <= count) {
    // Its first bytes and its vertex address, which may lie in the next line.
    const OrvArcRecord* ahead = layer->GetArc(arc + kArcPrefetchDistance, 0);
    if (ahead != nullptr) {
      __builtin_prefetch(ahead);
      __builtin_prefetch(&ahead->AP);
    }
  }
  if (arc > count) return;
  const OrvArcRecord* a = layer->GetArc(arc, 0);
  if (a != nullptr && a->AP != nullptr) __builtin_prefetch(a->AP);
}

}  // namespace

void OrvPaint::DrawArcLabels(ArcStageContext& context, int lineTextOn) {
  LayerDisp* disp = context.disp;
  const int side = context.side;
  OrvDb* table = context.table;
  ArcPenResolver& resolver = context.resolver;
  _ArcPenStack& stack = context.stack;
  RenderParams* palette = context.palette;
  OrvLayer* layer = currentLayer;
  if (layer == nullptr || layerServices == nullptr) return;
  LabelFieldMap map;
  std::vector<int> fields;
  const int fieldCount = MapLabelFields(layer, kOrvKindArc, side, &map, &fields);
  const bool run = disp->LDAttrib[7] || disp->LDAttrib[2] ||
                   ((fieldCount > 0 || !map.noteFields.empty() || !map.noteDefFields.empty()) &&
                    IsLabelSizeVisible(map, disp->SizeFix, disp->Font));
  std::vector<int> list = fields;
  list.push_back(-1);
  if (run) {
    if (layer->m_textInScreen && clipRectOn && drawStr != nullptr) drawStr->SetClipRect(clipRect);
    HFONT font = CreateFontIndirectW(disp->Font.get());
    HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
    SetTextColor(dc, disp->FontColor & 0xFFFFFFu);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    SetBkMode(dc, TRANSPARENT);
    // Texts along the arcs: curved annotations, else the line-text mode.
    int curvedFields[3];
    const bool curved = FindCurvedAnnotationFields(table, curvedFields) != 0;
    const int lineText = lineTextOn && table != nullptr ? table->GetParamInt(u"LineTextAlign", 1) : 0;
    const bool grouping = disp->LDAttrib[6] && unionSwitch && layer->HasAuxRecords(kOrvKindArc);
    const int noAlign = layer->GetParamInt(u"@NoArcTextAlign", layer->m_noTextAlign);
    const char16_t* separator = disp->Horzontal ? attrSeparator.c_str() : nullptr;
    std::map<int, std::vector<__UPOS>> groups;
    const int n = layer->GetCount(kOrvKindArc, 1);
    // The label-segment table read by the "$DegCenterPos" variables of a
    // calculated angle field: the segment each label anchor lies on.
    std::vector<int32_t> segmentTable;
    const OrvDbField* angle = map.angleField >= 0 && table != nullptr ? table->GetField(map.angleField) : nullptr;
    if (angle != nullptr && !disp->LDAttrib[4] && (angle->CalcMode == 1 || angle->CalcMode == 3) &&
        angle->GetCalcText() != nullptr && std::u16string_view(angle->GetCalcText()).find(u"$DegCenterPos") !=
                                               std::u16string_view::npos) {
      segmentTable.assign(static_cast<size_t>(n) + 1, -1);
      segmentTable[0] = n;
      layer->SetLabelSegmentOverride(segmentTable.data());
    }
    const bool fastSkip = GetFastMode() && layer->GetParamInt(u"@ArcAttrFastPaint", 1);
    std::vector<_FPOINT> anchors;
    bool aborted = false;
    // The table's and layer's label options hold for the whole walk.
    LabelOptionScope options(*this);
    // The arc passes of this paint resolved the pens of the arcs they drew.
    const std::vector<uint8_t>* penNotes =
        arcPenNotes.layer == layer && arcPenNotes.side == side ? &arcPenNotes.shown : nullptr;
    for (int j = 1; j <= n; ++j) {
      if ((j & 127) == 1 && CheckAbort()) {
        aborted = true;
        break;
      }
      PrefetchArc(layer, j + kArcPrefetchDistance, n);
      const OrvArcRecord* a = layer->GetArc(j, 0);
      if (a == nullptr || a->Valid != 1 || (a->Flag & 0x2)) continue;
      if (fastSkip && QyRectOutside(QyDRect(a->Bounds[0], a->Bounds[1], a->Bounds[2], a->Bounds[3]), viewWindow))
        continue;
      if (!IsClassShown(layerDisp, table, j)) continue;
      const int f = GetLabelScaleFlags(table, map, j, fieldCount, 1);
      if (f & 0x33) {
        if ((f & 0x26) == 0) continue;
      } else {
        const uint8_t noted =
            penNotes != nullptr && static_cast<size_t>(j) < penNotes->size() ? (*penNotes)[static_cast<size_t>(j)] : 0;
        if (noted == 2) continue;
        if (noted == 0) {
          resolver.arcNumber = j;
          resolver.arc = a;
          if (ResolveArcPens(stack.Data(), resolver, 0) < 1 || !IsInScaleRange(stack.At(0)->ScaleDispControl))
            continue;
        }
      }
      if (curved) {
        DrawArcCurvedAnnotation(j, table, map, list.data(), disp->Font, curvedFields);
        continue;
      }
      _FPOINT anchor;
      anchors.clear();
      if (disp->LDAttrib[4]) {
        if (!layerServices->GetArcLabelPoint(j, &anchor)) continue;
        if (settings.textOverPrintMode > 0 && fastSkip &&
            (QyOutcodePoint(anchor, viewWindow) != 0 ||
             (viewCorners[0].z > 0 && QyPointInPolygonPts(anchor, viewCorners, 5) < 0)))
          continue;
      } else if (FindVisibleArcMidpoint(j, &anchor, segmentTable.empty() ? nullptr : segmentTable.data(),
                                        settings.multiArcId ? &anchors : nullptr) == 0) {
        if (fastSkip || !layerServices->GetArcLabelPoint(j, &anchor)) continue;
        anchors.assign(1, anchor);
      }
      double length = 0;
      const bool withLength = disp->LDAttrib[2] && layerServices->GetArcLength(j, &length);
      int preferred = 0;
      const int u = grouping ? layerServices->FindLinkRecord(kOrvKindArc, j, &preferred) : 0;
      if (u > 0) {
        __UPOS rec;
        rec.record = j;
        rec.flag = static_cast<int32_t>(a->Flag);
        rec.preferred = preferred;
        rec.perimeter = length;
        rec.x = anchor.x, rec.y = anchor.y, rec.z = anchor.z;
        groups[u].push_back(rec);
        continue;
      }
      if (lineTextOn) {
        DrawArcLineText(j, table, map, list.data(), disp, withLength ? &length : nullptr, lineText);
        continue;
      }
      // The anchors of every visible part, or the one anchor.
      const _FPOINT* at = anchors.empty() ? &anchor : anchors.data();
      const size_t atCount = anchors.empty() ? 1 : anchors.size();
      for (size_t k = 0; k < atCount; ++k) {
        const int r = DrawFeatureLabel(j, at[k], disp->LDAttrib[7], 0, 0, nullptr, withLength ? &length : nullptr,
                                       table, list.data(), map, disp->NoGdiplus, separator, disp->Font, disp->SizeFix,
                                       (a->Flag & 0x10000000u) ? 1 : 0, disp->LDAttrib[5], palette, 0, 1, noAlign,
                                       nullptr, nullptr);
        if (r == -1) aborted = true;
        if (aborted) break;
      }
      if (aborted) break;
    }
    if (!aborted) {
      for (auto& [u, records] : groups) {
        const int pilot = layerServices->GetUnionPilot(kOrvKindArc, u);
        if (pilot < 0) continue;
        if (lineTextOn) {
          const double length = records[0].perimeter;
          DrawArcLineText(records[0].record, table, map, list.data(), disp, disp->LDAttrib[2] ? &length : nullptr,
                          lineText);
          continue;
        }
        const int k = ChooseRepresentativeLabel(records.data(), static_cast<int>(records.size()), pilot);
        for (size_t i = 0; i < records.size(); ++i) {
          const __UPOS& rec = records[i];
          const bool chosen = static_cast<int>(i) == k;
          const double length = rec.perimeter;
          const int r = DrawFeatureLabel(rec.record, _FPOINT(rec.x, rec.y, rec.z), disp->LDAttrib[7], 0, 0, nullptr,
                                         disp->LDAttrib[2] ? &length : nullptr, table, chosen ? list.data() : nullptr,
                                         map, disp->NoGdiplus, separator, disp->Font, disp->SizeFix,
                                         (rec.flag & 0x10000000) ? 1 : 0, disp->LDAttrib[5], palette, 0,
                                         chosen ? 1 : 0, noAlign, nullptr, nullptr);
          if (r == -1) break;
        }
      }
    }
    if (!segmentTable.empty()) layer->SetLabelSegmentOverride(nullptr);
    if (oldFont != nullptr) SelectObject(dc, oldFont);
    if (font != nullptr) DeleteObject(font);
  }
  if (drawStr != nullptr) drawStr->ClearClipRect();
}
