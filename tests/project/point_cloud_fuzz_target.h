// One load of a point-cloud layer from arbitrary bytes: the first four bytes
// (little-endian) give the index file's length, the index file's bytes
// follow and the rest is the point file; both are written into a folder of
// the caller's, loaded, and whatever loads is queried. Shared by the fuzzer
// and by the test that replays the inputs it found.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "platform/plat_utf8.h"
#include "project/orv_wclp.h"

namespace project_test {

inline int RunPointCloudLoad(const uint8_t* data, size_t size, const std::string& folder) {
  if (size < 4) return 0;
  size_t split = static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8 |
                 static_cast<size_t>(data[2]) << 16 | static_cast<size_t>(data[3]) << 24;
  data += 4;
  size -= 4;
  if (split > size) split = size;
  const std::string index = folder + "/fuzz.pcl";
  const std::string points = index + ".cps";
  for (const auto& [path, from, count] :
       {std::tuple<std::string, const uint8_t*, size_t>{index, data, split},
        std::tuple<std::string, const uint8_t*, size_t>{points, data + split, size - split}}) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    if (count > 0) std::fwrite(from, 1, count, file);
    std::fclose(file);
  }
  OrvWClp layer;
  const int result = layer.LoadIndex(plat::FromUtf8(index), 0);
  if (result == 1) {
    QyTransform3D::Matrix4 view;
    view.m[2][3] = 1;
    std::vector<OrvWClp::Vertex> vertices;
    std::vector<OrvWClp::Colour> colours;
    for (int root = 0; root <= layer.GetSubCloudCount(); ++root) layer.Query(view, root, &vertices, &colours, 1);
    const OrvWClp::Rect all{-1e300, -1e300, 1e300, 1e300};
    if (layer.GetMainRoot()) {
      layer.QueryRect(layer.GetMainRoot(), all, &vertices, &colours, 2);
      OrvWClp::Point point;
      point.x = (layer.GetMainRoot()->GetBounds()[0] + layer.GetMainRoot()->GetBounds()[2]) / 2;
      point.y = (layer.GetMainRoot()->GetBounds()[1] + layer.GetMainRoot()->GetBounds()[3]) / 2;
      layer.AddPoint(point);
    }
  }
  return result;
}

}  // namespace project_test
