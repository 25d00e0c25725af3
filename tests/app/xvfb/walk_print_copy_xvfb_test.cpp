// The snapshot keys that hand the snapshot on, in the shipped program under a
// real X server. Ctrl+PrintScreen puts the whole screen on the clipboard;
// Pause alone is left to the system. Shift+Pause, Ctrl+Pause, Ctrl+P and
// Ctrl+Shift+P, and over the record pane's snapshot dialog (a modal window)
// Ctrl+Alt+P and Alt+Pause, save the snapshot of their area as a file of the
// temporary folder and start a copy of the program in its print mode with
// that file.
// Each copy is found by its arguments; its snapshot dialog is photographed on
// the screen and worked by the pointer (xdotool), as a user works it: 印刷実行
// prints the page into the PDF file that stands for the printer where the
// print system has none, 閉じる ends the copy, which deletes the snapshot.
// A copy still running when the scene ends is ended by its process id.
#include <signal.h>
#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>
#include <optional>
#include <sstream>

#include "acceptance_walk.h"
#include "app/gui/app_snapshot_print.h"
#include "print/gui/snapshot_print_dlg.h"
#include "raster/orv_image.h"

namespace acceptance_walk {
namespace {

// The copy's snapshot dialog: the centres of 印刷実行 and 閉じる in its window.
constexpr QPoint kPrintButton(58 + 360 / 2, 196 + 50 / 2);
constexpr QPoint kCloseButton(440 + 230 / 2, 354 + 40 / 2);

// An environment variable set for the scene and put back afterwards.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) previous_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (previous_) setenv(name_, previous_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

// The arguments a process was started with.
std::vector<std::string> ArgumentsOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::vector<std::string> arguments;
  for (std::string word; std::getline(in, word, '\0');) arguments.push_back(word);
  return arguments;
}

// The state letter of a process (R, S, Z ...), 0 when there is none.
char StateOf(pid_t pid, pid_t* parent = nullptr) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return 0;
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(line.substr(close + 1));
  char state = 0;
  pid_t ppid = 0;
  rest >> state >> ppid;
  if (parent) *parent = ppid;
  return state;
}
bool Running(pid_t pid) {
  const char state = StateOf(pid);
  return state != 0 && state != 'Z';
}

// The process started with exactly these arguments; 0 when none is.
pid_t ProcessWithArguments(const std::vector<std::string>& arguments) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = std::stoi(name);
    if (ArgumentsOf(pid) == arguments) return pid;
  }
  return 0;
}

// The copies the scene started; any still running at the end is ended by
// its process id (the program reaps it).
class StartedCopies {
 public:
  ~StartedCopies() {
    for (pid_t pid : pids)
      if (Running(pid)) kill(pid, SIGTERM);
  }
  std::vector<pid_t> pids;
};

// The snapshot files of the temporary folder (in the program's own private
// folder inside it).
std::vector<fs::path> SnapshotFiles(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.path().extension() == ".nai") files.push_back(entry.path());
  return files;
}

// The visible snapshot dialog of a process on the X screen ("" until it
// shows): the window of that caption whose owner is the process.
std::string DialogWindowOf(pid_t pid) {
  std::istringstream ids(Output("xdotool search --onlyvisible --name 'Velunor2 スナップショット' 2>/dev/null"));
  for (std::string id; ids >> id;)
    if (std::atoi(Output("xdotool getwindowpid " + id + " 2>/dev/null").c_str()) == pid) return id;
  return {};
}

// Whether the dialog in the window has painted its side banner (a blue band
// at its left edge), as the X screen shows the window.
bool BannerShows(const std::string& window, const std::string& png) {
  Output("import -window " + window + " '" + png + "' 2>&1");
  const QImage picture(QString::fromStdString(png));
  if (picture.isNull() || picture.height() < 100) return false;
  const QColor band = picture.pixelColor(18, picture.height() / 2);
  return band.blue() > 100 && band.red() < 60;
}

// A press of the left button at a point of the window, which is raised first.
void ClickInWindow(const std::string& window, QPoint at) {
  Output("xdotool windowraise " + window + " mousemove --window " + window + " " + std::to_string(at.x()) + " " +
         std::to_string(at.y()) + " click 1 2>&1");
}

struct CopyKey {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  QSize area;  // the snapshot's size
};

class PrintCopies {
 public:
  PrintCopies(const fs::path& temp, TestScratch& scratch, int64_t& now) : temp_(temp), scratch_(scratch), now_(now) {}

  // Presses the key at the window; the copy it starts must show its dialog
  // with the area's snapshot, print one page and end when closed.
  void PressAndFollow(QWidget& window, const CopyKey& row, int shot) {
    SCOPED_TRACE(row.name);
    // The window takes the keyboard back from the copy the last key started.
    QWidget* top = window.window();
    top->activateWindow();
    EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == top; }));
    now_ += 2000;
    KeyAtWindow(window, row.key, row.modifiers);
    const std::vector<fs::path> files = SnapshotFiles(temp_);
    ASSERT_EQ(files.size(), 1u) << "the key saved no snapshot";
    const std::string file = files.front().string();
    {
      OrvImage snapshot;
      int code = 0;
      ASSERT_GT(snapshot.OpenFile(plat::FromUtf8(file), &code, nullptr), 0) << code;
      EXPECT_EQ(QSize(snapshot.GetWidth(), snapshot.GetHeight()), row.area);
    }
    // This program, "-Print" and the file, started by the walk's process
    // on the walk's settings folder.
    pid_t pid = 0;
    ASSERT_TRUE(WaitFor([&] {
      return (pid = ProcessWithArguments({VELUNOR_PROGRAM, "-Print", file, "-PrmDir", scratch_.Path("settings") + "/"})) != 0;
    }));
    copies_.pids.push_back(pid);
    pid_t parent = 0;
    StateOf(pid, &parent);
    EXPECT_EQ(parent, getpid());
    std::string window;
    ASSERT_TRUE(WaitFor([&] { return !(window = DialogWindowOf(pid)).empty(); }, 30000)) << "the copy shows no window";
    const std::string banner = scratch_.Path("banner.png");
    EXPECT_TRUE(WaitFor([&] { return BannerShows(window, banner); }, 20000)) << "the copy's dialog never painted";
    Shot("print-copy-" + std::to_string(shot) + "-" + row.name);

    const fs::path pdf = fs::path(scratch_.Path("home/Documents")) / "Velunor2.pdf";
    ClickInWindow(window, kPrintButton);
    std::string info;
    ASSERT_TRUE(WaitFor([&] {
      info = Output("pdfinfo '" + pdf.string() + "' 2>&1");
      return info.find("Pages:           1") != std::string::npos;
    }, 20000)) << info;
    EXPECT_NE(info.find("Title:           Velunor2(Velunor)"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       595 x 842 pts (A4)"), std::string::npos) << info;
    Output("pdftoppm -r 24 -png -singlefile '" + pdf.string() + "' '" + Shots() + "/print-copy-" +
           std::to_string(shot) + "-" + row.name + "-page'");
    fs::remove(pdf);

    ClickInWindow(window, kCloseButton);
    EXPECT_TRUE(WaitFor([&] { return !Running(pid); }, 20000)) << "the copy did not end when closed";
    EXPECT_TRUE(WaitFor([&] { return !fs::exists(file); })) << "the copy left its snapshot behind";
  }

 private:
  fs::path temp_;
  TestScratch& scratch_;
  int64_t& now_;
  StartedCopies copies_;
};

TEST_F(AcceptanceWalk, SnapshotKeysHandTheSnapshotToACopyOfTheProgram) {
  ASSERT_FALSE(Output("command -v xdotool").empty()) << "xdotool is needed to work the copy's window";
  // The copies' temporary folder, and a print system without printers: the
  // copy's printer is then the PDF file of the user's documents folder.
  const fs::path temp = scratch.Path("temp");
  fs::create_directories(temp);
  fs::create_directories(scratch.Path("home/Documents"));
  const ScopedVariable tempFolder("TMPDIR", temp.string());
  const ScopedVariable home("HOME", scratch.Path("home"));
  const ScopedVariable printSystem("CUPS_SERVER", scratch.Path("no-print-system.sock"));
  int64_t now = 1'000'000;
  const SnapshotClock previousClock = SetSnapshotClock([&] { return now; });
  PrintCopies copies(temp, scratch, now);
  // The copies keep their settings in the walk's settings folder, not in
  // the one beside the program.
  const fs::path besideProgram = fs::path(VELUNOR_PROGRAM).parent_path() / "velunor.ini";
  auto beside = [&] {
    return fs::exists(besideProgram) ? TestScratch::ReadBytes(besideProgram.string()) : std::vector<std::uint8_t>();
  };
  const std::vector<std::uint8_t> besideBefore = beside();

  RunProgram([&](CVelunorDlg& dialog) {
    const QSize screen = dialog.screen()->geometry().size();
    const QSize mainWindow = dialog.window()->frameGeometry().size();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    KeyAtWindow(dialog, Qt::Key_Print, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return !clipboard->image().isNull(); }));
    const QImage copied = clipboard->image();
    EXPECT_EQ(copied.size(), screen);
    copied.save(QString::fromStdString(Shots() + "/print-copy-1-ctrl-printscreen-clipboard.png"));

    now += 2000;
    KeyAtWindow(dialog, Qt::Key_Pause, Qt::NoModifier);
    EXPECT_TRUE(SnapshotFiles(temp).empty());

    const CopyKey keys[] = {{"shift-pause", Qt::Key_Pause, Qt::ShiftModifier, mainWindow},
                            {"ctrl-pause", Qt::Key_Pause, Qt::ControlModifier, screen},
                            {"ctrl-p", Qt::Key_P, Qt::ControlModifier, screen},
                            {"ctrl-shift-p", Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier, mainWindow}};
    int shot = 2;
    for (const CopyKey& row : keys) {
      copies.PressAndFollow(dialog, row, shot++);
      if (::testing::Test::HasFatalFailure()) return;
    }

    // Over the record pane's snapshot dialog, the active window is that dialog.
    bool worked = false;
    WhenModalShows<CImPrintDlg>([&](CImPrintDlg& snapshot) {
      worked = true;
      ShotOfDialog(snapshot, "print-copy-" + std::to_string(shot) + "-record-pane-dialog");
      const QSize active = snapshot.frameGeometry().size();
      for (const CopyKey& row : {CopyKey{"ctrl-alt-p", Qt::Key_P, Qt::ControlModifier | Qt::AltModifier, active},
                                 CopyKey{"alt-pause", Qt::Key_Pause, Qt::AltModifier, active}}) {
        copies.PressAndFollow(snapshot, row, ++shot);
        if (::testing::Test::HasFatalFailure()) break;
      }
      qobject_cast<QAbstractButton*>(snapshot.GetDlgItem(plat::IDCANCEL))->click();
    });
    now += 2000;
    QAbstractButton* edit = ButtonNamed(&dialog, QStringLiteral("編集"));
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(ChooseFromMenu(edit, QStringLiteral("画面を印刷")));
    EXPECT_TRUE(worked) << "the record pane's 画面を印刷 showed no snapshot dialog";
  });
  SetSnapshotClock(previousClock);
  EXPECT_EQ(beside(), besideBefore) << "a copy wrote the settings beside the program";
}

}  // namespace
}  // namespace acceptance_walk
