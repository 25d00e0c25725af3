// Stages 1991 and 1992: the heights of the elevation layers' cells written
// at the cells' centres, with a small purple square at each, where the cells
// are large enough on the device. The display mode's mesh-label byte chooses
// heights only (1) or, by its bits 1 and up, fields of a mesh's attribute
// table as a second line. A device position labelled once in a pass is
// never labelled again, across meshes and layers.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "attrdb/orv_db.h"
#include "crs/coord_info.h"
#include "foundation/qy_char16.h"
#include "foundation/qy_tidy_round.h"
#include "layers/layer_disp.h"
#include "platform/plat_logfont.h"
#include "layers/orv_layer.h"
#include "raster/mesh/orv_hmesh.h"
#include "raster/mesh/orv_hmesh_buffer.h"
#include "raster/mesh/orv_hmesh_mgr.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_hmesh.h"
#include "render/paint/paint_project.h"

namespace {

// This only fills the small squares. DrawHMeshLabels selects the null pen, so they have no
// outline, and the text takes its colour from a layer's point labels.
constexpr COLORREF kMeshLabelPurple = RGB(128, 0, 128);
constexpr char16_t kMeshMeasureStartField[] = u"計測開始日";
constexpr int kMeshLabelMostDecimals = 10;
constexpr int kMeshLabelFieldLimit = 255;
constexpr int kMeshLabelGap = 4;

std::u16string MeshLabelAscii(const char* text) { return qy_text::FromAscii(text); }

// The value is rounded before it is printed, so halves are settled by QyRoundHalfAway and not by
// the print format. Decimals must already be held to 0..10, which both callers of CellTexts do.
std::u16string MeshLabelFixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, QyRoundHalfAway(value, decimals));
  return MeshLabelAscii(buffer);
}

// The fields of the table that the mesh-label byte chooses (bit n + 1 for
// field n) and whether it has a field "計測開始日".
struct MeshLabelTable {
  OrvDb* table = nullptr;
  std::vector<int> fields;
  bool measureTable = false;

  MeshLabelTable(OrvDb* t, int mode) : table(t) {
    if (table == nullptr) return;
    // Bit 0 chooses no field, so only fields 0 to 6 can be picked, through bits 1 to 7. Mode 6
    // (bits 1 and 2) picks fields 0 and 1; bits beyond the table's last field are ignored.
    for (int n = 0; n < table->GetFieldCount() && n + 1 < 8; ++n)
      if (mode & (1 << (n + 1))) fields.push_back(n);
    // This is looked up whatever the mode, because CellTexts also uses it in mode 1, where no
    // second line is written.
    measureTable = table->FindField(kMeshMeasureStartField) >= 0;
  }

  // The chosen fields' texts in brackets, or field 0's integer without a
  // chosen field; empty when the table has no field or no such record.
  std::u16string SecondLine(int64_t cell) const {
    // Records count from 1 and cells from 0. The record stays 64-bit until it has been compared
    // with the table's count, so a large cell index cannot wrap in the narrowing below.
    const int64_t record = cell + 1;
    if (table == nullptr || table->GetFieldCount() < 1 || record > table->GetCount(0)) return {};
    const auto r = static_cast<int32_t>(record);
    // This is also reached when the mode's bits name only fields the table lacks, such as mode 8
    // (field 2) on a table of two fields.
    if (fields.empty()) {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "[%d]", table->GetCellInt(0, r, 0));
      return MeshLabelAscii(buffer);
    }
    std::u16string text;
    for (int field : fields) {
      std::u16string value = table->CellText(field, r);
      if (value.size() > kMeshLabelFieldLimit) value.resize(kMeshLabelFieldLimit);
      text += u"[" + value + u"]";
    }
    return text;
  }
};

HMeshCellTexts CellTexts(int32_t v, double factor, int mode, int decimals, const MeshLabelTable& t, int64_t cell) {
  HMeshCellTexts out;
  // An unset cell is the one case that gets no square; LabelCell makes the same test before it
  // reserves a position or draws.
  if (v == kHMeshUnset) return out;
  out.square = true;
  const bool marker = IsHMeshMarker(v);
  const bool withTable = mode != 1 && t.table != nullptr;
  // A marker is not a height, so without a table to word it the cell keeps its square and has no
  // text.
  if (!withTable && !t.measureTable && marker) return out;
  // Stored values are integers in steps of the factor: 12345 with factor 0.01 and two decimals
  // reads 123.45.
  const double metres = v * factor;
  if (withTable) {
    if (v == kHMeshNoData) out.below = t.measureTable ? u"-9999." : u"none";
    else if (v == kHMeshSea) out.below = t.measureTable ? u"-9999." : u"water";
    else out.below = MeshLabelFixed(metres, decimals);
    // The second line is looked up for marker cells too, since it depends on the cell's index and
    // not on its value.
    out.above = t.SecondLine(cell);
  } else if (t.measureTable && (marker || QyRoundHalfAway(metres, 0) == -9999)) {
    // This is the heights-only mode on a measurement table. A plain value that rounds to -9999
    // after scaling is written the same way as a marker.
    out.below = u"-9999.";
  } else {
    out.below = MeshLabelFixed(metres, decimals);
  }
  return out;
}

// What one manager's labels share; the table is set per mesh (or per
// gathered grid).
struct MeshLabelPass {
  OrvPaint& p;
  OrvHMeshMgr& manager;
  int mode = 0;
  int decimals = 2;
  // The set belongs to DrawHMeshLabels and is shared by the passes of all managers, which is how a
  // position stays taken from one layer to the next.
  std::set<std::pair<int, int>>& used;
  MeshLabelTable table{nullptr, 0};

  // Must run before the first LabelCell of each mesh or grid: the chosen fields and the record
  // numbers have meaning only for that mesh's own table.
  void TakeTable(OrvDb* t) { table = MeshLabelTable(t, mode); }

  void Text(int x, int y, UINT align, const std::u16string& text) {
    if (text.empty()) return;
    SetTextAlign(p.dc, align);
    TextOutW(p.dc, x, y, text.c_str(), static_cast<int>(text.size()));
  }

  // Takes a cell centre in the manager's system. The cell index serves only to find the attribute
  // record, so it must count within the table last given to TakeTable.
  void LabelCell(int32_t v, double x, double y, int64_t cell, double factor) {
    if (v == kHMeshUnset) return;
    _FPOINT at(x, y, 0);
    if (p.viewCrs != nullptr) CoordInfo::ConvertPointBetween(at, *p.viewCrs, manager);
    if (!std::isfinite(at.x) || !std::isfinite(at.y)) return;
    POINT d{};
    if (!p.MapToDevicePoint(at, d)) return;
    bool taken = false;
    // Each label claims the 3 by 3 pixels around its point. After a label at (100,100), a cell at
    // (102,100) finds x = 101 taken and is dropped. The loop does not stop at the first hit, so a
    // dropped cell still claims its free pixels, and a later cell at (103,100) is then dropped as
    // well.
    for (int a = -1; a <= 1; ++a)
      for (int b = -1; b <= 1; ++b)
        if (!used.insert({d.x + a, d.y + b}).second) taken = true;
    if (taken) return;
    const HMeshCellTexts texts = CellTexts(v, factor, mode, decimals, table, cell);
    Rectangle(p.dc, d.x - 2, d.y - 2, d.x + 3, d.y + 3);
    // The gap is measured from the cell's point and exceeds the square's reach, so neither line of
    // text touches the square.
    Text(d.x, d.y + kMeshLabelGap, TA_CENTER | TA_TOP, texts.below);
    Text(d.x, d.y - kMeshLabelGap, TA_CENTER | TA_BOTTOM, texts.above);
  }
};

// Edges that merely touch count as meeting. Both rectangles must have x1 <= x2 and y1 <= y2.
bool MeshRectsMeet(const QyDRect& a, const QyDRect& b) { return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2; }

// The meshes one by one, the current one first; false when the current
// mesh was labelled (no further mesh is then).
void LabelMeshesOneByOne(MeshLabelPass& pass, const QyDRect& v, double deviceWidth, double deviceHeight) {
  OrvPaint& p = pass.p;
  std::vector<OrvHMesh*> meshes;
  OrvHMesh* current = pass.manager.GetCurrentMesh();
  // The current mesh may be null and may come up again in the loop below. Neither matters: null is
  // skipped, and a second visit happens only if the first was skipped, so it fails the same test
  // again.
  meshes.push_back(current);
  for (int i = 0; i < pass.manager.GetCount(); ++i) meshes.push_back(pass.manager.GetMesh(i));
  for (size_t k = 0; k < meshes.size(); ++k) {
    OrvHMesh* mesh = meshes[k];
    if (mesh == nullptr || mesh->Width <= 0 || mesh->Height <= 0) continue;
    const QyDRect& r = mesh->Rect;
    if (!MeshRectsMeet(r, v)) continue;
    pass.TakeTable(mesh->AttrDb);
    const double cw = (r.x2 - r.x1) / mesh->Width, ch = (r.y2 - r.y1) / mesh->Height;
    // The cell's width on the device, from the view's scale along the layer's axes: 1000 pixels
    // over 500 units with cells of 10 units gives 20 pixels, which is skipped if the setting asks
    // for 30.
    if (deviceWidth / (v.x2 - v.x1) * cw < p.settings.hMeshTextPX) continue;
    if (deviceHeight / (v.y2 - v.y1) * ch < p.settings.hMeshTextPY) continue;
    for (int64_t row = 0; row < mesh->Height; ++row) {
      const double y = r.y1 + (row + 0.5) * ch;
      // Row 0 lies at the rectangle's y1 and centres rise with the row, so rows before the view
      // are passed over and the first one beyond it ends the mesh. Columns work the same way.
      if (y < v.y1) continue;
      if (y > v.y2) break;
      for (int64_t column = 0; column < mesh->Width; ++column) {
        const double x = r.x1 + (column + 0.5) * cw;
        if (x < v.x1) continue;
        if (x > v.x2) break;
        const int64_t cell = row * mesh->Width + column;
        // Guards against a cell array shorter than width times height.
        if (static_cast<size_t>(cell) >= mesh->Cells.size()) break;
        pass.LabelCell(mesh->Cells[static_cast<size_t>(cell)], x, y, cell, mesh->HeightFactor);
      }
    }
    // Reached only when the current mesh passed every test above. If it was outside the view or
    // too fine, the remaining meshes are tried.
    if (k == 0) return;
  }
}

// The manager's cells over V gathered into one grid; false when the grid is
// empty or too dense, which ends the whole pass.
bool LabelMeshGrid(MeshLabelPass& pass, QyDRect v, double deviceWidth, double deviceHeight) {
  OrvPaint& p = pass.p;
  int columns = 0, rows = 0;
  // V is a copy, so aligning it leaves the caller's rectangle as it was.
  pass.manager.AlignRectToCells(&v, &columns, &rows);
  if (columns < 1 || rows < 1) return false;
  // With 1200 device pixels and a minimum of 40 per cell, 30 columns are accepted and 31 end the
  // pass; for rows, reaching the limit already ends it.
  if (columns > deviceWidth / p.settings.hMeshTextPX || rows >= deviceHeight / p.settings.hMeshTextPY) return false;
  OrvHMeshBuffer* buffer = pass.manager.ExtractCells(v);
  // No buffer is not treated as too dense: the next manager still gets its turn.
  if (buffer == nullptr) return true;
  pass.TakeTable(buffer->AttrDb);
  const QyDRect& r = buffer->Rect;
  const double cw = (r.x2 - r.x1) / buffer->Width, ch = (r.y2 - r.y1) / buffer->Height;
  for (int row = 0; row < buffer->Height; ++row)
    for (int column = 0; column < buffer->Width; ++column) {
      const int64_t cell = static_cast<int64_t>(row) * buffer->Width + column;
      if (cell >= buffer->Capacity()) break;
      pass.LabelCell(buffer->Cells[static_cast<size_t>(cell)], r.x1 + (column + 0.5) * cw, r.y1 + (row + 0.5) * ch,
                     cell, buffer->HeightFactor);
    }
  // The buffer is owned here, and its cells, rectangle and factor are read up to the last
  // LabelCell, so it is freed only after the loops.
  delete buffer;
  return true;
}

// The manager must itself be visible. A layer of the same title can only suppress the labels,
// unlike in DrawHMeshLayer, where a shown one makes up for a hidden manager.
bool MeshManagerLabelled(OrvPaint& p, OrvHMeshMgr* manager) {
  if (manager == nullptr || !manager->HasData() || !manager->IsVisible()) return false;
  if (p.project->GetParamInt(u"@HMeshDispSyncLayer", 0) != 0) {
    const std::u16string title = manager->GetTitle();
    if (OrvLayer* twin = p.project->FindLayer(title.c_str())) {
      if (!p.IsLayerShown(*twin)) return false;
    }
  }
  const int scaleControl = p.scaleControl;
  // IsInScaleRange is asked with scale control switched on, and the renderer's own setting is put
  // back before returning because the rest of the paint uses it.
  p.scaleControl = 1;
  const bool inRange = p.IsInScaleRange(manager->GetScaleDispControl()) != 0;
  p.scaleControl = scaleControl;
  return inRange;
}

// The font and text colour of the layer "@HMeshTextLayer" names (else the
// current layer's) point labels, at the device's resolution.
HFONT CreateMeshLabelFont(OrvPaint& p, COLORREF* colour) {
  OrvLayer* layer = nullptr;
  const std::u16string title = p.project->GetParam(u"@HMeshTextLayer", u"");
  if (!title.empty()) layer = p.project->FindLayer(title.c_str());
  // The fallback also applies when the parameter names a layer that does not exist.
  if (layer == nullptr) layer = p.project->GetCurrentLayer();
  const LayerDisp* disp = layer != nullptr ? layer->GetDispFields(kOrvKindPoint, 0) : nullptr;
  *colour = disp != nullptr ? (disp->FontColor & 0xFFFFFFu) : 0;
  // Without display fields the colour is black and the caller keeps the font already selected in
  // the device context.
  if (disp == nullptr) return nullptr;
  // A copy is scaled, so the layer's stored font keeps its size. At 120 dpi a height of -13
  // becomes -16.25, cut to -16. The caller must delete the font returned.
  LOGFONTW font = *disp->Font;
  font.lfHeight = static_cast<int32_t>(font.lfHeight * p.dpi / 96.0);
  font.lfWidth = static_cast<int32_t>(font.lfWidth * p.dpi / 96.0);
  return CreateFontIndirectW(&font);
}

}  // namespace

// Gives the label texts without drawing. Unlike CellTexts, it accepts any number of decimals and
// holds it to the range itself.
HMeshCellTexts HMeshCellLabelTexts(int32_t value, double factor, int mode, int decimals, OrvDb* table,
                                   int64_t cell) {
  return CellTexts(value, factor, mode, std::clamp(decimals, 0, kMeshLabelMostDecimals), MeshLabelTable(table, mode),
                   cell);
}

// For each manager that passes the visibility, scale and extent tests, selects font, brush and
// pen, then labels mesh by mesh or through one gathered grid; both ways end in LabelCell, which
// places and draws each cell.
void OrvPaint::DrawHMeshLabels() {
  const int mode = dispMode != nullptr ? dispMode->GetSwitches().MeshText : 0;
  if (mode == 0 || CheckAbort() || project == nullptr || dc == nullptr) return;
  const double deviceWidth = clientRect.x2 - clientRect.x1, deviceHeight = clientRect.y2 - clientRect.y1;
  // Written as negated comparisons so that a NaN size is rejected along with zero and negative
  // ones.
  if (!(deviceWidth > 0) || !(deviceHeight > 0)) return;
  std::set<std::pair<int, int>> used;
  // Runs forward, whereas DrawHMesh runs backward: the first manager, whose image lies on top,
  // claims device positions before the others.
  for (int i = 0; i < project->GetHMeshMgrCount(); ++i) {
    if (CheckAbort()) return;
    OrvHMeshMgr* manager = project->GetHMeshMgr(i);
    if (!MeshManagerLabelled(*this, manager)) continue;
    QyDRect extent, v;
    if (!manager->GetExtent(&extent) || !(extent.x2 > extent.x1) || !(extent.y2 > extent.y1)) continue;
    if (!HMeshViewRect(*this, *manager, &v) || !MeshRectsMeet(extent, v)) continue;
    MeshLabelPass pass{*this, *manager, mode, 2, used};
    pass.decimals = std::clamp(project->GetParamInt(u"@HMeshTextKeta", 2), 0, kMeshLabelMostDecimals);
    COLORREF colour = 0;
    HFONT font = CreateMeshLabelFont(*this, &colour);
    HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
    HBRUSH brush = CreateSolidBrush(kMeshLabelPurple);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    SetTextColor(dc, colour);
    SetBkMode(dc, TRANSPARENT);
    bool goOn = true;
    // Mesh by mesh needs both the project parameter and a manager without tiles; otherwise the
    // grid is used, and only the grid can stop the managers that follow.
    if (project->GetParamInt(u"@HMeshTextAllMesh", 0) != 0 && manager->GetTiledCount() == 0)
      LabelMeshesOneByOne(pass, v, deviceWidth, deviceHeight);
    else
      goOn = LabelMeshGrid(pass, v, deviceWidth, deviceHeight);
    // The old objects go back first, because a GDI object must not be deleted while it is
    // selected. The null pen is a stock object and is not deleted.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
    if (font != nullptr) {
      SelectObject(dc, oldFont);
      DeleteObject(font);
    }
    // Tested only after the clean-up, so that ending the pass early leaves no brush or font
    // behind.
    if (!goOn) return;
  }
}
