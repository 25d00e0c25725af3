// The two directions of a fixed little-endian record: a layout is written
// once as a visitor over the record's fields, and runs with LayoutWriter to
// fill the bytes or with LayoutReader to take them, so that reading and
// writing cannot drift apart.
#pragma once
#include <cstdint>

#include "core/orv_block_io.h"
#include "core/orv_le.h"

struct LayoutWriter {
  uint8_t* bytes;
  template <class V>
  void I32(int at, const V& v) { orv_le::PutI32(bytes + at, static_cast<int32_t>(v)); }
  template <class V>
  void U32(int at, const V& v) { orv_le::PutU32(bytes + at, static_cast<uint32_t>(v)); }
  template <class V>
  void I64(int at, const V& v) { orv_le::PutI64(bytes + at, static_cast<int64_t>(v)); }
  template <class V>
  void U8(int at, const V& v) { bytes[at] = static_cast<uint8_t>(v); }
  void F64(int at, const double& v) { orv_le::PutF64(bytes + at, v); }
  void Entry(int at, const OrvBlockEntry& e) { e.StoreTo(bytes + at); }
};

struct LayoutReader {
  const uint8_t* bytes;
  template <class V>
  void I32(int at, V& v) { v = static_cast<V>(orv_le::GetI32(bytes + at)); }
  template <class V>
  void U32(int at, V& v) { v = static_cast<V>(orv_le::GetU32(bytes + at)); }
  template <class V>
  void I64(int at, V& v) { v = static_cast<V>(orv_le::GetI64(bytes + at)); }
  template <class V>
  void U8(int at, V& v) { v = static_cast<V>(bytes[at]); }
  void F64(int at, double& v) { v = orv_le::GetF64(bytes + at); }
  void Entry(int at, OrvBlockEntry& e) { e.LoadFrom(bytes + at); }
};
