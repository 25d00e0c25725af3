// The walk's tool-key scene: the function keys pressed at the program's
// window reach the current map tool, both while the window runs as usual
// and while the tool stack waits for the tool ("TrackWait"); a right click
// on the caption bar ends the wait by ending every tool.
#include <vector>

#include "acceptance_walk.h"
#include "platform/gui/plat_controls.h"
#include "ui/qy_track.h"

namespace acceptance_walk {
namespace {

// A tool that takes F2 and writes down every function key it is offered,
// into a list that outlives it (the stack destroys its popped tools).
class KeyRecordingTool : public QyTrack {
 public:
  explicit KeyRecordingTool(std::vector<int>& offered) : QyTrack(3), offered_(offered) {}
  int OnFunctionKey(int virtualKey) override {
    offered_.push_back(virtualKey);
    return virtualKey == kQyVkF1 + 1 ? 1 : 0;
  }

 private:
  std::vector<int>& offered_;
};

// A press of the right button on the window's caption bar.
void RightClickOnCaption(QWidget& window) {
  const QPointF at(window.width() / 2.0, -8.0);
  QMouseEvent press(QEvent::NonClientAreaMouseButtonPress, at, window.mapToGlobal(at), Qt::RightButton,
                    Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &press);
  QMouseEvent release(QEvent::NonClientAreaMouseButtonRelease, at, window.mapToGlobal(at), Qt::RightButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &release);
}

TEST_F(AcceptanceWalk, FunctionKeysReachTheCurrentToolAndACaptionClickEndsItsWait) {
  RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr*) {
    map->setFocus();
    EXPECT_EQ(plat::MainWindow(), &dialog);
    std::vector<int> offered;
    auto* tool = new KeyRecordingTool(offered);
    ASSERT_EQ(QyTrackPush(tool), 1);

    // As the window runs: each key is offered once.
    KeyAtWindow(dialog, Qt::Key_F2, Qt::NoModifier);
    KeyAtWindow(dialog, Qt::Key_F7, Qt::NoModifier);
    KeyAtWindow(dialog, Qt::Key_A, Qt::NoModifier);
    EXPECT_EQ(offered, (std::vector<int>{kQyVkF1 + 1, kQyVkF1 + 6}));

    // While the stack waits for the tool: the wait hands over F2 once, then
    // the caption click pops the tool and the wait returns.
    offered.clear();
    bool clicked = false;
    QTimer::singleShot(0, &dialog, [&] {
      KeyAtWindow(dialog, Qt::Key_F2, Qt::NoModifier);
      EXPECT_EQ(QyTrackGetCurrent(), tool);
      RightClickOnCaption(dialog);
      clicked = true;
    });
    QyTrackModalLoop(0);
    EXPECT_TRUE(clicked);
    EXPECT_FALSE(QyTrackModalLoopRunning());
    EXPECT_EQ(QyTrackGetCurrent(), nullptr);
    EXPECT_EQ(offered, (std::vector<int>{kQyVkF1 + 1}));
  });
}

}  // namespace
}  // namespace acceptance_walk
