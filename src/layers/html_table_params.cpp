#include "layers/html_table_params.h"

#include <cstdio>

#include "foundation/qy_char16.h"
#include "foundation/qy_number_parse.h"

namespace {

// The position of the key in the text, or -1.
long FindKey(const std::u16string& text, const char16_t* key) {
  const size_t at = text.find(key);
  return at == std::u16string::npos ? -1 : static_cast<long>(at);
}

}  // namespace

int HtmlTableParams::Parse(const char16_t* text, HtmlTableParams* record) {
  if (text == nullptr || record == nullptr) return 0;
  const std::u16string s(text);
  if (FindKey(s, u"@HtmlTable") < 0) return 0;
  // The number is read as if the text began with the key.
  if (s.size() > 10) record->Table = qy_text::ToInt(s.c_str() + 10);
  long at = FindKey(s, u"@Size=");
  if (at > 0) {
    record->Size = qy_text::ToInt(s.c_str() + at + 6);
  } else {
    at = FindKey(s, u"@Width=");
    if (at > 0) record->Size = qy_text::ToInt(s.c_str() + at + 7);
  }
  at = FindKey(s, u"@BG=");
  if (at > 0) record->Background = QyParseHexInt(s.c_str() + at + 4);
  at = FindKey(s, u"@QD=");
  record->Quadrant = at > 0 ? qy_text::ToInt(s.c_str() + at + 4) : 1;
  return 1;
}

std::u16string HtmlTableParams::Format(const HtmlTableParams& record) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "@HtmlTable%d", record.Table);
  std::u16string out = qy_text::FromAscii(buffer);
  if (record.Size != 0) {
    std::snprintf(buffer, sizeof buffer, "@Size=%d", record.Size);
    out += qy_text::FromAscii(buffer);
  }
  if (record.Background != 0) {
    std::snprintf(buffer, sizeof buffer, "@BG=%06x", static_cast<unsigned>(record.Background));
    out += qy_text::FromAscii(buffer);
  }
  return out;
}
