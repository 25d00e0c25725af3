#include "ui/qy_url_unescape.h"

#include "foundation/qy_number_parse.h"

std::u16string QyUrlUnescape(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'%' && i + 2 < text.size()) {
      const char16_t digits[3] = {text[i + 1], text[i + 2], 0};
      out.push_back(static_cast<char16_t>(QyParseHexInt(digits)));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}
