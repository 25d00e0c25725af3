// The manager's membership, settings, geometry, drawing order and height
// lookup.
#include "raster/mesh/orv_hmesh_mgr.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/orv_object_registry.h"
#include "crs/utm_converter.h"
#include "foundation/qy_char16.h"
#include "foundation/qy_ui_language.h"
#include "raster/mesh/h3d_params.h"
#include "raster/mesh/hcolor_map.h"
#include "raster/mesh/orv_hmesh.h"
#include "raster/mesh/orv_hwmesh.h"

namespace {

OrvBase* CreateManager() { return new OrvHMeshMgr(); }

// A function-local static is built on first use, so the registry exists before the first manager
// registers, whatever the order in which static objects are initialised.
OrvObjectRegistry<OrvHMeshMgr>& Registry() {
  static OrvObjectRegistry<OrvHMeshMgr> registry;
  return registry;
}

// A bit of m_modified, combined by OR so that the other bits survive.
constexpr int32_t kModifiedDisplay = 2;
// HeightAt treats a height below this as no answer and goes on to the next mesh.
constexpr double kSkipBelowMetres = -9000;

}  // namespace

const OrvRuntimeClass OrvHMeshMgr::kRuntimeClass = {"OrvHMeshMgr", &CreateManager};
const OrvRuntimeClass* OrvHMeshMgr::GetRuntimeClass() const { return &kRuntimeClass; }

// One registered number serves as object id, as the number in the default title and as the key for
// OrvFindHMeshMgrById. Slot 0 receives a default ramp and default parameters, both owned by the
// manager.
OrvHMeshMgr::OrvHMeshMgr() {
  m_registeredId = Registry().Register(this);
  SetObjectId(m_registeredId);
  const std::u16string word = QyIsJapaneseUi() ? u"標高プロジェクト" : u"HMeshProject";
  SetTitle((word + u"-" + qy_text::FromAscii(std::to_string(m_registeredId))).c_str());
  auto* ramp = new HColorMap();
  ramp->NoDataColor = ramp->BackColorTop = ramp->BackColorBottom = 0xFFFFFF;
  m_ramps[0] = ramp;
  m_params[0] = new H3DParams();
}

// Unregisters first, so that a lookup by id no longer finds a manager whose meshes are being
// deleted. The current mesh and the listed meshes are deleted separately, so m_current must never
// also stand in m_meshes.
OrvHMeshMgr::~OrvHMeshMgr() {
  Registry().Unregister(m_registeredId, this);
  delete m_current;
  for (OrvHMesh* mesh : m_meshes) delete mesh;
  for (HColorMap* ramp : m_ramps) delete ramp;
  for (H3DParams* params : m_params) delete params;
  for (OrvHWMesh* tiled : m_tiled) delete tiled;
}

OrvHMeshMgr* OrvFindHMeshMgrById(int id) { return Registry().Find(id); }

int OrvHMeshMgr::IsRegistered() const { return OrvFindHMeshMgrById(m_registeredId) == this ? 1 : 0; }

OrvHMesh* OrvHMeshMgr::GetMesh(int index) const {
  return index >= 0 && index < GetCount() ? m_meshes[static_cast<size_t>(index)] : nullptr;
}

OrvHWMesh* OrvHMeshMgr::GetTiledMesh(int index) const {
  return index >= 0 && index < GetTiledCount() ? m_tiled[static_cast<size_t>(index)] : nullptr;
}

// On 1 the manager owns the mesh and deletes it in its destructor; on 0 the caller still does. The
// extent and the local scales are not worked out here; Rebuild does that.
int OrvHMeshMgr::AddMesh(OrvHMesh* mesh) {
  if (mesh == nullptr) return 0;
  if (m_meshes.size() >= m_capacity) {
    // An array that cannot grow refuses the mesh, which stays the caller's.
    const size_t grown = m_capacity * 2 + 1024;
    // Room is reserved ahead, so the push_back below does not have to reallocate. A capacity of
    // 1,024 grows to 3,072.
    try {
      m_meshes.reserve(grown);
    } catch (const std::exception&) {
      return 0;
    }
    m_capacity = grown;
  }
  m_meshes.push_back(mesh);
  mesh->Owner = this;
  SetModified(1);
  // Deletes the current mesh, so a pointer to it taken earlier from GetWorkingMesh is no longer
  // valid.
  DiscardCurrentMesh(0);
  return 1;
}

int OrvHMeshMgr::AddMeshChecked(OrvHMesh* mesh) {
  if (mesh == nullptr) return 0;
  // Rebuild joins the rectangles without converting them, so degrees and plane metres must not
  // mix. Only the first mesh is compared; datum and zones are not.
  if (!m_meshes.empty() && mesh->CoordType != m_meshes[0]->CoordType) return 0;
  return AddMesh(mesh);
}

int OrvHMeshMgr::AddTiledMesh(OrvHWMesh* tiled) {
  if (tiled == nullptr) return 0;
  m_tiled.push_back(tiled);
  SetModified(1);
  return 1;
}

// The current mesh wins; without one, a sole mesh stands in. With no mesh or several, the answer
// is null.
OrvHMesh* OrvHMeshMgr::GetWorkingMesh() const {
  if (m_current != nullptr) return m_current;
  return m_meshes.size() == 1 ? m_meshes[0] : nullptr;
}

// A non-zero keep lets go of the mesh without deleting it, and whoever holds the pointer must then
// delete it.
void OrvHMeshMgr::DiscardCurrentMesh(int keep) {
  if (!keep) delete m_current;
  m_current = nullptr;
}

// The manager takes over the ramp and deletes the one it replaces; passing the ramp already in the
// slot is harmless, and null empties the slot. With a slot out of range nothing is taken, so the
// ramp stays the caller's.
void OrvHMeshMgr::SetColorMap(int slot, HColorMap* ramp) {
  if (slot < 0 || slot >= kSlots) return;
  if (m_ramps[static_cast<size_t>(slot)] != ramp) delete m_ramps[static_cast<size_t>(slot)];
  m_ramps[static_cast<size_t>(slot)] = ramp;
  SetModified(1);
}

HColorMap* OrvHMeshMgr::GetColorMap(int slot) const {
  return slot >= 0 && slot < kSlots ? m_ramps[static_cast<size_t>(slot)] : nullptr;
}

// Ownership follows the same rules as in SetColorMap.
void OrvHMeshMgr::SetH3DParams(int slot, H3DParams* params) {
  if (slot < 0 || slot >= kSlots) return;
  if (m_params[static_cast<size_t>(slot)] != params) delete m_params[static_cast<size_t>(slot)];
  m_params[static_cast<size_t>(slot)] = params;
  SetModified(1);
}

H3DParams* OrvHMeshMgr::GetH3DParams(int slot) const {
  return slot >= 0 && slot < kSlots ? m_params[static_cast<size_t>(slot)] : nullptr;
}

void OrvHMeshMgr::MarkDisplayChanged() { m_modified |= kModifiedDisplay; }

void OrvHMeshMgr::SetVisible(int visible) {
  // Compares truth values, so going from 1 to 2 is no change and the stored value stays 1.
  if ((visible != 0) == (Visible != 0)) return;
  Visible = visible;
  MarkDisplayChanged();
}

void OrvHMeshMgr::SetBlendLevel(int level) {
  if (level == BlendLevel) return;
  BlendLevel = level;
  MarkDisplayChanged();
}

void OrvHMeshMgr::SetBlendMode(int mode) {
  if (mode == BlendMode) return;
  BlendMode = mode;
  MarkDisplayChanged();
}

void OrvHMeshMgr::SetKeyColorFlag(int flag) {
  if (flag == KeyColorFlag) return;
  KeyColorFlag = flag;
  MarkDisplayChanged();
}

void OrvHMeshMgr::SetKeyColor(uint32_t colour) {
  if (colour == KeyColor) return;
  KeyColor = colour;
  MarkDisplayChanged();
}

// Marks the display as changed on every call, since the new settings are not compared with the
// old.
void OrvHMeshMgr::SetScaleDispControl(const ScaleDispControl& control) {
  m_scale = control;
  MarkDisplayChanged();
}

int OrvHMeshMgr::GetExtent(QyDRect* out) const {
  if (!HasData()) return 0;
  const CoordBlock& b = GetBlock();
  if (b.Type == kCoordPlane) {
    *out = QyDRect(b.RectQP[0].x, b.RectQP[0].y, b.RectQP[2].x, b.RectQP[2].y);
  } else if (b.Type == kCoordPaper) {
    // The paper size is scaled up to the ground: a width of 297 at 1:25,000 gives 297 x 25,000 /
    // 1,000 = 7,425.
    out->x1 = b.PaperOrigin.x, out->y1 = b.PaperOrigin.y;
    out->x2 = out->x1 + b.PaperWidth * b.PaperScaleDenomi / 1000;
    out->y2 = out->y1 + b.PaperHeight * b.PaperScaleDenomi / 1000;
  } else {
    *out = QyDRect(b.DegQP[0].x, b.DegQP[0].y, b.DegQP[2].x, b.DegQP[2].y);
  }
  return 1;
}

// A scale and an offset for each axis, both set by Rebuild; z passes through unchanged. For a
// plane system this is the identity, for degrees it gives metres from the lower corner of the
// joint extent.
int OrvHMeshMgr::ToLocalMetric(const _FPOINT& in, _FPOINT* out) const {
  out->x = in.x * LocalScaleX + LocalOffsetX;
  out->y = in.y * LocalScaleY + LocalOffsetY;
  out->z = in.z;
  return 1;
}

// Two opposite corners are enough, because the mapping scales each axis separately and does not
// rotate.
int OrvHMeshMgr::ToLocalMetricRect(const QyDRect& in, QyDRect* out) const {
  _FPOINT a, b;
  ToLocalMetric(_FPOINT(in.x1, in.y1, 0), &a);
  ToLocalMetric(_FPOINT(in.x2, in.y2, 0), &b);
  *out = QyDRect(a.x, a.y, b.x, b.y);
  return 1;
}

int OrvHMeshMgr::GetExtentLocal(QyDRect* out) const {
  QyDRect extent;
  if (!GetExtent(&extent)) return 0;
  return ToLocalMetricRect(extent, out);
}

double OrvHMeshMgr::MaxCellSize(double* cellHeight) const {
  double width = 0, height = 0;
  bool first = true;
  // Width and height are maximised independently and may come from different meshes: cells of 10 x
  // 5 and 4 x 8 give 10 and 8.
  auto fold = [&](double w, double h) {
    if (first || w > width) width = w;
    if (first || h > height) height = h;
    first = false;
  };
  for (const OrvHMesh* mesh : m_meshes) {
    double h = 0;
    // Passing null makes the mesh answer its stored UPP; a pointer makes it work both sides out
    // from its extent.
    const double w = mesh->GetCellSizeXY(cellHeight != nullptr ? &h : nullptr);
    fold(w, h);
  }
  for (OrvHWMesh* tiled : m_tiled) {
    double h = 0;
    const double w = tiled->GetCellSizeXY(cellHeight != nullptr ? &h : nullptr);
    fold(w, h);
  }
  if (cellHeight != nullptr) *cellHeight = height;
  return width;
}

// Refreshes each mesh's derived values, joins all extents and derives the local metric mapping
// from the result. Call it after meshes are added or moved, and before FitColorMapToHeights, which
// reads the minima and maxima computed here. Flag bit 0 leaves the UPP of the plain meshes as it
// is.
void OrvHMeshMgr::Rebuild(int flags) {
  if (!HasData()) return;
  QyDRect u;
  bool started = false;
  CoordBlock& block = Block();
  for (OrvHMesh* mesh : m_meshes) {
    mesh->ComputeMinMax(flags);
    const QyDRect& r = mesh->Rect;
    // The first mesh decides coordinate type, datum and zones for the whole manager; later ones
    // only widen the rectangle.
    if (!started) {
      u = r;
      started = true;
      block.Type = static_cast<uint8_t>(mesh->CoordType);
      block.JGD = static_cast<uint8_t>(mesh->JGD);
      block.RectKei = mesh->KEI;
      block.UtmZone = mesh->UtmZone;
    } else {
      u.x1 = std::min(u.x1, r.x1), u.y1 = std::min(u.y1, r.y1);
      u.x2 = std::max(u.x2, r.x2), u.y2 = std::max(u.y2, r.y2);
    }
  }
  for (OrvHWMesh* tiled : m_tiled) {
    const QyDRect r = tiled->GetExtentRect();
    // A tiled mesh supplies the coordinate block only when there is no plain mesh.
    if (!started) {
      u = r;
      started = true;
      SetBlock(tiled->GetBlock());
    } else {
      u.x1 = std::min(u.x1, r.x1), u.y1 = std::min(u.y1, r.y1);
      u.x2 = std::max(u.x2, r.x2), u.y2 = std::max(u.y2, r.y2);
    }
  }
  CoordBlock& b = Block();
  if (b.Type == kCoordPlane) {
    b.RectQP[0].x = u.x1, b.RectQP[0].y = u.y1;
    b.RectQP[2].x = u.x2, b.RectQP[2].y = u.y2;
    LocalScaleX = LocalScaleY = 1;
    LocalOffsetX = LocalOffsetY = 0;
  } else {
    b.DegQP[0].x = u.x1, b.DegQP[0].y = u.y1;
    b.DegQP[2].x = u.x2, b.DegQP[2].y = u.y2;
    const double lon = (u.x1 + u.x2) / 2, lat = (u.y1 + u.y2) / 2;
    UtmConverter utm;
    utm.SetZoneFromLongitude(lon);
    double dx = 0, dy = 0;
    // Metres per degree are measured over 0.001 degree at the centre of the joint extent, so the
    // mapping fits best there.
    utm.LonLatToGridRef(lon, lat, 0.001, &dx, &dy);
    LocalScaleX = dx * 1000, LocalScaleY = dy * 1000;
    // The offsets put the corner (x1, y1) at 0, 0: with x1 = 139 and 91,000 m a degree, longitude
    // 139.01 maps to 910.
    LocalOffsetX = -u.x1 * LocalScaleX, LocalOffsetY = -u.y1 * LocalScaleY;
  }
  b.Rotated = 0;
  Recompute();
}

void OrvHMeshMgr::FitColorMapToHeights() {
  HColorMap* ramp = GetColorMap(0);
  // Tiled meshes do not count here: with only those, the ramp stays unchanged.
  if (ramp == nullptr || m_meshes.empty() || ramp->GetEntries().empty()) return;
  double low = m_meshes[0]->GetMinHeight(), high = m_meshes[0]->GetMaxHeight();
  for (const OrvHMesh* mesh : m_meshes) {
    low = std::min(low, mesh->GetMinHeight());
    high = std::max(high, mesh->GetMaxHeight());
  }
  std::vector<HColorEntry> entries = ramp->GetEntries();
  // Both values are taken before the loop, which overwrites the heights they come from. Entries at
  // 0, 50 and 100 fitted to heights of 200 to 600 m move to 200, 400 and 600; a ramp without any
  // span collapses to the lowest height.
  const double first = entries.front().Height, span = entries.back().Height - first;
  for (HColorEntry& e : entries)
    e.Height = span != 0 ? low + (e.Height - first) / span * (high - low) : low;
  // Set outright so that rounding in the scaling cannot leave the top entry just off the highest
  // height.
  entries.back().Height = span != 0 ? high : low;
  ramp->SetEntries(entries.data(), static_cast<int>(entries.size()));
}

// Puts coarse cells first and fine ones last. HeightAt walks the list from its end, so this order
// also makes it ask the finest mesh first.
void OrvHMeshMgr::SortForDrawing() {
  if (m_meshes.size() > 1) {
    // The keys fall along the present order (-1, -2, -3), and the larger key sorts first, so
    // meshes of equal cell size keep their order: sizes 10, 50, 10 become 50, first 10, second 10.
    for (size_t i = 0; i < m_meshes.size(); ++i) m_meshes[i]->SetSortKey(-static_cast<double>(i + 1));
    std::stable_sort(m_meshes.begin(), m_meshes.end(), [](const OrvHMesh* a, const OrvHMesh* b) {
      const double ca = a->GetCellSizeXY(nullptr), cb = b->GetCellSizeXY(nullptr);
      if (ca != cb) return ca > cb;
      return a->SortKey > b->SortKey;
    });
  }
  if (m_tiled.size() > 1)
    std::stable_sort(m_tiled.begin(), m_tiled.end(), [](OrvHWMesh* a, OrvHWMesh* b) {
      return a->GetCellSizeXY(nullptr) > b->GetCellSizeXY(nullptr);
    });
}

// Asks the working mesh, then the plain meshes from last to first, then the tiled ones likewise. A
// non-null answer with cell 0 is an OrvHWMesh, one with another cell number an OrvHMesh. The
// height counts only when the answer is not null, as a skipped mesh may have written to it.
const void* OrvHMeshMgr::HeightAt(const _FPOINT& point, double* height, int mode, int64_t* cell) const {
  double scratch = 0;
  double* out = height != nullptr ? height : &scratch;
  if (OrvHMesh* working = GetWorkingMesh()) {
    const int64_t answer = working->HeightAt(point.x, point.y, out, mode);
    // The lower height limit is not applied to the working mesh; any cell it reports is accepted.
    if (answer != 0) {
      if (cell != nullptr) *cell = answer;
      return working;
    }
  }
  for (int i = GetCount() - 1; i >= 0; --i) {
    const int64_t answer = m_meshes[static_cast<size_t>(i)]->HeightAt(point.x, point.y, out, mode);
    // A very low height lets a mesh further down the list answer instead. Without a height pointer
    // this test is left out, and the first mesh reporting a cell wins.
    if (answer == 0 || (height != nullptr && *height < kSkipBelowMetres)) continue;
    if (cell != nullptr) *cell = answer;
    return m_meshes[static_cast<size_t>(i)];
  }
  for (int i = GetTiledCount() - 1; i >= 0; --i) {
    if (!m_tiled[static_cast<size_t>(i)]->HeightAt(point.x, point.y, out, mode)) continue;
    if (height != nullptr && *height < kSkipBelowMetres) continue;
    if (cell != nullptr) *cell = 0;
    return m_tiled[static_cast<size_t>(i)];
  }
  if (cell != nullptr) *cell = 0;
  return nullptr;
}
