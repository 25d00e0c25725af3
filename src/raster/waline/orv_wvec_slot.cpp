// A vector background slot: its entries, their texts and the summaries taken
// from layers.
#include "raster/waline/orv_wvec_slot.h"

#include <algorithm>
#include <cstring>

#include "foundation/qy_path.h"
#include "foundation/qy_resolve_path.h"
#include "foundation/qy_split_path.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "platform/plat_fs.h"
#include "raster/waline/orv_waline.h"

std::u16string OrvWvecSlotProjectFolder(const OrvBase* slot) {
  const OrvBase* project = slot->GetOwnerProject();
  if (project == nullptr) return {};
  return QySplitPath(const_cast<OrvBase*>(project)->GetPathName()).GetFolder();
}

int OrvLayerInfoInScale(int32_t ctrl, float minDenomi, float maxDenomi, double denominator) {
  ScaleDispControl control;
  control.Ctrl = ctrl;
  control.MinDenomi = minDenomi;
  control.MaxDenomi = maxDenomi;
  return ScaleDispControl::IsShownAt(control, denominator);
}

OrvWvecSlot::OrvWvecSlot() { m_pool.Reset(); }

OrvWvecSlot::~OrvWvecSlot() = default;

_OrvLayerInfoSt* OrvWvecSlot::GetLayerInfo(int n) {
  return n >= 0 && n < GetLayerCount() ? &m_entries[static_cast<size_t>(n)] : nullptr;
}

const _OrvLayerInfoSt* OrvWvecSlot::GetLayerInfo(int n) const {
  return n >= 0 && n < GetLayerCount() ? &m_entries[static_cast<size_t>(n)] : nullptr;
}

const char16_t* OrvWvecSlot::GetText(uint32_t offset) const { return m_pool.PtrAt(offset); }

uint32_t OrvWvecSlot::InternText(const char16_t* text) { return text != nullptr ? m_pool.AppendString(text) : 0; }

int OrvWvecSlot::GetLayerPath(int n, std::u16string* out) const {
  out->clear();
  const _OrvLayerInfoSt* entry = GetLayerInfo(n);
  if (entry == nullptr) return 0;
  if (const char16_t* path = GetText(static_cast<uint32_t>(entry->Path))) *out = path;
  return 1;
}

std::u16string OrvWvecSlot::GetLayerTitle(const _OrvLayerInfoSt* entry) const {
  if (entry == nullptr) return {};
  const char16_t* title = GetText(static_cast<uint32_t>(entry->title));
  return title != nullptr ? std::u16string(title) : std::u16string();
}

int OrvWvecSlot::FillLayerInfo(OrvLayer* layer, _OrvLayerInfoSt* out) {
  std::memset(out, 0, sizeof *out);
  out->Status = layer->GetStatus();
  std::u16string path = layer->GetStoredPathName();
  OrvBase* project = GetOwnerProject();
  if (!path.empty() && path[0] != u'@' && project != nullptr) {
    const std::u16string base = project->GetPathName();
    if (m_container != nullptr && m_container->IsRelativePaths())
      path = QyMakeRelativePath(base, false, path, false);
    else
      path = QyMakeAbsolutePath(path, base);
  }
  out->Path = static_cast<int32_t>(InternText(path.c_str()));
  const std::u16string title = layer->GetTitle();
  out->title = static_cast<int32_t>(InternText(title.c_str()));
  out->nodeCapacity = layer->GetNodeCapacity();
  out->arcCapacity = std::max(layer->GetArcCapacity(), layer->GetPolygonCapacity());
  out->polygonCapacity = layer->GetPolygonCapacity();
  out->pointCapacity = layer->GetPointCapacity();
  const ScaleDispControl& scale = layer->GetScaleDispControl();
  out->ScaleCtrl = scale.Ctrl;
  out->ScaleMinDenomi = scale.MinDenomi;
  out->ScaleMaxDenomi = scale.MaxDenomi;
  for (int k = 0; k < kLayerInfoDispCount; ++k)
    if (const LayerDisp* disp = layer->GetDispFields(OrvLayerKindFromIndex(k), 1)) disp->ExportValues(out->disp[k]);
  out->coord = layer->GetBlock();
  return 1;
}

int OrvWvecSlot::AddOrReplaceLayerInfo(const _OrvLayerInfoSt& entry) {
  const char16_t* path = GetText(static_cast<uint32_t>(entry.Path));
  const std::u16string wanted = path != nullptr ? path : u"";
  for (int i = 0; i < GetLayerCount(); ++i) {
    const char16_t* own = GetText(static_cast<uint32_t>(m_entries[static_cast<size_t>(i)].Path));
    if (plat::EqualIgnoreCase(own != nullptr ? own : u"", wanted)) {
      m_entries[static_cast<size_t>(i)] = entry;
      return i;
    }
  }
  m_entries.push_back(entry);
  SetModified(1);
  return GetLayerCount() - 1;
}

int OrvWvecSlot::FindLayerInfoByTitle(const std::u16string& title, _OrvLayerInfoSt* copy) {
  for (int i = GetLayerCount() - 1; i >= 0; --i) {
    const _OrvLayerInfoSt& entry = m_entries[static_cast<size_t>(i)];
    if (GetLayerTitle(&entry) != title) continue;
    if (copy != nullptr) {
      *copy = entry;
      std::u16string path;
      GetLayerPath(i, &path);
      if (m_container != nullptr && m_container->CacheFind(path) != nullptr) copy->Status |= kLayerInfoCached;
    }
    return i;
  }
  return -1;
}

int OrvWvecSlot::IsLayerVisibleAtScale(int n, double denominator) const {
  const _OrvLayerInfoSt* entry = GetLayerInfo(n);
  if (entry == nullptr) return 0;
  return OrvLayerInfoInScale(entry->ScaleCtrl, entry->ScaleMinDenomi, entry->ScaleMaxDenomi, denominator);
}

void OrvWvecSlot::ClearLayerInfos() {
  if (m_entries.empty()) return;
  if (m_container != nullptr) m_container->CacheClear();
  m_entries.clear();
  m_pool.Reset();
  SetModified(1);
}

void OrvWvecSlot::CompactPool() {
  OrvRecordBuffer fresh;
  fresh.Reset();
  for (_OrvLayerInfoSt& entry : m_entries) {
    const char16_t* path = GetText(static_cast<uint32_t>(entry.Path));
    const char16_t* title = GetText(static_cast<uint32_t>(entry.title));
    const std::u16string pathText = path != nullptr ? path : u"";
    const std::u16string titleText = title != nullptr ? title : u"";
    entry.Path = pathText.empty() ? 0 : static_cast<int32_t>(fresh.AppendString(pathText.c_str()));
    entry.title = titleText.empty() ? 0 : static_cast<int32_t>(fresh.AppendString(titleText.c_str()));
  }
  m_pool = fresh;
}

void OrvWvecSlot::RefreshLayerInfos() {
  const std::u16string base = OrvWvecSlotProjectFolder(this);
  for (int i = 0; i < GetLayerCount(); ++i) {
    const int32_t status = m_entries[static_cast<size_t>(i)].Status;
    std::u16string stored;
    GetLayerPath(i, &stored);
    const std::u16string resolved = QyResolvePath(stored, base);
    OrvLayer layer;
    int code = 0;
    if (!resolved.empty() && layer.OpenZipped(resolved, 1, &code)) {
      _OrvLayerInfoSt filled;
      FillLayerInfo(&layer, &filled);
      filled.state |= kLayerInfoOpened;
      filled.Status = status;
      m_entries[static_cast<size_t>(i)] = filled;
    } else {
      m_entries[static_cast<size_t>(i)].state &= ~kLayerInfoOpened;
    }
  }
  CompactPool();
  SetModified(1);
}
