// OrvImage: colour reduction into new images. A popularity palette of the
// most frequent colours (15-bit keys, 5 bits a channel) for 8-bit and 4-bit
// results, the reductions of the image kit (ordered dithering and error
// diffusion to fixed palettes, reduction to a count of colours), and the
// conversion to black and white by a threshold, by ordered dithering or by
// Jarvis-Judice-Ninke error diffusion.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/orv_error_codes.h"
#include "foundation/qy_progress.h"
#include "raster/dib_pixels.h"
#include "raster/orv_image.h"

namespace {

constexpr int kKeyCount = 1 << 15;

void SetError(int* error, int code) {
  if (error) *error = code;
}

unsigned ProgressMask(QyProgress* progress, int height) {
  return progress ? progress->GetUpdateMask(static_cast<uint64_t>(height), 0) : 0;
}

// True when the user stopped the work at this row.
bool Cancelled(QyProgress* progress, unsigned mask, int row, int64_t done, int64_t total) {
  if (progress == nullptr || (static_cast<unsigned>(row) & mask) != 1) return false;
  return progress->SetProgress(done, total) != 0;
}

inline unsigned KeyOf(unsigned blue, unsigned green, unsigned red) {
  return (blue >> 3) | (green >> 3) << 5 | (red >> 3) << 10;
}

inline int KeyDistance(unsigned a, unsigned b) {
  const int db = static_cast<int>(a & 31) - static_cast<int>(b & 31);
  const int dg = static_cast<int>((a >> 5) & 31) - static_cast<int>((b >> 5) & 31);
  const int dr = static_cast<int>(a >> 10) - static_cast<int>(b >> 10);
  return db * db + dg * dg + dr * dr;
}

inline uint8_t Expand5(unsigned v) {
  const unsigned e = v << 3;
  return static_cast<uint8_t>(e >= 128 ? e | 7 : e);
}

// Grey of a colour, as the grey copies weigh it.
inline unsigned GreyOf(unsigned blue, unsigned green, unsigned red) { return (11 * blue + 59 * green + 30 * red) / 100; }

// The limits the selection skips when it rises.
bool SkippedLimit(int limit) {
  return limit == 7 || limit == 15 || limit == 23 || limit == 28 || limit == 31 || limit == 47;
}

// The palette of at most n keys chosen from the list (by falling count): a
// key joins when it is farther than the limit from every chosen one; when n
// are chosen before the list ends, the limit rises and the choice starts
// again, and the entries of the pass before fill the places the last pass
// left.
std::vector<unsigned> SelectPalette(const std::vector<unsigned>& list, int m, int n) {
  std::vector<unsigned> chosen = {list[0]};
  if (m <= 1) return chosen;
  int limit = n <= 16 ? 1 : m / 757;
  std::vector<unsigned> before;
  bool firstPass = true;
  for (;;) {
    bool restarted = false;
    for (int i = 1; i < m; ++i) {
      bool far = true;
      for (unsigned key : chosen)
        if (KeyDistance(list[i], key) <= limit) {
          far = false;
          break;
        }
      if (far) chosen.push_back(list[i]);
      if (i == m - 1) break;
      if (static_cast<int>(chosen.size()) == n) {
        do {
          ++limit;
        } while (SkippedLimit(limit));
        before = chosen;
        chosen.assign(1, list[0]);
        firstPass = false;
        restarted = true;
        break;
      }
    }
    if (!restarted) break;
  }
  if (!firstPass)
    for (size_t i = chosen.size(); i < before.size() && static_cast<int>(i) < n; ++i) chosen.push_back(before[i]);
  return chosen;
}

// The popularity palette of a histogram: the chosen keys and every occurring
// key's entry (nearest chosen key, the lowest index of equal ones).
struct PopularPalette {
  std::vector<unsigned> entries;
  std::vector<uint16_t> indexOf = std::vector<uint16_t>(kKeyCount, 0);
};

PopularPalette BuildPalette(const std::vector<uint32_t>& counts, int n) {
  std::vector<unsigned> list;
  uint64_t total = 0;
  for (unsigned key = 0; key < kKeyCount; ++key)
    if (counts[key] != 0) {
      list.push_back(key);
      total += counts[key];
    }
  std::stable_sort(list.begin(), list.end(), [&](unsigned a, unsigned b) { return counts[a] > counts[b]; });
  const uint64_t k = list.size();
  PopularPalette palette;
  if (k == 0) return palette;
  uint64_t threshold = total / k / static_cast<uint64_t>(n / 30 + 2);
  int m = 0;
  for (;;) {
    m = 0;
    while (m < static_cast<int>(k) && counts[list[m]] > threshold) ++m;
    if (m >= n || threshold == 0) break;
    threshold >>= 1;
  }
  palette.entries = SelectPalette(list, m, n);
  for (unsigned key : list) {
    int best = 0, bestDistance = KeyDistance(key, palette.entries[0]);
    for (size_t i = 1; i < palette.entries.size(); ++i) {
      const int d = KeyDistance(key, palette.entries[i]);
      if (d < bestDistance) {
        best = static_cast<int>(i);
        bestDistance = d;
      }
    }
    palette.indexOf[key] = static_cast<uint16_t>(best);
  }
  return palette;
}

// The colour table of n entries: the chosen keys expanded to 8 bits, then
// the greys of their own index.
std::vector<uint8_t> PaletteTable(const std::vector<unsigned>& entries, int n) {
  std::vector<uint8_t> table(4 * static_cast<size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    uint8_t* e = &table[4 * static_cast<size_t>(i)];
    if (i < static_cast<int>(entries.size())) {
      const unsigned key = entries[i];
      e[0] = Expand5(key & 31);
      e[1] = Expand5((key >> 5) & 31);
      e[2] = Expand5(key >> 10);
    } else {
      e[0] = e[1] = e[2] = static_cast<uint8_t>(i);
    }
  }
  return table;
}

// The key of pixel x of a row of 24 bits.
inline unsigned KeyAt24(const uint8_t* row, int x) { return KeyOf(row[3 * x], row[3 * x + 1], row[3 * x + 2]); }

// The key of colour-table entry i, 0 past the table.
std::vector<unsigned> TableKeys(const PackedDib* dib) {
  std::vector<unsigned> keys(256, 0);
  const uint8_t* table = QyDibColorTable(const_cast<PackedDib*>(dib));
  const int colours = std::min<int>(static_cast<int>(dib->biClrUsed), 256);
  for (int i = 0; i < colours; ++i) keys[i] = KeyOf(table[4 * i], table[4 * i + 1], table[4 * i + 2]);
  return keys;
}

// ---- The kit's reductions: fixed palettes with ordered dithering or
// Floyd-Steinberg diffusion, and popularity palettes of a count. ----

constexpr int kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

// A fixed palette of levels per channel (blue, green, red).
struct FixedPalette {
  int levels[3];
  int Count() const { return levels[0] * levels[1] * levels[2]; }
  int IndexOf(const int level[3]) const { return (level[2] * levels[1] + level[1]) * levels[0] + level[0]; }
  uint8_t Value(int channel, int level) const { return static_cast<uint8_t>(level * 255 / (levels[channel] - 1)); }
  std::vector<uint8_t> Table() const {
    std::vector<uint8_t> table(4 * static_cast<size_t>(Count()), 0);
    for (int r = 0; r < levels[2]; ++r)
      for (int g = 0; g < levels[1]; ++g)
        for (int b = 0; b < levels[0]; ++b) {
          const int level[3] = {b, g, r};
          uint8_t* e = &table[4 * static_cast<size_t>(IndexOf(level))];
          e[0] = Value(0, b), e[1] = Value(1, g), e[2] = Value(2, r);
        }
    return table;
  }
};

// 8 x 8 x 4 = 256 colours, or 2 x 4 x 2 = 16.
FixedPalette PaletteForBits(int bits) { return bits == 8 ? FixedPalette{{4, 8, 8}} : FixedPalette{{2, 4, 2}}; }

// Reduces a 24-bit picture to the fixed palette into an 8-bit picture.
// Floyd-Steinberg diffusion of a 24-bit picture into an 8-bit one over its
// colour table: nearest(value) picks the entry for the blue, green and red
// values with the error carried so far, and the error against that entry's
// colour goes on to the neighbours.
template <class Nearest>
void DiffuseIntoTable(const PackedDib* source, PackedDib* out, const uint8_t* table, Nearest nearest) {
  const int width = source->biWidth, height = std::abs(source->biHeight);
  const size_t run = static_cast<size_t>(width + 2) * 3;
  std::vector<int> error(2 * run, 0);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = DibRowFromTop(source, y);
    uint8_t* target = DibRowFromTop(out, y);
    int* current = &error[(y & 1) * run];
    int* next = &error[((y + 1) & 1) * run];
    std::fill(next, next + run, 0);
    for (int x = 0; x < width; ++x) {
      int value[3];
      for (int c = 0; c < 3; ++c) value[c] = std::clamp(row[3 * x + c] + current[(x + 1) * 3 + c] / 16, 0, 255);
      const int index = nearest(value);
      target[x] = static_cast<uint8_t>(index);
      for (int c = 0; c < 3; ++c) {
        const int e = value[c] - table[4 * index + c];
        current[(x + 2) * 3 + c] += e * 7;
        next[x * 3 + c] += e * 3;
        next[(x + 1) * 3 + c] += e * 5;
        next[(x + 2) * 3 + c] += e;
      }
    }
  }
}

PackedDib* ReduceToFixed(const PackedDib* source, const FixedPalette& palette, bool diffuse) {
  const int width = source->biWidth, height = std::abs(source->biHeight);
  const std::vector<uint8_t> table = palette.Table();
  PackedDib* out = OrvAllocDib(width, height, 8, palette.Count(), 8);
  if (out == nullptr) return nullptr;
  std::memcpy(QyDibColorTable(out), table.data(), table.size());
  // The entry of values: each channel at its nearest level.
  auto entryOf = [&](const int value[3]) {
    int level[3];
    for (int c = 0; c < 3; ++c) {
      const int steps = palette.levels[c] - 1;
      level[c] = (value[c] * steps + 127) / 255;
    }
    return palette.IndexOf(level);
  };
  if (diffuse) {
    DiffuseIntoTable(source, out, table.data(), entryOf);
    return out;
  }
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = DibRowFromTop(source, y);
    uint8_t* target = DibRowFromTop(out, y);
    for (int x = 0; x < width; ++x) {
      // Ordered: the matrix shifts each value within one step.
      int value[3];
      for (int c = 0; c < 3; ++c) {
        const int steps = palette.levels[c] - 1;
        value[c] = std::clamp(row[3 * x + c] + (kBayer[y & 7][x & 7] - 32) * 255 / steps / 64, 0, 255);
      }
      target[x] = static_cast<uint8_t>(entryOf(value));
    }
  }
  return out;
}

}  // namespace

// ---- Popularity palettes ----

OrvImage* OrvImage::ConvertTo8BitPalette(int count, int* error, QyProgress* progress) {
  SetError(error, kOrvErrorNone);
  if (count < 1) return ConvertTo8BitWithKit(error);
  if (!BringTo24Bit()) return nullptr;
  const int n = std::min(count, 256);
  const int width = GetWidth(), height = GetHeight();
  const unsigned mask = ProgressMask(progress, height);
  std::vector<uint32_t> counts(kKeyCount, 0);
  for (int y = 0; y < height; ++y) {
    if (Cancelled(progress, mask, y, y, 2 * static_cast<int64_t>(height))) {
      SetError(error, kOrvErrorCancelled);
      return nullptr;
    }
    const uint8_t* row = DibRowFromTop(m_dib, y);
    for (int x = 0; x < width; ++x) ++counts[KeyAt24(row, x)];
  }
  const PopularPalette palette = BuildPalette(counts, n);
  const std::vector<uint8_t> table = PaletteTable(palette.entries, n);
  std::unique_ptr<OrvImage> result(Duplicate(0));
  if (!result->CreateDib(width, height, 8, n, table.data(), 1)) {
    SetError(error, kOrvErrorNoMemory);
    return nullptr;
  }
  for (int y = 0; y < height; ++y) {
    if (Cancelled(progress, mask, y, height + y, 2 * static_cast<int64_t>(height))) {
      SetError(error, kOrvErrorCancelled);
      return nullptr;
    }
    const uint8_t* row = DibRowFromTop(m_dib, y);
    uint8_t* target = DibRowFromTop(result->m_dib, y);
    for (int x = 0; x < width; ++x) target[x] = static_cast<uint8_t>(palette.indexOf[KeyAt24(row, x)]);
  }
  result->Refresh(1, 1);
  return result.release();
}

OrvImage* OrvImage::Convert8To4BitPalette(int count, int* error, QyProgress* progress) {
  SetError(error, kOrvErrorNone);
  if (m_dib == nullptr || m_dib->biBitCount != 8) return nullptr;
  const int n = std::clamp(count, 1, 16);
  const int width = GetWidth(), height = GetHeight();
  const unsigned mask = ProgressMask(progress, height);
  const std::vector<unsigned> keys = TableKeys(m_dib);
  std::vector<uint32_t> counts(kKeyCount, 0);
  for (int y = 0; y < height; ++y) {
    if (Cancelled(progress, mask, y, y, 2 * static_cast<int64_t>(height))) {
      SetError(error, kOrvErrorCancelled);
      return nullptr;
    }
    const uint8_t* row = DibRowFromTop(m_dib, y);
    for (int x = 0; x < width; ++x) ++counts[keys[row[x]]];
  }
  const PopularPalette palette = BuildPalette(counts, n);
  const int chosen = static_cast<int>(palette.entries.size());
  const std::vector<uint8_t> table = PaletteTable(palette.entries, chosen);
  std::unique_ptr<OrvImage> result(Duplicate(0));
  if (!result->CreateDib(width, height, 4, chosen, table.data(), 1)) {
    SetError(error, kOrvErrorNoMemory);
    return nullptr;
  }
  const uint32_t stride = QyDibHeaderStride(*result->m_dib);
  for (int y = 0; y < height; ++y) {
    if (Cancelled(progress, mask, y, height + y, 2 * static_cast<int64_t>(height))) {
      SetError(error, kOrvErrorCancelled);
      return nullptr;
    }
    const uint8_t* row = DibRowFromTop(m_dib, y);
    uint8_t* target = DibRowFromTop(result->m_dib, y);
    std::memset(target, 0, stride);
    for (int x = 0; x < width; ++x) DibSetIndex(target, x, 4, palette.indexOf[keys[row[x]]]);
  }
  result->Refresh(1, 1);
  return result.release();
}

OrvImage* OrvImage::ConvertTo4BitPalette(int count, int* error, QyProgress* progress) {
  SetError(error, kOrvErrorNone);
  const int n = std::min(count, 16);
  if (!BringTo24Bit()) return nullptr;
  std::unique_ptr<OrvImage> reduced(ReduceColoursWithKit(n, 0, error));
  if (!reduced) return nullptr;
  OrvImage* result = reduced->Convert8To4BitPalette(n, error, progress);
  if (result) result->Refresh(1, 1);
  return result;
}

// ---- The kit's reductions ----

OrvImage* OrvImage::ReduceWithKit(int bits, int diffuse, int* error) {
  SetError(error, kOrvErrorNone);
  if (m_dib == nullptr || m_dib->biBitCount != 24 || (bits != 4 && bits != 8)) return nullptr;
  PackedDib* reduced = ReduceToFixed(m_dib, PaletteForBits(bits), diffuse != 0);
  if (reduced == nullptr) {
    SetError(error, kOrvErrorNoMemory);
    return nullptr;
  }
  OrvImage* result = Duplicate(0);
  QyDibFree(result->SetDib(reduced));
  return result;
}

OrvImage* OrvImage::ReduceColoursWithKit(int count, int dither, int* error) {
  SetError(error, kOrvErrorNone);
  if (m_dib == nullptr || m_dib->biBitCount != 24 || count < 2 || count > 256) return nullptr;
  // The colours of a popularity palette of the count; with dithering the
  // pixels diffuse their error over the palette's nearest colours.
  std::unique_ptr<OrvImage> result(ConvertTo8BitPalette(count, error, nullptr));
  if (!result) return nullptr;
  if (dither) {
    const uint8_t* table = QyDibColorTable(result->m_dib);
    DiffuseIntoTable(m_dib, result->m_dib, table, [&](const int value[3]) {
      int best = 0, bestDistance = 1 << 30;
      for (int i = 0; i < count; ++i) {
        const int db = value[0] - table[4 * i], dg = value[1] - table[4 * i + 1], dr = value[2] - table[4 * i + 2];
        const int d = db * db + dg * dg + dr * dr;
        if (d < bestDistance) best = i, bestDistance = d;
      }
      return best;
    });
  }
  // The table is cut to the count: a picture of count colours with the same
  // rows.
  const int width = GetWidth(), height = GetHeight();
  PackedDib* cut = OrvAllocDib(width, height, 8, count, 8);
  if (cut == nullptr) {
    SetError(error, kOrvErrorNoMemory);
    return nullptr;
  }
  std::memcpy(QyDibColorTable(cut), QyDibColorTable(result->m_dib), 4 * static_cast<size_t>(count));
  for (int y = 0; y < height; ++y) std::memcpy(DibRowFromTop(cut, y), DibRowFromTop(result->m_dib, y), width);
  QyDibFree(result->SetDib(cut));
  return result.release();
}

OrvImage* OrvImage::ConvertTo8BitWithKit(int* error) {
  SetError(error, kOrvErrorNone);
  if (!BringTo24Bit()) return nullptr;
  OrvImage* result = ReduceWithKit(8, 0, error);
  if (result) result->Refresh(1, 1);
  return result;
}

// ---- Black and white ----

OrvImage* OrvImage::ConvertTo1Bit(int method, int threshold, int* error, QyProgress* progress) {
  SetError(error, kOrvErrorNone);
  if (m_dib == nullptr || m_dib->biBitCount == 1) return nullptr;
  const int bits = m_dib->biBitCount;
  const int width = GetWidth(), height = GetHeight();
  static const uint8_t kBlackWhite[8] = {0, 0, 0, 0, 255, 255, 255, 0};
  std::unique_ptr<OrvImage> result(Duplicate(0));
  if (!result->CreateDib(width, height, 1, 2, kBlackWhite, 1)) {
    SetError(error, kOrvErrorNoMemory);
    return nullptr;
  }
  // Greys of the colour table; indices past the colours are white.
  std::array<uint8_t, 256> tableGrey;
  tableGrey.fill(255);
  if (bits <= 8) {
    const uint8_t* table = QyDibColorTable(m_dib);
    const int colours = std::min<int>(static_cast<int>(m_dib->biClrUsed), 256);
    for (int i = 0; i < colours; ++i) tableGrey[i] = static_cast<uint8_t>(GreyOf(table[4 * i], table[4 * i + 1], table[4 * i + 2]));
  }
  const unsigned limit = static_cast<uint8_t>(threshold);
  // Grey values of a row, padded to whole bytes of the result.
  const int padded = (width + 7) / 8 * 8;
  std::vector<int> grey(static_cast<size_t>(padded) + 256, 0);
  // Error diffusion: one run of three rows of the width after four zero
  // values, so that taps past a row's ends read the rows beside it; the
  // pixels past the width that fill the last byte write into spare values
  // behind the run, which nothing reads.
  std::vector<int> store(method == 2 ? 4 + 3 * static_cast<size_t>(width) + 8 : 0, 0);
  const unsigned mask = ProgressMask(progress, height);
  const uint32_t stride = QyDibHeaderStride(*result->m_dib);
  for (int y = 0; y < height; ++y) {
    if (Cancelled(progress, mask, y, y, height)) return nullptr;
    // Rows in storage order: stored row y of the source gives stored row y.
    const uint8_t* row = QyDibBits(m_dib) + static_cast<size_t>(QyDibHeaderStride(*m_dib)) * y;
    for (int x = 0; x < width; ++x) {
      if (bits <= 8) {
        grey[x] = tableGrey[DibIndexAt(row, x, bits)];
      } else {
        const int step = bits == 32 ? 4 : 3;
        grey[x] = static_cast<int>(GreyOf(row[step * x], row[step * x + 1], row[step * x + 2]));
      }
    }
    uint8_t* target = QyDibBits(result->m_dib) + static_cast<size_t>(stride) * y;
    std::memset(target, 0, stride);
    if (method == 0) {
      for (int x = 0; x < width; ++x)
        if (static_cast<unsigned>(grey[x]) > limit) target[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    } else if (method == 2) {
      // Rows two up, one up and the current one.
      int* base = store.data() + 4;
      int* up2 = base;
      int* up1 = base + width;
      int* cur = base + 2 * width;
      for (int x = 0; x < padded; ++x) {
        // Taps left of the row read the end of the row before, and right of
        // it the start of the next, as one continuous run.
        auto at = [&](int* rowStart, int dx) { return rowStart[x + dx]; };
        const int sum = at(up2, -2) + 3 * at(up2, -1) + 5 * at(up2, 0) + 3 * at(up2, 1) + 1 * at(up2, 2) +
                        3 * at(up1, -2) + 5 * at(up1, -1) + 7 * at(up1, 0) + 5 * at(up1, 1) + 3 * at(up1, 2) +
                        5 * at(cur, -2) + 7 * at(cur, -1);
        const int value = grey[x] + sum / 48;
        if (value > static_cast<int>(limit)) {
          target[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
          cur[x] = value - 2 * static_cast<int>(limit);
        } else {
          cur[x] = value;
        }
      }
      // The last two rows move up by one.
      std::memmove(up2, up1, 2 * static_cast<size_t>(width) * sizeof(int));
    } else {
      for (int x = 0; x < width; ++x) {
        const int entry = kBayer[y & 7][x & 7] * 4 * static_cast<int>(limit) / 128;
        if (entry < grey[x]) target[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
      }
    }
  }
  result->Refresh(1, 1);
  return result.release();
}

bool OrvImage::BringTo24Bit() {
  if (m_dib == nullptr) return false;
  if (m_dib->biBitCount == 16 || m_dib->biBitCount == 32) {
    if (PackedDib* converted = QyDibTo24Bit(m_dib, 0)) {
      QyDibFree(m_dib);
      m_dib = converted;
      Refresh(0, 2);
    }
  }
  return m_dib->biBitCount == 24;
}
