#include "media/photo_file_bytes.h"

#include <fstream>
#include <iterator>

#include "platform/plat_fs.h"

std::optional<std::vector<uint8_t>> ReadPhotoFileBytes(const std::u16string& path) {
  std::ifstream in(plat::ToOsPath(path), std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool WritePhotoFileBytes(const std::u16string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(plat::ToOsPath(path), std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}
