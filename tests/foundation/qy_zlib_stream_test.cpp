#include "foundation/qy_zlib_stream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "foundation/qy_progress.h"
#include "../support/test_scratch.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> MixedBytes(std::size_t n, unsigned seed) {
  // Runs of text-like repetition broken by noise: compresses, but not trivially.
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> v(n);
  const std::string words = "field survey point 測量 JGD2011 plane zone IX ";
  for (std::size_t i = 0; i < n; ++i) {
    v[i] = (rng() % 8 == 0) ? static_cast<std::uint8_t>(rng())
                            : static_cast<std::uint8_t>(words[i % words.size()]);
  }
  return v;
}

int RunPython(const std::string& script) {
  const std::string command = "python3 -c '" + script + "'";
  return std::system(command.c_str());
}

const std::size_t kSizes[] = {0, 1, 4095, 4096, 8192, 100000, 300001};

TEST(QyZlibStream, OurStreamsInflateInPythonZlib) {
  TestScratch dir;
  std::string names;
  for (std::size_t size : kSizes) {
    const auto plain = MixedBytes(size, static_cast<unsigned>(size));
    std::vector<std::uint8_t> packed(size + 1024);
    int status = -99;
    const auto n = QyDeflateBuffer(plain.data(), static_cast<std::int64_t>(size), packed.data(),
                                   static_cast<std::int64_t>(packed.size()), nullptr, &status);
    ASSERT_EQ(status, Z_OK) << size;
    ASSERT_GT(n, 0) << size;
    packed.resize(static_cast<std::size_t>(n));
    const std::string name = dir.Path("packed") + std::to_string(size);
    TestScratch::WriteBytes(name, packed);
    names += "\"" + name + "\",";
  }
  ASSERT_EQ(RunPython("import zlib\nfor n in [" + names +
                      "]: open(n + \".out\", \"wb\").write(zlib.decompress(open(n, \"rb\").read()))"),
            0);
  for (std::size_t size : kSizes) {
    const std::string name = dir.Path("packed") + std::to_string(size) + ".out";
    EXPECT_EQ(TestScratch::ReadBytes(name), MixedBytes(size, static_cast<unsigned>(size))) << size;
  }
}

TEST(QyZlibStream, PythonStreamsInflateHereAtEveryLevel) {
  TestScratch dir;
  const auto plain = MixedBytes(200000, 42);
  TestScratch::WriteBytes(dir.Path("plain"), plain);
  const std::string in = dir.Path("plain");
  ASSERT_EQ(RunPython("import zlib\nd = open(\"" + in + "\", \"rb\").read()\n"
                      "for l in [0, 1, 6, 9]: open(\"" + in +
                      "\" + str(l), \"wb\").write(zlib.compress(d, l))"),
            0);
  for (int level : {0, 1, 6, 9}) {
    const auto packed = TestScratch::ReadBytes(in + std::to_string(level));
    ASSERT_FALSE(packed.empty()) << level;
    std::vector<std::uint8_t> back(plain.size());
    int status = -99;
    EXPECT_EQ(QyInflateBuffer(packed.data(), static_cast<std::int64_t>(packed.size()), back.data(),
                              static_cast<std::int64_t>(back.size()), nullptr, &status),
              static_cast<std::int64_t>(plain.size()));
    EXPECT_EQ(status, Z_OK);
    EXPECT_EQ(back, plain) << level;
  }
}

TEST(QyZlibStream, FullReadsThenAnEmptyReadGiveACompleteStream) {
  const auto plain = MixedBytes(8192, 3);
  std::vector<std::uint8_t> packed(9000);
  const auto n = QyDeflateBytes(packed.data(), plain.data(), 8192, nullptr);
  ASSERT_GT(n, 0);
  std::vector<std::uint8_t> back(8192);
  EXPECT_EQ(QyInflateBytes(back.data(), packed.data(), n, 8192, nullptr), 8192);
  EXPECT_EQ(back, plain);
}

TEST(QyZlibStream, OverflowReportsTheFullProducedCount) {
  std::mt19937 rng(1);
  std::vector<std::uint8_t> noise(1 << 20);
  for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
  const std::int64_t room = static_cast<std::int64_t>(noise.size()) + 256;
  std::vector<std::uint8_t> packed(static_cast<std::size_t>(room) + 64, 0xAB);
  const auto n = QyDeflateBytes(packed.data(), noise.data(), static_cast<std::int64_t>(noise.size()),
                                nullptr);
  EXPECT_GT(n, room);
  EXPECT_EQ(packed[static_cast<std::size_t>(room)], 0xAB);  // nothing past the capacity

  // The first room bytes are those of the complete stream.
  std::vector<std::uint8_t> whole(static_cast<std::size_t>(n));
  ASSERT_EQ(QyDeflateBuffer(noise.data(), static_cast<std::int64_t>(noise.size()), whole.data(), n,
                            nullptr, nullptr),
            n);
  EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + room, packed.begin()));
}

TEST(QyZlibStream, BrokenStreamsFail) {
  const auto plain = MixedBytes(50000, 8);
  std::vector<std::uint8_t> packed(60000);
  const auto n = QyDeflateBytes(packed.data(), plain.data(), 50000, nullptr);
  std::vector<std::uint8_t> back(50000);
  int status = 0;
  EXPECT_EQ(QyInflateBuffer(packed.data(), n - 10, back.data(), 50000, nullptr, &status), 0);
  EXPECT_EQ(status, Z_BUF_ERROR);  // ends before its end marker
  packed[2] ^= 0xFF;
  EXPECT_EQ(QyInflateBuffer(packed.data(), n, back.data(), 50000, nullptr, &status), 0);
  EXPECT_EQ(status, Z_DATA_ERROR);
}

class CancellingProgress : public QyProgress {
 public:
  int SetProgress(int64_t done, int64_t total) override {
    ++reports;
    lastDone = done;
    lastTotal = total;
    return 0;
  }
  int QueryCancel() override { return cancel ? 1 : 0; }
  int reports = 0;
  int64_t lastDone = 0, lastTotal = 0;
  bool cancel = false;
};

TEST(QyZlibStream, ProgressOnEvery1001stReadAndCancelFailsBothWays) {
  const std::size_t size = 5u << 20;  // 1,280 reads of 4,096 bytes
  const auto plain = MixedBytes(size, 12);
  std::vector<std::uint8_t> packed(size + 4096);
  CancellingProgress watching;
  int status = -99;
  const auto n = QyDeflateBuffer(plain.data(), static_cast<std::int64_t>(size), packed.data(),
                                 static_cast<std::int64_t>(packed.size()), &watching, &status);
  ASSERT_EQ(status, Z_OK);
  EXPECT_GT(n, 0);
  EXPECT_EQ(watching.reports, 1);
  EXPECT_EQ(watching.lastDone, 1000 * 4096);
  EXPECT_EQ(watching.lastTotal, static_cast<int64_t>(size));

  // A cancel while deflating must not pass for success, and the partial
  // output is no complete stream.
  CancellingProgress cancelling;
  cancelling.cancel = true;
  std::vector<std::uint8_t> partial(size + 4096);
  EXPECT_EQ(QyDeflateBuffer(plain.data(), static_cast<std::int64_t>(size), partial.data(),
                            static_cast<std::int64_t>(partial.size()), &cancelling, &status),
            0);
  EXPECT_EQ(status, Z_BUF_ERROR);
  std::vector<std::uint8_t> back(size);
  EXPECT_EQ(QyInflateBuffer(partial.data(), static_cast<std::int64_t>(partial.size()), back.data(),
                            static_cast<std::int64_t>(size), nullptr, &status),
            0);
  EXPECT_NE(status, Z_OK);

  // Inflating needs more than 1,001 reads of input to meet the cancel.
  std::mt19937 rng(5);
  std::vector<std::uint8_t> noise(5u << 20);
  for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
  std::vector<std::uint8_t> noisePacked(noise.size() + 8192);
  const auto m = QyDeflateBuffer(noise.data(), static_cast<std::int64_t>(noise.size()),
                                 noisePacked.data(), static_cast<std::int64_t>(noisePacked.size()),
                                 nullptr, &status);
  ASSERT_GT(m, 0);
  std::vector<std::uint8_t> noiseBack(noise.size());
  CancellingProgress cancelInflate;
  cancelInflate.cancel = true;
  EXPECT_EQ(QyInflateBuffer(noisePacked.data(), m, noiseBack.data(),
                            static_cast<std::int64_t>(noiseBack.size()), &cancelInflate, &status),
            0);
  EXPECT_EQ(status, Z_BUF_ERROR);
}

}  // namespace
