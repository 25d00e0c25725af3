#include "platform/plat_shell_open.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include <QCoreApplication>
#include <QMetaObject>

#include "platform/plat_queue_handover.h"
#include "platform/plat_utf8.h"

extern char** environ;

namespace plat {

bool StartDetached(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}

bool ShellOpenWatched(const std::u16string& target, std::function<void()> whenFailed) {
  if (target.empty()) return false;
  std::string argument = ToUtf8(target);
  char program[] = "xdg-open";
  char* argv[] = {program, argument.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
  std::thread([pid, whenFailed = std::move(whenFailed)] {
    int status = 0;
    const bool failed = waitpid(pid, &status, 0) == pid && (!WIFEXITED(status) || WEXITSTATUS(status) != 0);
    QCoreApplication* application = QCoreApplication::instance();
    if (failed && whenFailed && application != nullptr) {
      // The queued call is made on this thread and run on the window
      // thread (plat_queue_handover.h).
      const UnwatchedPosting unwatched;
      QMetaObject::invokeMethod(application, whenFailed, Qt::QueuedConnection);
    }
  }).detach();
  return true;
}

bool ShellOpen(const std::u16string& target) {
  if (target.empty()) return false;
  return StartDetached("xdg-open", {ToUtf8(target)});
}

}  // namespace plat
