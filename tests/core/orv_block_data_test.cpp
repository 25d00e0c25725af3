#include "core/orv_block_data.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core_test_util.h"
#include "foundation/qy_mem_file.h"
#include "test_records.h"

namespace {

// Writes a first part, tells the parent through a pipe and then waits for a
// byte that never comes: the parent kills the process half-way.
struct StalledRecord : OrvBlockData {
  int notify = -1;
  int wait = -1;
  int Read(CFile*, uint64_t) override { return 1; }
  void Write(CFile* file) const override {
    std::vector<uint8_t> part(1 << 20, 0x5A);
    file->Write(part.data(), static_cast<unsigned>(part.size()));
    file->Flush();
    char c = 1;
    (void)!::write(notify, &c, 1);
    (void)!::read(wait, &c, 1);
    file->Write(part.data(), static_cast<unsigned>(part.size()));
  }
};

std::vector<uint8_t> RecordBytes(const OrvBlockData& record) {
  QyMemFile memory;
  record.Write(&memory);
  std::vector<uint8_t> bytes(memory.GetLength());
  memory.SeekToBegin();
  memory.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

// The changes of one folder's entries, in order, as the kernel reports
// them: ("delete", name), ("from", name), ("to", name), ("create", name).
struct FolderWatch {
  int fd = -1;
  explicit FolderWatch(const std::string& folder) {
    fd = ::inotify_init1(IN_NONBLOCK);
    if (fd >= 0) ::inotify_add_watch(fd, folder.c_str(), IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE);
  }
  ~FolderWatch() {
    if (fd >= 0) ::close(fd);
  }
  std::vector<std::pair<std::string, std::string>> Events() const {
    std::vector<std::pair<std::string, std::string>> events;
    alignas(inotify_event) char buffer[8192];
    for (;;) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        const std::string name = event->len ? event->name : "";
        if (event->mask & IN_DELETE) events.emplace_back("delete", name);
        if (event->mask & IN_MOVED_FROM) events.emplace_back("from", name);
        if (event->mask & IN_MOVED_TO) events.emplace_back("to", name);
        if (event->mask & IN_CREATE) events.emplace_back("create", name);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return events;
  }
};

}  // namespace

TEST(OrvBlockData, CopyWritesTheSameBytes) {
  core_test::SampleRecord source;
  source.number = 77;
  source.value = 0.125;
  core_test::SampleRecord copy;
  EXPECT_EQ(copy.CopyFrom(source), 1);
  EXPECT_EQ(copy.number, 77);
  EXPECT_EQ(RecordBytes(copy), RecordBytes(source));
}

TEST(OrvBlockData, SavesAndLoadsByPath) {
  TestScratch dir;
  const std::u16string path = dir.Wide("data.set");
  core_test::SampleRecord record;
  record.number = 9;
  ASSERT_EQ(record.SaveToFile(path), 1);
  EXPECT_EQ(core_test::ReadAllBytes(path), RecordBytes(record));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/data-.set"));
  core_test::SampleRecord back;
  EXPECT_EQ(back.LoadFromFile(path), 1);
  EXPECT_EQ(back.number, 9);

  core_test::SampleRecord missing;
  EXPECT_EQ(missing.LoadFromFile(dir.Wide("none.set")), 0);
  EXPECT_EQ(missing.reads, 0);
  EXPECT_EQ(OrvSafeSaveTempName(u"/x/a.dat"), u"/x/a-.dat");
  EXPECT_EQ(OrvSafeSaveTempName(u"C:\\x\\a"), u"C:\\x\\a-");
}

TEST(OrvBlockData, NumberedBackupTakesTheNextNumber) {
  TestScratch dir;
  const std::u16string path = dir.Wide("data.set");
  core_test::WriteAllBytes(path, {'o', 'l', 'd'});
  core_test::WriteAllBytes(dir.Wide("data$1.set"), {'1'});
  core_test::WriteAllBytes(dir.Wide("data$4.set"), {'4'});
  core_test::WriteAllBytes(dir.Wide("other$9.set"), {'9'});
  core_test::SampleRecord record;
  record.number = 5;
  unsigned number = 0;
  ASSERT_EQ(record.SaveToFileSafely(path, &number), 1);
  EXPECT_EQ(number, 5u);
  EXPECT_EQ(core_test::ReadAllBytes(dir.Wide("data$5.set")), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(core_test::ReadAllBytes(path), RecordBytes(record));
  // A given number is used as it stands.
  number = 2;
  ASSERT_EQ(record.SaveToFileSafely(path, &number), 1);
  EXPECT_EQ(core_test::ReadAllBytes(dir.Wide("data$2.set")), RecordBytes(record));
}

TEST(OrvBlockData, UncreatableTemporaryFileLeavesTheTarget) {
  TestScratch dir;
  const std::u16string path = dir.Wide("data.set");
  core_test::WriteAllBytes(path, {'o', 'l', 'd'});
  // A folder in the temporary name's place: no file can be created there,
  // whatever the user's rights.
  std::filesystem::create_directory(dir.Path() + "/data-.set");
  core_test::SampleRecord record;
  unsigned number = 0;
  EXPECT_EQ(record.SaveToFileSafely(path, &number), 0);
  EXPECT_EQ(core_test::ReadAllBytes(path), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/data$1.set"));
  EXPECT_EQ(record.SaveToFile(dir.Wide("missing/data.set")), 0);
}

TEST(OrvBlockData, SaveKilledHalfWayLeavesThePreviousFile) {
  TestScratch dir;
  const std::u16string path = dir.Wide("data.set");
  core_test::SampleRecord previous;
  previous.number = 1234;
  ASSERT_EQ(previous.SaveToFile(path), 1);
  const std::vector<uint8_t> before = core_test::ReadAllBytes(path);

  int notify[2], wait[2];
  ASSERT_EQ(::pipe(notify), 0);
  ASSERT_EQ(::pipe(wait), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    StalledRecord stalled;
    stalled.notify = notify[1];
    stalled.wait = wait[0];
    stalled.SaveToFile(path);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(notify[0], &c, 1), 1);  // the child is half-way through its write
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
  for (int fd : {notify[0], notify[1], wait[0], wait[1]}) ::close(fd);

  EXPECT_EQ(core_test::ReadAllBytes(path), before);
  EXPECT_EQ(std::filesystem::file_size(dir.Path() + "/data-.set"), 1u << 20);
  // The next save replaces the leftover temporary file and the target.
  core_test::SampleRecord next;
  next.number = 5678;
  ASSERT_EQ(next.SaveToFile(path), 1);
  core_test::SampleRecord back;
  ASSERT_EQ(back.LoadFromFile(path), 1);
  EXPECT_EQ(back.number, 5678);
}

// The target is never taken away before the new file takes its place: no
// deletion of it and no rename away from it; the one rename of the new file
// onto the target replaces the old one. The numbered backup is a second name
// of the old file made while the target still holds it.
TEST(OrvBlockData, TheTargetNameAlwaysHoldsAFile) {
  struct Row {
    bool withBackup;
    std::vector<std::pair<std::string, std::string>> expected;
  };
  const Row rows[] = {
      {false, {{"create", "data-.set"}, {"from", "data-.set"}, {"to", "data.set"}}},
      {true, {{"create", "data-.set"}, {"create", "data$1.set"}, {"from", "data-.set"}, {"to", "data.set"}}},
  };
  for (const Row& row : rows) {
    TestScratch dir;
    const std::u16string path = dir.Wide("data.set");
    core_test::WriteAllBytes(path, {'o', 'l', 'd'});
    FolderWatch watch(dir.Path());
    ASSERT_GE(watch.fd, 0);
    core_test::SampleRecord record;
    record.number = 31;
    unsigned number = 0;
    ASSERT_EQ(record.SaveToFileSafely(path, row.withBackup ? &number : nullptr), 1);
    EXPECT_EQ(watch.Events(), row.expected) << row.withBackup;
    EXPECT_EQ(core_test::ReadAllBytes(path), RecordBytes(record));
    if (row.withBackup) EXPECT_EQ(core_test::ReadAllBytes(dir.Wide("data$1.set")), (std::vector<uint8_t>{'o', 'l', 'd'}));
  }
}

// A write that fails (here past a file-size limit, as on a full disk) is a
// failed write, not a written file; the safe save then keeps the target as
// it was instead of putting the short file in its place.
TEST(OrvBlockData, AFailedWriteIsNeverReportedAsWritten) {
  core_test::SampleRecord record;
  record.number = 8;
  ASSERT_GT(RecordBytes(record).size(), 4u);
  TestScratch dir;
  const std::u16string path = dir.Wide("data.set");
  core_test::WriteAllBytes(path, {'o', 'l', 'd'});
  // The limit holds in a child process only: past 4 bytes every write fails.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4, 4};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const int written = record.WriteToFile(dir.Wide("plain.set"));
    unsigned number = 0;
    const int saved = record.SaveToFileSafely(path, &number);
    ::_exit(10 + written * 2 + saved);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 10) << "both the write and the save answer 0";
  EXPECT_EQ(core_test::ReadAllBytes(path), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/data$1.set"));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/data-.set"));
}
