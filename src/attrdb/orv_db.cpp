#include "attrdb/orv_db.h"

#include <cstring>

#include "attrdb/orv_calc_ring.h"
#include "attrdb/orv_db_field.h"
#include "core/orv_change_hook.h"
#include "core/orv_object_registry.h"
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

OrvDb::OrvDb() {
  m_objectId = Registry().Register(this);
  m_title = plat::Format(u"%s-%u", u"属性データベース", static_cast<unsigned>(m_objectId));
  marks_.assign(capacity_, 0);
  ring_ = std::make_unique<OrvCalcRing>();
}

OrvDb::~OrvDb() {
  Registry().Unregister(m_objectId, this);
  for (int i = static_cast<int>(fields_.size()) - 1; i >= 0; --i) delete fields_[i];
  fields_.clear();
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

int32_t OrvDb::GetCount(int mode) const {
  switch (mode & 15) {
    case 0: return recordCount_;
    case 2: return recordCount_;
    case 3: return capacity_;
    case 4: return storedCounter;
    case 5: return static_cast<int32_t>(marks_.size());
    case 6:
    case 7: {
      int32_t marked = 0;
      for (size_t i = 1; i < marks_.size(); ++i)
        if (marks_[i] & 1) {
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
  capacity_ = newCapacity;
  marks_.resize(newCapacity);
  if (recordCount_ + 1 < newCapacity)
    std::memset(marks_.data() + recordCount_ + 1, 0, newCapacity - recordCount_ - 1);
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

void OrvDb::StampRecordTime(int32_t record) {
  SetModified(1);
  if (record > 0 && record < static_cast<int32_t>(marks_.size())) marks_[record] |= 1;
}
