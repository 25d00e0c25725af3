/*
 * Checks file time calls, moves meant for a restart, and block transfers, using real files in a
 * scratch folder and a stub file that holds no data. Times are set as 100 ns ticks and read back
 * both through the library and through the stat command, so an error that cancels itself out
 * between setting and getting still shows. A success answers 1 and a path that can't be used
 * answers 0. The transfer test needs no large file on disk: one stub records the size of each
 * request and another the positions reported.
 */
#include "foundation/qy_file_times.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <memory>
#include <string>
#include <vector>

#include "foundation/qy_progress.h"
#include "platform/plat_file.h"
#include "platform/plat_file_times.h"
#include "../support/run_command.h"
#include "../support/test_scratch.h"

namespace {

// 2024-05-06 07:08:09.1234567 UTC in 100 ns units since 1601.
constexpr uint64_t kSeventh = (1714979289ULL + 11644473600ULL) * 10000000ULL + 1234567ULL;

TEST(QySetFileTime, KeepsTimesToTheHundredNanosecondAsStatShowsThem) {
  TestScratch dir;
  const std::string path = dir.Write("a.txt");
  const plat::FileTime access = plat::FileTimeFromTicks(kSeventh - 864000000000ULL);  // a day before
  const plat::FileTime write = plat::FileTimeFromTicks(kSeventh);
  ASSERT_EQ(QySetFileTime(plat::FromUtf8(path), nullptr, &access, &write), 1);
  // stat prints nine decimals, so 1234567 ticks of 100 ns appear as .123456700. TZ=UTC keeps the
  // text the same on machines in other time zones.
  EXPECT_EQ(RunCommand("TZ=UTC stat -c '%x|%y' '" + path + "'"),
            "2024-05-05 07:08:09.123456700 +0000|2024-05-06 07:08:09.123456700 +0000\n");
  plat::FileTime gotAccess, gotWrite;
  ASSERT_EQ(QyGetFileTime(plat::FromUtf8(path), nullptr, &gotAccess, &gotWrite), 1);
  EXPECT_EQ(plat::FileTimeTicks(gotAccess), kSeventh - 864000000000ULL);
  EXPECT_EQ(plat::FileTimeTicks(gotWrite), kSeventh);
  // A null time stays as it is.
  const plat::FileTime later = plat::FileTimeFromTicks(kSeventh + 1);
  ASSERT_EQ(QySetFileTime(plat::FromUtf8(path), nullptr, nullptr, &later), 1);
  ASSERT_EQ(QyGetFileTime(plat::FromUtf8(path), nullptr, &gotAccess, &gotWrite), 1);
  EXPECT_EQ(plat::FileTimeTicks(gotAccess), kSeventh - 864000000000ULL);
  EXPECT_EQ(plat::FileTimeTicks(gotWrite), kSeventh + 1);
  EXPECT_EQ(QySetFileTime(dir.Wide("missing"), nullptr, &later, &later), 0);
  EXPECT_EQ(QyGetFileTime(dir.Wide("missing"), nullptr, nullptr, nullptr), 0);
}

TEST(QyIsFileNewer, ComparesTheLastWriteTimeTick) {
  TestScratch dir;
  const std::string path = dir.Write("a.txt");
  const plat::FileTime write = plat::FileTimeFromTicks(kSeventh);
  ASSERT_EQ(QySetFileTime(plat::FromUtf8(path), nullptr, nullptr, &write), 1);
  struct Case {
    uint64_t ticks;
    int newer;
  };
  // Newer is strict: a file written at kSeventh is newer than kSeventh - 1 but not newer than
  // kSeventh itself.
  for (const Case& c : {Case{kSeventh - 1, 1}, Case{kSeventh, 0}, Case{kSeventh + 1, 0}})
    EXPECT_EQ(QyIsFileNewer(plat::FromUtf8(path), plat::FileTimeFromTicks(c.ticks)), c.newer) << c.ticks;
  // Tick 0 is the lowest value, so a file with a present-day time would count as newer; the 0 here
  // comes from the path.
  EXPECT_EQ(QyIsFileNewer(dir.Wide("missing"), plat::FileTimeFromTicks(0)), 0);
  EXPECT_EQ(QyIsFileNewer(u"", plat::FileTimeFromTicks(0)), 0);
  plat::FileTime got;
  ASSERT_EQ(QyGetLastWriteTime(plat::FromUtf8(path), &got), 1);
  EXPECT_EQ(plat::FileTimeTicks(got), kSeventh);
}

TEST(QyTouchFile, SetsTheTimesToNow) {
  TestScratch dir;
  const std::string path = dir.Write("a.txt");
  const plat::FileTime old = plat::FileTimeFromTicks(kSeventh);
  ASSERT_EQ(QySetFileTime(plat::FromUtf8(path), nullptr, &old, &old), 1);
  const uint64_t before = plat::FileTimeTicks(plat::CurrentFileTime());
  ASSERT_EQ(QyTouchFile(plat::FromUtf8(path)), 1);
  // The comparison is strict and a file system may stamp from a clock slightly behind the one just
  // read, so the limit is set 10000000 ticks, one second, earlier.
  EXPECT_EQ(QyIsFileNewer(plat::FromUtf8(path), plat::FileTimeFromTicks(before - 10000000ULL)), 1);
}

TEST(QyMoveFileAtReboot, RenamesOrDeletesAtOnce) {
  TestScratch dir;
  dir.Write("old.dll", "new content");
  EXPECT_EQ(QyMoveFileAtReboot(dir.Wide("old.dll"), dir.Wide("moved.dll")), 1);
  EXPECT_EQ(TestScratch::ReadFile(dir.Path("moved.dll")), "new content");
  // An empty target means delete. The same call again gives 0 because the file is already gone.
  EXPECT_EQ(QyMoveFileAtReboot(dir.Wide("moved.dll"), u""), 1);
  EXPECT_FALSE(TestScratch::Exists(dir.Path("moved.dll")));
  EXPECT_EQ(QyMoveFileAtReboot(dir.Wide("moved.dll"), u""), 0);
  // A folder goes only when it is empty.
  dir.Write("program/left.txt", "x");
  EXPECT_EQ(QyMoveFileAtReboot(dir.Wide("program"), u""), 0);
  EXPECT_TRUE(TestScratch::Exists(dir.Path("program/left.txt")));
  std::filesystem::remove(dir.Path("program/left.txt"));
  EXPECT_EQ(QyMoveFileAtReboot(dir.Wide("program"), u""), 1);
  EXPECT_FALSE(TestScratch::Exists(dir.Path("program")));
}

// A file that hands out as many bytes as asked, up to its length, counting
// the reads; the buffer is never touched.
class CountingFile : public CFile {
 public:
  explicit CountingFile(uint64_t length) : left_(length) {}
  unsigned Read(void*, unsigned count) override {
    reads.push_back(count);
    // The minimum is taken in 64 bits and can't exceed count, so the cast back to unsigned loses
    // nothing. Once left_ is 0 the answer is 0, which means end of file for a CFile.
    const unsigned got = static_cast<unsigned>(std::min<uint64_t>(count, left_));
    left_ -= got;
    return got;
  }
  // Write sizes go into the same list as read sizes, and left_ is not consulted, so a length of 0
  // does not limit writes.
  void Write(const void*, unsigned count) override { reads.push_back(count); }
  std::vector<unsigned> reads;

 private:
  uint64_t left_;
};

class StepCounter : public QyProgress {
 public:
  int SetProgress(int64_t done, int64_t total) override {
    steps.emplace_back(done, total);
    return 0;
  }
  std::vector<std::pair<int64_t, int64_t>> steps;
};

TEST(QyReadFileProgress, MovesLargeBlocksIn64MiBPiecesIn64Bits) {
  constexpr uint64_t kMiB = 1 << 20;
  std::unique_ptr<char[]> buffer(new char[200 * kMiB]);
  CountingFile file(1ULL << 40);
  StepCounter progress;
  // The answer counts bytes, not blocks. The 200 blocks of 1 MiB are regrouped into requests of 64
  // + 64 + 64 + 8 MiB, with one progress report for each request.
  EXPECT_EQ(QyReadFileProgress(file, buffer.get(), kMiB, 200, &progress), 200 * kMiB);
  EXPECT_EQ(file.reads, (std::vector<unsigned>{64 * kMiB, 64 * kMiB, 64 * kMiB, 8 * kMiB}));
  ASSERT_EQ(progress.steps.size(), 4u);
  EXPECT_EQ(progress.steps.back(), (std::pair<int64_t, int64_t>{200 * kMiB, 200 * kMiB}));
  CountingFile shortFile(70 * kMiB);
  EXPECT_EQ(QyReadFileProgress(shortFile, buffer.get(), kMiB, 200, nullptr), 70 * kMiB);  // early end
  EXPECT_EQ(QyReadFileProgress(shortFile, buffer.get(), 0, 200, nullptr), 0u);
  // 64 KiB x 65,536 is 4 GiB: a 32-bit product would be 0.
  CountingFile writes(0);
  EXPECT_EQ(QyWriteFileProgress(writes, buffer.get(), 65536, 65536, nullptr), 1ULL << 32);
  // 4 GiB in pieces of 64 MiB makes 64 writes.
  EXPECT_EQ(writes.reads.size(), 64u);
}

}  // namespace
