// The field tablet's exit key and touch menus in the shipped program under
// a real X server: the surveyor is chosen from the status bar's large touch
// menu; with an exit code in the command definitions closing the window asks
// for it ("終了します"): a key in the wrong case and doing nothing until the
// countdown ends both leave the program open, the exact key closes it.
// While the dialog is up F5 redraws and Shift+PrintScreen copies the main
// window, checked against ImageMagick's import of the same screen.
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QGuiApplication>
#include <QLineEdit>

#include <cmath>

#include "acceptance_walk.h"
#include "app/gui/close_key_dlg.h"
#include "app/gui/zq_status_bar.h"
#include "print/gui/snapshot_print_dlg.h"
#include "ui/gui/owner_draw_menu.h"

namespace acceptance_walk {
namespace {

void PressAtWindow(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QWindow* handle = window.windowHandle();
  ASSERT_NE(handle, nullptr);
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(handle, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QApplication::sendEvent(handle, &release);
  QCoreApplication::processEvents();
}

void TypeText(QWidget* widget, const QString& text) {
  widget->setFocus();
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &release);
  }
  QCoreApplication::processEvents();
}

TEST_F(AcceptanceWalk, ExitKeyAndTouchMenus) {
  // The site's own command definitions: the shipped ones with an exit code.
  {
    std::ifstream shipped(fs::path(VELUNOR_PROGRAM).parent_path() / "resources" / "Command.prm", std::ios::binary);
    ASSERT_TRUE(shipped.good());
    std::ofstream own(scratch.Path("settings/Command.prm"), std::ios::binary);
    own << shipped.rdbuf() << "\n@終了コード,Kanri77\n";
  }
  CCloseKeyDlg::SetTickMilliseconds(150);
  bool closedByKey = false;
  RunProgram([&](CVelunorDlg& dialog) {
    // The surveyor from the status bar: a touch menu of the staff.
    ZqStatusBar* status = dialog.GetStatusBar();
    ASSERT_NE(status, nullptr);
    const auto widths = status->PaneWidths();
    QString picked;
    int itemHeight = 0;
    ClickOpeningPopup<COwnerDrawMenu>(status, QPoint(widths[0] + widths[1] / 2, status->height() / 2),
                                      [&](COwnerDrawMenu& menu) {
                                        itemHeight = menu.ItemHeight();
                                        QCoreApplication::processEvents();
                                        Shot("exit-key-1-staff-touch-menu");
                                        if (menu.actions().size() < 2) {
                                          menu.close();
                                          return;
                                        }
                                        QAction* second = menu.actions()[1];
                                        picked = second->text();
                                        Click(&menu, menu.actionGeometry(second).center());
                                      });
    EXPECT_GE(itemHeight, 40) << "touch items are at least 40 pixels high";
    EXPECT_FALSE(picked.isEmpty());
    EXPECT_EQ(status->PaneText(1), picked);

    // A key in the wrong case: the program stays.
    WhenModalShows<CCloseKeyDlg>([&](CCloseKeyDlg& keyDialog) {
      EXPECT_EQ(keyDialog.windowTitle(), QStringLiteral("終了します"));
      TypeText(keyDialog.GetDlgItem(CCloseKeyDlg::kKeyEdit), QStringLiteral("kanri77"));
      ShotOfDialog(keyDialog, "exit-key-2-wrong-key");
      // The snapshot keys work while the dialog is up: F5 redraws and is
      // not typed into the dialog; Shift+PrintScreen copies the main window,
      // the same pixels ImageMagick's import takes from the screen.
      PressAtWindow(keyDialog, Qt::Key_F5, Qt::NoModifier);
      EXPECT_EQ(keyDialog.GetDlgItemText(CCloseKeyDlg::kKeyEdit), u"kanri77");
      QClipboard* clipboard = QGuiApplication::clipboard();
      clipboard->clear();
      PressAtWindow(keyDialog, Qt::Key_Print, Qt::ShiftModifier);
      ASSERT_TRUE(WaitFor([&] { return !clipboard->image().isNull(); }));
      const QImage copied = clipboard->image().convertToFormat(QImage::Format_RGB32);
      const QRect frame = dialog.frameGeometry();
      const std::string imported = Shots() + "/exit-key-2b-import-of-main-window.png";
      Output("import -window root -crop " + std::to_string(frame.width()) + "x" + std::to_string(frame.height()) + "+" +
             std::to_string(frame.x()) + "+" + std::to_string(frame.y()) + " +repage '" + imported + "'");
      const QImage screen = QImage(QString::fromStdString(imported)).convertToFormat(QImage::Format_RGB32);
      ASSERT_EQ(copied.size(), screen.size());
      double difference = 0;
      for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
          const QRgb a = copied.pixel(x, y), b = screen.pixel(x, y);
          difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
      difference /= 3.0 * screen.width() * screen.height();
      EXPECT_LT(difference, 2.0) << "the snapshot differs from the screen";
      copied.save(QString::fromStdString(Shots() + "/exit-key-2a-shift-printscreen-in-dialog.png"));
      ButtonNamed(&keyDialog, QStringLiteral("決定"))->click();
    });
    dialog.close();
    EXPECT_TRUE(WaitFor([&] { return dynamic_cast<CCloseKeyDlg*>(QApplication::activeModalWidget()) == nullptr; }));
    EXPECT_TRUE(dialog.isVisible()) << "a key in the wrong case closed the program";

    // Nobody answers: the countdown on Cancel runs out and the program stays.
    QString lastCaption;
    WhenModalShows<CCloseKeyDlg>([&](CCloseKeyDlg& keyDialog) {
      EXPECT_TRUE(WaitFor([&] {
        lastCaption = keyDialog.GetDlgItemText(plat::IDCANCEL) == u"キャンセル = 5" ? QStringLiteral("5") : lastCaption;
        return !lastCaption.isEmpty();
      }));
      ShotOfDialog(keyDialog, "exit-key-3-countdown");
    });
    dialog.close();
    EXPECT_EQ(lastCaption, QStringLiteral("5"));
    EXPECT_TRUE(dialog.isVisible()) << "the countdown closed the program";

    // The record pane's 編集 > 画面を印刷 opens the snapshot dialog; its save
    // button opens the program's file dialog, where choosing the TIFF type
    // turns the typed name's extension into ".tif".
    const std::string saved = scratch.Path("snapshot.tif");
    QString nameAfterTypeChange;
    WhenModalShows<CImPrintDlg>([&](CImPrintDlg& snapshot) {
      WhenModalShows<QFileDialog>([&](QFileDialog& files) {
        auto* name = files.findChild<QLineEdit*>("fileNameEdit");
        auto* types = files.findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(name, nullptr);
        ASSERT_NE(types, nullptr);
        TypeText(name, QString::fromStdString(scratch.Path("snapshot.png")));
        const int tiff = types->findText(QStringLiteral("TIFF"), Qt::MatchContains);
        ASSERT_GE(tiff, 0);
        types->setCurrentIndex(tiff);
        Q_EMIT types->activated(tiff);
        Q_EMIT types->textActivated(types->itemText(tiff));
        QCoreApplication::processEvents();
        nameAfterTypeChange = name->text();
        ShotOfDialog(files, "exit-key-2c-save-box-type-changed");
        qobject_cast<QDialogButtonBox*>(files.findChild<QDialogButtonBox*>("buttonBox"))
            ->button(QDialogButtonBox::Save)
            ->click();
      });
      qobject_cast<QAbstractButton*>(snapshot.GetDlgItem(CImPrintDlg::kSave))->click();
      EXPECT_TRUE(WaitFor([&] { return fs::exists(saved); }));
      snapshot.reject();
    });
    QAbstractButton* edit = ButtonNamed(&dialog, QStringLiteral("編集"));
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(WaitFor([&] { return ChooseFromMenu(edit, QStringLiteral("画面を印刷")); }, 5000));
    EXPECT_EQ(nameAfterTypeChange.toStdString(), saved);
    EXPECT_NE(Output("tiffinfo '" + saved + "' 2>&1").find("Image Width"), std::string::npos);

    // The exact key closes it.
    WhenModalShows<CCloseKeyDlg>([&](CCloseKeyDlg& keyDialog) {
      TypeText(keyDialog.GetDlgItem(CCloseKeyDlg::kKeyEdit), QStringLiteral("Kanri77"));
      ButtonNamed(&keyDialog, QStringLiteral("決定"))->click();
    });
    dialog.close();
    closedByKey = WaitFor([&] { return !dialog.isVisible(); });
  });
  CCloseKeyDlg::SetTickMilliseconds(1000);
  EXPECT_TRUE(closedByKey);
}

}  // namespace
}  // namespace acceptance_walk
