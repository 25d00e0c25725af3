// Double-byte decoding of XML input through the foundation's code pages.
#include "net/xml_char_source.h"

#include <vector>

#if __has_include("foundation/qy_codepage.h")
#include "foundation/qy_codepage.h"
#define VELUNOR_XML_HAS_CODEPAGE 1
#endif

size_t XmlConvertMultiByte(bool euc_jp, const unsigned char* bytes, size_t count, char16_t* out,
                           size_t capacity) {
#ifdef VELUNOR_XML_HAS_CODEPAGE
  std::vector<unsigned char> sjis;
  const unsigned char* input = bytes;
  size_t length = count;
  if (euc_jp) {
    sjis.resize(count + 256);
    length = QyEucJpToSjis(reinterpret_cast<const char*>(bytes), static_cast<int>(count),
                           reinterpret_cast<char*>(sjis.data()));
    input = sjis.data();
  }
  if (length == 0) return 0;
  std::vector<char16_t> wide(length + 1);
  int units = QyMultiByteToWide(reinterpret_cast<const char*>(input), static_cast<int>(length),
                                wide.data(), static_cast<int>(wide.size()), 932);
  size_t n = units > 0 ? static_cast<size_t>(units) : 0;
  if (n > capacity) n = capacity;
  for (size_t i = 0; i < n; ++i) out[i] = wide[i];
  return n;
#else
  (void)euc_jp, (void)bytes, (void)count, (void)out, (void)capacity;
  return 0;
#endif
}

#include "net/xml_file_io.h"
#include "platform/plat_utf8.h"

std::string XmlEncodeText(int encoding, const std::u16string& text) {
  switch (encoding) {
    case 3: {
      std::string bytes(text.size() * 2, '\0');
      for (size_t i = 0; i < text.size(); ++i) {
        bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
      }
      return bytes;
    }
#ifdef VELUNOR_XML_HAS_CODEPAGE
    case 1: return QyWideToMultiByteStr(text.c_str(), 1);
    case 2: return QyWideToMultiByteStr(text.c_str(), 65001);
#else
    case 2: return plat::ToUtf8(text);
#endif
    default: return std::string();
  }
}
