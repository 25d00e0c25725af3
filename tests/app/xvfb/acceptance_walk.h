// The acceptance walk's fixture: the program started through its own
// start-up (the shell of the program, the resources, command definitions and
// system project beside the built executable) on a copy of the shipped sample
// project, and what a user's hand does to it: clicks, keys, menu choices.
// Each scene of the walk is a test of its own over this fixture.
#pragma once
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../support/test_scratch.h"
#include "app/app_command_line.h"
#include "app/app_message_box.h"
#include "app/gui/app_panes.h"
#include "app/gui/one_button_dlg.h"
#include "app/gui/passwd_dlg.h"
#include "app/gui/qt_app_shell.h"
#include "app/gui/qt_translations.h"
#include "app/gui/velunor_dlg.h"
#include "attrdb/orv_db.h"
#include "project/orv_mgr.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "mapview/gui/map_ctrl_view_widget.h"
#include "mapview/gui/map_ctrl_wnd.h"
#include "mapview/map_ctrl_view.h"
#include "platform/gui/plat_controls.h"
#include "platform/plat_utf8.h"
#include "survey/db_list_wnd.h"
#include "survey/gui/db_list_wnd_widget.h"
#include "survey/gui/uid_list_box_widget.h"
#include "survey/uid_list_box.h"
#include "ui/gui/qy_path_elide.h"
#include "ui/gui/qy_static_controls.h"
#include "xvfb_program.h"

namespace fs = std::filesystem;

namespace acceptance_walk {

using xvfb_program::MainViewWidget;
using xvfb_program::WaitFor;


inline constexpr int kWidth = 1260;
inline constexpr int kHeight = 780;

inline std::string Shots() { return xvfb_program::ShotFolder(VELUNOR_E2E_SHOTS_DEFAULT); }
inline void Shot(const std::string& name) { xvfb_program::Screenshot(Shots(), name); }

// What a user's hand does: a press and a release of the left button, a key.
inline void Click(QWidget* widget, QPoint at) {
  const QPointF local(at);
  const QPointF global(widget->mapToGlobal(at));
  QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
  QCoreApplication::processEvents();
}
inline void Click(QWidget* widget) { Click(widget, widget->rect().center()); }
inline void Key(QWidget* widget, Qt::Key key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
  QCoreApplication::processEvents();
}

// A key pressed and released at the window of the widget, with the modifiers
// held, as the keyboard delivers it to the program's window first.
inline void KeyAtWindow(QWidget& widget, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QWindow* window = widget.window()->windowHandle();
  ASSERT_NE(window, nullptr);
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(window, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QApplication::sendEvent(window, &release);
  QCoreApplication::processEvents();
}

// A press at one place and moves with the button held to another (Release ends it).
inline void DragHeld(QWidget* widget, QPoint from, QPoint to) {
  auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
    QCoreApplication::processEvents();
  };
  send(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
  send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  for (int step = 1; step <= 4; ++step)
    send(QEvent::MouseMove, from + (to - from) * step / 5, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
}

// One mouse event at the place, with the buttons and keys held.
inline void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held, modifiers);
  QApplication::sendEvent(widget, &event);
  QCoreApplication::processEvents();
}

inline void Release(QWidget* widget, QPoint at) {
  QMouseEvent event(QEvent::MouseButtonRelease, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton,
                    Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
  QCoreApplication::processEvents();
}

// The column of the grid whose heading is the name; -1 when none.
inline int ColumnNamed(QTableView* grid, const QString& name) {
  for (int c = 0; c < grid->model()->columnCount(); ++c)
    if (grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == name) return c;
  return -1;
}
// The text the grid shows in a cell.
inline QString CellShown(QTableView* grid, int row, int column) {
  return grid->model()->index(row, column).data(Qt::DisplayRole).toString();
}
inline void ScrollToCell(QTableView* grid, int row, int column) { grid->scrollTo(grid->model()->index(row, column)); }

// The visible button of the window with that caption, as a user finds it.
inline QAbstractButton* ButtonNamed(QWidget* window, const QString& caption) {
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
    if (button->isVisible() && button->text() == caption) return button;
  return nullptr;
}

// Taps the first point of the record list in view that is not surveyed yet
// (EndFlg 0); its record, 0 when none is in view.
inline int TapOpenPoint(CVelunorDlg& dialog) {
  DbListWnd& pane = dialog.GetDbListWnd()->Pane();
  OrvDb* table = pane.GetSurveyLayer() ? pane.GetSurveyLayer()->GetKindDb(kOrvKindPoint) : nullptr;
  if (!table) return 0;
  const int endFlg = table->FindField(u"EndFlg");
  UIDListBoxWidget* records = nullptr;
  for (UIDListBoxWidget* widget : xvfb_program::ChildrenOfType<UIDListBoxWidget>(dialog.GetDbListWnd()))
    if (widget->Model() == pane.GetRecordList() && widget->isVisible()) records = widget;
  if (!records) return 0;
  const int rowHeight = records->Model()->GetRowHeight(0);
  for (int y = rowHeight / 2; y < records->height(); y += rowHeight) {
    const int at = records->RowAt(y);
    if (at >= 0 && table->GetCellInt(endFlg, records->Model()->GetItemData(at), 0) == 0) {
      Click(records, QPoint(20, y));
      return pane.GetCurrentRecord();
    }
  }
  return 0;
}

// Runs what opens a popup menu (a click, a key) and the hand's work on the
// menu of that class once it shows. The hand looks for it until the opening
// has returned, so a menu that is slow to open under load is still found and
// closed by the work, never left open over the rest of the walk.
//
// The program first handles what it already has due, as it would before a
// real click or key reached it: the hand's events are sent past the program's
// queue. Without a window manager, a dialog that had the keyboard focus
// leaves it with no window when it closes, and the X connection tells the
// application so only some time after the focus went, by a timer. When the
// walk held the event loop past that time (a screenshot taken by an outside
// program, a long paint), the overdue notice would otherwise come inside the
// menu's own loop, and the application closes every popup when it loses the
// focus: the menu would be gone before the hand could read it.
template <class Menu = QMenu>
inline void OpeningPopup(const std::function<void()>& open, std::function<void(Menu&)> work) {
  QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
  auto opened = std::make_shared<bool>(false);
  // The probe holds itself only weakly; the timer that runs it holds it, so
  // it goes when the last of its timers has run.
  auto probe = std::make_shared<std::function<void(int)>>();
  std::weak_ptr<std::function<void(int)>> self = probe;
  *probe = [self, opened, work](int rounds) {
    if (*opened) return;
    if (auto* menu = dynamic_cast<Menu*>(QApplication::activePopupWidget()); menu && menu->isVisible()) {
      work(*menu);
      return;
    }
    if (auto held = self.lock(); held && rounds < xvfb_time::Scaled(600))
      QTimer::singleShot(50, [held, rounds] { (*held)(rounds + 1); });
  };
  QTimer::singleShot(50, [probe] { (*probe)(0); });
  open();
  *opened = true;
}

template <class Menu = QMenu>
inline void ClickOpeningPopup(QWidget* widget, QPoint at, std::function<void(Menu&)> work) {
  OpeningPopup<Menu>([&] { Click(widget, at); }, std::move(work));
}

// Clicks the menu button, then the item of the menu it opens.
inline bool ChooseFromMenu(QAbstractButton* button, const QString& item) {
  bool chosen = false;
  ClickOpeningPopup<QMenu>(button, button->rect().center(), [&](QMenu& menu) {
    for (QAction* action : menu.actions()) {
      if (action->text() != item) continue;
      chosen = true;
      Click(&menu, menu.actionGeometry(action).center());
      return;
    }
    menu.close();
  });
  return chosen;
}

// What the menu of the button shows of each item: -1 greyed, 0 enabled, 1 checked.
inline std::map<QString, int> MenuStates(QAbstractButton* button) {
  std::map<QString, int> states;
  ClickOpeningPopup<QMenu>(button, button->rect().center(), [&](QMenu& menu) {
    for (QAction* action : menu.actions())
      states[action->text()] = !action->isEnabled() ? -1 : action->isChecked() ? 1 : 0;
    menu.close();
  });
  return states;
}

// The visible push button of that object name in any top-level window.
inline QPushButton* PanelButton(const char* name) {
  for (QWidget* top : QApplication::topLevelWidgets())
    for (QPushButton* button : top->findChildren<QPushButton*>(name))
      if (button->isVisible()) return button;
  return nullptr;
}

// Runs the hand's work on the shown modal window that the test accepts, once
// there is one; it looks for ten seconds (longer in an instrumented build).
inline void WhenModalAccepted(std::function<bool(QWidget&)> accept, std::function<void(QWidget&)> work) {
  // As in OpeningPopup, the probe holds itself only weakly and goes with the
  // last of the timers that run it.
  auto probe = std::make_shared<std::function<void(int)>>();
  std::weak_ptr<std::function<void(int)>> self = probe;
  *probe = [self, accept, work](int rounds) {
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible() && accept(*modal)) {
      work(*modal);
      return;
    }
    if (auto held = self.lock(); held && rounds < xvfb_time::Scaled(200))
      QTimer::singleShot(50, [held, rounds] { (*held)(rounds + 1); });
  };
  QTimer::singleShot(50, [probe] { (*probe)(0); });
}

// Runs the hand's work on the modal dialog of that class once it shows.
template <class Dialog>
inline void WhenModalShows(std::function<void(Dialog&)> work) {
  WhenModalAccepted([](QWidget& modal) { return dynamic_cast<Dialog*>(&modal) != nullptr; },
                    [work](QWidget& modal) { work(*dynamic_cast<Dialog*>(&modal)); });
}

// A screenshot once the dialog's window is on the screen.
inline void ShotOfDialog(QWidget& dialog, const std::string& name) {
  EXPECT_TRUE(WaitFor([&] { return dialog.windowHandle() != nullptr && dialog.windowHandle()->isExposed(); }));
  dialog.repaint();
  Shot(name);
}

// The colours of the map around a client point.
inline std::vector<QRgb> ColoursAround(const QImage& image, QPoint at, int radius) {
  std::vector<QRgb> colours;
  for (int y = at.y() - radius; y <= at.y() + radius; ++y)
    for (int x = at.x() - radius; x <= at.x() + radius; ++x)
      if (image.valid(x, y)) colours.push_back(image.pixel(x, y));
  return colours;
}

// The status symbols' colours: red not surveyed, green surveyed, blue
// incomplete.
inline constexpr int kRed = 0, kGreen = 1, kBlue = 2;
inline bool Holds(const std::vector<QRgb>& colours, int which) {
  for (QRgb c : colours) {
    const int channel[3] = {qRed(c), qGreen(c), qBlue(c)};
    const int others = std::max(channel[(which + 1) % 3], channel[(which + 2) % 3]);
    if (channel[which] > 150 && channel[which] > others + 80) return true;
  }
  return false;
}

// The colours of a point symbol's rim, 5 to 7 pixels from its centre, left
// of the cross hair: the current point is drawn in the selection colour
// inside its rim, so its status shows in the rim's hue.
inline std::vector<QRgb> SymbolRim(const QImage& image, QPoint at) {
  std::vector<QRgb> colours;
  for (int dy = -7; dy <= 7; ++dy)
    for (int dx = -7; dx <= 7; ++dx) {
      const int d2 = dx * dx + dy * dy;
      if (d2 < 25 || d2 > 49 || std::abs(dx) <= 1 || std::abs(dy) <= 1) continue;
      if (image.valid(at.x() + dx, at.y() + dy)) colours.push_back(image.pixel(at.x() + dx, at.y() + dy));
    }
  return colours;
}
inline bool HoldsHue(const std::vector<QRgb>& colours, int which) {
  for (QRgb c : colours) {
    const int channel[3] = {qRed(c), qGreen(c), qBlue(c)};
    const int others = std::max(channel[(which + 1) % 3], channel[(which + 2) % 3]);
    if (channel[which] > 100 && channel[which] > others + 60) return true;
  }
  return false;
}

inline std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    pclose(pipe);
  }
  return out;
}

inline std::vector<fs::path> FilesWithExtension(const fs::path& folder, const std::string& extension) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().extension() == extension) files.push_back(entry.path());
  return files;
}

// Every file below the folder with its bytes.
inline std::map<std::string, std::string> FolderBytes(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[fs::relative(entry.path(), folder).string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

// The shipped sample project: the one project file of the build's sample
// folder.
inline fs::path SampleProject() {
  for (const auto& entry : fs::directory_iterator(VELUNOR_SAMPLE_DIR))
    if (entry.path().extension() == ".orv") return entry.path();
  return {};
}

// The pixels of the map that change when the layer is hidden, at the
// client points given (within two pixels).
inline int DrawnAt(MapCtrlViewWidget& map, OrvLayer& layer, const std::vector<QPoint>& points) {
  map.View()->Redraw(kRedrawNow);
  QCoreApplication::processEvents();
  const QImage shown = map.grab().toImage();
  layer.SetStatus(0);
  map.View()->Redraw(kRedrawNow);
  QCoreApplication::processEvents();
  const QImage hidden = map.grab().toImage();
  layer.SetStatus(1);
  map.View()->Redraw(kRedrawNow);
  QCoreApplication::processEvents();
  int drawn = 0;
  for (QPoint at : points) {
    const std::vector<QRgb> a = ColoursAround(shown, at, 2), b = ColoursAround(hidden, at, 2);
    drawn += a != b;
  }
  return drawn;
}

// The pixels in which two pictures of the map differ.
inline int Differing(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y)
    for (int x = 0; x < std::min(a.width(), b.width()); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

// The web-tile and WMTS caches in the scratch folder and eight downloads at
// a time, written to the open settings file.
inline void UseScratchTileCaches(const TestScratch& scratch) {
  QyWriteProfileString(u"CJBK", u"CacheFolder", scratch.Wide("cache").c_str());
  QyWriteProfileString(u"WMTS", u"CacheFoler", scratch.Wide("").c_str());
  QyWriteProfileInt(u"SystemEnvMgr", u"WMTSMulti", 8);
  QyWriteProfileInt(u"SystemEnvMgr", u"CJMulti", 8);
}

// Answers the program's password dialogs ("パスワードの入力") while it lives:
// each one that shows gets the next of the passwords typed into its edit
// with key events and 決定 clicked, or キャンセル clicked once they have run
// out. What each dialog asked (the name it shows, a line break and its fixed
// text) and the name as its one line shows it are kept; the first one shown
// is photographed under the name given. With `keyboard` set the first
// dialog's キーボード switch is clicked first.
class PasswordAnswers {
 public:
  PasswordAnswers(std::vector<QString> passwords, std::string shot, bool keyboard = false)
      : passwords_(std::move(passwords)), shot_(std::move(shot)), keyboard_(keyboard) {
    poll_.setInterval(50);
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      auto* dialog = dynamic_cast<CPasswdDlg*>(QApplication::activeModalWidget());
      // Each dialog is answered once (the next one may live at the same address).
      if (dialog == nullptr || !dialog->isVisible() || dialog->property("answered").toBool()) return;
      dialog->setProperty("answered", true);
      QString fixed;
      for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->text() == QString::fromUtf16(u"を開くにはパスワードが必要です。")) fixed = label->text();
      asked.push_back(QString::fromStdU16String(dialog->name) + "\n" + fixed);
      if (auto* name = dynamic_cast<QyStaticText*>(dialog->GetDlgItem(CPasswdDlg::kNameStatic))) {
        shownNames.push_back(QyElidePathMiddle(name->text(), QFontMetrics(name->font()), name->contentsRect().width()));
        nameFormats.push_back(name->Format());
      }
      if (asked.size() == 1 && keyboard_)
        if (QWidget* check = dialog->GetDlgItem(CPasswdDlg::kKeyboardCheck)) Click(check);
      if (asked.size() <= passwords_.size()) {
        if (QWidget* edit = dialog->GetDlgItem(CPasswdDlg::kKeyEdit)) {
          edit->setFocus();
          for (QChar c : passwords_[asked.size() - 1]) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &release);
          }
        }
        QCoreApplication::processEvents();
        if (asked.size() == 1 && !shot_.empty()) ShotOfDialog(*dialog, shot_);
        if (QWidget* ok = dialog->GetDlgItem(plat::IDOK)) Click(ok);
      } else {
        QCoreApplication::processEvents();
        if (asked.size() == 1 && !shot_.empty()) ShotOfDialog(*dialog, shot_);
        if (QWidget* cancel = dialog->GetDlgItem(plat::IDCANCEL)) Click(cancel);
      }
    });
    poll_.start();
  }
  std::vector<QString> asked;
  std::vector<QString> shownNames;
  std::vector<int> nameFormats;

 private:
  std::vector<QString> passwords_;
  std::string shot_;
  bool keyboard_ = false;
  QTimer poll_;
};

class AcceptanceWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path sample = SampleProject();
    ASSERT_FALSE(sample.empty()) << "no sample project in " << VELUNOR_SAMPLE_DIR;
    original = FolderBytes(sample.parent_path());
    site = fs::path(scratch.Path("site"));
    fs::copy(sample.parent_path(), site, fs::copy_options::recursive);
    project = site / sample.filename();
    camera = fs::path(scratch.Path("camera"));
    fs::create_directories(camera);
    fs::create_directories(scratch.Path("settings"));
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
    QyWriteProfileString(u"App", u"Project", plat::FromUtf8(project.string()).c_str());
    xvfb_program::WriteMainWindowPlacement(0, 0, kWidth, kHeight);
    // The camera program stores its pictures in a folder of its own; the
    // pane takes in what arrived there lately.
    QyWriteProfileInt(u"App", u"CameraMode", 1);
    QyWriteProfileInt(u"App", u"CameraAppN", 1);
    QyWriteProfileString(u"App", u"CameraFolder", plat::FromUtf8(camera.string()).c_str());
    // The store starts afresh on the scene's own file: a setting a scene
    // writes before the program starts never falls through to the settings
    // file beside the build's program (the default once an earlier scene's
    // start made that program the home of the paths).
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
    SetCancelButtonFactory(&MakeCancelButtonWindow);
    OrvDbRegistryForEach(&tablesBefore);
  }
  void TearDown() override {
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
    // What a scene opened is gone once it ends: the program has closed its
    // projects, and a project the scene opened itself has closed with it
    // the tables it read.
    std::vector<OrvDb*> tables;
    OrvDbRegistryForEach(&tables);
    std::string titles;
    for (const OrvDb* table : tables)
      if (std::find(tablesBefore.begin(), tablesBefore.end(), table) == tablesBefore.end())
        titles += " " + plat::ToUtf8(table->GetTitle());
    EXPECT_EQ(titles, "") << "tables outlived the scene";
  }

  // The program's path as the program takes it (a scene may start it from
  // another folder that links to the build's).
  std::string programPath = VELUNOR_PROGRAM;

  // Starts the program as its main() does and runs the script once its
  // window shows the start project; the script ends by closing the window.
  void RunProgram(const std::function<void(CVelunorDlg&)>& script) {
    bool ran = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* dialog = dynamic_cast<CVelunorDlg*>(top);
        if (dialog == nullptr || !dialog->isVisible() || dialog->GetProject() == nullptr) continue;
        poll.stop();
        ran = true;
        script(*dialog);
        if (dialog->isVisible()) dialog->close();
        return;
      }
    });
    poll.start();
    CVelunorApp app;
    QtAppShell shell;
    std::vector<std::u16string> options = {u"-prmdir", settingsFolder.empty() ? scratch.Wide("settings") : settingsFolder};
    if (!withSplash) options.push_back(u"-nosplash");
    options.insert(options.end(), extraOptions.begin(), extraOptions.end());
    const std::u16string commandLine = JoinCommandLine(options);
    app.InitInstance(commandLine, shell, plat::FromUtf8(programPath));
    app.ExitInstance();
    EXPECT_TRUE(ran) << "the main window never showed the start project";
  }

  // Starts the program as RunProgram does on a start project that does not
  // open: the offer of the management tool is declined (the other boxes are
  // answered yes), the boxes' texts are answered; the main window never
  // shows a project.
  std::vector<std::u16string> RunProgramRefused() {
    std::vector<std::u16string> texts;
    const MessageBoxPresenter previous = SetMessageBoxPresenter([&](const MessageBoxRequest& request) {
      texts.push_back(request.text);
      return request.text.find(u"管理ツールを開いて") == std::u16string::npos ? mb::kIdYes : mb::kIdNo;
    });
    bool opened = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* dialog = dynamic_cast<CVelunorDlg*>(top); dialog && dialog->isVisible() && dialog->GetProject()) {
          opened = true;
          dialog->close();
        }
    });
    poll.start();
    {
      CVelunorApp app;
      QtAppShell shell;
      app.InitInstance(JoinCommandLine({u"-prmdir", scratch.Wide("settings"), u"-nosplash"}), shell,
                       plat::FromUtf8(VELUNOR_PROGRAM));
      app.ExitInstance();
    }
    SetMessageBoxPresenter(previous);
    EXPECT_FALSE(opened) << "the program opened its start project";
    return texts;
  }

  // RunProgram with the script run once the map pane shows the start
  // project's view; the pane and the project it is given are never null.
  void RunProgramOnMap(const std::function<void(CVelunorDlg&, MapCtrlViewWidget*, OrvMgr*)>& script) {
    RunProgram([&](CVelunorDlg& dialog) {
      MapCtrlViewWidget* map = MainViewWidget(dialog);
      ASSERT_NE(map, nullptr);
      ASSERT_TRUE(WaitFor([&] { return map->isVisible() && map->View()->viewSet; }));
      OrvMgr* project = map->View()->GetProject();
      ASSERT_NE(project, nullptr);
      script(dialog, map, project);
    });
  }

  TestScratch scratch;
  // The program starts with its splash (the walk's scenes start without).
  bool withSplash = false;
  // More options on the program's command line ("-jop").
  std::vector<std::u16string> extraOptions;
  // The settings folder the program is started with, when not the scene's own.
  std::u16string settingsFolder;
  fs::path site, project, camera;
  std::map<std::string, std::string> original;  // the shipped sample's files
  std::vector<OrvDb*> tablesBefore;             // the tables alive as the scene began
  xvfb_program::YesToEveryBox boxes;
};

}  // namespace acceptance_walk
