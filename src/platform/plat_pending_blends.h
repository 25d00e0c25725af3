// Glyph blends held back on a bitmap and carried out a tile of the bitmap at
// a time.
//
// A map's labels land all over a large bitmap, one text at a time; blended at
// once, every glyph waits for its rows of pixels to come from memory. Held
// back, a text's glyphs kept one after another and the text filed once in
// every tile they reach, the blends of one tile are carried out together
// while its pixels stay in the cache, each glyph cut to the tile. Each tile
// keeps its texts in the order they came and no two tiles share a pixel, so every
// pixel sees the same blends in the same order as when they are done at once:
// the pixels come out the same.
//
// When the blends held back grow past a bound, they are carried out on a
// thread of their own while the caller goes on laying out and adding texts;
// the next batch is carried out only after that one, and whatever else
// reads or changes the pixels first waits for both (Flush).
#pragma once
#include <QImage>
#include <QRect>
#include <QRgb>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "platform/plat_glyph_masks.h"

class PlatPendingBlends {
 public:
  // The bitmap is cut into tiles of 2^kTileShiftX by 2^kTileShiftY pixels:
  // a tile's pixels (32 KB) stay in the first-level cache while its blends
  // are done, on few enough rows (memory pages) at a time.
  static constexpr int kTileShiftX = 7, kTileShiftY = 6;
  // The held-back blends are carried out as soon as they take more memory than this.
  static constexpr std::size_t kMostBytes = std::size_t{4} << 20;

  PlatPendingBlends() = default;
  ~PlatPendingBlends();
  PlatPendingBlends(const PlatPendingBlends&) = delete;
  PlatPendingBlends& operator=(const PlatPendingBlends&) = delete;

  // Holds back what PlatBlendCoverages(image, clip, items, count, colour)
  // would do now. The items are padded coverages or ARGB32 pixels that
  // `keeper` keeps readable where they are (as PlatTextGlyphs::Place and
  // PlacePainted give them); `image`
  // is the one every held-back blend is for, and nothing but this object
  // touches its pixels until Flush.
  void Add(QImage* image, const QRect& clip, const PlatCoverageAt* items, std::size_t count, QRgb colour,
           const std::shared_ptr<const void>& keeper);
  // Carries out every held-back blend into `image`, the image they were
  // added for, and forgets them; the pixels are the caller's again.
  void Flush(QImage* image);
  bool Empty() const { return open_.cutCount == 0 && !worker_.joinable(); }

 private:
  // One text's blends in a tile: cuts [first, first + count) of the
  // batch's cuts, all of them within the tile when `inside`, else cut to it
  // when carried out.
  struct Entry {
    std::uint32_t first;
    std::uint32_t countAndInside;
    static constexpr std::uint32_t kInside = 0x80000000u;
  };
  // An entry filed in tile `tile` (row by row).
  struct Filed {
    std::uint32_t tile;
    Entry entry;
  };
  struct Batch {
    // Every text's glyphs cut to its clip, text after text, each text's
    // coverage ones after a cut setting their colour.
    // Room for `room` cuts, the first `cutCount` of them filled.
    std::unique_ptr<PlatCoverageCut[]> cuts;
    std::size_t cutCount = 0, room = 0;
    // The entries in the order they came, each with its tile: they are
    // sorted by tile (keeping that order within a tile) only when the batch
    // is carried out, beside the caller.
    std::vector<Filed> filed;
    std::vector<std::uint32_t> tileStarts;  // by tile, where its entries begin once sorted (one more at the end)
    std::vector<Entry> sorted;              // the entries by tile
    std::vector<std::shared_ptr<const void>> keepers;  // of the coverage held back
    std::size_t Bytes() const { return cutCount * sizeof(PlatCoverageCut) + filed.size() * sizeof(Filed); }
    // Room for `more` cuts after the filled ones.
    PlatCoverageCut* RoomFor(std::size_t more);
  };
  // Carries out a batch's blends tile by tile and empties it; the
  // `tileCount` tiles lie `columns` to a row over an image of `size`.
  static void Blend(Batch* batch, std::uint8_t* bits, qsizetype stride, const std::uint8_t* end, int columns,
                    QSize size, std::size_t tileCount);
  // Waits for the batch being carried out on its own thread, if any.
  void Wait();

  QSize size_;  // of the image the tiles were laid out for
  int columns_ = 0;
  std::size_t tileCount_ = 0;
  Batch open_;     // being added to
  Batch carried_;  // being carried out by worker_
  std::thread worker_;
};
