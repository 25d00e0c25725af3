// The GPS monitor and the log playback dialog over a GPS window of their own:
// a recorded trip played into the window shows up in the monitor, sentence
// by sentence, at the pace of the speed trackbar.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScrollBar>
#include <QSlider>
#include <QWidget>

#include <fstream>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "gps/gps_ctrl.h"
#include "gps/gui/gps_ctrl_wnd.h"
#include "gps/gui/gps_log_play_dlg.h"
#include "gps/gui/gps_monitor_dlg.h"
#include "gps_ctrl_fake_host.h"
#include "platform/gui/plat_controls.h"
#include "platform/plat_utf8.h"

namespace {

const std::string kTrip = std::string(VELUNOR_TEST_DATA_DIR) + "/trip.log";

class NoParent : public plat::MessageTarget {
 public:
  bool PostMessage(unsigned, uintptr_t, intptr_t) override { return true; }
};

int Count(const std::u16string& text, const std::u16string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::u16string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Settings of the test's own, a GPS window for the playback and no dialogs
// left behind.
struct DialogFixture {
  DialogFixture() {
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("velunor.ini").c_str());
    previousTarget = SetGpsLogPlayTarget([this] { return &gps; });
    // The GPS logic hands its text to the monitor, as the program's start-up installs it.
    previousSink = SetGpsMonitorSink(&GpsMonitorAppend);
  }
  ~DialogFixture() {
    SetGpsMonitorSink(previousSink);
    SetGpsLogPlayTarget(previousTarget);
    if (GpsLogPlayDlg() != nullptr) GpsToggleLogPlay();
    GpsShowMonitor(-1);
    QCoreApplication::processEvents();
    QyResetProfileStore();
  }
  TestScratch scratch;
  NoParent parent;
  QWidget owner;
  GpsCtrlWnd gps{&owner, &parent, Quiet()};
  GpsLogPlayTarget previousTarget;
  GpsMonitorSink previousSink = nullptr;
};

TEST(GpsMonitorDlg, TextWaitsWhileHiddenAndShowsUpWhenShown) {
  DialogFixture f;
  f.gps.Ctrl().MonitorText(u"GPS WatchDog タイムアウト");
  EXPECT_EQ(0, GpsMonitorVisible());
  EXPECT_EQ(0, GpsMonitorAppend(u"lost"));

  GpsShowMonitor(1);
  ASSERT_NE(nullptr, GpsMonitorDlg());
  EXPECT_EQ(1, GpsMonitorVisible());
  EXPECT_EQ(u"GPSモニター", GpsMonitorDlg()->windowTitle().toStdU16String());
  EXPECT_EQ(u"", GpsMonitorDlg()->Text());
  f.gps.Ctrl().MonitorFlush();
  EXPECT_EQ(u"GPS WatchDog タイムアウト\n", GpsMonitorDlg()->Text());
  // While shown, text goes straight in.
  f.gps.Ctrl().MonitorText(u"$GPGSA,A,1*1E");
  EXPECT_EQ(u"GPS WatchDog タイムアウト\n$GPGSA,A,1*1E\n", GpsMonitorDlg()->Text());
  EXPECT_TRUE(f.gps.Ctrl().TakeMonitorText().empty());

  // Close only hides it; the text then waits again.
  GpsMonitorDlg()->SendMessage(plat::WM_COMMAND, CGpsMonitorDlg::kCloseId, 0);
  ASSERT_NE(nullptr, GpsMonitorDlg());
  EXPECT_EQ(0, GpsMonitorVisible());
  f.gps.Ctrl().MonitorText(u"later");
  GpsShowMonitor(1);
  f.gps.Ctrl().MonitorFlush();
  EXPECT_EQ(1, Count(GpsMonitorDlg()->Text(), u"later\n"));
  GpsShowMonitor(-1);
  EXPECT_EQ(nullptr, GpsMonitorDlg());
}

TEST(GpsLogPlayDlg, ARecordedTripPlaysIntoTheGpsWindowAtTheTrackbarsPace) {
  DialogFixture f;
  QyWriteProfileString(u"GpsLogPlayDlg", u"FromLogFile", plat::FromUtf8(kTrip).c_str());
  GpsShowMonitor(1);
  GpsToggleLogPlay();
  CGpsLogPlayDlg* dialog = GpsLogPlayDlg();
  ASSERT_NE(nullptr, dialog);
  EXPECT_EQ(u"GPSログからのプレイバック", dialog->windowTitle().toStdU16String());
  EXPECT_EQ(plat::FromUtf8(kTrip), dialog->GetDlgItemText(CGpsLogPlayDlg::kFileId));
  EXPECT_EQ(10, dialog->Speed());
  EXPECT_TRUE(dialog->GetDlgItem(CGpsLogPlayDlg::kStartId)->isEnabled());
  EXPECT_FALSE(dialog->GetDlgItem(CGpsLogPlayDlg::kStopId)->isEnabled());

  dialog->SendMessage(plat::WM_COMMAND, CGpsLogPlayDlg::kStartId, 0);
  ASSERT_TRUE(dialog->IsPlaying());
  EXPECT_EQ(1000u, dialog->TimerPeriod());
  EXPECT_FALSE(dialog->GetDlgItem(CGpsLogPlayDlg::kStartId)->isEnabled());
  EXPECT_TRUE(dialog->GetDlgItem(CGpsLogPlayDlg::kPauseId)->isEnabled());
  EXPECT_EQ(static_cast<int>(std::ifstream(kTrip, std::ios::ate | std::ios::binary).tellg()),
            dialog->PositionBar()->maximum());

  // One tick: twenty sentences reach the window and its monitor.
  dialog->OnTimer(CGpsLogPlayDlg::kPlayTimer);
  QCoreApplication::processEvents();
  EXPECT_EQ(20, Count(GpsMonitorDlg()->Text(), u"$GP"));
  EXPECT_GT(dialog->PositionBar()->value(), 0);

  // Paused ticks send nothing; the trackbar sets the pace after a move.
  dialog->SendMessage(plat::WM_COMMAND, CGpsLogPlayDlg::kPauseId, 0);
  EXPECT_EQ(u"再開", dialog->GetDlgItemText(CGpsLogPlayDlg::kPauseId));
  dialog->OnTimer(CGpsLogPlayDlg::kPlayTimer);
  QCoreApplication::processEvents();
  EXPECT_EQ(20, Count(GpsMonitorDlg()->Text(), u"$GP"));
  dialog->SpeedBar()->setValue(29);
  EXPECT_EQ(100u, dialog->TimerPeriod());
  dialog->SpeedBar()->setValue(10);
  EXPECT_EQ(2000u, dialog->TimerPeriod());
  dialog->TogglePause();
  EXPECT_EQ(u"一時停止", dialog->GetDlgItemText(CGpsLogPlayDlg::kPauseId));

  // Resumed, the rest of the trip follows and the dialog goes idle.
  for (int tick = 0; tick < 10 && dialog->IsPlaying(); ++tick) dialog->OnTimer(CGpsLogPlayDlg::kPlayTimer);
  QCoreApplication::processEvents();
  EXPECT_FALSE(dialog->IsPlaying());
  EXPECT_EQ(0u, dialog->TimerPeriod());
  EXPECT_EQ(0, dialog->PositionBar()->value());
  EXPECT_TRUE(dialog->GetDlgItem(CGpsLogPlayDlg::kStartId)->isEnabled());
  EXPECT_EQ(77, Count(GpsMonitorDlg()->Text(), u"$GP"));

  // The toggle closes it.
  GpsToggleLogPlay();
  EXPECT_EQ(nullptr, GpsLogPlayDlg());
}

TEST(GpsLogPlayDlg, AFileThatCannotBeOpenedIsReportedAndNothingStarts) {
  DialogFixture f;
  std::vector<QString> messages;
  plat::MessageBoxHook previous = plat::SetMessageBoxHook([&](QWidget*, const QString& text, const QString&, unsigned) {
    messages.push_back(text);
    return plat::IDOK;
  });
  GpsToggleLogPlay();
  CGpsLogPlayDlg* dialog = GpsLogPlayDlg();
  ASSERT_NE(nullptr, dialog);
  const std::u16string missing = f.scratch.Wide("none.log");
  dialog->SetDlgItemText(CGpsLogPlayDlg::kFileId, missing);
  dialog->Start();
  plat::SetMessageBoxHook(previous);
  ASSERT_EQ(1u, messages.size());
  EXPECT_EQ(missing + u"を開くことができません", messages[0].toStdU16String());
  EXPECT_FALSE(dialog->IsPlaying());
  EXPECT_EQ(u"", QyGetProfileString(u"GpsLogPlayDlg", u"FromLogFile", u""));

  // A file that opens is remembered; Stop ends the playback.
  std::ofstream(f.scratch.Path("one.log")) << "$GPGSA,A,1*1E\n";
  dialog->SetDlgItemText(CGpsLogPlayDlg::kFileId, f.scratch.Wide("one.log"));
  dialog->Start();
  EXPECT_TRUE(dialog->IsPlaying());
  EXPECT_EQ(f.scratch.Wide("one.log"), QyGetProfileString(u"GpsLogPlayDlg", u"FromLogFile", u""));
  dialog->Stop();
  EXPECT_FALSE(dialog->IsPlaying());
  EXPECT_FALSE(dialog->GetDlgItem(CGpsLogPlayDlg::kStopId)->isEnabled());
}

}  // namespace
