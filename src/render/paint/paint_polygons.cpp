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
#include "foundation/qy_tidy_round.h"
#include "geometry/qy_plane_geom.h"
#include "layers/orv_layer.h"
#include "render/paint/orv_paint.h"
#include "render/symbology/render_params.h"

namespace {

constexpr uint32_t kPolHidden = 0x2 | 0x8;
constexpr uint32_t kWhiteOut = 0x10000000u;
constexpr int kPatternHollow = 8, kPatternSymbol = 9, kPatternAurora = 63;


bool PlainlyOpaque(const PolBrush* b) {
  return b->Mode == 0 && b->Pattern != kPatternHollow && b->Pattern != kPatternSymbol &&
         (b->Alpha == 0 || b->Alpha == 255);
}

QyDRect Bounds(const OrvPolygonRecord& p) { return QyDRect(p.Bounds[0], p.Bounds[1], p.Bounds[2], p.Bounds[3]); }

bool IsLabelStage(int stage) { return stage == 321 || stage == 1321; }

}  // namespace

void FindPolygonStyleFields(OrvDb* table, const std::vector<uint8_t>& switchesIn, int* classField, int* colorField,
                            int* alphaField) {
  *classField = *colorField = *alphaField = -1;
  if (table == nullptr) return;
  std::vector<uint8_t> sw = switchesIn;
  const int n = std::min(table->GetFieldCount(), static_cast<int>(sw.size()));
  for (int i = 0; i < n; ++i) {
    const int norm = table->GetCellType(i, 1, 1), raw = table->GetCellType(i, 0, 1);
    if ((sw[i] & 1) && (norm == 1 || raw == kOrvFieldNumeric)) {
      *classField = i;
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

int OrvPaint::NeedsHoleCut(int polygon) {
  if (currentLayer == nullptr) return 0;
  const OrvPolygonRecord* p = currentLayer->GetPolygon(polygon, 0);
  if (p == nullptr || p->Valid != 1) return 0;
  if (p->Flag & kPolHidden) return 1;
  PolygonDrawContext& w = fillWork;
  for (int i = 0; i < p->ChildCount; ++i) {
    const int child = p->PCH != nullptr ? p->PCH[i] : 0;
    const PolBrush* b = w.classField >= 0 ? FindPolBrushForFeature(w.table, w.classField, child, w.renderParams) : nullptr;
    if (b == nullptr || b->BitmapFill == 1 || (b->Alpha != 0 && b->Alpha != 255) || NeedsHoleCut(child)) return 1;
  }
  return 0;
}

void OrvPaint::DrawPolygons(const uint8_t* switches, int side, int stage) {
  OrvLayer* layer = currentLayer;
  if (layer == nullptr || switches == nullptr) return;
  const int n = layer->GetCount(kOrvKindPolygon, 1);
  if (n < 1) return;
  layerDisp = layerDispAux != nullptr ? &layerDispAux->polygon : nullptr;
  LayerDisp* disp = layer->GetDispFields(kOrvKindPolygon, side);
  if (disp == nullptr || !IsInScaleRange(disp->LDScale)) return;
  PolygonDrawContext& w = fillWork;
  w.labelMap.Clear();
  if (stage >= 302 && stage <= 304) stage = 301;
  const int polFill = switches[0], polAttrib = switches[3];
  const bool fillPass = polFill && disp->LDShape[0] && stage == 301;
  const bool special = stage == 301 && layer->AnyPolygonFlagged(0x30020001u);
  const int noPolTextAlign = layer->GetParamInt(u"@NoPolTextAlign", layer->m_noTextAlign);
  const int keepOnScreen = layer->m_textInScreen && clipRectOn;
  // Display values 1 to 8 are the entries 0 to 7 of the record.
  const int showArea = disp->LDAttrib[0], showPerimeter = disp->LDAttrib[1], showRecord = disp->LDAttrib[7];
  std::vector<int> fields;
  const int fieldCount =
      layerServices != nullptr ? layerServices->MapLabelFields(kOrvKindPolygon, side, &w.labelMap, &fields) : 0;
  const LabelFieldMap& map = w.labelMap;
  const bool styleField = map.fontField >= 0 || map.sizeField >= 0 || map.angleField >= 0 || map.maskField >= 0 ||
                          map.alignField >= 0 || map.colorField >= 0 || map.textBoxField >= 0 || map.scaleField >= 0;
  const bool labelsOn = polAttrib && (showArea || showPerimeter || showRecord || fieldCount > 0 || styleField ||
                                      !map.noteFields.empty() || !map.noteDefFields.empty());
  if (w.labelMap.alignField == -1) w.labelMap.alignField = -2;
  const bool labelPass = labelsOn && (stage == 311 || stage == 321);
  if (!((stage == 301 && (fillPass || special)) || ((stage == 321 || stage == 311) && labelPass))) return;
  w.stage = stage;
  w.side = side;
  w.renderParams = layerServices != nullptr ? layerServices->GetKindRenderParams(kOrvKindPolygon) : nullptr;
  w.table = layer->GetKindDb(kOrvKindPolygon);
  w.fields = fields;
  w.fields.push_back(-1);
  w.hasFields = fieldCount > 0;
  w.showArea = showArea;
  w.showPerimeter = showPerimeter;
  w.showRecordNumber = showRecord;
  w.layerId = layer->GetObjectId();
  w.sizeFix = disp->SizeFix;
  w.horizontal = disp->Horzontal;
  w.noGdiplus = disp->NoGdiplus;
  w.noMark = disp->NoMark;
  w.noRotation = disp->LDAttrib[5];
  w.lineSymbol = disp->LDAttrib[3];
  w.polAttrCPos = layer->GetParamInt(u"@PolAttrCPos", disp->LDAttrib[4]);
  w.polMultiAttr = layer->GetParamInt(u"@PolMultiAttr", 0);
  w.noPolTextAlign = noPolTextAlign;
  w.keepLabelsOnScreen = keepOnScreen;
  w.font = disp->Font;
  w.special = special ? 1 : 0;
  w.labelPass = 0;
  if (keepOnScreen && drawStr != nullptr) drawStr->SetClipRect(clipRect);

  // Set-up.
  w.cutHoles = (labelsOn || special) ? 1 : 0;
  if (!w.cutHoles) {
    const PolBrush* selection = FindSystemPolBrush(side == 1 ? 203 : 202);
    for (int i = 1; i <= n && !w.cutHoles; ++i) {
      const OrvPolygonRecord* p = layer->GetPolygon(i, 0);
      if (p == nullptr) continue;
      if ((p->Flag & (0x2 | 0x8 | kWhiteOut)) || ((p->Flag & 1) && selection != nullptr && !PlainlyOpaque(selection)))
        w.cutHoles = 1;
    }
    if (!w.cutHoles && w.renderParams != nullptr) {
      for (const auto& entry : w.renderParams->PolBrushes())
        if (!PlainlyOpaque(&entry.Rec)) {
          w.cutHoles = 1;
          break;
        }
    }
  }
  if (layerServices != nullptr) {
    FindPolygonStyleFields(w.table, layerServices->GetFieldRenderFlags(kOrvKindPolygon), &w.classField,
                           &w.colorField, &w.alphaField);
  }
  SelectObject(dc, GetStockObject(NULL_PEN));
  SetBkMode(dc, TRANSPARENT);
  if (CheckAbort()) return;
  w.fill = 1;
  w.labelPoint = labelsOn ? 1 : 0;
  w.labelCounter = 0;
  w.abortMask = 1023;

  auto runPasses = [&]() -> bool {
    w.passNumber = 1;
    for (;;) {
      w.drawn = 0;
      DrawPolygonsAtDepth(0, 0);
      if (CheckAbort()) return false;
      if (!w.drawn) return true;
      ++w.passNumber;
    }
  };

  if (stage == 301) {
    if (fillPass) {
      if (!runPasses()) return;
    } else if (special) {
      w.fill = 1;
      w.labelPoint = 0;
      w.abortMask = 127;
      for (int k = 1; k <= n; ++k) {
        if ((k % 1024) == 1 && CheckAbort()) return;
        const OrvPolygonRecord* p = layer->GetPolygon(k, 0);
        if (p != nullptr && (p->Flag & 0x10020001u)) DrawPolygon(0, k, 0, 1);
      }
    }
  } else if (labelPass) {
    if (!IsLabelSizeVisible(map, disp->SizeFix, disp->Font)) return;
    w.cutHoles = 1;
    w.fill = 0;
    w.labelPoint = 1;
    w.labelPass = 1;
    plat::LOGFONTW font = disp->Font;
    if (font.lfPitchAndFamily > 2) font.lfPitchAndFamily = 2;
    HFONT gdiFont = CreateFontIndirectW(&font);
    HGDIOBJ oldFont = gdiFont != nullptr ? SelectObject(dc, gdiFont) : nullptr;
    SetTextColor(dc, disp->FontColor & 0xFFFFFFu);
    SetBkMode(dc, TRANSPARENT);
    w.font = font;
    w.labelCounter = 0;
    w.abortMask = 127;
    w.groupLabels = disp->LDAttrib[6] && unionSwitch && layer->HasAuxRecords(kOrvKindPolygon);
    w.groups.clear();
    const bool finished = runPasses();
    if (finished && layerServices != nullptr) {
      const char16_t* separator = w.horizontal ? attrSeparator.c_str() : nullptr;
      for (auto& [u, records] : w.groups) {
        const int pilot = layerServices->GetUnionPilot(kOrvKindPolygon, u);
        if (pilot < 0) continue;
        const int k = ChooseRepresentativeLabel(records.data(), static_cast<int>(records.size()), pilot);
        for (size_t i = 0; i < records.size(); ++i) {
          const __UPOS& rec = records[i];
          const bool chosen = static_cast<int>(i) == k;
          const double area = rec.area, perimeter = rec.perimeter;
          const int r = DrawFeatureLabel(rec.record, _FPOINT(rec.x, rec.y, 0), w.showRecordNumber, 0, 0,
                                         (w.showArea && area > 0) ? &area : nullptr,
                                         (w.showPerimeter && perimeter > 0) ? &perimeter : nullptr, w.table,
                                         chosen ? w.fields.data() : nullptr, w.labelMap, w.noGdiplus, separator,
                                         w.font, w.sizeFix, (rec.flag & kWhiteOut) ? 1 : 0, w.noRotation,
                                         w.renderParams, 1, chosen ? 1 : 0, w.noPolTextAlign, nullptr, nullptr);
          if (r == -1) break;
        }
      }
    }
    w.groups.clear();
    if (oldFont != nullptr) SelectObject(dc, oldFont);
    if (gdiFont != nullptr) DeleteObject(gdiFont);
    if (!finished) return;
  }
  if (drawStr != nullptr) drawStr->ClearClipRect();
}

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
  w.drawn = 1;
  if (IsLabelStage(w.stage)) {
    if (!IsClassShown(layerDisp, w.table, polygon)) return 0;
  } else if (!PassesValueFilter(layerDisp, w.table, polygon)) {
    return 0;
  }
  if (p->Flag & kPolHidden) return 0;
  if (QyRectOutside(Bounds(*p), viewWindow)) return 0;
  w.polygonRecord = p;
  w.centre = _FPOINT(p->CP[0], p->CP[1], p->CP[2]);
  w.bounds = Bounds(*p);
  w.labelWeight = 0;
  const bool placedCentre = p->CP[2] != 0;
  int H = w.labelPoint && !(w.polAttrCPos && placedCentre) ? 1 : 0;
  if (!H && w.polAttrCPos >= 2 && placedCentre) {
    _FPOINT d;
    MapToDevice(w.centre, d);
    if (d.x < drawRect.x1 || d.x > drawRect.x2 || d.y < drawRect.y1 || d.y > drawRect.y2) H = 1;
  }
  const int fieldCount = static_cast<int>(w.fields.size()) - 1;
  if (!w.fill && (H || w.polAttrCPos != 0)) {
    const int f = GetLabelScaleFlags(w.table, w.labelMap, polygon, fieldCount, 1);
    if (f != 0 && (f & 0x26) == 0) return 0;
  }
  // Brush choice.
  const PolBrush* R = nullptr;
  int fill = w.fill;
  if (fill || H) {
    if (p->Flag & kWhiteOut) {
      R = FindSystemPolBrush(200);
    } else if ((p->Flag & 0x20000) || ((p->Flag & 1) && !w.noMark)) {
      R = FindSystemPolBrush(w.side == 1 ? 203 : 202);
    } else if (w.classField >= 0) {
      const PolBrush* found = FindPolBrushForFeature(w.table, w.classField, polygon, w.renderParams);
      if (found != nullptr) {
        if (!w.scratchBrush) w.scratchBrush = std::make_unique<PolBrush>();
        PolBrush& b = *w.scratchBrush;
        b = *found;
        OrvDbCellRef ref;
        if (w.colorField >= 0 && w.table->LocateCell(w.colorField, polygon, &ref, 1) && ref.value != nullptr &&
            !ref.isNull) {
          const uint32_t c = static_cast<uint32_t>(w.table->GetCellInt(w.colorField, polygon, 1));
          b.Color = (ref.field != nullptr && ref.field->CmykColor) ? OrvCmykToRgb(c) : (c & 0xFFFFFFu);
        }
        if (w.alphaField >= 0 && w.table->LocateCell(w.alphaField, polygon, &ref, 1) && ref.value != nullptr &&
            !ref.isNull) {
          const int a = QyRoundToLong(w.table->GetCellDouble(w.alphaField, polygon, 1) * 255 / 100);
          b.Alpha = static_cast<uint8_t>(std::clamp(a, 0, 255));
          if (b.Alpha == 0) b.Pattern = kPatternHollow;
        }
        R = &b;
        if (FilterColor(b.Color) || FilterByteValue(b.Pattern)) {
          if (!H) return 0;
          R = nullptr;
          fill = 0;
        } else if (fill && w.lineSymbol && b.ExBrush > 0 && (static_cast<uint32_t>(b.ExBrush) & kLineSymbolBits)) {
          // Line-symbol fills: a boundary naming an invalid arc is left as it
          // is and the polygon skipped; the symbol engine draws the others.
          const int arcs = layer->GetCount(kOrvKindArc, 1);
          for (int i = 0; i < p->BoundaryCount; ++i) {
            const int a = p->PBA != nullptr ? std::abs(p->PBA[i]) : 0;
            const OrvArcRecord* arc = a > 0 && a <= arcs ? layer->GetArc(a, 0) : nullptr;
            if (arc == nullptr || arc->Valid != 1) {
              ++w.skippedInvalidArcs;
              return 0;
            }
          }
          if (!H) return 0;
          R = nullptr;
          fill = 0;
        }
      } else if (!H) {
        return 0;
      }
    } else if (!H) {
      return 0;
    }
    if (!H && (R == nullptr || R->Pattern == kPatternHollow)) return 0;
  }
  // Scale tests.
  if (w.stage == 301) {
    if (H) {
      const int f = GetLabelScaleFlags(w.table, w.labelMap, polygon, fieldCount, 1);
      if ((f & 0x33) && (f & 0x26) == 0) H = 0;
      if (!(f & 0x33) && R != nullptr && !IsInScaleRange(R->ScaleDispControl)) return 0;
    }
    if (R != nullptr && !IsInScaleRange(R->ScaleDispControl)) R = nullptr;
  } else {
    const int f = GetLabelScaleFlags(w.table, w.labelMap, polygon, fieldCount, 1);
    if ((f & 0x33) && (f & 0x26) == 0) return 0;
    if (!(f & 0x33) && R != nullptr && !IsInScaleRange(R->ScaleDispControl)) return 0;
  }
  w.brush = R;
  // Ring assembly and fill.
  bool holesCut = false;
  if (fill || H) {
    std::vector<_FPOINT> outline;
    if (layerServices == nullptr || !layerServices->GetPolygonOutline(polygon, &outline) || outline.size() < 3)
      return 0;
    BeginPolygonPoints();
    for (size_t i = 0; i + 1 < outline.size(); ++i) AddPolygonPoint(outline[i].x, outline[i].y, outline[i].z, 0);
    const _FPOINT A = outline[0];
    AddPolygonPoint(A.x, A.y, A.z, 1);
    const int outlineCount = fillPointCount;
    if ((w.cutHoles || NeedsHoleCut(polygon)) && p->ChildCount > 0 && p->ChildCount < settings.maxPolChildFill) {
      holesCut = true;
      std::vector<int> children(p->PCH, p->PCH + p->ChildCount);
      for (int i = static_cast<int>(children.size()) - 1; i >= 0; --i) {
        const OrvPolygonRecord* c = layer->GetPolygon(children[static_cast<size_t>(i)], 0);
        if (c == nullptr) continue;
        if (c->BoundaryCount != 1 && !settings.fastChildProc) continue;
        std::vector<_FPOINT> ring;
        if (layerServices->GetPolygonOutline(children[static_cast<size_t>(i)], &ring) && ring.size() >= 2) {
          w.pendingFlag = 2;
          AddPolygonPoint(A.x, A.y, A.z, 1);
          w.pendingFlag = 1;
          AddPolygonPoint(ring[0].x, ring[0].y, ring[0].z, 1);
          for (size_t k = 1; k + 1 < ring.size(); ++k) AddPolygonPoint(ring[k].x, ring[k].y, ring[k].z, 1);
          w.pendingFlag = 2;
          AddPolygonPoint(ring.back().x, ring.back().y, ring.back().z, 1);
          w.pendingFlag = 1;
          AddPolygonPoint(A.x, A.y, A.z, 1);
        }
        children.erase(children.begin() + i);
      }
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
        if (!layerServices->CollectPolygonArcs(&uses, &chain) || chain.empty()) break;
        int removed = 0;
        for (int a : chain) removed += static_cast<int>(uses.erase(std::abs(a)));
        if (removed == 0) break;
        std::vector<_FPOINT> ring;
        if (!layerServices->CollectArcVertices(chain, &ring) || ring.empty()) continue;
        w.pendingFlag = first ? 2 : 1;
        AddPolygonPoint(A.x, A.y, A.z, 1);
        w.pendingFlag = 1;
        AddPolygonPoint(ring[0].x, ring[0].y, ring[0].z, 1);
        for (size_t k = 1; k < ring.size(); ++k) AddPolygonPoint(ring[k].x, ring[k].y, ring[k].z, 1);
        first = false;
        if (CheckAbort()) return 0;
      }
      if (!first) {
        w.pendingFlag = 1;
        AddPolygonPoint(A.x, A.y, A.z, 1);
      }
      w.pendingFlag = 1;
      AddPolygonPoint(A.x, A.y, A.z, 1);
    }
    if ((selectionMarks & 1) && (p->Flag & 0x20001u) && QyOutcodePoint(w.centre, viewWindow) == 0) {
      POINT d{};
      if (MapToDevicePoint(w.centre, d)) pointLists[4].push_back(d);
    }
    if (fill && R != nullptr) {
      SetBkMode(dc, R->Mode != 0 ? TRANSPARENT : OPAQUE);
    } else {
      const PolBrush* white = FindSystemPolBrush(200);
      SetBkMode(dc, OPAQUE);
      SetBkColor(dc, white != nullptr ? white->Color & 0xFFFFFFu : 0xFFFFFFu);
    }
    const int savedFill = w.fill;
    w.fill = fill;
    if (holesCut && R != nullptr && R->Pattern == kPatternAurora) {
      std::vector<POINT> savedPoints(fillPoints.begin(), fillPoints.begin() + fillPointCount);
      std::vector<uint8_t> savedFlags(fillPointFlags.begin(), fillPointFlags.begin() + fillPointCount);
      const int savedCount = fillPointCount;
      fillPointCount = outlineCount;
      FlushPolygon();
      std::copy(savedPoints.begin(), savedPoints.end(), fillPoints.begin());
      std::copy(savedFlags.begin(), savedFlags.end(), fillPointFlags.begin());
      fillPointCount = savedCount;
    } else if (p->ChildCount == 0 || p->ChildCount >= settings.maxPolChildFill) {
      const int savedCut = w.cutHoles;
      w.cutHoles = 0;
      FlushPolygon();
      w.cutHoles = savedCut;
    } else {
      FlushPolygon();
    }
    w.fill = savedFill;
  }
  // Labels.
  if (!w.labelPass) return 1;
  ++w.labelCounter;
  if (!IsClassShown(layerDisp, w.table, polygon)) return 1;
  double anchorX = 0, anchorY = 0;
  int weight = 0;
  if (H) {
    anchorX = w.labelX, anchorY = w.labelY, weight = w.labelWeight;
  } else if (w.polAttrCPos && placedCentre) {
    _FPOINT d;
    MapToDevice(w.centre, d);
    anchorX = d.x, anchorY = d.y, weight = 1;
  }
  if (weight <= 0) return 1;
  if ((w.labelCounter & w.abortMask) == 1 && CheckAbort()) return 1;
  double area = 0, perimeter = 0;
  if (w.showArea) layerServices->GetPolygonArea(polygon, &area);
  if (w.showPerimeter) layerServices->GetPolygonPerimeter(polygon, &perimeter);
  if (CheckAbort()) return 1;
  const int f = GetLabelScaleFlags(w.table, w.labelMap, polygon, fieldCount, 1);
  if ((f & 0x33) && (f & 0x26) == 0) return 1;
  if (const int areaMode = PolygonAreaLabelMode(polygon); areaMode > 0) {
    if (DrawPolygonLabel(polygon, _FPOINT(anchorX, anchorY, 0), w.showRecordNumber, 0, 0, w.showArea ? &area : nullptr,
                         w.showPerimeter ? &perimeter : nullptr, w.table, w.fields.data(), w.labelMap, w.noGdiplus,
                         w.horizontal ? attrSeparator.c_str() : nullptr, w.font, w.sizeFix,
                         (p->Flag & kWhiteOut) ? 1 : 0, w.noRotation, w.renderParams, 1, 1, w.noPolTextAlign,
                         nullptr, nullptr, areaMode, 0) != 0)
      return 1;
  }
  if (w.groupLabels && w.polMultiAttr <= 1) {
    int preferred = 0;
    const int u = layerServices->FindLinkRecord(kOrvKindPolygon, polygon, &preferred);
    if (u > 0) {
      __UPOS rec;
      rec.record = polygon;
      rec.flag = static_cast<int32_t>(p->Flag);
      rec.preferred = preferred;
      rec.area = w.showArea ? area : 0;
      rec.perimeter = w.showPerimeter ? perimeter : 0;
      rec.x = anchorX, rec.y = anchorY, rec.z = 1;
      w.groups[u].push_back(rec);
      return 1;
    }
  }
  if (w.polMultiAttr >= 1) {
    const int pieces = DrawPolygonPieceLabels(polygon, _FPOINT(anchorX, anchorY, 0), w.showArea ? &area : nullptr,
                                              w.showPerimeter ? &perimeter : nullptr, (p->Flag & kWhiteOut) ? 1 : 0);
    if (pieces != 0) return 1;
  }
  const char16_t* separator = w.horizontal ? attrSeparator.c_str() : nullptr;
  DrawFeatureLabel(polygon, _FPOINT(anchorX, anchorY, 0), w.showRecordNumber, 0, 0, w.showArea ? &area : nullptr,
                   w.showPerimeter ? &perimeter : nullptr, w.table, w.fields.data(), w.labelMap, w.noGdiplus,
                   separator, w.font, w.sizeFix, (p->Flag & kWhiteOut) ? 1 : 0, w.noRotation, w.renderParams, 1, 1,
                   w.noPolTextAlign, nullptr, nullptr);
  return 1;
}

void OrvPaint::DrawPolygonCentreMarks(int side) {
  OrvLayer* layer = currentLayer;
  if (layer == nullptr || !layer->ContainsPolygons()) return;
  LayerDisp* disp = layer->GetDispFields(kOrvKindPolygon, side);
  if (disp == nullptr || !disp->LDShape[3]) return;
  if (CheckAbort()) return;
  layerDisp = layerDispAux != nullptr ? &layerDispAux->polygon : nullptr;
  const int r = static_cast<int>(sysEnv.centreMarkMetric / 2 / 25.4 * dpi + 0.5);
  const ArcPen* pen = systemPalette != nullptr ? systemPalette->FindArcPen(side == 1 ? 115 : 112, 1, nullptr) : nullptr;
  const PolBrush* white = FindSystemPolBrush(200);
  const COLORREF normal = pen != nullptr ? pen->Color & 0xFFFFFFu : 0;
  const COLORREF highlight = white != nullptr ? white->Color & 0xFFFFFFu : 0xFFFFFFu;
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  HBRUSH brush = nullptr;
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
      HBRUSH next = CreateSolidBrush(colour);
      SelectObject(dc, next);
      if (brush != nullptr) DeleteObject(brush);
      brush = next;
      current = colour;
    }
    POINT d{};
    MapToDevicePoint(c, d);
    Ellipse(dc, d.x - r, d.y - r, d.x + r + 1, d.y + r + 1);
  }
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  if (brush != nullptr) DeleteObject(brush);
  SelectObject(dc, oldPen);
}
