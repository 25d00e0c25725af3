// Hilditch thinning of two-colour images, streamed through a window of rows:
// rows enter in storage order (the bottom row first), every pass in flight
// works on the row that entered k steps before the newest, and the oldest
// row of the window goes back into the picture once every pass is past it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/qy_progress.h"
#include "raster/orv_image.h"

namespace {

constexpr int kLeastWindow = 64;
// Pixel x of a row sits at position x + 2 of its buffer.
constexpr int kBorder = 2;
constexpr int kRowSlack = 10;

class ImageThinner {
 public:
  ImageThinner(PackedDib* dib, int window) : dib_(dib), window_(std::max(window, kLeastWindow)) {}

  bool Allocate() {
    width_ = dib_->biWidth;
    height_ = std::abs(dib_->biHeight);
    const uint8_t* table = QyDibColorTable(dib_);
    const int sum0 = table[0] + table[1] + table[2], sum1 = table[4] + table[5] + table[6];
    dark_ = sum1 < sum0 ? 1 : 0;
    try {
      rows_.assign(static_cast<size_t>(window_ + 3), std::vector<int8_t>(static_cast<size_t>(width_) + kRowSlack, 0));
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

  int Run(QyProgress* progress) {
    const unsigned mask = progress ? progress->GetUpdateMask(static_cast<uint64_t>(height_), 0) : 0;
    int step = window_ - 1, inFlight = 1, rowsRead = 0, rowsWritten = 0, flushing = 0;
    while (flushing < window_ - 1) {
      const int r = step % window_ + 1;
      if (rowsRead < height_) {
        ReadRow(rowsRead++, rows_[r]);
      } else {
        std::fill(rows_[r].begin(), rows_[r].end(), 0);
        ++flushing;
      }
      int highest = 0;
      for (int k = 1; k <= inFlight; ++k)
        if (Pass(k, r)) highest = k;
      inFlight = highest + 1 > window_ - 2 ? highest : highest + 1;
      if (step > 2 * window_ - 3 && rowsWritten < height_) {
        WriteRow(rowsWritten++, rows_[r % window_ + 1]);
        if (progress && (static_cast<unsigned>(rowsWritten) & mask) == 1 &&
            progress->SetProgress(rowsWritten, height_) != 0)
          return 0;
      }
      ++step;
    }
    return 1;
  }

 private:
  int Before(int buffer, int count) const { return (buffer - 1 - count % window_ + window_) % window_ + 1; }
  uint8_t* Row(int y) { return QyDibBits(dib_) + static_cast<size_t>(QyDibHeaderStride(*dib_)) * y; }

  void ReadRow(int y, std::vector<int8_t>& cells) {
    const uint8_t* row = Row(y);
    for (int x = 0; x < width_; ++x) {
      const int index = (row[x >> 3] >> (7 - (x & 7))) & 1;
      cells[x + kBorder] = index == dark_ ? 1 : 0;
    }
  }

  void WriteRow(int y, const std::vector<int8_t>& cells) {
    uint8_t* row = Row(y);
    for (int x = 0; x < width_; ++x) {
      const int index = cells[x + kBorder] == 1 ? dark_ : 1 - dark_;
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
      row[x >> 3] = static_cast<uint8_t>(index ? row[x >> 3] | bit : row[x >> 3] & ~bit);
    }
  }

  // The connectivity number of x1..x9 (x[1] to x[9]).
  static int Connectivity(const int* x) {
    int sum = 0;
    for (int n = 1; n <= 7; n += 2) sum += (1 - x[n]) * std::max(x[n + 1], x[n + 2]);
    return sum;
  }

  // Pass k over the buffer k rows before the newest one (r); true when a
  // pixel was removed.
  bool Pass(int k, int r) {
    const int b = Before(r, k);
    std::vector<int8_t>& row = rows_[b];
    const std::vector<int8_t>& before = rows_[Before(b, 1)];
    const std::vector<int8_t>& after = rows_[b % window_ + 1];
    bool removed = false;
    for (int c = kBorder; c <= width_ + 1; ++c) {
      if (row[c] != 1) continue;
      const int8_t raw[9] = {0, row[c + 1], before[c + 1], before[c], before[c - 1], row[c - 1],
                             after[c - 1],  after[c],      after[c + 1]};
      int x[10];
      int remaining = 0;
      for (int i = 1; i <= 8; ++i) {
        x[i] = raw[i] == 1 || raw[i] == -k ? 1 : 0;
        remaining += raw[i] == 1;
      }
      x[9] = x[1];
      if (remaining == 0 || x[1] + x[3] + x[5] + x[7] == 4) continue;
      int sum = 0;
      for (int i = 1; i <= 8; ++i) sum += x[i];
      if (sum <= 1 || Connectivity(x) != 1) continue;
      bool keep = false;
      for (int n : {3, 5}) {
        if (raw[n] != -k) continue;
        int y[10];
        std::copy(x, x + 10, y);
        y[n] = 0;
        keep = keep || Connectivity(y) != 1;
      }
      if (keep) continue;
      row[c] = static_cast<int8_t>(-k);
      removed = true;
    }
    return removed;
  }

  PackedDib* dib_;
  int window_;
  int width_ = 0, height_ = 0, dark_ = 0;
  std::vector<std::vector<int8_t>> rows_;
};

}  // namespace

int OrvImage::Thin(int window, QyProgress* progress) {
  PackedDib* dib = GetDib();
  if (dib == nullptr || dib->biBitCount != 1 || dib->biClrUsed != 2 || dib->biWidth <= 0 || dib->biHeight == 0)
    return 0;
  ImageThinner thinner(dib, window);
  if (!thinner.Allocate() || !thinner.Run(progress)) return 0;
  SetModified(1);
  return 1;
}
