// Writes a point-cloud index file and its point file for the tests: the
// block-file header of the point-cloud kind, the 1096-byte layer record with
// its directory (title, optional coordinate block, main tree), the title
// text and then the tree through the layer's own tree writer.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/orv_block_header.h"
#include "core/orv_block_io.h"
#include "crs/coord_info.h"
#include "foundation/qy_file.h"
#include "project/orv_wclp.h"

namespace project_test {

// 1 when both files were written.
inline int WritePointCloudFiles(const std::u16string& indexPath, const std::u16string& title,
                                const double bounds[6], OrvWClp::Node* root, const CoordInfo* crs = nullptr) {
  QyFile index, points;
  if (!index.Open(indexPath, CFile::modeCreate | CFile::modeWrite)) return 0;
  if (!points.Open(OrvWClp::PointPathOf(indexPath), CFile::modeCreate | CFile::modeReadWrite)) return 0;
  OrvBlockHeader head(kOrvKindPointCloudIndex);
  if (!head.WriteTo(&index)) return 0;
  const uint64_t recordAt = index.GetPosition();
  // (little-endian on the hosts the tests run on)
  std::vector<uint8_t> record(1096, 0);
  const int32_t size = 1096;
  std::memcpy(record.data(), &size, 4);
  std::memcpy(record.data() + 24, bounds, 48);
  index.Write(record.data(), 1096);
  OrvBlockEntry entries[3];
  if (!title.empty()) {
    entries[0].offset = static_cast<int64_t>(index.GetPosition());
    entries[0].count = OrvWriteCountedString(&index, &title, 0);
    entries[0].length = static_cast<int64_t>(index.GetPosition()) - entries[0].offset;
  }
  if (crs) {
    entries[1].offset = static_cast<int64_t>(index.GetPosition());
    entries[1].count = 1;
    entries[1].length = kCoordBlockSize;
    index.Write(&crs->GetBlock(), kCoordBlockSize);
  }
  if (root) {
    entries[2].offset = static_cast<int64_t>(index.GetPosition());
    entries[2].count = 1;
    if (!root->Write(&index, &points)) return 0;
    entries[2].length = static_cast<int64_t>(index.GetPosition()) - entries[2].offset;
  }
  for (int i = 0; i < 3; ++i) entries[i].StoreTo(record.data() + 328 + 24 * i);
  index.Seek(static_cast<int64_t>(recordAt), CFile::begin);
  index.Write(record.data(), 1096);
  index.Close();
  points.Close();
  return 1;
}

}  // namespace project_test
