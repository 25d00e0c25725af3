// The wide-area line set: its slots, their drawing order and the layer cache.
#include "raster/waline/orv_waline.h"

#include <algorithm>
#include <cstdio>

#include "core/orv_change_hook.h"
#include "foundation/qy_profile_values.h"
#include "raster/waline/orv_wvec_slot.h"

namespace {

// Keeps the ordered slots of the line set and one map of loaded objects keyed by path, which the
// set owns. Lookups and insertions draw stamps from one counter shared by the whole process, and
// an insertion into a full cache uses those stamps to choose what to drop. Slots made here get
// their container pointer before they join the list. Changes of the modified state are announced
// through the change hook with the ids of the set and its project.
constexpr int32_t kChangeKindWaLine = 11;
constexpr int kEvictionsPerInsert = 5;

uint32_t g_useCounter = 0;

std::u16string SlotTitle(int number) {
  char text[32];
  std::snprintf(text, sizeof text, "%s-%d", "SLOT", number);
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

}  // namespace

uint32_t OrvWaLine::GetUseCounter() { return g_useCounter; }
void OrvWaLine::SetUseCounter(uint32_t value) { g_useCounter = value; }

OrvWaLine::OrvWaLine() {
  // A configured count of zero or less makes no slots, since the loop below then never runs.
  const int slots = QyGetProfileInt(u"SystemEnvMgr", u"WalineSlotNum", 4);
  m_cacheLimit = QyGetProfileInt(u"SystemEnvMgr", u"WalineCache", 128);
  m_relativePaths = QyGetProfileInt(u"SystemEnvMgr", u"WalineRelativePath", 1);
  for (int i = 0; i < slots; ++i) {
    OrvWvecSlot* slot = MakeSlot();
    slot->SetTitle(SlotTitle(i + 1).c_str());
    slot->OrvBase::SetModified(0);
  }
  m_layerOrder = 0;
}

OrvWaLine::~OrvWaLine() {
  CacheClear();
  m_slots.clear();
}

OrvWvecSlot* OrvWaLine::MakeSlot() {
  auto slot = std::make_unique<OrvWvecSlot>();
  slot->SetContainer(this);
  m_slots.push_back(std::move(slot));
  return m_slots.back().get();
}

// An index out of range gives null, which LoadBinary relies on to tell slots to refill from slots
// to create.
OrvWvecSlot* OrvWaLine::GetSlot(int n) const {
  return n >= 0 && n < GetSlotCount() ? m_slots[static_cast<size_t>(n)].get() : nullptr;
}

int OrvWaLine::FindSlotByTitle(const std::u16string& title) const {
  for (int i = 0; i < GetSlotCount(); ++i)
    if (m_slots[static_cast<size_t>(i)]->GetTitle() == title) return i;
  return -1;
}

int OrvWaLine::AddSlot(const std::u16string& title) {
  const std::u16string name = title.empty() ? SlotTitle(GetSlotCount() + 1) : title;
  OrvWvecSlot* slot = MakeSlot();
  slot->SetTitle(name.c_str());
  slot->OrvBase::SetModified(0);
  slot->SetOwnerProject(GetOwnerProject());
  SetModified(1);
  return GetSlotCount();
}

void OrvWaLine::AppendSlot(OrvWvecSlot* slot) {
  if (slot == nullptr) return;
  slot->SetContainer(this);
  m_slots.emplace_back(slot);
}

int OrvWaLine::GetTotalLayerCount() const {
  int total = 0;
  for (const auto& slot : m_slots) total += slot->GetLayerCount();
  return total;
}

// With order keys 0, 0, 1 for slots 0 to 2, the reversal gives 2, 1, 0 and the stable sort then
// gives 1, 0, 2: equal keys keep the higher index first.
int OrvWaLine::GetSlotDrawOrder(int onlyNonEmpty, std::vector<int>* out) const {
  out->clear();
  for (int i = 0; i < GetSlotCount(); ++i)
    if (!onlyNonEmpty || m_slots[static_cast<size_t>(i)]->GetLayerCount() > 0) out->push_back(i);
  if (out->size() > 1) std::reverse(out->begin(), out->end());
  std::stable_sort(out->begin(), out->end(), [this](int a, int b) {
    return m_slots[static_cast<size_t>(a)]->GetOrderKey() < m_slots[static_cast<size_t>(b)]->GetOrderKey();
  });
  return static_cast<int>(out->size());
}

void OrvWaLine::SetCacheLimit(int limit) {
  // A limit of zero or less empties the cache but leaves the stored limit as it was.
  if (limit <= 0) {
    CacheClear();
    return;
  }
  // Shrinking below the current count drops the whole cache instead of evicting by age.
  if (limit < GetCacheCount()) CacheClear();
  m_cacheLimit = limit;
}

void OrvWaLine::SetLayerOrder(int value) {
  m_layerOrder = value;
  SetModified(1);
}

// The cache keeps ownership, so the returned pointer lasts until the entry is evicted, replaced or
// cleared.
OrvBase* OrvWaLine::CacheFind(const std::u16string& path) {
  auto found = m_cache.find(path);
  if (found == m_cache.end()) return nullptr;
  found->second.stamp = g_useCounter++;
  return found->second.object.get();
}

void OrvWaLine::CacheInsert(OrvBase* object, const std::u16string& path) {
  if (object == nullptr) return;
  const uint32_t stamp = g_useCounter++;
  // An entry under the same path is destroyed first, so replacing it does not count against the
  // limit.
  m_cache.erase(path);
  if (GetCacheCount() >= m_cacheLimit && !m_cache.empty()) {
    uint32_t oldest = m_cache.begin()->second.stamp;
    for (const auto& [key, cached] : m_cache) oldest = std::min(oldest, cached.stamp);
    // Entries in the oldest quarter of the stamp span may go: with oldest 100 and counter 200 the
    // threshold is 125. The oldest entry itself always qualifies.
    const uint32_t threshold = oldest + ((g_useCounter - oldest) >> 2);
    int removed = 0;
    // The walk follows path order, not age, and stops after five removals.
    for (auto it = m_cache.begin(); it != m_cache.end() && removed < kEvictionsPerInsert;) {
      if (it->second.stamp <= threshold) {
        it = m_cache.erase(it);
        ++removed;
      } else {
        ++it;
      }
    }
  }
  CachedObject& slot = m_cache[path];
  slot.object.reset(object);
  slot.stamp = stamp;
}

void OrvWaLine::CacheClear() { m_cache.clear(); }

// Reading the stamp here does not refresh it; the 64-bit result keeps -1 apart from every 32-bit
// stamp.
int64_t OrvWaLine::CacheStampOf(const std::u16string& path) const {
  auto found = m_cache.find(path);
  return found == m_cache.end() ? -1 : static_cast<int64_t>(found->second.stamp);
}

void OrvWaLine::SetOwnerProject(OrvBase* project) {
  OrvBase::SetOwnerProject(project);
  for (auto& slot : m_slots) slot->SetOwnerProject(project);
}

int OrvWaLine::IsModified() const { return OrvBase::IsModified() ? 1 : 0; }

void OrvWaLine::SetModified(int modified) {
  const int before = IsModified();
  OrvBase::SetModified(modified);
  // Compares the state before and after, so setting the flag twice sends one notification.
  if (before != IsModified()) {
    OrvBase* project = GetOwnerProject();
    OrvNotifyChange(kChangeKindWaLine, GetObjectId(), project != nullptr ? project->GetObjectId() : 0, 1, 0, 0);
  }
}
