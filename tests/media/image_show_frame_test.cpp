// The image viewer frame under a headless widget application: the size of a
// frame placed without a rectangle, the round of the main window's corners,
// a titled frame kept in proportion and a popup not, and the double click
// that closes it.
#include "media/gui/image_show_frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>

#include <memory>

#include "../support/scoped_profile_file.h"
#include "raster/orv_image.h"

namespace {

std::unique_ptr<OrvImage> Blank(int w, int h) {
  auto image = std::make_unique<OrvImage>();
  image->CreateDib(w, h, 24, 0, nullptr, 0);
  return image;
}

TEST(ImageShowFrame, ThePictureAreaFollowsTheSizeTable) {
  // Size 370 on a screen of 1920 x 1080.
  EXPECT_EQ(ImageFramePictureSize(2000, 1000, 1920, 1080, 370), QSize(370, 185));
  EXPECT_EQ(ImageFramePictureSize(100, 400, 1920, 1080, 370), QSize(92, 370));
  EXPECT_EQ(ImageFramePictureSize(120, 80, 1920, 1080, 370), QSize(120, 80)) << "a small image keeps its size";
  // Half a small screen limits it too.
  EXPECT_EQ(ImageFramePictureSize(2000, 1000, 600, 400, 370), QSize(300, 150));
  // Kept in proportion: the side that is too large shrinks.
  EXPECT_EQ(ImageFrameKeptSize(QSize(600, 300), 1.0), QSize(300, 300));
  EXPECT_EQ(ImageFrameKeptSize(QSize(300, 600), 2.0), QSize(300, 150));
}

TEST(ImageShowFrame, FramesGoRoundTheCornersOfTheMainWindow) {
  ScopedProfileFile profile;
  QWidget main;
  main.setGeometry(100, 80, 800, 600);
  const QRect area = main.geometry();
  std::vector<QRect> placed;
  for (int n = 0; n < 5; ++n) {
    CImageShowFrame* frame = ShowImageFrame(Blank(120, 80), u"写真", nullptr, &main);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->isVisible()) << "the caller shows it";
    placed.push_back(frame->geometry());
    delete frame;
  }
  EXPECT_EQ(placed[0].topRight(), area.topRight());
  EXPECT_EQ(placed[1].bottomRight(), area.bottomRight());
  EXPECT_EQ(placed[2].bottomLeft(), area.bottomLeft());
  EXPECT_EQ(placed[3].topLeft(), area.topLeft());
  EXPECT_EQ(placed[4], placed[0]) << "the fifth goes top right again";
  EXPECT_EQ(placed[0].size(), QSize(120, 80));
  EXPECT_EQ(ShowImageFrame(nullptr, u"写真", nullptr, &main), nullptr);
}

TEST(ImageShowFrame, ATitledFrameKeepsItsProportionsAndAPopupDoesNot) {
  ScopedProfileFile profile;
  const QRect square(50, 50, 200, 200);
  CImageShowFrame* titled = ShowImageFrame(Blank(64, 64), u"写真", &square, nullptr);
  ASSERT_NE(titled, nullptr);
  EXPECT_EQ(titled->geometry(), square);
  titled->show();
  titled->resize(600, 300);
  EXPECT_EQ(titled->size(), QSize(300, 300));
  CImageShowFrame* popup = ShowImageFrame(Blank(64, 64), u"", &square, nullptr);
  ASSERT_NE(popup, nullptr);
  EXPECT_FALSE(popup->IsTitled());
  popup->show();
  popup->resize(600, 300);
  EXPECT_EQ(popup->size(), QSize(600, 300));
  // A double click closes a frame and frees it with its image.
  QPointer<CImageShowFrame> watched(popup);
  QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(10, 10), popup->mapToGlobal(QPointF(10, 10)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(popup, &twice);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watched.isNull());
  delete titled;
}

}  // namespace
