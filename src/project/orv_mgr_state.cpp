// OrvMgr's project-wide state: the modified state over its members, the
// change count, access flags handed to layers and tables, the title of the
// root folders, deferred loading and the refresh of all members.
#include <algorithm>
#include <vector>

#include "attrdb/orv_db.h"
#include "core/orv_change_hook.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "project/orv_mgr_disp_mode_layers.h"
#include "project/orv_print_info_member.h"
#include "project/orv_project_wai.h"
#include "project/orv_project_waline.h"
#include "project/orv_web_tile_member.h"
#include "raster/mesh/orv_hmesh_mgr.h"
#include "raster/orv_picture.h"
#include "raster/tin/orv_tin.h"
#include "render/symbology/render_params.h"

namespace {

constexpr int32_t kChangeKindProject = 1;

}  // namespace

// A read-only project ignores the call, clearing included. The earlier state comes from OrvBase,
// because this class's IsModified also counts the members and would hide a change of the project's
// own flag. Flags are compared as zero or non-zero, so going from 1 to 2 is not reported.
void OrvMgr::SetModified(int modified) {
  if (IsReadOnly()) return;
  const int before = OrvBase::IsModified();
  OrvBase::SetModified(modified);
  // A real change of the project's own flag is reported to the change hook.
  if ((before != 0) != (OrvBase::IsModified() != 0)) OrvNotifyChange(kChangeKindProject, GetObjectId(), 0, 1, 0, 0);
}

int OrvMgr::IsModified() const { return HasModifiedMarks(false); }

int OrvMgr::IsModifiedApartFromLayerFiles() const { return HasModifiedMarks(true); }

// Stops at the first mark found and always answers 0 for a read-only project, whatever its members
// report. With apartFromLayerFiles, a changed layer that has a path of its own does not count,
// since the project file stores just its path; a layer without a path is stored inline and does
// count.
int OrvMgr::HasModifiedMarks(bool apartFromLayerFiles) const {
  if (IsReadOnly()) return 0;
  if (OrvBase::IsModified()) return 1;
  if (apartFromLayerFiles) {
    // The layer folder's own mark, then the layers the project file holds.
    if (m_layerFolder->IsModified(-1)) return 1;
    std::vector<OrvLayer*> layers;
    m_layerFolder->CollectItems(layers);
    for (OrvLayer* layer : layers)
      if (layer->GetPathName().empty() && layer->IsModified()) return 1;
  } else if (m_layerFolder->IsModified(9999)) {
    return 1;
  }
  if (m_dbFolder->IsModified(9999) || m_renderFolder->IsModified(9999) || m_pictureFolder->IsModified(9999))
    return 1;
  if ((m_printInfo && m_printInfo->IsModified()) || m_printInfoFolder->IsModified(9999)) return 1;
  if (m_dispModeFolder->IsModified(9999)) return 1;
  if (m_dispMode->IsModified() || (m_webTile && m_webTile->IsModified()) || OrvIsWaiModified(m_wai) ||
      OrvIsWaLineModified(m_waLine))
    return 1;
  if ((m_webTile2 && m_webTile2->IsModified()) || m_tinFolder->IsModified(9999) || m_meshFolder->IsModified(9999))
    return 1;
  // The background-project folder answers for itself only, not for the
  // projects it holds.
  return m_backgroundFolder->IsModified(-1) ? 1 : 0;
}

void OrvMgr::ClearModified() { ClearModifiedMarks(false); }

void OrvMgr::ClearModifiedApartFromLayerFiles() { ClearModifiedMarks(true); }

// The counterpart of HasModifiedMarks. The project's own flag goes through SetModified, so
// clearing it can reach the change hook, and a read-only project keeps that flag while its members
// are still cleared. With keepLayerFiles, layers with a path keep their marks, so their unsaved
// changes remain visible to IsModified.
void OrvMgr::ClearModifiedMarks(bool keepLayerFiles) {
  SetModified(0);
  if (keepLayerFiles) {
    // The folders' own marks, then the layers the project file holds.
    m_layerFolder->SetModified(0, 0, 9999);
    std::vector<OrvLayer*> layers;
    m_layerFolder->CollectItems(layers);
    for (OrvLayer* layer : layers)
      if (layer->GetPathName().empty()) layer->ClearModified();
  } else {
    m_layerFolder->ClearModified();
  }
  m_dbFolder->ClearModified();
  m_renderFolder->ClearModified();
  m_backgroundFolder->ClearModified();
  m_pictureFolder->ClearModified();
  if (m_printInfo) m_printInfo->ClearModified();
  m_printInfoFolder->ClearModified();
  m_dispMode->ClearModified();
  m_dispModeFolder->ClearModified();
  if (m_webTile) m_webTile->ClearModified();
  if (m_webTile2) m_webTile2->ClearModified();
  m_tinFolder->ClearModified();
  m_meshFolder->ClearModified();
  OrvClearWaiModified(m_wai);
  OrvClearWaLineModified(m_waLine);
}

// The highest count among the project and the members visited, not a sum: a project at 5 with a
// layer at 9 and a table at 7 answers 9. Null members are skipped. Pictures and background
// projects are not visited, so their counts do not show here.
uint32_t OrvMgr::GetChangeCount() const {
  uint32_t count = OrvBase::GetChangeCount();
  auto take = [&count](const OrvBase* object) {
    if (object) count = std::max(count, object->GetChangeCount());
  };
  for (int i = 0, n = m_layerFolder->CountItems(9999); i < n; ++i) take(m_layerFolder->GetItemAt(i));
  for (int i = 0, n = m_dbFolder->CountItems(9999); i < n; ++i) take(m_dbFolder->GetItemAt(i));
  for (int i = 0, n = m_renderFolder->CountItems(9999); i < n; ++i) take(m_renderFolder->GetItemAt(i));
  take(m_dispMode);
  take(m_printInfo);
  for (int i = 0, n = m_printInfoFolder->CountItems(9999); i < n; ++i) take(m_printInfoFolder->GetItemAt(i));
  take(m_webTile);
  take(m_webTile2);
  for (int i = 0, n = m_tinFolder->CountItems(9999); i < n; ++i) take(m_tinFolder->GetItemAt(i));
  for (int i = 0, n = m_meshFolder->CountItems(9999); i < n; ++i) take(m_meshFolder->GetItemAt(i));
  return count;
}

// Only the low byte of userLevel is compared, so 0x105 counts as 5; a level equal to the threshold
// passes. A refusal answers null before anything is changed. Once the project accepts, the flag is
// handed to its layers and tables, whose own answers are ignored.
OrvBase* OrvMgr::SetAccessFlagA(int userLevel, int allow) {
  if ((userLevel & 0xFF) < GetAccessThreshold(1)) return nullptr;
  OrvBase::SetAccessFlagA(userLevel, allow);
  for (int i = 0, n = GetLayerCount(); i < n; ++i)
    if (OrvLayer* layer = m_layerFolder->GetItemAt(i)) layer->SetAccessFlagA(userLevel & 0xFF, allow);
  for (int i = 0, n = GetDbCount(); i < n; ++i)
    if (OrvDb* table = m_dbFolder->GetItemAt(i)) table->SetAccessFlagA(userLevel & 0xFF, allow);
  return this;
}

// Works as SetAccessFlagA does, but is checked against threshold 2, so a level may be enough for
// one flag and not for the other.
OrvBase* OrvMgr::SetAccessFlagB(int userLevel, int allow) {
  if ((userLevel & 0xFF) < GetAccessThreshold(2)) return nullptr;
  OrvBase::SetAccessFlagB(userLevel, allow);
  for (int i = 0, n = GetLayerCount(); i < n; ++i)
    if (OrvLayer* layer = m_layerFolder->GetItemAt(i)) layer->SetAccessFlagB(userLevel & 0xFF, allow);
  for (int i = 0, n = GetDbCount(); i < n; ++i)
    if (OrvDb* table = m_dbFolder->GetItemAt(i)) table->SetAccessFlagB(userLevel & 0xFF, allow);
  return this;
}

// Checked against threshold 3. Nothing is returned, so a caller cannot tell a refusal from
// success.
void OrvMgr::SetAccessFlags(int userLevel, int flags) {
  if ((userLevel & 0xFF) < GetAccessThreshold(3)) return;
  OrvBase::SetAccessFlags(userLevel, flags);
  for (int i = 0, n = GetLayerCount(); i < n; ++i)
    if (OrvLayer* layer = m_layerFolder->GetItemAt(i)) layer->SetAccessFlags(userLevel & 0xFF, flags);
  for (int i = 0, n = GetDbCount(); i < n; ++i)
    if (OrvDb* table = m_dbFolder->GetItemAt(i)) table->SetAccessFlags(userLevel & 0xFF, flags);
}

namespace {

// Gives a folder a new title without changing what it reports as modified.
template <class T>
void RetitleQuietly(OrvFolder<T>* folder, const char16_t* title) {
  // The state must be read before SetTitle; read afterwards it would include any mark left by the
  // new title.
  const int modified = folder->IsModified(9999);
  folder->SetTitle(title);
  folder->SetModified(modified, 0, 9999);
}

}  // namespace

// Only the layer, table and rendering-parameter roots follow the project's title. The answer is
// that of OrvBase alone.
int OrvMgr::SetTitle(const char16_t* title) {
  const int changed = OrvBase::SetTitle(title);
  RetitleQuietly(m_layerFolder, title);
  RetitleQuietly(m_dbFolder, title);
  RetitleQuietly(m_renderFolder, title);
  return changed;
}

// Both parameters are ignored; members are called with 0 and no progress. The answers are joined
// with |=, which does not short-circuit, so every layer and table is asked even after one has
// loaded something. The result is non-zero when at least one did.
int OrvMgr::LoadDeferred(int, QyProgress*) {
  int loaded = 0;
  for (int i = GetLayerCount() - 1; i >= 0; --i)
    if (OrvLayer* layer = m_layerFolder->GetItemAt(i)) loaded |= layer->LoadDeferred(0, nullptr);
  for (int i = GetDbCount() - 1; i >= 0; --i)
    if (OrvDb* table = m_dbFolder->GetItemAt(i)) loaded |= table->LoadDeferred(0, nullptr);
  return loaded;
}

// Answers 0 at once for an unregistered project or while a refresh of this one is running. The
// second test ends the recursion when background projects lead back here. A completed refresh
// answers 1, except with mode 1 and at least one layer: then the layer list is rebuilt and the
// answer is 0.
int OrvMgr::RefreshObjects(int mode) {
  if (!IsRegistered() || m_refreshing) return 0;
  m_refreshing = 1;
  std::vector<OrvLayer*> layers;
  m_layerFolder->CollectItems(layers);
  for (OrvLayer* layer : layers) layer->RefreshStates(0xFFFF);
  std::vector<OrvDb*> tables;
  m_dbFolder->CollectItems(tables);
  // Adds to the tables already collected, so the loop below refreshes ordinary and shadow tables
  // alike.
  m_shadowDbFolder->CollectItems(tables);
  for (OrvDb* table : tables) table->RefreshFieldStates(0xFFFF);
  std::vector<OrvMgr*> backgrounds;
  m_backgroundFolder->CollectItems(backgrounds);
  // Mode 0 refreshes the background project without rebuilding its layer list.
  for (OrvMgr* project : backgrounds) project->RefreshObjects(0);
  if (m_dispMode != nullptr) {
    OrvMgrDispModeProject own(*this);
    m_dispMode->TakeLayersFrom(&own, 0);
  }
  // Lowered before the layer list is rebuilt, so RebuildLayerList runs outside the guard.
  m_refreshing = 0;
  if (mode != 1) return 1;
  if (GetLayerCount() == 0) return 1;
  RebuildLayerList();
  return 0;
}
