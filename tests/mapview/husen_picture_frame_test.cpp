// The sticky-note tool on the map view window under the offscreen platform:
// real mouse events pick a note, move, resize and rotate it by its handles,
// each change one undo step; the delete mode removes the note picked; the
// frame and its handles are painted over the map.
#include "mapview/husen_picture_frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "mapview/gui/map_ctrl_view_widget.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/map_view_commands.h"
#include "project/orv_mgr.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"
#include "note_picture.h"
#include "road_view_widget.h"
#include "ui/qy_track.h"

namespace {

constexpr int kW = 400, kH = 300;
constexpr double kPi = 3.14159265358979323846;

class HusenFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    project = ShowRoadProjectInWidget(view, widget, kW, kH);
    ASSERT_TRUE(view.viewSet);
    // A note of 120 x 80 pixels about the view's centre.
    noteId = AddNote(QPoint(140, 110), QPoint(260, 190));
  }
  void TearDown() override { CloseRoadProjectWidget(widget); }

  _FPOINT DataAt(QPoint at) const {
    _FPOINT p;
    EXPECT_TRUE(view.ClientToData(at.x(), at.y(), &p));
    return p;
  }
  uint32_t AddNote(QPoint topLeft, QPoint bottomRight) {
    OrvPicture* picture = NewNotePicture(u"付箋紙B1");
    CoordBlock block = project->GetCurrentLayer()->GetBlock();
    const _FPOINT a = DataAt(QPoint(topLeft.x(), bottomRight.y())), b = DataAt(QPoint(bottomRight.x(), topLeft.y()));
    block.RectQP[0] = _FPOINT(a.x, a.y, 0);
    block.RectQP[1] = _FPOINT(a.x, b.y, 0);
    block.RectQP[2] = _FPOINT(b.x, b.y, 0);
    block.RectQP[3] = _FPOINT(b.x, a.y, 0);
    block.RectRotMode = 0;
    picture->SetBlock(block);
    picture->Recompute();
    return project->AddPicture(picture);
  }
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, modifiers);
    QApplication::sendEvent(widget.get(), &event);
  }
  void Click(QPoint at) {
    Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  }
  void DragOn(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
    const QPoint half = (from + to) / 2;
    Mouse(QEvent::MouseMove, half, Qt::NoButton, Qt::LeftButton, modifiers);
    Mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, modifiers);
    Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
  }
  OrvTrackPictureFrame* Tool() const { return dynamic_cast<OrvTrackPictureFrame*>(OrvTrackGetCurrent()); }
  int Start(int mode) {
    MapViewCommands commands(view, [] { return true; });
    return commands.StartStickyNoteTool(mode, {}, mode == kPictureFrameAdjust ? noteId : 0);
  }
  QyRotRect Extent() const {
    QyRotRect extent;
    EXPECT_TRUE(project->GetPictureById(noteId)->GetExtent(&extent));
    return extent;
  }
  // The note's corner under the view, in client pixels.
  QPointF CornerOnView(int index) const {
    _FPOINT corners[4];
    EXPECT_TRUE(project->GetPictureById(noteId)->GetCorners(corners));
    _FPOINT at;
    view.DataToView(corners[index], &at);
    return QPointF(at.x, at.y);
  }
  double PixelLength() const { return view.PixelsToDataLength(1, 1); }

  MapCtrlView view;
  OrvMgr* project = nullptr;
  std::unique_ptr<MapCtrlViewWidget> widget;
  uint32_t noteId = 0;
};

TEST_F(HusenFrame, MovingByTheInsideIsOneUndoStepThatUndoesAndRedoes) {
  ASSERT_EQ(Start(kPictureFrameMove), 4);
  ASSERT_NE(Tool(), nullptr);
  EXPECT_EQ(Tool()->Prompt(), u"付箋紙の配置  再配置する付箋紙を指定してください");
  Click(QPoint(170, 130));
  ASSERT_EQ(Tool()->SelectedPicture(), 0);
  EXPECT_TRUE(Tool()->FrameShown());
  // The cursor tells a handle from the inside and from beside the note.
  const struct {
    QPoint at;
    void* cursor;
  } cursors[] = {{{141, 111}, OrvTrackSizeHandleCursor()}, {{200, 190}, OrvTrackSizeHandleCursor()},
                 {{200, 150}, OrvTrackMoveCursor()},       {{170, 130}, OrvTrackMoveCursor()},
                 {{20, 20}, OrvTrackNoHandleCursor()}};
  for (const auto& c : cursors) {
    Mouse(QEvent::MouseMove, c.at, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(Tool()->GetToolCursor(), c.cursor) << c.at.x() << "," << c.at.y();
  }
  const QyRotRect before = Extent();
  DragOn(QPoint(170, 130), QPoint(230, 100));  // 60 px right, 30 px up
  const QyRotRect after = Extent();
  EXPECT_NEAR(after.cx - before.cx, 60 * PixelLength(), 1e-6);
  EXPECT_NEAR(after.cy - before.cy, 30 * PixelLength(), 1e-6);
  EXPECT_NEAR(after.width, before.width, 1e-9);
  std::u16string title;
  ASSERT_EQ(project->GetUndoTitle(&title), 1);
  EXPECT_EQ(title, u"付箋紙");
  EXPECT_TRUE(project->IsModified());

  ASSERT_EQ(project->Undo(), 1);
  EXPECT_NEAR(Extent().cx, before.cx, 1e-6);
  ASSERT_EQ(project->Redo(), 1);
  EXPECT_NEAR(Extent().cx, after.cx, 1e-6);
}

TEST_F(HusenFrame, CornersResizeAboutTheOppositeCornerAndEdgesStretchOneSide) {
  ASSERT_EQ(Start(kPictureFrameMove), 4);
  Click(QPoint(200, 150));
  ASSERT_EQ(Tool()->SelectedPicture(), 0);
  const QyRotRect before = Extent();
  const QPointF upperRight = CornerOnView(2);
  // Corner 1 (lower left, 140/190) pulled out by 30 x 20 pixels: the diagonal grows by a quarter.
  DragOn(QPoint(140, 190), QPoint(110, 210));
  const QyRotRect grown = Extent();
  const double factor = std::hypot(150.0, 100.0) / std::hypot(120.0, 80.0);
  EXPECT_NEAR(grown.width / before.width, factor, 1e-6);
  EXPECT_NEAR(grown.height / before.height, factor, 1e-6);
  EXPECT_NEAR(CornerOnView(2).x(), upperRight.x(), 1e-6);
  EXPECT_NEAR(CornerOnView(2).y(), upperRight.y(), 1e-6);

  // Handle 7 (the right edge's midpoint) pulled 40 px right: only the width grows.
  const QPointF right = (CornerOnView(2) + CornerOnView(3)) / 2;
  const QPointF left = (CornerOnView(0) + CornerOnView(1)) / 2;
  DragOn(right.toPoint(), right.toPoint() + QPoint(40, 0));
  EXPECT_NEAR(Extent().height, grown.height, 1e-9);
  EXPECT_NEAR(Extent().width, grown.width + 40 * PixelLength(), 2 * PixelLength());
  EXPECT_NEAR((CornerOnView(0) + CornerOnView(1)).x() / 2, left.x(), 1e-6);
  EXPECT_EQ(project->GetUndoTitle(nullptr), 1);
}

TEST_F(HusenFrame, CornerThreeRotatesAndCtrlTurnsTheOtherCornersIntoRotationHandles) {
  ASSERT_EQ(Start(kPictureFrameMove), 4);
  Click(QPoint(200, 150));
  // Corner 3 (upper right, 260/110) swept a quarter turn anticlockwise about the centre (200/150).
  DragOn(QPoint(260, 110), QPoint(160, 90));
  _FPOINT corners[4];
  ASSERT_TRUE(project->GetPictureById(noteId)->GetCorners(corners));
  const double turned = std::atan2(corners[3].y - corners[0].y, corners[3].x - corners[0].x);
  EXPECT_NEAR(turned, kPi / 2, 1e-6);
  EXPECT_NEAR(Tool()->Frame().angle, -kPi / 2, 1e-6);
  const QyRotRect quarter = Extent();
  EXPECT_NEAR(quarter.width, 120 * PixelLength(), 1e-6);

  // With Ctrl a corner handle turns the note back instead of resizing it.
  const QPoint corner1 = CornerOnView(0).toPoint();
  const QPoint centre(200, 150);
  const QPoint quarterBack = centre + QPoint(centre.y() - corner1.y(), corner1.x() - centre.x());
  DragOn(corner1, quarterBack, Qt::ControlModifier);
  EXPECT_NEAR(Extent().width, quarter.width, 1e-6);
  EXPECT_NEAR(std::cos(Tool()->Frame().angle), 1, 1e-3);
}

TEST_F(HusenFrame, ACornerOfATurnedNoteResizesAboutTheOppositeCorner) {
  ASSERT_EQ(Start(kPictureFrameMove), 4);
  Click(QPoint(200, 150));
  // An eighth of a turn by corner 3 first.
  const QPoint centre(200, 150);
  const double reach = std::hypot(60.0, 40.0), start = std::atan2(40.0, 60.0);
  const QPoint turnedTo = centre + QPoint(static_cast<int>(std::lround(reach * std::cos(start + kPi / 4))),
                                          -static_cast<int>(std::lround(reach * std::sin(start + kPi / 4))));
  DragOn(QPoint(260, 110), turnedTo);
  ASSERT_GT(std::fabs(std::sin(Tool()->Frame().angle)), 0.5);
  // Corners 1, 2 and 4 in turn pulled out along the diagonal, away from
  // their opposite corners, which stay.
  for (int corner : {0, 1, 3}) {
    const int across = (corner + 2) % 4;
    const QyRotRect before = Extent();
    const QPointF opposite = CornerOnView(across);
    const QPointF grabbed = CornerOnView(corner);
    const QPoint to = (grabbed + (grabbed - opposite) * 0.1).toPoint();
    DragOn(grabbed.toPoint(), to);
    const QyRotRect after = Extent();
    const double factor = std::hypot(to.x() - opposite.x(), to.y() - opposite.y()) /
                          std::hypot(before.width, before.height) * PixelLength();
    EXPECT_NEAR(after.width / before.width, factor, 1e-6) << corner;
    EXPECT_NEAR(after.height / before.height, factor, 1e-6) << corner;
    EXPECT_NEAR(CornerOnView(across).x(), opposite.x(), 1e-6) << corner;
    EXPECT_NEAR(CornerOnView(across).y(), opposite.y(), 1e-6) << corner;
    EXPECT_NEAR(after.angle, before.angle, 1e-9) << corner;
  }
}

// A note on paper keeps an upright sheet: a turn becomes the picture's
// rotation, a move the sheet's origin.
TEST_F(HusenFrame, ANoteOnPaperTurnsByItsRotationAndMovesByItsOrigin) {
  OrvPicture* note = project->GetPictureById(noteId);
  ASSERT_NE(note, nullptr);
  CoordBlock block = note->GetBlock();
  const QyRotRect placed = Extent();
  block.Type = kCoordPaper;
  block.PaperScaleDenomi = 500;
  block.PaperOrigin = _FPOINT(placed.cx - placed.width / 2, placed.cy - placed.height / 2, 0);
  block.PaperWidth = placed.width * 1000 / 500;
  block.PaperHeight = placed.height * 1000 / 500;
  note->SetBlock(block);
  note->Recompute();

  ASSERT_EQ(Start(kPictureFrameMove), 4);
  Click(QPoint(200, 150));
  ASSERT_EQ(Tool()->SelectedPicture(), 0);
  EXPECT_NEAR(Tool()->Frame().width, placed.width, 1e-9);
  // Corner 3 (upper right, 260/110) swept a quarter turn anticlockwise.
  DragOn(QPoint(260, 110), QPoint(160, 90));
  note = project->GetPictureById(noteId);
  EXPECT_EQ(note->GetBlock().Type, kCoordPaper);
  EXPECT_NEAR(note->GetRotation(), kPi / 2, 1e-6);
  EXPECT_NEAR(Tool()->Frame().angle, -kPi / 2, 1e-6);
  EXPECT_NEAR(note->GetBlock().PaperWidth, placed.width * 2, 1e-6);
  EXPECT_NEAR(note->GetBlock().PaperOrigin.x, placed.cx - placed.width / 2, 1e-6);
  // Drawn turned: the first edge runs up the view.
  _FPOINT corners[4];
  ASSERT_TRUE(note->GetCorners(corners));
  EXPECT_NEAR(std::atan2(corners[3].y - corners[0].y, corners[3].x - corners[0].x), kPi / 2, 1e-6);

  // Moved by its inside 30 px right and 10 px up: the sheet's origin goes along.
  DragOn(QPoint(200, 150), QPoint(230, 140));
  note = project->GetPictureById(noteId);
  EXPECT_NEAR(note->GetBlock().PaperOrigin.x, placed.cx - placed.width / 2 + 30 * PixelLength(), 1e-6);
  EXPECT_NEAR(note->GetBlock().PaperOrigin.y, placed.cy - placed.height / 2 + 10 * PixelLength(), 1e-6);
  EXPECT_NEAR(note->GetBlock().PaperWidth, placed.width * 2, 1e-6);
  EXPECT_NEAR(note->GetRotation(), kPi / 2, 1e-6);
  EXPECT_NEAR(Extent().cx, placed.cx + 30 * PixelLength(), 1e-6);
  // Each change is one undo step; undoing the move puts the sheet back.
  ASSERT_EQ(project->Undo(), 1);
  EXPECT_NEAR(project->GetPictureById(noteId)->GetBlock().PaperOrigin.x, placed.cx - placed.width / 2, 1e-6);
}

TEST_F(HusenFrame, TheDeleteModeRemovesThePickedNoteAndAClickBesideKeepsTheTool) {
  ASSERT_EQ(Start(kPictureFrameDelete), 4);
  EXPECT_EQ(Tool()->Prompt(), u"付箋紙の削除  削除する付箋紙を指定してください");
  Click(QPoint(20, 20));
  ASSERT_NE(Tool(), nullptr);
  EXPECT_EQ(project->GetPictureCount(), 1);
  Click(QPoint(200, 150));
  EXPECT_EQ(project->GetPictureCount(), 0);
  EXPECT_EQ(Tool(), nullptr);
  ASSERT_EQ(project->Undo(), 1);
  EXPECT_NE(project->GetPictureById(noteId), nullptr);
}

TEST_F(HusenFrame, HiddenNotesCannotBePickedAndAHandleOfTheLowerNoteWinsOverTheUpperInside) {
  const uint32_t upper = AddNote(QPoint(120, 90), QPoint(240, 200));
  project->GetPictureById(upper)->SetStatus(0);
  ASSERT_EQ(Start(kPictureFrameMove), 4);
  Click(QPoint(130, 100));  // inside the hidden note only
  EXPECT_EQ(Tool()->SelectedPicture(), -1);
  project->GetPictureById(upper)->SetStatus(1);
  Click(QPoint(200, 190));  // the lower note's handle 8, inside the upper note
  EXPECT_EQ(Tool()->SelectedPicture(), 0);
}

TEST_F(HusenFrame, TheAdjustModeShowsHandlesOverTheMapAndCancelTakesThePasteBack) {
  project->BeginUndoStep(u"付箋紙");
  project->UndoMarkPicture(noteId);
  ASSERT_EQ(Start(kPictureFrameAdjust), 4);
  ASSERT_EQ(Tool()->SelectedPicture(), 0);
  Mouse(QEvent::MouseMove, QPoint(300, 250), Qt::NoButton, Qt::NoButton);
  Tool()->DrawFrame(&view);
  const QImage shot = widget->grab().toImage();
  // Kept for a look when asked for (VELUNOR_E2E_SHOTS names the folder).
  if (const char* folder = std::getenv("VELUNOR_E2E_SHOTS")) shot.save(QString(folder) + "/husen_frame_handles.png");
  // The centre handle is a black square; the frame line grey.
  EXPECT_EQ(QColor(shot.pixel(200, 150)).lightness(), 0);
  EXPECT_NEAR(qGray(shot.pixel(170, 110)), 128, 2);
  Tool()->OnFixPanel(kFixPanelCancel);
  EXPECT_EQ(project->GetPictureCount(), 0);
  EXPECT_EQ(Tool(), nullptr);
}

}  // namespace
