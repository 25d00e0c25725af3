// OrvPaint::DrawPolygons: the polygons of the bound layer filled pass by
// pass in nesting depth (parents before their islands), holes cut where
// something visible depends on them, selection and white-out brushes, and
// the labels placed at the inside point or the placed centre point. Drawing
// never changes the layer: a polygon whose boundary names an invalid arc is
// skipped and counted.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_cell_ref.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "attrdb/orv_value_text.h"
#include "foundation/qy_color.h"
#include "foundation/qy_tidy_round.h"
#include "geometry/qy_plane_geom.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "graphics/qy_gdi_styles.h"
#include "layers/orv_layer.h"
#include "platform/plat_logfont.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_stage_codes.h"
#include "render/symbology/render_params.h"

using namespace paint_stage;

namespace {

// Either bit is enough: DrawPolygon and DrawPolygonCentreMarks skip such a polygon, and
// NeedsHoleCut answers 1 for it, since nothing of its own covers what its parent painted there.
constexpr uint32_t kPolHidden = 0x2 | 0x8;
constexpr uint32_t kWhiteOut = 0x10000000u;
constexpr int kPatternHollow = 8, kPatternSymbol = 9, kPatternAurora = 63;
// The brush mode whose colour a line-symbol fill takes.
constexpr int kModeTransparent = 1;


// Alpha 0 counts as opaque here, just like 255, so 128 fails the test while 0 passes it. That is
// why ApplyCellStyle expresses a fully transparent cell as the hollow pattern and does not rely on
// an alpha of 0.
bool PlainlyOpaque(const PolBrush* b) {
  return b->Mode == 0 && b->Pattern != kPatternHollow && b->Pattern != kPatternSymbol &&
         (b->Alpha == 0 || b->Alpha == 255);
}

QyDRect Bounds(const OrvPolygonRecord& p) { return QyDRect(p.Bounds[0], p.Bounds[1], p.Bounds[2], p.Bounds[3]); }

// The text stage is recognised in its plain form and in its CurrentLayer form; DrawPolygon then
// tests IsClassShown instead of the value filter.
bool IsLabelStage(int stage) { return stage == kPolygonTexts || stage == CurrentLayer(kPolygonTexts); }

}  // namespace

// Finds the fields that give class, colour and alpha in two rounds over the switches; an output
// stays -1 when no field fits. Bit 1 of a switch offers the field as class, bit 2 as colour or
// alpha. In the first round a later match replaces an earlier one: with two numeric fields both
// switched to 1, classField ends as 1, not 0. The second round fills just the roles that are still
// empty.
void FindPolygonStyleFields(OrvDb* table, const std::vector<uint8_t>& switchesIn, int* classField, int* colorField,
                            int* alphaField) {
  *classField = *colorField = *alphaField = -1;
  if (table == nullptr) return;
  // Worked on as a copy because a field that has been given a role gets its switch cleared below;
  // the caller's switches stay as they were.
  std::vector<uint8_t> sw = switchesIn;
  const int n = std::min(table->GetFieldCount(), static_cast<int>(sw.size()));
  for (int i = 0; i < n; ++i) {
    const int norm = table->GetCellType(i, 1, 1), raw = table->GetCellType(i, 0, 1);
    if ((sw[i] & 1) && (norm == 1 || raw == kOrvFieldNumeric)) {
      *classField = i;
      // Clearing the switch keeps the second round from giving this field another role.
      sw[i] = 0;
    } else if (sw[i] & 2) {
      if (raw == kOrvFieldColor) {
        *colorField = i;
        sw[i] = 0;
      } else if (raw == kOrvFieldAlpha) {
        *alphaField = i;
        sw[i] = 0;
      }
    }
  }
  // Second round, with weaker demands: a field of normalised type 4 may serve as class, and a
  // colour or alpha field is accepted with any non-zero switch, bit 2 or not.
  for (int i = 0; i < n; ++i) {
    if (sw[i] == 0) continue;
    const int norm = table->GetCellType(i, 1, 1), raw = table->GetCellType(i, 0, 1);
    if ((sw[i] & 1) && norm == 4 && *classField < 0) {
      *classField = i;
    } else if (raw == kOrvFieldColor) {
      if (*colorField < 0) *colorField = i;
    } else if (raw == kOrvFieldAlpha && *alphaField < 0) {
      *alphaField = i;
    }
  }
}

// Decides for one polygon whether its islands must be cut out, by looking for an island that would
// let the parent's fill show through. The search goes down through the nested islands and stops at
// the first hit, so it relies on the child lists having no cycle. An invalid polygon answers 0.
int OrvPaint::NeedsHoleCut(int polygon) {
  if (currentLayer == nullptr) return 0;
  const OrvPolygonRecord* p = currentLayer->GetPolygon(polygon, 0);
  if (p == nullptr || p->Valid != 1) return 0;
  if (p->Flag & kPolHidden) return 1;
  PolygonDrawContext& w = fillWork;
  for (int i = 0; i < p->ChildCount; ++i) {
    const int child = p->PCH != nullptr ? p->PCH[i] : 0;
    // Without a class field the brush is null for each child, so a polygon with at least one
    // island then needs the cut.
    const PolBrush* b = w.classField >= 0 ? FindPolBrushForFeature(w.table, w.classField, child, w.renderParams) : nullptr;
    // The null test has to come first because the later terms read the brush. The recursive call
    // stands last so that the deeper levels are visited only when this island's own brush is
    // opaque.
    if (b == nullptr || b->BitmapFill == 1 || (b->Alpha != 0 && b->Alpha != 255) || NeedsHoleCut(child)) return 1;
  }
  return 0;
}

namespace {

// Whether any polygon or class brush of the layer shows what lies below it
// (hidden, white-out or see-through selection, see-through class brushes):
// the islands must then be cut out of their parents.
bool LayerNeedsHoleCuts(OrvPaint& paint, OrvLayer* layer, int count, int side) {
  PolygonDrawContext& w = paint.fillWork;
  // The same choice of selection brush by side as in ChooseBrush; the two must agree, or the holes
  // would be decided for a brush that is not the one painted.
  const PolBrush* selection = paint.FindSystemPolBrush(side == 1 ? 203 : 202);
  for (int i = 1; i <= count; ++i) {
    const OrvPolygonRecord* p = layer->GetPolygon(i, 0);
    if (p == nullptr) continue;
    // A selected polygon matters only if the selection brush exists and is not plainly opaque; a
    // hidden or white-out polygon matters whatever the brushes are.
    if ((p->Flag & (0x2 | 0x8 | kWhiteOut)) || ((p->Flag & 1) && selection != nullptr && !PlainlyOpaque(selection)))
      return true;
  }
  if (w.renderParams != nullptr) {
    // The class brushes are tested without asking whether a polygon uses them, so one see-through
    // brush in the set turns on cutting for the whole layer.
    for (const auto& entry : w.renderParams->PolBrushes())
      if (!PlainlyOpaque(&entry.Rec)) return true;
  }
  return false;
}

// The passes in nesting depth, parents before their islands, until a pass
// draws nothing; false when aborted.
bool RunDepthPasses(OrvPaint& paint) {
  PolygonDrawContext& w = paint.fillWork;
  w.passNumber = 1;
  for (;;) {
    // DrawPolygon sets this flag once a valid polygon belongs to the pass, before the filter and
    // view tests. A pass whose polygons are all filtered out or off the view therefore still leads
    // on to the next depth, where islands may be visible. With three levels of nesting, passes 1
    // to 3 set it and pass 4 ends the loop.
    w.drawn = 0;
    paint.DrawPolygonsAtDepth(0, 0);
    if (paint.CheckAbort()) return false;
    if (!w.drawn) return true;
    ++w.passNumber;
  }
}

// Without the fill switch: only the flagged (selected, white-out) polygons,
// in record order; false when aborted.
bool DrawFlaggedPolygons(OrvPaint& paint, OrvLayer* layer, int count) {
  PolygonDrawContext& w = paint.fillWork;
  w.fill = 1;
  // No label point is wanted here; the polygons are drawn for their fill.
  w.labelPoint = 0;
  w.abortMask = 127;
  for (int k = 1; k <= count; ++k) {
    // Polls for an abort at polygons 1, 1025, 2049 and so on.
    if ((k % 1024) == 1 && paint.CheckAbort()) return false;
    const OrvPolygonRecord* p = layer->GetPolygon(k, 0);
    // The last argument asks for direct drawing, which bypasses the comparison with the pass
    // number; no depth pass is running here.
    if (p != nullptr && (p->Flag & 0x10020001u)) paint.DrawPolygon(0, k, 0, 1);
  }
  return true;
}

// The labels collected per union: one full label for the union's chosen
// record, the others without their fields.
void DrawUnionLabels(OrvPaint& paint) {
  PolygonDrawContext& w = paint.fillWork;
  const char16_t* separator = w.horizontal ? paint.attrSeparator.c_str() : nullptr;
  for (auto& [u, records] : w.groups) {
    const int pilot = paint.layerServices->GetUnionPilot(kOrvKindPolygon, u);
    // A union with a negative pilot gets no label at all, although its members were collected.
    if (pilot < 0) continue;
    const int k = ChooseRepresentativeLabel(records.data(), static_cast<int>(records.size()), pilot);
    for (size_t i = 0; i < records.size(); ++i) {
      const __UPOS& rec = records[i];
      // The chosen record passes the field list; the others pass a null list and a 0 in place of
      // the 1.
      const bool chosen = static_cast<int>(i) == k;
      // DrawLabel stores 0 for a quantity that is not shown, which is why the call below passes a
      // pointer only for values above 0.
      const double area = rec.area, perimeter = rec.perimeter;
      const int r = paint.DrawFeatureLabel(
          rec.record, _FPOINT(rec.x, rec.y, 0), w.showRecordNumber, 0, 0, (w.showArea && area > 0) ? &area : nullptr,
          (w.showPerimeter && perimeter > 0) ? &perimeter : nullptr, w.table, chosen ? w.fields.data() : nullptr,
          w.labelMap, w.noGdiplus, separator, w.font, w.sizeFix, (rec.flag & kWhiteOut) ? 1 : 0, w.noRotation,
          w.renderParams, 1, chosen ? 1 : 0, w.noPolTextAlign, nullptr, nullptr);
      // Ends the records of this union only; the loop goes on with the next union.
      if (r == -1) break;
    }
  }
}

// The label pass: the layer's label font selected, the depth passes placing
// labels, then the union labels. False when aborted.
bool DrawPolygonLabelPass(OrvPaint& paint, OrvLayer* layer, LayerDisp* disp) {
  PolygonDrawContext& w = paint.fillWork;
  paint.ResyncPreviewDc();
  // The label's inside point is sought in the assembled shape, so the islands have to be cut out
  // of it for the label to keep clear of them.
  w.cutHoles = 1;
  // Run copies this into its own fill member, so in this pass a brush and an outline are needed
  // only for polygons whose label goes to the inside point.
  w.fill = 0;
  w.labelPoint = 1;
  w.labelPass = 1;
  plat::LOGFONTW font = disp->Font;
  // Reduces the value to the plain variable pitch flag without a font family: 0x22 becomes 2,
  // while 0, 1 and 2 stay unchanged.
  if (font.lfPitchAndFamily > 2) font.lfPitchAndFamily = 2;
  HFONT gdiFont = CreateFontIndirectW(&font);
  HGDIOBJ oldFont = gdiFont != nullptr ? SelectObject(paint.dc, gdiFont) : nullptr;
  SetTextColor(paint.dc, disp->FontColor & 0xFFFFFFu);
  SetTextAlign(paint.dc, TA_LEFT);
  SetBkMode(paint.dc, TRANSPARENT);
  w.font = font;
  w.labelCounter = 0;
  // DrawLabel combines this mask with the label counter, so the abort test comes up at labels 1,
  // 129, 257 and so on.
  w.abortMask = 127;
  // Labels are collected per union only if the display asks for it, the union switch is on and the
  // layer holds auxiliary polygon records. Otherwise DrawLabel draws each label at once.
  w.groupLabels = disp->LDAttrib[6] && paint.unionSwitch && layer->HasAuxRecords(kOrvKindPolygon);
  w.groups.clear();
  const bool finished = RunDepthPasses(paint);
  // The choice among a union's members needs all of them, so it waits until the depth passes are
  // finished; after an abort the incomplete groups are dropped.
  if (finished && paint.layerServices != nullptr) DrawUnionLabels(paint);
  w.groups.clear();
  // The old font goes back first, because GDI must not be asked to delete an object that is still
  // selected into a device context.
  if (oldFont != nullptr) SelectObject(paint.dc, oldFont);
  if (gdiFont != nullptr) DeleteObject(gdiFont);
  return finished;
}

// The display settings of the layer's polygon record into the drawing context.
void BindPolygonDisplay(OrvPaint& paint, OrvLayer* layer, LayerDisp* disp, int side, int stage,
                        const std::vector<int>& fields, int fieldCount) {
  PolygonDrawContext& w = paint.fillWork;
  w.stage = stage;
  w.side = side;
  w.renderParams =
      paint.layerServices != nullptr ? paint.GetKindRenderParams(layer, kOrvKindPolygon) : nullptr;
  w.table = layer->GetKindDb(kOrvKindPolygon);
  w.fields = fields;
  // The list ends with -1, so it is never empty and its data pointer can be handed on as a
  // terminated array. Run subtracts this entry again when it takes the field count.
  w.fields.push_back(-1);
  w.hasFields = fieldCount > 0;
  // Display values 1 to 8 are the entries 0 to 7 of the record.
  w.showArea = disp->LDAttrib[0];
  w.showPerimeter = disp->LDAttrib[1];
  w.showRecordNumber = disp->LDAttrib[7];
  w.layerId = layer->GetObjectId();
  w.sizeFix = disp->SizeFix;
  w.horizontal = disp->Horzontal;
  w.noGdiplus = disp->NoGdiplus;
  w.noMark = disp->NoMark;
  w.noRotation = disp->LDAttrib[5];
  w.lineSymbol = disp->LDAttrib[3];
  // The layer's own parameter wins; the display record supplies the default when the parameter is
  // not set.
  w.polAttrCPos = layer->GetParamInt(u"@PolAttrCPos", disp->LDAttrib[4]);
  w.polMultiAttr = layer->GetParamInt(u"@PolMultiAttr", 0);
  w.noPolTextAlign = layer->GetParamInt(u"@NoPolTextAlign", layer->m_noTextAlign);
  w.keepLabelsOnScreen = layer->m_textInScreen && paint.clipRectOn;
  w.font = disp->Font;
  w.labelPass = 0;
}

}  // namespace

// Serves one stage per call: the fill group, or the texts and symbols. switches[0] turns on the
// fills and switches[3] the labels, each subject to the display record. Nothing is drawn without
// polygons, outside the display's scale range, or when the stage has neither fills, flagged
// polygons nor labels to show.
void OrvPaint::DrawPolygons(const uint8_t* switches, int side, int stage) {
  OrvLayer* layer = currentLayer;
  if (layer == nullptr || switches == nullptr) return;
  const int n = layer->GetCount(kOrvKindPolygon, 1);
  if (n < 1) return;
  layerDisp = layerDispAux != nullptr ? &layerDispAux->polygon : nullptr;
  LayerDisp* disp = GetWvecLayerDisplay(layer, kOrvKindPolygon, side);
  if (disp == nullptr || !IsInScaleRange(disp->LDScale)) return;
  PolygonDrawContext& w = fillWork;
  w.labelMap.Clear();
  // The fill groups draw alike; the dispatcher chose the group.
  if (stage >= kPolygonsGroup1 && stage <= kPolygonsGroup3) stage = kPolygonsGroup0;
  const bool fillStage = stage == kPolygonsGroup0;
  const bool textStage = stage == kPolygonTexts || stage == kPolygonSymbols;
  const int polFill = switches[0], polAttrib = switches[3];
  const bool fillPass = polFill && disp->LDShape[0] && fillStage;
  // Flagged polygons are drawn in the fill stage even with the fill switch off, so that a
  // selection stays visible.
  const bool special = fillStage && layer->AnyPolygonFlagged(0x30020001u);
  std::vector<int> fields;
  const int fieldCount =
      layerServices != nullptr ? MapLabelFields(layer, kOrvKindPolygon, side, &w.labelMap, &fields) : 0;
  const LabelFieldMap& map = w.labelMap;
  const bool styleField = map.fontField >= 0 || map.sizeField >= 0 || map.angleField >= 0 || map.maskField >= 0 ||
                          map.alignField >= 0 || map.colorField >= 0 || map.textBoxField >= 0 || map.scaleField >= 0;
  const bool labelsOn = polAttrib && (disp->LDAttrib[0] || disp->LDAttrib[1] || disp->LDAttrib[7] || fieldCount > 0 ||
                                      styleField || !map.noteFields.empty() || !map.noteDefFields.empty());
  if (w.labelMap.alignField == -1) w.labelMap.alignField = -2;
  const bool labelPass = labelsOn && textStage;
  if (!((fillStage && (fillPass || special)) || (textStage && labelPass))) return;
  // Has to run before the hole decision below, which reads the render parameters bound here.
  BindPolygonDisplay(*this, layer, disp, side, stage, fields, fieldCount);
  w.special = special ? 1 : 0;
  // Holds for the whole call; the clip rectangle is removed again at the end of the method.
  if (w.keepLabelsOnScreen && drawStr != nullptr) drawStr->SetClipRect(clipRect);

  // Labels force the cut as well, not just see-through brushes, because the inside point of a
  // polygon depends on where its islands are.
  w.cutHoles = (labelsOn || special || LayerNeedsHoleCuts(*this, layer, n, side)) ? 1 : 0;
  ResyncPreviewDc();
  if (layerServices != nullptr) {
    FindPolygonStyleFields(w.table, GetFieldRenderFlags(layer, kOrvKindPolygon), &w.classField,
                           &w.colorField, &w.alphaField);
  }
  // Without a pen GDI draws no outline around the filled shapes.
  SelectObject(dc, GetStockObject(NULL_PEN));
  SetBkMode(dc, TRANSPARENT);
  if (CheckAbort()) return;
  w.fill = 1;
  w.labelPoint = labelsOn ? 1 : 0;
  w.labelCounter = 0;
  w.abortMask = 1023;

  if (fillStage) {
    // The depth passes visit the flagged polygons too, so the separate run over them is needed
    // only when the fill pass is off.
    if (fillPass) {
      if (!RunDepthPasses(*this)) return;
    } else if (special) {
      if (!DrawFlaggedPolygons(*this, layer, n)) return;
    }
  } else if (labelPass) {
    if (!IsLabelSizeVisible(map, disp->SizeFix, disp->Font)) return;
    if (!DrawPolygonLabelPass(*this, layer, disp)) return;
  }
  if (drawStr != nullptr) drawStr->ClearClipRect();
}

namespace {

// One polygon through the steps of DrawPolygon, once it has passed the
// pass, filter and view tests: its label anchor mode, brush, scale tests,
// rings (with the islands cut out where needed), fill and label.
class PolygonDraw {
 public:
  PolygonDraw(OrvPaint& renderer, OrvLayer* bound, int number, const OrvPolygonRecord* record)
      : paint(renderer), w(renderer.fillWork), layer(bound), polygon(number), rec(record) {}
  int Run();

 private:
  // 1 when the label goes to the inside point the fill finds (rather than
  // to the placed centre point).
  int LabelAtInsidePoint() const;
  // How the callers read the result: a bit of 0x33 without a bit of 0x26 refuses the label, a bit
  // of both accepts it, and no bit of 0x33 leaves the decision to the brush's scale range. So 0x10
  // refuses, 0x12 accepts and 0 asks the brush.
  int LabelScaleFlags() const { return paint.GetLabelScaleFlags(w.table, w.labelMap, polygon, fieldCount, 1); }
  // The brush of the polygon; false when the polygon is skipped.
  bool ChooseBrush();
  bool ChooseClassBrush();
  // The colour and alpha cells of the record over the class brush.
  void ApplyCellStyle(PolBrush& brush) const;
  // A polygon that is drawn only for its label loses its fill; false when it
  // has no label either.
  bool DropFill();
  // A boundary naming an invalid arc: the polygon is skipped and counted.
  bool BoundaryNamesInvalidArc() const;
  bool PassesScaleTests();
  // The outline and cut islands into the point buffer, then the fill; false
  // when the polygon is skipped or the paint aborted.
  bool AssembleAndFill();
  // The islands of one boundary as rings joined to the outline's first
  // point; the islands left for the arc chains.
  std::vector<int> AddIslandRings(const _FPOINT& start);
  // The remaining islands' boundaries chained from their arcs; false on abort.
  bool AddArcChainRings(const std::vector<int>& children, const _FPOINT& start);
  void NoteSelected() const;
  void Flush(bool holesCut, int outlineCount);
  void DrawLabel();

  OrvPaint& paint;
  PolygonDrawContext& w;
  OrvLayer* layer;
  int polygon;
  const OrvPolygonRecord* rec;
  bool placedCentre = false;
  int fieldCount = 0;
  int labelInside = 0;  // H: the label at the inside point
  // This polygon's own copy of the context's fill switch; DropFill can clear it without touching
  // the polygons that follow.
  int fill = 0;
  // Not owned: it points to a system brush or to the context's scratch brush. Null means that the
  // polygon has no fill of its own.
  const PolBrush* brush = nullptr;
};

// Carries the polygon through its steps in a fixed order: anchor mode, brush, scale tests, shape,
// label. The order matters because each step may withdraw the brush or the label that the next one
// reads. Returns 0 as soon as the polygon is skipped and 1 when it got through.
int PolygonDraw::Run() {
  w.polygonRecord = rec;
  w.centre = _FPOINT(rec->CP[0], rec->CP[1], rec->CP[2]);
  w.bounds = Bounds(*rec);
  // DrawLabel gives no inside label at weight 0, so a point left over from the previous polygon
  // cannot be used for this one.
  w.labelWeight = 0;
  // A non-zero third coordinate marks the centre point as placed.
  placedCentre = rec->CP[2] != 0;
  fieldCount = static_cast<int>(w.fields.size()) - 1;
  labelInside = LabelAtInsidePoint();
  // Outside a fill pass the label is all there is to draw, so a refused label ends the work before
  // the brush and the outline are fetched.
  if (!w.fill && (labelInside || w.polAttrCPos != 0)) {
    const int f = LabelScaleFlags();
    if (f != 0 && (f & 0x26) == 0) return 0;
  }
  fill = w.fill;
  if ((fill || labelInside) && !ChooseBrush()) return 0;
  if (!PassesScaleTests()) return 0;
  // Set only after the scale tests, because those can still take the brush away, and before the
  // shape is flushed.
  w.brush = brush;
  // A label at the placed centre point needs no outline, so without a fill the whole assembly is
  // left out.
  if ((fill || labelInside) && !AssembleAndFill()) return 0;
  if (w.labelPass) DrawLabel();
  return 1;
}

// With polAttrCPos 0 a wanted label goes inside. With 1 a placed centre is used wherever it lies.
// From 2 on it is used only while it falls on the drawing area, borders included.
int PolygonDraw::LabelAtInsidePoint() const {
  if (w.labelPoint && !(w.polAttrCPos && placedCentre)) return 1;
  if (w.polAttrCPos >= 2 && placedCentre) {
    // A placed centre off the drawing area: the label goes inside after all.
    _FPOINT d;
    paint.MapToDevice(w.centre, d);
    const QyDRect& r = paint.drawRect;
    if (d.x < r.x1 || d.x > r.x2 || d.y < r.y1 || d.y > r.y2) return 1;
  }
  return 0;
}

// The first match wins: white-out, then selection, then class. The 0x20000 flag gives the
// selection brush even under noMark, which suppresses only the ordinary selection bit.
bool PolygonDraw::ChooseBrush() {
  if (rec->Flag & kWhiteOut) {
    brush = paint.FindSystemPolBrush(200);
  } else if ((rec->Flag & 0x20000) || ((rec->Flag & 1) && !w.noMark)) {
    brush = paint.FindSystemPolBrush(w.side == 1 ? 203 : 202);
  } else if (w.classField >= 0) {
    if (!ChooseClassBrush()) return false;
  } else if (!labelInside) {
    return false;
  }
  // A polygon wanted for its inside point goes on even with no brush or a hollow one, because its
  // shape is still needed to find the point.
  return labelInside || (brush != nullptr && brush->Pattern != kPatternHollow);
}

bool PolygonDraw::ChooseClassBrush() {
  const PolBrush* found = paint.FindPolBrushForFeature(w.table, w.classField, polygon, w.renderParams);
  // A class without a brush leaves nothing to fill; the polygon continues only for its label.
  if (found == nullptr) return labelInside != 0;
  // The cell values are written to a copy, so the class brush shared by other polygons stays
  // unchanged. The copy belongs to the context and not to this object, which keeps the pointer
  // stored in w.brush valid after this polygon is done. The next class-brushed polygon overwrites
  // it.
  if (!w.scratchBrush) w.scratchBrush = std::make_unique<PolBrush>();
  PolBrush& b = *w.scratchBrush;
  b = *found;
  ApplyCellStyle(b);
  brush = &b;
  // Tested after the cell values are applied, so the filters judge the colour and pattern that
  // would really be painted.
  if (paint.FilterColor(b.Color) || paint.FilterByteValue(b.Pattern)) return DropFill();
  if (fill && w.lineSymbol && b.ExBrush > 0 && (static_cast<uint32_t>(b.ExBrush) & kLineSymbolBits)) {
    // Line-symbol fills: the symbol engine draws them.
    if (BoundaryNamesInvalidArc()) return false;
    // The brush colour is handed on in transparent mode only; otherwise -1 stands for no colour
    // given.
    const uint32_t given = b.Mode == kModeTransparent ? b.Color : static_cast<uint32_t>(-1);
    paint.DrawPolygonLineSymbol(static_cast<uint32_t>(b.ExBrush), polygon, given);
    // The line symbol has already filled the area; keeping the brush would paint over it.
    return DropFill();
  }
  return true;
}

void PolygonDraw::ApplyCellStyle(PolBrush& b) const {
  OrvDbCellRef ref;
  // A missing or null cell keeps the colour of the class brush; the alpha cell below follows the
  // same rule.
  if (w.colorField >= 0 && w.table->LocateCell(w.colorField, polygon, &ref, 1) && ref.value != nullptr &&
      !ref.isNull) {
    const uint32_t c = static_cast<uint32_t>(w.table->GetCellInt(w.colorField, polygon, 1));
    b.Color = (ref.field != nullptr && ref.field->CmykColor) ? OrvCmykToRgb(c) : (c & 0xFFFFFFu);
  }
  if (w.alphaField >= 0 && w.table->LocateCell(w.alphaField, polygon, &ref, 1) && ref.value != nullptr &&
      !ref.isNull) {
    // The cell holds a percentage: 40 gives 102. Values out of range are clamped, so 120 gives 306
    // and then 255, and -5 gives 0.
    const int a = QyRoundToLong(w.table->GetCellDouble(w.alphaField, polygon, 1) * 255 / 100);
    b.Alpha = static_cast<uint8_t>(std::clamp(a, 0, 255));
    if (b.Alpha == 0) b.Pattern = kPatternHollow;
  }
}

// The null brush and cleared fill let the polygon go on for its inside point without painting its
// class colour.
bool PolygonDraw::DropFill() {
  if (!labelInside) return false;
  brush = nullptr;
  fill = 0;
  return true;
}

bool PolygonDraw::BoundaryNamesInvalidArc() const {
  // The layer is left as it is; the polygon is skipped.
  const int arcs = layer->GetCount(kOrvKindArc, 1);
  for (int i = 0; i < rec->BoundaryCount; ++i) {
    // Arc numbers start at 1 and carry a sign, which is dropped for the lookup. A missing boundary
    // list gives 0 and so counts as invalid.
    const int a = rec->PBA != nullptr ? std::abs(rec->PBA[i]) : 0;
    const OrvArcRecord* arc = a > 0 && a <= arcs ? layer->GetArc(a, 0) : nullptr;
    if (arc == nullptr || arc->Valid != 1) {
      ++w.skippedInvalidArcs;
      return true;
    }
  }
  return false;
}

// In the fill stage, label and fill can fail separately: a refused label clears labelInside, and a
// brush out of scale is dropped while an accepted label carries on. In the other stages the label
// is the only purpose, so a refusal skips the polygon.
bool PolygonDraw::PassesScaleTests() {
  if (w.stage == kPolygonsGroup0) {
    if (labelInside) {
      const int f = LabelScaleFlags();
      if ((f & 0x33) && (f & 0x26) == 0) labelInside = 0;
      // With no scale flags for the label, the brush's range governs both, so an out-of-range
      // brush ends the polygon here.
      if (!(f & 0x33) && brush != nullptr && !paint.IsInScaleRange(brush->ScaleDispControl)) return false;
    }
    if (brush != nullptr && !paint.IsInScaleRange(brush->ScaleDispControl)) brush = nullptr;
    return true;
  }
  const int f = LabelScaleFlags();
  if ((f & 0x33) && (f & 0x26) == 0) return false;
  return (f & 0x33) || brush == nullptr || paint.IsInScaleRange(brush->ScaleDispControl);
}

// Builds a single point sequence: the closed outline, then each island ring reached from the
// outline's first point A and left by returning to A. Everything goes into the shared point
// buffer, which is flushed once the path is complete.
bool PolygonDraw::AssembleAndFill() {
  std::vector<_FPOINT> outline;
  if (paint.layerServices == nullptr || !paint.layerServices->GetPolygonOutline(polygon, &outline) ||
      outline.size() < 3)
    return false;
  paint.BeginPolygonPoints();
  // The last outline point is left out and A is added in its place, so the path closes exactly on
  // its start: an outline of 5 points gives 4 points plus A.
  for (size_t i = 0; i + 1 < outline.size(); ++i) paint.AddPolygonPoint(outline[i].x, outline[i].y, outline[i].z, 0);
  const _FPOINT A = outline[0];
  paint.AddPolygonPoint(A.x, A.y, A.z, 1);
  // Taken before any island is added; Flush uses it to shorten the buffer to the outline alone.
  const int outlineCount = paint.fillPointCount;
  bool holesCut = false;
  // A polygon with maxPolChildFill islands or more is filled without holes. Flush tests the same
  // limit, so the two conditions must be changed together.
  if ((w.cutHoles || paint.NeedsHoleCut(polygon)) && rec->ChildCount > 0 &&
      rec->ChildCount < paint.settings.maxPolChildFill) {
    holesCut = true;
    // The islands that can be added as whole rings go first; what that call returns is then
    // chained from arcs.
    if (!AddArcChainRings(AddIslandRings(A), A)) return false;
    w.pendingFlag = 1;
    paint.AddPolygonPoint(A.x, A.y, A.z, 1);
  }
  NoteSelected();
  if (fill && brush != nullptr) {
    // In opaque mode GDI paints the gaps of a hatched brush with the background colour; in
    // transparent mode it leaves them as they are.
    SetBkMode(paint.dc, brush->Mode != 0 ? TRANSPARENT : OPAQUE);
  } else {
    // Without a fill of its own the polygon is flushed on the white-out brush's colour, or plain
    // white if that brush does not exist.
    const PolBrush* white = paint.FindSystemPolBrush(200);
    SetBkMode(paint.dc, OPAQUE);
    SetBkColor(paint.dc, white != nullptr ? white->Color & 0xFFFFFFu : 0xFFFFFFu);
  }
  Flush(holesCut, outlineCount);
  return true;
}

std::vector<int> PolygonDraw::AddIslandRings(const _FPOINT& A) {
  std::vector<int> children(rec->PCH, rec->PCH + rec->ChildCount);
  // Runs from the last island to the first, so erasing an entry does not shift those still to be
  // visited.
  for (int i = static_cast<int>(children.size()) - 1; i >= 0; --i) {
    const OrvPolygonRecord* c = layer->GetPolygon(children[static_cast<size_t>(i)], 0);
    if (c == nullptr) continue;
    // An island bounded by several arcs stays in the list for the arc chains, unless fastChildProc
    // asks for each island to be added as its own ring.
    if (c->BoundaryCount != 1 && !paint.settings.fastChildProc) continue;
    std::vector<_FPOINT> ring;
    if (paint.layerServices->GetPolygonOutline(children[static_cast<size_t>(i)], &ring) && ring.size() >= 2) {
      // Flag 2 goes on the two points from which a connecting line leaves: A before the ring, and
      // the ring's last point before the return to A. The others get 1. For a ring of four points
      // the sequence A, 0, 1, 2, 3, A carries 2, 1, 1, 1, 2, 1.
      w.pendingFlag = 2;
      paint.AddPolygonPoint(A.x, A.y, A.z, 1);
      w.pendingFlag = 1;
      paint.AddPolygonPoint(ring[0].x, ring[0].y, ring[0].z, 1);
      for (size_t k = 1; k + 1 < ring.size(); ++k) paint.AddPolygonPoint(ring[k].x, ring[k].y, ring[k].z, 1);
      w.pendingFlag = 2;
      paint.AddPolygonPoint(ring.back().x, ring.back().y, ring.back().z, 1);
      w.pendingFlag = 1;
      paint.AddPolygonPoint(A.x, A.y, A.z, 1);
    }
    // Removed even when no ring was added, so the arc chaining does not take up this island again.
    children.erase(children.begin() + i);
  }
  return children;
}

bool PolygonDraw::AddArcChainRings(const std::vector<int>& children, const _FPOINT& A) {
  // Arc number to the count of boundary entries that name it among the remaining islands; an arc
  // shared by two neighbouring islands has 2.
  std::map<int, int> uses;
  for (int c : children) {
    const OrvPolygonRecord* child = layer->GetPolygon(c, 0);
    if (child == nullptr || (child->Valid != 1 && child->Valid != 2)) continue;
    for (int i = 0; i < child->BoundaryCount; ++i) {
      const int a = child->PBA != nullptr ? std::abs(child->PBA[i]) : 0;
      if (layer->GetArc(a, 0) != nullptr) ++uses[a];
    }
  }
  bool first = true;
  while (!uses.empty()) {
    std::vector<int> chain;
    if (!paint.layerServices->CollectPolygonArcs(&uses, &chain) || chain.empty()) break;
    int removed = 0;
    // The chain's arcs leave the map before the vertices are fetched, so a chain without vertices
    // can be skipped and the loop still moves on.
    for (int a : chain) removed += static_cast<int>(uses.erase(std::abs(a)));
    // A chain that removes nothing would come back unchanged and the loop would never end.
    if (removed == 0) break;
    std::vector<_FPOINT> ring;
    if (!paint.layerServices->CollectArcVertices(chain, &ring) || ring.empty()) continue;
    // Each ring opens with A, which also closes the ring before it; this is why only the first
    // carries flag 2 and why one more A is added after the loop.
    w.pendingFlag = first ? 2 : 1;
    paint.AddPolygonPoint(A.x, A.y, A.z, 1);
    w.pendingFlag = 1;
    paint.AddPolygonPoint(ring[0].x, ring[0].y, ring[0].z, 1);
    for (size_t k = 1; k < ring.size(); ++k) paint.AddPolygonPoint(ring[k].x, ring[k].y, ring[k].z, 1);
    first = false;
    if (paint.CheckAbort()) return false;
  }
  if (!first) {
    w.pendingFlag = 1;
    paint.AddPolygonPoint(A.x, A.y, A.z, 1);
  }
  return true;
}

// Collects the device position of a selected polygon's centre in pointLists[4], provided that
// selection marks are on and the centre lies in the view.
void PolygonDraw::NoteSelected() const {
  if (!(paint.selectionMarks & 1) || !(rec->Flag & 0x20001u) || QyOutcodePoint(w.centre, paint.viewWindow) != 0)
    return;
  POINT d{};
  if (paint.MapToDevicePoint(w.centre, d)) paint.pointLists[4].push_back(d);
}

void PolygonDraw::Flush(bool holesCut, int outlineCount) {
  const int savedFill = w.fill;
  // The flush has to see this polygon's fill state, which DropFill may have cleared; the pass's
  // own value is put back at the end for the next polygon.
  w.fill = fill;
  if (holesCut && brush != nullptr && brush->Pattern == kPatternAurora) {
    // The glow runs along the outline alone; the buffer keeps the islands.
    std::vector<POINT> savedPoints(paint.fillPoints.begin(), paint.fillPoints.begin() + paint.fillPointCount);
    // Points and flags are saved together because they run in parallel; restoring one without the
    // other would pair points with the wrong flags.
    std::vector<uint8_t> savedFlags(paint.fillPointFlags.begin(),
                                    paint.fillPointFlags.begin() + paint.fillPointCount);
    const int savedCount = paint.fillPointCount;
    paint.fillPointCount = outlineCount;
    paint.FlushPolygon();
    std::copy(savedPoints.begin(), savedPoints.end(), paint.fillPoints.begin());
    std::copy(savedFlags.begin(), savedFlags.end(), paint.fillPointFlags.begin());
    paint.fillPointCount = savedCount;
  } else if (rec->ChildCount == 0 || rec->ChildCount >= paint.settings.maxPolChildFill) {
    // No island rings were added in this case, so hole cutting is switched off for this one flush
    // and then restored.
    const int savedCut = w.cutHoles;
    w.cutHoles = 0;
    paint.FlushPolygon();
    w.cutHoles = savedCut;
  } else {
    paint.FlushPolygon();
  }
  w.fill = savedFill;
}

// Settles the anchor and then tries the kinds of label in order: the area label mode, the
// collection for a union, one label per visible piece, and last the single label at the anchor.
// The first that takes the polygon ends the method.
void PolygonDraw::DrawLabel() {
  // Counted before any test, so polygons that end up without a label also advance the abort
  // polling.
  ++w.labelCounter;
  if (!paint.IsClassShown(paint.layerDisp, w.table, polygon)) return;
  double anchorX = 0, anchorY = 0;
  int weight = 0;
  if (labelInside) {
    anchorX = w.labelX, anchorY = w.labelY, weight = w.labelWeight;
  } else if (w.polAttrCPos && placedCentre) {
    _FPOINT d;
    paint.MapToDevice(w.centre, d);
    anchorX = d.x, anchorY = d.y, weight = 1;
  }
  // No usable anchor: the fill found no inside point, and no placed centre serves instead.
  if (weight <= 0) return;
  if ((w.labelCounter & w.abortMask) == 1 && paint.CheckAbort()) return;
  double area = 0, perimeter = 0;
  if (w.showArea) paint.layerServices->GetPolygonArea(polygon, &area);
  if (w.showPerimeter) paint.layerServices->GetPolygonPerimeter(polygon, &perimeter);
  if (paint.CheckAbort()) return;
  const int f = LabelScaleFlags();
  if ((f & 0x33) && (f & 0x26) == 0) return;
  const _FPOINT anchor(anchorX, anchorY, 0);
  const double* areaShown = w.showArea ? &area : nullptr;
  const double* perimeterShown = w.showPerimeter ? &perimeter : nullptr;
  const char16_t* separator = w.horizontal ? paint.attrSeparator.c_str() : nullptr;
  const int white = (rec->Flag & kWhiteOut) ? 1 : 0;
  // A non-zero result means the label is dealt with; 0 lets the polygon go on to the ordinary
  // kinds below.
  if (const int areaMode = paint.PolygonAreaLabelMode(polygon); areaMode > 0) {
    if (paint.DrawPolygonLabel(polygon, anchor, w.showRecordNumber, 0, 0, areaShown, perimeterShown, w.table,
                               w.fields.data(), w.labelMap, w.noGdiplus, separator, w.font, w.sizeFix, white,
                               w.noRotation, w.renderParams, 1, 1, w.noPolTextAlign, nullptr, nullptr, areaMode,
                               0) != 0)
      return;
  }
  // From polMultiAttr 2 on, the members of a union are not collected but labelled piece by piece
  // like other polygons.
  if (w.groupLabels && w.polMultiAttr <= 1) {
    // A polygon of a union: its label waits for the union's choice.
    int preferred = 0;
    const int u = paint.layerServices->FindLinkRecord(kOrvKindPolygon, polygon, &preferred);
    if (u > 0) {
      __UPOS entry;
      entry.record = polygon;
      entry.flag = static_cast<int32_t>(rec->Flag);
      entry.preferred = preferred;
      // The values are copied, since the local area and perimeter are gone by the time
      // DrawUnionLabels runs.
      entry.area = w.showArea ? area : 0;
      entry.perimeter = w.showPerimeter ? perimeter : 0;
      entry.x = anchorX, entry.y = anchorY, entry.z = 1;
      w.groups[u].push_back(entry);
      return;
    }
  }
  // Both a count of labelled pieces and the abort value -1 end here; 0 means no piece took a
  // label, and the single label below is drawn instead.
  if (w.polMultiAttr >= 1 && paint.DrawPolygonPieceLabels(polygon, anchor, areaShown, perimeterShown, white) != 0)
    return;
  paint.DrawFeatureLabel(polygon, anchor, w.showRecordNumber, 0, 0, areaShown, perimeterShown, w.table,
                         w.fields.data(), w.labelMap, w.noGdiplus, separator, w.font, w.sizeFix, white, w.noRotation,
                         w.renderParams, 1, 1, w.noPolTextAlign, nullptr, nullptr);
}

}  // namespace

// Returns 1 when the polygon got through its steps and 0 when it was skipped. Polygon numbers run
// from 1 to the layer's count. Unless direct is set, the call does nothing if the wanted pass is
// not the current one.
int OrvPaint::DrawPolygon(int depth, int polygon, int wanted, int direct) {
  (void)depth;
  PolygonDrawContext& w = fillWork;
  OrvLayer* layer = currentLayer;
  if (layer == nullptr) return 0;
  if (!direct && wanted != w.passNumber) return 0;
  const int n = layer->GetCount(kOrvKindPolygon, 1);
  if (polygon < 1 || polygon > n) return 0;
  const OrvPolygonRecord* p = layer->GetPolygon(polygon, 0);
  if (p == nullptr || p->Valid != 1) return 0;
  w.polygon = polygon;
  // Set ahead of the filter, hidden and view tests on purpose: RunDepthPasses stops at the first
  // pass that leaves it 0, and a skipped parent may still have islands to draw.
  w.drawn = 1;
  if (IsLabelStage(w.stage)) {
    if (!IsClassShown(layerDisp, w.table, polygon)) return 0;
  } else if (!PassesValueFilter(layerDisp, w.table, polygon)) {
    return 0;
  }
  if (p->Flag & kPolHidden) return 0;
  if (QyRectOutside(Bounds(*p), viewWindow)) return 0;
  return PolygonDraw(*this, layer, polygon, p).Run();
}

// Draws a filled circle at each placed centre point in view, in the colour of a system pen or, for
// white-out polygons, of the white-out brush. Brushes are made only when the colour changes from
// one mark to the next.
void OrvPaint::DrawPolygonCentreMarks(int side) {
  OrvLayer* layer = currentLayer;
  if (layer == nullptr || !layer->ContainsPolygons()) return;
  LayerDisp* disp = GetWvecLayerDisplay(layer, kOrvKindPolygon, side);
  if (disp == nullptr || !disp->LDShape[3]) return;
  if (CheckAbort()) return;
  layerDisp = layerDispAux != nullptr ? &layerDispAux->polygon : nullptr;
  // Half the mark's size in millimetres, turned into pixels and rounded: a size of 2 at 96 dpi
  // gives 3.78 and so a radius of 4.
  const int r = static_cast<int>(sysEnv.centreMarkMetric / 2 / 25.4 * dpi + 0.5);
  const ArcPen* pen = systemPalette != nullptr ? systemPalette->FindArcPen(side == 1 ? 115 : 112, 1, nullptr) : nullptr;
  const PolBrush* white = FindSystemPolBrush(200);
  const COLORREF normal = pen != nullptr ? pen->Color & 0xFFFFFFu : 0;
  const COLORREF highlight = white != nullptr ? white->Color & 0xFFFFFFu : 0xFFFFFFu;
  // Through GDI+ when the pen allows it and GDI+ draws lines.
  QyGdiLib* lib = QyGdiLib::Instance();
  const bool gdiplus = graphics != nullptr && pen != nullptr && !(pen->GdiplusFlag & 1) && lib != nullptr &&
                       lib->LineDrawEnabled() != 0;
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  HBRUSH brush = nullptr;
  GpBrush* fill = nullptr;
  // Lies outside the 24-bit colours used here, so the first mark is sure to create its brush.
  COLORREF current = 0xFFFFFFFFu;
  const int n = layer->GetCount(kOrvKindPolygon, 1);
  for (int i = 1; i <= n; ++i) {
    if ((i % 256) == 1 && CheckAbort()) break;
    const OrvPolygonRecord* p = layer->GetPolygon(i, 0);
    if (p == nullptr || p->Valid != 1 || (p->Flag & kPolHidden) || p->CP[2] == 0) continue;
    const _FPOINT c(p->CP[0], p->CP[1]);
    if (QyOutcodePoint(c, viewWindow) != 0) continue;
    const COLORREF colour = (p->Flag & kWhiteOut) ? highlight : normal;
    if (colour != current) {
      if (gdiplus) {
        if (fill != nullptr) QyGdiDeleteBrush(fill);
        fill = QyGdiCreateSolidBrush(QyColorRefToArgb(colour));
      } else {
        HBRUSH next = CreateSolidBrush(colour);
        // The new brush is selected before the old one is deleted, because the old one is in use
        // by the device context until then.
        SelectObject(dc, next);
        if (brush != nullptr) DeleteObject(brush);
        brush = next;
      }
      current = colour;
    }
    POINT d{};
    MapToDevicePoint(c, d);
    if (gdiplus) graphics->FillEllipse(fill, d.x - r, d.y - r, 2 * r, 2 * r);
    else Ellipse(dc, d.x - r, d.y - r, d.x + r + 1, d.y + r + 1);
  }
  if (fill != nullptr) QyGdiDeleteBrush(fill);
  // A stock brush takes the place of the last colour brush, so that it is no longer selected when
  // it is deleted.
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  if (brush != nullptr) DeleteObject(brush);
  SelectObject(dc, oldPen);
}
