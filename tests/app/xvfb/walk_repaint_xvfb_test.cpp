// The walk's repaint scene: after a message box, the search dialog, a file
// dialog and a button menu close over the main window, and after a menu item
// that redraws the map while the menu's place is uncovered, what the X screen
// shows of the window is what a fresh paint of it draws, pixel for pixel;
// the small tool windows show their buttons as soon as they open.
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>

#include <sstream>

#include "acceptance_walk.h"
#include "app/gui/qt_message_box.h"
#include "app/gui/velunor_splash.h"
#include "ui/gui/qy_splash.h"

namespace acceptance_walk {
namespace walk_repaint {

// What the X server shows of the window now, read back from the screen.
QImage OnScreen(QWidget& window) {
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area(window.mapToGlobal(QPoint(0, 0)), window.size());
  return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// A click of the X server's pointer at the screen point.
void XClick(QPoint at) {
  const std::string command =
      "xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Opens the button's menu and chooses the item with the X server's own
// pointer, as a hand does it: the menu closes in the X server at once, and
// the program learns of the uncovered area while it runs the item.
void XChooseFromMenu(QAbstractButton* button, const QString& item) {
  bool clicked = false;
  QTimer probe;
  probe.setInterval(50);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (clicked || menu == nullptr || !menu->isVisible()) return;
    for (QAction* action : menu->actions())
      if (action->text() == item) {
        clicked = true;
        probe.stop();
        XClick(menu->mapToGlobal(menu->actionGeometry(action).center()));
      }
  });
  probe.start();
  XClick(button->mapToGlobal(button->rect().center()));
  ASSERT_TRUE(WaitFor([&] { return clicked && QApplication::activePopupWidget() == nullptr; }))
      << "no item " << item.toStdString();
}

// The window painted afresh by its widgets.
QImage Fresh(QWidget& window) { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The bounding box of the pixels in which the two pictures differ (empty
// when they agree), outside the places left out.
QRect DifferingBox(const QImage& a, const QImage& b, const QRegion& leftOut = {}) {
  QRect box;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y)
    for (int x = 0; x < std::min(a.width(), b.width()); ++x)
      if (a.pixel(x, y) != b.pixel(x, y) && !leftOut.contains(QPoint(x, y))) box |= QRect(x, y, 1, 1);
  return box;
}

// Where the program's other windows lie over the window, in its coordinates.
QRegion OtherWindowsOver(QWidget& window) {
  QRegion over;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top != &window && top->isVisible())
      over += QRect(window.mapFromGlobal(top->frameGeometry().topLeft()), top->frameGeometry().size());
  return over;
}

// A window's picture on the screen is what it paints, as soon as it shows.
void ExpectDrawn(QWidget& window, const std::string& what) {
  QRect box;
  const bool agrees = WaitFor(
      [&] {
        box = DifferingBox(OnScreen(window), Fresh(window));
        return box.isEmpty();
      },
      2000);
  EXPECT_TRUE(agrees) << what << " differs from a fresh paint in " << box.x() << "," << box.y() << " "
                      << box.width() << "x" << box.height();
}

// Lets the program handle what the closing brought (the X server's exposure
// of the uncovered area) and compares the screen with a fresh paint.
void ExpectRepainted(QWidget& window, const std::string& after) {
  QCoreApplication::processEvents(QEventLoop::AllEvents, 300);
  // The screen agrees once the program has handled the exposure; a program
  // that leaves the closed window's picture never agrees.
  QRect box;
  const bool agrees = WaitFor(
      [&] {
        box = DifferingBox(OnScreen(window), Fresh(window), OtherWindowsOver(window));
        return box.isEmpty();
      },
      2000);
  if (!agrees) {
    OnScreen(window).save(QString::fromStdString(Shots() + "/repaint-" + after + "-screen.png"));
    Fresh(window).save(QString::fromStdString(Shots() + "/repaint-" + after + "-fresh.png"));
  }
  EXPECT_TRUE(agrees) << "after " << after << " the screen differs from a fresh paint in " << box.x() << ","
                      << box.y() << " " << box.width() << "x" << box.height();
}

TEST_F(AcceptanceWalk, TheWindowRepaintsWhereAClosedWindowLay) {
  RunProgram([&](CVelunorDlg& dialog) {
    ASSERT_TRUE(WaitFor([&] { return dialog.windowHandle() != nullptr && dialog.windowHandle()->isExposed(); }));
    ExpectRepainted(dialog, "start");

    // The program's own message box.
    bool answered = false;
    WhenModalShows<QMessageBox>([&](QMessageBox& box) {
      WaitFor([&] { return box.windowHandle() != nullptr && box.windowHandle()->isExposed(); });
      QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
      answered = true;
      box.accept();
    });
    const MessageBoxPresenter previous = SetMessageBoxPresenter(QtMessageBoxPresenter());
    VelunorMessageBox(QString::fromUtf16(u"調査データを保存しました。").repeated(4).toStdU16String(), mb::kOk);
    SetMessageBoxPresenter(previous);
    ASSERT_TRUE(answered);
    ExpectRepainted(dialog, "message-box");

    // The search dialog of the record pane's 検索 menu.
    QAbstractButton* search = ButtonNamed(&dialog, QStringLiteral("検索"));
    ASSERT_NE(search, nullptr);
    bool searched = false;
    WhenModalAccepted([&](QWidget& window) { return &window != &dialog; },
                      [&](QWidget& window) {
                        WaitFor([&] { return window.windowHandle() != nullptr && window.windowHandle()->isExposed(); });
                        QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
                        searched = true;
                        if (auto* asked = qobject_cast<QDialog*>(&window)) asked->reject();
                      });
    ASSERT_TRUE(ChooseFromMenu(search, QStringLiteral("属性検索...")));
    ASSERT_TRUE(WaitFor([&] { return searched; }));
    ExpectRepainted(dialog, "search-dialog");

    // A file dialog of the same menu.
    bool filed = false;
    WhenModalShows<QFileDialog>([&](QFileDialog& files) {
      WaitFor([&] { return files.windowHandle() != nullptr && files.windowHandle()->isExposed(); });
      QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
      filed = true;
      files.reject();
    });
    ASSERT_TRUE(ChooseFromMenu(search, QStringLiteral("CSV 検索...")));
    ASSERT_TRUE(WaitFor([&] { return filed; }));
    ExpectRepainted(dialog, "file-dialog");

    // A button menu, closed without a choice; while it is open the other
    // buttons of its bar keep their captions.
    QAbstractButton* sketch = ButtonNamed(&dialog, QString::fromUtf16(u"作図"));
    ASSERT_NE(sketch, nullptr);
    QAbstractButton* output = ButtonNamed(&dialog, QString::fromUtf16(u"出力"));
    ASSERT_NE(output, nullptr);
    bool opened = false;
    ClickOpeningPopup<QMenu>(sketch, sketch->rect().center(), [&](QMenu& menu) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
      const QRect neighbour(output->mapTo(&dialog, QPoint(0, 0)), output->size());
      const QImage screen = OnScreen(dialog).copy(neighbour);
      const QImage fresh = output->grab().toImage().convertToFormat(QImage::Format_RGB32);
      EXPECT_TRUE(DifferingBox(screen, fresh).isEmpty()) << "the 出力 button lost its picture while a menu is open";
      opened = true;
      menu.close();
    });
    ASSERT_TRUE(opened);
    ExpectRepainted(dialog, "button-menu");

    // A menu item that redraws the map at once, over the record pane: the
    // map's paint handles the program's events while the menu's place is
    // uncovered, and the buttons, the splitter and the pane's edges under
    // the menu are painted again too.
    XChooseFromMenu(search, QString::fromUtf16(u"UID 逆順に並べ替え"));
    ExpectRepainted(dialog, "sort-menu");

    // A menu item that starts the point tool: the map repaints at once while
    // the menu's place is uncovered, and the tool's small window shows its
    // buttons.
    // Chosen by the X server's own pointer, as a hand does it: the menu
    // closes while the program is busy starting the tool.
    XChooseFromMenu(sketch, QString::fromUtf16(u"ポイント作図"));
    ExpectRepainted(dialog, "point-tool");
    QWidget* tool = nullptr;
    ASSERT_TRUE(WaitFor([&] {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (top != &dialog && top->isVisible() && top->windowTitle() == QString::fromUtf16(u"ポイント作図")) tool = top;
      return tool != nullptr;
    }));
    ExpectDrawn(*tool, "the point tool's window");
    Shot("repaint-point-tool");
    Key(MainViewWidget(dialog), Qt::Key_Escape);
  });
}

}  // namespace walk_repaint
}  // namespace acceptance_walk

namespace acceptance_walk {
namespace walk_owned_windows {

// The program's top-level X windows with a name, the topmost first.
std::vector<unsigned long> StackFromTop() {
  std::vector<unsigned long> ids;
  const std::string tree = Output("xwininfo -root -children");
  std::istringstream lines(tree);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find("0x");
    if (at == std::string::npos || line.find(" \"") == std::string::npos || line.find("(has no name)") != std::string::npos)
      continue;
    if (line.find("Window id") != std::string::npos) continue;
    ids.push_back(std::stoul(line.substr(at), nullptr, 16));
  }
  return ids;
}

// Without a window manager a question box of the program (one without an
// owner) comes above the main window with the keyboard focus, and once
// answered the focus is the main window's again.
TEST_F(AcceptanceWalk, AQuestionComesAboveTheMainWindowAndHandsTheFocusBack) {
  RunProgram([&](CVelunorDlg& dialog) {
    dialog.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &dialog; }));
    bool asked = false;
    WhenModalShows<QMessageBox>([&](QMessageBox& box) {
      WaitFor([&] { return box.windowHandle() != nullptr && box.windowHandle()->isExposed(); });
      QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
      const std::vector<unsigned long> stack = StackFromTop();
      const auto boxAt = std::find(stack.begin(), stack.end(), static_cast<unsigned long>(box.winId()));
      const auto mainAt = std::find(stack.begin(), stack.end(), static_cast<unsigned long>(dialog.winId()));
      EXPECT_TRUE(boxAt != stack.end() && mainAt != stack.end() && boxAt < mainAt) << "the box lies below the main window";
      EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &box; })) << "the box has no focus";
      asked = true;
      box.accept();
    });
    const MessageBoxPresenter previous = SetMessageBoxPresenter(QtMessageBoxPresenter());
    VelunorMessageBox(u"調査データを保存しますか？", mb::kYesNo);
    SetMessageBoxPresenter(previous);
    ASSERT_TRUE(asked);
    EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &dialog; }))
        << "the main window did not get the focus back";
  });
}

// The X window of the program's window named so, once it shows; null when
// none shows.
QWidget* ShownWindowTitled(const QString& title) {
  QWidget* found = nullptr;
  WaitFor([&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible() && top->windowTitle() == title && top->windowHandle() != nullptr &&
          top->windowHandle()->isExposed())
        found = top;
    return found != nullptr;
  });
  return found;
}

bool Above(QWidget& upper, QWidget& lower) {
  const std::vector<unsigned long> stack = StackFromTop();
  const auto upperAt = std::find(stack.begin(), stack.end(), static_cast<unsigned long>(upper.winId()));
  const auto lowerAt = std::find(stack.begin(), stack.end(), static_cast<unsigned long>(lower.winId()));
  return upperAt != stack.end() && lowerAt != stack.end() && upperAt < lowerAt;
}

// The end of a splash brings the main window forward: a window of the
// program that stays open over it (the GPS monitor) stays above it, and a
// window shown again afterwards comes above it too. Without a window
// manager the X server keeps the stack as the program leaves it.
TEST_F(AcceptanceWalk, TheMainWindowBroughtForwardKeepsItsWindowsAboveIt) {
  RunProgram([&](CVelunorDlg& dialog) {
    QAbstractButton* monitorButton = ButtonNamed(&dialog, QString::fromUtf16(u"GPS\nモニター"));
    ASSERT_NE(monitorButton, nullptr);
    Click(monitorButton);
    QWidget* monitor = ShownWindowTitled(QString::fromUtf16(u"GPSモニター"));
    ASSERT_NE(monitor, nullptr);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_TRUE(Above(*monitor, dialog)) << "the monitor opened below the main window";
    // A splash shown and ended while the monitor stays open.
    CSplashThread* splash = StartSplash(u"velunor.png", u"Velunor (Splash)", 39999);
    ASSERT_NE(splash, nullptr);
    QPointer<QySplash> frame = splash->Frame();
    EndSplash();
    ASSERT_TRUE(WaitFor([&] { return frame.isNull(); })) << "the splash did not end";
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_TRUE(Above(*monitor, dialog)) << "the main window came forward over the monitor";
    Shot("owned-window-over-main-after-splash");
    QAbstractButton* close = ButtonNamed(monitor, QString::fromUtf16(u"閉じる"));
    ASSERT_NE(close, nullptr);
    Click(close);
    EXPECT_TRUE(WaitFor([&] { return !monitor->isVisible(); }));
  });
}

}  // namespace walk_owned_windows
}  // namespace acceptance_walk
