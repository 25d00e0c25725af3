/*
 * Carries out a relation's requests by starting other programs from argument vectors. Opening a
 * document hands it to xdg-open and waits briefly, so that a quick refusal can be reported; an
 * opener that runs on counts as success. Finding a program asks xdg-mime for the file's type and
 * then for the desktop entry of that type, and reads the entry from the first application folder
 * that has a usable one. No state is kept between calls.
 */
#include "survey/relation_desktop.h"

#include <climits>
#include <cstdlib>
#include <thread>

#include "foundation/qy_shell.h"
#include "platform/plat_fs.h"
#include "platform/plat_process.h"
#include "platform/plat_utf8.h"

namespace {

// The first line a program printed, without its line end.
std::string FirstLine(const std::string& output) {
  std::string line = output.substr(0, output.find('\n'));
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

// Empty stands for every failure: not started, out of time or a nonzero exit code. The caller is
// blocked while the program runs, up to kOpenerAnswerMs.
std::string Ask(const std::vector<std::string>& argv) {
  plat::ProcessRun run;
  run.argv = argv;
  run.capture = true;
  run.timeoutMs = ShellRelationDesktop::kOpenerAnswerMs;
  const plat::ProcessResult result = plat::RunProcess(run);
  if (!result.started || result.timedOut || result.exitCode != 0) return {};
  return FirstLine(result.output);
}

// The folders desktop entries of applications live in, the user's first.
std::vector<std::string> ApplicationFolders() {
  std::vector<std::string> folders;
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (dataHome != nullptr && *dataHome != 0) {
    folders.push_back(std::string(dataHome) + "/applications");
  } else if (home != nullptr && *home != 0) {
    folders.push_back(std::string(home) + "/.local/share/applications");
  }
  const char* dataDirs = std::getenv("XDG_DATA_DIRS");
  std::string dirs = dataDirs != nullptr && *dataDirs != 0 ? dataDirs : "/usr/local/share:/usr/share";
  size_t start = 0;
  // Empty parts are passed over: "/a::/b" gives /a/applications and /b/applications.
  while (start <= dirs.size()) {
    const size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty()) folders.push_back(dir + "/applications");
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return folders;
}

}  // namespace

bool ShellRelationDesktop::ShellOpen(const std::u16string& target, const std::u16string& /*parameters*/,
                                     const std::u16string& folder) {
  // The opener takes the target alone; a document's parameters have no
  // place on its command line.
  if (target.empty()) return false;
  plat::ProcessRun run;
  run.argv = {"xdg-open", plat::ToUtf8(target)};
  if (!folder.empty() && plat::IsDirectory(folder)) run.workingFolder = plat::ToUtf8(folder);
  run.reap = false;
  const plat::ProcessResult started = plat::RunProcess(run);
  if (!started.started) return false;
  int code = -1;
  // An opener that ends in time has its exit code decide.
  if (plat::WaitProcess(started.pid, kOpenerAnswerMs, &code)) return code == 0;
  // Still running: the opener has started what it opens and waits for it.
  const int pid = started.pid;
  // Waiting to the end collects the child's exit status, so it does not stay behind as a zombie.
  // The thread outlives this call and therefore holds only the pid.
  std::thread([pid] { plat::WaitProcess(pid, INT_MAX, nullptr); }).detach();
  return true;
}

bool ShellRelationDesktop::FindExecutable(const std::u16string& file, std::u16string* program,
                                          std::vector<std::u16string>* arguments) {
  program->clear();
  arguments->clear();
  const std::string type = Ask({"xdg-mime", "query", "filetype", plat::ToUtf8(file)});
  if (type.empty()) return false;
  const std::string entry = Ask({"xdg-mime", "query", "default", type});
  // The answer is joined to each folder, so it must be a bare file name.
  if (entry.empty() || entry.find('/') != std::string::npos) return false;
  for (const std::string& folder : ApplicationFolders()) {
    const std::u16string path = plat::FromUtf8(folder + "/" + entry);
    if (!plat::PathExists(path)) continue;
    std::u16string words;
    // An entry that cannot be read does not end the search; a later folder may hold a usable one.
    if (!QyReadShortcut(path, program, &words)) continue;
    std::vector<std::string> split;
    // Words that cannot be split leave the arguments empty, and the program still counts as found.
    if (!words.empty() && plat::SplitShellWords(plat::ToUtf8(words), &split))
      for (const std::string& word : split) arguments->push_back(plat::FromUtf8(word));
    return true;
  }
  return false;
}

bool ShellRelationDesktop::StartProgram(const std::u16string& program, const std::vector<std::u16string>& arguments,
                                        const std::u16string& folder) {
  if (program.empty()) return false;
  plat::ProcessRun run;
  run.argv.push_back(plat::ToUtf8(program));
  for (const std::u16string& argument : arguments) run.argv.push_back(plat::ToUtf8(argument));
  run.workingFolder = plat::ToUtf8(folder);
  plat::ProcessResult result = plat::RunProcess(run);
  if (!result.started && !folder.empty()) {
    // The folder went away meanwhile: once more without it.
    run.workingFolder.clear();
    result = plat::RunProcess(run);
  }
  return result.started;
}
