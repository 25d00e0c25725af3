#include "platform/plat_default_program.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/plat_process.h"

namespace plat {
namespace {

// xdg-mime answers at once; a hung desktop service is not waited for.
constexpr int kQueryTimeoutMs = 5000;

std::string Query(const std::vector<std::string>& arguments) {
  const std::string program = FindProgram("xdg-mime");
  if (program.empty()) return {};
  ProcessRun run;
  run.argv = {program};
  run.argv.insert(run.argv.end(), arguments.begin(), arguments.end());
  run.capture = true;
  run.timeoutMs = kQueryTimeoutMs;
  const ProcessResult result = RunProcess(run);
  if (!result.started || result.timedOut || result.exitCode != 0) return {};
  std::string line = result.output.substr(0, result.output.find('\n'));
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

// The application folders, the user's first.
std::vector<std::string> ApplicationFolders() {
  std::vector<std::string> folders;
  const char* home = std::getenv("HOME");
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome != nullptr && *dataHome != 0)
    folders.push_back(std::string(dataHome) + "/applications");
  else if (home != nullptr)
    folders.push_back(std::string(home) + "/.local/share/applications");
  const char* dataDirs = std::getenv("XDG_DATA_DIRS");
  std::stringstream dirs(dataDirs != nullptr && *dataDirs != 0 ? dataDirs : "/usr/local/share:/usr/share");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty()) folders.push_back(dir + "/applications");
  return folders;
}

// The first word of the entry's Exec value.
std::string ExecProgram(const std::string& entryPath) {
  std::ifstream in(entryPath);
  bool inEntry = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '[') inEntry = line.rfind("[Desktop Entry]", 0) == 0;
    if (!inEntry || line.rfind("Exec=", 0) != 0) continue;
    std::vector<std::string> words;
    if (!SplitShellWords(line.substr(5), &words) || words.empty()) return {};
    return words[0];
  }
  return {};
}

}  // namespace

std::string DefaultProgramFor(const std::string& document) {
  const std::string type = Query({"query", "filetype", document});
  if (type.empty()) return {};
  const std::string entry = Query({"query", "default", type});
  if (entry.empty() || entry.find('/') != std::string::npos) return {};
  for (const std::string& folder : ApplicationFolders()) {
    const std::string program = ExecProgram(folder + "/" + entry);
    if (!program.empty()) return FindProgram(program);
  }
  return {};
}

}  // namespace plat
