/*
 * Builds and tears down a vector layer and keeps its attribute tables in step with it. The
 * constructor enters the layer in a registry by object id, then makes five tables, each holding a
 * raw pointer to one shared link object through which it asks the layer about records. Changes of
 * project, title and access flags start at the layer and pass on to the tables, while the modified
 * state and time stamps are gathered back from them. The layer owns whatever tables sit in its
 * slots and deletes them in its destructor.
 */
#include "layers/orv_layer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "attrdb/orv_db.h"
#include "core/orv_change_hook.h"
#include "core/orv_object_registry.h"
#include "layers/orv_layer_image.h"
#include "foundation/qy_ui_language.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_ui_font.h"
#include "platform/plat_default_font.h"
#include "platform/plat_logfont.h"

int OrvLayerPackOnLoadDefault = 1;

namespace {

// A function-local static is built on first use, so a layer constructed during static
// initialisation still finds a working registry.
OrvObjectRegistry<OrvLayer>& Registry() {
  static OrvObjectRegistry<OrvLayer> registry;
  return registry;
}

OrvBase* CreateLayer() { return new OrvLayer(); }

// First three LDShape bytes per slot and set.
constexpr uint8_t kDefaultShapes[10][3] = {
    {1, 1, 0}, {0, 0, 0},  // node
    {1, 1, 1}, {1, 0, 1},  // arc
    {1, 0, 0}, {1, 0, 0},  // polygon
    {1, 1, 0}, {1, 1, 0},  // point
    {1, 0, 0}, {1, 0, 0},  // grid cell
};

}  // namespace

OrvLayer* OrvFindLayerById(int id) { return Registry().Find(id); }

std::vector<OrvLayer*> OrvListLayersOfProject(const OrvBase* project) {
  std::vector<OrvLayer*> layers;
  // Without this test a null project would match the layers that have no owner.
  if (project == nullptr) return layers;
  Registry().ForEach([&](OrvLayer* layer) {
    if (layer->GetOwnerProject() == project) layers.push_back(layer);
  });
  return layers;
}

// The layer's answers to its attribute tables about objects.
class OrvLayer::TableLink : public OrvDbLayerLink {
 public:
  explicit TableLink(OrvLayer* layer) : layer_(layer) {}
  // The valid members of the first valid union of the table's kind whose
  // member list holds the record.
  int GetMemberRecords(int objectKind, int32_t record, std::vector<int32_t>* members) override {
    if (members == nullptr) return 0;
    // Emptied before the checks, so every answer of 0 comes with an empty list.
    members->clear();
    if (objectKind < 1 || objectKind > 4 || record < 1) return 0;
    // Kinds 1 to 4 map to the union kinds 21 to 24.
    const int count = layer_->RawCount(20 + objectKind);
    for (int u = 1; u <= count; ++u) {
      const OrvUnionRecord* onion = layer_->GetAuxRecord(objectKind, u, 0);
      if (onion == nullptr || onion->Members == nullptr) continue;
      const int32_t* begin = onion->Members;
      const int32_t* end = begin + std::max(0, onion->MemberCount);
      // Members may carry a sign, which is ignored: record 5 matches a member 5 or -5. The numbers
      // handed out below are positive.
      if (std::none_of(begin, end, [record](int32_t m) { return m == record || m == -record; })) continue;
      for (const int32_t* m = begin; m != end; ++m) {
        const int32_t number = *m < 0 ? -*m : *m;
        if (layer_->IsValidObject(objectKind, number, 0)) members->push_back(number);
      }
      // The first union holding the record ends the search, even when none of its members is valid
      // and the answer is 0.
      return static_cast<int>(members->size());
    }
    return 0;
  }
  int IsObjectValid(int objectKind, int32_t record) override {
    return layer_->IsValidObject(objectKind, record, 0);
  }
  void CollectValidObjects(int objectKind, int32_t last, std::vector<int32_t>* rows) override {
    layer_->CollectValidObjects(objectKind, last, rows);
  }
  // The raw count is the highest number in use, so deleted records below it are included.
  int32_t GetObjectCount(int objectKind) override { return layer_->GetCount(objectKind, 1); }
  int IsDeferredSourceReady() override { return layer_->IsDeferredSourceReady(); }
  int GetRecordStampFlag() override { return layer_->GetRecordStampFlag(); }
  int HasRecordTracking() override { return layer_->HasRecordTracking(); }
  // A change of a record's cells is a change of its object: the object takes
  // the current time.
  int StampRecord(int objectKind, int32_t record) override { return layer_->StampRecord(objectKind, record, 0); }
  // The objects of the kind follow their table's new order.
  int ReorderObjects(int objectKind, int32_t first, int32_t count, const int32_t* permutation) override {
    if (count < 1) return 0;
    // The table gives a start and a length, the layer wants an inclusive range: first 3 and count
    // 4 become 3 to 6.
    const int32_t last = first + count - 1;
    switch (objectKind) {
      case kOrvKindArc: return layer_->ReorderArcs(first, last, permutation);
      case kOrvKindNode: return layer_->ReorderNodes(first, last, permutation);
      case kOrvKindPolygon: return layer_->ReorderPolygons(first, last, permutation);
      case kOrvKindPoint: return layer_->ReorderPoints(first, last, permutation);
      default: return 0;
    }
  }

 private:
  OrvLayer* layer_;
};

const OrvRuntimeClass OrvLayer::kRuntimeClass = {"OrvLayer", &CreateLayer};

const OrvRuntimeClass* OrvLayer::GetRuntimeClass() const { return &kRuntimeClass; }

OrvLayer::OrvLayer() : m_tableLink(std::make_unique<TableLink>(this)) {
  CoordBlock defaults{};
  GetDefaultCoordBlock(&defaults);
  // With a default block of another type the layer keeps the coordinate system its base class gave
  // it.
  if (defaults.Type >= 1 && defaults.Type <= 3) {
    SetBlock(defaults);
    Recompute();
  }
  // Has to come before the title is made, which ends in the id: id 12 gives "Layer12".
  m_objectId = Registry().Register(this);
  for (int slot = 0; slot < 5; ++slot) {
    OrvDb* table = new OrvDb();
    table->SetTitle(u"");
    table->SetOwnerLayer(this, OrvLayerKindFromIndex(slot));
    table->SetLayerLink(m_tableLink.get());
    table->EnsureRecords(2);
    // Drops any modified mark left by the setup calls above; IsModified would otherwise report a
    // new layer as changed.
    table->ClearModified();
    m_tables[slot] = table;
  }
  m_title = (QyIsJapaneseUi() ? u"レイヤー" : u"Layer") + [](int id) {
    std::string digits = std::to_string(id);
    return std::u16string(digits.begin(), digits.end());
  }(m_objectId);
  m_packOnLoad = OrvLayerPackOnLoadDefault;

  LOGFONTW font{};
  BuildLayerFont(&font);
  // Index is slot x 2 + set, the same order as kDefaultShapes: index 3 is the second arc set and
  // takes {1, 0, 1}.
  for (int i = 0; i < 10; ++i) {
    m_disp[i].Font = font;
    m_disp[i].SizeFix = 1;
    m_disp[i].LDAttrib[6] = 1;
    for (int b = 0; b < 3; ++b) m_disp[i].LDShape[b] = kDefaultShapes[i][b];
  }
}

void OrvLayer::BuildLayerFont(LOGFONTW* font) const {
  // The user-interface font (which takes the configured face), or the stock
  // GUI font.
  if (QyGetProfileInt(u"SystemEnvMgr", u"LayerFontNew", 1) != 0)
    QyGetUiFont(font);
  else
    plat::GetDefaultGuiFont(font);
  const int size = QyGetProfileInt(u"SystemEnvMgr", u"LayerFontSize", -10);
  if (size != 0) {
    // Points become pixels at 96 per inch in whole numbers: the default -10 gives 960 / 72 = 13,
    // stored as -13. The sign of the setting does not matter. A negative lfHeight asks for
    // character height, not cell height; size 0 keeps the base font's own height.
    font->lfHeight = -(std::abs(size) * 96 / 72);
    font->lfWidth = 0;
  }
  const std::u16string face = QyGetProfileString(u"SystemEnvMgr", u"LayerFontFace", u"");
  if (!face.empty()) {
    // Leaves one unit for the terminating null, which the clearing below supplies; a longer face
    // name is cut.
    const size_t units = std::min<size_t>(face.size(), plat::kLfFaceSize - 1);
    std::memset(font->lfFaceName, 0, sizeof(font->lfFaceName));
    std::memcpy(font->lfFaceName, face.data(), units * sizeof(char16_t));
  }
}

OrvLayer::~OrvLayer() {
  // Goes first so that a lookup by id cannot return a layer that is partly torn down.
  Registry().Unregister(m_objectId, this);
  ClearAll();
  FreeRecords(m_gridCells, m_gridCapacity, sizeof(OrvGridCellRecord));
  m_gridCells = nullptr;
  // Taken by reference so that the null reaches the member array and not a copy.
  for (OrvDb*& table : m_tables) {
    delete table;
    table = nullptr;
  }
  // Must follow ClearAll, since record lists may point into this block.
  AdoptVertexBlock(nullptr, 0, false);
  OrvReleaseLayerImage(m_image);
  m_image = nullptr;
}

int OrvLayer::IsRegistered() const { return OrvFindLayerById(m_objectId) == this ? 1 : 0; }

void OrvLayer::SetOwnerProject(OrvBase* project) {
  OrvBase::SetOwnerProject(project);
  for (OrvDb* table : m_tables)
    if (table) table->SetOwnerProject(project);
}

void OrvLayer::SetObjectId(int id) {
  if (id == m_objectId) return;
  // The registry needs the old id, so it is told before the base class takes the new one.
  Registry().ChangeId(m_objectId, id, this);
  OrvBase::SetObjectId(id);
}

// The slot must be 0 to 3; the grid-cell table in slot 4 has no word here.
std::u16string OrvLayer::KindWord(int slot) const {
  static const char16_t* const kWords[4] = {u"Node", u"Arc", u"Polygon", u"Point"};
  static const char16_t* const kJapaneseWords[4] = {u"ノード", u"アーク", u"ポリゴン", u"ポイント"};
  return QyIsJapaneseUi() ? kJapaneseWords[slot] : kWords[slot];
}

int OrvLayer::SetTitle(const char16_t* title) {
  const std::u16string oldTitle = m_title;
  const int changed = OrvBase::SetTitle(title);
  for (int slot = 0; slot < 4; ++slot) {
    OrvDb* table = m_tables[slot];
    if (table == nullptr) continue;
    const std::u16string word = KindWord(slot);
    const std::u16string tableTitle = table->GetTitle();
    // A table keeps its own title only when its fixed byte is set. Renaming "Roads" to "Rivers"
    // turns "Roads-Node" into "Rivers-Node" even then, because that title was derived from the
    // layer's.
    if (!tableTitle.empty() && tableTitle != oldTitle + u"-" + word && m_titleFixed[slot] != 0) continue;
    const int wasModified = table->IsModified();
    table->SetTitle((m_title + u"-" + word).c_str());
    // Puts the table's modified state back, so that a derived title alone does not mark it
    // changed.
    if (table->IsModified() != wasModified) table->SetModified(wasModified);
  }
  return changed;
}

int OrvLayer::IsModified() const {
  if (IsReadOnly()) return 0;
  if (m_modified) return 1;
  for (const OrvDb* table : m_tables)
    if (table && table->IsModified()) return 1;
  return 0;
}

void OrvLayer::SetModified(int modified) {
  if (IsReadOnly()) return;
  const int before = m_modified;
  OrvBase::SetModified(modified);
  // Only a flip between zero and non-zero is announced; going from 1 to 2 stays silent.
  if ((before != 0) != (m_modified != 0)) {
    OrvBase* project = GetOwnerProject();
    OrvNotifyChange(2, m_objectId, project ? project->GetObjectId() : 0, 1, 0, 0);
  }
}

void OrvLayer::ClearModified() {
  // Does nothing on a read-only layer, yet the tables and the image are still cleared below.
  SetModified(0);
  for (OrvDb* table : m_tables)
    if (table) table->ClearModified();
  if (OrvBase* image = OrvLayerImageWithPixels(m_image)) image->ClearModified();
}

// The owner project's half of an access test: passed when bit 0 of the access options is set or
// there is no project. The member pointer calls the project's own override.
int OrvLayer::OwnerFirst(int userLevel, int (OrvBase::*test)(int) const) const {
  if (m_accessOptions & 1) return 1;
  const OrvBase* project = GetOwnerProject();
  return project == nullptr || (project->*test)(userLevel) ? 1 : 0;
}

// The layer's own test counts only after the owner's passed. The qualified base call matters: an
// unqualified one would call this override again without end.
int OrvLayer::TestAccessA(int userLevel) const {
  return OwnerFirst(userLevel, &OrvBase::TestAccessA) ? OrvBase::TestAccessA(userLevel) : 0;
}
int OrvLayer::TestAccessB(int userLevel) const {
  return OwnerFirst(userLevel, &OrvBase::TestAccessB) ? OrvBase::TestAccessB(userLevel) : 0;
}
int OrvLayer::MeetsAccessLevel1(int userLevel) const {
  return OwnerFirst(userLevel, &OrvBase::MeetsAccessLevel1) ? OrvBase::MeetsAccessLevel1(userLevel) : 0;
}
int OrvLayer::MeetsAccessLevel2(int userLevel) const {
  return OwnerFirst(userLevel, &OrvBase::MeetsAccessLevel2) ? OrvBase::MeetsAccessLevel2(userLevel) : 0;
}
int OrvLayer::MeetsAccessLevel3(int userLevel) const {
  return OwnerFirst(userLevel, &OrvBase::MeetsAccessLevel3) ? OrvBase::MeetsAccessLevel3(userLevel) : 0;
}
int OrvLayer::MeetsAccessLevel4(int userLevel) const {
  return OwnerFirst(userLevel, &OrvBase::MeetsAccessLevel4) ? OrvBase::MeetsAccessLevel4(userLevel) : 0;
}

OrvBase* OrvLayer::SetAccessFlagA(int userLevel, int allow) {
  // A refusal returns null before the layer or any table is touched.
  if (!MeetsAccessLevel2(userLevel)) return nullptr;
  OrvBase* result = OrvBase::SetAccessFlagA(userLevel, allow);
  for (OrvDb* table : m_tables)
    if (OrvDb::IsRegistered(table)) table->SetAccessFlagA(userLevel, allow);
  return result;
}

OrvBase* OrvLayer::SetAccessFlagB(int userLevel, int allow) {
  if (!MeetsAccessLevel3(userLevel)) return nullptr;
  OrvBase* result = OrvBase::SetAccessFlagB(userLevel, allow);
  for (OrvDb* table : m_tables)
    if (OrvDb::IsRegistered(table)) table->SetAccessFlagB(userLevel, allow);
  return result;
}

void OrvLayer::SetAccessFlags(int userLevel, int flags) {
  if (!MeetsAccessLevel4(userLevel)) return;
  OrvBase::SetAccessFlags(userLevel, flags);
  for (OrvDb* table : m_tables)
    if (OrvDb::IsRegistered(table)) table->SetAccessFlags(userLevel, flags);
}

void OrvLayer::SetStatus(int status) {
  const int old = m_status;
  if (status == old) return;
  OrvBase::SetStatus(status);
  if (OrvBase* project = GetOwnerProject()) project->SetModified(1);
  // Leaving status 0 triggers the postponed load: 0 to 2 loads when the load state is 1, 1 to 2
  // never does.
  if (old == 0 && GetLoadState() == 1) LoadDeferred(0, nullptr);
}

int OrvLayer::LoadDeferred(int unused, QyProgress* progress) {
  const int result = OrvBase::LoadDeferred(unused, progress);
  // The mask lacks bit 0x20000000, so the parents of polygon children are set again too.
  if (result) RefreshStates(0xFFFF);
  return result;
}

int64_t OrvLayer::GetLatestTimeStamp(int withTables) const {
  int64_t latest = GetTimeStamp();
  if (withTables)
    for (const OrvDb* table : m_tables)
      if (table) latest = std::max(latest, table->GetTimeStamp());
  return latest;
}

int OrvLayer::FitRealDecimals(int field) {
  int changed = 0;
  for (OrvDb* table : m_tables)
    if (table) changed += table->FitRealDecimals(field);
  return changed;
}

OrvDb* OrvLayer::GetKindDb(int kind) const {
  const int slot = OrvLayerKindSlot(kind);
  return slot < 0 ? nullptr : m_tables[slot];
}

int OrvLayer::AdjustRealDecimals(int field) {
  int changed = 0;
  // Differs from FitRealDecimals only in the true passed to each table.
  for (OrvDb* table : m_tables)
    if (table != nullptr) changed += table->FitRealDecimals(field, true);
  return changed;
}

int OrvLayer::SetKindDb(int kind, OrvDb* db, int flags) {
  const int slot = OrvLayerKindSlot(kind);
  if (slot < 0) return 0;
  OrvDb* old = m_tables[slot];
  if (old != nullptr && old != db) {
    // Swapping ids lets the new table answer under the old one's id: with old 7 and new 9, the new
    // table ends as 7.
    if ((flags & 2) && db != nullptr) {
      const int oldId = old->GetObjectId();
      const int newId = db->GetObjectId();
      old->SetObjectId(newId);
      db->SetObjectId(oldId);
    }
    // Without bit 0 the replaced table lives on and the layer no longer frees it, so the caller
    // must hold it.
    if (flags & 1) delete old;
  }
  // From here the layer owns the new table. Null empties the slot, and passing the current table
  // only renews its links.
  m_tables[slot] = db;
  if (db != nullptr) {
    db->SetOwnerProject(GetOwnerProject());
    db->SetOwnerLayer(this, kind);
    db->SetLayerLink(m_tableLink.get());
  }
  return 1;
}
