
/*
 * Drives the map command executor through single token lists and through whole command strings,
 * and reads the outcome from the fakes it talks to. A command first looks for a map handler; a
 * name without one goes to the record pane with a bit set in its id, and that bit stops it from
 * being sent on again. Command strings are split, then each part is tokenised and run in turn, and
 * the last answer is the one returned. An empty log of the record pane therefore shows that a
 * command was dealt with on the map side.
 */
#include <gtest/gtest.h>

#include "map_command_fixture.h"
#include "platform/plat_fs.h"

using namespace command_result;

namespace {

class MapExecutor : public MapCommandFixture {};

TEST_F(MapExecutor, NamesMatchWithoutRegardToCase) {
  for (const char16_t* name : {u"ZoomFit", u"zoomfit", u"ZOOMFIT", u"zOoMfIt"}) {
    // The area is reset before each spelling; otherwise the extent left by the first pass would
    // satisfy the check for the others.
    view.area = {1, 1, 1, 1, 0};
    EXPECT_EQ(Run({name}), kDone) << std::string(name, name + 7);
    EXPECT_EQ(view.area.width, view.extent.width);
  }
  EXPECT_TRUE(records.executed.empty());
}

TEST_F(MapExecutor, EmptyTokenListIsOutOfRange) {
  EXPECT_EQ(Run({}), kEmptyOrOutOfRange);
  EXPECT_TRUE(records.executed.empty());
}

TEST_F(MapExecutor, UnknownNameGoesToTheRecordPaneOnceWithTheHandOverBit) {
  // The fake record pane answers kNoSuchCommand for names without an entry here, so Sort needs one
  // to succeed.
  records.results[u"Sort"] = kDone;
  EXPECT_EQ(Run({u"Sort", u"-desc"}, 301), kDone);
  ASSERT_EQ(records.executed.size(), 1u);
  // The id is compared as unsigned so that the flag bit can be combined with 301 without sign
  // trouble.
  EXPECT_EQ(static_cast<uint32_t>(records.executed[0].id), 301u | kHandedOverBit);
  EXPECT_EQ(records.executed[0].tokens, (std::vector<std::u16string>{u"Sort", u"-desc"}));

  // Neither executor knows it: 0, and the record pane was asked once.
  records.executed.clear();
  EXPECT_EQ(Run({u"ZoomFitt"}), kNoSuchCommand);
  EXPECT_EQ(records.executed.size(), 1u);

  // Handed over already: it never travels back.
  records.executed.clear();
  EXPECT_EQ(Run({u"ZoomFitt"}, WithHandedOver(301)), kNoSuchCommand);
  EXPECT_TRUE(records.executed.empty());
}

TEST_F(MapExecutor, HandedOverCommandsStillRunTheirMapHandlers) {
  // The bit only blocks the way to the record pane; the lookup of map handlers comes before it
  // matters.
  EXPECT_EQ(Run({u"ZoomScale", u"5000"}, WithHandedOver(301)), kDone);
  EXPECT_EQ(view.scale, 5000);
}

TEST_F(MapExecutor, NopAnswersOneAndStaysHere) {
  EXPECT_EQ(Run({u"nop", u"anything"}), kDone);
  EXPECT_EQ(Run({u"NOP"}), kDone);
  EXPECT_TRUE(records.executed.empty());
}

TEST_F(MapExecutor, EditingCommandsAreRefusedInReadOnlyMode) {
  shell.editable = false;
  for (const char16_t* name : {u"Sakuzu", u"SakuzuTrack", u"SakuzuEdit", u"GpsPnt", u"NewPnt", u"MovePnt"}) {
    EXPECT_EQ(Run({name}), kNotAvailableNow);
  }
  EXPECT_TRUE(records.executed.empty());
  // The fake view starts with tool mode -1, so this shows that no tool was started before the
  // refusal.
  EXPECT_EQ(view.toolMode, -1);
}

TEST_F(MapExecutor, EveryNameOfTheTableHasItsHandler) {
  for (const std::u16string& name : MapCommandNames()) EXPECT_FALSE(IsMapCommandWithoutHandler(name));
  // An unknown name also answers false, so this query alone does not prove that a name is in the
  // table.
  EXPECT_FALSE(IsMapCommandWithoutHandler(u"NoSuchName"));
}

TEST_F(MapExecutor, CloseAsksTheMainDialogToCloseAndTheStringGoesOn) {
  EXPECT_EQ(executor.RunCommandString(101, u"Close; ZoomFit"), kDone);
  EXPECT_EQ(shell.closeRequests, 1);
  EXPECT_EQ(view.area.width, view.extent.width);  // the command after it ran
  EXPECT_TRUE(records.executed.empty());
}

TEST_F(MapExecutor, KillTrackEndsEveryTool) {
  EXPECT_EQ(Run({u"KillTrack"}), kDone);
  EXPECT_EQ(shell.kills, 1);
}

TEST_F(MapExecutor, PrintOpensTheSnapshotDialogOverTheActiveWindow) {
  EXPECT_EQ(Run({u"Print"}), kDone);
  EXPECT_EQ(shell.snapshots, (std::vector<std::pair<int, int>>{{9, 3}}));
  EXPECT_TRUE(records.executed.empty());
}

TEST_F(MapExecutor, RebootSavesThenRestartsAndStaysWhenSavingFails) {
  EXPECT_EQ(Run({u"Reboot"}), kDone);
  EXPECT_EQ(shell.saves, 1);
  EXPECT_EQ(shell.restarts, 1);
  shell.saveSucceeds = false;
  EXPECT_EQ(Run({u"Reboot"}), kNotAvailableNow);
  // The save was tried again, but the restart count stays at 1 because the failed save ends the
  // command.
  EXPECT_EQ(shell.saves, 2);
  EXPECT_EQ(shell.restarts, 1);
  // Saved, but the program cannot restart: not done either.
  shell.saveSucceeds = true;
  shell.restartSucceeds = false;
  EXPECT_EQ(Run({u"Reboot"}), kNotAvailableNow);
}

TEST_F(MapExecutor, HandlersSeeOnlyTheirArguments) {
  EXPECT_EQ(Run({u"ZoomCenter", u"12.5", u"30"}), kDone);
  // The command name itself is cut off before the handler passes its arguments to the tool.
  EXPECT_EQ(view.toolArgs, (std::vector<std::u16string>{u"12.5", u"30"}));
}

TEST_F(MapExecutor, TableHasEachNameOnce) {
  // Names are compared without regard to case, as the lookup does; two spellings of one name would
  // make one entry unreachable.
  const auto& names = MapCommandNames();
  for (size_t i = 0; i < names.size(); ++i)
    for (size_t j = i + 1; j < names.size(); ++j) EXPECT_FALSE(plat::EqualIgnoreCase(names[i], names[j]));
  EXPECT_EQ(names.front(), u"Test");
  EXPECT_EQ(names.back(), u"nop");
}

TEST_F(MapExecutor, RunCommandStringRunsEveryCommandAndAnswersTheLast) {
  struct Case {
    const char16_t* text;
    int result;
  };
  // Save has no map handler, so its answer comes back from the record pane through the string.
  records.results[u"Save"] = kDeclinedDiscard;
  // Strings with nothing but separators and blanks run no command and answer kNoSuchCommand. In
  // "ZoomInStep;ZoomScale 5" the first command succeeds, yet the refusal of the second is the
  // answer.
  const Case cases[] = {
      {u"", kNoSuchCommand},
      {u";", kNoSuchCommand},
      {u" ; ;", kNoSuchCommand},
      {u"ZoomScale 5000;ZoomInStep", kDone},
      {u"ZoomInStep;ZoomScale 5", kEmptyOrOutOfRange},
      {u"ZoomInStep 1;nop", kDone},
      {u"nop;Save", kDeclinedDiscard},
      {u"nop;Unknown", kNoSuchCommand},
  };
  for (const Case& c : cases) {
    const std::u16string text = c.text;
    EXPECT_EQ(executor.RunCommandString(101, text), c.result) << std::string(text.begin(), text.end());
  }
}

TEST_F(MapExecutor, RunCommandStringRunsBothHalvesOfScaleThenStep) {
  // The fake's scale setter leaves the area alone, so the width going from 40 to 20 is the work of
  // ZoomInStep.
  view.area = {0, 0, 40, 20, 0};
  EXPECT_EQ(executor.RunCommandString(101, u"ZoomScale 5000;ZoomInStep"), kDone);
  EXPECT_EQ(view.scale, 5000);
  EXPECT_DOUBLE_EQ(view.area.width, 20);
}

TEST_F(MapExecutor, EachCommandIsTokenisedWhenItsTurnComes) {
  // The fake tokeniser writes its call count for %Count%: a later command
  // sees a value of its own turn, not of the first.
  executor.RunCommandString(101, u"ZoomScale %Count%;ZoomScale %Count%");
  // The second turn reads %Count% as 20, and its scale replaces the 10 of the first.
  EXPECT_EQ(view.scale, 20);
  EXPECT_EQ(shell.tokenizeCalls, 2);
}

}  // namespace
