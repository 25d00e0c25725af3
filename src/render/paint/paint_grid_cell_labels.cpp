// Stage 523 (1523 for the current layer): a layer that lays its grid cells
// over its extent writes each cell's label text (its column:row and the
// displayed fields, as the layer builds it) centred on the cell, when the
// side record's grid-cell label switch is on and the visible cells fit the
// device at "HMeshTextPX" by "HMeshTextPY" pixels each. Selected cells get a
// purple ring; the mark switch adds a purple dot.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "layers/layer_disp.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_project.h"
#include "render/paint/paint_services.h"
#include "render/paint/paint_stage_codes.h"
#include "platform/plat_draw_text.h"

namespace {

// Both the mark's brush and the ring's pen are made in this colour, so the ring and the dot match.
constexpr COLORREF kCellLabelPurple = RGB(128, 0, 128);
// Upper limit on the fields of one label. The closing -1 comes on top of it, so the list passed on
// holds at most 101 entries.
constexpr int kCellLabelMostFields = 100;

}  // namespace

// Tests come first and drawing objects are made last: the early returns happen before any font,
// brush or pen exists, so those paths have nothing to restore or delete. After that point the loop
// is left with break, so that the clean-up at the end runs.
void OrvPaint::DrawGridCellLabels(const uint8_t* record, int side, int code) {
  OrvLayer* layer = currentLayer;
  if (CheckAbort() || record == nullptr || record[kSwGridCellLabels] == 0 || layer == nullptr || dc == nullptr) return;
  const int count = layer->GetCount(kOrvKindGridCell, 1);
  const int columns = layer->m_gridColumns, rows = layer->m_gridRows;
  if (count <= 0 || columns <= 0 || rows <= 0) return;
  // Mode 1 limits the labels to selected cells on either side, mode 2 does so on side 0 alone.
  const bool selectedOnly = selectedOnlyMode == 1 || (selectedOnlyMode == 2 && side == 0);
  const LayerDisp* disp = layer->GetDispFields(kOrvKindGridCell, side == 0 ? 0 : 1);
  if (disp == nullptr || code != paint_stage::kGridCellLabels) return;
  // The range test has to run with scaleControl at 1. The member is shared state, so its value is
  // put back before the result is looked at, which covers the early return too.
  const int scaleControl = this->scaleControl;
  this->scaleControl = 1;
  const bool inRange = IsInScaleRange(disp->LDScale) != 0;
  this->scaleControl = scaleControl;
  if (!inRange) return;
  QyDRect m;
  // The negated comparisons also turn away NaN. From here on the extent has a positive width and
  // height, so the divisions by them below are sound.
  if (!layer->GetExtentRect(&m) || !(m.x2 > m.x1) || !(m.y2 > m.y1)) return;
  const QyDRect& v = viewWindow;
  const double visibleWidth = std::min(v.x2, m.x2) - std::max(v.x1, m.x1);
  const double visibleHeight = std::min(v.y2, m.y2) - std::max(v.y1, m.y1);
  if (!(visibleWidth > 0) || !(visibleHeight > 0)) return;
  // The density limit from the visible share of the grid.
  const double deviceWidth = clientRect.x2 - clientRect.x1, deviceHeight = clientRect.y2 - clientRect.y1;
  // Cells are counted in proportion to the part of the extent in view, without walking them: 200
  // columns with a quarter of the width visible count as 50. The cast drops fractions.
  const auto visibleColumns = static_cast<int64_t>(columns * (visibleWidth / (m.x2 - m.x1)));
  const auto visibleRows = static_cast<int64_t>(rows * (visibleHeight / (m.y2 - m.y1)));
  if (visibleColumns <= 0 || visibleRows <= 0) return;
  // With a device width of 1000 and hMeshTextPX at 40 the limit is 25, and 25 columns still pass.
  // A row count equal to its own limit is already too many.
  if (visibleColumns > deviceWidth / settings.hMeshTextPX || visibleRows >= deviceHeight / settings.hMeshTextPY) return;
  std::vector<int> fields;
  if (layerServices != nullptr) {
    LabelFieldMap map;
    MapLabelFields(layer, kOrvKindGridCell, side, &map, &fields);
  }
  // The cut must come before the -1 is appended, or it could remove the terminator.
  if (fields.size() > kCellLabelMostFields) fields.resize(kCellLabelMostFields);
  const int withCellNumber = disp->LDAttrib[7] != 0 ? 1 : 0;
  const bool withMark = disp->LDShape[0] != 0;
  if (!withCellNumber && fields.empty() && !withMark) return;
  // The list goes to BuildGridCellTip as a bare pointer without a count, so -1 closes it.
  fields.push_back(-1);

  HFONT font = CreateFontIndirectW(disp->Font.get());
  HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
  HBRUSH brush = CreateSolidBrush(kCellLabelPurple);
  HPEN pen = CreatePen(PS_SOLID, 1, kCellLabelPurple);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  // Purple brush with no pen is the resting state of the loop. The ring changes both and must
  // return to this state, or the next dot would be drawn hollow.
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  SetTextColor(dc, disp->FontColor & 0xFFFFFFu);
  SetBkMode(dc, TRANSPARENT);

  const double cw = (m.x2 - m.x1) / columns, ch = (m.y2 - m.y1) / rows;
  // Turns a distance from the extent's edge into a cell index held within the grid: 250 units in
  // with cells of 100 gives index 2, and a view starting before the extent gives 0. The upper
  // indices need no clamp at 0, because the overlap test above ensures that the view ends past the
  // extent's first edge.
  const auto first = [](double from, double size, int last) {
    return std::clamp<double>(std::floor(from / size), 0, last);
  };
  const int c1 = static_cast<int>(first(v.x1 - m.x1, cw, columns - 1));
  const int c2 = static_cast<int>(std::min<double>(std::floor((v.x2 - m.x1) / cw), columns - 1));
  const int r1 = static_cast<int>(first(v.y1 - m.y1, ch, rows - 1));
  const int r2 = static_cast<int>(std::min<double>(std::floor((v.y2 - m.y1) / ch), rows - 1));
  OrvDb* table = layer->GetKindDb(kOrvKindGridCell);
  const char16_t* separator = disp->Horzontal ? attrSeparator.c_str() : nullptr;
  for (int n = 1; n <= count; ++n) {
    // The abort test runs once in 256 cells to keep it cheap.
    if ((n & 255) == 0 && CheckAbort()) break;
    const OrvGridCellRecord* cell = layer->GetGridCell(n, 0);
    // Column and Row count from 0, while the cell number n counts from 1. Cells out of view are
    // dropped here, before the selection lookup and the text building.
    if (cell == nullptr || cell->Column < c1 || cell->Column > c2 || cell->Row < r1 || cell->Row > r2) continue;
    const bool selected = table != nullptr && table->IsRecordSelected(n);
    if (selectedOnly && !selected) continue;
    const _FPOINT centre(m.x1 + (cell->Column + 0.5) * cw, m.y1 + (cell->Row + 0.5) * ch, 0);
    std::u16string text;
    // A cell for which no text is built gets no ring and no mark either.
    if (!layer->BuildGridCellTip(n, &centre, withCellNumber, 0, fields.data(), nullptr, separator, &text)) continue;
    POINT d{};
    if (!MapToDevicePoint(centre, d)) continue;
    // When unselected cells are left out there is nothing to tell apart, so the ring is drawn just
    // in the mixed case.
    if (!selectedOnly && selected) {
      SelectObject(dc, pen);
      SelectObject(dc, GetStockObject(NULL_BRUSH));
      // GDI leaves out the right and bottom edge of the box, so -5 and +6 put the ring evenly
      // around the point.
      Ellipse(dc, d.x - 5, d.y - 5, d.x + 6, d.y + 6);
      SelectObject(dc, brush);
      SelectObject(dc, GetStockObject(NULL_PEN));
    }
    if (withMark) Ellipse(dc, d.x - 2, d.y - 2, d.x + 3, d.y + 3);
    RECT box{0, 0, 0, 0};
    // DT_CALCRECT draws nothing and grows the box to the size of the text in the current font.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_CALCRECT);
    const int w = box.right - box.left, h = box.bottom - box.top;
    // The far edges are built from the near ones plus the full size, so an odd width loses no
    // pixel: 25 wide runs from d.x - 12 to d.x + 13.
    RECT at{d.x - w / 2, d.y - h / 2, d.x - w / 2 + w, d.y - h / 2 + h};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &at, DT_LEFT);
  }

  // The old objects go back first, since a pen, brush or font must not be deleted while it is
  // selected in the device context.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
  if (font != nullptr) {
    SelectObject(dc, oldFont);
    DeleteObject(font);
  }
}
