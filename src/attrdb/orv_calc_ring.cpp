#include "attrdb/orv_calc_ring.h"

#include <cstring>

#include "foundation/qy_profile_values.h"

namespace {

struct RingSettings {
  int slots;
  int units;
};

const RingSettings& Settings() {
  static const RingSettings settings = [] {
    int slots = QyGetProfileInt(u"SystemEnvMgr", u"DbCalcRoundNum", 64);
    if (slots > 256) slots = 256;
    if (slots < 1) slots = 1;  // the ring needs at least one slot
    int units = QyGetProfileInt(u"SystemEnvMgr", u"DbCalcStrLen", 1023) + 1;
    if (units < 128) units = 128;
    if (units > 16384) units = 16384;
    return RingSettings{slots, units};
  }();
  return settings;
}

}  // namespace

int OrvCalcRing::SlotCount() { return Settings().slots; }
int OrvCalcRing::TextUnits() { return Settings().units; }

OrvCalcSlot& OrvCalcRing::Current() {
  if (slots_.empty()) {
    slots_.resize(SlotCount());
    for (OrvCalcSlot& slot : slots_) {
      std::memset(slot.value, 0, sizeof slot.value);
      slot.text.assign(TextUnits(), 0);
      slot.work.assign(2 * static_cast<size_t>(TextUnits()), 0);
    }
  }
  return slots_[index_];
}

void OrvCalcRing::Advance() {
  if (!slots_.empty()) index_ = (index_ + 1) % slots_.size();
}
