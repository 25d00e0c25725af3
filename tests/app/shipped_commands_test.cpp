// The shipped command definitions: every button and menu line of both panes
// runs commands that one of the two executors carries out.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/command_string.h"
#include "mapview/map_command_executor.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"
#include "survey/db_list_command_executor.h"
#include "ui/command_defs.h"

namespace {

// Both ends of each range count: 101 and 150 pass, 151 and 200 do not.
bool IsButtonId(int32_t id) {
  return (id >= 101 && id <= 150) || (id >= 201 && id <= 250) || (id >= 301 && id <= 350);
}

// A name that one of the executors knows and has a handler for.
bool IsCarriedOut(const std::u16string& name) {
  const int record = FindDbListCommand(name);
  // A record whose run is null does not settle the answer. The name still goes on to the map
  // commands below, so either executor can vouch for it.
  if (record >= 0 && DbListCommandNames()[static_cast<size_t>(record)].run != nullptr) return true;
  // The first match, ignoring case, decides: the return ends the search even when that command has
  // no handler.
  for (const std::u16string& known : MapCommandNames())
    if (plat::EqualIgnoreCase(known, name)) return !IsMapCommandWithoutHandler(name);
  return false;
}

class ShippedCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in SetUp keeps the test body from running, so no test goes on with
    // definitions that did not load.
    ASSERT_GT(defs.Load(plat::FromUtf8(VELUNOR_SOURCE_DIR "/resources/Command.prm")), 0);
    ASSERT_EQ(defs.CheckProblems(), u"");
  }
  CommandDefs defs;
};

TEST_F(ShippedCommands, EveryCommandOfEveryButtonAndMenuLineIsCarriedOut) {
  // Entries of one button share its id, so the set makes the loop below visit each button once.
  std::set<int32_t> ids;
  for (const CommandButtonEntry& entry : defs.EntryList())
    if (IsButtonId(entry.id)) ids.insert(entry.id);
  // With no ids the loops below would pass without checking anything.
  ASSERT_FALSE(ids.empty());
  for (int32_t id : ids) {
    const std::vector<const CommandButtonEntry*> entries = defs.EntriesOf(id);
    // Caption and help are checked for each entry, commands not always. Of three entries, n = 0
    // skips the command check and 1 and 2 get it; a lone entry is checked itself.
    for (size_t n = 0; n < entries.size(); ++n) {
      const CommandButtonEntry& entry = *entries[n];
      const std::string where = std::to_string(id) + " " + plat::ToUtf8(entry.caption);
      EXPECT_FALSE(entry.caption.empty()) << where;
      EXPECT_FALSE(entry.help.empty()) << where << ": no help text";
      // The first line of a button with a menu only describes the button.
      if (n == 0 && entries.size() > 1) continue;
      std::vector<std::u16string> commands;
      SplitCommandString(entry.command, commands);
      EXPECT_FALSE(commands.empty()) << where << ": the line runs nothing";
      for (const std::u16string& command : commands) {
        std::vector<std::u16string> tokens;
        TokenizeCommand(command, tokens);
        // This has to stop the test, because tokens[0] is read next.
        ASSERT_FALSE(tokens.empty()) << where;
        // Only the first token, the command's name, is looked up; its arguments go unchecked.
        EXPECT_TRUE(IsCarriedOut(tokens[0])) << where << ": " << plat::ToUtf8(tokens[0]) << " is run by no executor";
      }
    }
  }
}

TEST_F(ShippedCommands, TheSurveyorsDailyCommandsHaveAButtonOrMenuLine) {
  // Names come from the whole entry list, with no filter on ids and with the first lines of menu
  // buttons included.
  std::set<std::u16string> names;
  for (const CommandButtonEntry& entry : defs.EntryList()) {
    std::vector<std::u16string> commands;
    SplitCommandString(entry.command, commands);
    for (const std::u16string& command : commands) {
      std::vector<std::u16string> tokens;
      TokenizeCommand(command, tokens);
      if (!tokens.empty()) names.insert(tokens[0]);
    }
  }
  // The set holds a name once however many lines use it, so count gives 1 or 0. Unlike the map
  // command lookup above, this match is case-sensitive.
  for (const char16_t* needed : {u"AttachAttr", u"DoCamera", u"NewPnt", u"GpsMenu", u"GpsMonitor", u"DispCJ",
                                 u"SaveKml", u"_SaveShp_", u"SaveCSV", u"Print", u"DbExcelTool", u"Kanri",
                                 u"ZoomFit", u"DoUpdate"})
    EXPECT_EQ(names.count(needed), 1u) << plat::ToUtf8(needed);
}

}  // namespace
