#include "attrdb/orv_db_value_helpers.h"

#include <string>

#include "foundation/qy_char16.h"

int OrvParseRgbText(const char16_t* text, uint32_t* colour) {
  *colour = 0;
  if (!text) return 0;
  std::u16string copy(text);
  char16_t* state = nullptr;
  char16_t* token = qy_text::Tokenize(copy.data(), u"RGB(,:)", &state);
  int values[3];
  for (int i = 0; i < 3; ++i) {
    if (!token) return 0;
    values[i] = qy_text::ToInt(token) & 0xFF;
    token = i < 2 ? qy_text::Tokenize(nullptr, u"(,:)", &state) : nullptr;
  }
  *colour = static_cast<uint32_t>(values[0] + values[1] * 256 + values[2] * 65536);
  return 1;
}

int OrvSanitizeName(char16_t* text) {
  if (!text || !*text) return 0;
  int changed = 0;
  for (; *text; ++text)
    if (*text == u'-' || *text == u':') {
      *text = u'_';
      changed = 1;
    }
  return changed;
}

const char16_t* OrvBoolText(int value) { return value ? u"1" : u"0"; }
