/*
 * Checks the commands that start other programs: how their arguments are expanded and split, what
 * is refused, and how the project folder is copied. The command tests run against a fake shell
 * that records each start instead of performing it, with settings kept in a scratch profile file.
 * The last test hands the built copy arguments to the real rsync and so needs it installed.
 */
#include "mapview/map_program_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../support/scoped_env.h"
#include "../support/test_scratch.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "map_command_fixture.h"
#include "platform/plat_process.h"
#include "platform/plat_utf8.h"

namespace {

using Argv = std::vector<std::u16string>;

// The profile store is shared by the whole process, so it is reset before a test points it at its
// own file and again afterwards, while the scratch folder still exists. The variable's value has a
// blank on purpose: it shows whether a text is split before or after expansion.
class ProgramCommands : public MapCommandFixture {
 protected:
  ProgramCommands() {
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  }
  ~ProgramCommands() override { QyResetProfileStore(); }
  TestScratch scratch;
  ScopedEnv place{"SURVEY_PLACE", "/data/field 7"};
};

TEST_F(ProgramCommands, ExecExpandsEveryArgumentAndStartsWithoutAShell) {
  EXPECT_EQ(Run({u"Exec", u"/usr/bin/printf", u"%SURVEY_PLACE%", u"a;b"}), 1);
  ASSERT_EQ(shell.programs.size(), 1u);
  // The expanded blank does not split the argument, and a;b arrives as one word where a shell
  // would see two commands.
  EXPECT_EQ(shell.programs[0], (Argv{u"/usr/bin/printf", u"/data/field 7", u"a;b"}));
  EXPECT_EQ(Run({u"Exec"}), -3);
  shell.programStarts = false;
  EXPECT_EQ(Run({u"Exec", u"no-such-program"}), -3);
  // The failed start counts too: the fake records the attempt before it is refused.
  EXPECT_EQ(shell.programs.size(), 2u);
  EXPECT_EQ(records.clipboardWatchEnds, 2);  // not for the empty command
}

TEST_F(ProgramCommands, HandMemoRunsTheProgramOfTheSettings) {
  struct Case {
    const char16_t* setting;  // null: the scratch program
    Argv args;
    Argv started;
  };
  // The setting is expanded first and then split at blanks outside single quotes, so the unquoted
  // %SURVEY_PLACE%/memo becomes /data/field and 7/memo. The command's own arguments are expanded
  // but stay whole and follow the setting's words.
  const Case cases[] = {
      {u"/opt/memo/memo", {}, {u"/opt/memo/memo"}},
      {u"/bin/sh", {u"-c"}, {u"/bin/sh", u"-c"}},
      {u"'/opt/memo app/memo' --new", {u"%SURVEY_PLACE%"}, {u"/opt/memo app/memo", u"--new", u"/data/field 7"}},
      {u"%SURVEY_PLACE%/memo", {u"x"}, {u"/data/field", u"7/memo", u"x"}},
  };
  // A program file with a blank in its path is taken as it stands.
  const std::string memo = scratch.Write("memo tools/memo", "#!/bin/sh\n");
  const Case withBlank{nullptr, {u"x"}, {plat::FromUtf8(memo), u"x"}};
  for (const Case& c : {cases[0], cases[1], cases[2], cases[3], withBlank}) {
    // Rewritten for each case, so the command has to read the setting at every run. The temporary
    // string behind c_str() lives until the end of this statement, long enough for the call.
    QyWriteProfileString(u"App", kHandMemoKey, c.setting ? c.setting : plat::FromUtf8(memo).c_str());
    shell.programs.clear();
    for (const char16_t* name : {u"HandMemo", u"HandMemoExec"}) {
      Argv command{name};
      command.insert(command.end(), c.args.begin(), c.args.end());
      EXPECT_EQ(Run(command), 1);
    }
    ASSERT_EQ(shell.programs.size(), 2u);
    EXPECT_EQ(shell.programs[0], c.started);
    EXPECT_EQ(shell.programs[1], c.started);
  }
  QyWriteProfileString(u"App", kHandMemoKey, u"'unterminated");
  EXPECT_EQ(Run({u"HandMemo"}), -3);
}

TEST_F(ProgramCommands, CopyUpdateSavesAndCopiesTheProjectFolder) {
  project.filePath = u"/survey/site A/project.orv";
  struct Case {
    Argv command;
    bool starts;
    int result;
  };
  // In turn: no destination, a copy that starts with a surplus argument, and a copy that fails to
  // start.
  const Case cases[] = {
      {{u"CopyUpdate"}, true, -1},
      {{u"CopyUpdate", u"%SURVEY_PLACE%/copy", u"ignored"}, true, 1},
      {{u"CopyUpdate", u"/media/usb"}, false, -3},
  };
  for (const Case& c : cases) {
    shell.copyStarts = c.starts;
    EXPECT_EQ(Run(c.command), c.result);
  }
  // A missing destination is refused before saving, while the copy that fails to start has already
  // saved the project; hence two saves and two recorded copies for three commands.
  EXPECT_EQ(shell.saves, 2);
  ASSERT_EQ(shell.copies.size(), 2u);
  EXPECT_EQ(shell.copies[0].first, u"/survey/site A");
  EXPECT_EQ(shell.copies[0].second, u"/data/field 7/copy");
  project.filePath.clear();
  EXPECT_EQ(Run({u"CopyUpdate", u"/media/usb"}), -3);
  view.attached = false;
  EXPECT_EQ(Run({u"CopyUpdate", u"/media/usb"}), -3);
}

// A file that cannot be opened reads as an empty string, so a missing copy shows up as a failed
// comparison.
std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The copy's arguments run by the real rsync: subfolders come along, a file
// newer at the destination is kept, an older one is replaced.
TEST(FolderCopy, CopiesSubfoldersAndOnlyNewerFiles) {
  namespace fs = std::filesystem;
  TestScratch scratch;
  const fs::path source = scratch.Path("site"), destination = scratch.Path("usb/site");
  fs::create_directories(source / "photos");
  fs::create_directories(destination);
  scratch.Write("site/project.orv", "new project");
  scratch.Write("site/photos/p1.jpg", "photo");
  scratch.Write("site/notes.txt", "old notes");
  scratch.Write("usb/site/notes.txt", "newer notes");
  scratch.Write("usb/site/project.orv", "old project");
  const auto now = fs::file_time_type::clock::now();
  // Times are set after the writing, which would renew them, and hours apart so that the order is
  // certain: notes.txt is newer at the destination, project.orv at the source.
  fs::last_write_time(source / "notes.txt", now - std::chrono::hours(2));
  fs::last_write_time(destination / "notes.txt", now - std::chrono::hours(1));
  fs::last_write_time(destination / "project.orv", now - std::chrono::hours(3));

  plat::ProcessRun run;
  run.argv = FolderCopyArguments(plat::FromUtf8(source.string()), plat::FromUtf8(destination.string()));
  ASSERT_EQ(run.argv.front(), "rsync");
  run.capture = true;
  const plat::ProcessResult result = plat::RunProcess(run);
  ASSERT_TRUE(result.started);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(Read(destination / "photos/p1.jpg"), "photo");
  EXPECT_EQ(Read(destination / "project.orv"), "new project");
  EXPECT_EQ(Read(destination / "notes.txt"), "newer notes");
  // The folder's contents go straight into the destination; rsync given the source without a
  // trailing slash would nest a second site folder there.
  EXPECT_FALSE(fs::exists(destination / "site"));
}

}  // namespace
