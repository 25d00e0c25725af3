#include "platform/plat_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/plat_temp.h"
#include "../support/test_scratch.h"

namespace {

constexpr unsigned R = CFile::modeRead;
constexpr unsigned W = CFile::modeWrite;
constexpr unsigned RW = CFile::modeReadWrite;
constexpr unsigned X = CFile::shareExclusive;
constexpr unsigned OR = CFile::shareOthersRead;
constexpr unsigned OW = CFile::shareOthersWrite;
constexpr unsigned ORW = CFile::shareOthersReadWrite;

// Holds the file open with the flags in a child process until told to stop.
class ChildHolder {
 public:
  ChildHolder(const std::u16string& path, unsigned flags) {
    int ready[2], stop[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(stop), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(stop[1]);
      CFile file;
      const char answer = file.Open(path, flags) ? 'y' : 'n';
      (void)!write(ready[1], &answer, 1);
      char ignored;
      (void)!read(stop[0], &ignored, 1);
      _exit(0);
    }
    close(ready[1]);
    close(stop[0]);
    stop_ = stop[1];
    char answer = 0;
    EXPECT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    opened_ = answer == 'y';
  }
  ~ChildHolder() {
    close(stop_);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  bool Opened() const { return opened_; }

 private:
  pid_t pid_ = -1;
  int stop_ = -1;
  bool opened_ = false;
};

TEST(PlatFileShare, ModesHoldAcrossProcesses) {
  struct Case {
    const char* what;
    unsigned holder;
    unsigned second;
    bool opens;
  };
  const Case cases[] = {
      {"exclusive writer keeps a reader out", RW | X, R | ORW, false},
      {"exclusive reader keeps a reader out", R | X, R | ORW, false},
      {"readers letting others read share", R | OR, R | OR, true},
      {"reader letting others read keeps a writer out", R | OR, W | ORW, false},
      {"reader letting others read keeps a read-writer out", R | OR, RW | OR, false},
      {"writer letting others read lets a tolerant reader in", RW | OR, R | ORW, true},
      {"reader denying writes cannot join a writer", RW | OR, R | OR, false},
      {"share all lets a read-writer in", R | ORW, RW | ORW, true},
      {"writer denying reads keeps a reader out", W | OW, R | ORW, false},
      {"writer letting others write lets a writer in", W | OW, W | ORW, true},
  };
  TestScratch scratch;
  scratch.Write("shared.bin", "abc");
  const std::u16string path = scratch.Wide("shared.bin");
  for (const Case& c : cases) {
    ChildHolder holder(path, c.holder);
    ASSERT_TRUE(holder.Opened()) << c.what;
    CFile second;
    EXPECT_EQ(second.Open(path, c.second), c.opens) << c.what;
  }
  // Once the holder is gone, an exclusive open succeeds.
  CFile alone;
  EXPECT_TRUE(alone.Open(path, RW | X));
}

TEST(PlatFileShare, RefusedCreateLeavesFileAndReportsSharingViolation) {
  TestScratch scratch;
  scratch.Write("held.bin", "keep me");
  const std::u16string path = scratch.Wide("held.bin");
  CFile holder;
  ASSERT_TRUE(holder.Open(path, RW | X));  // in this process, a second description
  CFile second;
  CFileException error;
  EXPECT_FALSE(second.Open(path, CFile::modeCreate | RW | X, &error));
  EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
  EXPECT_EQ(error.m_strFileName, path);
  EXPECT_EQ(TestScratch::ReadFile(scratch.Path("held.bin")), "keep me");
  holder.Close();
  EXPECT_TRUE(second.Open(path, CFile::modeCreate | RW | X));
  EXPECT_EQ(second.GetLength(), 0u);
}

TEST(PlatFile, OpenFailuresCarryCauseAndError) {
  TestScratch scratch;
  struct Case {
    std::string path;
    unsigned flags;
    int cause;
  };
  scratch.Write("plain", "x");
  mkdir(scratch.Path("folder").c_str(), 0700);
  const Case cases[] = {
      {scratch.Path("missing.bin"), R, CFileException::fileNotFound},
      {scratch.Path("nofolder/a.bin"), CFile::modeCreate | RW, CFileException::fileNotFound},
      {scratch.Path("plain/a.bin"), R, CFileException::badPath},
      {scratch.Path("folder"), R, CFileException::accessDenied},
      {"", R, CFileException::fileNotFound},
  };
  for (const Case& c : cases) {
    CFile file;
    CFileException error;
    EXPECT_FALSE(file.Open(plat::FromUtf8(c.path), c.flags, &error)) << c.path;
    EXPECT_EQ(error.m_cause, c.cause) << c.path;
    EXPECT_NE(error.m_lOsError, 0) << c.path;
    EXPECT_EQ(file.m_hFile, CFile::hFileNull);
  }
}

TEST(PlatFile, ReadOnlyFileRefusesWritersAndDeletion) {
  TestScratch scratch;
  scratch.Write("ro.txt", "old");
  const std::u16string path = scratch.Wide("ro.txt");
  ASSERT_TRUE(plat::SetReadOnly(path));
  CFile file;
  CFileException error;
  EXPECT_FALSE(file.Open(path, CFile::modeCreate | RW, &error));
  EXPECT_EQ(error.m_cause, CFileException::accessDenied);
  EXPECT_FALSE(plat::DeleteFile(path));
  EXPECT_TRUE(file.Open(path, R));
  file.Close();
  EXPECT_EQ(TestScratch::ReadFile(scratch.Path("ro.txt")), "old");
  ASSERT_TRUE(plat::ClearReadOnly(path));
  EXPECT_TRUE(plat::DeleteFile(path));
  EXPECT_FALSE(TestScratch::Exists(scratch.Path("ro.txt")));
}

TEST(PlatFile, TemporaryFileGoesWithItsHandle) {
  TestScratch scratch;
  const std::string name = scratch.Path("temp.bin");
  {
    CFile file;
    ASSERT_TRUE(file.Open(plat::FromUtf8(name), CFile::modeCreate | RW | CFile::modeTemporary));
    file.Write("abc", 3);
    EXPECT_TRUE(TestScratch::Exists(name));  // reachable by name while open
  }
  EXPECT_FALSE(TestScratch::Exists(name));
  CFile file;
  ASSERT_TRUE(file.Open(plat::FromUtf8(name), CFile::modeCreate | RW | CFile::modeTemporary));
  file.Close();
  EXPECT_FALSE(TestScratch::Exists(name));
}

TEST(PlatFile, ReadWriteSeekLengthAndNames) {
  TestScratch scratch;
  CFile file;
  ASSERT_TRUE(file.Open(scratch.Wide("data.set.bin"), CFile::modeCreate | RW));
  EXPECT_EQ(file.GetFileName(), u"data.set.bin");
  EXPECT_EQ(file.GetFileTitle(), u"data.set");
  file.Write("hello world", 11);
  EXPECT_EQ(file.GetPosition(), 11u);
  EXPECT_EQ(file.Seek(-5, CFile::current), 6u);
  char buf[16] = {};
  EXPECT_EQ(file.Read(buf, sizeof buf), 5u);
  EXPECT_STREQ(buf, "world");
  file.SetLength(5);
  EXPECT_EQ(file.GetLength(), 5u);
  EXPECT_EQ(file.SeekToEnd(), 5u);
  EXPECT_THROW(file.Seek(-10, CFile::begin), CFileException);
  std::unique_ptr<CFile> copy(file.Duplicate());
  EXPECT_EQ(copy->GetLength(), 5u);
}

TEST(PlatFile, WriteToFullDeviceThrowsDiskFull) {
  CFile file;
  ASSERT_TRUE(file.Open(u"/dev/full", W | ORW));
  try {
    file.Write("abc", 3);
    FAIL() << "no exception";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_cause, CFileException::diskFull);
    EXPECT_EQ(e.m_strFileName, u"/dev/full");
  }
}

TEST(PlatTemp, NamesAreUniqueAndMadeInTheFolder) {
  TestScratch scratch;
  const std::u16string folder = plat::FromUtf8(scratch.Path());
  std::u16string first, second;
  ASSERT_NE(plat::GetTempFileName(folder, u"ORV1234", 0, &first), 0u);
  ASSERT_NE(plat::GetTempFileName(folder, u"ORV1234", 0, &second), 0u);
  EXPECT_NE(first, second);
  EXPECT_EQ(first.rfind(folder + u"/ORV", 0), 0u);
  EXPECT_EQ(first.substr(first.size() - 4), u".tmp");
  EXPECT_TRUE(TestScratch::Exists(plat::ToUtf8(first)));
  EXPECT_EQ(plat::GetTempFileName(plat::FromUtf8(scratch.Path("none")), u"ORV", 0, &first), 0u);

}

}  // namespace
