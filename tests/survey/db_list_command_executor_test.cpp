// The record pane's executor: names in any case, the hand-over to the map
// pane with bit 31 and never back, read-only refusals, command strings.
#include "survey/db_list_command_executor.h"

#include <gtest/gtest.h>

#include "mapview/map_command_codes.h"
#include "support/pane_fixture.h"

using namespace pane_fixture;

namespace {
constexpr int32_t kButton = 305;

std::vector<std::u16string> Tokens(std::initializer_list<const char16_t*> words) {
  std::vector<std::u16string> tokens;
  for (const char16_t* w : words) tokens.emplace_back(w);
  return tokens;
}
}  // namespace

TEST(DbListCommandExecutor, EveryRecordCommandIsFoundInAnyCase) {
  EXPECT_EQ(DbListCommandNames().size(), 36u);
  EXPECT_EQ(FindDbListCommand(u"uidfind"), 0);
  EXPECT_EQ(FindDbListCommand(u"UIDFIND"), 0);
  EXPECT_EQ(FindDbListCommand(u"NOP"), 35);
  EXPECT_EQ(FindDbListCommand(u"ZoomFit"), -1);
  int editing = 0;
  for (const auto& command : DbListCommandNames()) editing += command.editing ? 1 : 0;
  EXPECT_EQ(editing, 13);  // ClearRec to SaveCsvKml and DoUpdate
}

TEST(DbListCommandExecutor, OwnCommandsRunHereWithTheNameRemoved) {
  PaneRig rig;
  rig.shell.recorderPresent = true;
  TestPane& pane = rig.Make();
  auto tokens = Tokens({u"voidrecog", u"-a", u"b"});
  EXPECT_EQ(pane.ExecuteCommand(kButton, tokens), command_result::kDone);
  EXPECT_EQ(tokens, Tokens({u"-a", u"b"}));
  ASSERT_EQ(rig.shell.recorderRuns.size(), 1u);
  EXPECT_EQ(rig.shell.recorderRuns[0], Tokens({u"-a", u"b"}));
  auto nop = Tokens({u"NOP"});
  EXPECT_EQ(pane.ExecuteCommand(kButton, nop), command_result::kDone);
  EXPECT_TRUE(rig.shell.mapCommands.empty());
}

TEST(DbListCommandExecutor, TheReportToolOpensOnTheSurveyLayersPointTable) {
  PaneRig rig;
  OrvMgr project;
  OrvLayer* layer = AddSurveyLayer(project, {u"u1"});
  rig.shell.surveyProject = &project;
  rig.shell.surveyLayer = layer;
  TestPane& pane = rig.Make();
  auto before = Tokens({u"DbExcelTool"});
  EXPECT_EQ(pane.ExecuteCommand(kButton, before), command_result::kDone);
  pane.SetProject(&project);
  auto after = Tokens({u"dbexceltool"});
  EXPECT_EQ(pane.ExecuteCommand(kButton, after), command_result::kDone);
  EXPECT_EQ(rig.shell.reportTables, (std::vector<OrvDb*>{nullptr, layer->GetKindDb(kOrvKindPoint)}));
  EXPECT_TRUE(rig.shell.mapCommands.empty());
}

TEST(DbListCommandExecutor, LoadExcelRunsTheAttributeDatabaseAndAnswersCancelledOnceItCloses) {
  PaneRig rig;
  OrvMgr project;
  OrvLayer* layer = AddSurveyLayer(project, {u"u1"});
  rig.shell.surveyProject = &project;
  rig.shell.surveyLayer = layer;
  TestPane& pane = rig.Make();
  pane.SetProject(&project);
  auto command = Tokens({u"LoadExcel"});
  EXPECT_EQ(pane.ExecuteCommand(kButton, command), command_result::kCancelled);
  EXPECT_EQ(rig.shell.attributeDatabaseLayers, (std::vector<OrvLayer*>{layer}));
  EXPECT_TRUE(rig.shell.mapCommands.empty());
  // An application without the dialog: the name goes on to the map.
  rig.shell.attributeDatabaseShown = false;
  auto again = Tokens({u"loadexcel"});
  pane.ExecuteCommand(kButton, again);
  EXPECT_EQ(rig.shell.mapCommands.size(), 1u);
}

TEST(DbListCommandExecutor, UnknownNamesGoOnceToTheMapWithBit31) {
  PaneRig rig;
  TestPane& pane = rig.Make();
  struct Case {
    const char16_t* name;
    int mapAnswer;
  } cases[] = {
      {u"ZoomFit", command_result::kDone},
      {u"AddPoint", command_result::kCannotRunWithData},  // the map's "no project" passes through
      {u"Nothing", command_result::kNoSuchCommand},
  };
  for (const Case& c : cases) {
    rig.shell.mapCommands.clear();
    rig.shell.mapResult = c.mapAnswer;
    auto tokens = Tokens({c.name, u"x"});
    EXPECT_EQ(pane.ExecuteCommand(kButton, tokens), c.mapAnswer) << std::string(c.name, c.name + 3);
    ASSERT_EQ(rig.shell.mapCommands.size(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(rig.shell.mapCommands[0].id), kButton | kHandedOverBit);
    EXPECT_EQ(rig.shell.mapCommands[0].tokens, Tokens({c.name, u"x"}));
  }
  // The record list view's switch stays with the pane.
  rig.shell.mapCommands.clear();
  auto own = Tokens({u"DbView2"});
  EXPECT_EQ(pane.ExecuteCommand(kButton, own), 1);
  EXPECT_TRUE(rig.shell.mapCommands.empty());
}

TEST(DbListCommandExecutor, CopyPicWithoutASurveyLayerAnswersMinusOne) {
  PaneRig rig;
  TestPane& pane = rig.Make();
  auto tokens = Tokens({u"CopyPic"});
  EXPECT_EQ(pane.ExecuteCommand(kButton, tokens), -1);
  EXPECT_TRUE(rig.shell.mapCommands.empty());
  EXPECT_TRUE(rig.shell.sheetPictures.empty());
}

TEST(DbListCommandExecutor, AHandedOverNameIsNeverHandedBack) {
  PaneRig rig;
  TestPane& pane = rig.Make();
  auto tokens = Tokens({u"ZoomFit"});
  EXPECT_EQ(pane.ExecuteCommand(WithHandedOver(120), tokens), command_result::kNoSuchCommand);
  auto nop = Tokens({u"nop"});
  EXPECT_EQ(pane.ExecuteCommand(WithHandedOver(120), nop), command_result::kDone);
  EXPECT_TRUE(rig.shell.mapCommands.empty());
}

TEST(DbListCommandExecutor, ReadOnlyRefusesEditingCommandsWithoutRunningThem) {
  PaneRig rig;
  rig.shell.editable = false;
  TestPane& pane = rig.Make();
  for (const auto& command : DbListCommandNames()) {
    if (!command.editing) continue;
    auto tokens = Tokens({command.name});
    EXPECT_EQ(pane.ExecuteCommand(kButton, tokens), command_result::kNotAvailableNow);
  }
  EXPECT_TRUE(rig.shell.mapCommands.empty());
  auto nop = Tokens({u"nop"});
  EXPECT_EQ(pane.ExecuteCommand(kButton, nop), command_result::kDone);
}

TEST(DbListCommandExecutor, EmptyCommandsAndCommandStrings) {
  PaneRig rig;
  TestPane& pane = rig.Make();
  std::vector<std::u16string> none;
  EXPECT_EQ(pane.ExecuteCommand(kButton, none), command_result::kEmptyOrOutOfRange);
  EXPECT_EQ(pane.RunCommandString(kButton, u"DoUpdate;nop"), command_result::kDone);
  EXPECT_EQ(pane.RunCommandString(kButton, u""), 0);
  // Results do not stop the sequence; the last one is answered.
  rig.shell.mapResult = command_result::kCannotRunWithData;
  EXPECT_EQ(pane.RunCommandString(kButton, u"ZoomIn;nop;ZoomOut"), command_result::kCannotRunWithData);
  ASSERT_EQ(rig.shell.mapCommands.size(), 2u);
  EXPECT_EQ(rig.shell.mapCommands[1].tokens, Tokens({u"ZoomOut"}));
}
