#include "platform/plat_crypto.h"

#include <gtest/gtest.h>
#include <nettle/arcfour.h>
#include <nettle/sha1.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> FromHex(const std::string& hex) {
  std::vector<std::uint8_t> out;
  int nibbles = 0;
  unsigned value = 0;
  for (char c : hex) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else continue;
    value = value * 16 + v;
    if (++nibbles == 2) {
      out.push_back(static_cast<std::uint8_t>(value));
      nibbles = 0;
      value = 0;
    }
  }
  return out;
}

std::string ToHex(const plat::Sha1Digest& d) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (auto b : d) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

TEST(PlatSha1, PublishedVectors) {
  struct Case { std::string message; std::string digest; };
  const Case cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToHex(plat::Sha1Of(c.message.data(), c.message.size())), c.digest) << c.message;
  }
}

TEST(PlatSha1, IncrementalMillionAInUnevenPiecesAndRestartAfterFinal) {
  const std::string piece(997, 'a');
  plat::Sha1Hash hash;
  std::size_t left = 1000000;
  while (left > 0) {
    const std::size_t n = std::min(left, piece.size());
    hash.Update(piece.data(), n);
    left -= n;
  }
  EXPECT_EQ(ToHex(hash.Final()), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
  hash.Update("abc", 3);  // Final started the hash afresh
  EXPECT_EQ(ToHex(hash.Final()), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

// Key stream bytes at selected offsets, from the published RC4 test vectors.
struct Rc4Vector {
  std::string key;
  std::vector<std::pair<std::size_t, std::string>> stream;
};

const Rc4Vector kRc4Vectors[] = {
    {"0102030405",
     {{0x0000, "b2396305f03dc027ccc3524a0a1118a8"},
      {0x0010, "6982944f18fc82d589c403a47a0d0919"},
      {0x00f0, "28cb1132c96ce286421dcaadb8b69eae"},
      {0x03f0, "45129048e6a0ed0b56b490338f078da5"},
      {0x0ff0, "068326a2118416d21f9d04b2cd1ca050"},
      {0x1000, "ff25b58995996707e51fbdf08b34d875"}}},
    {"0102030405060708090a0b0c0d0e0f10",
     {{0x0000, "9ac7cc9a609d1ef7b2932899cde41b97"},
      {0x0010, "5248c4959014126a6e8a84f11d1a9e1c"},
      {0x00f0, "065902e4b620f6cc36c8589f66432f2b"},
      {0x0400, "bdf0324e6083dcc6d3cedd3ca8c53c16"},
      {0x0ff0, "ff38265c1642c1abe8d3c2fe5e572bf8"},
      {0x1000, "a36a4c301ae8ac13610ccbc12256cacc"}}},
};

TEST(PlatRc4, PublishedKeyStreamsInOneStepAndInPieces) {
  for (const auto& v : kRc4Vectors) {
    const auto key = FromHex(v.key);
    std::vector<std::uint8_t> whole(0x1010, 0);
    plat::Rc4Key(key.data(), key.size()).Crypt(true, whole.data(), whole.size());

    std::vector<std::uint8_t> pieces(0x1010, 0);
    plat::Rc4Key chunked(key.data(), key.size());
    std::size_t at = 0;
    for (std::size_t n : {1u, 15u, 1000u, 3000u}) {
      chunked.Crypt(false, pieces.data() + at, n);
      at += n;
    }
    chunked.Crypt(true, pieces.data() + at, pieces.size() - at);
    EXPECT_EQ(pieces, whole) << v.key;

    for (const auto& [offset, hex] : v.stream) {
      const std::vector<std::uint8_t> got(whole.begin() + offset, whole.begin() + offset + 16);
      EXPECT_EQ(got, FromHex(hex)) << v.key << " at " << offset;
    }
  }
}

// Random keys of every length from 1 to 256 bytes over data in uneven steps
// (tails of 0 to 7 bytes after whole eight-byte groups), against nettle's
// ARCFOUR of the same key over the same data in one call. Seed 110; 256
// keys, 4 KB each.
TEST(PlatRc4, KeyStreamsMatchNettleForEveryKeyLengthAndStepSize) {
  std::mt19937 rng(110);
  for (std::size_t length = 1; length <= ARCFOUR_MAX_KEY_SIZE; ++length) {
    std::vector<std::uint8_t> key(length), data(4096);
    for (auto& b : key) b = static_cast<std::uint8_t>(rng());
    for (auto& b : data) b = static_cast<std::uint8_t>(rng());
    std::vector<std::uint8_t> expected(data.size());
    arcfour_ctx reference;
    arcfour_set_key(&reference, length, key.data());
    arcfour_crypt(&reference, data.size(), expected.data(), data.data());

    plat::Rc4Key rc4(key.data(), key.size());
    std::size_t at = 0;
    while (at < data.size()) {
      const std::size_t n = std::min<std::size_t>(data.size() - at, rng() % 70);
      rc4.Crypt(false, data.data() + at, n);
      at += n;
    }
    ASSERT_EQ(data, expected) << "key of " << length << " bytes";
  }
}

// Steps that cipher and digest in one pass, against nettle's ARCFOUR and
// SHA-1 of the same bytes: steps of uneven sizes (whole 64-byte blocks and
// pieces of one, so that steps start inside the hash's block), enciphering
// and deciphering, into the same bytes and into other bytes. Seed 124.
TEST(PlatRc4, StepsThatDigestGiveNettlesStreamAndDigest) {
  std::mt19937 rng(124);
  const std::size_t sizes[] = {0, 1, 7, 63, 64, 65, 130, 1000, 4096};
  for (const bool decipher : {false, true})
    for (const bool inPlace : {false, true}) {
      std::vector<std::uint8_t> key(16), data(20000);
      for (auto& b : key) b = static_cast<std::uint8_t>(rng());
      for (auto& b : data) b = static_cast<std::uint8_t>(rng());
      std::vector<std::uint8_t> expected(data.size());
      arcfour_ctx reference;
      arcfour_set_key(&reference, key.size(), key.data());
      arcfour_crypt(&reference, data.size(), expected.data(), data.data());
      // The plain text is the data when enciphering, the key stream's output
      // when deciphering.
      const auto& plainText = decipher ? expected : data;
      sha1_ctx referenceHash;
      sha1_init(&referenceHash);
      sha1_update(&referenceHash, plainText.size(), plainText.data());
      plat::Sha1Digest expectedDigest{};
      sha1_digest(&referenceHash, expectedDigest.size(), expectedDigest.data());

      plat::Rc4Key rc4(key.data(), key.size());
      plat::Sha1Hash hash;
      std::vector<std::uint8_t> out = inPlace ? data : std::vector<std::uint8_t>(data.size());
      const std::uint8_t* from = inPlace ? out.data() : data.data();
      std::size_t at = 0;
      while (at < data.size()) {
        const std::size_t n = std::min(data.size() - at, sizes[rng() % std::size(sizes)]);
        rc4.CryptHashing(false, from + at, out.data() + at, n, &hash,
                         decipher ? plat::Rc4Key::Plain::kTarget : plat::Rc4Key::Plain::kSource);
        at += n;
      }
      EXPECT_EQ(out, expected) << decipher << inPlace;
      EXPECT_EQ(ToHex(hash.Final()), ToHex(expectedDigest)) << decipher << inPlace;
    }
}

TEST(PlatRc4, FinalStepRestartsTheKeyStream) {
  const auto key = FromHex(kRc4Vectors[1].key);
  plat::Rc4Key rc4(key.data(), key.size());
  std::vector<std::uint8_t> first(16, 0), second(16, 0);
  rc4.Crypt(true, first.data(), first.size());
  rc4.Crypt(true, second.data(), second.size());
  EXPECT_EQ(first, FromHex(kRc4Vectors[1].stream[0].second));
  EXPECT_EQ(second, first);
}

TEST(PlatRc4, DerivedKeyIsTheFirst16BytesOfTheDigest) {
  const auto digest = plat::Sha1Of("abc", 3);
  std::vector<std::uint8_t> derived(64, 0x5A), plain(64, 0x5A);
  plat::Rc4Key::DeriveFromSha1(digest)->Crypt(true, derived.data(), derived.size());
  plat::Rc4Key(digest.data(), 16).Crypt(true, plain.data(), plain.size());
  EXPECT_EQ(derived, plain);
  std::vector<std::uint8_t> full(64, 0x5A);
  plat::Rc4Key(digest.data(), 20).Crypt(true, full.data(), full.size());
  EXPECT_NE(derived, full);
}

}  // namespace

// FIPS 180-2 vectors, and a file's sum against sha256sum's.
TEST(PlatSha256, PublishedVectorsAndAFileAsSha256sumSeesIt) {
  plat::Sha256Hash hash;
  hash.Update("abc", 3);
  const plat::Sha256Digest abc = hash.Final();
  EXPECT_EQ(plat::HexText(abc.data(), abc.size()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  const std::string two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  hash.Update(two.data(), 10);
  hash.Update(two.data() + 10, two.size() - 10);
  const plat::Sha256Digest joined = hash.Final();
  EXPECT_EQ(plat::HexText(joined.data(), joined.size()),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  plat::Sha256Digest file{};
  ASSERT_TRUE(plat::Sha256OfFile("/bin/true", &file));
  FILE* pipe = popen("sha256sum /bin/true", "r");
  ASSERT_NE(pipe, nullptr);
  char line[128] = {};
  ASSERT_NE(fgets(line, sizeof line, pipe), nullptr);
  pclose(pipe);
  EXPECT_EQ(plat::HexText(file.data(), file.size()), std::string(line, 64));
  EXPECT_FALSE(plat::Sha256OfFile("/nonexistent/file", &file));
}

// RFC 8032, section 7.1, test 2: one message byte 0x72.
TEST(PlatEd25519, PublishedVectorHoldsAndEveryChangeBreaksIt) {
  const auto key = FromHex("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c");
  auto signature = FromHex(
      "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da"
      "085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00");
  std::uint8_t message = 0x72;
  EXPECT_TRUE(plat::Ed25519Verify(key.data(), &message, 1, signature.data()));
  message = 0x73;
  EXPECT_FALSE(plat::Ed25519Verify(key.data(), &message, 1, signature.data()));
  message = 0x72;
  signature[10] ^= 1;
  EXPECT_FALSE(plat::Ed25519Verify(key.data(), &message, 1, signature.data()));
}

TEST(PlatRandom, FillsAndHexRoundTrips) {
  std::uint8_t a[32] = {}, b[32] = {};
  ASSERT_TRUE(plat::FillRandom(a, sizeof a));
  ASSERT_TRUE(plat::FillRandom(b, sizeof b));
  EXPECT_NE(std::string(reinterpret_cast<char*>(a), 32), std::string(reinterpret_cast<char*>(b), 32));
  const std::string text = plat::HexText(a, sizeof a);
  std::string back;
  ASSERT_TRUE(plat::HexBytes(text, &back));
  EXPECT_EQ(back, std::string(reinterpret_cast<char*>(a), 32));
  EXPECT_TRUE(plat::HexBytes("00FFaa", &back));
  EXPECT_EQ(back, std::string("\x00\xff\xaa", 3));
  EXPECT_FALSE(plat::HexBytes("abc", &back));
  EXPECT_FALSE(plat::HexBytes("zz", &back));
}
