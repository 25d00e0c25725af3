// The module self-update: a staged executable whose signed SHA-256 list holds
// replaces a running copy in a scratch program folder once that copy ends,
// with numbered backups; a running update is left alone. The key, the list
// and its signature are made by openssl and sha256sum; a staged file without
// a key setting, without a list, under a broken signature or with another
// sum is refused with a message and changes nothing. Without the updater the
// staged file takes its place at once; an updater that waits in vain asks
// the question program beside the module whether to go on.
#include "app/module_update.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "app/app_instance_guard.h"
#include "app/velunor_app.h"
#include "foundation/qy_profile_store.h"
#include "platform/plat_lock_file.h"
#include "foundation/qy_profile_values.h"
#include "../support/run_command.h"
#include "platform/plat_utf8.h"
#include "support/recorded_messages.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ModuleUpdate : public ScratchHome {
 protected:
  void SetUp() override {
    ScratchHome::SetUp();
    QySetProfileFile(scratch.Wide("velunor.ini").c_str());
    fs::create_directories(scratch.Path("prog"));
    program = scratch.Path("prog/velunor");
    // The running program: a copy of sleep; the new one: a copy of true.
    fs::copy_file("/bin/sleep", program);
    fs::copy_file("/bin/true", program + "-");
  }
  // An Ed25519 key made by openssl; the setting gets its public half.
  std::string MakeKey(const std::string& name, bool setting = true) {
    const std::string key = scratch.Path(name + ".pem");
    RunCommand("openssl genpkey -algorithm ed25519 -out '" + key + "' 2>&1");
    // The public key's DER form ends with its 32 raw bytes.
    const std::string hex =
        RunCommand("openssl pkey -in '" + key + "' -pubout -outform DER 2>/dev/null | tail -c 32 | od -An -tx1 | tr -d ' \\n'");
    EXPECT_EQ(hex.size(), 64u) << hex;
    if (setting) QyWriteProfileString(u"ModuleUpdate", u"PublicKey", plat::FromUtf8(hex).c_str());
    return key;
  }
  // The list of the staged file's sum (sha256sum), signed with the key.
  void SignStaged(const std::string& key) {
    RunCommand("cd '" + scratch.Path("prog") + "' && sha256sum velunor- > velunor-.sha256");
    RunCommand("openssl pkeyutl -sign -rawin -inkey '" + key + "' -in '" + program + "-.sha256' -out '" + program +
               "-.sha256.sig'");
    ASSERT_EQ(fs::file_size(program + "-.sha256.sig"), 64u);
  }
  // Waits for the condition, up to the seconds given.
  static bool Within(double seconds, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  // The program file run as a process (a copy of sleep, for 30 s); its pid
  // once the process runs it, else 0 (a started one is ended).
  pid_t StartRunningCopy() const {
    const pid_t running = fork();
    if (running < 0) return 0;
    if (running == 0) {
      execl(program.c_str(), "velunor", "30", static_cast<char*>(nullptr));
      _exit(127);
    }
    if (Within(5, [&] {
          std::error_code error;
          return fs::read_symlink("/proc/" + std::to_string(running) + "/exe", error).string() == program;
        }))
      return running;
    kill(running, SIGTERM);
    waitpid(running, nullptr, 0);
    return 0;
  }
  std::string program;
};

// At start-up a staged executable is taken only under the update guard:
// while another run holds it the start ends with the message and nothing
// changes; once it is free the update starts and the start ends.
TEST_F(ModuleUpdate, TheStartUpUpdatesUnderTheUpdateGuardOnly) {
  QySetProfileFile(scratch.Wide("prog/velunor.ini").c_str());
  SignStaged(MakeKey("key"));
  const std::string before = Bytes(program), staged = Bytes(program + "-");
  auto start = [&] {
    AppShell shell;
    CVelunorApp app;
    const int result = app.InitInstance(u"", shell, plat::FromUtf8(program));
    app.ExitInstance();
    QyResetProfileStore();
    return result;
  };
  {
    auto held = TakeInstanceGuard(CVelunorApp::kUpdateGuardName);
    ASSERT_TRUE(held);
    EXPECT_EQ(start(), 0);
  }
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], u"既に Velunor Ver2 が起動しています");
  EXPECT_TRUE(fs::exists(program + "-"));
  EXPECT_FALSE(fs::exists(scratch.Path("prog/bak"))) << "no backup while the guard is held";
  messages.clear();
  EXPECT_EQ(start(), 0);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(Bytes(scratch.Path("prog/bak/velunor$1")), before);
  EXPECT_TRUE(Within(10, [&] { return !fs::exists(program + "-"); }));
  EXPECT_EQ(Bytes(program), staged);
}

TEST_F(ModuleUpdate, NothingStagedOrOnlyACheck) {
  fs::remove(program + "-");
  EXPECT_EQ(UpdateStagedModules(plat::FromUtf8(program), u"", false), 0);
  EXPECT_FALSE(fs::exists(scratch.Path("prog/bak")));
  fs::copy_file("/bin/true", program + "-");
  SignStaged(MakeKey("key"));
  EXPECT_EQ(UpdateStagedModules(plat::FromUtf8(program), u"", true), 1);
  EXPECT_FALSE(fs::exists(scratch.Path("prog/bak"))) << "a check copies nothing";
  EXPECT_EQ(QyGetProfileString(u"OrvApp", u"update", u""), u"");
}

TEST_F(ModuleUpdate, AStagedExecutableReplacesARunningCopyWithTheNextBackupNumber) {
  fs::create_directories(scratch.Path("prog/bak"));
  for (const char* old : {"velunor$1", "velunor$2", "velunor$3"}) std::ofstream(scratch.Path("prog/bak/") + old) << old;
  SignStaged(MakeKey("key"));
  const std::string before = Bytes(program), staged = Bytes(program + "-");
  // The copy runs while the update starts.
  const pid_t running = StartRunningCopy();
  ASSERT_GT(running, 0);
  ASSERT_EQ(UpdateStagedModules(plat::FromUtf8(program), u"-prmdir x -admin 4321", false), 1);
  EXPECT_EQ(Bytes(scratch.Path("prog/bak/velunor$4")), before) << "the backup takes the next number";
  EXPECT_EQ(Bytes(scratch.Path("prog/bak/velunor$1")), "velunor$1") << "earlier backups stay";
  const std::u16string script = QyGetProfileString(u"OrvApp", u"update", u"");
  ASSERT_FALSE(script.empty());
  // The script repeats the administrator code: it and the tool are the
  // user's alone.
  struct stat info {};
  ASSERT_EQ(::lstat(plat::ToUtf8(script).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_NE(Bytes(plat::ToUtf8(script)).find("4321"), std::string::npos);
  ASSERT_EQ(::lstat(scratch.Path("prog/OrvUpTool.sh").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // While the copy runs the file is not replaced, and a second update is refused.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(Bytes(program), before);
  EXPECT_TRUE(fs::exists(program + "-"));
  EXPECT_EQ(StartModuleUpdater({plat::FromUtf8(program)}, {}), -1);
  EXPECT_EQ(UpdateStagedModules(plat::FromUtf8(program), u"", false), 0);
  // The copy ends: the staged file is renamed over it, the script and the tool go.
  kill(running, SIGTERM);
  waitpid(running, nullptr, 0);
  EXPECT_TRUE(Within(10, [&] { return !fs::exists(program + "-") && !fs::exists(plat::ToUtf8(script)); }));
  EXPECT_EQ(Bytes(program), staged);
  EXPECT_FALSE(fs::exists(scratch.Path("prog/OrvUpTool.sh")));
  EXPECT_TRUE(fs::exists(scratch.Path("prog/bak/velunor$4")));
  EXPECT_TRUE(Within(10, [&] { return !fs::exists(program + "-.sha256") && !fs::exists(program + "-.sha256.sig"); }));
}

TEST_F(ModuleUpdate, AStagedFileThatIsNotTheSignedOneIsRefused) {
  const std::string before = Bytes(program);
  struct Case {
    const char* name;
    std::function<void()> prepare;
    const char16_t* message;
  };
  const std::vector<Case> cases = {
      {"no key setting", [&] { SignStaged(MakeKey("key", false)); }, u"公開鍵が設定されていない"},
      {"key setting not a key", [&] {
         SignStaged(MakeKey("key", false));
         QyWriteProfileString(u"ModuleUpdate", u"PublicKey", u"00ff");
       }, u"公開鍵が設定されていない"},
      {"no list", [&] { MakeKey("key"); }, u"署名付きのハッシュ一覧がない"},
      {"signed by another key", [&] {
         SignStaged(MakeKey("other", false));
         MakeKey("key");
       }, u"署名が正しくない"},
      {"list changed after signing", [&] {
         SignStaged(MakeKey("key"));
         std::ofstream(program + "-.sha256", std::ios::app) << "\n";
       }, u"署名が正しくない"},
      {"staged file changed after signing", [&] {
         SignStaged(MakeKey("key"));
         std::ofstream(program + "-", std::ios::app) << "x";
       }, u"ハッシュが署名付きの一覧と一致しない"},
      {"list names another file", [&] {
         const std::string key = MakeKey("key");
         RunCommand("cd '" + scratch.Path("prog") + "' && cp velunor- other && sha256sum other > velunor-.sha256");
         RunCommand("openssl pkeyutl -sign -rawin -inkey '" + key + "' -in '" + program + "-.sha256' -out '" + program +
                    "-.sha256.sig'");
       }, u"ハッシュが署名付きの一覧と一致しない"},
  };
  for (const Case& c : cases) {
    fs::remove(program + "-");
    fs::copy_file("/bin/true", program + "-");
    fs::remove(program + "-.sha256");
    fs::remove(program + "-.sha256.sig");
    QyWriteProfileString(u"ModuleUpdate", u"PublicKey", nullptr);
    c.prepare();
    std::u16string refusal;
    EXPECT_EQ(UpdateStagedModules(plat::FromUtf8(program), u"-admin 4321", false, &refusal), 0) << c.name;
    EXPECT_NE(refusal.find(c.message), std::u16string::npos) << c.name << ": " << plat::ToUtf8(refusal);
    EXPECT_EQ(UpdateStagedModules(plat::FromUtf8(program), u"", true), 0) << c.name;
    // Nothing was changed or started.
    EXPECT_EQ(Bytes(program), before) << c.name;
    EXPECT_TRUE(fs::exists(program + "-")) << c.name;
    EXPECT_FALSE(fs::exists(scratch.Path("prog/bak"))) << c.name;
    EXPECT_FALSE(fs::exists(scratch.Path("prog/OrvUpTool.sh"))) << c.name;
    EXPECT_EQ(QyGetProfileString(u"OrvApp", u"update", u""), u"") << c.name;
  }
}

// When the updater tool cannot be written the staged file is renamed over
// the program at once, after its backup, and its signed list goes with it.
TEST_F(ModuleUpdate, WithoutTheUpdaterTheStagedFileTakesItsPlaceAtOnce) {
  SignStaged(MakeKey("key"));
  const std::string before = Bytes(program), staged = Bytes(program + "-");
  fs::create_directories(scratch.Path("prog/OrvUpTool.sh"));  // no tool can be written there
  EXPECT_EQ(UpdateStagedModules(plat::FromUtf8(program), u"", false), 1);
  EXPECT_EQ(Bytes(program), staged);
  EXPECT_EQ(Bytes(scratch.Path("prog/bak/velunor$1")), before);
  for (const char* gone : {"-", "-.sha256", "-.sha256.sig"}) EXPECT_FALSE(fs::exists(program + gone)) << gone;
  EXPECT_EQ(QyGetProfileString(u"OrvApp", u"update", u""), u"") << "no update script ran";
}

// The tool waits a second for the running copy, then asks; the question
// program's answers (a stub that logs each question) decide: Yes waits
// again, No or no question program gives the update up and drops the
// staged file; a copy that ends while the user answers is replaced.
TEST_F(ModuleUpdate, TheUpdaterAsksWhetherToGoOnWhileTheModuleStaysInUse) {
  const std::u16string tool = WriteModuleUpdaterTool(scratch.Wide("prog/"));
  ASSERT_FALSE(tool.empty());
  const std::string before = Bytes(program), staged = Bytes(program + "-");
  struct Case {
    const char* name;
    const char* answers;  // one a line; "end" ends the running copy and answers Yes
    bool questionProgram;
    int asked;
    bool replaced;
  };
  const Case cases[] = {
      {"yes then no", "yes\nno\n", true, 2, false},
      {"no", "no\n", true, 1, false},
      {"no question program", "", false, 0, false},
      {"the copy ends while asked", "end\n", true, 1, true},
  };
  for (const Case& c : cases) {
    fs::remove(program);
    fs::copy_file("/bin/sleep", program);
    fs::remove(program + "-");
    fs::copy_file("/bin/true", program + "-");
    fs::remove(scratch.Path("asked"));
    std::ofstream(scratch.Path("answers")) << c.answers;
    const std::string question = scratch.Path("prog/velunor-update-question");
    fs::remove(question);
    const pid_t running = StartRunningCopy();
    ASSERT_GT(running, 0);
    if (c.questionProgram) {
      std::ofstream(question) << "#!/bin/sh\n"
                              << "echo \"$1\" >> '" << scratch.Path("asked") << "'\n"
                              << "answer=$(sed -n \"$(wc -l < '" << scratch.Path("asked") << "')p\" '"
                              << scratch.Path("answers") << "')\n"
                              << "[ \"$answer\" = end ] && { kill " << running << "; exit 0; }\n"
                              << "[ \"$answer\" = yes ]\n";
      fs::permissions(question, fs::perms::owner_all);
    }
    RunCommand("/bin/sh '" + plat::ToUtf8(tool) + "' '" + program + "' '" + program + "-' 1");
    kill(running, SIGTERM);
    waitpid(running, nullptr, 0);
    const std::string asked = Bytes(scratch.Path("asked"));
    EXPECT_EQ(std::count(asked.begin(), asked.end(), '\n'), c.asked) << c.name << ": " << asked;
    if (c.asked > 0) {
      EXPECT_EQ(asked.substr(0, asked.find('\n')), program) << c.name;
    }
    EXPECT_EQ(Bytes(program), c.replaced ? staged : before) << c.name;
    EXPECT_FALSE(fs::exists(program + "-")) << c.name;
  }
}

}  // namespace
