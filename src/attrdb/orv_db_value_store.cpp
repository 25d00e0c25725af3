#include "attrdb/orv_db_value_store.h"

#include <cstring>

#include "foundation/qy_char16.h"

int32_t OrvDbTextStore::Put(int32_t oldHandle, const char16_t* text) {
  int length = qy_text::Length(text);
  bool known = IsKnown(oldHandle);
  size_t oldBytes = known ? (texts_[oldHandle - 1].size() + 1) * 2 : 0;
  if (length == 0) {
    if (known) {
      totalBytes_ -= oldBytes;
      texts_[oldHandle - 1].clear();
      texts_[oldHandle - 1].shrink_to_fit();
      free_.push_back(oldHandle);
    }
    return 0;
  }
  size_t newBytes = (static_cast<size_t>(length) + 1) * 2;
  if (totalBytes_ - oldBytes + newBytes > limit_) return -1;
  int32_t handle = oldHandle;
  if (!known) {
    if (!free_.empty()) {
      handle = free_.back();
      free_.pop_back();
    } else {
      texts_.emplace_back();
      handle = static_cast<int32_t>(texts_.size());
    }
  }
  texts_[handle - 1].assign(text, length);
  totalBytes_ = totalBytes_ - oldBytes + newBytes;
  return handle;
}

bool OrvDbTextStore::IsKnown(int32_t handle) const {
  if (handle <= 0 || handle > static_cast<int32_t>(texts_.size())) return false;
  return !texts_[handle - 1].empty();
}

const char16_t* OrvDbTextStore::Get(int32_t handle) const {
  if (!IsKnown(handle)) return u"";
  return texts_[handle - 1].c_str();
}

void OrvDbTextStore::Clear() {
  texts_.clear();
  free_.clear();
  totalBytes_ = 0;
}

int32_t OrvDbBlobStore::Put(int32_t oldHandle, const uint8_t* data, uint32_t length) {
  bool known = oldHandle > 0 && oldHandle <= static_cast<int32_t>(blocks_.size()) &&
               !blocks_[oldHandle - 1].empty();
  if (!data || length == 0) {
    if (known) {
      blocks_[oldHandle - 1].clear();
      blocks_[oldHandle - 1].shrink_to_fit();
      free_.push_back(oldHandle);
    }
    return 0;
  }
  int32_t handle = oldHandle;
  if (!known) {
    if (!free_.empty()) {
      handle = free_.back();
      free_.pop_back();
    } else {
      blocks_.emplace_back();
      handle = static_cast<int32_t>(blocks_.size());
    }
  }
  blocks_[handle - 1].assign(data, data + length);
  return handle;
}

const uint8_t* OrvDbBlobStore::Get(int32_t handle, uint32_t* length) const {
  if (handle <= 0 || handle > static_cast<int32_t>(blocks_.size()) || blocks_[handle - 1].empty()) {
    if (length) *length = 0;
    return nullptr;
  }
  if (length) *length = static_cast<uint32_t>(blocks_[handle - 1].size());
  return blocks_[handle - 1].data();
}

void OrvDbBlobStore::Clear() {
  blocks_.clear();
  free_.clear();
}
