// PlatPendingBlends: glyph blends sorted by tile and carried out tile by tile.
#include "platform/plat_pending_blends.h"

#include <algorithm>
#include <climits>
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
    tileCount_ = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(std::max(rows, 0));
  }
  std::vector<std::shared_ptr<const void>>& keepers = open_.keepers;
  if ((keepers.empty() || keepers.back() != keeper) && std::find(keepers.begin(), keepers.end(), keeper) == keepers.end())
    keepers.push_back(keeper);
  // The text's glyphs, cut to the clip, go one after another into the
  // batch's cuts; the text is filed once in every tile its glyphs reach.
  // Cuts keep their place in 16 bits and their width and height in 8: a
  // text with a glyph larger than that, or on an image larger than that, is
  // blended at once, after what is held back.
  bool compact = size_.width() <= 65535 && size_.height() <= 65535 && count < Entry::kInside;
  const std::size_t first = open_.cutCount;
  PlatCoverageCut* const start = open_.RoomFor(count + 1);
  PlatCoverageCut* out = start;
  bool coloured = false;
  const std::uint32_t src = colour | 0xFF000000u;
  // The clip lies within the image: every pixel it leaves has a tile.
  const int left = clip.left(), top = clip.top(), right = clip.right() + 1, bottom = clip.bottom() + 1;
  int boxLeft = INT_MAX, boxTop = INT_MAX, boxRight = INT_MIN, boxBottom = INT_MIN;
  // The usual text, glyphs wholly inside the clip, goes in as it is:
  // nothing of it is cut, so its box is that of its glyphs. The glyphs of
  // any other are cut one by one.
  std::size_t toCut = count;
  if (compact) {
    int sizes = 0, empty = 0;
    bool wide = false;  // pixels too far apart for a cut
    for (std::size_t i = 0; i < count; ++i) {
      const PlatCoverageAt& item = items[i];
      boxLeft = std::min(boxLeft, item.x), boxTop = std::min(boxTop, item.y);
      boxRight = std::max(boxRight, item.x + item.width), boxBottom = std::max(boxBottom, item.y + item.height);
      sizes |= item.width | item.height;
      empty |= static_cast<int>(item.width <= 0) | static_cast<int>(item.height <= 0);
      wide |= item.argb && item.stride >= PlatCoverageCut::kCutPixels;
    }
    if (!wide && empty == 0 && (sizes & ~255) == 0 && boxLeft >= left && boxTop >= top && boxRight <= right &&
        boxBottom <= bottom) {
      for (std::size_t i = 0; i < count; ++i) {
        const PlatCoverageAt& item = items[i];
        if (!item.argb && !coloured) {
          *out++ = PlatCoverageCut::Colour(src);
          coloured = true;
        }
        const std::uint16_t stride = item.argb ? static_cast<std::uint16_t>(item.stride | PlatCoverageCut::kCutPixels)
                                               : static_cast<std::uint16_t>(item.width);
        *out++ = {item.coverage,
                  static_cast<std::uint16_t>(item.x),
                  static_cast<std::uint16_t>(item.y),
                  static_cast<std::uint8_t>(item.width),
                  static_cast<std::uint8_t>(item.height),
                  stride};
      }
      toCut = 0;
    } else {
      boxLeft = INT_MAX, boxTop = INT_MAX, boxRight = INT_MIN, boxBottom = INT_MIN;
    }
  }
  for (std::size_t i = 0; i < toCut && compact; ++i) {
    const PlatCoverageAt& item = items[i];
    const int x0 = std::max(left, item.x), y0 = std::max(top, item.y);
    const int x1 = std::min(right, item.x + item.width), y1 = std::min(bottom, item.y + item.height);
    if (x0 >= x1 || y0 >= y1) continue;
    if (!item.argb) {
      if (((item.width | item.height) & ~255) != 0) compact = false;
      if (!coloured) {
        *out++ = PlatCoverageCut::Colour(src);
        coloured = true;
      }
      *out++ = {item.coverage + (static_cast<std::ptrdiff_t>(y0 - item.y) * item.width + (x0 - item.x)),
                static_cast<std::uint16_t>(x0), static_cast<std::uint16_t>(y0), static_cast<std::uint8_t>(x1 - x0),
                static_cast<std::uint8_t>(y1 - y0), static_cast<std::uint16_t>(item.width)};
    } else {
      if (((item.width | item.height) & ~255) != 0 || item.stride >= PlatCoverageCut::kCutPixels) compact = false;
      const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(y0 - item.y) * item.stride + (x0 - item.x);
      *out++ = {item.coverage + 4 * offset, static_cast<std::uint16_t>(x0), static_cast<std::uint16_t>(y0),
                static_cast<std::uint8_t>(x1 - x0), static_cast<std::uint8_t>(y1 - y0),
                static_cast<std::uint16_t>(item.stride | PlatCoverageCut::kCutPixels)};
    }
    boxLeft = std::min(boxLeft, x0), boxTop = std::min(boxTop, y0);
    boxRight = std::max(boxRight, x1), boxBottom = std::max(boxBottom, y1);
  }
  if (!compact) {
    Flush(image);
    PlatBlendCoverages(image, clip, items, count, colour);
    return;
  }
  if (boxLeft >= boxRight) return;  // nothing inside the clip
  const std::size_t filled = static_cast<std::size_t>(out - start);
  open_.cutCount += filled;
  const int row0 = boxTop >> kTileShiftY, row1 = (boxBottom - 1) >> kTileShiftY;
  const int column0 = boxLeft >> kTileShiftX, column1 = (boxRight - 1) >> kTileShiftX;
  const std::uint32_t inside = row0 == row1 && column0 == column1 ? Entry::kInside : 0;
  const Entry entry{static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(filled) | inside};
  std::vector<Filed>& filed = open_.filed;
  if (inside) {
    filed.push_back({static_cast<std::uint32_t>(row0 * columns_ + column0), entry});
  } else {
    for (int row = row0; row <= row1; ++row)
      for (int column = column0; column <= column1; ++column)
        filed.push_back({static_cast<std::uint32_t>(row * columns_ + column), entry});
  }
  if (open_.Bytes() <= kMostBytes) return;
  // This batch is carried out beside the caller, after the one before it.
  Wait();
  std::swap(open_, carried_);
  std::uint8_t* bits = image->bits();
  const std::uint8_t* end = bits + image->sizeInBytes();
  try {
    worker_ = std::thread(Blend, &carried_, bits, image->bytesPerLine(), end, columns_, size_, tileCount_);
  } catch (const std::system_error&) {
    Blend(&carried_, bits, image->bytesPerLine(), end, columns_, size_, tileCount_);  // no thread to be had: at once
  }
}

PlatCoverageCut* PlatPendingBlends::Batch::RoomFor(std::size_t more) {
  if (cutCount + more > room) {
    const std::size_t grown = std::max(cutCount + more, std::max<std::size_t>(room * 2, 4096));
    std::unique_ptr<PlatCoverageCut[]> larger = std::make_unique_for_overwrite<PlatCoverageCut[]>(grown);
    std::copy(cuts.get(), cuts.get() + cutCount, larger.get());
    cuts = std::move(larger);
    room = grown;
  }
  return cuts.get() + cutCount;
}

void PlatPendingBlends::Flush(QImage* image) {
  Wait();
  if (open_.cutCount == 0) return;
  std::uint8_t* bits = image->bits();
  Blend(&open_, bits, image->bytesPerLine(), bits + image->sizeInBytes(), columns_, size_, tileCount_);
}

namespace {

// How many texts ahead of the one being blended their cuts are asked for.
constexpr std::size_t kCutsAhead = 3;

// The cuts blended in turn, each cut first to columns [left, right) and rows
// [top, bottom).
void BlendCutsWithin(std::uint8_t* bits, qsizetype stride, const std::uint8_t* end, const PlatCoverageCut* cuts,
                     std::size_t count, std::uint32_t* colour, int left, int top, int right, int bottom) {
  // Cut a few at a time into room of their own, and blended together.
  constexpr std::size_t kRoom = 32;
  PlatCoverageCut within[kRoom];
  std::size_t n = 0;
  for (std::size_t i = 0; i < count; ++i) {
    PlatCoverageCut cut = cuts[i];
    if (cut.coverage != nullptr) {
      const int x0 = std::max<int>(left, cut.left), y0 = std::max<int>(top, cut.top);
      const int x1 = std::min(right, cut.left + cut.width), y1 = std::min(bottom, cut.top + cut.height);
      if (x0 >= x1 || y0 >= y1) continue;
      const bool pixels = (cut.stride & PlatCoverageCut::kCutPixels) != 0;
      const std::ptrdiff_t offset =
          static_cast<std::ptrdiff_t>(y0 - cut.top) * (cut.stride & ~PlatCoverageCut::kCutPixels) + (x0 - cut.left);
      cut.coverage += pixels ? 4 * offset : offset;
      cut.left = static_cast<std::uint16_t>(x0), cut.top = static_cast<std::uint16_t>(y0);
      cut.width = static_cast<std::uint8_t>(x1 - x0), cut.height = static_cast<std::uint8_t>(y1 - y0);
    }
    within[n++] = cut;
    if (n == kRoom) {
      PlatBlendCuts(bits, stride, end, within, n, colour);
      n = 0;
    }
  }
  PlatBlendCuts(bits, stride, end, within, n, colour);
}

}  // namespace

void PlatPendingBlends::Blend(Batch* batch, std::uint8_t* bits, qsizetype stride, const std::uint8_t* end, int columns,
                              QSize size, std::size_t tileCount) {
  // The entries by tile, each tile's in the order they came (a counting
  // sort).
  std::vector<std::uint32_t>& starts = batch->tileStarts;
  starts.assign(tileCount + 1, 0);
  for (const Filed& f : batch->filed) ++starts[f.tile + 1];
  for (std::size_t t = 0; t < tileCount; ++t) starts[t + 1] += starts[t];
  std::vector<Entry>& sorted = batch->sorted;
  sorted.resize(batch->filed.size());
  {
    // Where the next entry of each tile goes: the starts, moved on as they
    // fill, end up as the ends, which are the next tile's starts.
    std::uint32_t* next = starts.data();
    for (const Filed& f : batch->filed) sorted[next[f.tile]++] = f.entry;
    // Back to the starts: each tile's now holds its end, the one before
    // it its start.
    for (std::size_t t = tileCount; t > 0; --t) starts[t] = starts[t - 1];
    starts[0] = 0;
  }
  // A tile's blends land on its pixels in no order, each row of them asked
  // for from memory where a blend first needs it; the rows of the next tile
  // are asked for a row or two at each text of this one, so that they are
  // there in time without piling up requests. The cuts of a text a few
  // texts on are asked for too: the texts of a tile came at any time, and
  // their cuts lie all over the batch.
  const PlatCoverageCut* cuts = batch->cuts.get();
  auto following = [&](std::size_t t) {
    while (t < tileCount && starts[t] == starts[t + 1]) ++t;
    return t;
  };
  std::size_t t = following(0);
  while (t < tileCount) {
    const std::size_t next = following(t + 1);
    int ahead = 0, aheadEnd = 0, x0 = 0, x1 = 0;
    if (next < tileCount) {
      x0 = static_cast<int>(next % static_cast<std::size_t>(columns)) << kTileShiftX;
      ahead = static_cast<int>(next / static_cast<std::size_t>(columns)) << kTileShiftY;
      x1 = std::min(size.width(), x0 + (1 << kTileShiftX));
      aheadEnd = std::min(size.height(), ahead + (1 << kTileShiftY));
    }
    const int tileLeft = static_cast<int>(t % static_cast<std::size_t>(columns)) << kTileShiftX;
    const int tileTop = static_cast<int>(t / static_cast<std::size_t>(columns)) << kTileShiftY;
    const int tileRight = tileLeft + (1 << kTileShiftX), tileBottom = tileTop + (1 << kTileShiftY);
    const Entry* entries = sorted.data() + starts[t];
    const std::size_t count = starts[t + 1] - starts[t];
    std::uint32_t colour = 0;
    // Rows of the next tile to ask for at each text.
    const int step = std::max<int>(1, static_cast<int>((aheadEnd - ahead + count - 1) / std::max<std::size_t>(1, count)));
    for (std::size_t e = 0; e < count; ++e) {
      const Entry entry = entries[e];
#if defined(__GNUC__)
      if (e + kCutsAhead < count) {
        const Entry later = entries[e + kCutsAhead];
        const PlatCoverageCut* from = cuts + later.first;
        const PlatCoverageCut* to = from + (later.countAndInside & ~Entry::kInside);
        for (const PlatCoverageCut* c = from; c < to; c += 4) __builtin_prefetch(c);
        __builtin_prefetch(to - 1);
      }
#endif
      const std::size_t n = entry.countAndInside & ~Entry::kInside;
      if (entry.countAndInside & Entry::kInside)
        PlatBlendCuts(bits, stride, end, cuts + entry.first, n, &colour);
      else
        BlendCutsWithin(bits, stride, end, cuts + entry.first, n, &colour, tileLeft, tileTop, tileRight, tileBottom);
#if defined(__GNUC__)
      for (int k = 0; k < step && ahead < aheadEnd; ++k, ++ahead) {
        const std::uint8_t* row = bits + ahead * stride;
        for (int x = x0; x < x1; x += 16) __builtin_prefetch(row + 4 * x, 1);
        __builtin_prefetch(row + 4 * (x1 - 1), 1);
      }
#endif
    }
    t = next;
  }
  batch->cutCount = 0;
  batch->filed.clear();
  batch->keepers.clear();
}

void PlatPendingBlends::Wait() {
  if (worker_.joinable()) worker_.join();
}
