// The module self-update: a staged executable replaces a running copy in a
// scratch program folder once that copy ends, with numbered backups; a
// running update is left alone.
#include "app/module_update.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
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
  // Waits for the condition, up to the seconds given.
  static bool Within(double seconds, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  std::string program;
};

TEST_F(ModuleUpdate, NothingStagedOrOnlyACheck) {
  fs::remove(program + "-");
  EXPECT_EQ(UpdateStagedModules(plat::FromUtf8(program), u"", false), 0);
  EXPECT_FALSE(fs::exists(scratch.Path("prog/bak")));
  fs::copy_file("/bin/true", program + "-");
  EXPECT_EQ(UpdateStagedModules(plat::FromUtf8(program), u"", true), 1);
  EXPECT_FALSE(fs::exists(scratch.Path("prog/bak"))) << "a check copies nothing";
  EXPECT_EQ(QyGetProfileString(u"OrvApp", u"update", u""), u"");
}

TEST_F(ModuleUpdate, AStagedExecutableReplacesARunningCopyWithTheNextBackupNumber) {
  fs::create_directories(scratch.Path("prog/bak"));
  for (const char* old : {"velunor$1", "velunor$2", "velunor$3"}) std::ofstream(scratch.Path("prog/bak/") + old) << old;
  const std::string before = Bytes(program), staged = Bytes(program + "-");
  // The copy runs while the update starts.
  const pid_t running = fork();
  ASSERT_GE(running, 0);
  if (running == 0) {
    execl(program.c_str(), "velunor", "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_TRUE(Within(5, [&] {
    std::error_code error;
    return fs::read_symlink("/proc/" + std::to_string(running) + "/exe", error).string() == program;
  }));
  ASSERT_EQ(UpdateStagedModules(plat::FromUtf8(program), u"-prmdir x", false), 1);
  EXPECT_EQ(Bytes(scratch.Path("prog/bak/velunor$4")), before) << "the backup takes the next number";
  EXPECT_EQ(Bytes(scratch.Path("prog/bak/velunor$1")), "velunor$1") << "earlier backups stay";
  const std::u16string script = QyGetProfileString(u"OrvApp", u"update", u"");
  ASSERT_FALSE(script.empty());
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
}

}  // namespace
