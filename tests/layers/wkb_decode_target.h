// One fuzzing input for the well-known binary decoder: the bytes are decoded
// value after value into a layer until one adds nothing, so that a value's
// end offset is checked against the rest of the input as a reader's row is.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "layers/layer_wkb.h"
#include "layers/orv_layer.h"

namespace layers_test {

inline void RunWkbDecode(const uint8_t* data, size_t size) {
  OrvLayer layer;
  std::u16string log;
  size_t offset = 0;
  while (offset < size) {
    const size_t before = offset;
    WkbKindCode(data + offset, size - offset);
    size_t at = 0;
    if (DecodeWkb(&layer, data + offset, size - offset, &at, &log) <= 0 || at == 0) break;
    offset = before + at;
    if (offset > size) __builtin_trap();
  }
}

}  // namespace layers_test
