/*
 * Compresses pixel bytes for TIFF strips, appending the result to a vector that the caller owns.
 * LZW keeps state: each strip needs Begin, then Add for its bytes in any portions, then End, and a
 * string matched at the end of one Add goes on in the next. PackBits keeps no state and codes one
 * row per call.
 */
#include "raster/tiff_strip_encoders.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kClear = 256;
constexpr int kEnd = 257;
constexpr int kFirstFree = 258;
constexpr int kMinBits = 9;
constexpr int kMaxBits = 12;
// The table is cleared when the next code would be 4094, so that no code
// ever needs 13 bits.
constexpr int kLastFree = (1 << kMaxBits) - 2;
constexpr int kHashSize = 1 << 13;

int MaxCode(int bits) { return (1 << bits) - 1; }

}  // namespace

// Open addressing over (prefix, byte) keys; an empty slot has code 0.
struct TiffLzwEncoder::Table {
  std::uint32_t key[kHashSize];
  std::uint16_t code[kHashSize];

  void Clear() { std::memset(code, 0, sizeof code); }
  static std::uint32_t KeyOf(int prefix, int byte) { return (static_cast<std::uint32_t>(prefix) << 8) | byte; }
  // The probing ends because codes 258 to 4093 fill at most 3836 of the 8192 slots, so an empty
  // one is always met.
  std::size_t Slot(std::uint32_t k) const {
    std::size_t at = (k * 2654435761u) >> (32 - 13);
    while (code[at] != 0 && key[at] != k) at = (at + 1) & (kHashSize - 1);
    return at;
  }
};

TiffLzwEncoder::TiffLzwEncoder() : table_(std::make_unique<Table>()) {}
TiffLzwEncoder::~TiffLzwEncoder() = default;

void TiffLzwEncoder::Reset() {
  table_->Clear();
  nextCode_ = kFirstFree;
  bits_ = kMinBits;
}

// At most 7 bits wait from before and 12 are added, so the 32-bit accumulator holds all that
// matter; bits already written simply shift out at the top.
void TiffLzwEncoder::PutCode(int code) {
  accumulator_ = (accumulator_ << bits_) | static_cast<std::uint32_t>(code);
  pending_ += bits_;
  while (pending_ >= 8) {
    pending_ -= 8;
    out_->push_back(static_cast<std::uint8_t>(accumulator_ >> pending_));
  }
}

void TiffLzwEncoder::Begin(std::vector<std::uint8_t>* out) {
  out_ = out;
  accumulator_ = 0;
  pending_ = 0;
  prefix_ = -1;
  Reset();
  PutCode(kClear);
}

// The bytes 7 7 7 make a strip of the codes 256, 7, 258, 257: the pair 7 7 becomes entry 258 and
// is matched at once.
void TiffLzwEncoder::Add(const std::uint8_t* data, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const int byte = data[i];
    if (prefix_ < 0) {
      prefix_ = byte;
      continue;
    }
    const std::uint32_t k = Table::KeyOf(prefix_, byte);
    const std::size_t slot = table_->Slot(k);
    if (table_->code[slot] != 0) {
      prefix_ = table_->code[slot];
      continue;
    }
    PutCode(prefix_);
    prefix_ = byte;
    table_->key[slot] = k;
    table_->code[slot] = static_cast<std::uint16_t>(nextCode_++);
    if (nextCode_ == kLastFree) {
      // The clear code goes out at the old width, so it must precede Reset; prefix_ survives and
      // starts the first string of the new table.
      PutCode(kClear);
      Reset();
    } else if (nextCode_ > MaxCode(bits_)) {
      ++bits_;
    }
  }
}

void TiffLzwEncoder::End() {
  if (prefix_ >= 0) {
    PutCode(prefix_);
    // The decoder adds an entry for this code too; the end code takes the
    // width that entry gives.
    if (++nextCode_ == kLastFree) {
      PutCode(kClear);
      Reset();
    } else if (nextCode_ > MaxCode(bits_)) {
      ++bits_;
    }
  }
  PutCode(kEnd);
  if (pending_ > 0) out_->push_back(static_cast<std::uint8_t>(accumulator_ << (8 - pending_)));
  pending_ = 0;
  prefix_ = -1;
}

void TiffPackBitsRow(const std::uint8_t* row, std::size_t count, std::vector<std::uint8_t>* out) {
  std::size_t i = 0;
  while (i < count) {
    std::size_t run = 1;
    while (i + run < count && run < 128 && row[i + run] == row[i]) ++run;
    if (run >= 3) {
      out->push_back(static_cast<std::uint8_t>(257 - run));  // 1 - run as a signed byte
      out->push_back(row[i]);
      i += run;
      continue;
    }
    // A literal record up to the next run of three.
    std::size_t end = i;
    // The bytes 7 7 7 5 6 become 254 7, then 1 5 6. A run of two stays literal.
    while (end < count && end - i < 128) {
      if (end + 2 < count && row[end] == row[end + 1] && row[end] == row[end + 2]) break;
      ++end;
    }
    out->push_back(static_cast<std::uint8_t>(end - i - 1));
    out->insert(out->end(), row + i, row + end);
    i = end;
  }
}
