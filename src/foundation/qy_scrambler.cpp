#include "foundation/qy_scrambler.h"

QyScrambler::QyScrambler(const void* key, std::size_t keySize, int dir) : direction(dir) {
  if (key == nullptr || keySize == 0) return;
  const auto* k = static_cast<const std::uint8_t*>(key);
  // 72 derived bytes dealt out as 23, 24 and 25 bytes: a base of
  // (72 - (1 + 2)) / 3 bytes, each further wheel one byte longer.
  constexpr int kDerived = 72;
  std::uint8_t derived[kDerived];
  std::uint8_t s = 0;
  for (int i = 0; i < kDerived; ++i) {
    const unsigned ki = k[i % keySize];
    s = static_cast<std::uint8_t>(s + (ki + i) * 17);
    derived[i] = static_cast<std::uint8_t>(ki * s + k[(i + 1) % keySize]);
  }
  const std::size_t base = (kDerived - (1 + 2)) / kWheelCount;
  std::size_t at = 0;
  for (int w = 0; w < kWheelCount; ++w) {
    const std::size_t length = base + w;
    wheels_[w].bytes.assign(derived + at, derived + at + length);
    wheels_[w].position = 0;
    at += length;
  }
}

void QyScrambler::Apply(void* bytes, std::size_t count) {
  if (wheels_[0].bytes.empty()) return;
  auto* p = static_cast<std::uint8_t*>(bytes);
  Wheel& w0 = wheels_[0];
  Wheel& w1 = wheels_[1];
  Wheel& w2 = wheels_[2];
  const std::size_t n0 = w0.bytes.size(), n1 = w1.bytes.size(), n2 = w2.bytes.size();
  std::size_t p0 = w0.position, p1 = w1.position, p2 = w2.position;
  for (std::size_t i = 0; i < count; ++i) {
    p[i] ^= static_cast<std::uint8_t>(w0.bytes[p0] ^ w1.bytes[p1] ^ w2.bytes[p2]);
    if (++p0 == n0) p0 = 0;
    if (++p1 == n1) p1 = 0;
    if (++p2 == n2) p2 = 0;
  }
  w0.position = p0;
  w1.position = p1;
  w2.position = p2;
}

void QyScrambleBuffer(void* bytes, std::size_t count, const void* key, std::size_t keySize,
                      int flag) {
  QyScrambler scrambler(key, keySize, flag == 1 ? 0 : 1);
  scrambler.Apply(bytes, count);
}

void QyScrambleBytes(void* bytes, std::size_t count, const void* key, std::size_t keySize) {
  QyScrambleBuffer(bytes, count, key, keySize, 1);
}

void QyUnscrambleBytes(void* bytes, std::size_t count, const void* key, std::size_t keySize) {
  QyScrambleBuffer(bytes, count, key, keySize, 0);
}
