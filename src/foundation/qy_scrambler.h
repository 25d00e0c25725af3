// The program's own keyed byte scrambler: three byte wheels of 23, 24 and 25
// bytes derived from a key; every byte is XORed with the XOR of the bytes under
// the three wheel positions, which then advance. Scrambling and unscrambling
// are the same operation, and the key stream repeats every 13,800 bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class QyScrambler {
 public:
  // Sets the wheels up from the key; with no key bytes they stay empty and
  // Apply leaves the bytes as they are. direction: 0 scramble, 1 unscramble
  // (recorded only; both directions give the same result).
  QyScrambler(const void* key, std::size_t keySize, int direction);

  // Scrambles or unscrambles count bytes in place, continuing from the
  // wheels' current positions.
  void Apply(void* bytes, std::size_t count);

  int direction = 0;

 private:
  struct Wheel {
    std::vector<std::uint8_t> bytes;
    std::size_t position = 0;
  };
  static constexpr int kWheelCount = 3;
  Wheel wheels_[kWheelCount];
};

// A fresh scrambler for the key, applied once: flag 1 scramble, 0 unscramble.
void QyScrambleBuffer(void* bytes, std::size_t count, const void* key, std::size_t keySize,
                      int flag);
void QyScrambleBytes(void* bytes, std::size_t count, const void* key, std::size_t keySize);
void QyUnscrambleBytes(void* bytes, std::size_t count, const void* key, std::size_t keySize);
