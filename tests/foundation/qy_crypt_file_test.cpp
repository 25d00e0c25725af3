#include <gtest/gtest.h>
#include <nettle/arcfour.h>
#include <nettle/sha1.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "foundation/qy_crypt.h"
#include "foundation/qy_file.h"
#include "foundation/qy_progress.h"
#include "platform/plat_utf8.h"
#include "../support/test_scratch.h"

namespace {

namespace fs = std::filesystem;

const std::u16string kKeyText = u"現場調査/鍵テキスト";

std::vector<std::uint8_t> KeyBytes() {
  std::vector<std::uint8_t> bytes;
  for (char16_t c : kKeyText) {
    bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return bytes;
}

// nettle's ARCFOUR keyed with the first 16 bytes of SHA-1 of the key bytes.
std::vector<std::uint8_t> PlainRc4(std::vector<std::uint8_t> data) {
  const auto key = KeyBytes();
  std::uint8_t digest[SHA1_DIGEST_SIZE];
  sha1_ctx sha;
  sha1_init(&sha);
  sha1_update(&sha, key.size(), key.data());
  sha1_digest(&sha, sizeof digest, digest);
  arcfour_ctx rc4;
  arcfour_set_key(&rc4, 16, digest);
  arcfour_crypt(&rc4, data.size(), data.data(), data.data());
  return data;
}

std::vector<std::uint8_t> Sha1(const std::uint8_t* data, std::size_t n) {
  sha1_ctx sha;
  sha1_init(&sha);
  sha1_update(&sha, n, data);
  std::vector<std::uint8_t> digest(SHA1_DIGEST_SIZE);
  sha1_digest(&sha, digest.size(), digest.data());
  return digest;
}

std::vector<std::uint8_t> RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> v(n);
  for (auto& b : v) b = static_cast<std::uint8_t>(rng());
  return v;
}

class QyCryptFileTest : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return scratch_.Path(name); }

  void Write(const char* name, const std::vector<std::uint8_t>& bytes) const {
    TestScratch::WriteBytes(Path(name), bytes);
  }
  std::vector<std::uint8_t> Read(const char* name) const { return TestScratch::ReadBytes(Path(name)); }
  bool Open(QyFile& file, const char* name, unsigned flags) const {
    return file.Open(plat::FromUtf8(Path(name)), flags);
  }
  static constexpr unsigned kCreate = CFile::modeCreate | CFile::modeWrite;

  TestScratch scratch_;
};

std::vector<std::uint8_t> DigestOf(const QyCrypt& crypt) {
  return std::vector<std::uint8_t>(crypt.digest, crypt.digest + sizeof crypt.digest);
}

TEST_F(QyCryptFileTest, EncipheredFilesDecipherWithPlainRc4AndBack) {
  const auto plain = RandomBytes(300000, 1);
  Write("plain", plain);
  {
    QyFile source, target;
    ASSERT_TRUE(Open(source, "plain", CFile::modeRead));
    ASSERT_TRUE(Open(target, "enciphered", kCreate));
    const auto key = KeyBytes();
    QyCrypt crypt(key.data(), static_cast<int>(key.size()));
    EXPECT_EQ(crypt.EncryptFile(&source, &target, 0, nullptr), 300000);
    EXPECT_EQ(DigestOf(crypt), Sha1(plain.data(), plain.size()));
  }
  EXPECT_EQ(PlainRc4(Read("enciphered")), plain);

  Write("theirs", PlainRc4(plain));
  {
    QyFile source, target;
    ASSERT_TRUE(Open(source, "theirs", CFile::modeRead));
    ASSERT_TRUE(Open(target, "back", kCreate));
    const auto key = KeyBytes();
    QyCrypt crypt(key.data(), static_cast<int>(key.size()));
    EXPECT_EQ(crypt.DecryptFile(&source, &target, 0, nullptr), 300000);
    EXPECT_EQ(DigestOf(crypt), Sha1(plain.data(), plain.size()));
  }
  EXPECT_EQ(Read("back"), plain);
}

class ChunkProgress : public QyProgress {
 public:
  int SetProgress(int64_t done, int64_t total) override {
    reports.emplace_back(done, total);
    return 0;
  }
  std::vector<std::pair<int64_t, int64_t>> reports;
};

TEST_F(QyCryptFileTest, CountsAndPositions) {
  const auto plain = RandomBytes(200000, 2);
  Write("plain", plain);
  const auto key = KeyBytes();
  struct Case { std::uint64_t start; std::int64_t count; std::int64_t expected; };
  // From byte 50,000: to the end (0, or a count beyond the end), or 1,000.
  const Case cases[] = {{50000, 0, 150000}, {50000, 999999, 150000}, {50000, 1000, 1000}, {200000, 0, 0}};
  for (const auto& c : cases) {
    QyFile source, target;
    ASSERT_TRUE(Open(source, "plain", CFile::modeRead));
    ASSERT_TRUE(Open(target, "out", kCreate));
    source.Seek(static_cast<std::int64_t>(c.start), CFile::begin);
    QyCrypt crypt(key.data(), static_cast<int>(key.size()));
    ChunkProgress progress;
    EXPECT_EQ(crypt.EncryptFile(&source, &target, c.count, &progress), c.expected) << c.count;
    target.Close();
    const std::vector<std::uint8_t> part(plain.begin() + static_cast<std::ptrdiff_t>(c.start),
                                         plain.begin() + static_cast<std::ptrdiff_t>(c.start + c.expected));
    EXPECT_EQ(Read("out"), PlainRc4(part)) << c.count;
    EXPECT_EQ(DigestOf(crypt), Sha1(part.data(), part.size())) << c.count;
    if (c.expected == 150000) {
      const std::vector<std::pair<int64_t, int64_t>> chunks = {
          {65536, 150000}, {131072, 150000}, {150000, 150000}};  // 65,536 + 65,536 + 18,928
      EXPECT_EQ(progress.reports, chunks);
    }
  }
}

TEST_F(QyCryptFileTest, NoCipherCopiesAndDigests) {
  const auto plain = RandomBytes(70001, 3);
  Write("plain", plain);
  QyFile source, target;
  ASSERT_TRUE(Open(source, "plain", CFile::modeRead));
  ASSERT_TRUE(Open(target, "copy", kCreate));
  QyCrypt crypt;
  EXPECT_EQ(crypt.DecryptFile(&source, &target, 0, nullptr), 70001);
  target.Close();
  EXPECT_EQ(Read("copy"), plain);
  EXPECT_EQ(DigestOf(crypt), Sha1(plain.data(), plain.size()));
}

TEST_F(QyCryptFileTest, FailedKeyWritesNothing) {
  Write("plain", RandomBytes(1000, 4));
  QyFile source, target;
  ASSERT_TRUE(Open(source, "plain", CFile::modeRead));
  ASSERT_TRUE(Open(target, "out", kCreate));
  QyCrypt crypt(nullptr, 4);
  EXPECT_EQ(crypt.EncryptFile(&source, &target, 0, nullptr), 0);
  EXPECT_EQ(target.GetLength(), 0u);
  std::vector<std::uint8_t> bytes(16, 1);
  EXPECT_EQ(crypt.DecryptToFile(bytes.data(), 16, &target, 1), 0);
  EXPECT_EQ(target.GetLength(), 0u);
}

TEST_F(QyCryptFileTest, DecryptToFileStepsOneKeyStream) {
  const auto plain = RandomBytes(5000, 5);
  auto enciphered = PlainRc4(plain);
  QyFile target;
  ASSERT_TRUE(Open(target, "out", kCreate));
  const auto key = KeyBytes();
  QyCrypt crypt(key.data(), static_cast<int>(key.size()));
  EXPECT_EQ(crypt.DecryptToFile(enciphered.data(), 3000, &target, 0), 3000);
  EXPECT_EQ(crypt.DecryptToFile(enciphered.data() + 3000, 2000, &target, 1), 2000);
  target.Close();
  EXPECT_EQ(Read("out"), plain);
}

}  // namespace
