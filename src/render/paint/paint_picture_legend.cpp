// Legend pictures: the entries of a symbology drawn as the grid its palette
// window lays out (a symbol sample, a caption and a class-code range per
// entry), with an optional title row and grid lines, in the picture's box.
// A palette picture shows its own symbology; a palette-slave picture
// follows one of an open project and can add use counts, brush areas and a
// total row. Legends stay upright on a rotated map and are not culled there.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/qy_array.h"
#include "foundation/qy_ui_language.h"
#include "platform/plat_logfont.h"
#include "raster/orv_picture.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_picture_geometry.h"
#include "render/paint/paint_picture_legend.h"
#include "render/paint/paint_project.h"
#include "render/symbology/render_params.h"

namespace {

// Legend options of a palette-slave picture.
constexpr int kUsageLayout = 1;
// These are bits that can be combined. This one adds the area to polygon brush captions and to the
// total row.
constexpr int kAreaAfterCaption = 4;
// Makes SetUp reserve one more row of height; DrawTotalRow fills it only when something was
// counted.
constexpr int kTotalRow = 8;
// The view's margin within which cells are drawn.
constexpr double kCullMargin = 1.5;

// Compared with the sub-column number that GetPaletteCell reports for a cell; whatever is neither
// caption nor range is drawn as a sample.
enum SubColumnKind { kSampleColumn = 0, kCaptionColumn = 1, kRangeColumn = 2 };

// Widens byte by byte, which is right only for ASCII such as the formatted numbers here.
std::u16string Ascii(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

std::u16string UseCountText(int count) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, " (%d)", count);
  return Ascii(buffer);
}

// " %7d", or " %7d - %7d"; the default entry by its name.
std::u16string RangeText(int32_t range0, int32_t range1) {
  if (range0 == kRangeAllLow && range1 == kRangeAllHigh) return QyIsJapaneseUi() ? u"デフォルト" : u"Default";
  char buffer[48];
  // Equal ends print once: 5 and 5 give a single 5 padded to seven places, 5 and 9 give both with
  // a dash.
  if (range0 == range1) std::snprintf(buffer, sizeof buffer, " %7d", range0);
  else std::snprintf(buffer, sizeof buffer, " %7d - %7d", range0, range1);
  return Ascii(buffer);
}

// The caption and range of any entry record: every kind begins alike.
struct EntryHead {
  // Points into the entry's record and is not a copy, so the head must not outlive the record.
  const char16_t* caption;
  int32_t range0, range1;
};

// The record arrives untyped, so the kind must be the one reported for the same position. Kinds
// other than arc pen and polygon brush are read as point patterns, as DrawSample does too.
EntryHead HeadOf(PaletteId kind, void* record) {
  switch (kind) {
    case kPaletteArcPen: {
      const auto* r = static_cast<const ArcPen*>(record);
      return {r->Caption, r->Range0, r->Range1};
    }
    case kPalettePolBrush: {
      const auto* r = static_cast<const PolBrush*>(record);
      return {r->Caption, r->Range0, r->Range1};
    }
    default: {
      const auto* r = static_cast<const PntPat*>(record);
      return {r->Caption, r->Range0, r->Range1};
    }
  }
}

// Draws one legend once. SetUp measures the layout in palette-window units, PlaceBox fixes the
// device box, and RowEdge and ColumnEdge turn units into pixels for everything after that. The
// totals build up while cells are drawn, so an object is not meant for a second Draw.
class LegendDrawer {
 public:
  // A picture showing its own palette gets options 0, so every option test fails for it without
  // asking about slave again.
  LegendDrawer(OrvPaint& paint, OrvPicture& picture, RenderParams& params, bool slave)
      : paint(paint), picture(picture), params(params), slave(slave),
        options(slave ? picture.SlaveLayoutFlags : 0) {}

  void Draw() {
    // SetUp comes first because it prepares the device font, the window settings and the units
    // used below.
    if (!SetUp()) return;
    HFONT font = CreateFontIndirectW(&deviceFont);
    HGDIOBJ oldFont = SelectObject(paint.dc, font);
    // Measured with the legend font selected, since the average character width goes into both
    // insets.
    TEXTMETRICW metrics{};
    GetTextMetricsW(paint.dc, &metrics);
    SetTextColor(paint.dc, window.FontColor);
    // Must precede the title and the cells: RowEdge and ColumnEdge count from the box corner set
    // here.
    PlaceBox();
    PatBlt(paint.dc, left, top, right - left, bottom - top, WHITENESS);
    if (titleUnits > 0)
      DrawFittedText(paint.dc, title.c_str(), left + 8, top, right - 8, RowEdge(titleUnits), window.StretchText,
                     deviceFont, 1);
    samples.paint = &paint;
    samples.dc = paint.dc;
    samples.dpi = paint.dpi;
    // Two line widths plus one average character keep text off the grid lines: at 96 dpi, 0.25 mm
    // and 7 pixels give 8.89, cut to 8.
    samples.textInset = static_cast<int>(paint.dpi * window.FrameWidth / 25.4 * 2 + metrics.tmAveCharWidth);
    samples.sampleInset = static_cast<int>(paint.dpi * window.PolFrameWidth / 25.4 * 2 + metrics.tmAveCharWidth / 2.0);
    samples.level = picture.Level;
    samples.polFrame = window.PolFrame;
    samples.frameWidthMm = window.FrameWidth;
    SetCulling();
    // The two kinds draw their cells in different orders: a slave legend by columns from the
    // right, the other by rows from the left. Where cells overlap, the later one lies on top.
    if (slave) {
      for (int c = grid.columns - 1; c >= 0; --c)
        for (int k = 0; k < grid.rows; ++k) DrawCell(c, k);
    } else {
      for (int k = 0; k < grid.rows; ++k)
        for (int c = 0; c < grid.columns; ++c) DrawCell(c, k);
    }
    // The count is known only after the cell loops, so this test and the total row have to follow
    // them.
    const bool totalsDrawn = slave && (options & kTotalRow) && totalCount > 0;
    if (totalsDrawn) DrawTotalRow();
    // Lines come last so that no sample or text covers them.
    if (window.Frame) DrawGridLines(totalsDrawn);
    SelectObject(paint.dc, oldFont);
    DeleteObject(font);
  }

 private:
  bool SetUp() {
    _FPOINT device[4];
    if (!paint_picture::DeviceCornersOf(paint, picture, device)) return false;
    corner0 = device[0];
    // Side lengths are taken between corners, so they hold on a turned map: a side from (0,0) to
    // (30,40) is 50 long.
    deviceWidth = std::hypot(device[3].x - device[0].x, device[3].y - device[0].y);
    deviceHeight = std::hypot(device[1].x - device[0].x, device[1].y - device[0].y);
    QyArray<int> kept;
    // Widths are read before and after the layout. The earlier ones are kept and written back if
    // they cover at least as many columns; otherwise the laid-out ones are used.
    params.GetColumnWidths(&kept);
    if (!params.LayoutPaletteWindow(&grid.visible, &grid.columns, &grid.entries, &grid.rows, &grid.heights, options))
      return false;
    // A slave legend without entries draws nothing, while a picture's own palette goes on to the
    // size checks below.
    if (slave && grid.entries < 1) return false;
    QyArray<int> laidOut;
    params.GetColumnWidths(&laidOut);
    if (kept.GetSize() >= laidOut.GetSize()) {
      params.SetColumnWidths(kept);
      widths.Copy(kept);
    } else {
      widths.Copy(laidOut);
    }
    params.GetPaletteWindow(&window);
    // The width list and the column count may differ in length, so only columns present in both
    // are summed.
    const int n = std::min(grid.columns, static_cast<int>(widths.GetSize()));
    for (int c = 0; c < n; ++c) totalWidthUnits += widths[c];
    for (int k = 0; k < grid.heights.GetSize(); ++k) totalHeightUnits += grid.heights[k];
    // Both sums become divisors for the units, so an empty layout ends here.
    if (totalWidthUnits < 1 || totalHeightUnits < 1) return false;
    fontUnits = std::abs(window.Font->lfHeight);
    // The total row is as tall as the last entry row. It is reserved before anything is counted,
    // so it takes space even if it later stays undrawn.
    if (slave && (options & kTotalRow) && grid.heights.GetSize() > 0)
      totalHeightUnits += grid.heights[grid.heights.GetSize() - 1];
    title = params.GetTitle();
    if (window.FrameTitle && !title.empty()) {
      // The title row is two font heights tall and is part of the total, so a title makes the
      // other rows smaller within the same box.
      titleUnits = 2 * fontUnits;
      totalHeightUnits += titleUnits;
    }
    // Pixels per layout unit, separately for each direction: 400 pixels over 200 units give 2. The
    // grid is stretched to fill the picture's box.
    perUnitX = deviceWidth / totalWidthUnits;
    perUnitY = deviceHeight / totalHeightUnits;
    deviceFont = window.Font;
    // From 96 dpi to the device: 12 at 192 dpi gives -24. The size follows the resolution, not the
    // box; DrawFittedText receives this font to shrink where stretching is on.
    deviceFont.lfHeight = -static_cast<int32_t>(std::abs(window.Font->lfHeight) * paint.dpi / 96.0 + 0.5);
    deviceFont.lfWidth = 0;
    return true;
  }

  void PlaceBox() {
    boxLeft = corner0.x;
    // Corner 0 is the lower left and device y grows downwards, so the top lies one height above
    // it. The box is upright whatever the picture's angle.
    boxTop = corner0.y - deviceHeight;
    if (slave) {
      // Rounded inwards, so the slave box never passes its exact edges: 10.3 to 50.7 becomes 11 to
      // 50.
      left = static_cast<int>(std::ceil(boxLeft)), top = static_cast<int>(std::ceil(boxTop));
      right = static_cast<int>(std::floor(boxLeft + deviceWidth));
      bottom = static_cast<int>(std::floor(boxTop + deviceHeight));
    } else {
      left = static_cast<int>(std::lround(boxLeft)), top = static_cast<int>(std::lround(boxTop));
      right = static_cast<int>(std::lround(boxLeft + deviceWidth));
      bottom = static_cast<int>(boxTop + deviceHeight);
    }
  }

  void SetCulling() {
    // DrawCell skips the culling test when the two angles do not cancel out.
    rotated = paint.viewArea.angle + paint.rotation != 0;
    cull = paint.clientRect;
    // Grows the client rectangle about its centre: 0 to 800 has centre 400 and half width 600,
    // giving -200 to 1000.
    const double cx = (cull.x1 + cull.x2) / 2, cy = (cull.y1 + cull.y2) / 2;
    const double hw = std::fabs(cull.x2 - cull.x1) / 2 * kCullMargin, hh = std::fabs(cull.y2 - cull.y1) / 2 * kCullMargin;
    cull = QyDRect(cx - hw, cy - hh, cx + hw, cy + hh);
  }

  // Device y of a distance in units below the box top, and x of one right
  // of the box left.
  int RowEdge(double units) const { return static_cast<int>(std::lround(units * perUnitY + boxTop)); }
  int ColumnEdge(double units) const { return static_cast<int>(std::lround(units * perUnitX + boxLeft)); }
  // Starts below the title. With a title of 24 and rows of 20 and 30, row 1 begins at 44, and
  // passing the row count gives the bottom of the last row, 74, where the total row starts.
  double UnitsAboveRow(int k) const {
    double units = titleUnits;
    for (int i = 0; i < k && i < grid.heights.GetSize(); ++i) units += grid.heights[i];
    return units;
  }
  double UnitsLeftOf(int c) const {
    double units = 0;
    for (int i = 0; i < c && i < widths.GetSize(); ++i) units += widths[i];
    return units;
  }
  // Neighbouring cells compute their common edge from the same sum of units, so rounding leaves
  // neither gap nor overlap between them.
  RECT CellRect(int c, int k) const {
    RECT r;
    r.top = RowEdge(UnitsAboveRow(k));
    r.bottom = RowEdge(UnitsAboveRow(k + 1));
    r.left = ColumnEdge(UnitsLeftOf(c));
    // A column without a stored width gets an empty cell instead of reading past the list.
    r.right = c < widths.GetSize() ? ColumnEdge(UnitsLeftOf(c + 1)) : r.left;
    return r;
  }

  void DrawCell(int c, int k) {
    if (paint.IsAborted()) return;
    const RECT cell = CellRect(c, k);
    if (!rotated) {
      // Cells that only touch the enlarged rectangle are still drawn.
      if (cell.bottom < cull.y1 || cell.top > cull.y2) return;
      if (cell.right < cull.x1 || cell.left > cull.x2) return;
    }
    int position = 0, sub = 0;
    // Turns the grid place into an entry position and a sub-column; a place without an entry stays
    // blank.
    if (!params.GetPaletteCell(c, k, grid.visible, grid.columns, grid.rows, &position, &sub)) return;
    void* record = params.GetPaletteEntryRecord(position);
    if (record == nullptr) return;
    const PaletteId kind = params.GetPaletteIdKind(position);
    // Position counts through the whole palette, index only within the entry's kind. The usage
    // lookup in CaptionText needs the latter.
    const int index = static_cast<int>(GetPaletteIdIndex(params.GetPaletteIdAt(position)));
    const EntryHead head = HeadOf(kind, record);
    if (sub == kCaptionColumn) {
      DrawText(CaptionText(kind, index, head), cell);
    } else if (sub == kRangeColumn) {
      DrawText(RangeText(head.range0, head.range1), cell);
    } else {
      DrawSample(kind, record, cell);
    }
  }

  void DrawText(const std::u16string& text, const RECT& cell) {
    DrawFittedText(paint.dc, text.c_str(), cell.left + samples.textInset, cell.top, cell.right - samples.textInset,
                   cell.bottom, window.StretchText, deviceFont, 0);
  }

  // The caption, with the use count and the brush's area as the options
  // ask; both are added to the totals.
  std::u16string CaptionText(PaletteId kind, int index, const EntryHead& head) {
    std::u16string text = head.caption;
    // Without a count or area option nothing is looked up, and the totals stay at zero.
    if (!slave || !(options & (kUsageLayout | kAreaAfterCaption))) return text;
    const SymbolUsage* usage = nullptr;
    if (kind == kPaletteArcPen) usage = EntryUsage(params.GetArcPenAt(index));
    else if (kind == kPalettePolBrush) usage = EntryUsage(params.GetPolBrushAt(index));
    else if (kind == kPalettePntPat) usage = EntryUsage(params.GetPntPatAt(index));
    // Kinds other than the three above, such as text boxes, have no usage here and keep their
    // plain caption.
    if (usage == nullptr) return text;
    if (options & kUsageLayout) text += UseCountText(usage->UseCount);
    if ((options & kAreaAfterCaption) && kind == kPalettePolBrush && usage->UseLength > 0)
      text += u" " + AreaText(usage->UseLength);
    // The count is added even when only areas are shown, because the total row is drawn only if
    // this sum is above zero. Areas are summed for polygon brushes alone.
    totalCount += usage->UseCount;
    if (kind == kPalettePolBrush) totalArea += usage->UseLength;
    return text;
  }
  template <class Entry>
  static const SymbolUsage* EntryUsage(const Entry* entry) {
    return entry != nullptr ? &entry->Usage : nullptr;
  }

  std::u16string AreaText(double area) {
    // The project formats the area. Without a project, or if it returns an empty text, two
    // decimals are used: 1234.5 becomes 1234.50.
    std::u16string text = paint.project != nullptr ? paint.project->FormatArea(area, 3) : std::u16string();
    if (text.empty()) {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%.2f", area);
      text = Ascii(buffer);
    }
    return text;
  }

  // The record is writable because DrawPntPatSample sets the stored rotation of a vector symbol to
  // zero.
  void DrawSample(PaletteId kind, void* record, const RECT& cell) {
    switch (kind) {
      case kPaletteArcPen: paint_legend::DrawArcPenSample(samples, *static_cast<ArcPen*>(record), cell); break;
      case kPalettePolBrush: paint_legend::DrawPolBrushSample(samples, *static_cast<PolBrush*>(record), cell); break;
      case kPaletteTextBox: paint_legend::DrawPntPatSample(samples, *static_cast<PntPat*>(record), cell, true); break;
      default: paint_legend::DrawPntPatSample(samples, *static_cast<PntPat*>(record), cell, false); break;
    }
  }

  // "計" centred in the first sub-column of the row below the last; the
  // totals left-aligned in the second (a grid of one sub-column has no
  // place for them).
  void DrawTotalRow() {
    // The row index one past the last entry gives the top of the total row; its height is the one
    // SetUp reserved.
    const double rowTop = UnitsAboveRow(grid.rows);
    const double rowBottom = rowTop + grid.heights[grid.heights.GetSize() - 1];
    RECT first;
    first.top = RowEdge(rowTop), first.bottom = RowEdge(rowBottom);
    first.left = ColumnEdge(0), first.right = ColumnEdge(UnitsLeftOf(1));
    DrawFittedText(paint.dc, u"計", first.left + samples.textInset, first.top, first.right - samples.textInset,
                   first.bottom, window.StretchText, deviceFont, 1);
    if (grid.columns < 2 || widths.GetSize() < 2) return;
    std::u16string text;
    // Each total appears only if its option is set, in the same order and form as in the captions.
    if (options & kUsageLayout) text += UseCountText(static_cast<int>(totalCount));
    if ((options & kAreaAfterCaption) && totalArea > 0) text += u" " + AreaText(totalArea);
    RECT second = first;
    second.left = first.right, second.right = ColumnEdge(UnitsLeftOf(2));
    DrawText(text, second);
  }

  void DrawGridLines(bool totalsDrawn) {
    LOGBRUSH black{};
    black.lbStyle = BS_SOLID;
    black.lbColor = 0;
    // At least one pixel: 0.1 mm at 96 dpi rounds to 0 and is raised to 1.
    const int width = std::max(1, static_cast<int>(std::lround(window.FrameWidth / 25.4 * paint.dpi)));
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID, static_cast<DWORD>(width), &black, 0, nullptr);
    HGDIOBJ oldPen = SelectObject(paint.dc, pen);
    auto across = [&](int y) {
      MoveToEx(paint.dc, left, y, nullptr);
      LineTo(paint.dc, right, y);
    };
    int lineBottom = bottom;
    // A slave legend ends its lines at the last row drawn, since the height reserved for totals
    // may be unused; the other kind runs to the bottom of the box.
    if (slave) lineBottom = RowEdge(UnitsAboveRow(grid.rows) + (totalsDrawn ? grid.heights[grid.heights.GetSize() - 1] : 0));
    across(top);
    // Row 0 gives the line under the title; without a title it falls at the box top.
    for (int k = 0; k < grid.rows; ++k) across(RowEdge(UnitsAboveRow(k)));
    if (totalsDrawn) across(RowEdge(UnitsAboveRow(grid.rows)));
    across(lineBottom);
    const int titleBottom = RowEdge(titleUnits);
    // One line more than there are columns, the last at the box's right edge. Only the leftmost
    // runs up beside the title; the others start below it so that they do not cut through its
    // text.
    for (int c = 0; c <= grid.columns; ++c) {
      const int x = c < grid.columns ? ColumnEdge(UnitsLeftOf(c)) : right;
      MoveToEx(paint.dc, x, c == 0 ? top : titleBottom, nullptr);
      LineTo(paint.dc, x, lineBottom);
    }
    SelectObject(paint.dc, oldPen);
    DeleteObject(pen);
  }

  // Filled by LayoutPaletteWindow in SetUp. The visible list goes back to GetPaletteCell
  // unchanged, and heights holds one entry per row, without title or total row.
  struct Grid {
    QyArray<int> visible;
    int columns = 0, entries = 0, rows = 0;
    QyArray<int> heights;
  };

  // The three references are borrowed from the caller and must outlive the drawer, which lasts for
  // a single statement in both callers.
  OrvPaint& paint;
  OrvPicture& picture;
  RenderParams& params;
  const bool slave;
  const int options;
  Grid grid;
  QyArray<int> widths;
  PaletteWindow window{};
  LOGFONTW deviceFont{};
  std::u16string title;
  _FPOINT corner0;
  double deviceWidth = 0, deviceHeight = 0;
  // Sums in layout units; the height includes the title and the reserved total row once SetUp is
  // done.
  double totalWidthUnits = 0, totalHeightUnits = 0, titleUnits = 0;
  int fontUnits = 0;
  double perUnitX = 0, perUnitY = 0;
  double boxLeft = 0, boxTop = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
  bool rotated = false;
  QyDRect cull;
  paint_legend::SampleContext samples;
  // Gathered by CaptionText and read by DrawTotalRow.
  long long totalCount = 0;
  double totalArea = 0;
};

}  // namespace

// Draws the picture's own symbology with no slave options; a picture without a palette leaves the
// device untouched.
void OrvPaint::DrawPaletteLegend(OrvPicture* picture) {
  if (IsAborted() || dc == nullptr || picture == nullptr) return;
  RenderParams* params = picture->GetPalette();
  if (params == nullptr) return;
  LegendDrawer(*this, *picture, *params, false).Draw();
}

// Takes the palette from the master the picture follows, and draws nothing when there is none.
void OrvPaint::DrawPaletteSlaveLegend(OrvPicture* picture) {
  if (IsAborted() || dc == nullptr || picture == nullptr) return;
  RenderParams* params = picture->GetMasterPalette();
  if (params == nullptr) return;
  LegendDrawer(*this, *picture, *params, true).Draw();
}
