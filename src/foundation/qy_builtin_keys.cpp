#include "foundation/qy_builtin_keys.h"

#include <atomic>

namespace {

constexpr const char16_t* kSection = u"BuiltinKeys";

struct KeyEntry {
  const char16_t* setting;
  const char* defaultText;
};

// Chosen once; files written under these values read back only under them.
constexpr KeyEntry kKeys[] = {
    {u"ProfileScrambleKey", "_M8*Wx!aZk5"},
    {u"HttpCacheKey", "YAKO2MR.IZwyGy"},
    {u"FileServiceSessionKey", "d4mhq5HAk8ZV6C6@RDY@S?O1IZY0OFvU#qVRj606K~~7L_Y"},
    {u"RequestCacheKey", "l40WwuxL94PwBsmjOJEQHsWhqLNGj"},
    {u"BlockFileKey", "d$7zhcIwSER"},
    {u"OlderBlockKey", "*1~7#sfC@LL"},
    {u"LegacyHeaderKey", "1_ZmNu"},
    {u"AccessBlockKey", "4Ju-OYzYEJfPBt?"},
    {u"ParameterValuesKey", "J1wEhdRX_DPQ@SzAOU72tpmWwTq"},
    {u"EditSignaturesKey", "ib2aoWp-slAO"},
    {u"ScriptFileKey", "Vq3#nR8tLw-Ky2"},
};

constexpr QyHexScrambleKey kDefaultFormKey{122, 26, 58199};

std::atomic<QyBuiltinKeySettingReader> g_reader{nullptr};

bool ReadSetting(const char16_t* key, std::u16string* value) {
  const QyBuiltinKeySettingReader reader = g_reader.load();
  return reader != nullptr && reader(kSection, key, value);
}

bool ParseUint16(const std::u16string& text, std::uint16_t* out) {
  if (text.empty() || text.size() > 5) return false;
  unsigned value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');
  }
  if (value > 0xFFFF) return false;
  *out = static_cast<std::uint16_t>(value);
  return true;
}

}  // namespace

QyBuiltinKeySettingReader QySetBuiltinKeySettingReader(QyBuiltinKeySettingReader reader) {
  return g_reader.exchange(reader);
}

const char16_t* QyBuiltinKeySettingName(QyBuiltinKey key) {
  return kKeys[static_cast<int>(key)].setting;
}

const char* QyBuiltinKeyDefault(QyBuiltinKey key) {
  return kKeys[static_cast<int>(key)].defaultText;
}

std::string QyGetBuiltinKeyText(QyBuiltinKey key) {
  std::u16string value;
  if (ReadSetting(QyBuiltinKeySettingName(key), &value) && !value.empty()) {
    std::string text;
    for (char16_t c : value) {
      if (c < 0x20 || c > 0x7E) return QyBuiltinKeyDefault(key);
      text.push_back(static_cast<char>(c));
    }
    return text;
  }
  return QyBuiltinKeyDefault(key);
}

QyHexScrambleKey QyDefaultFormScrambleKey() { return kDefaultFormKey; }

QyHexScrambleKey QyGetFormScrambleKey() {
  static constexpr const char16_t* kNames[] = {u"FormScrambleK0", u"FormScrambleK1",
                                               u"FormScrambleK2"};
  std::uint16_t values[3];
  for (int i = 0; i < 3; ++i) {
    std::u16string text;
    if (!ReadSetting(kNames[i], &text) || !ParseUint16(text, &values[i])) return kDefaultFormKey;
  }
  const QyHexScrambleKey key{values[0], values[1], values[2]};
  return QyHexScrambleKeyIsValid(key) ? key : kDefaultFormKey;
}
