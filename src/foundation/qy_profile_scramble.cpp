#include "foundation/qy_profile_scramble.h"

#include <vector>

#include "foundation/qy_builtin_keys.h"
#include "foundation/qy_profile_key_file.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_scrambler.h"

namespace {

constexpr int kScrambledBytes = 16384;
constexpr size_t kMaxText = 8191;

// The key a value of the settings file was scrambled under: the key file's
// when it lists the value, else the store's built-in key.
std::string KeyOfStoredValue(const char16_t* section, const char16_t* key, const char16_t* profile) {
  const std::u16string settings = QyProfileIniPath(profile, 0);
  if (!settings.empty()) {
    const std::optional<QyProfileKeyFile> file = QyLoadProfileKeyFile(QyProfileKeyFilePath(settings));
    if (file && file->Lists(section, key)) return file->key;
  }
  return QyGetBuiltinKeyText(QyBuiltinKey::kProfileScramble);
}

}  // namespace

std::u16string QyReadScrambledProfileText(const char16_t* section, const char16_t* key,
                                          const char16_t* profile) {
  std::vector<unsigned char> bytes(kScrambledBytes);
  int count = QyGetProfileBinary(section, key, bytes.data(), kScrambledBytes, profile);
  if (count <= 0) return {};
  std::string scramble_key = KeyOfStoredValue(section, key, profile);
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
  // The value goes under the settings file's own key, made on first use and
  // listed with the value before the value is written; when the key file
  // cannot be had, under the built-in key, where readers then look.
  _csLock lock;
  const std::u16string settings = QyProfileIniPath(profile, 1);
  const std::u16string key_path = settings.empty() ? std::u16string() : QyProfileKeyFilePath(settings);
  std::optional<QyProfileKeyFile> file;
  bool listed_now = false;
  if (!key_path.empty()) {
    file = QyLoadProfileKeyFile(key_path);
    if (!file) {
      file.emplace();
      file->key = QyMakeProfileKey();
    }
    if (!file->Lists(section, key)) {
      file->values.emplace_back(section, key);
      listed_now = true;
      if (!QySaveProfileKeyFile(key_path, *file)) file.reset();
    }
  }
  const std::string scramble_key = file ? file->key : QyGetBuiltinKeyText(QyBuiltinKey::kProfileScramble);
  QyScrambleBytes(bytes.data(), bytes.size(), scramble_key.data(), scramble_key.size());
  const int written = QyWriteProfileBinary(section, key, bytes.data(), static_cast<int>(bytes.size()), profile);
  if (written != 1 && file && listed_now) {
    // Nothing was stored: the value still there was written under the
    // built-in key.
    file->Remove(section, key);
    QySaveProfileKeyFile(key_path, *file);
  }
  return written;
}
