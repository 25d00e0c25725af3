// The renderer's adapter over the project document and its layers.
#include "mapview/paint_orv_mgr_project.h"
#include "render/paint/grid_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "layers/layer_disp_mode.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "mapview/map_view_env.h"
#include "project/orv_mgr.h"
#include "project/orv_web_tile_member.h"
#include "raster/orv_picture.h"
#include "raster/orv_wai.h"
#include "render/paint/orv_paint.h"
#include "shapes/cj_shape.h"
#include "shapes/orv_qshape.h"
#include "shapes/zq_shape.h"

// ---- Layer services ----

RenderParams* PaintOrvLayerServices::GetKindRenderParams(int kind) {
  // A null project or layer ends in null here, and a missing or empty title does the same below,
  // so the project is searched only with real text. Callers get one plain null for all of these
  // cases.
  if (m_project == nullptr || layer() == nullptr) return nullptr;
  const std::u16string* title = layer()->GetKindTitle(kind);
  if (title == nullptr || title->empty()) return nullptr;
  return m_project->FindRenderParams(title->c_str());
}

// The result has one byte per table field, at the field's own index: bit 0 for a nonzero
// RenderKey, bit 1 for a nonzero RenderSubKey. A field with RenderKey 5 and RenderSubKey 0 gives
// 1; with both nonzero it gives 3. Without a layer or a table for the kind the vector is empty.
std::vector<uint8_t> PaintOrvLayerServices::GetFieldRenderFlags(int kind) {
  std::vector<uint8_t> flags;
  OrvDb* table = layer() != nullptr ? layer()->GetKindDb(kind) : nullptr;
  if (table == nullptr) return flags;
  flags.assign(static_cast<size_t>(table->GetFieldCount()), 0);
  for (int i = 0; i < table->GetFieldCount(); ++i) {
    const OrvDbField* field = table->GetField(i);
    // A null field keeps its 0 instead of being dropped, so the flags after it stay at their own
    // field's index.
    if (field == nullptr) continue;
    flags[static_cast<size_t>(i)] =
        static_cast<uint8_t>((field->RenderKey != 0 ? 1 : 0) | (field->RenderSubKey != 0 ? 2 : 0));
  }
  return flags;
}

// This is the selected form with a null select, so both entry points share the same clearing, role
// choice and copying.
int PaintOrvLayerServices::MapLabelFields(int kind, int side, LabelFieldMap* map, std::vector<int>* fields) {
  return MapLabelFieldsSelected(kind, side, nullptr, map, fields);
}

int PaintOrvLayerServices::MapLabelFieldsSelected(int kind, int side, const uint8_t* select, LabelFieldMap* map,
                                                  std::vector<int>* fields) {
  // Both outputs are emptied before the table is looked up, so a return of 0 for a missing table
  // cannot leave a previous kind's fields in them. Either pointer may be null when the caller
  // wants only the other result.
  if (map != nullptr) map->Clear();
  if (fields != nullptr) fields->clear();
  OrvDb* table = layer() != nullptr ? layer()->GetKindDb(kind) : nullptr;
  if (table == nullptr) return 0;
  OrvDispFieldMap m;
  // There is one slot more than the table has fields, so the buffer has an element to point at
  // even when the table has none. Its size goes along as the capacity for the call below.
  std::vector<int> listed(static_cast<size_t>(table->GetFieldCount()) + 1, -1);
  // Side 0 maps to role 0 and kLabelFieldsThirdSwitch to role 2; other side values, not just 1,
  // count as the back side and map to role 1.
  const int role = side == 0 ? 0 : side == kLabelFieldsThirdSwitch ? 2 : 1;
  const int n = layer()->MapDispFields(kind, &m, listed.data(), static_cast<int>(listed.size()), role, select, 0, -1);
  if (map != nullptr) {
    map->fontField = m.Font;
    map->sizeField = m.TextSize;
    map->angleField = m.Rotation;
    map->maskField = m.Mask;
    map->alignField = m.TextAlign;
    map->colorField = m.Color;
    map->textBoxField = m.TextBox;
    map->scaleField = m.ScaleCtrl;
    map->arcArrowField = m.ArcArrow;
    map->noteFields.assign(m.TextAttrib, m.TextAttrib + m.TextAttribCount);
    map->noteDefFields.assign(m.TextAttribB, m.TextAttribB + m.TextAttribBCount);
    // The circle list has no count of its own, unlike the two note lists above, and ends at the
    // first negative entry. Entries 4, 7, -1 give two fields, and whatever follows the -1 is
    // ignored.
    for (int32_t field : m.Circle) {
      if (field < 0) break;
      map->circleFields.push_back(field);
    }
  }
  // Only the first n entries are copied; the rest of the buffer is spare room still holding the -1
  // filler.
  if (fields != nullptr) fields->assign(listed.begin(), listed.begin() + n);
  return n;
}

// ---- Default display mode ----

PaintDefaultDisplayMode::PaintDefaultDisplayMode() {
  // All bytes start at 0, then the switches named below go to 1 on both sides. kSwGridCellLabels
  // is not among them, so it stays 0 here unless SetSideSwitch sets it.
  std::memset(m_sides, 0, sizeof m_sides);
  for (auto& side : m_sides)
    for (int sw : {kSwArcLine, kSwArcAttrib, kSwPnt, kSwPntAttrib, kSwPolFill, kSwPolAttrib, kSwFrame, kSwImage,
                   kSwScaleCtrl})
      side[sw] = 1;
}

void PaintDefaultDisplayMode::CopyDrawOrder(std::vector<_OrvPaintDrawOrder>& out) {
  OrvPaint::FillDefaultDrawOrder(out);
}

// The list is rebuilt from the project in the order of its layer ids, and a null project just
// leaves it empty. Titles and states are copied, so later changes to a layer show up only after
// another call.
void PaintDefaultDisplayMode::TakeLayersFrom(PaintProject* project, int shownOnly) {
  m_layers.clear();
  if (project == nullptr) return;
  std::vector<uint32_t> ids;
  project->GetLayerIdList(ids);
  for (uint32_t id : ids) {
    OrvLayer* layer = project->GetLayerById(id);
    if (layer == nullptr) continue;
    // Any nonzero status is stored as 1. Statuses 0, 1 and 2 become 0, 1 and 1; with shownOnly
    // equal to 1 the first layer is left out, so an index into this list need not match the
    // layer's place in the project.
    const int shown = layer->GetStatus() != 0 ? 1 : 0;
    if (shownOnly == 1 && !shown) continue;
    m_layers.emplace_back(layer->GetTitle(), shown);
  }
}

// An index outside the list returns 0 and leaves both outputs as they were. Either output may be
// null.
int PaintDefaultDisplayMode::GetLayerDispMode(int index, std::u16string* title, int* status) {
  if (index < 0 || index >= static_cast<int>(m_layers.size())) return 0;
  if (title != nullptr) *title = m_layers[static_cast<size_t>(index)].first;
  if (status != nullptr) *status = m_layers[static_cast<size_t>(index)].second;
  return 1;
}

// The switches are read from the mode on each call, so a change made to the mode is seen the next
// time the renderer asks.
PaintDispModeSwitches PaintOrvDisplayMode::GetSwitches() {
  if (m_mode == nullptr) return PaintDefaultDisplayMode::GetSwitches();
  const OrvDispModeSwitches& b = m_mode->GetSwitches();
  PaintDispModeSwitches s;
  s.BackProject = b.Get(kDmBackProject);
  s.ChukiAlign = b.Get(kDmChukiAlign);
  s.DrawLayerMode = b.Get(kDmDrawLayerMode);
  s.Grid = b.Get(kDmGrid);
  s.Grid2 = b.Get(kDmSecondGrid);
  s.Wai = b.Get(kDmWai);
  s.WaLine = b.Get(kDmWaLine);
  s.BkPicture = b.Get(kDmBkPicture);
  s.HideBpos = b.Get(kDmHideBpos);
  s.SemiCoordConv = b.Get(kDmSemiCoordConv);
  s.BkColor = b.Get(kDmBkColor);
  s.Union = b.Get(kDmUnion);
  // Only the lowest bit of the node point options is passed on: a stored 3 gives 1, a stored 2
  // gives 0.
  s.SelectionMarks = b.Get(kDmNodePointOptions) & 1;
  s.WebTileKind = b.Get(kDmWebTileMode);
  s.MeshText = b.Get(kDmMeshDraw);
  s.Tin = b.Get(kDmTinDraw);
  s.ScaleBar2 = b.Get(kDmScaleBar2);
  s.QuickShape = b.Get(kDmQuickShape);
  s.SketchDisp = b.Get(kDmSketchDisp);
  return s;
}

// The returned pointer leads into this adapter's buffer for the side, which the next call for the
// same side writes again. The two sides have separate buffers, so both records can be held at
// once.
const uint8_t* PaintOrvDisplayMode::GetSideRecord(int side) {
  const int s = side == 0 ? 0 : 1;
  // The base record is copied afresh each time so that switches changed through SetSideSwitch are
  // included. With a mode, the grid-cell label byte is then replaced by the mode's own value,
  // which therefore wins over SetSideSwitch for that one byte.
  std::memcpy(m_modeSides[s], PaintDefaultDisplayMode::GetSideRecord(s), kSideRecordSize);
  if (m_mode != nullptr)
    m_modeSides[s][kSwGridCellLabels] = m_mode->GetSwitches().Get((s == 0 ? kDmForeground : kDmBackground) + kSwGridCellLabels);
  return m_modeSides[s];
}

// A return of 0 means there is no mode or no place for the result, and out is left untouched.
int PaintOrvDisplayMode::GetGridSettings(int pass, GridSettings* out) {
  if (m_mode == nullptr || out == nullptr) return 0;
  uint8_t record[kGridRecordSize];
  m_mode->GetGridSettings(pass, record);
  *out = GridSettings::FromBytes(record);
  return 1;
}

int PaintOrvDisplayMode::PutGridSettings(int pass, const GridSettings& settings) {
  if (m_mode == nullptr) return 0;
  uint8_t record[kGridRecordSize];
  // The stored record is read first and the settings are laid over it, so a byte that ToBytes does
  // not set goes back with its stored value. Starting from an unfilled buffer would write stray
  // bytes into the mode.
  m_mode->GetGridSettings(pass, record);
  settings.ToBytes(record);
  return m_mode->SetGridSettings(pass, record);
}

PaintOrvDisplayMode::PaintOrvDisplayMode(OrvDispMode* mode) : m_mode(mode) {}

// The destructor is defined here because the header only forward-declares LayerDispMode, and
// destroying the record map needs the complete type.
PaintOrvDisplayMode::~PaintOrvDisplayMode() = default;

// The first request for a title searches the mode and later ones are answered from m_records. The
// pointer belongs to this adapter and is valid until the next CopyDrawOrder, which empties the
// map.
LayerDispMode* PaintOrvDisplayMode::FindLayerRecord(const std::u16string& title) {
  if (m_mode == nullptr || title.empty()) return nullptr;
  auto found = m_records.find(title);
  if (found == m_records.end()) {
    std::unique_ptr<LayerDispMode> record;
    const int index = m_mode->FindLayerDispMode(title);
    if (index >= 0) {
      record = std::make_unique<LayerDispMode>();
      // A record that cannot be read is dropped, so the caller sees null and not a half-filled
      // record.
      if (!m_mode->GetLayerDispMode(index, record.get())) record.reset();
    }
    // Misses are stored too, as a null entry, so a title without a record costs one search per
    // paint instead of one per request.
    found = m_records.emplace(title, std::move(record)).first;
  }
  return found->second.get();
}

void PaintOrvDisplayMode::CopyDrawOrder(std::vector<_OrvPaintDrawOrder>& out) {
  // Clearing comes before the choice of order, so records are read again even when the default
  // order is used. Without it a paint would go on using records taken before the mode was edited.
  m_records.clear();
  if (m_mode == nullptr || m_mode->GetDrawOrder().empty()) {
    PaintDefaultDisplayMode::CopyDrawOrder(out);
    return;
  }
  out.clear();
  // Steps keep their stored order, and those marked to be skipped are passed on with Skip set
  // rather than left out, so the caller has to test that field.
  for (const OrvDispMode::DrawStep& step : m_mode->GetDrawOrder()) {
    _OrvPaintDrawOrder e;
    e.Skip = step.skip;
    e.Flag2 = step.spare;
    e.ID = step.code;
    out.push_back(e);
  }
}

// ---- Project ----

PaintOrvMgrProject::PaintOrvMgrProject(OrvMgr* project)
    : m_project(project), m_dispMode(project != nullptr ? project->GetDispMode() : nullptr) {}

int PaintOrvMgrProject::GetPictureCount() { return m_project->GetPictureCount(); }

OrvPicture* PaintOrvMgrProject::GetPicture(int index) { return m_project->GetPicture(index); }

int PaintOrvMgrProject::GetTinCount() { return m_project->GetTinCount(); }

OrvTin* PaintOrvMgrProject::GetTin(int index) { return m_project->GetTin(index); }

TinColormap* PaintOrvMgrProject::GetTinColormap() { return m_project->GetTinColormap(); }

int PaintOrvMgrProject::TouchPictureCache(OrvPicture* picture) { return m_project->TouchPictureCache(picture); }

OrvBase* PaintOrvMgrProject::GetWebTileObject() {
  return m_project != nullptr ? m_project->GetWebTileBackground() : nullptr;
}
std::u16string PaintOrvMgrProject::FormatArea(double value, unsigned flags) {
  return m_project != nullptr ? m_project->FormatArea(value, flags) : std::u16string();
}

OrvBase* PaintOrvMgrProject::GetWaiObject() { return m_project != nullptr ? m_project->GetWai() : nullptr; }
OrvWaLine* PaintOrvMgrProject::GetWaLine() { return m_project != nullptr ? m_project->GetWaLine() : nullptr; }

OrvBase* PaintOrvMgrProject::GetEShapeObject() { return m_project != nullptr ? m_project->GetEShape() : nullptr; }

int PaintOrvMgrProject::GetHMeshMgrCount() { return m_project != nullptr ? m_project->GetHMeshMgrCount() : 0; }

OrvHMeshMgr* PaintOrvMgrProject::GetHMeshMgr(int index) {
  return m_project != nullptr ? m_project->GetHMeshMgr(index) : nullptr;
}

// The list is emptied first, so without a project the caller gets 0 and no leftover items. The
// items pointer itself must not be null.
int PaintOrvMgrProject::GetMapServiceItems(int section, std::vector<const std::vector<uint8_t>*>* items) {
  items->clear();
  return m_project != nullptr ? m_project->GetMapServiceItems(section, items) : 0;
}

// The caller owns the returned adapter, unlike the background adapters, which this object keeps.
// The nested project beneath it is not owned and has to outlive it.
std::unique_ptr<PaintProject> PaintOrvMgrProject::OpenPictureProject(OrvPicture* picture) {
  OrvMgr* nested = picture != nullptr ? picture->GetProject() : nullptr;
  if (nested == nullptr) return nullptr;
  auto adapter = std::make_unique<PaintOrvMgrProject>(nested);
  // The view environment is handed down so that point and node marks inside the picture use the
  // same size and style as in the outer project.
  adapter->SetViewEnv(m_viewEnv);
  return adapter;
}

int PaintOrvMgrProject::GetScreenOverlays(std::vector<OrvScreenOverlay*>* overlays) {
  if (m_project == nullptr) return PaintProject::GetScreenOverlays(overlays);
  return m_project->GetScreenOverlays(overlays);
}
PaintOrvMgrProject::~PaintOrvMgrProject() = default;

int PaintOrvMgrProject::GetLayerCount() { return m_project != nullptr ? m_project->GetLayerCount() : 0; }

OrvLayer* PaintOrvMgrProject::GetCurrentLayer() {
  return m_project != nullptr ? m_project->GetCurrentLayer() : nullptr;
}

uint32_t PaintOrvMgrProject::ValidateCurrentLayer() {
  return m_project != nullptr ? m_project->ValidateCurrentLayer() : 0;
}

// The project fills its own array type, which is copied here into the renderer's vector. The
// return value is the number of ids copied, 0 without a project.
int PaintOrvMgrProject::GetLayerIdList(std::vector<uint32_t>& ids) {
  ids.clear();
  if (m_project == nullptr) return 0;
  QyArray<unsigned int> list;
  m_project->GetLayerIdList(list);
  for (ptrdiff_t i = 0; i < list.GetSize(); ++i) ids.push_back(list[i]);
  return static_cast<int>(ids.size());
}

OrvLayer* PaintOrvMgrProject::GetLayerById(uint32_t id) {
  return m_project != nullptr ? m_project->GetLayerById(id) : nullptr;
}

// Negative indexes are stopped here; the upper bound is left to the project.
OrvLayer* PaintOrvMgrProject::GetLayerAt(int index) {
  return m_project != nullptr && index >= 0 ? m_project->GetLayerAt(index) : nullptr;
}

OrvLayer* PaintOrvMgrProject::FindLayer(const char16_t* text) {
  return m_project != nullptr && text != nullptr ? m_project->FindLayer(text) : nullptr;
}

OrvLayer* PaintOrvMgrProject::FindLayerInFolders(const char16_t* title) {
  return m_project != nullptr && title != nullptr ? m_project->FindLayerInFolders(title) : nullptr;
}

RenderParams* PaintOrvMgrProject::GetSystemPaletteCached() {
  return m_project != nullptr ? m_project->GetSystemPaletteCached() : nullptr;
}

RenderParams* PaintOrvMgrProject::FindRenderParamsInFolders(const char16_t* title) {
  return m_project != nullptr && title != nullptr ? m_project->FindRenderParamsInFolders(title) : nullptr;
}

// The result is built in layers: defaults first, then the project's values, then the view's. The
// last two steps are independent, so an adapter without a view environment still delivers the
// credit settings and keeps the default marks.
void PaintOrvMgrProject::GetSysEnv(PaintSysEnv* env) {
  if (env == nullptr) return;
  *env = PaintSysEnv{};
  if (m_project != nullptr) {
    env->lengthDecimal = m_project->MeasureSettings().LengthDecimal;
    const OrvSysEnv& stored = m_project->SysEnv();
    env->creditText = stored.creditText;
    env->creditFlags = stored.creditFlags;
    env->creditPlace = stored.creditPlace;
    env->creditFont = stored.creditFont;
    env->creditTextColor = stored.creditTextColor;
    env->creditBackColor = stored.creditBackColor;
  }
  if (m_viewEnv != nullptr) {
    env->pntMetric = m_viewEnv->PntMetric;
    env->pntPattern = m_viewEnv->PntPattern;
    env->nodeMetric = m_viewEnv->NodeMetric;
    env->tNodePattern = m_viewEnv->TNodePattern;
  }
}

void PaintOrvMgrProject::SetViewScale(double denominator) {
  if (m_project != nullptr) m_project->SetLastScaleDenominator(denominator);
}

void PaintOrvMgrProject::SetViewRotation(double degrees) {
  if (m_project != nullptr) m_project->SetLastViewRotation(degrees);
}

OrvDb* PaintOrvMgrProject::FindDb(const char16_t* text) {
  return m_project != nullptr && text != nullptr ? m_project->FindDb(text) : nullptr;
}

std::u16string PaintOrvMgrProject::GetParam(const char16_t* key, const char16_t* defaultValue) {
  // A null default becomes an empty string because a std::u16string cannot be built from a null
  // pointer.
  if (m_project == nullptr) return defaultValue != nullptr ? defaultValue : u"";
  return m_project->GetParam(key, defaultValue);
}

int PaintOrvMgrProject::GetParamInt(const char16_t* key, int defaultValue) {
  return m_project != nullptr ? m_project->GetParamInt(key, defaultValue) : defaultValue;
}

double PaintOrvMgrProject::GetParamDouble(const char16_t* key, double defaultValue) {
  return m_project != nullptr ? m_project->GetParamDouble(key, defaultValue) : defaultValue;
}

int PaintOrvMgrProject::GetStatus() { return m_project != nullptr ? m_project->GetStatus() : 0; }

ScaleDispControl PaintOrvMgrProject::GetScaleDispControl() {
  return m_project != nullptr ? m_project->GetScaleDispControl() : ScaleDispControl{};
}

int PaintOrvMgrProject::GetBackgroundProjectCount() {
  return m_project != nullptr ? m_project->GetBackgroundProjectCount() : 0;
}

// Adapters are kept by project pointer, not by index, so the same background project gets the same
// adapter even if its index changes. The caller must not delete it.
PaintProject* PaintOrvMgrProject::GetBackgroundProject(int index) {
  OrvMgr* background = m_project != nullptr ? m_project->GetBackgroundProject(index) : nullptr;
  if (background == nullptr) return nullptr;
  // The reference is bound to the map's slot, which operator[] creates empty on first use;
  // assigning through it stores the new adapter in the map. The other per-object adapters below
  // work the same way.
  std::unique_ptr<PaintOrvMgrProject>& adapter = m_backgrounds[background];
  if (!adapter) adapter = std::make_unique<PaintOrvMgrProject>(background);
  return adapter.get();
}

PaintLayerServices* PaintOrvMgrProject::GetLayerServices(OrvLayer* layer) {
  if (layer == nullptr) return nullptr;
  std::unique_ptr<PaintOrvLayerServices>& services = m_services[layer];
  if (!services) services = std::make_unique<PaintOrvLayerServices>(m_project, layer);
  return services.get();
}

int PaintOrvMgrProject::GetSketchCount() { return m_project != nullptr ? m_project->GetZQShapeCount() : 0; }

// Keeping one adapter per sketch also keeps its icon patterns from paint to paint, and with them
// the pattern pointers already handed out.
PaintSketch* PaintOrvMgrProject::GetSketch(int index) {
  ZQShape* sketch = m_project != nullptr ? ZQGetProjectShape(*m_project, index) : nullptr;
  if (sketch == nullptr) return nullptr;
  std::unique_ptr<PaintZQSketch>& adapter = m_sketches[sketch];
  if (!adapter) adapter = std::make_unique<PaintZQSketch>(m_project, sketch);
  return adapter.get();
}

PaintQuickShape* PaintOrvMgrProject::GetQuickShape() {
  // The cast yields null both when the project has no quick shape and when the object is of
  // another type, so one test covers both.
  auto* shape = m_project != nullptr ? dynamic_cast<OrvQShape*>(m_project->GetQShape()) : nullptr;
  if (shape == nullptr) return nullptr;
  if (!m_quickShape) m_quickShape = std::make_unique<PaintOrvQShape>(shape);
  return m_quickShape.get();
}

int PaintOrvMgrProject::GetWebDrawingCount() { return m_project != nullptr ? m_project->GetCJShapeCount() : 0; }

PaintWebDrawing* PaintOrvMgrProject::GetWebDrawing(int index) {
  // As with the quick shape, a drawing of another type counts as absent. The caller can meet null
  // for an index below GetWebDrawingCount and has to skip it.
  auto* drawing = m_project != nullptr ? dynamic_cast<CJShape*>(m_project->GetCJShape(index)) : nullptr;
  if (drawing == nullptr) return nullptr;
  std::unique_ptr<PaintCJDrawing>& adapter = m_webDrawings[drawing];
  if (!adapter) adapter = std::make_unique<PaintCJDrawing>(drawing);
  return adapter.get();
}
