// The label sub-pass of the point and node passes: where each label may
// stand clear of its feature's mark or symbol, the point table's label
// options, and the labels of one union handed over together.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

#include "attrdb/orv_db.h"
#include "foundation/qy_char16.h"
#include "foundation/qy_profile_values.h"
#include "core/orv_le.h"
#include "foundation/qy_tidy_round.h"
#include "geometry/qy_plane_geom.h"
#include "geometry/qy_segment_relations.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "layers/html_table_params.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "render/paint/arc_pen_resolver.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_project.h"
#include "render/paint/paint_stage_codes.h"
#include "render/paint/point_pass.h"
#include "render/paint/point_symbols.h"
#include "graphics/qy_gdi_graphics.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/point_patterns.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_gdi_styles.h"
#include "render/symbology/symbol_records.h"

namespace point_pass {

namespace {

// The decimal number after `key` in the caption (mm), when the key occurs.
bool CaptionNumber(std::u16string_view caption, std::u16string_view key, double* value) {
  const size_t at = caption.find(key);
  if (at == std::u16string_view::npos) return false;
  const std::u16string rest(caption.substr(at + key.size()));
  *value = qy_text::ToDouble(rest.c_str());
  return true;
}

// Whether marks are drawn for the pass's features: point marks, or either
// kind of node mark (for every node alike).
bool MarksDrawn(const PointPass& pass) {
  if (pass.IsNode())
    return (pass.entries[0] && pass.disp->LDShape[0]) || (pass.entries[1] && pass.disp->LDShape[1]);
  return pass.entries[0] && pass.disp->LDShape[0];
}

// The label offset (half-extents in pixels) of a feature's mark or symbol
// and, for points, the fine offsets of its pattern's caption.
// The limits of a symbol's extent for its label offset, in whole pixels:
// off, clamped to the limit, or (with the hide flag) no extent at all.
struct OffsetLimits {
  int minimum = 0, maximum = 0;
  bool minimumOn = false, maximumOn = false, hideBelow = false, hideAbove = false;
  OffsetLimits(const SymbolSizeBlock& block, int dpi) {
    // A block of another size leaves both limits off, and Apply then changes nothing.
    if (block.size != 96) return;
    if (block.minimum > 0) {
      // Millimetres become whole pixels, rounded to nearest: 2 mm at 96 dpi gives 7.56 + 0.5, cut
      // to 8.
      minimum = static_cast<int>(block.minimum / 25.4 * dpi + 0.5);
      minimumOn = true;
      hideBelow = block.hideBelowMinimum != 0;
    }
    if (block.maximum > 0) {
      maximum = static_cast<int>(block.maximum / 25.4 * dpi + 0.5);
      maximumOn = true;
      hideAbove = block.hideAboveMaximum != 0;
    }
  }
  void Apply(int* w, int* h) const {
    // A limit acts only when both sides lie beyond it, and then both sides become equal. With a
    // minimum of 8, 5 x 6 turns into 8 x 8, or 0 x 0 with the hide flag, while 5 x 20 stays as it
    // is.
    if (minimumOn && *w < minimum && *h < minimum) *w = *h = hideBelow ? 0 : minimum;
    if (maximumOn && *w > maximum && *h > maximum) *w = *h = hideAbove ? 0 : maximum;
  }
};

// Starts from the mark radius and widens it to the symbol's half-extents where a pattern applies.
// The early returns leave the mark's offset alone in force. The entries of fine are written only
// for keys found in a point pattern's caption, so the caller must zero them first.
void LabelOffsets(PointPass& pass, int n, const POINT& P, int markRadius, const OffsetLimits& limits, int offset[2],
                  double fine[4]) {
  OrvPaint& p = pass.p;
  offset[0] = offset[1] = 0;
  if (MarksDrawn(pass)) offset[0] = offset[1] = std::max(0, markRadius);
  // A node's pattern is measured whether node patterns are drawn or not.
  const bool patterns = pass.IsNode() || (pass.entries[0] && pass.disp->LDShape[1]);
  if (!patterns || !pass.HasPatterns()) return;
  const PntPat* pattern = p.FindPntPatForFeature(pass.table, pass.roles.classField, n, pass.params);
  if (pattern == nullptr || GetPntPatKind(pattern) == 0 || !p.IsInScaleRange(pattern->ScaleDispControl)) return;
  PointValues values;
  ReadPointValues(pass, n, &values);
  const double size = values.size, height = values.height;
  const std::u16string_view caption(pattern->Caption);
  if (!pass.IsNode() && caption.find(u'@') != std::u16string_view::npos) {
    const double pxPerMm = p.dpi / 25.4;
    double value = 0;
    if (CaptionNumber(caption, u"@SX=", &value)) fine[0] = value * pxPerMm;
    if (CaptionNumber(caption, u"@SY=", &value)) fine[1] = value * pxPerMm;
    // The leading @ in the key keeps this search from matching inside "@FIXEDPITCH=".
    if (CaptionNumber(caption, u"@PITCH=", &value)) fine[2] = value * pxPerMm;
    if (CaptionNumber(caption, u"@FIXEDPITCH=", &value)) fine[3] = value * pxPerMm;
  }
  const bool zoomed = !pass.disp->SizeFix && p.scaleDenominator > 0;
  int w = 0, h = 0;
  const int kind = GetPntPatKind(pattern) & 3;
  if (kind == 2) {
    double sx = 0, sy = 0;
    VectorSymbolScale(*pattern, size, height, p.dpi, zoomed ? pass.Zoom() : 1, &sx, &sy);
    const RECT r = VectorSymbolRect(*pattern, P, sx, sy);
    w = r.right - r.left;
    h = r.bottom - r.top;
  } else if (kind == 1) {
    // The bitmap's height may be stored negative, as in a top-down bitmap, so only its magnitude
    // counts.
    const int bw = orv_le::GetI32(pattern->PatternData + 4), bh = std::abs(orv_le::GetI32(pattern->PatternData + 8));
    double factor = pattern->Factor, d = p.dpi / 96.0;
    if (size > 0 && bw > 0) {
      factor = 1;
      // A given size is the wanted width in millimetres and replaces both the pattern's factor and
      // the dpi/96 scale. A bitmap 48 wide at 96 dpi is 12.7 mm, so size 25.4 gives d = 2 and W =
      // 96. The height takes the same d, which keeps the proportions.
      d = size / (bw / static_cast<double>(p.dpi) * 25.4);
    }
    double W = bw * d, H = bh * d;
    if (zoomed) {
      W *= pass.Zoom();
      H *= pass.Zoom();
    }
    if (factor > 0) {
      W *= factor;
      H *= factor;
    }
    // Cut down to an even number so that halving it below loses nothing: 33.9 becomes 32, a
    // half-extent of 16.
    w = static_cast<int>(W / 2) * 2;
    h = static_cast<int>(H / 2) * 2;
  }
  limits.Apply(&w, &h);
  // Each axis takes the larger of mark and symbol, so the label clears both when both are drawn.
  offset[0] = std::max(offset[0], w / 2);
  offset[1] = std::max(offset[1], h / 2);
  const double margin = pass.table->GetParamDouble(u"TextOffsetMargin", 0);
  // The margin is a fraction of the offset and the result is truncated: 10 with a margin of 0.25
  // gives 12.
  offset[0] = static_cast<int>(offset[0] * (1 + margin));
  offset[1] = static_cast<int>(offset[1] * (1 + margin));
}

}  // namespace

// Walks the features once. A label outside any union is drawn at once, while union members are
// collected with their offsets and drawn after the walk, when the representative can be chosen
// from the whole group. The font selected here serves both parts, and the clip rectangle is
// cleared on the way out.
void LabelSubPass(PointPass& pass) {
  OrvPaint& p = pass.p;
  LayerDisp* disp = pass.disp;
  OrvLayer* layer = pass.layer;
  if (p.layerServices == nullptr) return;
  const bool node = pass.IsNode();
  // Points: an HTML attribute table whose quadrant is 1 takes the fields of
  // the third display switch when an alignment field is shown by it.
  const std::u16string htmlAttr = node ? std::u16string() : layer->GetParam(u"@HtmlAttr", u"");
  HtmlTableParams html;
  HtmlTableParams::Parse(htmlAttr.c_str(), &html);
  int selector = pass.side;
  if (html.Quadrant == 1 && pass.table != nullptr)
    for (int i = pass.table->GetFieldCount() - 1; i >= 0; --i) {
      const OrvDbField* field = pass.table->GetField(i);
      if (field != nullptr && field->Type == kOrvFieldTextAlign && field->Qdisp != 0) {
        selector = kLabelFieldsThirdSwitch;
        break;
      }
    }
  LabelFieldMap map;
  std::vector<int> fields;
  const int fieldCount = p.MapLabelFields(pass.layer, pass.kind, selector, &map, &fields);
  const OffsetLimits limits(p.sysEnv.symbolSize, p.dpi);
  std::vector<int> list = fields;
  // The list is handed on as a bare pointer without a count, so -1 marks its end.
  list.push_back(-1);
  // Any one of the three label switches is reason enough to run. Fields and notes count only while
  // their text size is visible at the current scale.
  const bool run = disp->LDAttrib[7] || disp->LDAttrib[0] || disp->LDAttrib[1] ||
                   ((fieldCount > 0 || !map.noteFields.empty() || !map.noteDefFields.empty()) &&
                    p.IsLabelSizeVisible(map, disp->SizeFix, disp->Font));
  if (!run) {
    if (p.drawStr != nullptr) p.drawStr->ClearClipRect();
    return;
  }
  if (layer->m_textInScreen && p.clipRectOn && p.drawStr != nullptr) p.drawStr->SetClipRect(p.clipRect);
  const char16_t* separator = disp->Horzontal ? p.attrSeparator.c_str() : nullptr;
  // Points with an alignment field: the HTML attribute table request, its
  // width following the scale unless sizes are fixed.
  std::u16string htmlText;
  if (!node && map.alignField >= 0 && !htmlAttr.empty()) {
    htmlText = htmlAttr;
    if (!disp->SizeFix && p.scaleDenominator2 > 0 && html.Size != 0) {
      // Size 10 with a layer denominator of 5000 and a current one of 10000 becomes 5. The request
      // text is then formatted again from the changed parameters.
      html.Size = static_cast<int32_t>(static_cast<uint32_t>(html.Size) * p.layerScaleDenominator / p.scaleDenominator2);
      htmlText = HtmlTableParams::Format(html);
    }
    // The separator now points into htmlText, which must stay alive and unchanged until the last
    // label is drawn.
    separator = htmlText.c_str();
  }
  HFONT font = CreateFontIndirectW(disp->Font.get());
  HGDIOBJ oldFont = font != nullptr ? SelectObject(p.dc, font) : nullptr;
  SetTextColor(p.dc, disp->FontColor & 0xFFFFFFu);
  SetTextAlign(p.dc, TA_LEFT | TA_TOP);
  SetBkMode(p.dc, TRANSPARENT);
  const bool grouping = disp->LDAttrib[6] && p.unionSwitch && layer->HasAuxRecords(pass.kind);
  const int noAlign = layer->GetParamInt(node ? u"@NoNodeTextAlign" : u"@NoPntTextAlign", layer->m_noTextAlign);
  const double yOffset = !node && pass.table != nullptr ? pass.table->GetParamDouble(u"@@YOFFSET", 0) : 0;
  const int markRadius = pass.MarkRadius();
  pass.dupGrid.Reset();
  struct Item {
    __UPOS position;
    int offset[2];
  };
  std::map<int, std::vector<Item>> groups;
  bool stop = false;
  for (int k = 1; k <= pass.count && !stop; ++k) {
    // Abort is polled at k = 1, 129, 257 and so on, which keeps its cost off most features.
    if ((k & 127) == 1 && p.CheckAbort()) break;
    const int n = pass.RecordAt(k);
    Feature f;
    if (!pass.Visible(n, false, &f)) continue;
    const _FPOINT& at = f.at;
    if (p.GetFastMode() && QyOutcodePoint(at, p.wideViewWindow) != 0) continue;
    POINT P{};
    p.MapToDevicePoint(at, P);
    // A label whose place an earlier label of the pass took is left out
    // below whatever the tests between say; they only read.
    const bool dupChecked = pass.dupGrid.IsOn() && !grouping;
    if (dupChecked && pass.dupGrid.Covers(P)) continue;
    const int s = p.GetLabelScaleFlags(pass.table, map, n, fieldCount, 1);
    if (s & 0x33) {
      // Flags that meet 0x33 need a bit of 0x26 as well: 0x01 alone drops the label, 0x02 keeps
      // it. Flags outside 0x33, such as 0 or 0x04, leave the decision to the pattern's scale
      // range.
      if ((s & 0x26) == 0) continue;
    } else if (pass.PatternOutOfScale(n)) {
      continue;
    }
    if (!p.IsClassShown(p.layerDisp, pass.table, n)) continue;
    // The place is claimed only after the scale and class tests, so a feature they reject does not
    // suppress a later label at the same spot.
    if (dupChecked) pass.dupGrid.TestAndAdd(P);
    if (p.settings.textOverPrintMode > 0 &&
        (QyOutcodePoint(at, p.viewWindow) != 0 ||
         (p.viewCorners[0].z > 0 && QyPointInPolygonPts(at, p.viewCorners, 5) < 0)))
      continue;
    if (!node && p.drawStr != nullptr) p.drawStr->SetLabelAnchor(0, P.x, P.y);
    int offset[2] = {0, 0};
    double fine[4] = {0, 0, 0, 0};
    if (disp->LDShape[3]) {
      LabelOffsets(pass, n, P, markRadius, limits, offset, fine);
      if (!node && p.drawStr != nullptr) p.drawStr->SetLabelAnchor(n, P.x, P.y);
    }
    int primary = 0;
    const int u = grouping ? p.layerServices->FindLinkRecord(pass.kind, n, &primary) : 0;
    if (u > 0) {
      // Members outside the view are dropped before grouping, so the representative is chosen
      // among the points in view.
      if (QyOutcodePoint(at, p.viewWindow) != 0) continue;
      Item item{};
      item.position.record = n;
      item.position.flag = static_cast<int32_t>(f.flag);
      item.position.preferred = primary;
      item.position.x = at.x, item.position.y = at.y, item.position.z = at.z;
      item.offset[0] = offset[0], item.offset[1] = offset[1];
      // Members keep the order of the walk, and the chosen index below relies on it.
      groups[u].push_back(item);
      continue;
    }
    // The table's offset is in millimetres and adds to the caption's @SY value: 2.54 mm at 96 dpi
    // adds 9.6 pixels. Union members have already left the loop body and do not get it.
    if (yOffset != 0) fine[1] += p.dpi * yOffset / 25.4;
    const bool withFine = !node && (disp->LDShape[3] || yOffset != 0);
    // A negative result ends the walk through stop. The offset pointers are null when their
    // switches are off, so the drawer can tell no offset from an offset of zero.
    if (p.DrawFeatureLabel(n, at, disp->LDAttrib[7], disp->LDAttrib[0], disp->LDAttrib[1], nullptr, nullptr,
                           pass.table, list.data(), map, disp->NoGdiplus, separator, disp->Font, disp->SizeFix,
                           (f.flag & kWhiteOut) ? 1 : 0, disp->LDAttrib[5], pass.params, 0, 1, noAlign,
                           disp->LDShape[3] ? offset : nullptr, withFine ? fine : nullptr) < 0)
      stop = true;
  }
  for (auto& [u, items] : groups) {
    const int pilot = p.layerServices->GetUnionPilot(pass.kind, u);
    // A negative pilot leaves the whole union without labels.
    if (pilot < 0) continue;
    std::vector<__UPOS> positions;
    for (const Item& item : items) positions.push_back(item.position);
    const int chosen = ChooseRepresentativeLabel(positions.data(), static_cast<int>(positions.size()), pilot);
    for (size_t i = 0; i < items.size(); ++i) {
      const Item& item = items[i];
      // The chosen value is an index into positions, which was filled in the same order as items.
      const bool representative = static_cast<int>(i) == chosen;
      const _FPOINT at(item.position.x, item.position.y, item.position.z);
      // The offsets were stored as zeros when the offset switch was off, so a pair with either
      // side below 1 is passed as none.
      const bool withOffset = item.offset[0] >= 1 && item.offset[1] >= 1;
      // Grouped node labels get none of the label switches.
      const int s7 = node ? 0 : disp->LDAttrib[7], s0 = node ? 0 : disp->LDAttrib[0], s1 = node ? 0 : disp->LDAttrib[1];
      // Only the representative gets the field list and the note labels. The other members pass a
      // null list and keep at most the texts of the label switches.
      p.DrawFeatureLabel(item.position.record, at, s7, s0, s1, nullptr, nullptr, pass.table, representative ? list.data() : nullptr, map, disp->NoGdiplus, separator,
                         disp->Font, disp->SizeFix, (item.position.flag & static_cast<int32_t>(kWhiteOut)) ? 1 : 0,
                         disp->LDAttrib[5], pass.params, 0, representative ? 1 : 0, noAlign,
                         withOffset ? item.offset : nullptr, nullptr);
    }
  }
  // The old font goes back first, because GDI does not delete a font that is still selected into a
  // device context.
  if (oldFont != nullptr) SelectObject(p.dc, oldFont);
  if (font != nullptr) DeleteObject(font);
  if (p.drawStr != nullptr) p.drawStr->ClearClipRect();
}

}  // namespace point_pass
