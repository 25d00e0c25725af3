#include "foundation/qy_interval_counter.h"

#include <chrono>

#include "platform/plat_wformat.h"

namespace {

// The performance counter: nanoseconds of the steady clock.
int64_t ReadCounter() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

QyIntervalCounter::QyIntervalCounter() : start_(ReadCounter()), frequency_(1000000000) {}

int QyIntervalCounter::Lap(const char16_t* label) {
  if (frequency_ <= 0) return 0;
  int64_t now = ReadCounter();
  // Split the multiplication so that long runs do not overflow 64 bits.
  int64_t ticks = now - start_;
  int64_t elapsed = ticks / frequency_ * 1000 + ticks % frequency_ * 1000 / frequency_;
  int64_t delta = elapsed - last_lap_;
  last_lap_ = elapsed;
  elapsed_.push_back(elapsed);
  delta_.push_back(delta);
  labels_.emplace_back(label ? label : u"");
  return static_cast<int>(static_cast<uint32_t>(elapsed + 1));
}

std::u16string QyIntervalCounter::Report(int flags) const {
  std::u16string out;
  for (size_t i = 0; i < labels_.size(); ++i) {
    int delta = static_cast<int>(static_cast<uint32_t>(delta_[i]));
    if (flags & 0x1) {
      out += plat::Format(u"%10d   %s\r\n", delta, labels_[i].c_str());
    } else {
      int elapsed = static_cast<int>(static_cast<uint32_t>(elapsed_[i]));
      out += plat::Format(u"%10d %6d   %s\r\n", elapsed, delta, labels_[i].c_str());
    }
  }
  return out;
}
