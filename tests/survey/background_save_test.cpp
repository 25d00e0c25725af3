// The delayed save's disk work on its worker thread: the image written the
// safe way, in order, a waiting image replaced by a newer one, the outcome
// collected on the pane's own thread, and the pane never waiting for a slow
// disk except when it closes. A FIFO at the temporary name of a save stands
// in for a disk that does not answer: the worker's write blocks on it until
// the test reads the pipe.
#include "survey/background_file_writer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/orv_block_data.h"
#include "core/orv_split_save.h"
#include "survey/delayed_save.h"
#include "support/register_fixture.h"

namespace {

namespace fs = std::filesystem;
using register_fixture::RegisterRig;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

OrvFileImage Bytes(const std::string& text) {
  OrvFileImage image;
  image.data.reset(static_cast<uint8_t*>(std::malloc(text.size() + 1)));
  std::memcpy(image.data.get(), text.data(), text.size());
  image.size = text.size();
  return image;
}

// A FIFO at the temporary name of a safe save to the target. A write of more
// than the pipe holds blocks until Drain reads it; then the FIFO is renamed
// over the target like any temporary file.
class BlockedDisk {
 public:
  explicit BlockedDisk(const std::u16string& target) : fifo_(plat::ToUtf8(OrvSafeSaveTempName(target))) {
    // A test that stops before Drain closes the pipe under a blocked write:
    // the write then fails instead of ending the process.
    signal(SIGPIPE, SIG_IGN);
    made_ = mkfifo(fifo_.c_str(), 0600) == 0;
    fd_ = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  ~BlockedDisk() {
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) close(fd_);
  }
  bool Ready() const { return made_ && fd_ >= 0; }
  // True once a writer has put bytes into the pipe: its write is running.
  bool WriterStarted() {
    pollfd wanted{fd_, POLLIN, 0};
    return poll(&wanted, 1, 10000) == 1 && (wanted.revents & POLLIN);
  }
  // Reads the pipe to its end on a thread of its own.
  void Drain() {
    reader_ = std::thread([this] {
      fcntl(fd_, F_SETFL, 0);
      char buffer[65536];
      ssize_t got = 0;
      while ((got = read(fd_, buffer, sizeof buffer)) > 0) drained_.append(buffer, static_cast<size_t>(got));
    });
  }
  const std::string& Drained() {
    if (reader_.joinable()) reader_.join();
    return drained_;
  }

 private:
  std::string fifo_;
  bool made_ = false;
  int fd_ = -1;
  std::thread reader_;
  std::string drained_;
};

// A survey layer whose image is larger than a pipe holds (and than the first
// block of an image), so that its write blocks on the FIFO.
std::vector<std::u16string> ManyUids() {
  std::vector<std::u16string> uids;
  for (int n = 0; n < 4000; ++n) uids.push_back(plat::FromUtf8("uid-" + std::to_string(n)));
  return uids;
}

TEST(BackgroundFileWriter, WritesInOrderAndAWaitingImageGivesWayToANewerOne) {
  TestScratch scratch;
  const std::u16string target = scratch.Wide("a.nav");
  BlockedDisk disk(target);
  ASSERT_TRUE(disk.Ready());
  BackgroundFileWriter writer;
  const std::string first(1 << 20, 'a');  // more than a pipe holds
  uint64_t replaced = 99;
  const uint64_t a = writer.Write({target}, Bytes(first), &replaced);
  EXPECT_EQ(0u, replaced);
  ASSERT_TRUE(disk.WriterStarted());
  // While the first image is being written, a second waits and a third of
  // the same file takes its place.
  const uint64_t b = writer.Write({target}, Bytes("second"), &replaced);
  EXPECT_EQ(0u, replaced);
  const uint64_t c = writer.Write({target}, Bytes("third"), &replaced);
  EXPECT_EQ(b, replaced);
  EXPECT_TRUE(writer.Busy());
  EXPECT_TRUE(writer.TakeResults().empty());

  disk.Drain();
  ASSERT_TRUE(writer.WaitIdle(10000));
  EXPECT_FALSE(writer.Busy());
  EXPECT_EQ(first, disk.Drained());
  const std::vector<BackgroundFileWriter::Result> results = writer.TakeResults();
  ASSERT_EQ(2u, results.size());
  EXPECT_EQ(a, results[0].ticket);
  EXPECT_EQ(0, results[0].target);
  EXPECT_EQ(c, results[1].ticket);
  EXPECT_EQ(0, results[1].target);
  // The newest image is the file, a plain file, with no temporary beside it.
  EXPECT_TRUE(fs::is_regular_file(plat::ToUtf8(target)));
  EXPECT_EQ("third", ReadAll(plat::ToUtf8(target)));
  EXPECT_FALSE(fs::exists(plat::ToUtf8(OrvSafeSaveTempName(target))));
}

TEST(BackgroundFileWriter, TargetsAreTriedInOrder) {
  TestScratch scratch;
  BackgroundFileWriter writer;
  const std::u16string missing = scratch.Wide("gone/a.nav"), beside = scratch.Wide("b.nav");
  writer.Write({missing, beside}, Bytes("image"), nullptr);
  writer.Write({missing}, Bytes("lost"), nullptr);
  ASSERT_TRUE(writer.WaitIdle(10000));
  const std::vector<BackgroundFileWriter::Result> results = writer.TakeResults();
  ASSERT_EQ(2u, results.size());
  EXPECT_EQ(1, results[0].target);
  EXPECT_EQ("image", ReadAll(plat::ToUtf8(beside)));
  EXPECT_EQ(BackgroundFileWriter::kNoTarget, results[1].target);
  EXPECT_EQ(101, results[1].code);
  EXPECT_FALSE(fs::exists(scratch.Path("gone")));
}

TEST(SplitSave, TheImageWrittenElsewhereIsTheLayerAndKeepsTheOldFilesMode) {
  RegisterRig r(ManyUids());
  const std::u16string path = r.Path("pts.nav");
  r.scratch.Write("pts.nav", "old");
  ASSERT_EQ(0, chmod(r.scratch.Path("pts.nav").c_str(), 0640));
  int code = 0;
  ASSERT_TRUE(OrvCanSplitSave(*r.survey.layer, path, &code));
  OrvFileImage image;
  // A size hint far below the image's size: the block grows on the way.
  ASSERT_EQ(1, OrvMakeFileImage(*r.survey.layer, 0, &image, &code, nullptr, 10)) << code;
  ASSERT_EQ(1, OrvWriteImageSafely(path, image, &code)) << code;
  EXPECT_EQ(fs::perms(0640), fs::status(r.scratch.Path("pts.nav")).permissions() & fs::perms::mask);
  OrvLayer back;
  ASSERT_EQ(1, back.OpenFile(path, &code, nullptr)) << code;
  OrvDb* table = back.GetKindDb(kOrvKindPoint);
  ASSERT_NE(nullptr, table);
  EXPECT_EQ(4000, table->GetCount(0));
  EXPECT_EQ(u"uid-2", table->CellText(table->FindField(u"UID"), 3));
  EXPECT_EQ(u"uid-3999", table->CellText(table->FindField(u"UID"), 4000));
  EXPECT_FALSE(fs::exists(r.scratch.Path("pts-.nav")));
}

TEST(SplitSave, TheProtectedImageOpensWithThePassword) {
  RegisterRig r;
  r.survey.layer->SetPassword(u"s3cret", 0);
  OrvFileImage image;
  int code = 0;
  ASSERT_EQ(1, OrvMakeFileImage(*r.survey.layer, 1, &image, &code, nullptr)) << code;
  const std::u16string path = r.Path("locked.nav");
  ASSERT_EQ(1, OrvWriteImageSafely(path, image, &code));
  OrvLayer without;
  EXPECT_EQ(0, without.OpenFile(path, &code, nullptr));
  OrvLayer with;
  with.SetPassword(u"s3cret", 0);
  ASSERT_EQ(1, with.OpenFile(path, &code, nullptr)) << code;
  EXPECT_EQ(u"13", with.GetKindDb(kOrvKindPoint)->CellText(1, 2));
}

// A pane of many records whose layer file lies on the blocked disk.
struct SlowDiskRig {
  RegisterRig rig{ManyUids()};
  const std::u16string layerFile = rig.Path("field_pts.nav");
  BlockedDisk disk{layerFile};
};

TEST(BackgroundSave, ThePaneGoesOnWhileTheDiskIsSlowAndTheNewestChangesLand) {
  SlowDiskRig slow;
  RegisterRig& r = slow.rig;
  const std::u16string& layerFile = slow.layerFile;
  BlockedDisk& disk = slow.disk;
  ASSERT_TRUE(disk.Ready());
  r.pane->QueueRecordSave(1);
  r.pane->OnTimer(delayed_save::kEditedTimer);
  ASSERT_TRUE(disk.WriterStarted());
  // The pane's thread is back while the write runs: the records stay queued,
  // the status bar says that the save runs, nothing has failed.
  EXPECT_EQ((std::set<int>{1}), r.pane->GetEditedQueue());
  EXPECT_EQ((std::vector<pane_fixture::StatusText>{{0, u"更新データ保存中...", 0x800000}}), r.rig.shell.statusTexts);
  EXPECT_EQ(1u, r.rig.host.timers.count(delayed_save::kWriteDoneTimer));
  EXPECT_FALSE(r.pane->CollectBackgroundSaves());
  EXPECT_EQ(1u, r.rig.host.timers.count(delayed_save::kWriteDoneTimer));
  EXPECT_TRUE(r.rig.shell.messages.empty());

  // Two more saves while the first is on its way: the later replaces the
  // earlier, which has not started.
  r.survey.table->SetCellParsed(r.survey.uidField, 2, u"second", 0);
  r.pane->QueueRecordSave(2);
  r.pane->OnTimer(delayed_save::kEditedTimer);
  r.survey.table->SetCellParsed(r.survey.uidField, 3, u"third", 0);
  r.pane->MarkRecordChanged(3);
  r.pane->OnTimer(delayed_save::kAttachmentTimer);
  // A change made after the last image keeps the layer modified.
  r.survey.table->SetCellParsed(r.survey.uidField, 4, u"later", 0);
  EXPECT_TRUE(r.survey.layer->IsModified());

  disk.Drain();
  ASSERT_TRUE(r.pane->WaitForBackgroundSaves(10000));
  EXPECT_TRUE(r.pane->GetEditedQueue().empty());
  EXPECT_TRUE(r.pane->GetAttachmentQueue().empty());
  EXPECT_TRUE(r.rig.shell.messages.empty());
  EXPECT_EQ(0u, r.rig.host.timers.count(delayed_save::kWriteDoneTimer));
  EXPECT_EQ((pane_fixture::StatusText{0, u"", 0}), r.rig.shell.statusTexts.back());
  EXPECT_EQ(0, r.rig.host.waitDepth);
  EXPECT_GT(r.rig.host.waitCursors, 0);
  EXPECT_EQ(layerFile, r.survey.layer->GetPathName());
  EXPECT_TRUE(r.survey.layer->IsModified());
  // The project follows the layer to its new file.
  EXPECT_TRUE(fs::exists(r.scratch.Path("field.orv")));

  ASSERT_TRUE(fs::is_regular_file(plat::ToUtf8(layerFile)));
  OrvLayer back;
  int code = 0;
  ASSERT_EQ(1, back.OpenFile(layerFile, &code, nullptr)) << code;
  OrvDb* table = back.GetKindDb(kOrvKindPoint);
  EXPECT_EQ(u"second", table->CellText(r.survey.uidField, 2));
  EXPECT_EQ(u"third", table->CellText(r.survey.uidField, 3));
  EXPECT_EQ(u"uid-3", table->CellText(r.survey.uidField, 4));
  EXPECT_EQ(4000, table->GetCount(0));
}

TEST(BackgroundSave, ClosingWaitsForTheRunningWriteAndSaysSoWhenItCannot) {
  SlowDiskRig slow;
  RegisterRig& r = slow.rig;
  BlockedDisk& disk = slow.disk;
  ASSERT_TRUE(disk.Ready());
  r.pane->QueueRecordSave(1);
  r.pane->SaveChangedData();
  ASSERT_TRUE(disk.WriterStarted());
  // The wait is bounded: the write does not end, so the pane says that the
  // data may not be saved and keeps the records queued.
  EXPECT_FALSE(r.pane->WaitForBackgroundSaves(20));
  ASSERT_EQ(1u, r.rig.shell.messages.size());
  EXPECT_EQ(u"更新データの保存に失敗しました\r\n保存先ディスク(" + plat::FromUtf8(r.scratch.Path("")) + u")などを確認してください",
            r.rig.shell.messages[0]);
  EXPECT_EQ((std::set<int>{1}), r.pane->GetEditedQueue());
  // Once the disk answers, the next wait finds the write done.
  disk.Drain();
  EXPECT_TRUE(r.pane->SaveChangedDataAndWait(10000));
  EXPECT_TRUE(r.pane->GetEditedQueue().empty());
  EXPECT_EQ(1u, r.rig.shell.messages.size());
  EXPECT_TRUE(fs::is_regular_file(plat::ToUtf8(slow.layerFile)));
}

TEST(BackgroundSave, AFailedWriteIsReportedOnlyWhenThePaneCollectsIt) {
  RegisterRig r;
  const std::string folder = r.scratch.Path("later");
  r.survey.project.SetPathName(plat::FromUtf8(folder + "/field.orv").c_str());
  r.pane->QueueRecordSave(1);
  r.pane->SaveChangedData();
  // However quickly the worker fails, the message waits for the pane's thread.
  EXPECT_TRUE(r.rig.shell.messages.empty());
  EXPECT_FALSE(r.survey.layer->IsModified());  // the image holds every change
  ASSERT_TRUE(r.pane->WaitForBackgroundSaves(10000));
  EXPECT_EQ(1u, r.rig.shell.messages.size());
  EXPECT_TRUE(r.survey.layer->IsModified());
  EXPECT_EQ((std::set<int>{1}), r.pane->GetEditedQueue());
  EXPECT_EQ((pane_fixture::StatusText{0, u"", 0}), r.rig.shell.statusTexts.back());
}

TEST(BackgroundSave, AZippedLayerFileIsSavedWholeOnThePanesThread) {
  RegisterRig r;
  // An extension ending in "ZZ" names a zip archive of the layer file, which
  // the safe save writes itself.
  const std::u16string zipped = r.Path("pts.navzz");
  r.survey.layer->SetPathName(zipped.c_str());
  r.survey.table->SetCellParsed(r.survey.uidField, 2, u"zipped", 0);
  r.pane->QueueRecordSave(2);
  r.pane->SaveChangedData();
  // Written before the call returns: no background write to wait for.
  EXPECT_EQ(0u, r.rig.host.timers.count(delayed_save::kWriteDoneTimer));
  EXPECT_TRUE(r.pane->GetEditedQueue().empty());
  EXPECT_EQ(zipped, r.survey.layer->GetPathName());
  EXPECT_EQ((pane_fixture::StatusText{0, u"", 0}), r.rig.shell.statusTexts.back());
  EXPECT_TRUE(r.rig.shell.messages.empty());
  OrvLayer back;
  int code = 0;
  ASSERT_EQ(1, back.OpenFile(zipped, &code, nullptr)) << code;
  EXPECT_EQ(u"zipped", back.GetKindDb(kOrvKindPoint)->CellText(r.survey.uidField, 2));
}

}  // namespace
