#include "attrdb/orv_db.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

#include "attrdb/orv_calc_ring.h"
#include "attrdb/orv_db_calc_table.h"
#include "attrdb/day_serial.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_odbc_link.h"
#include "core/orv_change_hook.h"
#include "core/orv_object_registry.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_system_info.h"
#include "foundation/qy_ui_language.h"
#include "platform/plat_default_font.h"
#include "platform/plat_file.h"
#include "platform/plat_logfont.h"
#include "platform/plat_wformat.h"

namespace {

OrvObjectRegistry<OrvDb>& Registry() {
  static OrvObjectRegistry<OrvDb> registry;
  return registry;
}

char16_t LowerAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool EqualNoCase(const char16_t* a, const char16_t* b) {
  for (; *a && *b; ++a, ++b)
    if (LowerAscii(*a) != LowerAscii(*b)) return false;
  return *a == *b;
}

}  // namespace

OrvDb* OrvFindDbById(int id) { return Registry().Find(id); }

void OrvDbRegistryForEach(std::vector<OrvDb*>* tables) {
  // The live tables only, in id order, under one lock: a walk over every id
  // ever given would grow with each table made and dropped in the run.
  tables->clear();
  Registry().ForEach([tables](OrvDb* table) { tables->push_back(table); });
}

const char16_t* OrvDbTitleWord() { return QyIsJapaneseUi() ? u"属性データベース" : u"DB"; }

OrvDb::OrvDb() {
  m_objectId = Registry().Register(this);
  searchOptions.table = this;
  m_title = plat::Format(u"%s-%u", OrvDbTitleWord(), static_cast<unsigned>(m_objectId));
  marks_.Assign(capacity_);
  ring_ = std::make_unique<OrvCalcRing>();
  // The display font: the user-interface font with the table settings.
  plat::GetDefaultGuiFont(font.get());
  const int size = QyGetProfileInt(u"SystemEnvMgr", u"DbFontSize", -10);
  if (size != 0) {
    font->lfHeight = -((size < 0 ? -size : size) * 96 / 72);
    font->lfWidth = 0;
  }
  const std::u16string face = QyGetProfileString(u"SystemEnvMgr", u"DbFontFace", u"");
  if (!face.empty()) {
    std::memset(font->lfFaceName, 0, sizeof font->lfFaceName);
    std::memcpy(font->lfFaceName, face.data(), (face.size() < 31 ? face.size() : 31) * 2);
  }
  undoDepth = QyGetProfileInt(u"SystemEnvMgr", u"UndoDbNum", 50);
  if (undoDepth < 0) undoDepth = 0;
  undoEnabled = undoDepth > 0;
  rowSerial_ = (QyMakeRandom64() << 20) + 100000000;
  if (OrvDbLinkSearchEx() == -999) OrvSetDbLinkSearchEx(QyGetProfileInt(u"SystemEnvMgr", u"DbLinkSearchEx", 1));
}

namespace {
// Read from the settings by the first table made, on whichever thread (the
// tile downloads make their layers' tables on theirs).
std::atomic<int> g_linkSearchEx{-999};
}

int OrvDbLinkSearchEx() { return g_linkSearchEx.load(std::memory_order_relaxed); }
void OrvSetDbLinkSearchEx(int value) { g_linkSearchEx.store(value, std::memory_order_relaxed); }

OrvDb::~OrvDb() {
  Registry().Unregister(m_objectId, this);
  ClearLookupCache();
  ClearUndoHistory();
  for (int i = static_cast<int>(fields_.size()) - 1; i >= 0; --i) delete fields_[i];
  fields_.clear();
}

OrvDbCalcTable& OrvDb::GetCalcTable() {
  if (!calcTable_) calcTable_ = std::make_unique<OrvDbCalcTable>(*this);
  return *calcTable_;
}

int OrvDb::IsRegistered(const OrvDb* table) {
  return table && Registry().Find(table->GetObjectId()) == table ? 1 : 0;
}

void OrvDb::SetObjectId(int id) {
  if (id != m_objectId) Registry().ChangeId(m_objectId, id, this);
  OrvBase::SetObjectId(id);
}

void OrvDb::SetModified(int modified) {
  if (IsReadOnly()) return;
  int before = IsModified();
  OrvBase::SetModified(modified);
  if ((modified != 0) != (before != 0)) {
    int projectId = GetOwnerProjectId();
    if (ownerLayer_)
      OrvNotifyChange(2, ownerLayer_->GetObjectId(), projectId, 1, 0, 0);
    else
      OrvNotifyChange(3, m_objectId, projectId, 1, 0, 0);
  }
}

void OrvDb::SetStatus(int status) {
  if (status == GetStatus()) return;
  OrvBase::SetStatus(status);
  if (OrvBase* project = GetOwnerProject()) project->SetModified(1);
}

int OrvDb::OwnersPass(int userLevel, int (OrvBase::*test)(int) const) const {
  if (m_accessOptions & 1) return 1;
  if (ownerLayer_ != nullptr && !(ownerLayer_->*test)(userLevel)) return 0;
  const OrvBase* project = GetOwnerProject();
  return project == nullptr || (project->*test)(userLevel) ? 1 : 0;
}

int OrvDb::TestAccessA(int userLevel) const {
  if (!MeetsAccessLevel2(userLevel) || !OwnersPass(userLevel, &OrvBase::TestAccessA)) return 0;
  if (m_accessFlags & 1) return 0;
  return linkedFlag != 0 && !linkWritable_ ? 0 : 1;
}
int OrvDb::TestAccessB(int userLevel) const {
  return OwnersPass(userLevel, &OrvBase::TestAccessB) ? OrvBase::TestAccessB(userLevel) : 0;
}
int OrvDb::MeetsAccessLevel1(int userLevel) const {
  return OwnersPass(userLevel, &OrvBase::MeetsAccessLevel1) ? OrvBase::MeetsAccessLevel1(userLevel) : 0;
}
int OrvDb::MeetsAccessLevel2(int userLevel) const {
  return OwnersPass(userLevel, &OrvBase::MeetsAccessLevel2) ? OrvBase::MeetsAccessLevel2(userLevel) : 0;
}
int OrvDb::MeetsAccessLevel3(int userLevel) const {
  return OwnersPass(userLevel, &OrvBase::MeetsAccessLevel3) ? OrvBase::MeetsAccessLevel3(userLevel) : 0;
}
int OrvDb::MeetsAccessLevel4(int userLevel) const {
  return OwnersPass(userLevel, &OrvBase::MeetsAccessLevel4) ? OrvBase::MeetsAccessLevel4(userLevel) : 0;
}

void OrvDb::SetOwnerLayer(OrvBase* layer, int kind) {
  ownerLayer_ = layer;
  objectKind_ = kind;
}

OrvDbField* OrvDb::GetField(int index) const {
  return index >= 0 && index < GetFieldCount() ? fields_[index] : nullptr;
}

const char16_t* OrvDb::GetFieldName(int index) const {
  OrvDbField* f = GetField(index);
  return f ? f->Name : nullptr;
}

int OrvDb::FindField(const char16_t* name) const {
  if (!name) return -1;
  for (int i = 0; i < GetFieldCount(); ++i)
    if (EqualNoCase(fields_[i]->Name, name)) return i;
  return -1;
}

int OrvDb::AttachField(OrvDbField* field) {
  if (!field) return 0;
  if (!field->AllocateStorage(capacity_ + 1)) {
    delete field;
    return 0;
  }
  fields_.push_back(field);
  const int index = GetFieldCount() - 1;
  ResolveFieldLinks(index);
  const int width = field->GetValueSize();
  if (field->AutoNumber && (width == 4 || width == 8)) {
    // Rows 0 to the record count take their own numbers.
    for (int32_t r = 0; r <= recordCount_; ++r) {
      if (field->Type == 4) SetCellDouble(index, r, r);
      else if (width == 8) SetCellInt64(index, r, r);
      else SetCellInt(index, r, r);
    }
  }
  SetModified(1);
  return 1;
}

int OrvDb::AddField(int32_t type, int32_t align, int32_t charSize) {
  auto* f = new OrvDbField(type);
  f->Align = align;
  f->CharSize = charSize;
  return AttachField(f);
}

int OrvDb::AddFieldNamed(int32_t type, const char16_t* name, int32_t align, int32_t charSize) {
  auto* f = new OrvDbField(type);
  f->Align = align;
  f->CharSize = charSize;
  if (name) {
    size_t n = 0;
    while (n < 255 && name[n]) ++n;
    std::memcpy(f->Name, name, n * 2);
  }
  return AttachField(f);
}

int OrvDb::AddFieldCopy(const OrvDbField* field) {
  if (!field) return 0;
  return AttachField(field->Clone());
}

int OrvDb::SetFieldName(int index, const char16_t* name) {
  OrvDbField* f = GetField(index);
  if (!f || !name) return 0;
  std::memset(f->Name, 0, sizeof f->Name);
  size_t n = 0;
  while (n < 255 && name[n]) ++n;
  std::memcpy(f->Name, name, n * 2);
  SetModified(1);
  return 1;
}

int OrvDb::IsRecordLive(int32_t record) {
  if (ownerLayer_ && layerLink_) return layerLink_->IsObjectValid(objectKind_, record) ? 1 : 0;
  if (HasRowStates()) {
    const OrvDbRowState* row = GetRowState(record);
    return row != nullptr && row->State == 1 ? 1 : 0;
  }
  if (externalSource.first != 0 && !rowStatus.empty()) {
    if (record < 0 || record >= static_cast<int32_t>(rowStatus.size())) return 0;
    return rowStatus[record].bytes[0] == 1 ? 1 : 0;
  }
  return 1;
}

int OrvDb::CountValidSelected() {
  if (ownerLayer_)
    for (size_t i = selection_.size(); i-- > 0;)
      if (!IsRecordLive(selection_[i])) selection_.erase(selection_.begin() + static_cast<long>(i));
  return static_cast<int>(selection_.size());
}

void OrvDb::SetFieldCharSize(int index, int32_t value) {
  if (OrvDbField* f = GetField(index)) {
    f->CharSize = value;
    SetModified(1);
  }
}

int OrvDb::AddFieldFromRecord(const uint8_t* record, uint32_t length) {
  auto f = std::make_unique<OrvDbField>();
  if (!f->LoadFromBuffer(record, length)) return 0;
  if (f->Type == 23) f->DateTimeType = 18;
  return AttachField(f.release());
}

int OrvDb::AddFieldFromDef(const OrvDbField* definition) {
  if (!definition) return 0;
  OrvDbField* f = definition->Clone();
  if (f->Type == 23) f->DateTimeType = 18;
  return AttachField(f);
}

int OrvDb::GetFieldLinkStatus(int index) const {
  const OrvDbField* f = GetField(index);
  return f ? f->DbLinkStatus : 0;
}

int OrvDb::GetFieldLinkMode(int index) const {
  const OrvDbField* f = GetField(index);
  return f ? f->GetLinkBlockKind() : 0;
}

int OrvDb::GetFieldLinkModeChecked(int index) const {
  const OrvDbField* f = GetField(index);
  return f ? f->IsDbLinkField() : 0;
}

int OrvDb::IsFieldComputed(int index) const {
  const OrvDbField* f = GetField(index);
  return f && f->CalcMode != 0 && f->Stored == 0 ? 1 : 0;
}

namespace {
uint64_t CellColorKey(int32_t record, int field) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(record)) << 32) | static_cast<uint32_t>(field);
}
}  // namespace

int OrvDb::GetCellColor(int32_t record, int field, uint32_t* colour) const {
  const auto found = cellColors_.find(CellColorKey(record, field));
  if (found == cellColors_.end()) return 0;
  if (colour != nullptr) *colour = found->second;
  return 1;
}

void OrvDb::SetCellColor(int32_t record, int field, uint32_t colour) { cellColors_[CellColorKey(record, field)] = colour; }

void OrvDb::ClearCellColor(int32_t record, int field) { cellColors_.erase(CellColorKey(record, field)); }

int OrvDb::IsStructureLocked() const {
  if (IsDaoLinked() || IsAdoLinked()) return 1;
  if (ownerLayer_ != nullptr && ownerLayer_->GetLoadState() == 1) return 1;
  return layerLink_ != nullptr && layerLink_->IsDeferredSourceReady() ? 1 : 0;
}

int32_t OrvDb::GetCount(int mode) {
  switch (mode & 15) {
    case 0: return recordCount_;
    case 1: return CountValidSelected();
    case 2:
      if (HasRowStates() && !(ownerLayer_ && layerLink_)) {
        // Rebuilt every time (bit 4 asks this of a layer's table only): a
        // count of the live rows cannot tell a row deleted and one appended
        // since the last rebuild from an unchanged list.
        CollectLiveRows(&rows_, &selection_);
        return static_cast<int32_t>(rows_.size());
      }
      if (!ownerLayer_ || !layerLink_) return recordCount_;
      if (!(mode & 16)) layerLink_->CollectValidObjects(objectKind_, recordCount_, &rows_);
      return static_cast<int32_t>(rows_.size());
    case 3: return capacity_;
    case 4: return storedCounter;
    case 5: return marks_.Size();
    case 6:
    case 7: {
      int32_t marked = 0;
      for (int32_t i = 1; i < marks_.Size(); ++i)
        if (marks_.Get(i) & 1) {
          if ((mode & 15) == 7) return 1;
          ++marked;
        }
      return marked;
    }
    default: return 0;
  }
}

int OrvDb::EnsureCapacity(int32_t record) {
  if (record < 0) return 1;
  if (record + 1 < capacity_) return 1;
  int32_t newCapacity = record + 1 + capacity_ + 256;
  for (OrvDbField* f : fields_) {
    if (f->GetValueSize() <= 0) continue;
    if (!f->ResizeColumn(capacity_, newCapacity, recordCount_)) {
      newCapacity = record + 1 + 256;
      if (!f->ResizeColumn(capacity_, newCapacity, recordCount_)) return 0;
    }
  }
  for (OrvDbField* f : fields_)
    if (!f->linkIndex.empty()) {
      f->linkIndex.resize(newCapacity, 0);
      std::fill(f->linkIndex.begin() + std::min<int32_t>(recordCount_ + 1, newCapacity), f->linkIndex.end(), 0);
    }
  capacity_ = newCapacity;
  marks_.Resize(newCapacity);
  if (recordCount_ + 1 < newCapacity) marks_.ZeroFrom(recordCount_ + 1);
  return 1;
}

int OrvDb::EnsureRecords(int32_t extra) {
  if (recordCount_ + extra >= capacity_) return EnsureCapacity(recordCount_ + extra);
  return 1;
}

int OrvDb::SetRecordCount(int32_t count) {
  if (count < 0) return 0;
  if (!EnsureCapacity(count)) return 0;
  recordCount_ = count;
  return 1;
}

// The object kinds of a layer that stamping names: arcs, whose colour maps
// are stamped with them, and polygons.
constexpr int kArcKind = 1;
constexpr int kPolygonKind = 3;
constexpr int kColorMapKind = 11;

namespace {
thread_local OrvDb::StampNotes* t_stampNotes = nullptr;
}  // namespace

void OrvDb::NoteStampsOnThisThread(StampNotes* notes) { t_stampNotes = notes; }

void OrvDb::StampRecordTime(int32_t record) {
  if (SuppressStamp != 0) return;
  if (t_stampNotes != nullptr) {
    const int64_t at = static_cast<int64_t>(record) - t_stampNotes->first;
    if (at >= 0 && at < static_cast<int64_t>(t_stampNotes->stamped.size()))
      t_stampNotes->stamped[static_cast<size_t>(at)] = 1;
    else
      t_stampNotes->others.push_back(record);
    return;
  }
  SetModified(1);
  const int64_t now = OrvCurrentTime();
  OrvDbRowState* row = record >= 0 && HasRowStates() ? GetRowState(record) : nullptr;
  if (row != nullptr) {
    row->Time = static_cast<uint32_t>(now);
    if (marks_.Size() == 0) marks_.Resize(capacity_);
  }
  if ((row != nullptr || record > 0) && record < marks_.Size()) marks_.Mark(record);
  if (record <= 0) return;
  if (layerLink_ == nullptr) return;
  static const int noStamp = QyGetProfileInt(u"OrvSystem", u"NoTimeStampDb", 0);
  static const int noStampEx = QyGetProfileInt(u"OrvSystem", u"NoTimeStampDbEx", 1);
  const bool layerStamps = layerLink_->IsDeferredSourceReady() || layerLink_->GetRecordStampFlag() != 0;
  if (noStamp == 0 || layerStamps) {
    layerLink_->StampRecord(objectKind_, record);
    if (objectKind_ == kArcKind) layerLink_->StampRecord(kColorMapKind, record);
  }
  if (noStampEx != 0 && rowStateSource == 0 && !(objectKind_ == kPolygonKind && layerStamps)) return;
  const int field = FindField(u"@TimeStamp@");
  OrvDbField* f = GetField(field);
  if (f == nullptr || f->GetValueSize() != 8) return;
  if (uint8_t* cell = f->CellWordPtr(record)) {
    const double serial = OrvDateFromTimeT(now);
    std::memcpy(cell, &serial, sizeof serial);
  }
}

void OrvDb::StampRecordsTime(int32_t first, const std::vector<uint8_t>& stamped) {
  if (SuppressStamp != 0) return;
  if (t_stampNotes != nullptr || !StampsOnlyMarkRecords() || first <= 0) {
    for (size_t i = 0; i < stamped.size(); ++i)
      if (stamped[i]) StampRecordTime(first + static_cast<int32_t>(i));
    return;
  }
  // Only the table's mark and the records' marks: the table is marked once.
  bool any = false;
  for (size_t i = 0; i < stamped.size(); ++i) {
    if (!stamped[i]) continue;
    if (!any) SetModified(1);
    any = true;
    const int64_t record = static_cast<int64_t>(first) + static_cast<int64_t>(i);
    if (record < marks_.Size()) marks_.Mark(static_cast<int32_t>(record));
  }
}

OrvDbRowState* OrvDb::GetRowState(int32_t record) {
  return record >= 0 && static_cast<size_t>(record) < rowStates_.size() ? &rowStates_[static_cast<size_t>(record)]
                                                                          : nullptr;
}

int OrvDb::IsSyncTracked() {
  if (HasRowStates()) return 1;
  if (!ownerLayer_ || !layerLink_) return 0;
  return layerLink_->IsDeferredSourceReady() || layerLink_->GetRecordStampFlag() != 0 ? 1 : 0;
}

int OrvDb::SortNeedsRowStates() {
  if (trackingByte != 0 || IsSyncTracked() || rowStateSource != 0) return 1;
  return ownerLayer_ && layerLink_ && layerLink_->HasRecordTracking() ? 1 : 0;
}

void OrvDb::TrackRows() {
  trackedRows_ = 1;
  const uint32_t now = static_cast<uint32_t>(OrvCurrentTime());
  while (rowStates_.size() <= static_cast<size_t>(recordCount_)) {
    OrvDbRowState row;
    row.Time = now;
    row.Serial = NextRowSerial();
    rowStates_.push_back(row);
  }
}

void OrvDb::SetDaoLink(const OrvDaoLink& link, int linked, int kept) {
  daoLink_ = link;
  linkedFlag = linked;
  linkKept_ = kept;
  linkWritable_ = link.Mode == 1;
  SetModified(1);
}

int OrvDb::HoldsSecrets() const {
  return !adoLink_.Password.empty() || OrvConnectTextHoldsPassword(adoLink_.Connect) ||
                 OrvConnectTextHoldsPassword(daoLink_.Connect)
             ? 1
             : 0;
}

void OrvDb::SetAdoLink(const OrvAdoLink& link, int linked, int kept) {
  adoLink_ = link;
  linkedFlag = linked;
  linkKept_ = kept;
  linkWritable_ = link.Mode == 1;
  SetModified(1);
}
