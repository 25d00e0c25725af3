// Hashing and the RC4 stream cipher for the data cipher of the foundation,
// shaped like the few cryptographic-provider calls it makes: an incremental
// SHA-1 hash, and an RC4 session key derived from a SHA-1 hash the way the
// Windows enhanced provider derives a 128-bit RC4 key (the first 16 bytes of
// the digest, no salt), so that data ciphered on Windows deciphers here.
// Beside them: SHA-256, Ed25519 signature checks and the system's random
// source, for the checks of staged updates and the login tokens of local
// servers.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace plat {

inline constexpr std::size_t kSha1DigestSize = 20;
inline constexpr std::size_t kRc4KeySize = 16;

using Sha1Digest = std::array<std::uint8_t, kSha1DigestSize>;

// Incremental SHA-1.
class Sha1Hash {
 public:
  Sha1Hash();
  ~Sha1Hash();
  Sha1Hash(const Sha1Hash&) = delete;
  Sha1Hash& operator=(const Sha1Hash&) = delete;

  void Update(const void* data, std::size_t size);
  // The digest of everything added since construction or the last Final;
  // the hash then starts afresh.
  Sha1Digest Final();

 private:
  friend class Rc4Key;  // digests the plain text of a step as it ciphers it
  struct State;
  std::unique_ptr<State> state_;
};

Sha1Digest Sha1Of(const void* data, std::size_t size);

// An RC4 key with the stream rule of the provider's stream ciphers: steps
// continue one key stream until a final step, after which the next step
// starts the key stream again from the beginning.
class Rc4Key {
 public:
  // The 128-bit key the enhanced provider derives from a SHA-1 hash.
  static std::unique_ptr<Rc4Key> DeriveFromSha1(const Sha1Digest& digest);

  Rc4Key(const std::uint8_t* key, std::size_t size);
  ~Rc4Key();
  Rc4Key(const Rc4Key&) = delete;
  Rc4Key& operator=(const Rc4Key&) = delete;

  // Enciphers or deciphers (the same operation) size bytes in place.
  void Crypt(bool final, std::uint8_t* data, std::size_t size);

  // Which bytes of a step are its plain text: the source's when it
  // enciphers, the target's when it deciphers.
  enum class Plain { kSource, kTarget };
  // The same from source into target (the same bytes, or bytes that do not
  // overlap them), adding the step's plain text to the hash in the same pass
  // over the bytes: the hash's blocks are computed between the key stream's,
  // where the processor overlaps the two.
  void CryptHashing(bool final, const std::uint8_t* source, std::uint8_t* target, std::size_t size,
                    Sha1Hash* plain, Plain which);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

inline constexpr std::size_t kSha256DigestSize = 32;
inline constexpr std::size_t kEd25519KeySize = 32;
inline constexpr std::size_t kEd25519SignatureSize = 64;

using Sha256Digest = std::array<std::uint8_t, kSha256DigestSize>;

// Incremental SHA-256.
class Sha256Hash {
 public:
  Sha256Hash();
  ~Sha256Hash();
  Sha256Hash(const Sha256Hash&) = delete;
  Sha256Hash& operator=(const Sha256Hash&) = delete;

  void Update(const void* data, std::size_t size);
  Sha256Digest Final();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The SHA-256 of a whole file read through its path, without following a
// link; false when it cannot be read.
bool Sha256OfFile(const std::string& path, Sha256Digest* digest);

// True when signature (64 bytes) is the Ed25519 signature of the message
// under the public key (32 bytes).
bool Ed25519Verify(const std::uint8_t* publicKey, const void* message, std::size_t size,
                   const std::uint8_t* signature);

// Fills the buffer from the system's random source; false when it gives
// fewer bytes.
bool FillRandom(void* buffer, std::size_t size);

// Lower-case hexadecimal text of bytes, and bytes of such a text (either
// case; false for an odd length or another character).
std::string HexText(const std::uint8_t* bytes, std::size_t size);
bool HexBytes(const std::string& text, std::string* bytes);

}  // namespace plat
