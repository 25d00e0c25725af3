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
    open_.colours.assign(open_.tiles.size(), 0);
    carried_.colours.assign(open_.tiles.size(), 0);
  }
  // Cuts keep their place in 16 bits and their width and height in 8.
  static_assert((1 << kTileShiftX) <= 255 && (1 << kTileShiftY) <= 255);
  bool compact = size_.width() <= 65535 && size_.height() <= 65535;
  for (std::size_t i = 0; i < count && compact; ++i)
    compact = (items[i].argb ? items[i].stride : items[i].width) < PlatCoverageCut::kCutPixels;
  if (!compact) {
    // Blended at once, after what is held back.
    Flush(image);
    PlatBlendCoverages(image, clip, items, count, colour);
    return;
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
    const int pitch = item.argb ? item.stride : item.width;
    const std::uint16_t pitchWord = static_cast<std::uint16_t>(item.argb ? pitch | PlatCoverageCut::kCutPixels : pitch);
    const int row0 = y0 >> kTileShiftY, column0 = x0 >> kTileShiftX;
    if (row0 == (y1 - 1) >> kTileShiftY && column0 == (x1 - 1) >> kTileShiftX) {
      // Most glyphs lie in one tile: the glyph cut to the clip goes there.
      const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(y0 - item.y) * pitch + (x0 - item.x);
      const std::size_t tile = static_cast<std::size_t>(row0) * columns_ + column0;
      std::vector<PlatCoverageCut>& cuts = open_.tiles[tile];
      if (!item.argb && open_.colours[tile] != src) {
        cuts.push_back(PlatCoverageCut::Colour(src));
        open_.colours[tile] = src;
        ++open_.cuts;
      }
      cuts.push_back({item.coverage + (item.argb ? 4 * offset : offset), static_cast<std::uint16_t>(x0),
                      static_cast<std::uint16_t>(y0), static_cast<std::uint8_t>(x1 - x0),
                      static_cast<std::uint8_t>(y1 - y0), pitchWord});
      ++open_.cuts;
      continue;
    }
    // A glyph reaching over a tile's edge goes into each tile it touches,
    // cut to that tile's pixels.
    for (int row = y0 >> kTileShiftY; row <= (y1 - 1) >> kTileShiftY; ++row) {
      const int cy0 = std::max(y0, row << kTileShiftY), cy1 = std::min(y1, (row + 1) << kTileShiftY);
      for (int column = x0 >> kTileShiftX; column <= (x1 - 1) >> kTileShiftX; ++column) {
        const int cx0 = std::max(x0, column << kTileShiftX), cx1 = std::min(x1, (column + 1) << kTileShiftX);
        const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(cy0 - item.y) * pitch + (cx0 - item.x);
        const std::uint8_t* first = item.coverage + (item.argb ? 4 * offset : offset);
        const std::size_t tile = static_cast<std::size_t>(row) * columns_ + column;
        std::vector<PlatCoverageCut>& cuts = open_.tiles[tile];
        if (!item.argb && open_.colours[tile] != src) {
          cuts.push_back(PlatCoverageCut::Colour(src));
          open_.colours[tile] = src;
          ++open_.cuts;
        }
        cuts.push_back({first, static_cast<std::uint16_t>(cx0), static_cast<std::uint16_t>(cy0),
                        static_cast<std::uint8_t>(cx1 - cx0), static_cast<std::uint8_t>(cy1 - cy0),
                        pitchWord});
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
    worker_ = std::thread(Blend, &carried_, bits, image->bytesPerLine(), end, columns_, size_);
  } catch (const std::system_error&) {
    Blend(&carried_, bits, image->bytesPerLine(), end, columns_, size_);  // no thread to be had: at once
  }
}

void PlatPendingBlends::Flush(QImage* image) {
  Wait();
  if (open_.cuts == 0) return;
  std::uint8_t* bits = image->bits();
  Blend(&open_, bits, image->bytesPerLine(), bits + image->sizeInBytes(), columns_, size_);
}

void PlatPendingBlends::Blend(Batch* batch, std::uint8_t* bits, qsizetype stride, const std::uint8_t* end, int columns,
                              QSize size) {
  // A tile's blends land on its pixels in no order, each row of them asked
  // for from memory where a blend first needs it; the rows of the next tile
  // are asked for a row or two at each blend of this one, so that they are
  // there in time without piling up requests.
  std::vector<std::vector<PlatCoverageCut>>& tiles = batch->tiles;
  auto following = [&](std::size_t t) {
    while (t < tiles.size() && tiles[t].empty()) ++t;
    return t;
  };
  std::size_t t = following(0);
  while (t < tiles.size()) {
    const std::size_t next = following(t + 1);
    int ahead = 0, aheadEnd = 0, x0 = 0, x1 = 0;
    if (next < tiles.size()) {
      x0 = static_cast<int>(next % static_cast<std::size_t>(columns)) << kTileShiftX;
      ahead = static_cast<int>(next / static_cast<std::size_t>(columns)) << kTileShiftY;
      x1 = std::min(size.width(), x0 + (1 << kTileShiftX));
      aheadEnd = std::min(size.height(), ahead + (1 << kTileShiftY));
    }
    std::vector<PlatCoverageCut>& cuts = tiles[t];
    std::uint32_t colour = 0;
    // Rows of the next tile to ask for at each blend.
    const int step = std::max<int>(
        1, static_cast<int>((aheadEnd - ahead + cuts.size() - 1) / std::max<std::size_t>(1, cuts.size())));
    for (const PlatCoverageCut& cut : cuts) {
      PlatBlendCuts(bits, stride, end, &cut, 1, &colour);
#if defined(__GNUC__)
      for (int k = 0; k < step && ahead < aheadEnd; ++k, ++ahead) {
        const std::uint8_t* row = bits + ahead * stride;
        for (int x = x0; x < x1; x += 16) __builtin_prefetch(row + 4 * x, 1);
        __builtin_prefetch(row + 4 * (x1 - 1), 1);
      }
#endif
    }
    cuts.clear();
    batch->colours[t] = 0;
    t = next;
  }
  batch->cuts = 0;
  batch->keepers.clear();
}

void PlatPendingBlends::Wait() {
  if (worker_.joinable()) worker_.join();
}
