// The stored image of one section of a binary project file, for tests that
// compare what two saves wrote.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/orv_block_header.h"
#include "foundation/qy_file.h"
#include "project/project_file_layout.h"

// Empty when the file does not open or the section is absent.
inline std::vector<uint8_t> ProjectSectionImage(const std::u16string& path, int section) {
  std::unique_ptr<QyFile> file(QyOpenFile(path));
  OrvBlockHeader block;
  OrvProjectHeader header;
  int code = 0;
  if (!file || !OrvReadProjectImageHead(file.get(), &block, &header, &code)) return {};
  const OrvSectionEntry& entry = header.sections[section];
  std::vector<uint8_t> bytes(static_cast<size_t>(entry.length > 0 ? entry.length : 0));
  if (!bytes.empty() && OrvSeekToItem(file.get(), entry, 0))
    file->Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}
