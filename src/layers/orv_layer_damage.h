// The records a layer load found damaged and left out, counted by kind,
// and the texts that name them (OrvLayer::GetDamagedObjects). A stored
// record is damaged when its state byte is none that a save writes (0 or
// 1), or when every byte of it is zero: a deleted record keeps its place,
// its stamp and its position, so that only damage zeroes one whole.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class OrvLayerDamageTally {
 public:
  enum Kind { kNodes, kLines, kPolygons, kPoints, kNormalPoints, kUnions, kTables, kKinds };

  void Note(Kind kind, int count = 1) { counts_[kind] += count; }
  int Count(Kind kind) const { return counts_[kind]; }
  // One text a kind with damaged records ("ポイント 5 個"), in kind order;
  // kTables counts the layer's tables kept with only what could be read.
  std::vector<std::u16string> Texts() const;

  // `state` is the record's own stored state byte, one of `bytes`: a record
  // in use (1) is never all zero, so only a deleted one is looked at whole.
  static bool IsDamagedRecord(uint8_t state, const uint8_t* bytes, size_t size) {
    return state != 0 ? state > 1 : IsAllZero(bytes, size);
  }
  // A point of the block file is deleted only with its stamp set: one
  // without a state and without a stamp is damage too.
  static bool IsDamagedPoint(uint8_t state, int32_t stamp, const uint8_t* bytes, size_t size) {
    return IsDamagedRecord(state, bytes, size) || (state == 0 && stamp == 0);
  }

 private:
  static bool IsAllZero(const uint8_t* bytes, size_t size);

  int counts_[kKinds] = {};
};
