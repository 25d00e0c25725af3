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
// What is held back is kept as it came: the glyphs of a text placed by the
// caller, or a text with its font and origin, whose glyphs are placed later
// (every thread places a font's glyphs alike). When the held-back work grows
// past a bound, it is handed to threads shared by all bitmaps, one that
// places and files the texts of a batch and one that carries out the blends
// of the batch placed before, while the caller goes on laying out and adding
// texts (the blends of a batch are shared with a third thread, each taking
// tiles of its own); batches are carried out in the order they came, at most
// two of a bitmap at a time, and whatever else reads or changes the pixels first
// waits for them all (Flush).
#pragma once
#include <QImage>
#include <QRect>
#include <QRgb>
#include <QSize>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/plat_glyph_masks.h"
#include "platform/plat_logfont_fwd.h"

class PlatPendingBlends {
 public:
  // The bitmap is cut into tiles of 2^kTileShiftX by 2^kTileShiftY pixels:
  // a tile's pixels (32 KB) stay in the first-level cache while its blends
  // are done, on few enough rows (memory pages) at a time.
  static constexpr int kTileShiftX = 7, kTileShiftY = 6;
  // The held-back work is handed over as soon as it takes more memory than this.
  static constexpr std::size_t kMostBytes = std::size_t{1} << 20;

  PlatPendingBlends();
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
  // Holds back the blends of the text in the opaque colour `colour`, its
  // baseline starting at `origin`, inside `clip`, in the font the logical
  // font `font` (of the font object numbered `fontSerial`) gives: what Add
  // would do with the glyphs PlatTextGlyphs::Place gives for the text. The
  // caller has made sure that the font's glyphs can be placed for the text
  // (PlatTextGlyphs::Placeable).
  void AddText(QImage* image, const QRect& clip, std::uint64_t fontSerial, const plat::LOGFONTW& font,
               const QPoint& origin, QRgb colour, std::u16string_view text);
  // Carries out every held-back blend into `image`, the image they were
  // added for, and forgets them; the pixels are the caller's again.
  void Flush(QImage* image);
  bool Empty() const { return !holding_ && handed_ == waited_; }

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
  struct Batch;
  struct Workers;
  // Makes room for the next blends: a spare batch, else a new one.
  std::unique_ptr<Batch> TakeBatch();
  // Hands the open batch over to the workers (after waiting until at most
  // one other batch of this bitmap is still being worked on).
  void HandOver(QImage* image);
  // Points the batch at the image's pixels and the tiles of its size.
  void AimAt(Batch* batch, QImage* image) const;
  // Waits until the blends of the first `count` batches handed over are done.
  void WaitForBlended(std::uint64_t count);
  // Places the texts of a batch and files the blends of it, job by job;
  // should a job have to be blended at once, the blends before it are
  // carried out first (after those of earlier batches of `owner`, when it
  // is given).
  static void PlaceAndFile(Batch* batch, PlatPendingBlends* owner);
  // Carries out a batch's blends tile by tile and empties them.
  static void Blend(Batch* batch);
  // Sorts a batch's filed entries by tile.
  static void Sort(Batch* batch);
  // Carries out the blends of the sorted batch's tiles [from, to).
  static void BlendTiles(Batch* batch, std::size_t from, std::size_t to);
  // Files the glyphs of one job in the batch; false when they are to be
  // blended at once instead.
  static bool File(Batch* batch, const QRect& clip, const PlatCoverageAt* items, std::size_t count, QRgb colour);
  // Carries out what is filed so far, then blends the glyphs at once.
  static void BlendAtOnce(Batch* batch, PlatPendingBlends* owner, const QRect& clip, const PlatCoverageAt* items,
                          std::size_t count, QRgb colour);
  // The work of a batch done beside the caller: placed, filed, blended.
  static void Work(Batch* batch, PlatPendingBlends* owner);
  // Gives an emptied batch back to its bitmap and counts it as done.
  void Blended(std::unique_ptr<Batch> batch);

  // Touched by the caller only.
  QSize size_;  // of the image the tiles were laid out for
  int columns_ = 0;
  std::size_t tileCount_ = 0;
  std::unique_ptr<Batch> open_;  // being added to
  bool holding_ = false;         // open_ holds jobs
  std::uint64_t handed_ = 0;     // batches handed over so far
  std::uint64_t waited_ = 0;     // of them, those known to be done
  // Shared with the workers.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t blended_ = 0;                  // batches done
  std::vector<std::unique_ptr<Batch>> spare_;  // emptied, for reuse
};
