// The installer's and uninstaller's dialogs on a real X server, with
// screenshots: the proposed folder, the two places checked, the busy
// controls hidden; the folder the uninstaller removes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

#include "../../support/scoped_env.h"
#include "../../support/test_scratch.h"
#include "app/gui/setup_dlg.h"
#include "app/gui/unsetup_dlg.h"
#include "xvfb_program.h"

namespace {

TEST(SetupDialogsOnX, ScreenshotsOfBothDialogs) {
  TestScratch scratch;
  ScopedEnv home("HOME", scratch.Path("home")), data("XDG_DATA_HOME", scratch.Path("home/.local/share"));
  const std::string shots = xvfb_program::ShotFolder(VELUNOR_E2E_SHOTS_DEFAULT);
  CSetupDlg::RegisterTemplate();
  CUnsetupDlg::RegisterTemplate();
  CSetupDlg setup;
  QTimer::singleShot(0, &setup, [&] {
    EXPECT_TRUE(xvfb_program::WaitFor([&] { return setup.isVisible(); }));
    xvfb_program::Screenshot(shots, "setup-dialog");
    setup.done(plat::IDCANCEL);
  });
  setup.DoModal();
  CUnsetupDlg unsetup;
  unsetup.SetFolder(scratch.Wide("home/.local/share/Velunor2/"));
  QTimer::singleShot(0, &unsetup, [&] {
    EXPECT_TRUE(xvfb_program::WaitFor([&] { return unsetup.isVisible(); }));
    xvfb_program::Screenshot(shots, "unsetup-dialog");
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
