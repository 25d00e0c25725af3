#include "app/module_update.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "app/app_command_line.h"
#include "foundation/qy_folder.h"
#include "foundation/qy_numbered_name.h"
#include "foundation/qy_path.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_replace_files.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_temp_name.h"
#include "foundation/qy_trace.h"
#include "platform/plat_crypto.h"
#include "platform/plat_fs.h"
#include "platform/plat_private_file.h"
#include "platform/plat_shell_open.h"
#include "platform/plat_utf8.h"

namespace {

namespace fs = std::filesystem;

constexpr char16_t kToolName[] = u"OrvUpTool.sh";
constexpr int kFirstWaitSeconds = 60, kLaterWaitSeconds = 10;
constexpr char16_t kKeySection[] = u"ModuleUpdate";
constexpr std::size_t kListLimit = 1 << 20;

// The updater tool: module, staged file, wait in seconds. It waits while a
// process runs the module, renames the staged file over it and removes the
// staged file when it is still there. When the module stays in use, or the
// rename keeps failing, for the whole wait, the question program beside the
// module asks the user whether to go on: Yes waits again, No (or no answer)
// gives the update up. A running program's file could be renamed over, but
// then the program that still runs would not be the one installed: the
// question comes before the rename.
constexpr char kTool[] = R"(#!/bin/sh
# Replaces a program file by its staged copy once no process runs it.
module="$1"; staged="$2"; wait="$3"
[ -n "$module" ] && [ -n "$staged" ] || exit 1
tries=600
[ -n "$wait" ] && tries=$((wait * 10))
[ "$tries" -lt 10 ] && tries=10
in_use() {
  for link in /proc/[0-9]*/exe; do
    [ "$link" -ef "$module" ] 2>/dev/null && return 0
  done
  return 1
}
ask() {
  question="$(dirname "$module")/velunor-update-question"
  [ -x "$question" ] && "$question" "$module"
}
while :; do
  n=0
  while in_use; do
    n=$((n + 1))
    [ "$n" -ge "$tries" ] && break
    sleep 0.1
  done
  if [ "$n" -ge "$tries" ]; then ask && continue; break; fi
  n=0
  until mv -f "$staged" "$module" 2>/dev/null; do
    n=$((n + 1))
    [ "$n" -ge "$tries" ] && break
    sleep 0.1
  done
  [ "$n" -lt "$tries" ] && break
  ask && continue
  break
done
[ -e "$staged" ] && { chmod u+w "$staged"; rm -f "$staged"; }
exit 0
)";

// Single quotes for the shell, the program's own quotes included safely.
std::string Quoted(const std::u16string& text) {
  std::string out = "'";
  for (char c : plat::ToUtf8(text)) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The words as one command line that the shell's quoting gives back.
std::u16string QuotedCommandLine(const std::vector<std::u16string>& words) {
  std::string line;
  for (const std::u16string& word : words) line += (line.empty() ? "" : " ") + Quoted(word);
  return plat::FromUtf8(line);
}


// The sum the list gives for the file name ("<hex>  <name>" or "<hex> *<name>").
bool ListedSum(const std::string& list, const std::string& name, std::string* sum) {
  std::istringstream lines(list);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t space = line.find(' ');
    if (space != 64 || line.size() < space + 2) continue;
    std::string listed = line.substr(space + 1);
    if (!listed.empty() && (listed[0] == ' ' || listed[0] == '*')) listed.erase(0, 1);
    if (listed != name) continue;
    *sum = line.substr(0, space);
    for (char& c : *sum) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return true;
  }
  return false;
}

}  // namespace

bool ReadSmallFile(const std::u16string& path, std::size_t limit, std::string* bytes) {
  const int fd = ::open(plat::ToUtf8(path).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) <= limit;
  bytes->clear();
  char block[4096];
  while (ok) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0) ok = false;
    if (got <= 0) break;
    bytes->append(block, static_cast<std::size_t>(got));
    ok = bytes->size() <= limit;
  }
  ::close(fd);
  return ok;
}

std::u16string StagedModulePath(const std::u16string& module) { return module + u"-"; }
std::u16string StagedListPath(const std::u16string& module) { return StagedModulePath(module) + u".sha256"; }
std::u16string StagedSignaturePath(const std::u16string& module) { return StagedListPath(module) + u".sig"; }

bool VerifyStagedModule(const std::u16string& module, std::u16string* refusal) {
  const std::u16string staged = StagedModulePath(module);
  const auto refuse = [&](const std::u16string& why) {
    if (refusal != nullptr) *refusal = why + u"\r\n" + staged;
    QyTrace(u"module update refused: %s (%s)", why.c_str(), staged.c_str());
    return false;
  };
  std::string key;
  if (!plat::HexBytes(plat::ToUtf8(QyGetProfileString(kKeySection, u"PublicKey", u"")), &key) ||
      key.size() != plat::kEd25519KeySize)
    return refuse(u"更新の署名を確かめる公開鍵が設定されていないため、新しいモジュールを適用しませんでした");
  std::string list, signature;
  if (!ReadSmallFile(StagedListPath(module), kListLimit, &list) ||
      !ReadSmallFile(StagedSignaturePath(module), plat::kEd25519SignatureSize, &signature) ||
      signature.size() != plat::kEd25519SignatureSize)
    return refuse(u"新しいモジュールに署名付きのハッシュ一覧がないため、適用しませんでした");
  if (!plat::Ed25519Verify(reinterpret_cast<const std::uint8_t*>(key.data()), list.data(), list.size(),
                           reinterpret_cast<const std::uint8_t*>(signature.data())))
    return refuse(u"新しいモジュールのハッシュ一覧の署名が正しくないため、適用しませんでした");
  std::string listed;
  plat::Sha256Digest digest{};
  if (!ListedSum(list, plat::ToUtf8(QySplitPath(staged).GetFileName()), &listed) ||
      !plat::Sha256OfFile(plat::ToUtf8(staged), &digest) || plat::HexText(digest.data(), digest.size()) != listed)
    return refuse(u"新しいモジュールのハッシュが署名付きの一覧と一致しないため、適用しませんでした");
  return true;
}

std::u16string WriteModuleUpdaterTool(const std::u16string& folder) {
  const std::u16string tool = folder + kToolName;
  return plat::WritePrivateFile(tool, kTool, true) ? tool : std::u16string();
}

int StartModuleUpdater(const std::vector<std::u16string>& modules, const std::vector<std::u16string>& restartCommand) {
  const std::u16string running = QyGetProfileString(u"OrvApp", u"update", u"");
  if (!running.empty() && QyPathExists(running)) return -1;
  if (modules.empty()) return 0;
  const std::u16string folder = QySplitPath(modules.front()).GetFolder();
  const std::u16string tool = WriteModuleUpdaterTool(folder);
  if (tool.empty()) return 0;
  std::u16string script;
  if (!QyMakeTimestampedName(script, folder, u".sh")) return 0;
  {
    std::ostringstream out;
    out << "#!/bin/sh\n";
    for (size_t k = 0; k < modules.size(); ++k) {
      const std::u16string& module = modules[k];
      const int wait = k == 0 ? kFirstWaitSeconds : kLaterWaitSeconds;
      out << "while [ -e " << Quoted(StagedModulePath(module)) << " ]; do\n"
          << "  /bin/sh " << Quoted(tool) << " " << Quoted(module) << " " << Quoted(StagedModulePath(module)) << " "
          << wait << "\n"
          << "  rm -f " << Quoted(StagedModulePath(module)) << "\n"
          << "done\n"
          << "rm -f " << Quoted(StagedListPath(module)) << " " << Quoted(StagedSignaturePath(module)) << "\n";
    }
    if (!restartCommand.empty()) out << plat::ToUtf8(QuotedCommandLine(restartCommand)) << " >/dev/null 2>&1 &\n";
    out << "rm -f " << Quoted(tool) << "\n";
    out << "rm -f " << Quoted(script) << "\n";
    // The command line may carry an administrator code: for this user alone.
    if (!plat::WritePrivateFile(script, out.str())) return 0;
  }
  QyWriteProfileString(u"OrvApp", u"update", script.c_str());
  // No shell reads the paths: the script is run by /bin/sh by its full path.
  return plat::StartDetached("/bin/sh", {plat::ToUtf8(script)}) ? 1 : 0;
}

int UpdateStagedModules(const std::u16string& programPath, const std::u16string& commandLine, bool checkOnly,
                        std::u16string* refusal) {
  const std::u16string staged = StagedModulePath(programPath);
  if (!QyPathExists(staged)) return 0;
  if (!VerifyStagedModule(programPath, refusal)) return 0;
  if (checkOnly) return 1;
  const std::vector<std::u16string> modules{programPath};
  const std::u16string backups = QySplitPath(programPath).GetFolder() + u"bak";
  QyCreateFolderTree(backups);
  for (const std::u16string& module : modules) {
    const std::u16string target = backups + u"/" + QySplitPath(module).GetFileName();
    const std::u16string numbered = QyMakeNumberedName(target, QyNextNumberedName(target));
    std::error_code error;
    fs::copy_file(plat::ToUtf8(module), plat::ToUtf8(numbered), fs::copy_options::overwrite_existing, error);
    if (error)
      QyTrace(u"CopyFile(%s -> %s) : %s", module.c_str(), numbered.c_str(), plat::FromUtf8(error.message()).c_str());
  }
  std::vector<std::u16string> restart{programPath, u"-wait"};
  for (const std::u16string& word : CutCommandLine(commandLine)) restart.push_back(word);
  const int started = StartModuleUpdater(modules, restart);
  if (started > 0) {
    QyTrace(u"Updating new module(s) done.");
    return 1;
  }
  if (started < 0) {
    QyTrace(u"すでに更新処理中...");
    return 0;
  }
  // Without the updater the staged copies take their places at once (a
  // running program's file can be renamed over) and the program starts again.
  if (QyWriteReplaceScript(modules, QuotedCommandLine(restart).c_str(), 0) > 0) {
    for (const std::u16string& module : modules) {
      std::error_code ignored;
      fs::remove(plat::ToUtf8(StagedListPath(module)), ignored);
      fs::remove(plat::ToUtf8(StagedSignaturePath(module)), ignored);
    }
    QyTrace(u"Updating new module(s) done(2).");
    return 1;
  }
  QyTrace(u"Updating new module(s) failed !!!");
  return 0;
}
