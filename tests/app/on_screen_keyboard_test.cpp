// The on-screen keyboard program: started by its full path with its words
// as arguments (no shell reads them), one process however often it is
// shown, and that process ended by a hide.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "../support/test_scratch.h"
#include "app/gui/on_screen_keyboard.h"
#include "platform/plat_utf8.h"

namespace {

// A keyboard stand-in that writes its arguments, one a line, and waits; the
// list appears whole (written aside, then renamed), so a reader never sees
// part of it.
std::string WriteKeyboardScript(const TestScratch& scratch, const std::string& name) {
  const std::string path = scratch.Path(name);
  std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$0.part\"\n"
                          "mv \"$0.part\" \"$0.args\"\nexec sleep 30\n";
  chmod(path.c_str(), 0755);
  return path;
}

std::string ReadWhenWritten(const std::string& path) {
  std::string text;
  // The script writes before it sleeps; the keyboard runs meanwhile.
  for (int attempt = 0; attempt < 200 && text.empty(); ++attempt) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    text = all.str();
    if (text.empty()) usleep(10000);
  }
  return text;
}

bool ProcessExists(long long pid) { return pid > 0 && kill(static_cast<pid_t>(pid), 0) == 0; }

TEST(OnScreenKeyboard, StartsTheNamedProgramWithItsArgumentsAndNoShell) {
  TestScratch scratch;
  const std::string script = WriteKeyboardScript(scratch, "key board");
  OnScreenKeyboard keyboard;
  ASSERT_TRUE(keyboard.Show(plat::FromUtf8("\"" + script + "\" \"two words\" $HOME ;")));
  EXPECT_EQ(ReadWhenWritten(script + ".args"), "two words\n$HOME\n;\n");
  keyboard.Hide();
}

TEST(OnScreenKeyboard, ShowingAgainKeepsOneProcessWhichAHideEnds) {
  TestScratch scratch;
  const std::u16string command = plat::FromUtf8(WriteKeyboardScript(scratch, "osk"));
  OnScreenKeyboard keyboard;
  ASSERT_TRUE(keyboard.Show(command));
  const long long first = keyboard.ProcessId();
  ASSERT_TRUE(ProcessExists(first));
  for (int again = 0; again < 3; ++again) {
    EXPECT_TRUE(keyboard.Show(command));
    EXPECT_EQ(keyboard.ProcessId(), first);
  }
  keyboard.Hide();
  EXPECT_FALSE(keyboard.IsRunning());
  EXPECT_FALSE(ProcessExists(first));
  // After the hide a show starts a keyboard again.
  ASSERT_TRUE(keyboard.Show(command));
  EXPECT_NE(keyboard.ProcessId(), first);
  keyboard.Hide();
}

TEST(OnScreenKeyboard, AProgramThatIsNotThereShowsNothing) {
  OnScreenKeyboard keyboard;
  for (const char16_t* command : {u"", u"/nonexistent/osk.exe", u"velunor-no-such-keyboard"}) {
    EXPECT_FALSE(keyboard.Show(command)) << plat::ToUtf8(command);
    EXPECT_EQ(keyboard.ProcessId(), 0);
  }
  keyboard.Hide();
}

}  // namespace
