// One description of a stored byte layout serves both directions: a record
// lists its fields once, as a function template over the direction,
//
//   template <class IO, class R> void Fields(IO& io, R& r) {
//     io.U8(0, r.Valid);
//     io.I32(8, r.TM);
//     io.F64s(16, r.P, 3);
//   }
//
// and its writer runs it with an OrvFieldStore (R is const) while its reader
// runs it with an OrvFieldLoad. Each call names the stored width and offset;
// the member's own type only has to convert to and from it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/orv_le.h"

// The bytes of a value kept as a byte image (a Bytes field), const for the
// writer's const record.
template <class T>
auto OrvBytesOf(T& value) {
  if constexpr (std::is_const_v<T>) return reinterpret_cast<const uint8_t*>(&value);
  else return reinterpret_cast<uint8_t*>(&value);
}

// Writes every field at its little-endian offset in bytes.
class OrvFieldStore {
 public:
  explicit OrvFieldStore(uint8_t* bytes) : bytes_(bytes) {}

  template <class T>
  void U8(size_t at, const T& value) { bytes_[at] = static_cast<uint8_t>(value); }
  template <class T>
  void U16(size_t at, const T& value) { orv_le::PutU16(bytes_ + at, static_cast<uint16_t>(value)); }
  template <class T>
  void I32(size_t at, const T& value) { orv_le::PutI32(bytes_ + at, static_cast<int32_t>(value)); }
  template <class T>
  void U32(size_t at, const T& value) { orv_le::PutU32(bytes_ + at, static_cast<uint32_t>(value)); }
  template <class T>
  void I64(size_t at, const T& value) { orv_le::PutI64(bytes_ + at, static_cast<int64_t>(value)); }
  void F32(size_t at, const float& value) { orv_le::PutF32(bytes_ + at, value); }
  void F64(size_t at, const double& value) { orv_le::PutF64(bytes_ + at, value); }

  void F32s(size_t at, const float* values, int count) {
    for (int i = 0; i < count; ++i) F32(at + 4 * i, values[i]);
  }
  void F64s(size_t at, const double* values, int count) {
    for (int i = 0; i < count; ++i) F64(at + 8 * i, values[i]);
  }
  void I32s(size_t at, const int32_t* values, int count) {
    for (int i = 0; i < count; ++i) I32(at + 4 * i, values[i]);
  }
  void Bytes(size_t at, const uint8_t* values, size_t count) { std::memcpy(bytes_ + at, values, count); }
  // UTF-16 code units, all count of them.
  void Units(size_t at, const char16_t* text, size_t count) { orv_le::PutUtf16(bytes_ + at, text, count); }
  // Bytes the layout keeps zero when written and ignores when read.
  void Zeros(size_t at, size_t count) { std::memset(bytes_ + at, 0, count); }
  // A zero-terminated UTF-16 text of units code units: at most units - 1
  // characters are written, the rest of the field stays as it is (zero).
  void Text16(size_t at, const char16_t* text, int units, int /*capacity*/) {
    for (int i = 0; i < units - 1 && text[i]; ++i) orv_le::PutU16(bytes_ + at + 2 * i, text[i]);
  }
  // A record of its own layout (StoreTo / LoadFrom) at an offset.
  template <class Record>
  void Nested(size_t at, const Record& record) { record.StoreTo(bytes_ + at); }

  // The bytes at an offset, for a field of a form of its own.
  uint8_t* At(size_t at) const { return bytes_ + at; }

  static constexpr bool kStoring = true;

 private:
  uint8_t* bytes_;
};

// Reads every field from its little-endian offset in bytes.
class OrvFieldLoad {
 public:
  explicit OrvFieldLoad(const uint8_t* bytes) : bytes_(bytes) {}

  template <class T>
  void U8(size_t at, T& value) { value = static_cast<T>(bytes_[at]); }
  template <class T>
  void U16(size_t at, T& value) { value = static_cast<T>(orv_le::GetU16(bytes_ + at)); }
  template <class T>
  void I32(size_t at, T& value) { value = static_cast<T>(orv_le::GetI32(bytes_ + at)); }
  template <class T>
  void U32(size_t at, T& value) { value = static_cast<T>(orv_le::GetU32(bytes_ + at)); }
  template <class T>
  void I64(size_t at, T& value) { value = static_cast<T>(orv_le::GetI64(bytes_ + at)); }
  void F32(size_t at, float& value) { value = orv_le::GetF32(bytes_ + at); }
  void F64(size_t at, double& value) { value = orv_le::GetF64(bytes_ + at); }

  void F32s(size_t at, float* values, int count) {
    for (int i = 0; i < count; ++i) F32(at + 4 * i, values[i]);
  }
  void F64s(size_t at, double* values, int count) {
    for (int i = 0; i < count; ++i) F64(at + 8 * i, values[i]);
  }
  void I32s(size_t at, int32_t* values, int count) {
    for (int i = 0; i < count; ++i) I32(at + 4 * i, values[i]);
  }
  void Bytes(size_t at, uint8_t* values, size_t count) { std::memcpy(values, bytes_ + at, count); }
  void Units(size_t at, char16_t* text, size_t count) { orv_le::GetUtf16(bytes_ + at, text, count); }
  void Zeros(size_t, size_t) {}
  // The text fills a buffer of capacity units, always terminated.
  void Text16(size_t at, char16_t* text, int units, int capacity) {
    std::memset(text, 0, static_cast<size_t>(capacity) * sizeof(char16_t));
    for (int i = 0; i < units - 1 && i < capacity - 1; ++i) {
      const char16_t c = orv_le::GetU16(bytes_ + at + 2 * i);
      if (!c) break;
      text[i] = c;
    }
  }
  template <class Record>
  void Nested(size_t at, Record& record) { record.LoadFrom(bytes_ + at); }

  const uint8_t* At(size_t at) const { return bytes_ + at; }

  static constexpr bool kStoring = false;

 private:
  const uint8_t* bytes_;
};
