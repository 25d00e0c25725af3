// The delayed save: the two queues with their one-second timers, where the
// survey layer is written, when the project is written again, the protected
// form and the failure that keeps the records queued.
#include "survey/delayed_save.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "../support/spawn_self.h"
#include "support/register_fixture.h"

namespace {

using register_fixture::RegisterRig;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The layer read back from its file: the UID of each record.
std::vector<std::u16string> ReadBackUids(const std::u16string& path, const char16_t* password = nullptr) {
  OrvLayer loaded;
  if (password) loaded.SetPassword(password, 0);
  int code = 0;
  if (!loaded.OpenFile(path, &code, nullptr)) return {u"<unreadable>"};
  OrvDb* table = loaded.GetKindDb(kOrvKindPoint);
  std::vector<std::u16string> uids;
  const int field = table ? table->FindField(u"UID") : -1;
  for (int record = 1; field >= 0 && record <= table->GetCount(0); ++record) uids.push_back(table->CellText(field, record));
  return uids;
}

TEST(DelayedSave, ProjectSideLayerPathJoinsProjectNameAndSafeTitle) {
  EXPECT_EQ(u"/data/survey/a_pts.nav", ProjectSideLayerPath(u"/data/survey/a.orv", u"pts"));
  EXPECT_EQ(u"D:\\survey\\a_ptsv2.nav", ProjectSideLayerPath(u"D:\\survey\\a.orv", u"p:t/s\\v.2\x01"));
}

TEST(DelayedSave, ABurstOfChangesIsWrittenOnceAfterTheLastTimerTick) {
  RegisterRig r;
  const std::u16string layerFile = r.Path("field_pts.nav");
  for (int record : {1, 2, 1}) {
    r.pane->QueueRecordSave(record);
    // Each change restarts the one-second timer; nothing is written yet.
    EXPECT_EQ(1000u, r.rig.host.timers.at(delayed_save::kEditedTimer));
  }
  EXPECT_EQ((std::set<int>{1, 2}), r.pane->GetEditedQueue());
  EXPECT_FALSE(std::filesystem::exists(plat::ToUtf8(layerFile)));

  r.survey.table->SetCellParsed(r.survey.uidField, 2, u"13b", 0);
  r.pane->OnTimer(delayed_save::kEditedTimer);
  EXPECT_EQ(0u, r.rig.host.timers.count(delayed_save::kEditedTimer));
  // The write runs in the background; its outcome is collected by the
  // write-done timer, and only then do the records leave the queue.
  EXPECT_EQ(static_cast<unsigned>(delayed_save::kWriteDonePollMs),
            r.rig.host.timers.at(delayed_save::kWriteDoneTimer));
  ASSERT_TRUE(r.pane->WaitForBackgroundSaves(10000));
  EXPECT_EQ(0u, r.rig.host.timers.count(delayed_save::kWriteDoneTimer));
  EXPECT_TRUE(r.pane->GetEditedQueue().empty());
  EXPECT_EQ((std::vector<std::u16string>{u"12", u"13b", u"14"}), ReadBackUids(layerFile));
  EXPECT_EQ(layerFile, r.survey.layer->GetPathName());
  EXPECT_FALSE(r.survey.layer->IsModified());
  // No temporary file is left beside it.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(r.scratch.Path())) files += entry.is_regular_file();
  EXPECT_EQ(2, files);  // the project and the layer file
  EXPECT_TRUE(r.rig.shell.messages.empty());
}

TEST(DelayedSave, TheProjectIsWrittenAgainOnlyWhenTheLayerPathChanges) {
  RegisterRig r;
  r.survey.layer->SetTitle(u"p.t:s");
  const std::string projectFile = r.scratch.Path("field.orv");
  r.pane->QueueRecordSave(1);
  r.pane->SaveChangedDataAndWait(10000);
  // The layer kept inside the project goes beside it; the project is written
  // so that it refers to the file.
  EXPECT_EQ(r.Path("field_pts.nav"), r.survey.layer->GetPathName());
  ASSERT_TRUE(std::filesystem::exists(projectFile));
  // The project's save shows the progress display, an Escape press asking
  // before it cancels (flags 17), and takes it away at the end.
  ASSERT_FALSE(r.rig.shell.progress.empty());
  EXPECT_EQ(-17, r.rig.shell.progress.front());
  EXPECT_EQ(0, r.rig.shell.progress.back());
  EXPECT_EQ(1, std::count(r.rig.shell.progress.begin(), r.rig.shell.progress.end(), -17));
  r.rig.shell.progress.clear();
  {
    OrvMgr reopened;
    int code = 0;
    ASSERT_TRUE(reopened.OpenFile(plat::FromUtf8(projectFile), &code, nullptr));
  }
  std::filesystem::remove(projectFile);
  r.pane->QueueRecordSave(2);
  r.pane->SaveChangedDataAndWait(10000);
  // Later saves write only the layer file, with no progress display.
  EXPECT_FALSE(std::filesystem::exists(projectFile));
  EXPECT_TRUE(r.rig.shell.progress.empty());
}

TEST(DelayedSave, ALayerWhoseOwnPathFailsMovesBesideTheProjectAndTheProjectFollows) {
  RegisterRig r;
  const std::u16string lost = r.Path("gone/elsewhere.nav");  // its folder does not exist
  r.survey.layer->SetPathName(lost.c_str());
  r.pane->QueueRecordSave(1);
  r.pane->SaveChangedDataAndWait(10000);
  EXPECT_EQ(r.Path("field_pts.nav"), r.survey.layer->GetPathName());
  EXPECT_EQ((std::vector<std::u16string>{u"12", u"13", u"14"}), ReadBackUids(r.Path("field_pts.nav")));
  // The path changed, so the project was written again although the layer
  // had a path before.
  EXPECT_TRUE(std::filesystem::exists(r.scratch.Path("field.orv")));
  EXPECT_TRUE(r.rig.shell.messages.empty());
}

TEST(DelayedSave, DelayedUpdateHoldsEditsUntilAnAttachmentChange) {
  RegisterRig r;
  r.rig.shell.ints[u"App/DelayedUpdate"] = 1;
  r.MakePane();
  auto& pane = *r.pane;
  pane.QueueRecordSave(1);
  pane.QueueRecordSave(2);
  EXPECT_EQ(0u, r.rig.host.timers.count(delayed_save::kEditedTimer));
  EXPECT_FALSE(std::filesystem::exists(r.scratch.Path("field_pts.nav")));
  pane.MarkRecordChanged(3);
  EXPECT_EQ(1000u, r.rig.host.timers.at(delayed_save::kAttachmentTimer));
  pane.OnTimer(delayed_save::kAttachmentTimer);
  ASSERT_TRUE(pane.WaitForBackgroundSaves(10000));
  EXPECT_TRUE(std::filesystem::exists(r.scratch.Path("field_pts.nav")));
  EXPECT_TRUE(pane.GetEditedQueue().empty());
  EXPECT_TRUE(pane.GetAttachmentQueue().empty());
}

TEST(DelayedSave, AProtectedProjectWritesTheProtectedForm) {
  RegisterRig r;
  r.survey.project.SetPassword(u"s3cret", 0);
  r.pane->QueueRecordSave(1);
  r.pane->SaveChangedDataAndWait(10000);
  const std::string bytes = ReadAll(r.scratch.Path("field_pts.nav"));
  ASSERT_GT(bytes.size(), 16u);
  EXPECT_EQ(std::string("%6-al#*\0", 8), bytes.substr(bytes.size() - 8));
  EXPECT_EQ((std::vector<std::u16string>{u"12", u"13", u"14"}), ReadBackUids(r.Path("field_pts.nav"), u"s3cret"));
}

TEST(DelayedSave, AFailedWriteKeepsTheRecordsQueuedAndSaysWhere) {
  RegisterRig r;
  // The project's folder is not there (yet): nothing can be written beside it.
  const std::string folder = r.scratch.Path("later");
  r.survey.project.SetPathName(plat::FromUtf8(folder + "/field.orv").c_str());
  r.pane->QueueRecordSave(1);
  r.pane->MarkRecordChanged(2);
  r.pane->SaveChangedDataAndWait(10000);
  ASSERT_EQ(1u, r.rig.shell.messages.size());
  EXPECT_EQ(u"更新データの保存に失敗しました\r\n保存先ディスク(" + plat::FromUtf8(folder + "/") + u")などを確認してください",
            r.rig.shell.messages[0]);
  EXPECT_EQ((std::set<int>{1}), r.pane->GetEditedQueue());
  EXPECT_EQ((std::set<int>{2}), r.pane->GetAttachmentQueue());
  EXPECT_TRUE(r.survey.layer->GetPathName().empty());
  EXPECT_TRUE(r.survey.layer->IsModified());
  // The next try succeeds and empties both queues.
  std::filesystem::create_directory(folder);
  r.pane->SaveChangedDataAndWait(10000);
  EXPECT_EQ(1u, r.rig.shell.messages.size());
  EXPECT_TRUE(r.pane->GetEditedQueue().empty());
  EXPECT_TRUE(r.pane->GetAttachmentQueue().empty());
  EXPECT_TRUE(std::filesystem::exists(folder + "/field_pts.nav"));
}

TEST(DelayedSave, ACopiedProjectSavesIntoTheCopyOnly) {
  RegisterRig r;
  // The project and its survey layer file in one folder, copied whole to another.
  const std::string original = r.scratch.Path("orig"), copy = r.scratch.Path("copy");
  std::filesystem::create_directory(original);
  r.survey.project.SetPathName(plat::FromUtf8(original + "/field.orv").c_str());
  ASSERT_TRUE(WriteSurveyLayer(&r.survey.project, r.survey.layer, nullptr).projectSaved);
  std::filesystem::copy(original, copy, std::filesystem::copy_options::recursive);
  const std::string before[] = {ReadAll(original + "/field.orv"), ReadAll(original + "/field_pts.nav")};

  OrvMgr opened(1);
  int code = 0;
  ASSERT_TRUE(opened.OpenFile(plat::FromUtf8(copy + "/field.orv"), &code, nullptr)) << code;
  OrvLayer* layer = opened.FindLayer(u"pts");
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(plat::FromUtf8(copy + "/field_pts.nav"), layer->GetPathName());
  r.rig.shell.surveyProject = &opened;
  r.rig.shell.surveyLayer = layer;
  r.pane->SetProject(&opened);
  layer->GetKindDb(kOrvKindPoint)->SetCellParsed(r.survey.uidField, 1, u"12b", 0);
  r.pane->QueueRecordSave(1);
  ASSERT_TRUE(r.pane->SaveChangedDataAndWait(10000));
  EXPECT_TRUE(r.rig.shell.messages.empty());

  EXPECT_EQ((std::vector<std::u16string>{u"12b", u"13", u"14"}), ReadBackUids(plat::FromUtf8(copy + "/field_pts.nav")));
  EXPECT_EQ(before[0], ReadAll(original + "/field.orv"));
  EXPECT_EQ(before[1], ReadAll(original + "/field_pts.nav")) << "the original's survey layer is untouched";
}

TEST(DelayedSave, NothingQueuedWritesNothing) {
  RegisterRig r;
  r.pane->SaveChangedDataAndWait(10000);
  EXPECT_FALSE(std::filesystem::exists(r.scratch.Path("field_pts.nav")));
  EXPECT_FALSE(std::filesystem::exists(r.scratch.Path("field.orv")));
}

}  // namespace

namespace {

constexpr int kKillPoints = 20000;

// The child of the kill test: a large survey layer saved again and again in
// the folder it is given, one line on standard output after each save.
TEST(DelayedSave, KillChildSavesForever) {
  const char* folder = std::getenv("VELUNOR_SAVE_KILL_FOLDER");
  if (!folder) GTEST_SKIP() << "runs only as the child of the kill test";
  records_fixture::SurveyProject survey(plat::FromUtf8(std::string(folder) + "/field.orv"));
  for (int n = 1; n <= kKillPoints; ++n) survey.AddRecord(plat::FromUtf8("uid-" + std::to_string(n)));
  for (int round = 0;; ++round) {
    survey.table->SetCellParsed(survey.uidField, 1, plat::FromUtf8("round-" + std::to_string(round)).c_str(), 0);
    if (!WriteSurveyLayer(&survey.project, survey.layer, nullptr).written) _exit(3);
    if (write(1, "saved\n", 6) != 6) _exit(4);
  }
}

TEST(DelayedSave, AKillDuringASaveLeavesTheLastWholeFile) {
  TestScratch scratch;
  int out = -1;
  const pid_t child = SpawnSelf("DelayedSave.KillChildSavesForever", {"VELUNOR_SAVE_KILL_FOLDER=" + scratch.Path()}, &out);
  ASSERT_GT(child, 0);
  // Two whole saves, then the kill lands while the third is being written.
  FILE* lines = fdopen(out, "r");
  char line[64];
  int saves = 0;
  while (saves < 2 && std::fgets(line, sizeof line, lines)) saves += std::string(line) == "saved\n";
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  std::fclose(lines);
  ASSERT_EQ(2, saves);
  ASSERT_TRUE(WIFSIGNALED(status));
  const std::vector<std::u16string> uids = ReadBackUids(plat::FromUtf8(scratch.Path("field_pts.nav")));
  ASSERT_EQ(static_cast<size_t>(kKillPoints), uids.size());
  EXPECT_EQ(0u, uids[0].rfind(u"round-", 0));
  EXPECT_EQ(u"uid-20000", uids.back());
}

}  // namespace
