#include "net/qy_url_encode.h"

#include <cstdio>

#include "foundation/qy_utf8.h"
#include "platform/plat_codepage.h"

namespace {

bool StaysAsIs(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '*' || c == '-' ||
         c == '.' || c == '_';
}

}  // namespace

std::string QyUrlEncode(const std::u16string& text) {
  std::string narrow;
  if (!text.empty()) {
    const int length = static_cast<int>(text.size());
    const int size = plat::WideToMultiByte(plat::GetACP(), 0, text.data(), length, nullptr, 0);
    narrow.resize(static_cast<size_t>(size));
    if (size > 0) plat::WideToMultiByte(plat::GetACP(), 0, text.data(), length, narrow.data(), size);
  }
  std::string out;
  const auto group = [&out](unsigned char byte) {
    char text[4];
    std::snprintf(text, sizeof text, "%%%02X", byte);
    out += text;
  };
  for (size_t i = 0; i < narrow.size(); ++i) {
    const auto byte = static_cast<unsigned char>(narrow[i]);
    if (plat::IsDbcsLeadByte(byte) && i + 1 < narrow.size()) {
      // Both bytes of a double-byte character, also a trail byte that reads
      // as an ASCII letter.
      group(byte);
      group(static_cast<unsigned char>(narrow[++i]));
    } else if (StaysAsIs(byte)) {
      out.push_back(static_cast<char>(byte));
    } else {
      group(byte);
    }
  }
  return out;
}

std::string QyUrlEncodeUtf8(const std::u16string& text) {
  std::string utf8(text.size() * 3 + 1, '\0');
  utf8.resize(static_cast<size_t>(QyUtf8Encode(text.data(), static_cast<int>(text.size()), utf8.data())));
  std::string out;
  out.reserve(utf8.size() * 3);
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (StaysAsIs(byte)) {
      out.push_back(c);
    } else {
      char group[4];
      std::snprintf(group, sizeof group, "%%%02X", byte);
      out += group;
    }
  }
  return out;
}

std::u16string QyPlainHost(const std::u16string& text) {
  if (text.empty() || text.size() > 255) return {};
  for (char16_t c : text) {
    const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' ||
                    c == u'-' || c == u':' || c == u'[' || c == u']';
    if (!ok) return {};
  }
  return text;
}
