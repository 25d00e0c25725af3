// The snapshot keys and the record pane's print in the shipped program,
// under a real X server: PrintScreen alone is left to the system,
// Shift+PrintScreen puts the main window, as the screen shows it, on the
// clipboard, Alt+PrintScreen the active window; the record pane's 編集 >
// 画面を印刷 opens the snapshot dialog, which prints one PDF page; F5 redraws.
#include <QClipboard>
#include <QGuiApplication>

#include "acceptance_walk.h"
#include "app/gui/app_snapshot_print.h"
#include "platform/plat_gdi_print.h"
#include "print/gui/snapshot_print_dlg.h"
#include "raster/orv_image.h"

namespace acceptance_walk {
namespace {

TEST_F(AcceptanceWalk, SnapshotKeysAndTheRecordPanesPrint) {
  // The quiet time between snapshots runs on a clock of the walk's own.
  int64_t now = 1'000'000;
  const SnapshotClock previousClock = SetSnapshotClock([&] { return now; });
  PlatPrinterPage page;
  page.dpi = 100;
  page.outputPath = scratch.Path("record-pane.pdf");
  int shown = 0;
  QSize snapshotSize;
  const SnapshotDialogRunner previousRunner = SetSnapshotDialogRunner([&](OrvImage& image) {
    ++shown;
    snapshotSize = QSize(image.GetWidth(), image.GetHeight());
    CImPrintDlg snapshot(QApplication::activeWindow());
    snapshot.SetPrinter(page);
    snapshot.SetImage(&image);
    ASSERT_TRUE(snapshot.Create(CImPrintDlg::kTemplateId));
    snapshot.move(180, 100);
    QCoreApplication::processEvents();
    Shot("print-keys-2-record-pane-snapshot");
    qobject_cast<QAbstractButton*>(snapshot.GetDlgItem(CImPrintDlg::kPrint))->click();
    snapshot.DestroyWindow();
  });

  RunProgram([&](CVelunorDlg& dialog) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    KeyAtWindow(dialog, Qt::Key_Print, Qt::NoModifier);
    EXPECT_TRUE(clipboard->image().isNull());

    now += 2000;
    KeyAtWindow(dialog, Qt::Key_Print, Qt::ShiftModifier);
    ASSERT_TRUE(WaitFor([&] { return !clipboard->image().isNull(); }));
    const QImage copied = clipboard->image();
    EXPECT_EQ(copied.size(), dialog.window()->size());
    // The window as the screen shows it: ImageMagick's picture of the root
    // window at the window's place, pixel for pixel.
    const std::string rootPath = scratch.Path("root.png");
    Output("import -window root '" + rootPath + "'");
    const QImage root = QImage(QString::fromStdString(rootPath)).convertToFormat(QImage::Format_RGB32);
    const QImage mine = copied.convertToFormat(QImage::Format_RGB32);
    const QImage theirs = root.copy(dialog.window()->frameGeometry());
    ASSERT_EQ(mine.size(), theirs.size());
    int different = 0;
    for (int y = 0; y < mine.height(); ++y)
      for (int x = 0; x < mine.width(); ++x) different += mine.pixel(x, y) != theirs.pixel(x, y);
    EXPECT_EQ(different, 0);
    theirs.save(QString::fromStdString(Shots() + "/print-keys-1-root-window-part.png"));
    copied.save(QString::fromStdString(Shots() + "/print-keys-1-shift-printscreen-clipboard.png"));

    // Within the quiet time a second press takes nothing.
    clipboard->clear();
    KeyAtWindow(dialog, Qt::Key_Print, Qt::AltModifier);
    EXPECT_TRUE(clipboard->image().isNull());
    now += 2000;
    KeyAtWindow(dialog, Qt::Key_Print, Qt::AltModifier);
    ASSERT_TRUE(WaitFor([&] { return !clipboard->image().isNull(); }));

    // The record pane's menu: 編集 > 画面を印刷.
    now += 2000;
    QAbstractButton* edit = ButtonNamed(&dialog, QStringLiteral("編集"));
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(ChooseFromMenu(edit, QStringLiteral("画面を印刷")));
    ASSERT_TRUE(WaitFor([&] { return shown == 1; }));
    EXPECT_GE(snapshotSize.width(), 600);

    // F5 redraws the windows and is not passed on.
    KeyAtWindow(dialog, Qt::Key_F5, Qt::NoModifier);
    Shot("print-keys-3-after-f5");
  });

  const std::string pdf = Output("pdfinfo '" + scratch.Path("record-pane.pdf") + "' 2>&1");
  EXPECT_NE(pdf.find("Pages:           1"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("(Velunor)"), std::string::npos) << pdf;
  SetSnapshotDialogRunner(previousRunner);
  SetSnapshotClock(previousClock);
}

}  // namespace
}  // namespace acceptance_walk
