// OrvPaint's feature symbology helpers: class codes from attribute tables,
// point patterns and brushes of a feature's code, the system palette's pens
// and brushes, the class-colour override, and the walk of the polygon tree by
// nesting depth.
#include <cmath>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_cell_ref.h"
#include "attrdb/orv_db_field.h"
#include "foundation/qy_char16.h"
#include "foundation/qy_tidy_round.h"
#include "layers/orv_layer.h"
#include "render/paint/orv_paint.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/render_params.h"

namespace {

// Turns attribute values into symbols and colours for the painter. GetFeatureClassCode reads a
// feature's integer code from its table cell; the lookups for patterns and brushes collect the
// matches for that code and let ChooseInScale pick one. Arc pens and system brushes are found in
// the system palette by a code the caller supplies. The polygon walk stands apart: it recurses
// through children and paints one nesting level per run, the level held in fillWork.passNumber.
constexpr int kMaxCollected = 100;

int RoundCode(double v, int floorMode) {
  if (floorMode == 1) return static_cast<int>(std::floor(QyFloorTidy(v)));
  return QyRoundToLong(v);
}

// A lone match is returned without a scale test, and when none of several is in range the first is
// still returned, so a non-null result does not prove the symbol is in scale.
template <class Record>
Record* ChooseInScale(const OrvPaint& paint, Record** found, int count) {
  if (count <= 0) return nullptr;
  if (count == 1) return found[0];
  for (int i = 0; i < count; ++i) {
    if (paint.IsInScaleRange(found[i]->ScaleDispControl)) return found[i];
  }
  return found[0];
}

}  // namespace

COLORREF ContrastColor(COLORREF c) {
  // Each channel moves by 126 and wraps, so 200 becomes 70 and 0 becomes 126, with no carry into
  // the next channel.
  const int r = (GetRValue(c) + 126) % 256, g = (GetGValue(c) + 126) % 256, b = (GetBValue(c) + 126) % 256;
  return static_cast<COLORREF>(r | (g << 8) | (b << 16));
}

// Returns 1 with the code set, or 0 with it untouched for bad arguments or a null cell. Linked
// fields use the stored integer without rounding; others are converted by cell type.
int OrvPaint::GetFeatureClassCode(OrvDb* table, int field, int record, int* code) {
  if (table == nullptr || field < 0 || code == nullptr) return 0;
  OrvDbCellRef ref;
  if (!table->LocateCell(field, record, &ref, 1) || ref.value == nullptr || ref.isNull) return 0;
  // The stored integer is read from the cell located above: locating it
  // again the same way finds the same cell, and this runs for every feature.
  if (table->GetFieldLinkStatus(field) != 0) {
    *code = OrvDb::CellIntOf(ref);
    return 1;
  }
  // The rounding option and the raw type are read only where a code needs
  // them: this runs for every feature drawn.
  auto floorMode = [&] { return table->GetParamInt(u"RenderKeyFloor", 0); };
  const int normalised = table->GetCellType(field, 1, 1);
  switch (normalised) {
    case 0: {
      const std::u16string text = table->CellText(field, record);
      if (table->GetCellType(field, 0, 1) == 9) {
        *code = RoundCode(qy_text::ToDouble(text.c_str()), floorMode());
      } else {
        *code = qy_text::ToInt(text.c_str());
      }
      return 1;
    }
    case 4:
      *code = RoundCode(table->GetCellDouble(field, record, 1), floorMode());
      return 1;
    case 5:
      *code = *static_cast<const uint8_t*>(ref.value);
      return 1;
    default:
      *code = OrvDb::CellIntOf(ref);
      return 1;
  }
}

PntPat* OrvPaint::FindPntPatForFeature(OrvDb* table, int field, int record, RenderParams* params) {
  int code = 0;
  if (params == nullptr || !GetFeatureClassCode(table, field, record, &code)) return nullptr;
  PntPat* found[kMaxCollected];
  const int n = params->CollectPntPats(code, found, kMaxCollected, nullptr);
  return ChooseInScale(*this, found, n);
}

PolBrush* OrvPaint::FindPolBrushForFeature(OrvDb* table, int field, int record, RenderParams* params) {
  int code = 0;
  if (params == nullptr || !GetFeatureClassCode(table, field, record, &code)) return nullptr;
  PolBrush* found[kMaxCollected];
  const int n = params->CollectPolBrushes(code, found, kMaxCollected, nullptr);
  return ChooseInScale(*this, found, n);
}

// Leaves a pen selected in dc either way. A non-null result belongs to the caller, who must select
// another pen before deleting it; null means the stock black pen, which needs no deletion.
HPEN OrvPaint::SelectArcPen(int code) {
  ArcPen* pen = systemPalette != nullptr ? systemPalette->FindArcPen(code, 1, &scaleDenominator) : nullptr;
  if (pen != nullptr) {
    HPEN gdiPen = CreateArcPen(pen, dpi);
    if (gdiPen != nullptr) {
      SelectObject(dc, gdiPen);
      return gdiPen;
    }
  }
  SelectObject(dc, GetStockObject(BLACK_PEN));
  return nullptr;
}

PolBrush* OrvPaint::FindSystemPolBrush(int code) {
  return systemPalette != nullptr ? systemPalette->FindPolBrush(code, 1, &scaleDenominator) : nullptr;
}

uint32_t OrvPaint::GetClassColor(int code, uint32_t color) {
  // Bits 20 to 27 of the code give the group: 0x00200005 gives 2 and takes symColor1000, even over
  // symColor, unless it is -1.
  const int group = (static_cast<uint32_t>(code) >> 20) & 0xFF;
  const int64_t sym = settings.symColor;
  const bool special = color == 0 || color == 0xFFFFFFFFu || color == 0xFFFFFFFEu;
  // An ordinary colour passes through unchanged unless the top byte of symColor is 0x80, which
  // forces the override.
  if (!special && !(sym != -1 && ((static_cast<uint32_t>(sym) >> 24) & 0xFF) == 0x80)) return color;
  if (sym != -1) color = static_cast<uint32_t>(sym) & 0xFFFFFFu;
  const int64_t byGroup[4] = {-1, settings.symColor500, settings.symColor1000, settings.symColor2500};
  if (group >= 1 && group <= 3 && byGroup[group] != -1) color = static_cast<uint32_t>(byGroup[group]);
  return color;
}

// With passNumber 2 and a start depth of 0, levels 0 and 1 are only walked, level 2 is drawn, and
// the descent ends there. Polygon 0 is exempt from the validity test.
void OrvPaint::DrawPolygonsAtDepth(int polygon, int depth) {
  if (currentLayer == nullptr) return;
  const OrvPolygonRecord* record = currentLayer->GetPolygon(polygon, 1);
  if (polygon > 0 && (record == nullptr || record->Valid != 1)) return;
  if (depth == fillWork.passNumber) DrawPolygon(depth, polygon, fillWork.passNumber, fillWork.special);
  if (aborted || depth >= fillWork.passNumber || CheckAbort()) return;
  if (record == nullptr) return;
  const int n = currentLayer->GetCount(kOrvKindPolygon, 1);
  for (int i = record->ChildCount - 1; i >= 0; --i) {
    if (aborted) return;
    if ((i & 63) == 1 && CheckAbort()) return;
    const int child = record->PCH != nullptr ? record->PCH[i] : 0;
    // Child numbers are one-based; a null child list reads as 0 and is skipped here too.
    if (child <= 0 || child > n) continue;
    DrawPolygonsAtDepth(child, depth + 1);
  }
}
