#include "foundation/qy_base64.h"

#include <array>
#include <cstdint>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 128> MakeDecodeTable() {
  std::array<std::int8_t, 128> table{};
  for (auto& v : table) v = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}

constexpr auto kDecode = MakeDecodeTable();

}  // namespace

std::u16string QyBase64Encode(const void* bytes, std::size_t length) {
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  std::u16string text;
  text.reserve((length + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= length; i += 3) {
    const std::uint32_t v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
    text.push_back(kAlphabet[v >> 18]);
    text.push_back(kAlphabet[(v >> 12) & 63]);
    text.push_back(kAlphabet[(v >> 6) & 63]);
    text.push_back(kAlphabet[v & 63]);
  }
  if (length - i == 1) {
    const std::uint32_t v = p[i] << 16;
    text.push_back(kAlphabet[v >> 18]);
    text.push_back(kAlphabet[(v >> 12) & 63]);
    text.append(u"==");
  } else if (length - i == 2) {
    const std::uint32_t v = (p[i] << 16) | (p[i + 1] << 8);
    text.push_back(kAlphabet[v >> 18]);
    text.push_back(kAlphabet[(v >> 12) & 63]);
    text.push_back(kAlphabet[(v >> 6) & 63]);
    text.push_back(u'=');
  }
  return text;
}

std::size_t QyBase64Decode(const char16_t* text, void* out, std::size_t capacity) {
  if (text == nullptr) return 0;
  auto* q = static_cast<std::uint8_t*>(out);
  std::size_t count = 0;
  std::uint32_t bits = 0;
  int pending = 0;
  for (const char16_t* c = text; *c != 0; ++c) {
    const int v = kDecode[*c & 0x7F];
    if (v < 0) continue;
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    pending += 6;
    if (pending >= 8) {
      pending -= 8;
      if (q != nullptr) {
        if (count == capacity) break;
        q[count] = static_cast<std::uint8_t>(bits >> pending);
      }
      ++count;
    }
  }
  return count;
}
