#include "net/qy_url_encode.h"

#include <cstdio>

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
