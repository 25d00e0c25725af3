// The letter-coded and colour accessors of the settings store.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/qy_char16.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_letter_code.h"
#include "foundation/qy_number_format.h"
#include "foundation/qy_number_parse.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_logfont.h"

namespace {

constexpr int kValueBuffer = 8192;

std::u16string ReadRaw(const char16_t* section, const char16_t* key, int size, const char16_t* profile) {
  std::vector<char16_t> buffer(static_cast<size_t>(size));
  int n = QyReadProfileValue(section, key, u"", buffer.data(), size, profile);
  return std::u16string(buffer.data(), n > 0 ? n : 0);
}

std::u16string Upper(std::u16string text) {
  for (char16_t& c : text) {
    if (c >= u'a' && c <= u'z') c -= u'a' - u'A';
  }
  return text;
}

// A percentage read as a decimal fraction, rounded, cut to its low 8 bits.
int Percent(const char16_t* token) {
  if (token == nullptr) return 0;
  return static_cast<int>(std::floor(qy_text::ToDouble(token) + 0.5)) & 0xFF;
}

int Byte(const char16_t* token) { return token ? (qy_text::ToInt(token) & 0xFF) : 0; }

uint32_t CmykColor(int c, int m, int y, int k) {
  double black = k / 100.0;
  auto channel = [black](int percent) {
    double x = 1.0 - std::min(1.0, percent / 100.0 * (1.0 - black) + black);
    return static_cast<uint32_t>(std::clamp(static_cast<int>(x * 255.0 + 0.5), 0, 255));
  };
  return channel(c) | (channel(m) << 8) | (channel(y) << 16);
}

}  // namespace

uint32_t QyParseProfileColor(const std::u16string& stored, uint32_t default_color) {
  if (stored.empty()) return default_color;
  std::u16string value = Upper(stored);
  std::u16string work = value;
  char16_t* state = nullptr;
  const char16_t* first = qy_text::Tokenize(work.data(), u"ARGBCMYK(,)", &state);
  if (first && first[0] == u'#') return QyParseHexColor(value.c_str());
  const char16_t* tokens[3] = {nullptr, nullptr, nullptr};
  for (auto& token : tokens) token = first ? qy_text::Tokenize(nullptr, u"(,)", &state) : nullptr;
  if (first && tokens[0] && tokens[1]) {
    const char16_t* fourth = tokens[2];
    if (value.find(u"CMYK") != std::u16string::npos) {
      return CmykColor(Percent(first), Percent(tokens[0]), Percent(tokens[1]), Percent(fourth));
    }
    if (value.find(u"CMY") != std::u16string::npos) {
      return CmykColor(Percent(first), Percent(tokens[0]), Percent(tokens[1]), 0);
    }
    if (value.find(u"ARGB") != std::u16string::npos) {
      return (static_cast<uint32_t>(Byte(first)) << 24) | Byte(tokens[0]) | (Byte(tokens[1]) << 8) |
             (Byte(fourth) << 16);
    }
    return Byte(first) | (Byte(tokens[0]) << 8) | (Byte(tokens[1]) << 16);
  }
  return static_cast<uint32_t>(first ? qy_text::ToInt(first) : 0);
}

uint32_t QyGetProfileColor(const char16_t* section, const char16_t* key, uint32_t default_color,
                           const char16_t* profile) {
  _csLock lock;
  return QyParseProfileColor(ReadRaw(section, key, kValueBuffer, profile), default_color);
}

int QyWriteProfileColor(const char16_t* section, const char16_t* key, uint32_t color,
                        const char16_t* profile) {
  _csLock lock;
  std::u16string text = color == 0xFFFFFFFFu
                            ? std::u16string(u"-1")
                            : qy_text::FromAscii("RGB(" + std::to_string(color & 0xFF) + "," +
                                                 std::to_string((color >> 8) & 0xFF) + "," +
                                                 std::to_string((color >> 16) & 0xFF) + ")");
  return QyWriteProfileValue(section, key, text.c_str(), profile);
}

int QyGetProfileBinary(const char16_t* section, const char16_t* key, void* buffer, int size,
                       const char16_t* profile) {
  _csLock lock;
  if (buffer == nullptr || size <= 0) return 0;
  // Room for every letter pair of a full buffer and more, so that a longer
  // value is seen as longer rather than cut to fit.
  std::u16string text = ReadRaw(section, key, std::max(kValueBuffer, 4 * size + 16), profile);
  if (text.empty()) return 0;
  int count = QyDecodeLetters(text.c_str(), nullptr);
  if (count <= 0 || count > size) return 0;
  std::vector<unsigned char> bytes(static_cast<size_t>(count));
  QyDecodeLetters(text.c_str(), bytes.data());
  std::memcpy(buffer, bytes.data(), bytes.size());
  return count;
}

int QyWriteProfileBinary(const char16_t* section, const char16_t* key, const void* bytes, int count,
                         const char16_t* profile) {
  _csLock lock;
  std::u16string text;
  if (bytes != nullptr && count > 0) {
    QyEncodeLettersStr(static_cast<const unsigned char*>(bytes), count, text, 0);
  }
  return QyWriteProfileValue(section, key, text.c_str(), profile);
}

int QyGetProfileHex(const char16_t* section, const char16_t* key, int default_value,
                    const char16_t* profile) {
  _csLock lock;
  std::u16string text = ReadRaw(section, key, kValueBuffer, profile);
  if (text.empty()) return default_value;
  return QyParseHexInt(text.c_str());
}

double QyGetProfileDouble(const char16_t* section, const char16_t* key, double default_value,
                          const char16_t* profile) {
  _csLock lock;
  std::u16string text = QyGetProfileString(section, key, u"", profile);
  if (text.empty()) return default_value;
  char16_t* state = nullptr;
  const char16_t* number = qy_text::Tokenize(text.data(), u"()", &state);
  const char16_t* letters = number ? qy_text::Tokenize(nullptr, u"()", &state) : nullptr;
  if (letters && QyDecodeLetters(letters, nullptr) == 8) {
    unsigned char bytes[8];
    QyDecodeLetters(letters, bytes);
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  return number ? qy_text::ToDouble(number) : 0.0;
}

int QyWriteProfileDouble(const char16_t* section, const char16_t* key, double value,
                         const char16_t* profile) {
  _csLock lock;
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  unsigned char bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
  std::u16string letters;
  QyEncodeLettersStr(bytes, 8, letters, 0);
  std::u16string text = QyFormatDouble(value, 15) + u"(" + letters + u")";
  return QyWriteProfileValue(section, key, text.c_str(), profile);
}

void QyGetProfileFont(LOGFONTW* font, const char16_t* section, const char16_t* key,
                      const LOGFONTW* default_font, const char16_t* profile) {
  _csLock lock;
  if (font == nullptr) return;
  LOGFONTW stored;
  if (QyGetProfileBinary(section, key, &stored, sizeof stored, profile) == sizeof stored) {
    QyCopyLogFont(&stored, font);
  } else if (default_font != nullptr) {
    QyCopyLogFont(default_font, font);
  }
}
