// The compass window over a heading sensor written as an industrial-I/O
// device folder: one window per process and the view turned to offset +
// heading.
#include "gps/gui/magnet_compass_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QWidget>

#include "../support/test_scratch.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"

namespace {

TEST(MagnetCompass, OneWindowTurnsTheViewByOffsetAndHeading) {
  TestScratch scratch;
  QyResetProfileStore();
  QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  QyWriteProfileInt(u"MagnetCompassDlg", u"Offset", 10);
  std::vector<double> turns;
  auto rotate = [&](double degrees) { turns.push_back(degrees); };

  EXPECT_FALSE(ShowMagnetCompass(nullptr, rotate, scratch.Path("none").c_str()));
  EXPECT_EQ(MagnetCompassWindow(), nullptr);

  scratch.Write("iio/iio:device0/in_rot_from_north_magnetic_raw", "45");
  ASSERT_TRUE(ShowMagnetCompass(nullptr, rotate, scratch.Path("iio").c_str()));
  QWidget* window = MagnetCompassWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "MagnetCompass North");
  ASSERT_TRUE(ShowMagnetCompass(nullptr, rotate, scratch.Path("iio").c_str()));
  EXPECT_EQ(MagnetCompassWindow(), window);  // twice: one window

  QDeadlineTimer deadline(5000);
  while (turns.empty() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_FALSE(turns.empty()) << "the compass never read its sensor";
  EXPECT_DOUBLE_EQ(turns[0], 55.0);
  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(MagnetCompassWindow(), nullptr);
  QyResetProfileStore();
}

}  // namespace
