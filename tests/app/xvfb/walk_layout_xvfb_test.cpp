// The walk's layout scene: the record pane comes back at its own width after
// 全画面 hid it, the overview map shows the surroundings without the survey
// points' symbols and labels, and every status pane shows its text whole.
#include <QLabel>

#include "acceptance_walk.h"
#include "app/gui/zq_status_bar.h"

namespace acceptance_walk {
namespace walk_layout {

// The pixels of the survey points' label colour (0, 0, 160) and of the
// anti-aliased edges of its letters.
int LabelPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() < 60 && c.green() < 60 && c.blue() >= 110 && c.blue() <= 200) ++count;
    }
  return count;
}

TEST_F(AcceptanceWalk, ThePaneComesBackTheOverviewShowsTheSurroundingsAndThePanesShowTheirTexts) {
  RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr*) {
    QWidget* records = dialog.GetDbListWnd();
    ASSERT_NE(records, nullptr);
    const int width = records->width();
    ASSERT_GT(width, 0);
    QAbstractButton* full = ButtonNamed(&dialog, QString::fromUtf16(u"全画面"));
    ASSERT_NE(full, nullptr);
    Click(full);
    EXPECT_TRUE(WaitFor([&] { return !records->isVisible() || records->width() == 0; })) << "全画面 left the pane";
    Click(full);
    EXPECT_TRUE(WaitFor([&] { return records->isVisible() && records->width() == width; }))
        << "the pane came back " << records->width() << " px wide instead of " << width;

    // The surroundings at a smaller scale, without the survey points'
    // symbols and labels.
    auto* overview = dialog.findChild<QWidget*>("IndexMapWnd");
    ASSERT_NE(overview, nullptr);
    ASSERT_TRUE(WaitFor([&] { return overview->isVisible(); }));
    overview->repaint();
    const QImage picture = overview->grab().toImage();
    EXPECT_EQ(LabelPixels(picture), 0) << "the overview map draws the points' labels";

    // The pointer over the map: the coordinates pane fills.
    SendMouse(map, QEvent::MouseMove, map->rect().center() + QPoint(37, 23), Qt::NoButton, Qt::NoButton);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    ZqStatusBar* status = dialog.GetStatusBar();
    ASSERT_NE(status, nullptr);
    int filled = 0;
    for (int pane = 1; pane < ZqStatusBar::kPaneCount; ++pane) {
      auto* label = status->findChild<QLabel*>(QString("StatusPane%1").arg(pane));
      ASSERT_NE(label, nullptr);
      if (label->text().isEmpty()) continue;
      ++filled;
      EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()))
          << "pane " << pane << " cuts \"" << label->text().toStdString() << "\" short";
    }
    EXPECT_EQ(filled, 4) << "the staff, survey layer, coordinates and scale panes";
    Shot("layout-1-pane-overview-status");
  });
}

// With App/NORESTORESIZE the window stays maximised when asked to restore;
// with App/NOMINIMIZE it stays on the screen when asked to minimise.
TEST_F(AcceptanceWalk, TheWindowKeepsItsSizeUnderNoRestoreAndNoMinimize) {
  QyWriteProfileInt(u"App", u"NORESTORESIZE", 1);
  QyWriteProfileInt(u"App", u"NOMINIMIZE", 1);
  RunProgram([&](CVelunorDlg& dialog) {
    ASSERT_TRUE(WaitFor([&] { return dialog.isMaximized(); })) << "the window did not open maximised";
    dialog.showNormal();
    QCoreApplication::processEvents();
    EXPECT_TRUE(WaitFor([&] { return dialog.isMaximized(); })) << "a restore made the window smaller";
    dialog.showMinimized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(WaitFor([&] { return !dialog.isMinimized() && dialog.isMaximized(); })) << "the window was minimised";
  });
}

}  // namespace walk_layout
}  // namespace acceptance_walk
