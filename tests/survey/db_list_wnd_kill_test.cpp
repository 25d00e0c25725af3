// Killing the program between a registration and its delayed save: the
// record pane in a child process (its real window, its real timer) registers
// one record and lets the delayed save write it, registers a second and is
// killed before the save fires. The layer file on disk is whole and holds
// the first registration.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/spawn_self.h"
#include "support/records_fixture.h"
#include "survey/gui/db_list_wnd_widget.h"

namespace {
constexpr char kFolderVariable[] = "VELUNOR_PANE_KILL_FOLDER";

void Say(const char* line) {
  if (write(1, line, std::strlen(line)) < 0) _exit(4);
}
}  // namespace

// The child: runs only when the parent test starts it.
TEST(DbListWndKill, ChildRegistersTwice) {
  const char* folder = std::getenv(kFolderVariable);
  if (!folder) GTEST_SKIP() << "runs only as the child of the kill test";
  records_fixture::SurveyProject survey(plat::FromUtf8(std::string(folder) + "/field.orv"));
  for (const char16_t* uid : {u"a1", u"a2", u"a3"}) survey.AddRecord(uid);
  const int note = survey.AddField(kOrvFieldString, u"note");
  pane_fixture::PaneRig rig;
  rig.shell.surveyProject = &survey.project;
  rig.shell.surveyLayer = survey.layer;
  DbListWndWidget window(rig.defs, rig.shell, 96, nullptr);
  DbListWnd& pane = window.Pane();
  pane.SetProject(&survey.project);
  pane.GoToRecord(1);
  if (pane.GetCurrentRecord() != 1) _exit(5);

  survey.table->SetCellParsed(note, -3, u"first", 0);
  pane.SetEditFlag(1);
  if (pane.RunCommandString(302, u"AttachAttr -NoValidate") != 1) _exit(6);
  // The window's timer writes the layer about a second later.
  QElapsedTimer waited;
  waited.start();
  while (!pane.GetEditedQueue().empty() && waited.elapsed() < 10000) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  if (!pane.GetEditedQueue().empty()) _exit(7);
  Say("saved\n");

  pane.GoToRecord(2);
  survey.table->SetCellParsed(note, -3, u"second", 0);
  pane.SetEditFlag(1);
  if (pane.RunCommandString(302, u"AttachAttr -NoValidate") != 1 || pane.GetEditedQueue().empty()) _exit(8);
  Say("registered\n");
  // Wait for the kill; the event loop does not run, so the timer cannot fire.
  char byte;
  while (read(0, &byte, 1) > 0) {
  }
  _exit(9);
}

TEST(DbListWndKill, AKillBeforeTheDelayedSaveKeepsTheLastWholeFile) {
  TestScratch scratch;
  int out = -1, in = -1;
  const pid_t child = SpawnSelf("DbListWndKill.ChildRegistersTwice",
                                {std::string(kFolderVariable) + "=" + scratch.Path()}, &out, &in);
  ASSERT_GT(child, 0);

  FILE* lines = fdopen(out, "r");
  std::vector<std::string> said;
  char line[256];
  while (std::fgets(line, sizeof line, lines)) {
    const std::string text(line);
    if (text != "saved\n" && text != "registered\n") continue;  // the test runner's own lines
    said.push_back(text);
    if (said.back() == "registered\n") break;
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  std::fclose(lines);
  close(in);
  ASSERT_EQ((std::vector<std::string>{"saved\n", "registered\n"}), said)
      << "child exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(SIGKILL, WTERMSIG(status));

  // The project-side layer file of the first save is whole: it opens, with
  // every record, the first registration in it and the second not yet.
  const std::u16string path = plat::FromUtf8(scratch.Path("field_pts.nav"));
  OrvLayer back;
  int code = 0;
  ASSERT_EQ(1, back.OpenFile(path, &code, nullptr)) << code;
  OrvDb* table = back.GetKindDb(kOrvKindPoint);
  ASSERT_NE(table, nullptr);
  const int note = table->FindField(u"note");
  const int endFlg = table->FindField(u"EndFlg");
  ASSERT_GE(note, 0);
  EXPECT_EQ(u"first", table->CellText(note, 1));
  EXPECT_EQ(1, table->GetCellInt(endFlg, 1, 0));
  EXPECT_EQ(u"", table->CellText(note, 2));
  EXPECT_EQ(0, table->GetCellInt(endFlg, 2, 0));
  EXPECT_EQ(u"a3", table->CellText(table->FindField(u"UID"), 3));
  // No half-written file is left beside it.
  for (const auto& entry : std::filesystem::directory_iterator(scratch.Path())) {
    EXPECT_EQ(entry.path().filename().string().find("-."), std::string::npos) << entry.path();
  }
}
