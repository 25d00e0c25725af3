// Per-field stores behind the 4-byte handles of text cells and byte-block
// cells. Handle 0 is the empty value; a store may refuse a value (answering
// handle 0 for a non-empty value) once it holds its limit of bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class OrvDbTextStore {
 public:
  // Stores the text under the old handle when that is one of this store's
  // (else under a new one) and answers the handle; an empty or null text
  // answers 0 (the old slot is freed). -1 when the store refuses the text.
  int32_t Put(int32_t oldHandle, const char16_t* text);
  // The text of a handle; an empty text for 0 or an unknown handle.
  const char16_t* Get(int32_t handle) const;
  bool IsKnown(int32_t handle) const;
  void Clear();
  size_t GetTotalBytes() const { return totalBytes_; }
  // Upper bound of the stored bytes (tests lower it to see refusals).
  void SetLimit(size_t bytes) { limit_ = bytes; }

 private:
  std::vector<std::u16string> texts_;  // slot i holds handle i + 1
  std::vector<int32_t> free_;
  size_t totalBytes_ = 0;
  size_t limit_ = size_t(1) << 31;
};

class OrvDbBlobStore {
 public:
  // As OrvDbTextStore::Put for byte blocks; length 0 answers 0.
  int32_t Put(int32_t oldHandle, const uint8_t* data, uint32_t length);
  // The block of a handle with its length; null and 0 when there is none.
  const uint8_t* Get(int32_t handle, uint32_t* length) const;
  void Clear();

 private:
  std::vector<std::vector<uint8_t>> blocks_;
  std::vector<int32_t> free_;
};
