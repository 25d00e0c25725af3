// The reversible hexadecimal scrambling applied to some form values sent to
// the file service: three letters-and-digits per input byte and a checksum.
#pragma once
#include <cstdint>

// K0, K1 and K2 of the scrambling; ((c + K0) ^ 0x0FFF) + K1 must stay below
// 0x1000 for every byte value c (K0 + 255 < 0x1000 and K1 <= K0 ensure it).
struct QyHexScrambleKey {
  std::uint16_t k0 = 0;
  std::uint16_t k1 = 0;
  std::uint16_t k2 = 0;
};

bool QyHexScrambleKeyIsValid(const QyHexScrambleKey& key);

// Scrambles the zero-terminated byte text into out, which must hold
// 3 x n + 4 characters and a terminator for n input bytes (inputs of at most
// 10,922 bytes); returns the 16-bit checksum also written as the last four
// characters.
std::uint16_t QyHexScrambleText(char* out, const char* in, const QyHexScrambleKey& key);
