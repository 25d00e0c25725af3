/*
 * Runs the profile store against real ini files in a scratch folder and checks the values it
 * returns, the exact bytes it leaves on disk, and its locking between threads and processes. The
 * store keeps process-wide state, such as the default profile file and the write-lock mode, so the
 * fixture resets it before and after each test. A test either passes a file name with the call, or
 * sets a default with QySetProfileFile and then leaves the file argument out. File contents are
 * compared as raw bytes or through iconv, so that the store's own reader does not vouch for its
 * writer.
 */
#include "foundation/qy_profile_store.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "foundation/qy_path.h"
#include "foundation/qy_private_profile.h"
#include "foundation/qy_profile.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_semaphore.h"
#include "platform/plat_utf8.h"
#include "platform/plat_wformat.h"
#include "../support/scoped_env.h"
#include "../support/test_scratch.h"

namespace {

// Low byte first whatever the host's byte order, and without a mark, so callers put "\xFF\xFE" in
// front where a whole file is compared. For example U+6E2C becomes the bytes 2C 6E.
std::string Utf16Le(const std::u16string& text) {
  std::string bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// The file's text as iconv decodes it (UTF-16 with its mark), in UTF-8.
std::string IconvUtf16ToUtf8(const std::string& file) {
  // The single quotes carry the path through the shell as one word. With "-f UTF-16" iconv takes
  // the byte order from the mark and drops it, so expected texts do not contain it. If the command
  // cannot run, the result is empty and the comparison fails.
  std::string command = "iconv -f UTF-16 -t UTF-8 '" + file + "'";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

class ProfileStore : public ::testing::Test {
 protected:
  void SetUp() override { QyResetProfileStore(); }
  void TearDown() override { QyResetProfileStore(); }
  std::u16string Name(const std::string& file) const { return plat::FromUtf8(scratch_.Path(file)); }
  std::string Read(const std::string& file) const { return TestScratch::ReadFile(scratch_.Path(file)); }
  void Write(const std::string& file, const std::string& bytes) const {
    scratch_.Write(file, bytes);
  }

  TestScratch scratch_;
  // Declared after scratch_ because its initialiser calls scratch_.Path(); members are built in
  // the order they are declared. It keeps the @Reg store inside the scratch folder instead of the
  // user's own configuration.
  ScopedEnv config_home_{"XDG_CONFIG_HOME", scratch_.Path("config")};
};

TEST_F(ProfileStore, SectionsAndKeysIgnoreCaseAndValuesAreTrimmedAndUnquoted) {
  Write("a.ini", "[Main]\r\nWidth = 12 \r\nQuoted=\" padded \"\r\n[other]\r\nwidth=3\r\n");
  std::u16string file = Name("a.ini");
  EXPECT_EQ(QyGetProfileString(u"MAIN", u"width", u"", file.c_str()), u"12");
  // The quotes are taken off after the trimming, so the spaces inside them survive.
  EXPECT_EQ(QyGetProfileString(u"main", u"QUOTED", u"", file.c_str()), u" padded ");
  EXPECT_EQ(QyGetProfileInt(u"OTHER", u"Width", 0, file.c_str()), 3);
  EXPECT_EQ(QyGetProfileString(u"Main", u"Missing", u"def", file.c_str()), u"def");
  // A null default counts as an empty string.
  EXPECT_EQ(QyGetProfileString(u"Nowhere", u"Width", nullptr, file.c_str()), u"");

  // A write in other case replaces the line in place, keeping its key name.
  EXPECT_EQ(QyWriteProfileString(u"MAIN", u"WIDTH", u"40", file.c_str()), 1);
  // A new key goes to the end of its own section, not of the file.
  EXPECT_EQ(QyWriteProfileString(u"main", u"Height", u"7", file.c_str()), 1);
  // The replaced line is written anew as "Width=40", without the spaces it had around the equals
  // sign, while the untouched Quoted line keeps its quotes. The file had no mark and gets none
  // from a write.
  EXPECT_EQ(Read("a.ini"), "[Main]\r\nWidth=40\r\nQuoted=\" padded \"\r\nHeight=7\r\n[other]\r\nwidth=3\r\n");
}

// Reads of a file that has not changed may come from its text as last read;
// every kind of change is seen at the next read: an edit in place of the
// same size, a file put in its place, a write of ours, a deletion. Each
// change comes after the file has settled (so that its earlier state could
// be kept) and the next one at once after it.
TEST_F(ProfileStore, ReadsSeeEveryChangeOfTheFile) {
  const std::string path = scratch_.Path("kept.ini");
  const std::u16string file = Name("kept.ini");
  auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(150)); };
  auto read = [&] { return QyGetProfileString(u"Main", u"Value", u"none", file.c_str()); };
  Write("kept.ini", "[Main]\r\nValue=1\r\n");
  settle();
  // The first read can load the text and the second can be answered from what was kept; both must
  // agree.
  EXPECT_EQ(read(), u"1");
  EXPECT_EQ(read(), u"1");
  {
    // "r+b" overwrites without truncating or replacing the file. Old and new text are both 17
    // bytes, so neither the size nor the file's identity gives the change away.
    FILE* f = std::fopen(path.c_str(), "r+b");  // same file, same size
    ASSERT_NE(f, nullptr);
    std::fputs("[Main]\r\nValue=2\r\n", f);
    std::fclose(f);
  }
  EXPECT_EQ(read(), u"2");
  {
    // No settle() before this edit: it can carry the same timestamp as the one before, so a text
    // kept after the last read on the strength of its timestamp would be stale here.
    FILE* f = std::fopen(path.c_str(), "r+b");  // again within the same clock step
    ASSERT_NE(f, nullptr);
    std::fputs("[Main]\r\nValue=3\r\n", f);
    std::fclose(f);
  }
  EXPECT_EQ(read(), u"3");
  settle();
  EXPECT_EQ(read(), u"3");
  Write("other.ini", "[Main]\r\nValue=4\r\n");
  // The rename puts a different file of the same size under the old name.
  std::filesystem::rename(scratch_.Path("other.ini"), path);
  EXPECT_EQ(read(), u"4");
  settle();
  EXPECT_EQ(read(), u"4");
  ASSERT_EQ(QyWriteProfileString(u"Main", u"Value", u"5", file.c_str()), 1);
  EXPECT_EQ(read(), u"5");
  settle();
  EXPECT_EQ(read(), u"5");
  std::filesystem::remove(path);
  EXPECT_EQ(read(), u"none");
}

TEST_F(ProfileStore, DeletingKeysAndSections) {
  std::u16string file = Name("d.ini");
  ASSERT_EQ(QyWriteIniString(u"One", u"a", u"1", file.c_str()), 1);
  ASSERT_EQ(QyWriteIniString(u"One", u"b", u"2", file.c_str()), 1);
  ASSERT_EQ(QyWriteIniString(u"Two", u"c", u"3", file.c_str()), 1);
  // A null value deletes the key, and the names match in any case here too.
  EXPECT_EQ(QyWriteProfileString(u"ONE", u"A", nullptr, file.c_str()), 1);
  EXPECT_EQ(QyGetProfileString(u"One", u"a", u"gone", file.c_str()), u"gone");
  EXPECT_EQ(QyGetProfileString(u"One", u"b", u"", file.c_str()), u"2");
  // A null key deletes the whole section, header included, which is why the decoded file below
  // begins with [Two].
  EXPECT_EQ(QyWriteIniString(u"one", nullptr, nullptr, file.c_str()), 1);
  EXPECT_EQ(QyGetProfileString(u"One", u"b", u"gone", file.c_str()), u"gone");
  EXPECT_EQ(QyGetProfileString(u"Two", u"c", u"", file.c_str()), u"3");
  EXPECT_EQ(IconvUtf16ToUtf8(scratch_.Path("d.ini")), "[Two]\r\nc=3\r\n");
  // Deleting what is not there succeeds and changes nothing.
  EXPECT_EQ(QyWriteIniString(u"Three", u"x", nullptr, file.c_str()), 1);
  // A deletion must not create the file it was asked to delete from.
  EXPECT_EQ(QyWriteIniString(u"Nope", nullptr, nullptr, Name("none.ini").c_str()), 1);
  EXPECT_FALSE(std::filesystem::exists(scratch_.Path("none.ini")));
}

TEST_F(ProfileStore, MissingIniFileIsCreatedAsUtf16WithItsMark) {
  std::u16string file = Name("new.ini");
  ASSERT_EQ(QyWriteProfileString(u"地図", u"名前", u"測量 データ", file.c_str()), 1);
  std::string bytes = Read("new.ini");
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  // The expected text is spelled out as UTF-8 bytes. It starts directly with the section: a file
  // created by a write to a named file has no empty first line, unlike one created through
  // QySetProfileFile.
  EXPECT_EQ(IconvUtf16ToUtf8(scratch_.Path("new.ini")),
            "[\xE5\x9C\xB0\xE5\x9B\xB3]\r\n\xE5\x90\x8D\xE5\x89\x8D=\xE6\xB8\xAC\xE9\x87\x8F "
            "\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF\r\n");
  EXPECT_EQ(QyGetProfileString(u"地図", u"名前", u"", file.c_str()), u"測量 データ");
}

TEST_F(ProfileStore, ReadsBeforeAnyDefaultProfileGiveTheDefault) {
  // Calls without a file argument go to the default profile. After the reset there is none, so the
  // caller's default comes back and the file name is empty.
  EXPECT_EQ(QyGetProfileInt(u"App", u"Count", 42), 42);
  EXPECT_EQ(QyGetProfileString(u"App", u"Name", u"x"), u"x");
  EXPECT_EQ(QyGetProfileFile(0), u"");
}

// Writes to this store report success and keep nothing, so reads return the caller's default. The
// name works both as a file argument and as the default profile.
TEST_F(ProfileStore, NoneStoreInAnyCase) {
  for (const char16_t* none : {u"@None", u"@none", u"@NONE"}) {
    EXPECT_EQ(QyWriteProfileString(u"S", u"k", u"v", none), 1);
    EXPECT_EQ(QyWriteProfileInt(u"S", u"n", 5, none), 1);
    EXPECT_EQ(QyGetProfileString(u"S", u"k", u"default", none), u"default");
    EXPECT_EQ(QyGetProfileInt(u"S", u"n", 9, none), 9);
  }
  QySetProfileFile(u"@None");
  EXPECT_EQ(QyWriteProfileInt(u"S", u"n", 5), 1);
  EXPECT_EQ(QyGetProfileInt(u"S", u"n", 9), 9);
  // Covers the config folder too, since XDG_CONFIG_HOME points below this folder.
  EXPECT_TRUE(std::filesystem::is_empty(scratch_.Path()));
}

TEST_F(ProfileStore, RegStoreLivesUnderTheConfigFolder) {
  // Asking for the path creates nothing; the check for an empty folder below depends on that.
  EXPECT_EQ(QyGetRegProfilePath(), Name("config/velunor/registry.ini"));
  QySetProfileFile(u"@Reg");
  EXPECT_TRUE(std::filesystem::is_empty(scratch_.Path()));  // no file, no lock files
  // The first write creates the missing folders along with the file. The read after it names the
  // store explicitly and in other case, and reaches the same file.
  EXPECT_EQ(QyWriteProfileInt(u"App", u"InitI", 3), 1);
  EXPECT_EQ(QyGetProfileInt(u"app", u"initi", 0, u"@REG"), 3);
  EXPECT_TRUE(std::filesystem::exists(scratch_.Path("config/velunor/registry.ini")));
}

TEST_F(ProfileStore, FirstWriteSetsTheProgramsIniFile) {
  // The home path stands in for the program file, so its ".ini" is here.
  QySetHomeFolder(Name("velunor").c_str());
  // A read with no default profile set neither chooses a file nor creates one; that is left to the
  // first write.
  EXPECT_EQ(QyGetProfileInt(u"App", u"InitI", 7), 7);
  EXPECT_TRUE(std::filesystem::is_empty(scratch_.Path()));
  EXPECT_EQ(QyWriteProfileInt(u"App", u"InitI", 8), 1);
  // Cleared before the name is asked for, to show that the write fixed the default profile and
  // that it no longer follows the home folder.
  QySetHomeFolder(nullptr);
  EXPECT_EQ(QyGetProfileFile(0), Name("velunor.ini"));
  EXPECT_EQ(Read("velunor.ini"), "\xFF\xFE" + Utf16Le(u"\r\n[App]\r\nInitI=8\r\n"));
}

TEST_F(ProfileStore, MissingProfileIsCreatedAsUtf16) {
  QySetProfileFile(Name("app.ini").c_str());
  // The explicit length of 6 is needed because the literal contains zero bytes, at which a plain C
  // string would end. The content is the mark FF FE followed by one empty line in UTF-16.
  EXPECT_EQ(Read("app.ini"), std::string("\xFF\xFE\r\0\n\0", 6));
  // There was no earlier content to back up, and the lock file must not outlive the call.
  EXPECT_FALSE(std::filesystem::exists(scratch_.Path("app.ini.bak")));
  EXPECT_FALSE(std::filesystem::exists(scratch_.Path("app.ini.sem1")));
  ASSERT_EQ(QyWriteProfileInt(u"App", u"InitI", 1), 1);
  EXPECT_EQ(Read("app.ini"), "\xFF\xFE" + Utf16Le(u"\r\n[App]\r\nInitI=1\r\n"));
  EXPECT_EQ(QyGetProfileFileName(), Name("app.ini"));
  // A null name keeps the profile's own base name and a null extension keeps ".ini". A given name
  // lands in the profile's folder, so "other" becomes other.ini beside app.ini.
  EXPECT_EQ(QyGetProfileFileName(nullptr, u".log"), Name("app.log"));
  EXPECT_EQ(QyGetProfileFileName(u"other", nullptr), Name("other.ini"));
}

TEST_F(ProfileStore, Utf8MarkedProfileIsAlwaysConverted) {
  // The Name line ends in a bare line feed on purpose: the converted file has CR LF there, while
  // the backup keeps the original bytes. The conversion also puts an empty line after the mark.
  Write("u8.ini", "\xEF\xBB\xBF[App]\r\nName=\xE6\xB8\xAC\xE9\x87\x8F\nUTF16=0\r\n");
  QySetProfileFile(Name("u8.ini").c_str());
  EXPECT_EQ(Read("u8.ini.bak"), "\xEF\xBB\xBF[App]\r\nName=\xE6\xB8\xAC\xE9\x87\x8F\nUTF16=0\r\n");
  EXPECT_EQ(Read("u8.ini"), "\xFF\xFE" + Utf16Le(u"\r\n[App]\r\nName=測量\r\nUTF16=0\r\n"));
  EXPECT_EQ(QyGetProfileString(u"App", u"Name", u""), u"測量");
}

TEST_F(ProfileStore, UnmarkedProfileFollowsItsUtf16Option) {
  Write("keep.ini", "[Profile]\r\nUTF16=0\r\n[App]\r\nA=1\r\n");
  QySetProfileFile(Name("keep.ini").c_str());
  // With UTF16=0 the file stays byte for byte as it was, and no backup is made.
  EXPECT_EQ(Read("keep.ini"), "[Profile]\r\nUTF16=0\r\n[App]\r\nA=1\r\n");
  EXPECT_FALSE(std::filesystem::exists(scratch_.Path("keep.ini.bak")));

  Write("conv.ini", "[Profile]\r\nUTF16=1\r\n[App]\r\nA=1\r\n");
  QySetProfileFile(Name("conv.ini").c_str());
  EXPECT_EQ(Read("conv.ini.bak"), "[Profile]\r\nUTF16=1\r\n[App]\r\nA=1\r\n");
  EXPECT_EQ(Read("conv.ini"), "\xFF\xFE" + Utf16Le(u"\r\n[Profile]\r\nUTF16=1\r\n[App]\r\nA=1\r\n"));

  // Already UTF-16 with its mark, so setting it as the profile must not rewrite it; a second
  // conversion would show as an added empty line at the top.
  std::string marked = "\xFF\xFE" + Utf16Le(u"[Profile]\r\nUTF16=1\r\n");
  Write("marked.ini", marked);
  QySetProfileFile(Name("marked.ini").c_str());
  EXPECT_EQ(Read("marked.ini"), marked);
}

TEST_F(ProfileStore, OverlongLinesAreConvertedInPieces) {
  std::string line(100000, 'x');
  Write("long.ini", "[Profile]\r\nUTF16=1\r\n" + line + "\r\n");
  QySetProfileFile(Name("long.ini").c_str());
  std::string bytes = Read("long.ini");
  std::string head = "\xFF\xFE" + Utf16Le(u"\r\n[Profile]\r\nUTF16=1\r\n");
  ASSERT_EQ(bytes.compare(0, head.size(), head), 0);
  // The long line comes back as two lines of the text reader's line buffer.
  std::string rest = bytes.substr(head.size());
  std::string line_end = Utf16Le(u"\r\n");
  // Every x is the byte pair 78 00, so the pattern 0D 00 0A 00 can match only at a real line end.
  size_t first_end = rest.find(line_end);
  ASSERT_NE(first_end, std::string::npos);
  // Offsets count bytes, so half of one is a number of characters. The cut position is left open
  // apart from this upper bound; the next check requires the two pieces to add up to 100,000
  // characters, so none is lost at the cut.
  EXPECT_LT(first_end / 2, 80000u);
  EXPECT_EQ(rest, Utf16Le(std::u16string(first_end / 2, u'x')) + line_end +
                      Utf16Le(std::u16string(100000 - first_end / 2, u'x')) + line_end);
}

TEST_F(ProfileStore, SemaphoreOptionSetsTheWriteLockModeOnlyOnAChange) {
  Write("s.ini", "[Profile]\r\nSemaphore=0\r\n");
  // 2 is the mode after a reset, before a profile has set another.
  EXPECT_EQ(QyGetProfileWriteLockMode(), 2);
  QySetProfileFile(Name("s.ini").c_str());
  EXPECT_EQ(QyGetProfileWriteLockMode(), 0);
  // The new content would give mode 3 if the file were read again, so a mode still at 0 proves
  // that it was not.
  Write("s.ini", "[Profile]\r\nSemaphore=3\r\n");
  std::u16string upper = Name("s.ini");
  // Lower-case ASCII letters lie 32 above their capitals, as with 'a' 97 and 'A' 65; other
  // characters of the path stay as they are.
  for (char16_t& c : upper) c = (c >= u'a' && c <= u'z') ? c - 32 : c;
  QySetProfileFile(upper.c_str());  // same name in other case: nothing re-read
  EXPECT_EQ(QyGetProfileWriteLockMode(), 0);
  EXPECT_EQ(QyGetProfileFile(0), Name("s.ini"));
}

// Each scope puts back the mode it found. The inner one finds 0 and restores 0, so the mode 2
// returns only when the outer scope ends.
TEST_F(ProfileStore, ProfileLockScopesRestoreTheWriteLockMode) {
  EXPECT_EQ(QyGetProfileWriteLockMode(), 2);
  {
    QyProfileLock outer;
    EXPECT_EQ(QyGetProfileWriteLockMode(), 0);
    {
      QyProfileLock inner;
      EXPECT_EQ(QyWriteIniString(u"S", u"k", u"v", Name("l.ini").c_str()), 1);
    }
    EXPECT_EQ(QyGetProfileWriteLockMode(), 0);
  }
  EXPECT_EQ(QyGetProfileWriteLockMode(), 2);
}

TEST_F(ProfileStore, ReadOnlyScopeWritesNothing) {
  {
    _csReadOnly read_only(1);
    // 2 means skipped because of the read-only scope, distinct from 1 for written and 0 for
    // failed.
    EXPECT_EQ(QyWriteIniString(u"S", u"k", u"v", Name("r.ini").c_str()), 2);
  }
  EXPECT_FALSE(std::filesystem::exists(scratch_.Path("r.ini")));
  EXPECT_EQ(QyWriteIniString(u"S", u"k", u"v", Name("r.ini").c_str()), 1);
}

TEST_F(ProfileStore, ThreadsWriteOneFileWithoutLoss) {
  const std::u16string file = Name("threads.ini");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop changes it while the threads run; file by reference
    // is fine, since it outlives the joins below. Each thread writes 50 keys of its own, so no
    // write may overwrite another's key and a missing one is a lost write.
    threads.emplace_back([t, &file] {
      for (int i = 0; i < 50; ++i) {
        QyWriteProfileInt(u"T", plat::Format(u"t%d_%d", t, i).c_str(), i, file.c_str());
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) {
    for (int i = 0; i < 50; ++i) {
      // The default -1 lies outside the written range 0 to 49, so a lost key cannot pass as a
      // value.
      EXPECT_EQ(QyGetProfileInt(u"T", plat::Format(u"t%d_%d", t, i).c_str(), -1, file.c_str()), i);
    }
  }
}

// A missing folder is not created for a named file, as it is for the @Reg store.
TEST_F(ProfileStore, WriteIntoAMissingFolderFails) {
  EXPECT_EQ(QyWriteIniString(u"S", u"k", u"v", Name("no/such/dir.ini").c_str()), 0);
}

TEST_F(ProfileStore, ProfileObjectRemembersTheLastValue) {
  QySetProfileFile(Name("p.ini").c_str());
  // The section and key given here serve as the defaults for later calls; GetString can name
  // another key, as with "Other" below.
  QyProfile dialog(u"FileDlg", u"LastFolder");
  dialog.WriteString(u"/data/maps");
  EXPECT_EQ(dialog.GetString(), u"/data/maps");
  EXPECT_EQ(dialog.LastValue(), u"/data/maps");
  EXPECT_EQ(dialog.GetString(u"Other", u"none"), u"none");
  // With neither section nor key the object reads the default passed in, and its write must leave
  // nothing behind under empty names.
  QyProfile empty(nullptr, nullptr);
  EXPECT_EQ(empty.GetString(nullptr, u"d"), u"d");
  empty.WriteString(u"x");
  EXPECT_EQ(QyGetProfileString(u"", u"", u"unset"), u"unset");
}

// While another process rewrites the file, a reader sees the old content or
// the new, never a missing value.
TEST_F(ProfileStore, ReadersNeverSeeAHalfWrittenFile) {
  const std::u16string file = Name("busy-read.ini");
  // Written before the fork, so the key exists from the reader's first look and a miss can only
  // come from the rewriting.
  ASSERT_EQ(QyWriteProfileString(u"Keep", u"stable", u"yes", file.c_str()), 1);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    for (int i = 0; i < 300; ++i) {
      QyWriteProfileString(u"Churn", plat::Format(u"k%03d", i).c_str(), u"some longer value text", file.c_str());
    }
    // _exit ends the child without running the fixture's teardown and destructors, which belong to
    // the parent still using the scratch folder.
    _exit(0);
  }
  int misses = 0;
  int status = 0;
  // WNOHANG makes waitpid return 0 while the child still runs, so the parent keeps reading for the
  // child's whole lifetime; the call that ends the loop also reaps it.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (QyGetProfileString(u"Keep", u"stable", u"missing", file.c_str()) != u"yes") ++misses;
  }
  EXPECT_EQ(misses, 0);
  // The last of the 300 keys shows that the child got through its writes.
  EXPECT_EQ(QyGetProfileString(u"Churn", u"k299", u"", file.c_str()), u"some longer value text");
}

// A write whose lock files stay taken for the whole waiting time is not
// written and says so; once they are free it goes through.
TEST_F(ProfileStore, WriteThatCannotTakeTheLockFilesReportsFailure) {
  Write("busy.ini", "[Profile]\r\nSemaphore=1\r\n");
  const std::u16string file = Name("busy.ini");
  QySetProfileFile(file.c_str());
  ASSERT_EQ(QyGetProfileWriteLockMode(), 1);
  // Few attempts keep the wait for the taken lock short. The call returns the former count, which
  // is put back at the end.
  int old_attempts = QySetProfileLockAttempts(3);
  {
    // Holds the lock files for the same file name until the block ends, which makes the first
    // write below fail and lets the second through.
    QySemaphore holder(file);
    ASSERT_EQ(holder.IsLocked(), 1);
    EXPECT_EQ(QyWriteProfileInt(u"App", u"n", 1), 0);
    EXPECT_EQ(Read("busy.ini"), "[Profile]\r\nSemaphore=1\r\n");
  }
  EXPECT_EQ(QyWriteProfileInt(u"App", u"n", 2), 1);
  EXPECT_EQ(QyGetProfileInt(u"App", u"n", 0), 2);
  QySetProfileLockAttempts(old_attempts);
}

// Two processes write 200 keys each into one ini file whose write-lock mode
// is 1 (the lock files around each write); every key must be there after.
TEST_F(ProfileStore, TwoProcessesWithLockFilesLoseNoWrite) {
  Write("shared.ini", "[Profile]\r\nSemaphore=1\r\n");
  const std::u16string file = Name("shared.ini");
  constexpr int kKeys = 200;
  pid_t children[2];
  for (int p = 0; p < 2; ++p) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Drops the state inherited through fork, so each child sets up its profile and lock mode
      // from the file itself.
      QyResetProfileStore();
      QySetProfileFile(file.c_str());
      // A wrong lock mode counts as failure from the start; otherwise the children could pass
      // without having used the lock files at all.
      int failures = QyGetProfileWriteLockMode() == 1 ? 0 : 1000;
      for (int i = 0; i < kKeys; ++i) {
        std::u16string key = plat::Format(u"p%d_k%03d", p, i);
        // The value encodes the process and the index, so p1_k005 holds 1005 and a key carrying
        // the other process's value is noticed as well.
        if (QyWriteProfileInt(u"Keys", key.c_str(), p * 1000 + i) != 1) ++failures;
      }
      // Reduced to 0 or 1 because an exit status keeps only 8 bits: 256 failures passed on
      // directly would look like success.
      _exit(failures == 0 ? 0 : 1);
    }
    children[p] = pid;
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WIFEXITED has to hold first: a child ended by a signal has no valid exit status.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Counted and checked once, so that a broken lock gives one failure with a number instead of up
  // to 400 messages.
  int missing = 0;
  for (int p = 0; p < 2; ++p) {
    for (int i = 0; i < kKeys; ++i) {
      std::u16string key = plat::Format(u"p%d_k%03d", p, i);
      if (QyGetProfileInt(u"Keys", key.c_str(), -1, file.c_str()) != p * 1000 + i) ++missing;
    }
  }
  EXPECT_EQ(missing, 0);
  // Neither lock file may remain after the last write, or later writers would have to wait for it.
  EXPECT_FALSE(std::filesystem::exists(scratch_.Path("shared.ini.sem1")));
  EXPECT_FALSE(std::filesystem::exists(scratch_.Path("shared.ini.sem2")));
}

}  // namespace
