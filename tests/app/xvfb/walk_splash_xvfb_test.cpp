// The walk's splash scene: the program starts with its picture centred on
// the screen, which ends once the main window shows; the splash the start-up
// runs is shown again inside the running program for its screenshot, fades
// out on the end request and brings the main window forward.
//
// Run by ctest through xvfb-run; the screenshot goes to VELUNOR_E2E_SHOTS.
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "acceptance_walk.h"
#include "app/gui/velunor_splash.h"
#include "ui/gui/qy_splash.h"

namespace acceptance_walk {
namespace {

// Notes every splash window that shows.
class SplashWatch : public QObject {
 public:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Show)
      if (auto* splash = dynamic_cast<QySplash*>(object)) {
        ++shown;
        size = splash->Picture().size();
      }
    return false;
  }
  int shown = 0;
  QSize size;
};

}  // namespace

TEST_F(AcceptanceWalk, TheProgramStartsBehindItsSplash) {
  SplashWatch watch;
  qApp->installEventFilter(&watch);
  withSplash = true;
  RunProgram([&](CVelunorDlg& dialog) {
    EXPECT_GE(watch.shown, 1) << "no splash before the main window";
    EXPECT_EQ(watch.size, QSize(480, 270)) << "the program's splash picture";
    EXPECT_TRUE(WaitFor([] { return RunningSplash() == nullptr; })) << "the splash never ended";

    // The same splash inside the running program, for its screenshot.
    CSplashThread* thread = StartSplash(u"velunor.png", u"Velunor (Splash)", 39999);
    ASSERT_NE(thread, nullptr);
    QPointer<QySplash> frame = thread->Frame();
    ASSERT_TRUE(WaitFor([&] { return frame->windowHandle() != nullptr && frame->windowHandle()->isExposed(); }));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(frame->geometry().center().x() / 2, screen.center().x() / 2);
    EXPECT_EQ(frame->geometry().size(), QSize(480, 270));
    Shot("walk_splash");
    EndSplash();
    EXPECT_TRUE(WaitFor([&] { return frame.isNull(); })) << "the end request did not fade the splash out";
    EXPECT_TRUE(dialog.isVisible());
  });
  qApp->removeEventFilter(&watch);
}

}  // namespace acceptance_walk
