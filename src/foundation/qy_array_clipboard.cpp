#include "foundation/qy_array_clipboard.h"

#include <cstring>

namespace {

void PutInt(uint8_t* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetInt(const uint8_t* in) {
  return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
         static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[3]) << 24;
}

}  // namespace

std::vector<uint8_t> QyMakeLongArrayBlock(const QyArray<int, int>& values) {
  const size_t n = static_cast<size_t>(values.GetSize());
  std::vector<uint8_t> block(4 * n + 4);
  PutInt(block.data(), static_cast<uint32_t>(n));
  for (size_t i = 0; i < n; ++i) PutInt(block.data() + 4 + 4 * i, static_cast<uint32_t>(values[i]));
  return block;
}

bool QyReadLongArrayBlock(const uint8_t* block, size_t size, QyArray<int, int>* values) {
  if (!block || !values || size < 8) return false;
  const uint32_t n = GetInt(block);
  // A count beyond the block would read past it.
  if (n == 0 || n > (size - 4) / 4) return false;
  values->SetSize(n);
  for (uint32_t i = 0; i < n; ++i) (*values)[i] = static_cast<int>(GetInt(block + 4 + 4 * i));
  return true;
}
