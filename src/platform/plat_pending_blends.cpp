// PlatPendingBlends: glyph blends sorted by tile and carried out tile by tile.
#include "platform/plat_pending_blends.h"

#include <QCoreApplication>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <climits>
#include <deque>
#include <atomic>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <utility>

#include <unistd.h>

#include "platform/plat_gdi_impl.h"
#include "platform/plat_logfont.h"

// One job held back: the glyphs of a text given by the caller (items
// [first, first + count)), or a text
// (units [first, first + count) in the font numbered `font`) whose glyphs
// are placed when the batch is worked on.
struct PlatPendingBlendsJob {
  QRect clip;
  QPoint origin;
  QRgb colour;
  std::uint32_t first, count;
  std::int32_t font;  // -1: the job's glyphs are given
};

struct PlatPendingBlends::Batch {
  // What came, in order.
  std::vector<PlatPendingBlendsJob> jobs;
  std::vector<PlatCoverageAt> items;
  std::vector<char16_t> units;
  struct Font {
    std::uint64_t serial;
    plat::LogFontValue log;
  };
  std::vector<Font> fonts;
  std::int32_t lastFont = -1;  // the font of the text that came last
  std::vector<std::shared_ptr<const void>> keepers;  // of the coverage held back
  std::size_t JobBytes() const {
    return jobs.size() * sizeof(PlatPendingBlendsJob) + items.size() * sizeof(PlatCoverageAt) +
           units.size() * sizeof(char16_t);
  }

  // The image, as the caller handed it over.
  std::uint8_t* bits = nullptr;
  qsizetype stride = 0;
  const std::uint8_t* end = nullptr;
  QImage::Format format = QImage::Format_Invalid;
  QSize size;
  int columns = 0;
  std::size_t tileCount = 0;
  std::uint64_t sequence = 0;  // 1 for the bitmap's first batch handed over, and so on

  // Every text's glyphs cut to its clip, text after text, each text's
  // coverage ones after a cut setting their colour.
  // Room for `room` cuts, the first `cutCount` of them filled.
  std::unique_ptr<PlatCoverageCut[]> cuts;
  std::size_t cutCount = 0, room = 0;
  // The entries in the order they came, each with its tile: they are
  // sorted by tile (keeping that order within a tile) only when the batch
  // is carried out.
  std::vector<Filed> filed;
  std::vector<std::uint32_t> tileStarts;  // by tile, where its entries begin once sorted (one more at the end)
  std::vector<Entry> sorted;              // the entries by tile
  // Room for `more` cuts after the filled ones.
  PlatCoverageCut* RoomFor(std::size_t more);
  // The pixels as an image of their own (no copy), for blends done at once.
  QImage View() const { return QImage(bits, size.width(), size.height(), stride, format); }
  void Clear() {
    jobs.clear(), items.clear(), units.clear(), fonts.clear(), keepers.clear();
    lastFont = -1;
    cutCount = 0;
    filed.clear();
  }
};

// The threads every bitmap's batches are worked on by, started on the
// first batch handed over and ended with the application (or the program):
// one places and files the texts of a batch, another carries out the
// blends of the batch placed before it, with a third taking part of its
// tiles. Each takes its batches in the order they came.
struct PlatPendingBlends::Workers {
  struct Task {
    PlatPendingBlends* owner;
    std::unique_ptr<Batch> batch;
  };
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Task> toPlace, toBlend;
  bool stopping = false;
  std::thread placer, blender, helper;
  // The tiles [halfFrom, halfTo) of the batch being blended, handed by the
  // blending thread to the helper, which blends them beside it.
  Batch* half = nullptr;
  std::size_t halfFrom = 0, halfTo = 0;
  bool halfDone = false, blenderDone = false;

  // Never destroyed: a forked child, which has none of the threads, must
  // not wait for them when it exits.
  static Workers& Get() {
    static Workers* workers = new Workers;
    return *workers;
  }

  // False when the threads are not to be had (the caller then works alone):
  // none could be started, they are being ended, or this is a child forked
  // from the process that started them.
  bool Submit(PlatPendingBlends* owner, std::unique_ptr<Batch>& batch) {
    const pid_t self = getpid();
    const pid_t started = startedBy.load(std::memory_order_acquire);
    if (started != 0 && started != self) return false;
    std::unique_lock lock(mutex);
    if (stopping) return false;  // being ended
    if (!placer.joinable()) {
      placerDone = false;
      blenderDone = false;
      try {
        placer = std::thread([this] { PlaceLoop(); });
      } catch (const std::system_error&) {
        return false;
      }
      try {
        blender = std::thread([this] { BlendLoop(); });
      } catch (const std::system_error&) {
        stopping = true;
        changed.notify_all();
        lock.unlock();
        placer.join();
        lock.lock();
        stopping = false;
        return false;
      }
      try {
        helper = std::thread([this] { HelpLoop(); });
      } catch (const std::system_error&) {
        // The blending thread then blends every tile itself.
      }
      if (started == 0) {
        startedBy.store(self, std::memory_order_release);
        std::atexit([] {
          if (Get().startedBy.load(std::memory_order_acquire) == getpid()) Get().Stop();
        });
      }
      StopWithApplication();
    }
    toPlace.push_back({owner, std::move(batch)});
    changed.notify_all();
    return true;
  }
  std::atomic<pid_t> startedBy{0};  // the process the threads were first started in
  // Works off what was handed over, then ends the threads.
  void Stop() {
    {
      std::lock_guard lock(mutex);
      if (stopping || !placer.joinable()) return;
      stopping = true;
      changed.notify_all();
    }
    placer.join();
    blender.join();
    if (helper.joinable()) helper.join();
    std::lock_guard lock(mutex);
    stopping = false;
  }
  void PlaceLoop() {
    for (;;) {
      Task task;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return stopping || !toPlace.empty(); });
        if (toPlace.empty()) break;
        task = std::move(toPlace.front());
        toPlace.pop_front();
      }
      PlaceAndFile(task.batch.get(), task.owner);
      std::lock_guard lock(mutex);
      toBlend.push_back(std::move(task));
      changed.notify_all();
    }
    // Fonts made on this thread go with it, while the library is there.
    std::lock_guard lock(mutex);
    placerDone = true;
    changed.notify_all();
  }
  void BlendLoop() {
    for (;;) {
      Task task;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return !toBlend.empty() || placerDone; });
        if (toBlend.empty()) break;
        task = std::move(toBlend.front());
        toBlend.pop_front();
      }
      BlendInHalves(task.batch.get());
      task.owner->Blended(std::move(task.batch));
    }
    std::lock_guard lock(mutex);
    blenderDone = true;
    changed.notify_all();
  }
  // Blends a batch, the tiles of its lower rows on the helper (when there
  // is one) and the others here, split where each half has about as many
  // entries. A blend may read and write back unchanged the few pixels past
  // its glyph's last ones, which past the image's right edge lie at the
  // start of the next row: the first tile of the helper's half, which lies
  // there, is blended here after both halves.
  void BlendInHalves(Batch* batch) {
    if (batch->cutCount == 0) return;
    Sort(batch);
    const std::size_t tiles = batch->tileCount, columns = static_cast<std::size_t>(batch->columns);
    const std::vector<std::uint32_t>& starts = batch->tileStarts;
    std::size_t split = 0;
    if (helper.joinable() && columns > 0)
      for (std::size_t row = 1; row * columns < tiles; ++row)
        if (2 * std::size_t{starts[row * columns]} >= starts[tiles]) {
          split = row * columns;
          break;
        }
    if (split == 0) {
      BlendTiles(batch, 0, tiles);
    } else {
      {
        std::lock_guard lock(mutex);
        half = batch, halfFrom = split + 1, halfTo = tiles, halfDone = false;
        changed.notify_all();
      }
      BlendTiles(batch, 0, split);
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return halfDone; });
      }
      BlendTiles(batch, split, split + 1);
    }
    batch->cutCount = 0;
    batch->filed.clear();
  }
  void HelpLoop() {
    for (;;) {
      Batch* batch;
      std::size_t from, to;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return half != nullptr || blenderDone; });
        if (half == nullptr) break;
        batch = half, from = halfFrom, to = halfTo;
        half = nullptr;
      }
      BlendTiles(batch, from, to);
      std::lock_guard lock(mutex);
      halfDone = true;
      changed.notify_all();
    }
  }
  bool placerDone = false;

  // The threads end before the application does, so that the fonts the
  // placing thread made are let go while the library is still there.
  static void StopWithApplication() {
    static const QCoreApplication* registered = nullptr;
    const QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || app == registered) return;
    registered = app;
    qAddPostRoutine([] { Get().Stop(); });
  }
};

PlatPendingBlends::PlatPendingBlends() : open_(std::make_unique<Batch>()) {}

PlatPendingBlends::~PlatPendingBlends() { WaitForBlended(handed_); }

std::unique_ptr<PlatPendingBlends::Batch> PlatPendingBlends::TakeBatch() {
  {
    std::lock_guard lock(mutex_);
    if (!spare_.empty()) {
      std::unique_ptr<Batch> batch = std::move(spare_.back());
      spare_.pop_back();
      return batch;
    }
  }
  return std::make_unique<Batch>();
}

void PlatPendingBlends::Blended(std::unique_ptr<Batch> batch) {
  batch->Clear();
  // Told under the lock: once the caller sees the count, this object may go.
  std::lock_guard lock(mutex_);
  spare_.push_back(std::move(batch));
  ++blended_;
  changed_.notify_all();
}

void PlatPendingBlends::WaitForBlended(std::uint64_t count) {
  if (waited_ >= count) return;
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return blended_ >= count; });
  waited_ = std::max(waited_, count);
}

void PlatPendingBlends::AimAt(Batch* batch, QImage* image) const {
  std::uint8_t* bits = image->bits();
  batch->bits = bits;
  batch->stride = image->bytesPerLine();
  batch->end = bits + image->sizeInBytes();
  batch->format = image->format();
  batch->size = size_;
  batch->columns = columns_;
  batch->tileCount = tileCount_;
}

void PlatPendingBlends::HandOver(QImage* image) {
  Batch* batch = open_.get();
  AimAt(batch, image);
  batch->sequence = handed_ + 1;
  // At most two batches of a bitmap are held by the workers at a time.
  if (handed_ > 0) WaitForBlended(handed_ - 1);
  std::unique_ptr<Batch> next = TakeBatch();
  std::unique_ptr<Batch> full = std::move(open_);
  open_ = std::move(next);
  holding_ = false;
  ++handed_;
  if (!Workers::Get().Submit(this, full)) {
    // No thread to be had: at once, after the batches before it.
    WaitForBlended(handed_ - 1);
    Work(full.get(), this);
    Blended(std::move(full));
  }
}

void PlatPendingBlends::Work(Batch* batch, PlatPendingBlends* owner) {
  PlaceAndFile(batch, owner);
  Blend(batch);
}

void PlatPendingBlends::Add(QImage* image, const QRect& clip, const PlatCoverageAt* items, std::size_t count,
                            QRgb colour, const std::shared_ptr<const void>& keeper) {
  if (count == 0 || clip.isEmpty()) return;
  if (image->size() != size_) Flush(image);
  Batch& batch = *open_;
  std::vector<std::shared_ptr<const void>>& keepers = batch.keepers;
  if ((keepers.empty() || keepers.back() != keeper) && std::find(keepers.begin(), keepers.end(), keeper) == keepers.end())
    keepers.push_back(keeper);
  batch.jobs.push_back({clip, QPoint(), colour, static_cast<std::uint32_t>(batch.items.size()),
                        static_cast<std::uint32_t>(count), -1});
  batch.items.insert(batch.items.end(), items, items + count);
  holding_ = true;
  if (batch.JobBytes() > kMostBytes) HandOver(image);
}

void PlatPendingBlends::AddText(QImage* image, const QRect& clip, std::uint64_t fontSerial, const plat::LOGFONTW& font,
                                const QPoint& origin, QRgb colour, std::u16string_view text) {
  if (text.empty() || clip.isEmpty()) return;
  if (image->size() != size_) Flush(image);
  Batch& batch = *open_;
  if (batch.lastFont < 0 || batch.fonts[static_cast<std::size_t>(batch.lastFont)].serial != fontSerial) {
    auto found = std::find_if(batch.fonts.begin(), batch.fonts.end(),
                              [&](const Batch::Font& f) { return f.serial == fontSerial; });
    if (found == batch.fonts.end()) found = batch.fonts.insert(found, {fontSerial, plat::LogFontValue(font)});
    batch.lastFont = static_cast<std::int32_t>(found - batch.fonts.begin());
  }
  batch.jobs.push_back({clip, origin, colour, static_cast<std::uint32_t>(batch.units.size()),
                        static_cast<std::uint32_t>(text.size()), batch.lastFont});
  batch.units.insert(batch.units.end(), text.begin(), text.end());
  holding_ = true;
  if (batch.JobBytes() > kMostBytes) HandOver(image);
}

void PlatPendingBlends::Flush(QImage* image) {
  WaitForBlended(handed_);
  Batch* batch = open_.get();
  if (!batch->jobs.empty()) {
    // What is left is worked off here: the workers' batches are all done.
    AimAt(batch, image);
    Work(batch, nullptr);
    batch->Clear();
    holding_ = false;
  }
  if (image->size() != size_) {
    // Held-back blends are all for one image, of one size.
    size_ = image->size();
    columns_ = (size_.width() + (1 << kTileShiftX) - 1) >> kTileShiftX;
    const int rows = (size_.height() + (1 << kTileShiftY) - 1) >> kTileShiftY;
    tileCount_ = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(std::max(rows, 0));
  }
}

void PlatPendingBlends::PlaceAndFile(Batch* batch, PlatPendingBlends* owner) {
  // The glyphs of the batch's fonts on this thread, looked up once a batch.
  std::vector<PlatQtFont*> fonts(batch->fonts.size(), nullptr);
  for (std::size_t j = 0; j < batch->jobs.size(); ++j) {
    const PlatPendingBlendsJob job = batch->jobs[j];
    if (job.font < 0) {
      const PlatCoverageAt* items = batch->items.data() + job.first;
      if (!File(batch, job.clip, items, job.count, job.colour))
        BlendAtOnce(batch, owner, job.clip, items, job.count, job.colour);
      continue;
    }
    PlatQtFont*& font = fonts[static_cast<std::size_t>(job.font)];
    if (font == nullptr) {
      const Batch::Font& f = batch->fonts[static_cast<std::size_t>(job.font)];
      font = &plat_gdi::QtFontOf(f.serial, *f.log.get());
    }
    const std::u16string_view text(batch->units.data() + job.first, job.count);
    const PlatCoverageAt* items = nullptr;
    std::size_t count = 0;
    if (font->glyphs->Place(job.origin, text, &items, &count)) {
      const std::shared_ptr<const void>& keeper = font->glyphs->CoverageKeeper();
      if (batch->keepers.empty() || batch->keepers.back() != keeper) batch->keepers.push_back(keeper);
      if (!File(batch, job.clip, items, count, job.colour))
        BlendAtOnce(batch, owner, job.clip, items, count, job.colour);
      continue;
    }
    // A glyph the library's drawing of which could not be taken: the text
    // is the library's to draw, after the blends before it.
    BlendAtOnce(batch, owner, job.clip, nullptr, 0, job.colour);
    QImage view = batch->View();
    QPainter painter(&view);
    painter.setClipRect(job.clip);
    painter.setFont(font->font);
    painter.setPen(QColor(job.colour));
    painter.drawText(job.origin, QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
  }
}

void PlatPendingBlends::BlendAtOnce(Batch* batch, PlatPendingBlends* owner, const QRect& clip,
                                    const PlatCoverageAt* items, std::size_t count, QRgb colour) {
  if (owner != nullptr && batch->sequence > 1) {
    // The batches before this one land on the same pixels first.
    std::unique_lock lock(owner->mutex_);
    owner->changed_.wait(lock, [&] { return owner->blended_ >= batch->sequence - 1; });
  }
  Blend(batch);
  if (count == 0) return;
  QImage view = batch->View();
  PlatBlendCoverages(&view, clip, items, count, colour);
}

bool PlatPendingBlends::File(Batch* batch, const QRect& clip, const PlatCoverageAt* items, std::size_t count,
                             QRgb colour) {
  if (count == 0 || clip.isEmpty()) return true;
  const QSize size = batch->size;
  // The text's glyphs, cut to the clip, go one after another into the
  // batch's cuts; the text is filed once in every tile its glyphs reach.
  // Cuts keep their place in 16 bits and their width and height in 8: a
  // text with a glyph larger than that, or on an image larger than that, is
  // blended at once, after what is held back.
  bool compact = size.width() <= 65535 && size.height() <= 65535 && count < Entry::kInside;
  const std::size_t first = batch->cutCount;
  PlatCoverageCut* const start = batch->RoomFor(count + 1);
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
  if (!compact) return false;
  if (boxLeft >= boxRight) return true;  // nothing inside the clip
  const std::size_t filled = static_cast<std::size_t>(out - start);
  batch->cutCount += filled;
  const int row0 = boxTop >> kTileShiftY, row1 = (boxBottom - 1) >> kTileShiftY;
  const int column0 = boxLeft >> kTileShiftX, column1 = (boxRight - 1) >> kTileShiftX;
  const std::uint32_t inside = row0 == row1 && column0 == column1 ? Entry::kInside : 0;
  const Entry entry{static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(filled) | inside};
  std::vector<Filed>& filed = batch->filed;
  const int columns = batch->columns;
  if (inside) {
    filed.push_back({static_cast<std::uint32_t>(row0 * columns + column0), entry});
  } else {
    for (int row = row0; row <= row1; ++row)
      for (int column = column0; column <= column1; ++column)
        filed.push_back({static_cast<std::uint32_t>(row * columns + column), entry});
  }
  return true;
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

void PlatPendingBlends::Blend(Batch* batch) {
  if (batch->cutCount == 0) return;
  Sort(batch);
  BlendTiles(batch, 0, batch->tileCount);
  batch->cutCount = 0;
  batch->filed.clear();
}

void PlatPendingBlends::Sort(Batch* batch) {
  const std::size_t tileCount = batch->tileCount;
  // The entries by tile, each tile's in the order they came (a counting
  // sort).
  std::vector<std::uint32_t>& starts = batch->tileStarts;
  starts.assign(tileCount + 1, 0);
  for (const Filed& f : batch->filed) ++starts[f.tile + 1];
  for (std::size_t t = 0; t < tileCount; ++t) starts[t + 1] += starts[t];
  std::vector<Entry>& sorted = batch->sorted;
  sorted.resize(batch->filed.size());
  // Where the next entry of each tile goes: the starts, moved on as they
  // fill, end up as the ends, which are the next tile's starts.
  std::uint32_t* next = starts.data();
  for (const Filed& f : batch->filed) sorted[next[f.tile]++] = f.entry;
  // Back to the starts: each tile's now holds its end, the one before
  // it its start.
  for (std::size_t t = tileCount; t > 0; --t) starts[t] = starts[t - 1];
  starts[0] = 0;
}

void PlatPendingBlends::BlendTiles(Batch* batch, std::size_t from, std::size_t to) {
  std::uint8_t* const bits = batch->bits;
  const qsizetype stride = batch->stride;
  const std::uint8_t* const end = batch->end;
  const int columns = batch->columns;
  const QSize size = batch->size;
  const std::vector<std::uint32_t>& starts = batch->tileStarts;
  const std::vector<Entry>& sorted = batch->sorted;
  // A tile's blends land on its pixels in no order, each row of them asked
  // for from memory where a blend first needs it; the rows of the next tile
  // are asked for a row or two at each text of this one, so that they are
  // there in time without piling up requests. The cuts of a text a few
  // texts on are asked for too: the texts of a tile came at any time, and
  // their cuts lie all over the batch.
  const PlatCoverageCut* cuts = batch->cuts.get();
  auto following = [&](std::size_t t) {
    while (t < to && starts[t] == starts[t + 1]) ++t;
    return t;
  };
  std::size_t t = following(from);
  while (t < to) {
    const std::size_t next = following(t + 1);
    int ahead = 0, aheadEnd = 0, x0 = 0, x1 = 0;
    if (next < to) {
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
}

