// The bytes of a tiled-mesh file written from its layout (a 2312-byte header
// with the coordinate block and the entries of the title and level table,
// raw 128 x 128 tiles, then the level table) for the tests that read one:
// 200 x 150 level-0 cells over the rectangle, cell (c, r) from the function;
// with two levels, level 1 holds one tile of the value 5.
#pragma once
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/orv_le.h"
#include "crs/coord_info.h"
#include "foundation/qy_rect.h"

inline std::string TiledMeshFileBytes(const QyDRect& rect, int coordType, int planeZone, int datum, int levels,
                                      const std::function<int32_t(int, int)>& value, double heightFactor) {
  const int width = 200, height = 150, tiles = 2 * 2;
  std::vector<uint8_t> header(2312, 0);
  orv_le::PutI32(&header[0], 2312);
  orv_le::PutI32(&header[4], 0x0219A350);
  orv_le::PutI32(&header[16], width);
  orv_le::PutI32(&header[20], height);
  orv_le::PutI32(&header[24], levels);
  orv_le::PutI32(&header[32], 2);
  orv_le::PutI32(&header[36], 2);
  orv_le::PutI32(&header[40], 128);
  orv_le::PutI32(&header[44], 128);
  orv_le::PutF64(&header[64], (rect.x2 - rect.x1) / width);
  orv_le::PutF64(&header[72], heightFactor);
  CoordBlock block{};
  block.Type = static_cast<uint8_t>(coordType);
  block.JGD = static_cast<uint8_t>(datum);
  block.RectKei = planeZone;
  CoordPoint* corners = coordType == kCoordDegrees ? block.DegQP : block.RectQP;
  corners[0].x = rect.x1, corners[0].y = rect.y1;
  corners[1].x = rect.x1, corners[1].y = rect.y2;
  corners[2].x = rect.x2, corners[2].y = rect.y2;
  corners[3].x = rect.x2, corners[3].y = rect.y1;
  std::memcpy(&header[80], &block, sizeof block);
  std::vector<uint8_t> body, table;
  auto put32 = [](std::vector<uint8_t>& v, int32_t x) {
    uint8_t b[4];
    orv_le::PutI32(b, x);
    v.insert(v.end(), b, b + 4);
  };
  for (int level = 0; level < levels; ++level) {
    const int count = level == 0 ? tiles : 1;
    put32(table, count);
    for (int t = 0; t < count; ++t) {
      std::vector<int32_t> cells(128 * 128, static_cast<int32_t>(0xF0000001));
      for (int r = 0; r < 128; ++r)
        for (int c = 0; c < 128; ++c) {
          const int column = (t % 2) * 128 + c, row = (t / 2) * 128 + r;
          if (level == 0 && column < width && row < height) cells[r * 128 + c] = value(column, row);
          if (level == 1 && c < 100 && r < 75) cells[r * 128 + c] = 5;
        }
      const int64_t at = 2312 + static_cast<int64_t>(body.size());
      const auto* raw = reinterpret_cast<const uint8_t*>(cells.data());
      body.insert(body.end(), raw, raw + cells.size() * 4);
      put32(table, 128 * 128 * 4);
      put32(table, 128 * 128 - 1);  // fewer cells than bytes: stored raw
      uint8_t offset[8];
      orv_le::PutI64(offset, at);
      table.insert(table.end(), offset, offset + 8);
    }
  }
  const int64_t tableAt = 2312 + static_cast<int64_t>(body.size());
  orv_le::PutI32(&header[1796 + 16], static_cast<int32_t>(table.size()));
  orv_le::PutI32(&header[1796 + 20], levels);
  orv_le::PutI64(&header[1796 + 24], tableAt);
  std::string bytes(header.begin(), header.end());
  bytes.append(body.begin(), body.end());
  bytes.append(table.begin(), table.end());
  return bytes;
}
