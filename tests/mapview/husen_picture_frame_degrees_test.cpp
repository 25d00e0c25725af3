// The sticky-note tool over a layer in degrees: a turned note's frame is
// read off its corners on the view and shows them where the map draws them,
// and writing the frame back keeps the note where it was.
#include <gtest/gtest.h>

#include <cmath>

#include "map_view_test_host.h"
#include "mapview/husen_picture_frame.h"
#include "note_picture.h"
#include "ui/qy_track.h"

namespace {

constexpr double kTurn = 0.4;

class DegreeNote : public ::testing::Test {
 protected:
  void SetUp() override {
    host.view = &view;
    view.SetProject(NewDegreeProject(QyDRect(139.75, 35.67, 139.79, 35.69)));
    project = view.GetProject();
    // A note of 120 x 80 pixels turned about the view's centre.
    const double cx = 400, cy = 300, c = std::cos(kTurn), s = std::sin(kTurn);
    const double offsets[4][2] = {{-60, -40}, {-60, 40}, {60, 40}, {60, -40}};
    for (int i = 0; i < 4; ++i) {
      // Offsets upward on the map, turned the way frames turn; the view's
      // y runs down.
      const double dx = offsets[i][0], dy = offsets[i][1];
      onView[i] = _FPOINT(cx + c * dx + s * dy, cy - (-s * dx + c * dy), 0);
    }
    OrvPicture* picture = NewNotePicture(u"付箋紙D1");
    CoordBlock block = project->GetCurrentLayer()->GetBlock();
    for (int i = 0; i < 4; ++i) {
      _FPOINT corner;
      ASSERT_EQ(view.ViewToData(onView[i].x, onView[i].y, &corner), 1);
      block.DegQP[i] = corner;
      corners[i] = corner;
    }
    block.DegRotMode = 1;
    picture->SetBlock(block);
    picture->Recompute();
    noteId = project->AddPicture(picture);
  }
  void TearDown() override {
    QyTrackKillAll();
    QyTrackDeleteFinished();
  }

  FakeViewHost host;
  MapCtrlView view{&host};
  OrvMgr* project = nullptr;
  _FPOINT onView[4], corners[4];
  uint32_t noteId = 0;
};

TEST_F(DegreeNote, TheFrameShowsTheCornersWhereTheMapHasThem) {
  auto* tool = new OrvTrackPictureFrame;
  ASSERT_EQ(QyTrackPush(tool), 1);
  tool->SelectPicture(noteId, &view);
  ASSERT_EQ(tool->SelectedPicture(), 0);
  EXPECT_NEAR(tool->Frame().angle, kTurn, 1e-9);
  _FPOINT shown[4];
  ASSERT_TRUE(tool->FrameViewCorners(tool->Frame(), shown));
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(shown[i].x, onView[i].x, 1e-6) << i;
    EXPECT_NEAR(shown[i].y, onView[i].y, 1e-6) << i;
  }
  // Written back unchanged, the note stays where it was and stays turned.
  tool->ApplyFrame(&view, _FPOINT(corners[0]));
  const CoordBlock& block = project->GetPictureById(noteId)->GetBlock();
  EXPECT_EQ(block.DegRotMode, 1);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(block.DegQP[i].x, corners[i].x, 1e-10) << i;
    EXPECT_NEAR(block.DegQP[i].y, corners[i].y, 1e-10) << i;
  }
  EXPECT_NEAR(tool->Frame().angle, kTurn, 1e-9);
  EXPECT_TRUE(project->IsModified());
}

}  // namespace
