// Snapshots for printing and saving: the area taken, the quiet time after a
// snapshot, the dialog and clipboard modes.
#include "app/gui/app_snapshot_print.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QWidget>

#include "platform/gui/plat_controls.h"
#include "platform/plat_clipboard.h"
#include "platform/plat_desktop_clipboard.h"
#include "raster/orv_image.h"
#include "support/snapshot_time.h"

namespace {

class Snapshots : public ::testing::Test {
 protected:
  Snapshots() {
    // Each test starts long after the snapshots of the tests before it.
    now = NextSnapshotTestTime();
    window.resize(320, 200);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(10, 200, 30));
    window.setPalette(palette);
    window.show();
    previousMain = plat::SetMainWindow(&window);
    previousClock = SetSnapshotClock([this] { return now; });
    previousRunner = SetSnapshotDialogRunner([this](OrvImage& image) {
      sizes.push_back({image.GetWidth(), image.GetHeight()});
      const uint8_t* pixel = image.GetBits();
      colours.push_back(QColor(pixel[2], pixel[1], pixel[0]));
    });
  }
  ~Snapshots() override {
    SetSnapshotDialogRunner(previousRunner);
    SetSnapshotClock(previousClock);
    plat::SetMainWindow(previousMain);
  }
  QWidget window;
  QWidget* previousMain = nullptr;
  SnapshotClock previousClock;
  SnapshotDialogRunner previousRunner;
  int64_t now = 0;
  std::vector<std::pair<int, int>> sizes;
  std::vector<QColor> colours;
};

TEST_F(Snapshots, TheDialogGetsThePictureOfTheWindow) {
  EXPECT_EQ(PrintSnapshotImage(9, 2), 0);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0], (std::pair<int, int>{320, 200}));
  EXPECT_EQ(colours[0], QColor(10, 200, 30));
}

TEST_F(Snapshots, NothingHappensWithin1500MsOfTheLastSnapshot) {
  PrintSnapshotImage(9, 2);
  now += 1499;
  EXPECT_EQ(PrintSnapshotImage(0, 2), 0);
  EXPECT_EQ(sizes.size(), 1u);
  now += 1;  // 1500 ms after the last snapshot; the refused call counts not
  EXPECT_EQ(PrintSnapshotImage(9, 3), 0);
  EXPECT_EQ(sizes.size(), 2u);
}

// A clock set anew does not compare its times with the last snapshot's end,
// which was a time of the clock before it.
TEST_F(Snapshots, ANewClockForgetsTheLastSnapshotsEnd) {
  now = 5'000'000'000;
  PrintSnapshotImage(9, 2);
  int64_t early = 1000;
  const SnapshotClock previous = SetSnapshotClock([&] { return early; });
  EXPECT_EQ(PrintSnapshotImage(9, 2), 0);
  EXPECT_EQ(sizes.size(), 2u);
  early += 1499;
  PrintSnapshotImage(9, 2);
  EXPECT_EQ(sizes.size(), 2u);
  SetSnapshotClock(previous);
}

// The desktop gets the picture; the program's own paste also finds the
// snapshot's info block.
TEST_F(Snapshots, ModeZeroCopiesToTheClipboard) {
  auto previous = plat::SetClipboardBackend(plat::MakeDesktopClipboard());
  EXPECT_EQ(PrintSnapshotImage(0, 2), 1);
  const QImage copied = QApplication::clipboard()->image();
  EXPECT_EQ(copied.size(), QSize(320, 200));
  EXPECT_EQ(copied.pixelColor(5, 5), QColor(10, 200, 30));
  OrvImage pasted;
  EXPECT_EQ(pasted.PasteFromClipboard(), 3);
  EXPECT_EQ(pasted.GetTitle(), u"Velunor2");
  EXPECT_TRUE(sizes.empty());
  plat::SetClipboardBackend(std::move(previous));
}

TEST_F(Snapshots, WithoutAVisibleMainWindowOrAreaThereIsNoSnapshot) {
  EXPECT_EQ(CaptureWindowImage(7), nullptr);
  window.hide();
  EXPECT_EQ(PrintSnapshotImage(9, 2), 0);
  EXPECT_TRUE(sizes.empty());
}

}  // namespace
