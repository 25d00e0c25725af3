#include "platform/plat_crypto.h"

#include <nettle/arcfour.h>
#include <nettle/sha1.h>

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

struct Rc4Key::State {
  std::vector<std::uint8_t> key;
  arcfour_ctx ctx;
  void Reset() { arcfour_set_key(&ctx, key.size(), key.data()); }
};

std::unique_ptr<Rc4Key> Rc4Key::DeriveFromSha1(const Sha1Digest& digest) {
  return std::make_unique<Rc4Key>(digest.data(), kRc4KeySize);
}

Rc4Key::Rc4Key(const std::uint8_t* key, std::size_t size) : state_(std::make_unique<State>()) {
  state_->key.assign(key, key + size);
  state_->Reset();
}

Rc4Key::~Rc4Key() = default;

void Rc4Key::Crypt(bool final, std::uint8_t* data, std::size_t size) {
  if (size > 0) arcfour_crypt(&state_->ctx, size, data, data);
  if (final) state_->Reset();
}

}  // namespace plat
