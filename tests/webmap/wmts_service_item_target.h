// One pass of a project's WMTS service item over arbitrary bytes: the item
// read as the project's stored text, then for views over its bounds (whole,
// a corner, a thin strip) at a few screen widths the matrix choice, the
// tiles the renderer would walk and the rectangles of the first and last of
// them; then the text written again and read back. Shared by the fuzzer and
// by the test that replays the inputs it found. Answers the number of tile
// ranges found.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/qy_file.h"
#include "foundation/qy_rect.h"
#include "webmap/map_service_layers.h"
#include "webmap/wmts_client.h"

namespace webmap_test {

inline int RunWmtsServiceItem(const uint8_t* data, size_t size) {
  OrvWMTSclient client;
  {
    QyFile memory(QyFile::kMemory);
    memory.Write(data, static_cast<unsigned>(size));
    memory.SeekToBegin();
    client.ReadFromFile(&memory, static_cast<uint32_t>(size));
  }
  int ranges = 0;
  const QyDRect b = client.crsBounds;
  const double w = b.x2 - b.x1, h = b.y2 - b.y1;
  const QyDRect views[] = {b, QyDRect{b.x1, b.y1, b.x1 + w / 7, b.y1 + h / 5},
                           QyDRect{b.x1, b.y1 + h / 2, b.x2, b.y1 + h / 2}};
  for (const QyDRect& view : views) {
    if (client.IsOutside(view) != 0) continue;
    for (const int pixels : {1, 256, 4096}) {
      const int matrix = client.ChooseTileMatrix(view.x2 - view.x1, pixels);
      WmtsTileSpan span;
      if (matrix < 0 || !WmtsViewTiles(client, view, matrix, &span)) continue;
      ++ranges;
      QyDRect tile;
      for (const int flags : {0, 1}) {
        client.GetTileRect(span.colFrom, span.rowFrom, matrix, &tile, flags);
        client.GetTileRect(span.colTo, span.rowTo, matrix, &tile, flags);
      }
    }
  }
  QyFile written(QyFile::kMemory);
  client.WriteXml(&written);
  const uint32_t length = static_cast<uint32_t>(written.GetLength());
  written.SeekToBegin();
  OrvWMTSclient again;
  again.ReadFromFile(&written, length);
  return ranges;
}

}  // namespace webmap_test
