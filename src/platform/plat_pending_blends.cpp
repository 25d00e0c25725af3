// PlatPendingBlends: glyph blends sorted by tile and carried out tile by tile.
#include "platform/plat_pending_blends.h"

#include <algorithm>
#include <system_error>
#include <utility>

PlatPendingBlends::~PlatPendingBlends() { Wait(); }

void PlatPendingBlends::Add(QImage* image, const QRect& clip, const PlatCoverageAt* items, std::size_t count,
                            QRgb colour, const std::shared_ptr<const void>& keeper) {
  if (count == 0 || clip.isEmpty()) return;
  if (image->size() != size_) {
    // Held-back blends are all for one image, of one size.
    Flush(image);
    size_ = image->size();
    columns_ = (size_.width() + (1 << kTileShiftX) - 1) >> kTileShiftX;
    const int rows = (size_.height() + (1 << kTileShiftY) - 1) >> kTileShiftY;
    open_.tiles.assign(static_cast<std::size_t>(columns_) * rows, {});
    carried_.tiles.assign(open_.tiles.size(), {});
  }
  std::vector<std::shared_ptr<const void>>& keepers = open_.keepers;
  if ((keepers.empty() || keepers.back() != keeper) && std::find(keepers.begin(), keepers.end(), keeper) == keepers.end())
    keepers.push_back(keeper);
  const std::uint32_t src = colour | 0xFF000000u;
  // The clip lies within the image: every pixel it leaves has a tile.
  const int left = clip.left(), top = clip.top(), right = clip.right() + 1, bottom = clip.bottom() + 1;
  for (std::size_t i = 0; i < count; ++i) {
    const PlatCoverageAt& item = items[i];
    const int x0 = std::max(left, item.x), y0 = std::max(top, item.y);
    const int x1 = std::min(right, item.x + item.width), y1 = std::min(bottom, item.y + item.height);
    if (x0 >= x1 || y0 >= y1) continue;
    // A glyph reaching over a tile's edge goes into each tile it touches,
    // cut to that tile's pixels.
    for (int row = y0 >> kTileShiftY; row <= (y1 - 1) >> kTileShiftY; ++row) {
      const int cy0 = std::max(y0, row << kTileShiftY), cy1 = std::min(y1, (row + 1) << kTileShiftY);
      for (int column = x0 >> kTileShiftX; column <= (x1 - 1) >> kTileShiftX; ++column) {
        const int cx0 = std::max(x0, column << kTileShiftX), cx1 = std::min(x1, (column + 1) << kTileShiftX);
        const int pitch = item.argb ? item.stride : item.width;
        const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(cy0 - item.y) * pitch + (cx0 - item.x);
        const std::uint8_t* first = item.coverage + (item.argb ? 4 * offset : offset);
        open_.tiles[static_cast<std::size_t>(row) * columns_ + column].push_back(
            {first, item.argb ? 0u : src, cx0, cy0, cx1 - cx0, cy1 - cy0, pitch});
        ++open_.cuts;
      }
    }
  }
  if (open_.cuts * sizeof(PlatCoverageCut) <= kMostBytes) return;
  // This batch is carried out beside the caller, after the one before it.
  Wait();
  std::swap(open_, carried_);
  std::uint8_t* bits = image->bits();
  const std::uint8_t* end = bits + image->sizeInBytes();
  try {
    worker_ = std::thread(Blend, &carried_, bits, image->bytesPerLine(), end);
  } catch (const std::system_error&) {
    Blend(&carried_, bits, image->bytesPerLine(), end);  // no thread to be had: at once
  }
}

void PlatPendingBlends::Flush(QImage* image) {
  Wait();
  if (open_.cuts == 0) return;
  std::uint8_t* bits = image->bits();
  Blend(&open_, bits, image->bytesPerLine(), bits + image->sizeInBytes());
}

void PlatPendingBlends::Blend(Batch* batch, std::uint8_t* bits, qsizetype stride, const std::uint8_t* end) {
  for (std::vector<PlatCoverageCut>& tile : batch->tiles) {
    PlatBlendCuts(bits, stride, end, tile.data(), tile.size());
    tile.clear();
  }
  batch->cuts = 0;
  batch->keepers.clear();
}

void PlatPendingBlends::Wait() {
  if (worker_.joinable()) worker_.join();
}
