// The XML layer's use of the foundation's code-page conversions.
#include <vector>

#include "foundation/qy_codepage.h"
#include "foundation/qy_utf8.h"
#include "net/xml_char_source.h"
#include "net/xml_file_io.h"

size_t XmlConvertMultiByte(unsigned code_page, const unsigned char* bytes, size_t count, char16_t* out,
                           size_t capacity) {
  const char* input = reinterpret_cast<const char*>(bytes);
  const int length = static_cast<int>(count);
  if (length <= 0) return 0;
  // Room for every byte and the zero. EUC-JP goes to its own code page, not
  // through Shift_JIS, which has no place for the JIS X 0212 characters.
  std::vector<char16_t> wide(static_cast<size_t>(length) + 1);
  int units = QyMultiByteToWide(input, length, wide.data(), static_cast<int>(wide.size()), code_page);
  size_t n = units > 0 ? static_cast<size_t>(units) : 0;
  if (n > capacity) n = capacity;
  std::copy(wide.begin(), wide.begin() + static_cast<ptrdiff_t>(n), out);
  return n;
}

std::string XmlEncodeText(int encoding, const std::u16string& text) {
  switch (encoding) {
    case 1: return QyWideToMultiByteStr(std::u16string_view(text), 1);
    case 2: return QyWideToMultiByteStr(std::u16string_view(text), 65001);
    case 3: {
      std::string bytes(text.size() * 2, '\0');
      for (size_t i = 0; i < text.size(); ++i) {
        bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
      }
      return bytes;
    }
    default: return std::string();
  }
}
