/*
 * Starts and ends an external keyboard program as a child process. ShowOnScreenKeyboard reads the
 * commands from the settings and tries them on the one object that ApplicationKeyboard returns.
 * Show stores a process in process_ only once it has started, and Hide stops it and empties the
 * pointer.
 */
#include "app/gui/on_screen_keyboard.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include "foundation/qy_profile_values.h"

namespace {
constexpr int kStartWaitMs = 3000;
constexpr int kEndWaitMs = 1000;

// The program's full path: an existing file as named, else the name found
// on the search path; empty when neither.
QString FullProgramPath(const QString& program) {
  const QFileInfo named(program);
  // A name with a slash must itself be an executable file; a bare name such as onboard is looked
  // up on the search path.
  if (program.contains('/')) return named.isFile() && named.isExecutable() ? named.absoluteFilePath() : QString();
  return QStandardPaths::findExecutable(program);
}
}  // namespace

OnScreenKeyboard::OnScreenKeyboard() = default;

OnScreenKeyboard::~OnScreenKeyboard() { Hide(); }

// If the user closes the keyboard, process_ stays set but its state becomes NotRunning, so the
// next Show may start a new one.
bool OnScreenKeyboard::IsRunning() const { return process_ && process_->state() != QProcess::NotRunning; }

long long OnScreenKeyboard::ProcessId() const { return IsRunning() ? process_->processId() : 0; }

bool OnScreenKeyboard::Show(const std::u16string& command) {
  if (IsRunning()) return true;
  QStringList words = QProcess::splitCommand(QString::fromStdU16String(command));
  if (words.isEmpty()) return false;
  const QString program = FullProgramPath(words.takeFirst());
  if (program.isEmpty()) return false;
  auto process = std::make_unique<QProcess>();
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  process->start(program, words);
  // On failure the local process object is dropped and process_ is untouched, so another command
  // can be tried.
  if (!process->waitForStarted(kStartWaitMs)) return false;
  process_ = std::move(process);
  return true;
}

void OnScreenKeyboard::Hide() {
  if (!process_) return;
  if (process_->state() != QProcess::NotRunning) {
    // The program gets a second to end by itself before it is killed; the second wait lets the
    // kill take effect before the QProcess is destroyed.
    process_->terminate();
    if (!process_->waitForFinished(kEndWaitMs)) {
      process_->kill();
      process_->waitForFinished(kEndWaitMs);
    }
  }
  process_.reset();
}

OnScreenKeyboard& ApplicationKeyboard() {
  static OnScreenKeyboard keyboard;
  // The keyboard ends with the program, while the event loop still exists.
  static const bool endsWithProgram = [] {
    if (QCoreApplication* application = QCoreApplication::instance())
      QObject::connect(application, &QCoreApplication::aboutToQuit, [] { keyboard.Hide(); });
    return true;
  }();
  (void)endsWithProgram;
  return keyboard;
}

int ShowOnScreenKeyboard(int show) {
  OnScreenKeyboard& keyboard = ApplicationKeyboard();
  if (!show) {
    keyboard.Hide();
    QCoreApplication::processEvents();
    return 0;
  }
  // The Linux keyboards: onboard unless the settings name others.
  const std::u16string osk = QyGetProfileString(u"App", u"OSK", u"onboard");
  const std::u16string ttk = QyGetProfileString(u"App", u"TTK", u"");
  const bool oskFirst = QyGetProfileInt(u"App", u"OSKFirst", 0) != 0;
  // The second command is tried only if the first fails. By default TTK is empty, splits into no
  // words and fails, so onboard is started.
  const bool shown = oskFirst ? (keyboard.Show(osk) || keyboard.Show(ttk)) : (keyboard.Show(ttk) || keyboard.Show(osk));
  return shown ? 1 : 0;
}
