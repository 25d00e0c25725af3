#include "foundation/qy_profile_scramble.h"

#include <vector>

#include "foundation/qy_builtin_keys.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_scrambler.h"

namespace {

constexpr int kScrambledBytes = 16384;
constexpr size_t kMaxText = 8191;

}  // namespace

std::u16string QyReadScrambledProfileText(const char16_t* section, const char16_t* key,
                                          const char16_t* profile) {
  std::vector<unsigned char> bytes(kScrambledBytes);
  int count = QyGetProfileBinary(section, key, bytes.data(), kScrambledBytes, profile);
  if (count <= 0) return {};
  std::string scramble_key = QyGetBuiltinKeyText(QyBuiltinKey::kProfileScramble);
  QyUnscrambleBytes(bytes.data(), static_cast<size_t>(count), scramble_key.data(), scramble_key.size());
  size_t units = static_cast<size_t>(count) / 2;  // an odd last byte is dropped
  if (units > kMaxText) return {};
  std::u16string text;
  for (size_t i = 0; i < units; ++i) {
    char16_t c = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

int QyWriteScrambledProfileText(const char16_t* section, const char16_t* key,
                                const std::u16string& escaped, const char16_t* profile) {
  std::vector<unsigned char> bytes;
  bytes.reserve(escaped.size() * 2);
  for (char16_t c : escaped) {
    bytes.push_back(static_cast<unsigned char>(c & 0xFF));
    bytes.push_back(static_cast<unsigned char>(c >> 8));
  }
  std::string scramble_key = QyGetBuiltinKeyText(QyBuiltinKey::kProfileScramble);
  QyScrambleBytes(bytes.data(), bytes.size(), scramble_key.data(), scramble_key.size());
  return QyWriteProfileBinary(section, key, bytes.data(), static_cast<int>(bytes.size()), profile);
}
