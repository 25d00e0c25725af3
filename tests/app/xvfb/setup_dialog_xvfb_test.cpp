// The installer's and uninstaller's dialogs on a real X server, with
// screenshots: the proposed folder, the two places checked, the busy
// controls hidden; the folder the uninstaller removes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QProgressBar>
#include <QTimer>

#include "../../support/scoped_env.h"
#include "../../support/test_scratch.h"
#include "app/app_message_box.h"
#include "app/gui/setup_dlg.h"
#include "app/gui/unsetup_dlg.h"
#include "platform/gui/plat_controls.h"
#include "xvfb_program.h"

namespace {

TEST(SetupDialogsOnX, ScreenshotsOfBothDialogs) {
  TestScratch scratch;
  // Both variables point into the scratch folder for the whole test, so a folder derived from them
  // lies there and not in the user's real home.
  ScopedEnv home("HOME", scratch.Path("home")), data("XDG_DATA_HOME", scratch.Path("home/.local/share"));
  const std::string shots = xvfb_program::ShotFolder(VELUNOR_E2E_SHOTS_DEFAULT);
  CSetupDlg::RegisterTemplate();
  CUnsetupDlg::RegisterTemplate();
  // 400 files of 4096 bytes, about 1.6 MB, give the copy enough steps for the timer below to catch
  // it midway.
  for (int i = 0; i < 400; ++i) scratch.Write("prog/data/file" + std::to_string(i) + ".dat", std::string(4096, 'x'));
  const MessageBoxPresenter previous = SetMessageBoxPresenter([](const MessageBoxRequest&) { return mb::kIdYes; });
  CSetupDlg setup;
  setup.SetSource(scratch.Wide("prog/"), u"velunor");
  bool busyShot = false;
  // Queued before DoModal blocks, so it runs inside the dialog's own event loop; the captured
  // locals outlive that loop.
  QTimer::singleShot(0, &setup, [&] {
    EXPECT_TRUE(xvfb_program::WaitFor([&] { return setup.isVisible(); }));
    xvfb_program::Screenshot(shots, "setup-dialog");
    setup.SetDlgItemText(CSetupDlg::kBaseFolder, scratch.Wide("base"));
    // Halfway through the copy (the copy pumps the queue): the busy state,
    // then the cancel button.
    auto* watch = new QTimer(&setup);
    QObject::connect(watch, &QTimer::timeout, &setup, [&, watch] {
      auto* bar = qobject_cast<QProgressBar*>(setup.GetDlgItem(CSetupDlg::kProgress));
      // Ticks before the bar reaches 40 return and leave the timer running; busyShot lets the
      // picture and the stop click happen once only.
      if (busyShot || !bar || bar->value() < 40) return;
      busyShot = true;
      watch->stop();
      xvfb_program::Screenshot(shots, "setup-dialog-copying");
      qobject_cast<QAbstractButton*>(setup.GetDlgItem(CSetupDlg::kStop))->click();
    });
    watch->start(0);
    // The click returns only when the copy has ended, here through the stop button; done() then
    // closes the dialog so that DoModal can return.
    qobject_cast<QAbstractButton*>(setup.GetDlgItem(plat::IDOK))->click();
    setup.done(plat::IDCANCEL);
  });
  setup.DoModal();
  SetMessageBoxPresenter(previous);
  EXPECT_TRUE(busyShot);
  // The highest-numbered source file must be absent from the target after the stop.
  EXPECT_FALSE(std::filesystem::exists(scratch.Path("base/Velunor2/data/file399.dat")));
  CUnsetupDlg unsetup;
  unsetup.SetFolder(scratch.Wide("home/.local/share/Velunor2/"));
  QTimer::singleShot(0, &unsetup, [&] {
    EXPECT_TRUE(xvfb_program::WaitFor([&] { return unsetup.isVisible(); }));
    xvfb_program::Screenshot(shots, "unsetup-dialog");
    // Closed by cancel without pressing OK, so only the display is exercised.
    unsetup.done(plat::IDCANCEL);
  });
  unsetup.DoModal();
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
