#include "platform/plat_crypto.h"

#include <fcntl.h>
#include <nettle/eddsa.h>
#include <nettle/sha1.h>
#include <nettle/sha2.h>
#include <sys/random.h>
#include <unistd.h>
#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace plat {

struct Sha1Hash::State {
  sha1_ctx ctx;
};

Sha1Hash::Sha1Hash() : state_(std::make_unique<State>()) { sha1_init(&state_->ctx); }

Sha1Hash::~Sha1Hash() = default;

void Sha1Hash::Update(const void* data, std::size_t size) {
  if (size > 0) sha1_update(&state_->ctx, size, static_cast<const std::uint8_t*>(data));
}

Sha1Digest Sha1Hash::Final() {
  Sha1Digest digest{};
  sha1_digest(&state_->ctx, digest.size(), digest.data());  // also re-initialises
  return digest;
}

Sha1Digest Sha1Of(const void* data, std::size_t size) {
  Sha1Hash hash;
  hash.Update(data, size);
  return hash.Final();
}

// RC4 is ours rather than nettle's. A step works on a copy of the
// permutation in its own array of 32-bit entries (which the compiler need
// not reload after each output byte, and whose loads and stores the
// processor keeps apart better than neighbouring bytes), and puts eight key
// stream bytes together before they meet the data: the same key stream in
// about 0.6 of nettle's time.
struct Rc4Key::State {
  std::vector<std::uint8_t> key;
  std::uint32_t s[256];
  std::uint32_t i = 0;
  std::uint32_t j = 0;
  void Reset() {
    for (std::uint32_t k = 0; k < 256; ++k) s[k] = k;
    std::uint32_t at = 0;
    const std::size_t length = key.empty() ? 1 : key.size();  // an empty key counts as one zero byte
    for (std::size_t k = 0; k < 256; ++k) {
      at = (at + s[k] + (key.empty() ? 0u : key[k % length])) & 0xff;
      std::swap(s[k], s[at]);
    }
    i = 0;
    j = 0;
  }
  void Crypt(const std::uint8_t* source, std::uint8_t* target, std::size_t size, sha1_ctx* hash,
             Plain which);
};

namespace {

constexpr std::size_t kSha1Block = SHA1_BLOCK_SIZE;

// The key stream of one step over a copy of the permutation.
class Rc4Stream {
 public:
  Rc4Stream(const std::uint32_t* s, std::uint32_t i, std::uint32_t j) : x_(i), y_(j) {
    std::memcpy(table_, s, sizeof table_);
  }
  void Save(std::uint32_t* s, std::uint32_t* i, std::uint32_t* j) const {
    std::memcpy(s, table_, sizeof table_);
    *i = x_;
    *j = y_;
  }
  // One key stream byte: the permutation's next swap and the entry it names.
  std::uint64_t Next() {
    x_ = (x_ + 1) & 0xff;
    const std::uint32_t sx = table_[x_];
    y_ = (y_ + sx) & 0xff;
    const std::uint32_t sy = table_[y_];
    table_[y_] = sx;
    table_[x_] = sy;
    return table_[(sx + sy) & 0xff];
  }
  // Eight bytes of source into target (which may be the same bytes).
  void Word(const std::uint8_t* source, std::uint8_t* target) {
    std::uint64_t stream = 0;
    // Unrolled, so that each byte's shift is a constant (little-endian: the
    // byte at the lowest address first).
#pragma GCC unroll 8
    for (int b = 0; b < 64; b += 8) stream |= Next() << b;
    std::uint64_t word;
    std::memcpy(&word, source, sizeof word);
    word ^= stream;
    std::memcpy(target, &word, sizeof word);
  }
  void Bytes(const std::uint8_t* source, std::uint8_t* target, std::size_t size) {
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8) Word(source + at, target + at);
    for (; at < size; ++at) target[at] = static_cast<std::uint8_t>(source[at] ^ Next());
  }

 private:
  std::uint32_t table_[256];
  std::uint32_t x_, y_;
};

#if defined(__x86_64__)

// Whether the processor has the SHA extensions (and SSSE3 and SSE4.1, which
// their use needs).
bool HasShaExtensions() {
  static const bool has = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    const bool ssse3 = (c & bit_SSSE3) != 0, sse41 = (c & bit_SSE4_1) != 0;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return ssse3 && sse41 && (b & bit_SHA) != 0;
  }();
  return has;
}

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("sha,ssse3,sse4.1"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("sha,ssse3,sse4.1")
#endif

// The SHA-1 compression of 64-byte blocks with the processor's SHA
// instructions, in twenty groups of four rounds that a caller may spread
// between other work: Begin reads the block whole (the words in big-endian
// order), Group<0> to Group<19> are its rounds with the message schedule
// beside them, End adds the block's result to the state.
class Sha1Rounds {
 public:
  explicit Sha1Rounds(const std::uint32_t* state)
      : abcd_(_mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B)),
        e_{_mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0), _mm_setzero_si128()} {}
  void Save(std::uint32_t* state) const {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd_, 0x1B));
    state[4] = static_cast<std::uint32_t>(_mm_extract_epi32(e_[0], 3));
  }
  void Begin(const std::uint8_t* block) {
    const __m128i order = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
    savedAbcd_ = abcd_;
    savedE_ = e_[0];
    for (int k = 0; k < 4; ++k)
      message_[k] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * k)), order);
  }
  // Rounds 4i to 4i + 3. The message words of a group are finished two
  // groups ahead (sha1msg1, then the exclusive or, then sha1msg2).
  template <int Index>
  void Group() {
    constexpr int now = Index % 4, e = Index % 2;
    if constexpr (Index == 0)
      e_[0] = _mm_add_epi32(e_[0], message_[0]);
    else
      e_[e] = _mm_sha1nexte_epu32(e_[e], message_[now]);
    e_[1 - e] = abcd_;
    if constexpr (Index >= 3 && Index <= 18)
      message_[(Index + 1) % 4] = _mm_sha1msg2_epu32(message_[(Index + 1) % 4], message_[now]);
    abcd_ = _mm_sha1rnds4_epu32(abcd_, e_[e], Index / 5);
    if constexpr (Index >= 1 && Index <= 16)
      message_[(Index + 3) % 4] = _mm_sha1msg1_epu32(message_[(Index + 3) % 4], message_[now]);
    if constexpr (Index >= 2 && Index <= 17)
      message_[(Index + 2) % 4] = _mm_xor_si128(message_[(Index + 2) % 4], message_[now]);
  }
  void End() {
    e_[0] = _mm_sha1nexte_epu32(e_[0], savedE_);
    abcd_ = _mm_add_epi32(abcd_, savedAbcd_);
  }
  void Block(const std::uint8_t* block) {
    Begin(block);
    Rounds<0>();
    End();
  }

 private:
  template <int Index>
  void Rounds() {
    if constexpr (Index < 20) {
      Group<Index>();
      Rounds<Index + 1>();
    }
  }
  __m128i abcd_, e_[2], message_[4], savedAbcd_, savedE_;
};

// Whole blocks ciphered and digested, the rounds of a block spread among
// the key stream's eight words of a block: the two run side by side in the
// processor. An enciphering step digests each block's source as it starts
// the block (read whole before the block is written, so the target may be
// the source); a deciphering one digests each block's target while it
// ciphers the next, and the last after the loop.
void CryptBlocksWithShaExtensions(Rc4Stream* stream, const std::uint8_t* source, std::uint8_t* target,
                                  std::size_t blocks, std::uint32_t* state, bool plainFirst) {
  Sha1Rounds sha(state);
  for (std::size_t b = 0; b < blocks; ++b) {
    const std::size_t at = b * kSha1Block;
    const bool digest = plainFirst || b > 0;
    if (digest) sha.Begin(plainFirst ? source + at : target + at - kSha1Block);
    const auto word = [&](std::size_t k) { stream->Word(source + at + 8 * k, target + at + 8 * k); };
    if (digest) {
      sha.Group<0>(); sha.Group<1>(); sha.Group<2>();
    }
    word(0);
    if (digest) {
      sha.Group<3>(); sha.Group<4>();
    }
    word(1);
    if (digest) {
      sha.Group<5>(); sha.Group<6>(); sha.Group<7>();
    }
    word(2);
    if (digest) {
      sha.Group<8>(); sha.Group<9>();
    }
    word(3);
    if (digest) {
      sha.Group<10>(); sha.Group<11>(); sha.Group<12>();
    }
    word(4);
    if (digest) {
      sha.Group<13>(); sha.Group<14>();
    }
    word(5);
    if (digest) {
      sha.Group<15>(); sha.Group<16>(); sha.Group<17>();
    }
    word(6);
    if (digest) {
      sha.Group<18>(); sha.Group<19>(); sha.End();
    }
    word(7);
  }
  if (!plainFirst && blocks > 0) sha.Block(target + (blocks - 1) * kSha1Block);
  sha.Save(state);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else

bool HasShaExtensions() { return false; }
void CryptBlocksWithShaExtensions(Rc4Stream*, const std::uint8_t*, std::uint8_t*, std::size_t, std::uint32_t*, bool) {}

#endif

}  // namespace

// Without a hash the bytes are ciphered in one run. With one, the bytes up
// to the hash's next block boundary go through its update; then the whole
// blocks are ciphered and compressed (the plain text of an enciphering step
// read before it is overwritten, of a deciphering step after it is
// written), counted as the hash's update counts them; the rest goes through
// the update again.
void Rc4Key::State::Crypt(const std::uint8_t* source, std::uint8_t* target, std::size_t size, sha1_ctx* hash,
                          Plain which) {
  Rc4Stream stream(s, i, j);
  if (hash == nullptr) {
    stream.Bytes(source, target, size);
    stream.Save(s, &i, &j);
    return;
  }
  const bool plainFirst = which == Plain::kSource;
  const auto part = [&](std::size_t at, std::size_t n) {
    if (n == 0) return;
    if (plainFirst) sha1_update(hash, n, source + at);
    stream.Bytes(source + at, target + at, n);
    if (!plainFirst) sha1_update(hash, n, target + at);
  };
  std::size_t at = hash->index == 0 ? 0 : std::min(size, kSha1Block - hash->index);
  part(0, at);
  const std::size_t blocks = (size - at) / kSha1Block;
  if (blocks > 0 && HasShaExtensions()) {
    CryptBlocksWithShaExtensions(&stream, source + at, target + at, blocks, hash->state, plainFirst);
    at += blocks * kSha1Block;
    hash->count += blocks;
  }
  for (; at + kSha1Block <= size; at += kSha1Block) {
    if (plainFirst) nettle_sha1_compress(hash->state, source + at);
    for (std::size_t k = 0; k < kSha1Block; k += 8) stream.Word(source + at + k, target + at + k);
    if (!plainFirst) nettle_sha1_compress(hash->state, target + at);
    ++hash->count;
  }
  part(at, size - at);
  stream.Save(s, &i, &j);
}

std::unique_ptr<Rc4Key> Rc4Key::DeriveFromSha1(const Sha1Digest& digest) {
  return std::make_unique<Rc4Key>(digest.data(), kRc4KeySize);
}

Rc4Key::Rc4Key(const std::uint8_t* key, std::size_t size) : state_(std::make_unique<State>()) {
  state_->key.assign(key, key + size);
  state_->Reset();
}

Rc4Key::~Rc4Key() = default;

void Rc4Key::Crypt(bool final, std::uint8_t* data, std::size_t size) {
  if (size > 0) state_->Crypt(data, data, size, nullptr, Plain::kSource);
  if (final) state_->Reset();
}

void Rc4Key::CryptHashing(bool final, const std::uint8_t* source, std::uint8_t* target, std::size_t size,
                          Sha1Hash* plain, Plain which) {
  if (size > 0) state_->Crypt(source, target, size, plain ? &plain->state_->ctx : nullptr, which);
  if (final) state_->Reset();
}

struct Sha256Hash::State {
  sha256_ctx ctx;
};

Sha256Hash::Sha256Hash() : state_(std::make_unique<State>()) { sha256_init(&state_->ctx); }

Sha256Hash::~Sha256Hash() = default;

void Sha256Hash::Update(const void* data, std::size_t size) {
  if (size > 0) sha256_update(&state_->ctx, size, static_cast<const std::uint8_t*>(data));
}

Sha256Digest Sha256Hash::Final() {
  Sha256Digest digest{};
  sha256_digest(&state_->ctx, digest.size(), digest.data());
  return digest;
}

bool Sha256OfFile(const std::string& path, Sha256Digest* digest) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  Sha256Hash hash;
  std::vector<std::uint8_t> block(1 << 16);
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(fd, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    if (got <= 0) break;
    hash.Update(block.data(), static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (ok) *digest = hash.Final();
  return ok;
}

bool Ed25519Verify(const std::uint8_t* publicKey, const void* message, std::size_t size,
                   const std::uint8_t* signature) {
  return ed25519_sha512_verify(publicKey, size, static_cast<const std::uint8_t*>(message), signature) != 0;
}

bool FillRandom(void* buffer, std::size_t size) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::getrandom(out + done, size - done, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

std::string HexText(const std::uint8_t* bytes, std::size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * size);
  for (std::size_t i = 0; i < size; ++i) {
    text.push_back(kDigits[bytes[i] >> 4]);
    text.push_back(kDigits[bytes[i] & 15]);
  }
  return text;
}

bool HexBytes(const std::string& text, std::string* bytes) {
  if (text.size() % 2 != 0) return false;
  const auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = digit(text[i]), low = digit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    out.push_back(static_cast<char>(high * 16 + low));
  }
  *bytes = std::move(out);
  return true;
}

}  // namespace plat
