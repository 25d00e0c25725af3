#include "foundation/qy_line_value.h"

#include <string>

#include "foundation/qy_char16.h"
#include "foundation/qy_number_format.h"

int QyFindLineValue(const char16_t* key, const char16_t* text, char16_t* output) {
  if (output) *output = 0;
  if (!key || !text || !output) return 0;
  const std::u16string_view all(text);
  const std::u16string_view k(key);
  size_t at = 0;
  for (;;) {
    at = all.find(k, at);
    if (at == std::u16string_view::npos) return 0;
    if (at == 0 || all[at - 1] == u'\r' || all[at - 1] == u'\n') break;
    ++at;
  }
  size_t p = at + k.size();
  int n = 0;
  while (p < all.size() && all[p] != u'\r' && all[p] != u'\n' && n < kQyLineValueCapacity - 1)
    output[n++] = all[p++];
  output[n] = 0;
  return n > 0 ? 1 : 0;
}

std::u16string QyGetLineValue(const char16_t* key, const char16_t* text, const char16_t* def) {
  char16_t value[kQyLineValueCapacity];
  if (QyFindLineValue(key, text, value)) return value;
  return def ? std::u16string(def) : std::u16string();
}

int QyGetLineValueInt(const char16_t* key, const char16_t* text, int def) {
  char16_t value[kQyLineValueCapacity];
  if (QyFindLineValue(key, text, value)) return qy_text::ToInt(value);
  return def;
}

int QyRemoveLine(const char16_t* key, std::u16string& text) {
  if (!key) return 0;
  const std::u16string_view k(key);
  const size_t at = text.find(k);
  if (at == std::u16string::npos || at + k.size() >= text.size()) return 0;
  size_t end = at + k.size();
  while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
  while (end < text.size() && (text[end] == u'\r' || text[end] == u'\n')) ++end;
  text.erase(at, end - at);
  return 1;
}

void QySetLineValue(const char16_t* key, const char16_t* value, std::u16string& text) {
  if (!key) return;
  while (QyRemoveLine(key, text)) {
  }
  if (!value) return;
  text += key;
  text += value;
  text += u"\r\n";
}

void QySetLineValueInt(const char16_t* key, int value, std::u16string& text) {
  const std::u16string digits = qy_text::FromAscii(std::to_string(value));
  QySetLineValue(key, digits.c_str(), text);
}

void QySetLineValueDouble(const char16_t* key, double value, std::u16string& text) {
  QySetLineValue(key, QyFormatDouble(value, 20).c_str(), text);
}
