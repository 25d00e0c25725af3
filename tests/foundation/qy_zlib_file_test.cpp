#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/qy_file.h"
#include "foundation/qy_zlib_stream.h"
#include "platform/plat_utf8.h"
#include "../support/test_scratch.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Compressible(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>((i * i / 7 + i / 100) & 0x3F);
  return v;
}

class QyZlibFileTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return scratch_.Path(name); }
  void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    TestScratch::WriteBytes(Path(name), bytes);
  }
  std::vector<std::uint8_t> Read(const std::string& name) const { return TestScratch::ReadBytes(Path(name)); }
  bool Open(QyFile& file, const std::string& name, unsigned flags) const {
    return file.Open(plat::FromUtf8(Path(name)), flags);
  }
  int Python(const std::string& script) const {
    return std::system(("python3 -c '" + script + "'").c_str());
  }
  static constexpr unsigned kCreate = CFile::modeCreate | CFile::modeWrite;
  TestScratch scratch_;
};

TEST_F(QyZlibFileTest, FileToFileInteroperatesWithPythonBothWays) {
  const auto plain = Compressible(250000);
  Write("plain", plain);
  {
    QyFile source, target;
    ASSERT_TRUE(Open(source, "plain", CFile::modeRead));
    ASSERT_TRUE(Open(target, "ours.z", kCreate));
    int status = -99;
    EXPECT_GT(QyDeflateFileToFile(&target, &source, nullptr, &status), 0);
    EXPECT_EQ(status, Z_OK);
  }
  ASSERT_EQ(Python("import zlib\nd = open(\"" + Path("plain") + "\", \"rb\").read()\n"
                   "assert zlib.decompress(open(\"" + Path("ours.z") + "\", \"rb\").read()) == d\n"
                   "open(\"" + Path("theirs.z") + "\", \"wb\").write(zlib.compress(d, 9))"),
            0);
  QyFile source, target;
  ASSERT_TRUE(Open(source, "theirs.z", CFile::modeRead));
  ASSERT_TRUE(Open(target, "back", kCreate));
  int status = -99;
  EXPECT_EQ(QyInflateFileToFile(&target, &source, nullptr, &status), 250000);
  EXPECT_EQ(status, Z_OK);
  target.Close();
  EXPECT_EQ(Read("back"), plain);
}

TEST_F(QyZlibFileTest, BufferAndFileFormsFromTheCurrentPosition) {
  const auto plain = Compressible(8192);  // two full reads, then a read of 0
  {
    QyFile target;
    ASSERT_TRUE(Open(target, "packed", kCreate));
    const std::uint8_t lead[5] = {'H', 'E', 'A', 'D', ':'};
    target.Write(lead, 5);
    int status = -99;
    EXPECT_GT(QyDeflateBufferToFile(plain.data(), 8192, &target, nullptr, &status), 0);
    EXPECT_EQ(status, Z_OK);
  }
  QyFile source;
  ASSERT_TRUE(Open(source, "packed", CFile::modeRead));
  source.Seek(5, CFile::begin);
  std::vector<std::uint8_t> back(8192);
  int status = -99;
  EXPECT_EQ(QyInflateFileToBuffer(&source, back.data(), 8192, nullptr, &status), 8192);
  EXPECT_EQ(status, Z_OK);
  EXPECT_EQ(back, plain);
}

TEST_F(QyZlibFileTest, EmptyAndNullFiles) {
  Write("empty", {});
  QyFile source, target;
  ASSERT_TRUE(Open(source, "empty", CFile::modeRead));
  ASSERT_TRUE(Open(target, "out", kCreate));
  int status = -99;
  EXPECT_EQ(QyInflateFileToFile(&target, &source, nullptr, &status), 0);
  EXPECT_EQ(status, Z_OK);
  EXPECT_EQ(QyDeflateFileToFile(&target, &source, nullptr, &status), 0);
  EXPECT_EQ(target.GetLength(), 0u);
  EXPECT_EQ(QyInflateFile(nullptr, &source, nullptr), 0);
  EXPECT_EQ(QyDeflateFile(&target, nullptr, nullptr), 0);
}

TEST_F(QyZlibFileTest, ShortFileFailsAndWriteFailureIsReported) {
  const auto plain = Compressible(100000);
  std::vector<std::uint8_t> packed(110000);
  const auto n = QyDeflateBytes(packed.data(), plain.data(), 100000, nullptr);
  packed.resize(static_cast<std::size_t>(n) - 20);
  Write("short.z", packed);
  QyFile source, target;
  ASSERT_TRUE(Open(source, "short.z", CFile::modeRead));
  ASSERT_TRUE(Open(target, "out", kCreate));
  int status = 0;
  EXPECT_EQ(QyInflateFile(&target, &source, nullptr), 0);
  source.Seek(0, CFile::begin);
  EXPECT_EQ(QyInflateFileToFile(&target, &source, nullptr, &status), 0);
  EXPECT_EQ(status, Z_BUF_ERROR);

  Write("readonly", {});
  QyFile readOnly;
  ASSERT_TRUE(Open(readOnly, "readonly", CFile::modeRead));
  EXPECT_EQ(QyDeflateBufferToFile(plain.data(), 100000, &readOnly, nullptr, &status), 0);
  EXPECT_EQ(status, Z_ERRNO);
}

}  // namespace
