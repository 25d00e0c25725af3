#include "net/net_bytes.h"

#include "foundation/qy_file.h"
#include "platform/plat_file.h"

std::string QyUtf16LeBytes(const std::u16string& text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

std::u16string QyFromUtf16LeBytes(const char* bytes, std::size_t count) {
  std::u16string text;
  text.reserve(count / 2);
  for (std::size_t i = 0; i + 1 < count; i += 2)
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  while (!text.empty() && text.back() == 0) text.pop_back();
  return text;
}

std::string QyReadWholeFile(QyFile& file) {
  std::string bytes(static_cast<std::size_t>(file.GetLength()), '\0');
  file.SeekToBegin();
  if (!bytes.empty())
    bytes.resize(static_cast<std::size_t>(QyReadFileFully(file, bytes.data(), static_cast<std::uint32_t>(bytes.size()))));
  return bytes;
}

bool QyWriteFileBlock(CFile& file, const void* data, std::size_t size) {
  try {
    file.Write(data, static_cast<unsigned>(size));
    return true;
  } catch (...) {
    return false;
  }
}

std::u16string QyKilobytesText(std::int64_t bytes) {
  const std::string text = "  " + std::to_string(bytes >> 10) + " KB";
  return std::u16string(text.begin(), text.end());
}
