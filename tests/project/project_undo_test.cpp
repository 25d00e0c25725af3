// The project's undo and redo of pictures: saved pictures come back under
// their ids with their image and parameters, added pictures go again, and
// the two histories hand steps to each other.
#include <gtest/gtest.h>

#include <string>

#include "project/orv_mgr.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"

namespace {

OrvPicture* Note(const char16_t* title, double x) {
  auto* image = new OrvImage();
  image->CreateDibFilled(6, 4, 24, 0, nullptr, 1, 0x336699u);
  image->SetParam(u"DateTime", u"20261216123456");
  auto* picture = new OrvPicture();
  picture->SetImage(image, kOrvPictureReleaseOld);
  picture->SetTitle(title);
  CoordBlock block = picture->GetBlock();
  block.Type = kCoordPlane;
  block.RectQP[0] = _FPOINT(x, 0, 0);
  block.RectQP[2] = _FPOINT(x + 10, 5, 0);
  picture->SetBlock(block);
  picture->Recompute();
  return picture;
}

double Left(OrvMgr& project, uint32_t id) {
  QyRotRect extent;
  EXPECT_TRUE(project.GetPictureById(id)->GetExtent(&extent));
  return extent.cx - extent.width / 2;
}

TEST(ProjectUndo, EmptyHistoriesAndEmptyStepsChangeNothing) {
  OrvMgr project;
  EXPECT_EQ(project.Undo(), 0);
  EXPECT_EQ(project.Redo(), 0);
  EXPECT_EQ(project.GetUndoTitle(nullptr), 0);
  ASSERT_EQ(project.BeginUndoStep(u"付箋紙"), 1);
  std::u16string title;
  EXPECT_EQ(project.GetUndoTitle(&title), 1);
  EXPECT_EQ(title, u"付箋紙");
  EXPECT_EQ(project.Undo(), 0);
  EXPECT_EQ(project.GetUndoTitle(nullptr), 0);
  EXPECT_EQ(project.GetRedoTitle(nullptr), 0);
}

TEST(ProjectUndo, AMovedNoteComesBackAndGoesAgainUnderItsId) {
  OrvMgr project;
  const uint32_t id = project.AddPicture(Note(u"付箋紙B1", 100));
  ASSERT_EQ(project.BeginUndoStep(u"付箋紙"), 1);
  ASSERT_EQ(project.UndoSavePicture(id), 1);
  OrvPicture* picture = project.GetPictureById(id);
  CoordBlock block = picture->GetBlock();
  block.RectQP[0].x += 50;
  block.RectQP[2].x += 50;
  picture->SetBlock(block);
  picture->Recompute();
  ASSERT_DOUBLE_EQ(Left(project, id), 150);

  EXPECT_EQ(project.Undo(), 1);
  EXPECT_DOUBLE_EQ(Left(project, id), 100);
  OrvPicture* restored = project.GetPictureById(id);
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->GetTitle(), u"付箋紙B1");
  ASSERT_NE(restored->GetImage(), nullptr);
  EXPECT_EQ(restored->GetImage()->GetParam(u"DateTime"), u"20261216123456");
  EXPECT_EQ(OrvFindPicture(static_cast<int>(id)), restored);
  EXPECT_EQ(project.GetPictureCount(), 1);

  EXPECT_EQ(project.Redo(), 1);
  EXPECT_DOUBLE_EQ(Left(project, id), 150);
  EXPECT_EQ(project.GetRedoTitle(nullptr), 0);
  EXPECT_EQ(project.GetUndoTitle(nullptr), 1);
}

TEST(ProjectUndo, APastedNoteGoesOnUndoAndComesBackOnRedo) {
  OrvMgr project;
  ASSERT_EQ(project.BeginUndoStep(u"付箋紙"), 1);
  const uint32_t id = project.AddPicture(Note(u"付箋紙B1", 0));
  ASSERT_EQ(project.UndoMarkPicture(id), 1);
  EXPECT_EQ(project.Undo(), 1);
  EXPECT_EQ(project.GetPictureCount(), 0);
  EXPECT_EQ(project.Redo(), 1);
  ASSERT_EQ(project.GetPictureCount(), 1);
  EXPECT_EQ(project.GetPicture(0)->GetObjectId(), static_cast<int>(id));
}

TEST(ProjectUndo, DeletedNotesOfOneStepComeBackTogetherAndDiscardLeavesNoRedo) {
  OrvMgr project;
  const uint32_t a = project.AddPicture(Note(u"付箋紙B1", 0));
  const uint32_t b = project.AddPicture(Note(u"付箋紙B2", 20));
  ASSERT_EQ(project.BeginUndoStep(u"付箋紙削除"), 1);
  for (uint32_t id : {a, b}) {
    ASSERT_EQ(project.UndoSavePicture(id), 1);
    project.RemovePicture(id, 1);
  }
  EXPECT_EQ(project.Undo(), 2);
  EXPECT_NE(project.GetPictureById(a), nullptr);
  EXPECT_NE(project.GetPictureById(b), nullptr);
  EXPECT_EQ(project.Redo(), 2);
  EXPECT_EQ(project.GetPictureCount(), 0);

  project.BeginUndoStep(u"付箋紙");
  const uint32_t c = project.AddPicture(Note(u"付箋紙B3", 0));
  project.UndoMarkPicture(c);
  EXPECT_EQ(project.UndoDiscard(), 1);
  EXPECT_EQ(project.GetPictureCount(), 0);
  EXPECT_EQ(project.GetRedoTitle(nullptr), 0);
}

TEST(ProjectUndo, RecordingOffRefusesStepsAndSwitchingEmptiesTheHistories) {
  OrvMgr project;
  project.BeginUndoStep(u"a");
  EXPECT_EQ(project.SetUndoEnabled(1), 1);
  EXPECT_EQ(project.GetUndoTitle(nullptr), 1);
  EXPECT_EQ(project.SetUndoEnabled(0), 1);
  EXPECT_EQ(project.BeginUndoStep(u"b"), 0);
  EXPECT_EQ(project.SetUndoEnabled(1), 0);
  EXPECT_EQ(project.GetUndoTitle(nullptr), 0);
}

}  // namespace
