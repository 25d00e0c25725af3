// The main dialog's window-free rules: loading the command definitions, the
// record pane's size steps, the exit question and the save at exit.
#include <gtest/gtest.h>

#include "app/app_message_box.h"
#include "ui/command_defs.h"
#include "app/main_dialog_rules.h"
#include "foundation/qy_path.h"
#include "foundation/qy_profile_store.h"
#include "../support/test_scratch.h"

namespace {

// NORESTORESIZE keeps the window maximised, NOMINIMIZE keeps it on the
// screen; without them every change stands.
TEST(MainDialogRules, RestoreAndMinimiseRequestsAgainstTheSettingsAreUndone) {
  constexpr int kNormal = 0, kMin = kWindowMinimised, kMax = kWindowMaximised;
  const struct {
    int old, current;
    bool noRestore, noMinimize;
    int kept;
  } cases[] = {
      {kMax, kNormal, true, false, kMax},       // restore of the maximised window
      {kMax, kNormal, false, false, kNormal},   // allowed without the setting
      {kNormal, kMax, true, false, kMax},       // maximising stands
      {kMax, kMax | kMin, true, false, kMax | kMin},  // minimising is still allowed
      {kMax | kMin, kNormal, true, false, kMax},      // back from the task bar: maximised
      {kMax, kMax | kMin, false, true, kMax},   // minimise undone
      {kNormal, kMin, false, true, kNormal},
      {kNormal, kMin, false, false, kMin},
      {kMin, kNormal, false, true, kNormal},    // leaving the minimised state stands
      {kMax, kMin, true, true, kMax},           // both settings
  };
  for (const auto& c : cases)
    EXPECT_EQ(KeptWindowState(c.old, c.current, c.noRestore, c.noMinimize), c.kept)
        << c.old << " " << c.current << " " << c.noRestore << c.noMinimize;
}

TEST(MainDialogRules, CommandDefinitionsMissingOrInvalid) {
  TestScratch scratch;
  QyResetProfileStore();
  QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  QySetHomeFolder(scratch.Wide("velunor").c_str());
  CommandDefs defs;
  std::u16string path;
  const std::u16string missing = LoadCommandDefinitions(defs, path);
  EXPECT_EQ(missing, u"コマンド定義ファイル(Command.prm)を開くことができませんでした");
  scratch.Write("Command.prm", "@ItemHeight,5\n");
  const std::u16string invalid = LoadCommandDefinitions(defs, path);
  EXPECT_EQ(path, scratch.Wide("Command.prm"));
  EXPECT_EQ(invalid, u"コマンド定義ファイル(" + path + u") \r\n有効なメニュー記述がありませんでした\r\n@ItemHeight(5)が小さすぎます\r\n");
  // Settings keep their values from one load to the next.
  scratch.Write("Command.prm", "101,A,B\n");
  EXPECT_NE(LoadCommandDefinitions(defs, path), u"");
  CommandDefs fresh;
  EXPECT_EQ(LoadCommandDefinitions(fresh, path), u"");
  QySetHomeFolder(nullptr);
  QyResetProfileStore();
}

TEST(MainDialogRules, RecordPaneSteps) {
  struct Case {
    int step, current, mode;
    int result;
  };
  // Extent 1000, minimum 100, DbPanePer 30.
  const Case cases[] = {
      {kPaneRestore, 400, 0, 300}, {kPaneHide, 400, 0, 0},   {-1, 400, 0, 300}, {-1, 190, 0, -1},
      {-1, 200, 0, 100},           {-1, 400, 1, 100},        {1, 400, 0, 500},  {1, 900, 0, -1},
      {1, 150, 1, 300},            {1, 899, 0, 999},
  };
  for (const Case& c : cases) {
    PaneSizeStep step;
    step.step = c.step;
    step.current = c.current;
    step.minimum = 100;
    step.extent = 1000;
    step.dbPaneMode = c.mode;
    step.dbPanePer = 30.0;
    EXPECT_EQ(NextDbPaneSize(step), c.result) << c.step << " " << c.current << " " << c.mode;
  }
  PaneSizeStep big{kPaneRestore, 0, 100, 1000, 0, 95.0};
  EXPECT_EQ(NextDbPaneSize(big), 900);
  // Brought back after hiding: the share it had before, within the minimum
  // of the map; hidden since the start: DbPanePer.
  const struct {
    double shareBeforeHide;
    int result;
  } restores[] = {{0.4, 400}, {0.95, 900}, {0.0, 300}};
  for (const auto& r : restores) {
    PaneSizeStep restore{kPaneRestore, 0, 100, 1000, 0, 30.0, r.shareBeforeHide};
    EXPECT_EQ(NextDbPaneSize(restore), r.result) << r.shareBeforeHide;
  }
  EXPECT_TRUE(CanShrinkDbPane(200, 100, 1000));
  EXPECT_FALSE(CanShrinkDbPane(199, 100, 1000));
}

TEST(MainDialogRules, ExitQuestion) {
  EXPECT_EQ(ExitQuestion(u""), u"終了します、よろしいですか？");
  EXPECT_EQ(ExitQuestion(u"A-1"), u"終了します、よろしいですか？\r\nUID[A-1] が編集中です、この編集分も破棄されます");
}

TEST(MainDialogRules, FailedSaveAtExitOffersRetryOrEndWithoutSaving) {
  std::vector<MessageBoxRequest> shown;
  std::vector<int> answers;
  MessageBoxPresenter previous = SetMessageBoxPresenter([&](const MessageBoxRequest& r) {
    shown.push_back(r);
    const int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  });
  int tries = 0;
  // Fails twice, then saves: the user retried twice.
  answers = {mb::kIdRetry, mb::kIdRetry};
  EXPECT_TRUE(SaveBeforeExit([&](std::u16string& error) {
    error = u"disk full";
    return ++tries == 3;
  }));
  EXPECT_EQ(tries, 3);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].flags & mb::kButtonMask, mb::kRetryCancel);
  EXPECT_NE(shown[0].text.find(u"disk full"), std::u16string::npos);
  // The user gives up: the program ends without saving, and says so.
  answers = {mb::kIdCancel};
  tries = 0;
  EXPECT_FALSE(SaveBeforeExit([&](std::u16string&) { return ++tries < 0; }));
  EXPECT_EQ(tries, 1);
  // A save that works asks nothing.
  shown.clear();
  EXPECT_TRUE(SaveBeforeExit([](std::u16string&) { return true; }));
  EXPECT_TRUE(shown.empty());
  SetMessageBoxPresenter(previous);
}

}  // namespace

namespace {

TEST(SystemMenu, ToolEntriesAndTheNo11EntriesInNo11Mode) {
  auto ids = [](bool jop) {
    std::vector<int> list;
    for (const SystemMenuEntry& entry : SystemMenuEntries(jop)) list.push_back(entry.id);
    return list;
  };
  EXPECT_EQ(ids(false), (std::vector<int>{0, 112, 0, 32, 48, 96, 0, 64, 0, 80, 0, 16}));
  EXPECT_EQ(ids(true), (std::vector<int>{0, 128, 144, 0, 112, 0, 32, 48, 96, 0, 64, 0, 80, 0, 16}));
  const std::vector<SystemMenuEntry> entries = SystemMenuEntries(true);
  EXPECT_EQ(std::u16string(entries[1].text), u"No11Excelから定義ファイル生成...");
  EXPECT_EQ(std::u16string(entries[2].text), u"現プロジェクトからNo11Excel出力...");
  EXPECT_EQ(std::u16string(entries[6].text), u"管理ツール...");
  EXPECT_EQ(std::u16string(entries[10].text), u"調査済プロジェクト統合...");
  EXPECT_EQ(std::u16string(entries[12].text), u"最新版をダウンロード");
  EXPECT_EQ(std::u16string(entries[14].text), u"バージョン情報 Velunor(&A)...");
}

}  // namespace
