// The splash window: where its picture comes from, where it stands, and its
// fade in, display time and fade out, driven tick by tick.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>

#include <filesystem>

#include "../support/test_scratch.h"
#include "foundation/qy_resources.h"
#include "ui/gui/qy_splash.h"

namespace {

// Saves a w by h picture of one colour in the scratch folder and returns its path in the UTF-16
// form that ShowSplash takes. The folder must exist already, because QImage::save creates none.
std::u16string WritePicture(TestScratch& scratch, const char* name, int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(qRgb(40, 160, 90));
  const std::u16string path = scratch.Wide(name);
  EXPECT_TRUE(image.save(QString::fromStdU16String(path)));
  return path;
}

// A closed splash is deleted through a posted event, and no event loop runs here. Sending the
// deferred deletes by hand makes a QPointer to the window turn null at a known moment.
void DeleteLater() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

TEST(QySplash, ANamedPictureIsCentredOnTheScreen) {
  TestScratch scratch;
  QPointer<QySplash> splash = new QySplash();
  ASSERT_EQ(splash->ShowSplash(2500, WritePicture(scratch, "start.png", 300, 200), u"Velunor (Splash)", 7), 1);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // The corner is half the screen less half the picture: on a screen of 1920 x 1080 a picture of
  // 300 x 200 stands at (810, 440).
  EXPECT_EQ(splash->geometry(), QRect(screen.width() / 2 - 150, screen.height() / 2 - 100, 300, 200));
  EXPECT_EQ(splash->Picture().size(), QSize(300, 200));
  EXPECT_EQ(splash->windowTitle(), QString("Velunor (Splash)"));
  EXPECT_EQ(splash->Tag(), 7);
  EXPECT_TRUE(splash->isVisible());
  EXPECT_EQ(splash->TimerPeriod(QySplash::kShowTimer), 20);
  EXPECT_FALSE(splash->mask().isEmpty()) << "rounded corners";
  EXPECT_FALSE(splash->mask().contains(QPoint(0, 0)));
  EXPECT_TRUE(splash->mask().contains(QPoint(150, 100)));
  splash->close();
  DeleteLater();
  EXPECT_TRUE(splash.isNull());
}

// Shown at full opacity, the first tick of timer 2 starts the display time;
// timer 1 then fades in ten steps of 30 ms and closes on the eleventh tick.
TEST(QySplash, TheDisplayTimeThenTenFadeStepsThenClose) {
  TestScratch scratch;
  QPointer<QySplash> splash = new QySplash();
  splash->ShowSplash(2500, WritePicture(scratch, "start.png", 40, 30), u"", 0);
  EXPECT_EQ(splash->Opacity(), 100);
  // The ticks are called directly, so the test waits for no real time. A period of 0 means the
  // timer is stopped.
  splash->OnTimer(QySplash::kShowTimer);
  EXPECT_EQ(splash->TimerPeriod(QySplash::kShowTimer), 0);
  EXPECT_EQ(splash->TimerPeriod(QySplash::kFadeTimer), 2500);
  for (int step = 1; step <= 10; ++step) {
    splash->OnTimer(QySplash::kFadeTimer);
    ASSERT_FALSE(splash.isNull());
    // Step 1 leaves 90 and step 10 leaves 0. Even at 0 the window is still there, so closing takes
    // one more tick.
    EXPECT_EQ(splash->Opacity(), 100 - 10 * step);
    EXPECT_EQ(splash->TimerPeriod(QySplash::kFadeTimer), 30);
    EXPECT_TRUE(splash->isVisible()) << step;
  }
  splash->OnTimer(QySplash::kFadeTimer);
  DeleteLater();
  EXPECT_TRUE(splash.isNull()) << "closed and deleted on the eleventh tick";
}

TEST(QySplash, AKeyOrClickFadesAtOnceAndNoDisplayTimeWaitsForOne) {
  TestScratch scratch;
  const std::u16string picture = WritePicture(scratch, "start.png", 40, 30);
  QySplash* splash = new QySplash();
  splash->ShowSplash(0, picture, u"", 0);
  splash->OnTimer(QySplash::kShowTimer);
  EXPECT_EQ(splash->TimerPeriod(QySplash::kFadeTimer), 0) << "display time 0 keeps it";
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
  QCoreApplication::sendEvent(splash, &key);
  // The key starts the fade timer that the display time of 0 had left stopped, with a first period
  // of 10 ms.
  EXPECT_EQ(splash->TimerPeriod(QySplash::kFadeTimer), 10);
  splash->close();
  DeleteLater();
}

TEST(QySplash, WithoutAPictureTheWindowIsEmptyAndAResourceIsTheLastResort) {
  TestScratch scratch;
  QPointer<QySplash> none = new QySplash();
  // The result is 1 for a missing file too, so only the null picture and the empty geometry show
  // that nothing was loaded.
  EXPECT_EQ(none->ShowSplash(2500, scratch.Wide("missing.png"), u"", 0), 1);
  EXPECT_TRUE(none->Picture().isNull());
  EXPECT_TRUE(none->geometry().isEmpty());
  none->close();

  // The program's resource of the image's name, typed by its extension.
  const std::u16string folder = scratch.Wide("res/");
  std::filesystem::create_directories(scratch.Path("res/PNG"));
  WritePicture(scratch, "res/PNG/splash.png", 64, 48);
  // The main folder is shared by the whole process, so the previous one is kept and set again
  // below.
  const std::u16string previous = QyResources::SetMainFolder(folder);
  QPointer<QySplash> fromResource = new QySplash();
  // The bare name is no path to the file; it is found as PNG/splash.png under the main folder.
  fromResource->ShowSplash(2500, u"splash.png", u"", 0);
  EXPECT_EQ(fromResource->Picture().size(), QSize(64, 48));
  fromResource->close();
  QyResources::SetMainFolder(previous);
  DeleteLater();
}

}  // namespace
