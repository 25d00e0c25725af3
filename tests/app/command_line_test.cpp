// The command-line option table and the mode order.
#include <gtest/gtest.h>

#include "app/app_command_line.h"
#include "../support/test_scratch.h"

namespace {

struct ModeCase {
  const char16_t* line;
  AppMode mode;
  // In the table this is true only when the main program starts and -nosplash is not given.
  bool splash;
};

// Where a line names two modes, a fixed precedence decides, not the order typed: "-MrgPrj -Print
// x.png" prints although the merge comes first, while "-updateprj -mrgprj" updates although the
// merge comes last.
TEST(AppCommandLine, ModeOrderCaseAndPrefixes) {
  const ModeCase cases[] = {
      {u"", AppMode::kMainProgram, true},
      {u"-kanri", AppMode::kManagement, false},
      {u"/KANRI", AppMode::kManagement, false},
      {u"/Kanri -Install", AppMode::kInstall, false},
      {u"-setup", AppMode::kInstall, false},
      {u"-Unsetup -MrgPrj", AppMode::kUninstall, false},
      {u"-uninstall -print x.png", AppMode::kUninstall, false},
      {u"-MrgPrj -Print x.png", AppMode::kPrint, false},
      {u"-mrgprj -newprj", AppMode::kNewProject, false},
      {u"-updateprj -mrgprj", AppMode::kUpdateProject, false},
      {u"-jop11 -MrgPrj", AppMode::kMergeProjects, false},
      {u"-jop11", AppMode::kNo11Tool, false},
      {u"-jop", AppMode::kMainProgram, true},
      {u"-nosplash", AppMode::kMainProgram, false},
      {u"kanri", AppMode::kMainProgram, true},   // no dash: not an option
      {u"--kanri", AppMode::kMainProgram, true}, // "-kanri" is no option name
  };
  for (const ModeCase& c : cases) {
    const AppOptions options = ParseCommandLine(c.line);
    // Narrowing each char16_t to char is enough for the failure text, since the lines in the table
    // are plain ASCII.
    EXPECT_EQ(options.Mode(), c.mode) << std::string(c.line, c.line + std::char_traits<char16_t>::length(c.line));
    EXPECT_EQ(options.ShowsSplash(), c.splash);
  }
}

TEST(AppCommandLine, FlagsAndArguments) {
  // Mixes both option prefixes, letter cases and repeated blanks. The quotes keep the blank inside
  // the log file's path and are not part of the value.
  const AppOptions options = ParseCommandLine(u"  -RO  /wait -JOP -LogFile \"/tmp/a b.log\" -Pause -admin 1234");
  EXPECT_TRUE(options.readOnly);
  EXPECT_TRUE(options.wait);
  EXPECT_TRUE(options.jop);
  // A name has to match as a whole: -JOP does not also set the longer jop11.
  EXPECT_FALSE(options.jop11);
  EXPECT_TRUE(options.pause);
  EXPECT_EQ(options.logFile, u"/tmp/a b.log");
  EXPECT_TRUE(options.adminGiven);
  EXPECT_EQ(options.adminCode, u"1234");
  EXPECT_FALSE(options.endAtOnce);
  // The names come back in the order given but in the parser's own spelling, so "/wait" is listed
  // as "Wait" and "-JOP" as "jop". The arguments, such as 1234, are not listed.
  const std::vector<std::u16string> seen = {u"RO", u"Wait", u"jop", u"LogFile", u"Pause", u"admin"};
  EXPECT_EQ(options.seen, seen);
}

TEST(AppCommandLine, MissingArguments) {
  // Print and LogFile as the last token end the run at once.
  EXPECT_TRUE(ParseCommandLine(u"-Print").endAtOnce);
  EXPECT_TRUE(ParseCommandLine(u"-RO /logfile").endAtOnce);
  // prmdir and admin without a token stop parsing but the run goes on.
  const AppOptions prm = ParseCommandLine(u"-RO -prmdir");
  EXPECT_FALSE(prm.endAtOnce);
  // Options read before the one that stopped the parsing stay in force.
  EXPECT_TRUE(prm.readOnly);
  EXPECT_TRUE(prm.settingsFolder.empty());
  const AppOptions admin = ParseCommandLine(u"-admin");
  // Without its code the option counts as not given, so a caller can rely on adminGiven before it
  // reads adminCode.
  EXPECT_FALSE(admin.adminGiven);
  EXPECT_FALSE(admin.endAtOnce);
  // The print file is kept; the last value of a repeated option wins.
  const AppOptions print = ParseCommandLine(u"-print a.png -PRINT b.png");
  EXPECT_EQ(print.printFile, u"b.png");
  EXPECT_EQ(print.Mode(), AppMode::kPrint);
}

TEST(AppCommandLine, PrmDirMustExist) {
  TestScratch scratch;
  const AppOptions there = ParseCommandLine(u"-prmdir " + scratch.Wide());
  // The stored folder ends in a slash even though the argument had none, so a file name can be
  // appended directly.
  EXPECT_EQ(there.settingsFolder, scratch.Wide() + u"/");
  const AppOptions missing = ParseCommandLine(u"-prmdir " + scratch.Wide("nowhere"));
  // A folder that does not exist leaves the setting empty, the same result as -prmdir without an
  // argument.
  EXPECT_TRUE(missing.settingsFolder.empty());
}

TEST(AppCommandLine, JoinedArgumentsComeBackWhole) {
  // The path holds a blank, so joining has to keep it as one token for -RO after it to be read as
  // an option.
  const std::vector<std::u16string> arguments = {u"-prmdir", u"/tmp/with blank", u"-RO"};
  const AppOptions options = ParseCommandLine(JoinCommandLine(arguments));
  EXPECT_TRUE(options.readOnly);
  // The test does not create the folder: prmdir is expected among the options seen whether or not
  // its folder is accepted.
  const std::vector<std::u16string> seen = {u"prmdir", u"RO"};
  EXPECT_EQ(options.seen, seen);
}

}  // namespace
