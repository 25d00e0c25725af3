// Table pictures: the records of an attribute table (the picture's own, or
// an open one named by the picture) as a grid of texts in the picture's
// rectangle, with an optional header row of field names, fill, lines
// between the cells and a frame. The font follows the map scale unless its
// size is fixed.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "core/orv_logfont_bytes.h"
#include "platform/plat_default_font.h"
#include "platform/plat_logfont.h"
#include "raster/orv_picture.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_picture_nested.h"

namespace {

// Values compared with a field's Align in DrawCellText; every other value leaves the text at the
// cell's left edge.
constexpr int kAlignCenter = 1, kAlignRight = 2;
constexpr int kCellTextLength = 1000;
// Text of this height or less is left out, while the fill, lines and frame are still drawn.
constexpr int kSmallestFontPixels = 3;
const std::u16string kEllipsis = u"...";

// The size starts at zero, so a failed measurement counts as width 0 and the text is taken to fit.
int Width(HDC dc, const std::u16string& text) {
  SIZE size{0, 0};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

// One line of text in the cell: aligned across, centred down, ended by an
// ellipsis where it does not fit.
void DrawCellText(HDC dc, std::u16string text, const RECT& cell, int align) {
  if (text.empty()) return;
  const int room = cell.right - cell.left;
  if (Width(dc, text) > room) {
    // Drops one character at a time from the end and measures again with the ellipsis attached.
    // When nothing fits, keep reaches 0 and the ellipsis alone is drawn.
    size_t keep = text.size();
    while (keep > 0 && Width(dc, text.substr(0, keep) + kEllipsis) > room) --keep;
    text = text.substr(0, keep) + kEllipsis;
  }
  // Measured again because the text may have been shortened; the alignment below needs the width
  // of what is really drawn.
  SIZE size{0, 0};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  int x = cell.left;
  if (align == kAlignCenter) x = (cell.left + cell.right - size.cx) / 2;
  else if (align == kAlignRight) x = cell.right - size.cx;
  TextOutW(dc, x, (cell.top + cell.bottom - size.cy) / 2, text.c_str(), static_cast<int>(text.size()));
}

// Millimetres to device pixels: 0.5 mm at 300 dpi gives 5.9, so 6. A thin line can round to 0,
// which CreatePen draws one pixel wide.
HPEN SolidPen(double widthMm, int dpi, COLORREF colour) {
  return CreatePen(PS_SOLID, static_cast<int>(std::lround(widthMm / 25.4 * dpi)), colour);
}

}  // namespace

void OrvPaint::DrawDatabasePicture(OrvPicture* picture) {
  if (IsAborted() || dc == nullptr || picture == nullptr) return;
  OrvDb* table = picture->Type == kOrvPictureDb ? picture->GetDb() : picture->GetLinkedDb();
  // A table without records draws nothing at all, not even its header row.
  if (table == nullptr || table->GetCount(0) < 1) return;
  paint_picture::NestedPlacement place;
  // Once this has succeeded, every way out of the method has to pass through RestoreNestedDevice
  // with the same placement.
  if (!paint_picture::PlaceNestedPicture(*this, *picture, &place)) return;
  if (!place.visible) {
    paint_picture::RestoreNestedDevice(*this, place);
    return;
  }
  // An upright placement cuts the box edges towards zero, the others round to nearest: 10.7
  // becomes 10 or 11.
  const bool truncate = place.mode == paint_picture::kKeptUpright;
  auto whole = [truncate](double v) { return static_cast<int>(truncate ? std::trunc(v) : std::lround(v)); };
  const int left = whole(place.device.x1), top = whole(place.device.y1);
  const int right = whole(place.device.x2), bottom = whole(place.device.y2);

  if (picture->Fill) {
    HBRUSH fill = CreateSolidBrush(picture->FillColor & 0xFFFFFF);
    HGDIOBJ oldBrush = SelectObject(dc, fill);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    // With a null pen Rectangle comes out one pixel smaller on the right and bottom; the added 1
    // makes the fill cover the same pixels as the frame drawn later.
    Rectangle(dc, left, top, right + 1, bottom + 1);
    SelectObject(dc, oldPen);
    // A brush cannot be deleted while it is selected, so a stock brush takes its place first.
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    (void)oldBrush;
    DeleteObject(fill);
  }

  // The font at the device's resolution, following the map scale unless its
  // size is fixed; t is also the cells' inner margin.
  LOGFONTW font{};
  OrvLoadLogFont(picture->LogFont, &font);
  if (font.lfHeight == 0 && font.lfFaceName[0] == 0) plat::GetDefaultGuiFont(&font);
  // Stored heights count at 96 dpi: 12 at 300 dpi gives 37.5 + 0.5, so -38. The negative sign asks
  // for character height rather than cell height, and the zero width below keeps the font's own
  // proportions.
  font.lfHeight = -static_cast<int32_t>(std::abs(font.lfHeight) * dpi / 96.0 + 0.5);
  font.lfWidth = 0;
  double t = 1;
  if (!picture->SizeFix && scaleDenominator > 0) {
    CoordInfo own;
    own.SetBlock(picture->GetBlock());
    own.Recompute();
    // Ratio of the picture's own scale to the scale being drawn: a picture made for 1:10000 shown
    // at 1:5000 gives 2, so the font and the cell margin double.
    t = own.GetScaleDenominator() / scaleDenominator;
    font.lfHeight = static_cast<int32_t>(std::lround(font.lfHeight * t));
  }

  // With a selection that holds no records the header can still make one row, so the grid then
  // shows field names only.
  const int records = picture->SelectedRec ? table->CountValidSelected() : table->GetCount(0);
  const int header = picture->FieldName ? 1 : 0;
  const int rows = records + header;
  std::vector<int> shown;
  double sizeSum = 0;
  for (int f = 0; f < table->GetFieldCount(); ++f) {
    const OrvDbField* field = table->GetField(f);
    // Hidden fields take no column, and their size stays out of the sum that shares out the width.
    if (field == nullptr || field->Hide[0] != 0) continue;
    shown.push_back(f);
    sizeSum += field->FieldSize;
  }
  // Both values are divisors below, so an empty grid has to leave here, after restoring the
  // device.
  if (sizeSum < 1 || rows < 1) {
    paint_picture::RestoreNestedDevice(*this, place);
    return;
  }
  const double deviceWidth = place.device.x2 - place.device.x1;
  const double span = bottom - top;
  // Edge k lies below row k, counted from 1, and edge 0 is the top. From 100 to 200 with 4 rows,
  // edge 1 is 125. Unrounded edges keep rounding errors from adding up.
  auto rowEdge = [&](int k) { return top + span * k / rows; };
  std::vector<double> columnLeft;
  double x = place.device.x1;
  // Widths are shared in proportion to field size: sizes 10, 20 and 30 over 600 pixels give 100,
  // 200 and 300. Entry c belongs to shown[c], not to field number c.
  for (int f : shown) {
    columnLeft.push_back(x);
    x += deviceWidth * table->GetField(f)->FieldSize / sizeSum;
  }
  // The closing edge lets the last column find its right side at c + 1 like the others.
  columnLeft.push_back(x);

  if (std::abs(font.lfHeight) > kSmallestFontPixels) {
    HFONT made = CreateFontIndirectW(&font);
    HGDIOBJ oldFont = SelectObject(dc, made);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, picture->TextColor & 0xFFFFFF);
    const UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_TOP);
    std::vector<char16_t> buffer(kCellTextLength + 1);
    // An abort is noticed between rows; the loop then ends normally, so the font is still put back
    // and deleted.
    for (int k = 1; k <= rows && !IsAborted(); ++k) {
      int32_t record = 0;
      const bool isHeader = header && k == 1;
      if (!isHeader) {
        // Table records count from 1, selected ones from 0. With a header, row 2 is record 1, or
        // selected entry 0.
        const int b = k - header;
        if (picture->SelectedRec) {
          // A selected record that cannot be had leaves its row blank; later rows keep their
          // places because positions depend on k alone.
          if (!table->GetSelectedRecord(b - 1, &record)) continue;
        } else {
          record = b;
        }
      }
      for (size_t c = 0; c < shown.size(); ++c) {
        const OrvDbField* field = table->GetField(shown[c]);
        RECT cell;
        cell.left = static_cast<int>(std::lround(columnLeft[c] + t));
        cell.top = static_cast<int>(std::lround(rowEdge(k - 1) + t));
        cell.right = static_cast<int>(std::lround(columnLeft[c + 1] - t)) - 1;
        cell.bottom = static_cast<int>(std::lround(rowEdge(k) - t)) - 1;
        std::u16string text;
        if (isHeader) {
          const char16_t* name = table->GetFieldName(shown[c]);
          if (name != nullptr) text = name;
        } else {
          // The buffer is shared by all cells, so it is emptied first to keep the previous cell's
          // text from showing again.
          buffer[0] = 0;
          table->GetCellDisplayText(shown[c], record, buffer.data(), kCellTextLength, 1);
          text = buffer.data();
        }
        DrawCellText(dc, text, cell, field->Align);
      }
    }
    SetTextAlign(dc, oldAlign);
    SelectObject(dc, oldFont);
    DeleteObject(made);
  }

  if (picture->Line) {
    HPEN pen = SolidPen(picture->LineWidth, dpi, picture->LineColor & 0xFFFFFF);
    HGDIOBJ old = SelectObject(dc, pen);
    // Only the inner edges are drawn; the outer ones belong to the frame, which has its own
    // switch, width and colour.
    for (int k = 1; k < rows; ++k) {
      const int y = static_cast<int>(std::trunc(rowEdge(k) + 0.5));
      ::MoveToEx(dc, left, y, nullptr);
      ::LineTo(dc, right, y);
    }
    for (size_t c = 1; c < shown.size(); ++c) {
      const int at = static_cast<int>(std::lround(columnLeft[c]));
      ::MoveToEx(dc, at, top, nullptr);
      ::LineTo(dc, at, bottom);
    }
    SelectObject(dc, GetStockObject(BLACK_PEN));
    (void)old;
    DeleteObject(pen);
  }
  if (picture->Frame) {
    HPEN pen = SolidPen(picture->FrameWidth, dpi, picture->FrameColor & 0xFFFFFF);
    SelectObject(dc, pen);
    // The null brush keeps Rectangle from painting over the cells just drawn.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, left, top, right, bottom);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
  }
  paint_picture::RestoreNestedDevice(*this, place);
}
