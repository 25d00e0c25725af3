// SHA-256 as the published standard gives it (initial values, round
// constants, padding with the bit length as a big-endian 64-bit number), for
// the check values stamped on photos.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class Sha256 {
 public:
  Sha256();
  void Update(const uint8_t* data, size_t size);
  // The digest, its bytes big-endian word by word; the object is spent.
  std::array<uint8_t, 32> Finish();

 private:
  void Block(const uint8_t* block);
  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> pending_{};
  size_t pendingSize_ = 0;
  uint64_t totalBytes_ = 0;
};

// Whether the processor's SHA instructions are used where it has them (on
// by default; off, every block goes through the portable rounds). Answers
// the previous choice.
bool Sha256UseShaInstructions(bool on);

// The digest of the bytes as 64 lowercase hexadecimal characters, the high
// nibble of each byte first.
std::string Sha256Hex(const uint8_t* data, size_t size);
