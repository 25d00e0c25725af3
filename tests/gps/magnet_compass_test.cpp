// The compass window over a heading sensor written as an industrial-I/O
// device folder: one window per process and the view turned to offset +
// heading.
#include "gps/gui/magnet_compass_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QWidget>

#include "../support/test_scratch.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "gps/compass_follow.h"
#include "platform/gui/plat_controls.h"

namespace {

// Opens the compass window over scratch sensor folders and checks it from outside, then feeds a
// table of readings straight to the follow logic that decides when the map turns. The window tests
// share the process-wide profile store, so each points it at its own scratch ini file before
// opening a window and resets it at the end. Readings and window moves arrive through the Qt event
// loop, which the tests pump by hand. A closed window counts as gone once its deferred delete has
// been delivered.
TEST(MagnetCompass, OneWindowTurnsTheViewByOffsetAndHeading) {
  TestScratch scratch;
  QyResetProfileStore();
  QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  // The offset has to be in the profile before the window opens, because the first turn checked
  // below already includes it.
  QyWriteProfileInt(u"MagnetCompassDlg", u"Offset", 10);
  std::vector<double> turns;
  auto rotate = [&](double degrees) { turns.push_back(degrees); };

  // The folder "none" is not created, so the call must answer false and leave no window behind.
  EXPECT_FALSE(ShowMagnetCompass(nullptr, rotate, scratch.Path("none").c_str()));
  EXPECT_EQ(MagnetCompassWindow(), nullptr);

  scratch.Write("iio/iio:device0/in_rot_from_north_magnetic_raw", "45");
  ASSERT_TRUE(ShowMagnetCompass(nullptr, rotate, scratch.Path("iio").c_str()));
  QWidget* window = MagnetCompassWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "MagnetCompass North");
  ASSERT_TRUE(ShowMagnetCompass(nullptr, rotate, scratch.Path("iio").c_str()));
  EXPECT_EQ(MagnetCompassWindow(), window);  // twice: one window

  // The wait ends with the first turn; the 5 seconds are used up only when no reading arrives.
  QDeadlineTimer deadline(5000);
  while (turns.empty() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_FALSE(turns.empty()) << "the compass never read its sensor";
  // Sensor value 45 plus the stored offset 10 gives 55.
  EXPECT_DOUBLE_EQ(turns[0], 55.0);
  window->close();
  // The test does not return to an event loop that would delete the window, so the deferred delete
  // is delivered here; without it the null check below could still see the old window.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(MagnetCompassWindow(), nullptr);
  QyResetProfileStore();
}

// The window comes back where it was closed, its dial grows with it and the
// offset row follows its bottom edge; with "EnableResize" 0 the controls
// stay where the window was built with them. Escape closes it.
TEST(MagnetCompass, TheWindowKeepsItsPlaceAndItsDialGrowsWithIt) {
  TestScratch scratch;
  QyResetProfileStore();
  QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  scratch.Write("iio/iio:device0/in_rot_from_north_magnetic_raw", "45");
  const std::string sensors = scratch.Path("iio");
  auto rotate = [](double) {};
  const auto closeWindow = [](QWidget* window) {
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };

  ASSERT_TRUE(ShowMagnetCompass(nullptr, rotate, sensors.c_str()));
  QWidget* window = MagnetCompassWindow();
  ASSERT_NE(window, nullptr);
  // The lambda captures the window pointer by reference, so after the second opening it looks up
  // controls in the new window.
  auto item = [&](int id) { return plat::FindDlgItem(window, id); };
  ASSERT_NE(item(kMagnetCompassDial), nullptr);
  ASSERT_NE(item(kMagnetCompassOffset), nullptr);
  // No offset was written to this profile, so the edit shows the default of -90.
  EXPECT_EQ(item(kMagnetCompassOffset)->property("text").toString(), QStringLiteral("-90"));
  // These rectangles are taken before any resize and serve twice: as the base for the growth
  // checks and as the expected layout of the second window.
  const QRect dial = item(kMagnetCompassDial)->geometry();
  const QRect edit = item(kMagnetCompassOffset)->geometry();
  const QRect label = item(kMagnetCompassOffsetLabel)->geometry();
  window->resize(window->width() + 100, window->height() + 150);
  // The dial keeps its top left corner and takes the whole change in size, while the edit and the
  // label only move down by the 150 added to the height.
  EXPECT_EQ(item(kMagnetCompassDial)->geometry(), dial.adjusted(0, 0, 100, 150));
  EXPECT_EQ(item(kMagnetCompassOffset)->geometry(), edit.translated(0, 150));
  EXPECT_EQ(item(kMagnetCompassOffsetLabel)->geometry(), label.translated(0, 150));
  window->move(130, 140);
  QCoreApplication::processEvents();
  // The place is read back after the events have run, not taken as 130, 140, since the platform
  // may put the frame elsewhere.
  const QPoint closedAt = window->frameGeometry().topLeft();
  closeWindow(window);
  ASSERT_EQ(MagnetCompassWindow(), nullptr);
  // The default of -1 makes a key that was not written show up as a wrong position.
  EXPECT_EQ(QyGetProfileInt(u"MagnetCompassDlg", u"XPos", -1), closedAt.x());
  EXPECT_EQ(QyGetProfileInt(u"MagnetCompassDlg", u"YPos", -1), closedAt.y());

  QyWriteProfileInt(u"MagnetCompassDlg", u"EnableResize", 0);
  ASSERT_TRUE(ShowMagnetCompass(nullptr, rotate, sensors.c_str()));
  window = MagnetCompassWindow();
  ASSERT_NE(window, nullptr);
  QCoreApplication::processEvents();
  EXPECT_EQ(window->frameGeometry().topLeft(), closedAt) << "the window comes back where it was";
  window->resize(window->width() + 100, window->height() + 150);
  // The second window grew by the same amount as the first, yet its controls must still match the
  // rectangles measured before the first resize.
  EXPECT_EQ(item(kMagnetCompassDial)->geometry(), dial);
  EXPECT_EQ(item(kMagnetCompassOffset)->geometry(), edit);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(window, &escape);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(MagnetCompassWindow(), nullptr) << "Escape ends the window";
  QyResetProfileStore();
}

// Readings in turn, each with the offset it is read with: what the dial shows
// and whether (and to what) the map turns.
TEST(MagnetCompass, TheMapFollowsTheFirstReadingAndMovesOfMoreThanFiveDegrees) {
  struct Reading {
    const char* what;
    double heading;
    int offset;
    bool restart;  // the offset was edited before this reading
    int tenths;
    bool turns;
    double turnTo;
  };
  // The order of the rows matters, because the follower keeps state between them. A reading is
  // measured against the last heading that turned the map, not against the reading before it: 10
  // is compared with 2, since 358 did not turn.
  const Reading readings[] = {
      {"the first reading always turns", 2, 0, false, 20, true, 2},
      {"358 after 2 is 4 degrees the short way: no turn", 358, 0, false, 3580, false, 0},
      {"10 after 2 is 8 degrees: turns", 10, 0, false, 100, true, 10},
      {"14 after 10: no turn", 14, 0, false, 140, false, 0},
      {"an edited offset applies the same heading at once", 14, -90, true, -760, true, -76},
      {"default offset -90 and heading 90 show 0", 90, -90, true, 0, true, 0},
      {"95 after 90 is exactly 5: no turn", 95, -90, false, 50, false, 0},
      {"tenths are cut, not rounded", 94.67, -90, false, 46, false, 0},
      {"272 after 90 is 178 degrees the short way: turns", 272, -90, false, 1820, true, 182},
  };
  CompassFollow follow;
  for (const Reading& r : readings) {
    // Restart makes the next reading count as a first one: heading 14 did not turn the map after
    // 10, but does so here, to 14 - 90 = -76.
    if (r.restart) follow.Restart();
    // Both start values are sentinels: 12345 must be overwritten by each reading, while -999 must
    // survive a reading that does not turn the map.
    int tenths = 12345;
    double turnTo = -999;
    EXPECT_EQ(follow.Read(r.heading, r.offset, &tenths, &turnTo), r.turns) << r.what;
    EXPECT_EQ(tenths, r.tenths) << r.what;
    if (r.turns) EXPECT_DOUBLE_EQ(turnTo, r.turnTo) << r.what;
    if (!r.turns) EXPECT_EQ(turnTo, -999) << r.what << ": the map is left alone";
  }
}

}  // namespace

