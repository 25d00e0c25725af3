// A project written into memory as its file image, and the image's section
// directory read back.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/orv_block_header.h"
#include "foundation/qy_mem_file.h"
#include "project/orv_mgr.h"
#include "project/project_file_layout.h"

// The sections of mask (all by default).
inline std::vector<uint8_t> ProjectImage(OrvMgr& project, uint32_t mask = 0xFFFFFFFFu) {
  QyMemFile file;
  int code = 0;
  EXPECT_EQ(project.WriteProjectSections(&file, &code, nullptr, mask), 1) << code;
  std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

// The sections of mask read from the image into the project.
inline int ReadProjectImage(OrvMgr& project, const std::vector<uint8_t>& image, uint32_t mask) {
  QyMemFile file(const_cast<uint8_t*>(image.data()), image.size(), 0, false);
  int code = 0;
  return project.ReadProjectSections(&file, &code, nullptr, mask);
}

inline OrvProjectHeader ProjectHeaderOf(std::vector<uint8_t>& image) {
  QyMemFile file(image.data(), image.size(), 0, false);
  OrvBlockHeader block;
  OrvProjectHeader header;
  int code = 0;
  EXPECT_EQ(OrvReadProjectImageHead(&file, &block, &header, &code), 1);
  return header;
}

// The position of the project header: just after the image's block header.
inline size_t AfterBlockHeader(const std::vector<uint8_t>& image) {
  QyMemFile file(const_cast<uint8_t*>(image.data()), image.size(), 0, false);
  OrvBlockHeader header;
  int code = 0;
  EXPECT_EQ(header.ReadFrom(&file, &code), 1);
  return static_cast<size_t>(file.GetPosition());
}
