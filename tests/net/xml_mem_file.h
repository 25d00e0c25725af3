// Reading back what was written into a memory file.
#pragma once
#include <string>

#include "foundation/qy_mem_file.h"

inline std::string XmlMemContents(CFile& file) {
  uint64_t position = file.GetPosition();
  std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
  file.SeekToBegin();
  if (!bytes.empty()) file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  file.Seek(static_cast<int64_t>(position), CFile::begin);
  return bytes;
}
