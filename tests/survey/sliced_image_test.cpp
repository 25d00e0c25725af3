// The save's image made in slices between events: the same bytes as an image
// made whole, a change between slices starting it over, the pane running the
// slices from its timer and finishing them when it has to wait.
#include "survey/sliced_layer_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/orv_split_save.h"
#include "survey/delayed_save.h"
#include "support/register_fixture.h"
#include "../support/block_save_stamps.h"

namespace {

namespace fs = std::filesystem;
using register_fixture::RegisterRig;

std::vector<std::u16string> ManyUids() {
  std::vector<std::u16string> uids;
  for (int n = 0; n < 3000; ++n) uids.push_back(plat::FromUtf8("uid-" + std::to_string(n)));
  return uids;
}

// The image's bytes with the save stamps of its block headers blanked: an
// image made in slices and one made whole are written at different moments,
// and every header records the second it was written.
std::string Bytes(const OrvFileImage& image) {
  if (image.Empty()) return std::string();
  std::vector<uint8_t> bytes(image.data.get(), image.data.get() + image.size);
  BlankSaveStamps(bytes);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string WholeImage(RegisterRig& r) {
  return Bytes(MakeSurveyLayerImage(&r.survey.project, r.survey.layer, nullptr).bytes);
}

// Runs the slices to the end; the number of slices.
int RunSlices(SlicedLayerImage& image) {
  int slices = 1;
  while (!image.Step()) ++slices;
  return slices;
}

TEST(SlicedLayerImage, TheSlicedImageIsTheWholeImageByteForByte) {
  // Slice times of 0 (giving way at every point), 1 ms and whole.
  for (const int sliceMs : {0, 1, -1}) {
    RegisterRig r(ManyUids());
    const std::string whole = WholeImage(r);
    ASSERT_FALSE(whole.empty());
    SlicedLayerImage image(sliceMs);
    int slices = image.Start(&r.survey.project, r.survey.layer) ? 1 : 1 + RunSlices(image);
    if (sliceMs == 0) EXPECT_GT(slices, 10);
    if (sliceMs < 0) EXPECT_EQ(1, slices);
    EXPECT_FALSE(image.Running());
    const SurveyLayerImage made = image.Take();
    EXPECT_TRUE(made.split);
    EXPECT_EQ(whole, Bytes(made.bytes)) << sliceMs;
    EXPECT_EQ(0, image.Restarts());
  }
}

TEST(SlicedLayerImage, AChangeBetweenSlicesStartsTheImageOverAndItHoldsTheChange) {
  RegisterRig r(ManyUids());
  SlicedLayerImage image(0);
  ASSERT_FALSE(image.Start(&r.survey.project, r.survey.layer));
  ASSERT_FALSE(image.Step());
  r.survey.table->SetCellParsed(r.survey.uidField, 2, u"changed", 0);
  RunSlices(image);
  EXPECT_EQ(1, image.Restarts());
  const std::string sliced = Bytes(image.Take().bytes);
  EXPECT_EQ(WholeImage(r), sliced);
  EXPECT_NE(std::string::npos, sliced.find(std::string("c\0h\0a\0n\0g\0e\0d\0", 14)));
}

TEST(SlicedLayerImage, AfterTooManyFreshStartsTheImageIsMadeWhole) {
  RegisterRig r(ManyUids());
  SlicedLayerImage image(0);
  ASSERT_FALSE(image.Start(&r.survey.project, r.survey.layer));
  int steps = 0;
  bool done = false;
  while (!done) {
    r.survey.table->SetCellParsed(r.survey.uidField, 2, plat::FromUtf8("edit " + std::to_string(steps)).c_str(), 0);
    done = image.Step();
    ++steps;
  }
  EXPECT_EQ(SlicedLayerImage::kMaxRestarts, steps);
  EXPECT_EQ(SlicedLayerImage::kMaxRestarts, image.Restarts());
  EXPECT_EQ(WholeImage(r), Bytes(image.Take().bytes));
}

TEST(SlicedLayerImage, FinishRunsTheRestAtOnceAndAnAbandonedImageLeavesTheLayerAsItWas) {
  RegisterRig r(ManyUids());
  const std::string whole = WholeImage(r);
  {
    SlicedLayerImage image(0);
    ASSERT_FALSE(image.Start(&r.survey.project, r.survey.layer));
    ASSERT_TRUE(image.Finish());
    EXPECT_EQ(whole, Bytes(image.Take().bytes));
    // A second image, abandoned half-way when its maker goes.
    ASSERT_FALSE(image.Start(&r.survey.project, r.survey.layer));
    ASSERT_FALSE(image.Step());
  }
  EXPECT_EQ(whole, WholeImage(r));
}

// The pane of many records, its images in slices that give way at every
// point, after an edit of one record whose save has begun: its first slice
// gave way, the next waits for its timer.
void BeginSlicedSave(RegisterRig& r, int record, const char16_t* text) {
  r.pane->SetSaveSliceMs(0);
  r.survey.table->SetCellParsed(r.survey.uidField, record, text, 0);
  r.pane->QueueRecordSave(record);
  r.pane->OnTimer(delayed_save::kEditedTimer);
}

// The cell as the written layer file holds it.
std::u16string WrittenCell(RegisterRig& r, int record) {
  OrvLayer back;
  int code = 0;
  if (back.OpenFile(r.survey.layer->GetPathName(), &code, nullptr) != 1) return u"(not readable)";
  return back.GetKindDb(kOrvKindPoint)->CellText(r.survey.uidField, record);
}

TEST(SlicedSave, ThePaneMakesTheImageInSlicesFromItsTimerAndTheFileIsTheLayer) {
  RegisterRig r(ManyUids());
  BeginSlicedSave(r, 2, u"sliced");
  // Nothing is handed over yet.
  EXPECT_EQ(1u, r.rig.host.timers.count(delayed_save::kImageSliceTimer));
  EXPECT_EQ(0u, r.rig.host.timers.count(delayed_save::kWriteDoneTimer));
  EXPECT_EQ((std::set<int>{2}), r.pane->GetEditedQueue());
  EXPECT_TRUE(r.survey.layer->IsModified());
  // Another save asked for meanwhile joins the image on its way.
  r.pane->QueueRecordSave(3);
  r.pane->SaveChangedData();
  int slices = 0;
  while (r.rig.host.timers.count(delayed_save::kImageSliceTimer) != 0) {
    r.pane->OnTimer(delayed_save::kImageSliceTimer);
    ++slices;
  }
  EXPECT_GT(slices, 5);
  EXPECT_EQ(1u, r.rig.host.timers.count(delayed_save::kWriteDoneTimer));
  EXPECT_FALSE(r.survey.layer->IsModified());
  ASSERT_TRUE(r.pane->WaitForBackgroundSaves(10000));
  EXPECT_TRUE(r.pane->GetEditedQueue().empty());
  EXPECT_TRUE(r.rig.shell.messages.empty());
  EXPECT_EQ((pane_fixture::StatusText{0, u"", 0}), r.rig.shell.statusTexts.back());
  EXPECT_EQ(u"sliced", WrittenCell(r, 2));
}

TEST(SlicedSave, ClosingFinishesAnImageOnItsWayAndWritesIt) {
  RegisterRig r(ManyUids());
  BeginSlicedSave(r, 5, u"closing");
  ASSERT_EQ(1u, r.rig.host.timers.count(delayed_save::kImageSliceTimer));
  ASSERT_TRUE(r.pane->SaveChangedDataAndWait(10000));
  EXPECT_EQ(0u, r.rig.host.timers.count(delayed_save::kImageSliceTimer));
  EXPECT_TRUE(r.pane->GetEditedQueue().empty());
  EXPECT_EQ(0, r.rig.host.waitDepth);
  EXPECT_EQ(u"closing", WrittenCell(r, 5));
  EXPECT_TRUE(fs::exists(r.scratch.Path("field.orv")));
}

}  // namespace
