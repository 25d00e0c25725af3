/*
 * Saves and opens small objects by path in scratch folders and checks the result codes, the
 * object's state and the files left on disk. The test objects supply just the body of a file
 * through LoadBinary and SaveBinary; OrvBase does the rest around these calls, such as backups,
 * locks, passwords and zipping. A typical test saves with one object and opens with a second one
 * whose data was changed first, so that a match shows the value came from the file. The deferred
 * load also needs a project finder, a change callback and a cursor service, which are hooked in
 * for that test.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "core/orv_base.h"
#include "core/orv_change_hook.h"
#include "core_test_util.h"
#include "foundation/qy_scoped_hook.h"
#include "foundation/qy_wait_cursor.h"
#include "../support/scoped_env.h"
#include "foundation/qy_file.h"
#include "foundation/qy_file_query.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_temp_name.h"
#include "test_records.h"

namespace {

struct SampleObject : OrvBase {
  core_test::SampleKind data;
  // A plain function pointer, so a lambda assigned to it must capture nothing and can use only
  // static or global state.
  void (*onRead)() = nullptr;  // called as the file is read
  int LoadBinary(CFile* file, int* code, QyProgress*) override {
    if (onRead) onRead();
    // Load gives 0 for success and an error code otherwise, while LoadBinary gives 1 or 0. The
    // result is turned round here, and the code is passed on only when the caller supplied a place
    // for it.
    const int result = data.Load(file);
    if (result != 0) {
      if (code) *code = result;
      return 0;
    }
    return 1;
  }
  int SaveBinary(CFile* file, int*, QyProgress*) override { return data.Save(file); }
};

// std::filesystem and the system calls used here take narrow paths, while the object calls take
// UTF-16.
std::string Os(const std::u16string& path) { return plat::ToUtf8(path); }

}  // namespace

TEST(OrvObjectFile, SaveAndOpenByPath) {
  TestScratch dir;
  const std::u16string path = dir.Wide("a.nav");
  SampleObject object;
  object.data.number = 7;
  // Set so that the check after the save can see the flag being cleared.
  object.SetModified(1);
  int code = 0;
  ASSERT_EQ(object.SaveFile(path, &code, nullptr), 1);
  EXPECT_EQ(object.IsModified(), 0);
  EXPECT_EQ(object.GetStoredPathName(), path);
  // No file with a hyphen added to its name may stay beside the target once the save has
  // succeeded.
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/a-.nav"));
  EXPECT_GT(object.GetTimeValue(2), 0.0);

  SampleObject back;
  back.data.number = 0;
  ASSERT_EQ(back.OpenFile(path, &code, nullptr), 1);
  EXPECT_EQ(back.data.number, 7);
  EXPECT_EQ(back.GetPathName(), path);
  EXPECT_GT(back.GetTimeValue(1), 0.0);
  // A missing file gives 0 and code 100; the failed open is reported through the return value and
  // the code together.
  EXPECT_EQ(back.OpenFile(dir.Wide("missing.nav"), &code, nullptr), 0);
  EXPECT_EQ(code, 100);
  // The target has an extension but no name in front of it, which a save refuses with code 101.
  EXPECT_EQ(object.SaveFile(dir.Wide(".nav"), &code, nullptr), 0);
  EXPECT_EQ(code, 101);
}

TEST(OrvObjectFile, NumberedBackupsAndOpeningThem) {
  TestScratch dir;
  const std::u16string path = dir.Wide("a.nav");
  SampleObject object;
  ASSERT_EQ(object.SaveFile(path, nullptr, nullptr), 1);
  // Kept to compare with the backup later: a numbered backup must hold the bytes of the file as it
  // was before the new save.
  const std::vector<uint8_t> first = core_test::ReadAllBytes(path);
  // Backups 1 and 4 exist already. The next number is the highest plus one, 4 + 1 = 5, and the gap
  // at 2 and 3 is not filled.
  core_test::WriteAllBytes(dir.Wide("a$1.nav"), {1});
  core_test::WriteAllBytes(dir.Wide("a$4.nav"), {4});
  int number = 0;
  // Changes the data so that the new file differs from the one moved to the backup.
  object.data.number = 99;
  ASSERT_EQ(object.SaveFileSafely(path, &number, 0, nullptr, nullptr), 1);
  EXPECT_EQ(number, 5);
  EXPECT_EQ(core_test::ReadAllBytes(dir.Wide("a$5.nav")), first);

  // The backup is copied to the free number 3, so the number found on opening must come from the
  // file's name and not from the last save.
  std::filesystem::copy_file(Os(dir.Wide("a$5.nav")), Os(dir.Wide("a$3.nav")));
  SampleObject back;
  ASSERT_EQ(back.OpenFile(dir.Wide("a$3.nav"), nullptr, nullptr), 1);
  // Opening a$3.nav gives the object the path of a.nav and keeps the 3 apart, so a later save by
  // the stored path goes to the main file and not to the backup.
  EXPECT_EQ(back.GetStoredPathName(), path);
  EXPECT_EQ(back.GetOpenedBackupNumber(), 3);
  // The number of the first save, written before it was set to 99.
  EXPECT_EQ(back.data.number, 42);
  // Having just been opened, the backup counts as unchanged although the stored path names another
  // file.
  EXPECT_EQ(back.IsWatchedFileChanged(dir.Wide("a$3.nav")), 0);
}

TEST(OrvObjectFile, ProtectedFormThroughTheSameCalls) {
  TestScratch dir;
  const std::u16string path = dir.Wide("secret.nav");
  SampleObject object;
  int code = 0;
  // The third argument asks for the protected form, which needs a password. Without one the save
  // fails with 1005 before leaving a target or a hyphenated file behind.
  EXPECT_EQ(object.SaveFileSafely(path, nullptr, 1, &code, nullptr), 0);
  EXPECT_EQ(code, 1005);
  EXPECT_FALSE(std::filesystem::exists(Os(path)));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/secret-.nav"));

  object.SetPassword(u"pass", 0);
  object.data.name = u"protected";
  ASSERT_EQ(object.SaveFileSafely(path, nullptr, 1, &code, nullptr), 1);
  SampleObject noPassword;
  EXPECT_EQ(noPassword.OpenFile(path, &code, nullptr), 0);
  EXPECT_EQ(code, 1005);
  SampleObject wrong;
  wrong.SetPassword(u"wrong", 0);
  // Reset because the open without a password already left 1005 here; a leftover code would make
  // the next check pass for nothing.
  code = 0;
  EXPECT_EQ(wrong.OpenFile(path, &code, nullptr), 0);
  EXPECT_EQ(code, 1005);
  SampleObject right;
  right.SetPassword(u"pass", 0);
  // Emptied so that the expected name can only come from the decoded file.
  right.data.name.clear();
  ASSERT_EQ(right.OpenFile(path, &code, nullptr), 1);
  EXPECT_EQ(right.data.name, u"protected");
}

TEST(OrvObjectFile, BusyFilesAndCarriedPermissions) {
  TestScratch dir;
  const std::u16string path = dir.Wide("busy.nav");
  SampleObject object;
  ASSERT_EQ(object.SaveFile(path, nullptr, nullptr), 1);
  ::chmod(Os(path).c_str(), 0640);
  {
    // The holder lives in its own block, so the file is closed again before the shared reader
    // opens it. While it is held, the save must fail and must not replace the file.
    std::unique_ptr<QyFile> holder(QyOpenExisting(path, 2));  // nobody else may open it
    ASSERT_TRUE(holder);
    int code = 0;
    EXPECT_EQ(object.SaveFile(path, &code, nullptr), 0);
    EXPECT_EQ(code, 65637);
  }
  {
    // A reader that shares the file does not block the save, unlike the exclusive holder above.
    std::unique_ptr<QyFile> reader(QyOpenExisting(path, 1));  // a shared reader
    ASSERT_TRUE(reader);
    EXPECT_EQ(object.SaveFile(path, nullptr, nullptr), 1);
  }
  struct stat st {};
  ASSERT_EQ(::stat(Os(path).c_str(), &st), 0);
  // The mode was set to 0640 after the first save, and the successful save since then must have
  // carried it over to the new content. The mask 0777 leaves out the file type bits.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // The object's own lock is no obstacle, and the lock is taken again.
  object.SetPathName(path.c_str());
  ASSERT_EQ(object.LockFile(2), 1);
  EXPECT_EQ(object.SaveFile(path, nullptr, nullptr), 1);
  EXPECT_EQ(object.GetLockMode(0), 2);
}

TEST(OrvObjectFile, SecurityCopy) {
  TestScratch dir;
  SampleObject object;
  ASSERT_EQ(object.SaveSecurityCopy(dir.Wide("copy1.nav").c_str(), nullptr, nullptr), 1);
  EXPECT_EQ(object.GetSecurityCopyPath(), dir.Wide("copy1.nav"));
  // An object has one security copy at a time: writing copy2.nav deletes copy1.nav.
  ASSERT_EQ(object.SaveSecurityCopy(dir.Wide("copy2.nav").c_str(), nullptr, nullptr), 1);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/copy1.nav"));
  EXPECT_TRUE(std::filesystem::exists(dir.Path() + "/copy2.nav"));
  // A safe save removes the security copy.
  ASSERT_EQ(object.SaveFile(dir.Wide("main.nav"), nullptr, nullptr), 1);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/copy2.nav"));
  EXPECT_TRUE(object.GetSecurityCopyPath().empty());
}

namespace {
// Counts just the notices of kind 0, so other kinds sent during the load do not disturb the
// expected total of 1.
int g_notices = 0;
int CountNotice(int32_t kind, int32_t, int32_t, int32_t, int32_t, int32_t) {
  if (kind == 0) ++g_notices;
  return 0;
}
// The finder lambda captures nothing, so the project it returns has to be reachable from namespace
// scope.
OrvBase* g_project = nullptr;
}  // namespace

TEST(OrvObjectFile, DeferredLoadAgainstTheOwnerProject) {
  TestScratch dir;
  std::filesystem::create_directory(dir.Path() + "/proj");
  SampleObject saved;
  saved.data.number = 555;
  ASSERT_EQ(saved.SaveFile(dir.Wide("proj/layer.nav"), nullptr, nullptr), 1);

  OrvBase project;
  project.SetObjectId(3);
  // site.orv itself is never created. Its path alone gives the folder in which the relative name
  // layer.nav is looked up.
  project.SetPathName(dir.Wide("proj/site.orv").c_str());
  g_project = &project;
  // The hooks are declared after the project and therefore destroyed before it, so they do not
  // outlast the object they lead to.
  QyScopedHook finder(&OrvSetProjectFinder, [](int id) { return id == 3 ? g_project : nullptr; });
  QyScopedHook callback(&OrvSetChangeCallback, &CountNotice);
  g_notices = 0;

  // Without a progress object the wait cursor shows while the load runs.
  static int waitShown = 0, waitBegun = 0;
  // The counters are static, which lets the lambdas use them without a capture. waitShown rises
  // and falls while waitBegun only rises, so 0 and 1 after the load mean one begin with its
  // matching end.
  QyScopedHook cursor(&QySetWaitCursorService, QyWaitCursorService{[] {
                                                                      ++waitShown;
                                                                      ++waitBegun;
                                                                    },
                                                                    [] { --waitShown; }});
  SampleObject deferred;
  // The id 3 leads through the finder to the project, and the project's folder turns layer.nav
  // into proj/layer.nav.
  deferred.SetOwnerProjectId(3);
  deferred.SetPathName(u"layer.nav");
  deferred.SetParam(u"@ReadInfo", u"1");
  EXPECT_EQ(deferred.LoadDeferred(0, nullptr), 0);  // load state 0: nothing
  EXPECT_EQ(waitBegun, 0);
  deferred.SetLoadState(1);
  deferred.onRead = [] { EXPECT_EQ(waitShown, 1) << "the cursor shows while the file is read"; };
  ASSERT_EQ(deferred.LoadDeferred(0, nullptr), 1);
  deferred.onRead = nullptr;
  EXPECT_EQ(waitBegun, 1);
  EXPECT_EQ(waitShown, 0);
  EXPECT_EQ(deferred.GetLoadState(), 2);
  EXPECT_EQ(deferred.data.number, 555);
  // The second argument is the value for an absent parameter. Getting it back shows that the load
  // removed @ReadInfo, which was set to 1 before.
  EXPECT_EQ(deferred.GetParam(u"@ReadInfo", u"gone"), u"gone");
  EXPECT_EQ(g_notices, 1);
  // The load state is now 2, so a second call does nothing and gives 0.
  EXPECT_EQ(deferred.LoadDeferred(0, nullptr), 0);

  SampleObject missing;
  missing.SetPathName(u"nothing.nav");
  missing.SetLoadState(1);
  EXPECT_EQ(missing.LoadDeferred(0, nullptr), 0);
  // A failed load leaves the state at 1, so the object still counts as waiting to be loaded.
  EXPECT_EQ(missing.GetLoadState(), 1);
}

namespace {

// Writes half of its image, tells the parent and waits to be killed.
struct StalledObject : OrvBase {
  int notify = -1;
  int wait = -1;
  int SaveBinary(CFile* file, int*, QyProgress*) override {
    // 65536 bytes, flushed below so that they have reached the file before the parent hears of it.
    std::vector<uint8_t> part(1 << 16, 0x11);
    file->Write(part.data(), static_cast<unsigned>(part.size()));
    file->Flush();
    char c = 1;
    (void)!::write(notify, &c, 1);
    (void)!::read(wait, &c, 1);
    return 0;
  }
};

}  // namespace

TEST(OrvObjectFile, SaveKilledHalfWayLeavesThePreviousFile) {
  TestScratch dir;
  const std::u16string path = dir.Wide("layer.nav");
  SampleObject previous;
  previous.data.number = 31;
  ASSERT_EQ(previous.SaveFile(path, nullptr, nullptr), 1);
  const std::vector<uint8_t> before = core_test::ReadAllBytes(path);
  int notify[2], wait[2];
  ASSERT_EQ(::pipe(notify), 0);
  ASSERT_EQ(::pipe(wait), 0);
  // The child inherits both ends of both pipes. Nothing is ever written to the wait pipe, and the
  // child's own copy of its write end keeps the read from ending, so the save stays stuck in
  // SaveBinary.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    StalledObject stalled;
    stalled.notify = notify[1];
    stalled.wait = wait[0];
    int number = 0;
    stalled.SaveFileSafely(path, &number, 0, nullptr, nullptr);
    ::_exit(0);
  }
  char c = 0;
  // Blocks until the child has written its part, so the kill falls in the middle of the save.
  ASSERT_EQ(::read(notify[0], &c, 1), 1);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  for (int fd : {notify[0], notify[1], wait[0], wait[1]}) ::close(fd);
  // Shows that the child died from the signal and did not get as far as its own exit.
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(core_test::ReadAllBytes(path), before);
  SampleObject back;
  ASSERT_EQ(back.OpenFile(path, nullptr, nullptr), 1);
  EXPECT_EQ(back.data.number, 31);
}

namespace {

// A temporary folder of the test's own ($TMPDIR) for the zipped forms.
class ScopedTempFolder {
 public:
  // Made runs while the argument of env_ is worked out, so the folder exists before TMPDIR names
  // it.
  explicit ScopedTempFolder(const std::string& path) : env_("TMPDIR", Made(path)) {}

 private:
  static const std::string& Made(const std::string& path) {
    std::filesystem::create_directories(path);
    return path;
  }
  ScopedEnv env_;
};

// python3's zipfile: exit status 0 when the archive holds exactly that entry.
int CheckSingleEntry(const std::string& archive, const std::string& entry) {
  // The paths go in as arguments in single quotes, so they may hold spaces but no single quote.
  // testzip reads the entries and compares their checksums, giving None when all match.
  const std::string command = "python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
                              "sys.exit(0 if z.namelist()==[sys.argv[2]] and z.testzip() is None "
                              "else 1)\" '" + archive + "' '" + entry + "'";
  return std::system(command.c_str());
}

}  // namespace

TEST(OrvObjectFile, ZippedTargetsAreArchivesOfOneEntry) {
  TestScratch dir;
  // The temporary folder lies apart from the targets, so its being empty tells whether a save or
  // an open left something there.
  ScopedTempFolder temp(dir.Path() + "/temp");
  struct Case { std::string file, entry; };
  // A trailing zz in either case is taken off and the rest of the extension goes to upper case:
  // a.navzz holds a.NAV and b.shpZZ holds b.SHP. An atav target keeps its extension, and its entry
  // has the hyphenated name, c-.atav.
  for (const Case& c : std::vector<Case>{{"a.navzz", "a.NAV"}, {"b.shpZZ", "b.SHP"}, {"c.atav", "c-.atav"}}) {
    SCOPED_TRACE(c.file);
    const std::u16string path = dir.Wide(c.file);
    SampleObject object;
    object.data.number = 31;
    int code = 0;
    ASSERT_EQ(object.SaveFile(path, &code, nullptr), 1);
    EXPECT_EQ(object.GetStoredPathName(), path);
    EXPECT_EQ(CheckSingleEntry(Os(path), c.entry), 0);
    EXPECT_TRUE(std::filesystem::is_empty(Os(QyGetTempFolder())));  // the temporary file went

    SampleObject back;
    back.data.number = 0;
    ASSERT_EQ(back.OpenFile(path, &code, nullptr), 1);
    EXPECT_EQ(back.data.number, 31);
    EXPECT_EQ(back.GetPathName(), path);
    EXPECT_TRUE(std::filesystem::is_empty(Os(QyGetTempFolder())));  // so did the extracted entry
  }
}

// The zipped form's temporary file was "<name>-<ext>" in the shared
// temporary folder: a link another user put there under that name made the
// save write through it. Now the file goes to the process's own folder.
TEST(OrvObjectFile, ZippedSaveDoesNotWriteThroughALinkInTheSharedFolder) {
  TestScratch dir;
  ScopedTempFolder temp(dir.Path() + "/temp");
  TestScratch::WriteBytes(dir.Path() + "/victim", "precious");
  QySplitPath parts(dir.Wide("a.navzz"));
  // Builds the link in the folder the save will find through TMPDIR, so it must be planted after
  // that variable is set and before the save.
  const std::string planted = dir.Path() + "/temp/" + Os(parts.Name() + u"-" + parts.Ext());
  std::filesystem::create_symlink(dir.Path() + "/victim", planted);
  SampleObject object;
  object.data.number = 7;
  int code = 0;
  ASSERT_EQ(object.SaveFile(dir.Wide("a.navzz"), &code, nullptr), 1) << code;
  EXPECT_EQ(TestScratch::ReadFile(dir.Path() + "/victim"), "precious");
  // The link is neither followed nor replaced or deleted by the save.
  EXPECT_TRUE(std::filesystem::is_symlink(planted));
  EXPECT_EQ(CheckSingleEntry(dir.Path() + "/a.navzz", "a.NAV"), 0);
  SampleObject back;
  ASSERT_EQ(back.OpenFile(dir.Wide("a.navzz"), &code, nullptr), 1);
  EXPECT_EQ(back.data.number, 7);
}

TEST(OrvObjectFile, ZippedNameHoldingAPlainFileOrSeveralEntries) {
  TestScratch dir;
  ScopedTempFolder temp(dir.Path() + "/temp");
  SampleObject object;
  object.data.number = 12;
  ASSERT_EQ(object.SaveFile(dir.Wide("plain.nav"), nullptr, nullptr), 1);
  // Gives a plain object file a zipped name. Opening it must notice that it is no archive and read
  // it directly.
  std::filesystem::rename(dir.Path() + "/plain.nav", dir.Path() + "/plain.navZZ");
  SampleObject back;
  back.data.number = 0;
  ASSERT_EQ(back.OpenFile(dir.Wide("plain.navZZ"), nullptr, nullptr), 1);
  EXPECT_EQ(back.data.number, 12);

  // Two entries: read as a plain file, which is no object file.
  const std::string command = "cd '" + dir.Path() + "' && python3 -c \"import zipfile; "
                              "z=zipfile.ZipFile('two.navzz','w'); z.writestr('a.NAV', "
                              "open('plain.navZZ','rb').read()); z.writestr('b.NAV', 'x'); z.close()\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(back.OpenFile(dir.Wide("two.navzz"), nullptr, nullptr), 0);
}

TEST(OrvObjectFile, ZippedTargetWithNumberedBackupKeepsTheOldArchive) {
  TestScratch dir;
  ScopedTempFolder temp(dir.Path() + "/temp");
  const std::u16string path = dir.Wide("r.navzz");
  SampleObject object;
  object.data.number = 1;
  ASSERT_EQ(object.SaveFile(path, nullptr, nullptr), 1);
  const std::vector<uint8_t> first = core_test::ReadAllBytes(path);
  int number = 0;
  object.data.number = 2;
  ASSERT_EQ(object.SaveFileSafely(path, &number, 0, nullptr, nullptr), 1);
  // No earlier backup exists, so numbering starts at 1.
  EXPECT_EQ(number, 1);
  EXPECT_EQ(core_test::ReadAllBytes(dir.Wide("r$1.navzz")), first);
  SampleObject old, now;
  // The backup keeps the zipped extension behind its number, so it is unpacked on opening like the
  // main file.
  ASSERT_EQ(old.OpenFile(dir.Wide("r$1.navzz"), nullptr, nullptr), 1);
  ASSERT_EQ(now.OpenFile(path, nullptr, nullptr), 1);
  EXPECT_EQ(old.data.number, 1);
  EXPECT_EQ(now.data.number, 2);
}
