#include "foundation/qy_crypt.h"

#include <gtest/gtest.h>
#include <nettle/arcfour.h>
#include <nettle/sha1.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/qy_progress.h"
#include "foundation/qy_scrambler.h"

namespace {

std::vector<std::uint8_t> Utf16LeBytes(const std::u16string& text) {
  std::vector<std::uint8_t> bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return bytes;
}

std::vector<std::uint8_t> RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> v(n);
  for (auto& b : v) b = static_cast<std::uint8_t>(rng());
  return v;
}

// RC4 straight from nettle, keyed with the first 16 bytes of SHA-1 of the
// key text's UTF-16LE bytes.
std::vector<std::uint8_t> ReferenceRc4(const std::u16string& keyText,
                                       std::vector<std::uint8_t> data) {
  const auto keyBytes = Utf16LeBytes(keyText);
  sha1_ctx sha;
  sha1_init(&sha);
  sha1_update(&sha, keyBytes.size(), keyBytes.data());
  std::uint8_t digest[SHA1_DIGEST_SIZE];
  sha1_digest(&sha, sizeof digest, digest);
  arcfour_ctx rc4;
  arcfour_set_key(&rc4, 16, digest);
  arcfour_crypt(&rc4, data.size(), data.data(), data.data());
  return data;
}

std::vector<std::uint8_t> Sha1(const std::vector<std::uint8_t>& data) {
  sha1_ctx sha;
  sha1_init(&sha);
  sha1_update(&sha, data.size(), data.data());
  std::vector<std::uint8_t> digest(SHA1_DIGEST_SIZE);
  sha1_digest(&sha, digest.size(), digest.data());
  return digest;
}

std::vector<std::uint8_t> DigestOf(const QyCrypt& crypt) {
  return std::vector<std::uint8_t>(crypt.digest, crypt.digest + sizeof crypt.digest);
}

const std::u16string kKeyText = u"測量データ-key-2026";

TEST(QyCrypt, Rc4BufferMatchesPlainRc4AcrossChunksAndRoundTrips) {
  // Sizes around the 64 KB chunk: one key stream across all chunks.
  for (std::size_t size : {1u, 65535u, 65536u, 65537u, 200000u, 1u << 21}) {
    const auto plain = RandomBytes(size, static_cast<unsigned>(size));
    const auto key = Utf16LeBytes(kKeyText);
    QyCrypt crypt(key.data(), static_cast<int>(key.size()));
    std::vector<std::uint8_t> enciphered(size);
    ASSERT_EQ(crypt.EncryptBuffer(plain.data(), static_cast<int>(size), enciphered.data(),
                                  static_cast<int>(size), nullptr),
              static_cast<int>(size));
    EXPECT_EQ(enciphered, ReferenceRc4(kKeyText, plain)) << size;
    EXPECT_EQ(DigestOf(crypt), Sha1(plain)) << size;

    // The next operation starts the key stream afresh.
    std::vector<std::uint8_t> back(size);
    ASSERT_EQ(crypt.DecryptBuffer(enciphered.data(), static_cast<int>(size), back.data(),
                                  static_cast<int>(size), nullptr),
              static_cast<int>(size));
    EXPECT_EQ(back, plain) << size;
    EXPECT_EQ(DigestOf(crypt), Sha1(plain)) << size;
  }
}

TEST(QyCrypt, BufferCipheredOntoItselfKeepsThePlainDigest) {
  const std::size_t size = 3u << 20;
  const auto plain = RandomBytes(size, 21);
  auto data = plain;
  const auto key = Utf16LeBytes(kKeyText);
  QyCrypt crypt(key.data(), static_cast<int>(key.size()));
  ASSERT_EQ(crypt.EncryptBuffer(data.data(), static_cast<int>(size), data.data(),
                                static_cast<int>(size), nullptr),
            static_cast<int>(size));
  EXPECT_EQ(data, ReferenceRc4(kKeyText, plain));
  EXPECT_EQ(DigestOf(crypt), Sha1(plain));
}

TEST(QyCrypt, InPlaceStepsAreSingleMessages) {
  const auto key = Utf16LeBytes(kKeyText);
  QyCrypt crypt(key.data(), static_cast<int>(key.size()));
  auto data = RandomBytes(1000, 7);
  const auto plain = data;
  ASSERT_EQ(crypt.EncryptInPlace(data.data(), 1000, 1000), 1000);
  EXPECT_EQ(data, ReferenceRc4(kKeyText, plain));
  auto again = plain;
  ASSERT_EQ(crypt.EncryptInPlace(again.data(), 1000, 1000), 1000);
  EXPECT_EQ(again, data);  // same key stream again
  ASSERT_EQ(crypt.DecryptInPlace(data.data(), 1000), 1000);
  EXPECT_EQ(data, plain);
}

TEST(QyCrypt, SizeQueryChangesNothing) {
  const auto key = Utf16LeBytes(kKeyText);
  QyCrypt crypt(key.data(), static_cast<int>(key.size()));
  auto data = RandomBytes(300, 3);
  const auto plain = data;
  EXPECT_EQ(crypt.EncryptBuffer(data.data(), 300, nullptr, 0, nullptr), 300);
  EXPECT_EQ(crypt.EncryptBuffer(data.data(), 300, data.data(), 0, nullptr), 300);
  EXPECT_EQ(data, plain);
  EXPECT_EQ(DigestOf(crypt), std::vector<std::uint8_t>(20, 0));
  std::vector<std::uint8_t> out(300);
  crypt.EncryptBuffer(data.data(), 300, out.data(), 300, nullptr);
  EXPECT_EQ(out, ReferenceRc4(kKeyText, plain));  // key stream still at its start
  EXPECT_EQ(crypt.DecryptBuffer(out.data(), 300, nullptr, 300, nullptr), 0);
}

TEST(QyCrypt, ShortTargetTruncatesButDigestsEverything) {
  const auto key = Utf16LeBytes(kKeyText);
  QyCrypt crypt(key.data(), static_cast<int>(key.size()));
  const auto plain = RandomBytes(100000, 5);
  std::vector<std::uint8_t> out(70000, 0xEE);
  EXPECT_EQ(crypt.EncryptBuffer(plain.data(), 100000, out.data(), 70000, nullptr), 70000);
  const auto full = ReferenceRc4(kKeyText, plain);
  EXPECT_EQ(out, std::vector<std::uint8_t>(full.begin(), full.begin() + 70000));
  EXPECT_EQ(DigestOf(crypt), Sha1(plain));
}

TEST(QyCrypt, NoCipherCopiesAndStillDigests) {
  QyCrypt crypt;
  const auto plain = RandomBytes(70000, 9);
  std::vector<std::uint8_t> out(70000);
  EXPECT_EQ(crypt.EncryptBuffer(plain.data(), 70000, out.data(), 70000, nullptr), 70000);
  EXPECT_EQ(out, plain);
  EXPECT_EQ(DigestOf(crypt), Sha1(plain));
  std::vector<std::uint8_t> back(70000);
  EXPECT_EQ(crypt.DecryptBuffer(out.data(), 70000, back.data(), 70000, nullptr), 70000);
  EXPECT_EQ(back, plain);
  EXPECT_EQ(DigestOf(crypt), Sha1(plain));
}

TEST(QyCrypt, ScramblerContinuesAcrossOperationsAndDigestsDeciphering) {
  const std::string key = "scramble-key";
  const auto plain = RandomBytes(5000, 11);
  QyCrypt crypt;
  crypt.SetScramblerKey(key.data(), static_cast<int>(key.size()));
  std::vector<std::uint8_t> first(5000), second(5000);
  crypt.EncryptBuffer(plain.data(), 5000, first.data(), 5000, nullptr);
  crypt.EncryptBuffer(plain.data(), 5000, second.data(), 5000, nullptr);
  auto expected = plain;
  QyScrambleBytes(expected.data(), expected.size(), key.data(), key.size());
  EXPECT_EQ(first, expected);
  EXPECT_NE(second, first);  // wheels carried on

  QyCrypt reader;
  reader.SetScramblerKey(key.data(), static_cast<int>(key.size()));
  std::vector<std::uint8_t> back(5000);
  reader.DecryptBuffer(first.data(), 5000, back.data(), 5000, nullptr);
  EXPECT_EQ(back, plain);
  EXPECT_EQ(DigestOf(reader), Sha1(plain));
}

TEST(QyCrypt, KeyWinsOverScrambler) {
  const auto key = Utf16LeBytes(kKeyText);
  QyCrypt crypt(key.data(), static_cast<int>(key.size()));
  crypt.SetScramblerKey("abc", 3);
  auto data = RandomBytes(64, 1);
  const auto plain = data;
  crypt.EncryptInPlace(data.data(), 64, 64);
  EXPECT_EQ(data, ReferenceRc4(kKeyText, plain));
}

TEST(QyCrypt, FailedDerivationRefusesToCipher) {
  QyCrypt crypt(nullptr, 8);
  EXPECT_FALSE(crypt.GetErrorText().empty());
  auto data = RandomBytes(64, 2);
  const auto plain = data;
  EXPECT_EQ(crypt.EncryptInPlace(data.data(), 64, 64), 0);
  std::vector<std::uint8_t> out(64);
  EXPECT_EQ(crypt.EncryptBuffer(data.data(), 64, out.data(), 64, nullptr), 0);
  EXPECT_EQ(data, plain);
  std::u16string text;
  EXPECT_EQ(crypt.EncryptToBase64(data.data(), 64, &text), 0);
  EXPECT_TRUE(text.empty());
  const auto key = Utf16LeBytes(kKeyText);
  EXPECT_EQ(crypt.DeriveKey(key.data(), static_cast<int>(key.size())), 1);
  EXPECT_TRUE(crypt.GetErrorText().empty());
  EXPECT_EQ(crypt.EncryptInPlace(data.data(), 64, 64), 64);
}

TEST(QyCrypt, Base64RoundTripAndCounting) {
  const auto key = Utf16LeBytes(kKeyText);
  QyCrypt crypt(key.data(), static_cast<int>(key.size()));
  const std::u16string user = u"山田太郎";
  const auto userBytes = Utf16LeBytes(user);
  std::u16string text;
  const int n = crypt.EncryptToBase64(userBytes.data(), static_cast<int>(userBytes.size()), &text);
  EXPECT_EQ(n, static_cast<int>(text.size()));
  EXPECT_EQ(text.size(), 12u);  // 8 bytes -> 12 characters with one "="
  EXPECT_EQ(text.back(), u'=');
  EXPECT_EQ(crypt.DecryptFromBase64(text.c_str(), nullptr, 0), 8);
  std::vector<std::uint8_t> back(8);
  EXPECT_EQ(crypt.DecryptFromBase64(text.c_str(), back.data(), 8), 8);
  EXPECT_EQ(back, userBytes);
  // A capacity below the decoded size deciphers only what fits.
  std::vector<std::uint8_t> part(3);
  EXPECT_EQ(crypt.DecryptFromBase64(text.c_str(), part.data(), 3), 3);
  EXPECT_EQ(part, std::vector<std::uint8_t>(userBytes.begin(), userBytes.begin() + 3));
  EXPECT_EQ(crypt.DecryptFromBase64(nullptr, back.data(), 8), 0);
  EXPECT_EQ(crypt.DecryptFromBase64(u"", back.data(), 8), 0);
  EXPECT_EQ(crypt.DecryptFromBase64(u"===\r\n ", back.data(), 8), 0);
}

}  // namespace

namespace {

class RecordingProgress : public QyProgress {
 public:
  int SetProgress(int64_t done, int64_t total) override {
    reports.emplace_back(done, total);
    return stopAfter > 0 && static_cast<int>(reports.size()) >= stopAfter;
  }
  std::vector<std::pair<int64_t, int64_t>> reports;
  int stopAfter = 0;
};

TEST(QyCrypt, BufferProgressPerChunkAndStopOnRequest) {
  const auto plain = RandomBytes(150000, 4);
  std::vector<std::uint8_t> out(150000);
  QyCrypt crypt;
  RecordingProgress progress;
  EXPECT_EQ(crypt.EncryptBuffer(plain.data(), 150000, out.data(), 150000, &progress), 150000);
  const std::vector<std::pair<int64_t, int64_t>> expected = {
      {65536, 150000}, {131072, 150000}, {150000, 150000}};
  EXPECT_EQ(progress.reports, expected);

  RecordingProgress stopping;
  stopping.stopAfter = 1;
  EXPECT_EQ(crypt.EncryptBuffer(plain.data(), 150000, out.data(), 150000, &stopping), 0);
  EXPECT_EQ(stopping.reports.size(), 1u);
}

}  // namespace
