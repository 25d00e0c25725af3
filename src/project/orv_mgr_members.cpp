// OrvMgr's member operations: layers with the current layer and the ordered
// layer id list, attribute tables, rendering parameters and the system
// palette, background projects, the area map and the single records.
#include <algorithm>
#include <vector>

#include "attrdb/orv_db.h"
#include "foundation/qy_mem_file.h"
#include "layers/orv_layer.h"
#include "platform/plat_fs.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "render/symbology/render_params.h"

namespace {

// A path match wins over a title match, so an item whose title equals another item's path is not
// found by that text.
template <class T>
T* FindPathThenTitle(OrvFolder<T>* folder, const char16_t* text) {
  if (!folder || !text) return nullptr;
  if (T* item = folder->FindByPath(text)) return item;
  return folder->FindByName(text, 9999);
}

}  // namespace

// ---- Layers ----

int OrvMgr::GetLayerCount() const { return m_layerFolder ? m_layerFolder->CountItems(9999) : 0; }

OrvLayer* OrvMgr::GetLayerAt(int index) {
  // A negative index asks for the current layer, which may pick a new current layer and mark the
  // project modified.
  if (index < 0) return GetCurrentLayer();
  return m_layerFolder->GetItemAt(index);
}

OrvLayer* OrvMgr::GetLayer(uint32_t key, int byIndex) {
  // By index, a key of 0xFFFFFFFF turns into -1 and so also means the current layer.
  if (byIndex) return GetLayerAt(static_cast<int>(key));
  return m_layerFolder->GetItem(key, 0);
}

OrvLayer* OrvMgr::GetLayerById(uint32_t id) const { return m_layerFolder->FindById(id); }

OrvLayer* OrvMgr::FindLayer(const char16_t* text) const {
  return FindPathThenTitle(m_layerFolder, text);
}

OrvLayer* OrvMgr::FindLayerInFolders(const char16_t* title) const {
  return title ? m_layerFolder->FindByName(title, 9999) : nullptr;
}

int OrvMgr::IndexOfLayer(uint32_t id) const { return m_layerFolder->IndexOfItem(id); }

// The id is validated first, so the folder is asked for a layer it holds, or for 0 when it has
// none.
int OrvMgr::GetCurrentLayerIndex() { return m_layerFolder->IndexOfItem(ValidateCurrentLayer()); }

// Keeps the current id if its layer is found, else moves to the folder's first layer and marks the
// project modified. With searchProgram the layer may lie outside this project's folder, and the id
// is kept when nothing is found; without it, the id becomes 0.
uint32_t OrvMgr::FallbackCurrentLayer(bool searchProgram) {
  OrvLayer* layer = searchProgram ? OrvFindLayerById(static_cast<int>(m_currentLayerId))
                                  : m_layerFolder->FindById(m_currentLayerId);
  if (!layer) {
    layer = m_layerFolder->FirstItem();
    if (layer) SetModified(1);
  }
  if (layer)
    m_currentLayerId = static_cast<uint32_t>(layer->GetObjectId());
  else if (!searchProgram)
    m_currentLayerId = 0;
  return m_currentLayerId;
}

OrvLayer* OrvMgr::GetCurrentLayer() {
  OrvLayer* layer = OrvFindLayerById(static_cast<int>(m_currentLayerId));
  if (!layer) {
    layer = m_layerFolder->FirstItem();
    if (layer) SetModified(1);
  }
  // When no layer is found the old id stays and null is returned; ValidateCurrentLayer is the one
  // that resets it to 0.
  if (layer) m_currentLayerId = static_cast<uint32_t>(layer->GetObjectId());
  return layer;
}

uint32_t OrvMgr::ValidateCurrentLayer() { return FallbackCurrentLayer(false); }

int OrvMgr::SetCurrentLayer(uint32_t key, int byIndex) {
  OrvLayer* layer = m_layerFolder->GetItem(key, byIndex);
  if (!layer) return 0;
  const uint32_t id = static_cast<uint32_t>(layer->GetObjectId());
  if (id != m_currentLayerId) {
    // A layer whose loading was put off is loaded before it becomes current. Choosing the layer
    // that is already current skips this, the modified mark and the rebuild.
    if (layer->GetLoadState() == 1) layer->LoadDeferred(0, nullptr);
    m_currentLayerId = id;
    SetModified(1);
    RebuildLayerList();
  }
  return 1;
}

int OrvMgr::IsCurrentLayer(uint32_t key, int byIndex) {
  OrvLayer* layer = m_layerFolder->GetItem(key, byIndex);
  return layer && static_cast<uint32_t>(layer->GetObjectId()) == m_currentLayerId ? 1 : 0;
}

uint32_t OrvMgr::AddLayer(OrvLayer* layer) {
  if (!layer) return 0;
  layer->SetOwnerProject(this);
  m_layerFolder->AddItem(layer);
  SetModified(1);
  // The rebuild also validates the current layer, so the first layer added to an empty project
  // becomes the current one.
  RebuildLayerList();
  return static_cast<uint32_t>(layer->GetObjectId());
}

int OrvMgr::RemoveLayer(uint32_t key, int byIndex, int deleteLayer) {
  OrvLayer* layer = m_layerFolder->GetItem(key, byIndex);
  if (!layer) return 0;
  const uint32_t id = static_cast<uint32_t>(layer->GetObjectId());
  OrvFolder<OrvLayer>* holder = nullptr;
  // The folder has to be looked up before the removal, while it still holds the layer. It stays
  // null when another layer is current, and the loop below then does nothing.
  if (id == ValidateCurrentLayer()) holder = m_layerFolder->FindFolderOfItem(id);
  // The owner is cleared first because RemoveItem may delete the layer.
  layer->SetOwnerProject(nullptr);
  const int removed = m_layerFolder->RemoveItem(key, byIndex, deleteLayer);
  // Looks for the new current layer close to the removed one: the first layer of its folder, else
  // of the parent folder, and so on up. If none is left, the rebuild below sets the id to 0.
  for (OrvFolder<OrvLayer>* folder = holder; folder; folder = folder->GetParent()) {
    if (OrvLayer* first = folder->FirstItem()) {
      m_currentLayerId = static_cast<uint32_t>(first->GetObjectId());
      break;
    }
  }
  if (removed) {
    SetModified(1);
    RebuildLayerList();
  }
  return removed;
}

int OrvMgr::ReplaceLayer(uint32_t oldId, OrvLayer* layer) {
  // An old id of 0 means there is nothing to replace, so the layer is simply added.
  if (oldId == 0) return AddLayer(layer) ? 1 : 0;
  if (!layer) return 0;
  const uint32_t current = m_currentLayerId;
  OrvLayer* old = GetLayerById(oldId);
  if (!m_layerFolder->ReplaceItem(oldId, layer)) return 0;
  layer->SetOwnerProject(this);
  if (old) {
    // The new layer takes over status and access settings. The old one is read after the
    // replacement, so ReplaceItem must leave it alive; it is not deleted here either.
    layer->SetStatus(old->GetStatus());
    layer->SetAccessFlags(old->GetAccessThreshold4(), old->GetAccessFlags());
  }
  // This must come before the rebuild, whose validation would no longer find the old id and would
  // make the folder's first layer current.
  if (oldId == current) m_currentLayerId = static_cast<uint32_t>(layer->GetObjectId());
  RebuildLayerList();
  SetModified(1);
  return 1;
}

// Sets each layer's owner and fills m_layerIds, highest order value first. Call it after any
// change to the layers or their order values.
void OrvMgr::RebuildLayerList() {
  ValidateCurrentLayer();
  std::vector<OrvLayer*> layers;
  m_layerFolder->CollectItems(layers);
  bool allEqual = true;
  for (OrvLayer* layer : layers) {
    layer->SetOwnerProject(this);
    if (layer->GetOrderValue() != layers.front()->GetOrderValue()) allEqual = false;
  }
  // The sort is stable, so layers with equal values keep their folder order: A, B, C, D with
  // values 1, 3, 3, 2 become B, C, D, A. When all are equal the folder order stands as it is.
  if (!allEqual)
    std::stable_sort(layers.begin(), layers.end(), [](const OrvLayer* a, const OrvLayer* b) {
      return a->GetOrderValue() > b->GetOrderValue();
    });
  m_layerIds.SetSize(static_cast<int>(layers.size()));
  for (size_t i = 0; i < layers.size(); ++i)
    m_layerIds[static_cast<int>(i)] = static_cast<unsigned int>(layers[i]->GetObjectId());
}

int OrvMgr::GetLayerIdList(QyArray<unsigned int>& ids) {
  // Only a differing count triggers a rebuild here. A changed order value leaves the count alone,
  // so whoever changes one must call RebuildLayerList. The caller gets a copy of the list.
  if (m_layerIds.GetSize() != GetLayerCount()) RebuildLayerList();
  ids.Copy(m_layerIds);
  return ids.GetSize();
}

// ---- Attribute tables ----

int OrvMgr::GetDbCount() const { return m_dbFolder->CountItems(9999); }

OrvDb* OrvMgr::GetDbAt(int index) const { return m_dbFolder->GetItemAt(index); }

OrvDb* OrvMgr::GetDbItem(uint32_t key, int byIndex) const { return m_dbFolder->GetItem(key, byIndex); }

OrvDb* OrvMgr::GetDbById(uint32_t id) const { return m_dbFolder->FindById(id); }

OrvDb* OrvMgr::FindDb(const char16_t* text) const { return FindPathThenTitle(m_dbFolder, text); }

OrvDb* OrvMgr::FindDbInFolders(const char16_t* title) const {
  return title ? m_dbFolder->FindByName(title, 9999) : nullptr;
}

uint32_t OrvMgr::AddDb(OrvDb* table) {
  if (!table) return 0;
  // The owner is set only once the folder has taken the table, so a refused table is left
  // untouched.
  if (!m_dbFolder->AddItem(table)) return 0;
  table->SetOwnerProject(this);
  SetModified(1);
  return static_cast<uint32_t>(table->GetObjectId());
}

int OrvMgr::RemoveDb(uint32_t key, int byIndex) {
  OrvDb* table = m_dbFolder->GetItem(key, byIndex);
  if (!table) return 0;
  // The last argument keeps the table from being deleted: it is used again below and afterwards
  // belongs to the caller.
  const int removed = m_dbFolder->RemoveItem(key, byIndex, 0);
  if (removed) {
    table->SetOwnerProject(nullptr);
    SetModified(1);
  }
  return removed;
}

// ---- Rendering parameters and the system palette ----

int OrvMgr::GetRenderParamsCount() const { return m_renderFolder->CountItems(9999); }

RenderParams* OrvMgr::GetRenderParamsAt(int index) {
  if (index == -1) return GetSystemPaletteCached();
  return m_renderFolder->GetItemAt(index);
}

RenderParams* OrvMgr::GetRenderParams(uint32_t key, int byIndex) {
  // This key means the system palette whatever byIndex says, matching index -1 in
  // GetRenderParamsAt.
  if (key == 0xFFFFFFFFu) return GetSystemPaletteCached();
  return m_renderFolder->GetItem(key, byIndex);
}

RenderParams* OrvMgr::FindRenderParams(const char16_t* text) const {
  return FindPathThenTitle(m_renderFolder, text);
}

RenderParams* OrvMgr::FindRenderParamsInFolders(const char16_t* title) const {
  return title ? m_renderFolder->FindByName(title, 9999) : nullptr;
}

int OrvMgr::AddRenderParams(RenderParams* params) {
  if (!params) return 0;
  m_renderFolder->AddItem(params);
  SetModified(1);
  return 1;
}

int OrvMgr::RemoveRenderParams(uint32_t key, int byIndex, int deleteParams) {
  RenderParams* params = GetRenderParams(key, byIndex);
  // GetRenderParams can return the system palette, which is held outside the folder and cannot be
  // removed this way.
  if (!params || params == m_systemPalette) return 0;
  // Index and id keys both end up as an id here. The folder does not delete the item, so
  // deleteParams alone decides that below.
  const int removed = m_renderFolder->RemoveItemById(static_cast<uint32_t>(params->GetObjectId()), 0);
  if (!removed) return 0;
  if (deleteParams) delete params;
  SetModified(1);
  return 1;
}

// Returns a palette in every case. Each call with a palette already present merges again, which
// GetSystemPaletteCached avoids.
RenderParams* OrvMgr::GetSystemPalette() {
  OrvMgr* active = OrvGetActiveProject();
  if (!m_systemPalette && active && active != this) {
    // The recursion ends after one step, because in that call the active project is the object
    // itself and this branch is not taken.
    RenderParams* source = active->GetSystemPalette();
    m_systemPalette = source != nullptr ? source->Clone() : nullptr;
    if (m_systemPalette) {
      m_systemPalette->SetOwnerProject(this);
      // Getting a palette this way is no edit, so the copy starts unmodified.
      m_systemPalette->ClearModified();
    }
  } else if (m_systemPalette) {
    // The active project takes what the built-in palette adds, any other
    // project what the active project's palette adds.
    RenderParams::MergeSystemPalette(m_systemPalette, active == this ? 1 : 0);
  }
  // Reached without a palette when this project is the active one, when there is none active, or
  // when cloning gave nothing. An empty RenderParams is the last resort.
  if (!m_systemPalette) {
    m_systemPalette = RenderParams::LoadDefaultSystemPalette();
    if (!m_systemPalette) m_systemPalette = new RenderParams();
    m_systemPalette->SetOwnerProject(this);
    m_systemPalette->ClearModified();
  }
  return m_systemPalette;
}

RenderParams* OrvMgr::GetSystemPaletteCached() {
  return m_systemPalette ? m_systemPalette : GetSystemPalette();
}

// The project takes ownership of the palette. Null is allowed and makes the next GetSystemPalette
// call build a new one.
void OrvMgr::SetSystemPalette(RenderParams* palette) {
  if (palette == m_systemPalette) return;
  delete m_systemPalette;
  m_systemPalette = palette;
  if (palette) palette->SetOwnerProject(this);
  SetModified(1);
}

// ---- Background projects and the area map ----

int OrvMgr::GetBackgroundProjectCount() const { return m_backgroundFolder->CountItems(9999); }

OrvMgr* OrvMgr::GetBackgroundProject(int index) const { return m_backgroundFolder->GetItemAt(index); }

int OrvMgr::AddBackgroundProject(OrvMgr* project) {
  if (!project) return 0;
  project->RefreshObjects(0);
  m_backgroundFolder->AddItem(project);
  SetModified(1);
  return 1;
}

void OrvMgr::SetAreaMap(OrvMgr* project) {
  // Setting the same project again must not reach the delete below, which would destroy the map
  // being set.
  if (project == m_areaMap) return;
  delete m_areaMap;
  m_areaMap = project;
  if (project) project->RefreshObjects(0);
  SetModified(1);
}

// ---- Single records ----

void OrvMgr::SetScaleDispControl(const ScaleDispControl& control) {
  m_scaleDispControl = control;
  SetModified(1);
}

std::u16string OrvMgr::GetStoredPath(const char16_t* workingPath) const {
  if (!workingPath || !*workingPath) return std::u16string();
  // Paths lie in pairs, the stored path at k and its working path at k + 1. Testing k + 1 skips an
  // unpaired last entry and also copes with an empty list. Without a match the working path itself
  // is returned.
  for (size_t k = 0; k + 1 < m_savePathPairs.size(); k += 2)
    if (plat::EqualIgnoreCase(m_savePathPairs[k + 1], workingPath)) return m_savePathPairs[k];
  return workingPath;
}
