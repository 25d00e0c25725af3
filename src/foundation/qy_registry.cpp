#include "foundation/qy_registry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/plat_compare_string.h"

namespace {

constexpr std::size_t kComponentLimit = 4095;

std::int32_t g_lastId = 0;

std::int32_t NextId() { return ++g_lastId; }

// Every registry object alive, so that a deleted key is never left open in one.
std::vector<QyRegistry*>& LiveRegistries() {
  static std::vector<QyRegistry*> live;
  return live;
}

bool SameName(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (plat::FoldCase(a[i]) != plat::FoldCase(b[i])) return false;
  return true;
}

// The first component of path from `at`: false when there is none. last
// tells whether it was the last (the text ends there, or a single backslash
// ends it); next is where the rest begins.
bool Component(const std::u16string& path, std::size_t at, std::u16string* name, bool* last, std::size_t* next) {
  if (at >= path.size() || path[at] == u'\\') return false;
  const std::size_t end = std::min(path.find(u'\\', at), path.size());
  *name = path.substr(at, std::min(end - at, kComponentLimit));
  *last = end >= path.size() || end + 1 == path.size();
  *next = end + 1;
  return true;
}

}  // namespace

QyRegKey::QyRegKey(const std::u16string& name, std::int32_t userValue)
    : id_(NextId()), name_(name), userValue_(userValue) {}

QyRegKey::~QyRegKey() = default;

QyRegKey* QyRegKey::Child(const std::u16string& name) const {
  for (const auto& key : subkeys_)
    if (SameName(key->name_, name)) return key.get();
  return nullptr;
}

QyRegKey* QyRegKey::Holder(const std::u16string& path, bool make, std::u16string* last) {
  QyRegKey* key = this;
  std::size_t at = 0;
  std::u16string name;
  bool isLast = false;
  std::size_t next = 0;
  while (Component(path, at, &name, &isLast, &next)) {
    if (isLast) {
      *last = name;
      return key;
    }
    QyRegKey* child = key->Child(name);
    if (child == nullptr) {
      if (!make) return nullptr;
      key->subkeys_.push_back(std::make_unique<QyRegKey>(name));
      child = key->subkeys_.back().get();
      child->parent_ = key;
    }
    key = child;
    at = next;
  }
  return nullptr;
}

QyRegKey* QyRegKey::FindKey(const std::u16string& path) {
  std::u16string last;
  QyRegKey* holder = Holder(path, false, &last);
  return holder ? holder->Child(last) : nullptr;
}

QyRegKey* QyRegKey::CreateKey(const std::u16string& path, int reuse) {
  std::u16string last;
  QyRegKey* holder = Holder(path, true, &last);
  if (holder == nullptr) return nullptr;
  if (reuse)
    if (QyRegKey* found = holder->Child(last)) return found;
  holder->subkeys_.push_back(std::make_unique<QyRegKey>(last));
  holder->subkeys_.back()->parent_ = holder;
  return holder->subkeys_.back().get();
}

QYREG_VALUE* QyRegKey::FindValue(const std::u16string& path) {
  std::u16string last;
  QyRegKey* holder = Holder(path, false, &last);
  if (holder == nullptr) return nullptr;
  for (const auto& value : holder->values_)
    if (SameName(value->name, last)) return value.get();
  return nullptr;
}

QYREG_VALUE* QyRegKey::GetValue(const std::u16string& path, int reuse) {
  std::u16string last;
  QyRegKey* holder = Holder(path, true, &last);
  if (holder == nullptr) return nullptr;
  if (reuse)
    for (const auto& value : holder->values_)
      if (SameName(value->name, last)) return value.get();
  auto value = std::make_unique<QYREG_VALUE>();
  value->id = NextId();
  value->name = last;
  holder->values_.push_back(std::move(value));
  return holder->values_.back().get();
}

int QyRegKey::DeleteKey(const std::u16string& path) {
  std::u16string last;
  QyRegKey* holder = Holder(path, false, &last);
  if (holder == nullptr) return 0;
  auto& keys = holder->subkeys_;
  const auto found = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return SameName(k->name_, last); });
  if (found == keys.end()) return 0;
  keys.erase(found);
  return 1;
}

int QyRegKey::DeleteValue(const std::u16string& path) {
  std::u16string last;
  QyRegKey* holder = Holder(path, false, &last);
  if (holder == nullptr) return 0;
  auto& values = holder->values_;
  const auto found = std::find_if(values.begin(), values.end(), [&](const auto& v) { return SameName(v->name, last); });
  if (found == values.end()) return 0;
  values.erase(found);
  return 1;
}

int QyRegKey::ListValueNames(std::vector<std::u16string>& names) const {
  for (const auto& value : values_) names.push_back(value->name);
  return 1;
}

int QyRegKey::ListSubKeyNames(std::vector<std::u16string>& names) const {
  for (const auto& key : subkeys_) names.push_back(key->name_);
  return 1;
}

int QyRegKey::WriteInt(const std::u16string& path, std::int32_t number) {
  QYREG_VALUE* value = GetValue(path, 1);
  if (value == nullptr) return 0;
  value->kind = QYREG_VALUE::kInteger;
  value->integer = number;
  return 1;
}

int QyRegKey::WriteText(const std::u16string& path, const std::u16string& text) {
  QYREG_VALUE* value = GetValue(path, 1);
  if (value == nullptr) return 0;
  value->kind = QYREG_VALUE::kText;
  value->text = text;
  return 1;
}

int QyRegKey::WriteBytes(const std::u16string& path, const std::uint8_t* data, std::int32_t length) {
  if (data == nullptr) return 0;
  QYREG_VALUE* value = GetValue(path, 1);
  if (value == nullptr) return 0;
  value->kind = QYREG_VALUE::kBytes;
  if (length <= 0)
    value->bytes.clear();
  else
    value->bytes.assign(data, data + length);
  return 1;
}

int QyRegKey::ReadInt(const std::u16string& path, std::int32_t* number) {
  const QYREG_VALUE* value = FindValue(path);
  const bool ok = value != nullptr && value->kind == QYREG_VALUE::kInteger;
  if (number) *number = ok ? value->integer : 0;
  return ok ? 1 : 0;
}

int QyRegKey::ReadText(const std::u16string& path, std::u16string* text) {
  const QYREG_VALUE* value = FindValue(path);
  const bool ok = value != nullptr && value->kind == QYREG_VALUE::kText;
  if (text) *text = ok ? value->text : std::u16string();
  return ok ? 1 : 0;
}

int QyRegKey::ReadBytes(const std::u16string& path, std::uint8_t** data, std::int32_t* length) {
  const QYREG_VALUE* value = FindValue(path);
  if (data) *data = nullptr;
  if (length) *length = 0;
  if (value == nullptr || value->kind != QYREG_VALUE::kBytes || value->bytes.empty() || data == nullptr) return 0;
  auto* copy = static_cast<std::uint8_t*>(std::malloc(value->bytes.size() + 1));
  if (copy == nullptr) return 0;
  std::memcpy(copy, value->bytes.data(), value->bytes.size());
  copy[value->bytes.size()] = 0;
  *data = copy;
  if (length) *length = static_cast<std::int32_t>(value->bytes.size());
  return 1;
}

// ---- QyRegistry ----------------------------------------------------------

QyRegistry::QyRegistry(bool readOnly) : readOnly_(readOnly), root_(&Root()) { LiveRegistries().push_back(this); }

QyRegistry::~QyRegistry() {
  Close();
  auto& live = LiveRegistries();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

QyRegistry* QyRegistry::CreateObject() { return new QyRegistry(); }

QyRegKey& QyRegistry::Root() {
  static QyRegKey root;
  return root;
}

int QyRegistry::ReadKeyValues(std::vector<std::u16string>& names) {
  return current_ ? current_->ListValueNames(names) : 0;
}

int QyRegistry::VerifyKey(const std::u16string& path) {
  return current_ != nullptr && current_->FindKey(path) != nullptr ? 1 : 0;
}

int QyRegistry::VerifyValue(const std::u16string& path) {
  return current_ != nullptr && current_->FindValue(path) != nullptr ? 1 : 0;
}

int QyRegistry::CreateKey(const std::u16string& path) {
  if (readOnly_) return 0;
  QyRegKey* key = root_->CreateKey(path, 1);
  if (key == nullptr) return 0;
  current_ = key;
  return 1;
}

int QyRegistry::Open(const std::u16string& path) {
  QyRegKey* key = root_->FindKey(path);
  if (key == nullptr) return 0;
  current_ = key;
  return 1;
}

void QyRegistry::Close() { current_ = nullptr; }

int QyRegistry::DeleteValue(const std::u16string& name) { return current_ ? current_->DeleteValue(name) : 0; }

int QyRegistry::DeleteKey(const std::u16string& path, int admin) {
  if (readOnly_ || admin != 0) return 0;
  QyRegKey* from = current_ ? current_ : root_;
  const QyRegKey* doomed = from->FindKey(path);
  if (doomed == nullptr) return 0;
  // A registry whose open key goes with the tree has no key open afterwards.
  for (QyRegistry* registry : LiveRegistries())
    for (const QyRegKey* key = registry->current_; key != nullptr; key = key->Parent())
      if (key == doomed) {
        registry->current_ = nullptr;
        break;
      }
  return from->DeleteKey(path);
}

int QyRegistry::WriteBytes(const std::u16string& name, const std::uint8_t* data, std::int32_t length) {
  return Writable() ? current_->WriteBytes(name, data, length) : 0;
}

int QyRegistry::Write8Bytes(const std::u16string& name, const void* eightBytes) {
  return Writable() ? current_->WriteBytes(name, static_cast<const std::uint8_t*>(eightBytes), 8) : 0;
}

int QyRegistry::Write(const std::u16string& name, const std::u16string& value) {
  return Writable() ? current_->WriteText(name, value) : 0;
}

int QyRegistry::Write(const std::u16string& name, std::int32_t value) {
  return Writable() ? current_->WriteInt(name, value) : 0;
}

int QyRegistry::Write(const std::u16string& name, std::uint32_t value) {
  return Writable() ? current_->WriteInt(name, static_cast<std::int32_t>(value)) : 0;
}

int QyRegistry::ReadBytes(const std::u16string& name, std::uint8_t** data, std::int32_t* length) {
  if (current_ == nullptr) {
    if (data) *data = nullptr;
    if (length) *length = 0;
    return 0;
  }
  return current_->ReadBytes(name, data, length);
}

int QyRegistry::Read8Bytes(const std::u16string& name, void* eightBytes) {
  std::uint8_t* data = nullptr;
  std::int32_t length = 0;
  const int ok = ReadBytes(name, &data, &length) && length == 8;
  if (ok) std::memcpy(eightBytes, data, 8);
  std::free(data);
  return ok ? 1 : 0;
}

int QyRegistry::Read(const std::u16string& name, std::u16string* value) {
  if (current_ == nullptr) {
    if (value) value->clear();
    return 0;
  }
  return current_->ReadText(name, value);
}

int QyRegistry::Read(const std::u16string& name, std::int32_t* value) {
  if (current_ == nullptr) {
    if (value) *value = 0;
    return 0;
  }
  return current_->ReadInt(name, value);
}

int QyRegistry::Read(const std::u16string& name, std::uint32_t* value) {
  std::int32_t number = 0;
  const int ok = Read(name, &number);
  if (value) *value = static_cast<std::uint32_t>(number);
  return ok;
}

int QyRegistry::ReadSubKeys(std::vector<std::u16string>& names) {
  return current_ ? current_->ListSubKeyNames(names) : 0;
}
