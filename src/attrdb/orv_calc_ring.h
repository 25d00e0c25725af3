// The calculated-value ring of a table: slots that receive computed values.
// One evaluation writes the current slot and then advances, so a handed-out
// pointer stays valid until the slot count of further evaluations have run.
#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

struct OrvCalcSlot {
  alignas(8) uint8_t value[16];
  std::vector<char16_t> text;  // L units
  std::vector<uint8_t> work;   // 2 x L bytes
};

class OrvCalcRing {
 public:
  // The slot count (DbCalcRoundNum, 1 to 256) and the text length
  // (DbCalcStrLen + 1, 128 to 16384), read once per process.
  static int SlotCount();
  static int TextUnits();

  OrvCalcSlot& Current();
  void Advance();
  std::recursive_mutex& Lock() { return lock_; }

 private:
  std::vector<OrvCalcSlot> slots_;
  size_t index_ = 0;
  std::recursive_mutex lock_;
};
