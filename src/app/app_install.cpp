#include "app/app_install.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "app/app_maker.h"
#include "app/app_message_box.h"
#include "app/velunor_app.h"
#include "foundation/qy_folder.h"
#include "foundation/qy_folder_tree.h"
#include "foundation/qy_path.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_reg_section.h"
#include "foundation/qy_shell.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_temp_name.h"
#include "foundation/qy_trace.h"
#include "platform/plat_file.h"
#include "platform/plat_fs.h"
#include "platform/plat_private_folder.h"
#include "platform/plat_process.h"
#include "platform/plat_shell_folders.h"
#include "platform/plat_shell_open.h"
#include "platform/plat_utf8.h"
#include "platform/plat_wformat.h"

namespace fs = std::filesystem;

namespace {

// The registry store names its keys from the user's root, so the software
// key is the first of the three levels; the uninstall entries lie in
// Software\Microsoft\Windows\CurrentVersion\Uninstall.
constexpr char16_t kSoftware[] = u"Software";
constexpr char16_t kUninstallLevel1[] = u"Microsoft";
constexpr char16_t kUninstallKeys[] = u"Windows\\CurrentVersion\\Uninstall";

std::u16string UninstallSectionOf(const std::u16string& product) {
  return std::u16string(kUninstallKeys) + u'\\' + product;
}

constexpr char16_t kManagementSuffix[] = u" 管理ツール";
constexpr char16_t kNewProjectSuffix[] = u" プロジェクト生成";
constexpr char16_t kUninstallLinkPrefix[] = u"アンインストール ";
// The desktop shortcuts of every tool an install of any version may have made.
constexpr const char16_t* kDesktopSuffixes[] = {u"", kManagementSuffix, kNewProjectSuffix, u" プロジェクト更新",
                                                u" プロジェクト統合"};

std::u16string WithSlash(std::u16string folder) {
  for (char16_t& c : folder)
    if (c == u'\\') c = u'/';
  if (folder.empty() || folder.back() != u'/') folder += u'/';
  return folder;
}

std::u16string WithoutSlash(std::u16string folder) {
  while (folder.size() > 1 && (folder.back() == u'/' || folder.back() == u'\\')) folder.pop_back();
  return folder;
}

void Warn(const std::u16string& text) { VelunorMessageBox(text, mb::kOk | mb::kIconExclamation); }

std::u16string LinkPath(const std::u16string& folder, const std::u16string& name) {
  return WithSlash(folder) + name + u".desktop";
}

// The desktop of the shortcuts: there is no desktop shared by all users, so
// the all-users choice keeps the user's own.
std::u16string DesktopFolder(bool allUsers) {
  std::u16string folder =
      allUsers ? plat::GetShellFolderPath(plat::shell_folder::kCommonDesktop) : std::u16string();
  if (folder.empty()) folder = plat::GetShellFolderPath(plat::shell_folder::kDesktopDirectory);
  return folder;
}

std::u16string ProgramsFolder(bool allUsers) {
  return plat::GetShellFolderPath(allUsers ? plat::shell_folder::kCommonPrograms : plat::shell_folder::kPrograms);
}

bool IsSpecialFolder(const std::u16string& folder) { return QyGetSpecialFolderId(folder) >= 0; }

// Makes every file and folder under the folder writable; one that refuses
// is shown with the system's text for the error and the install goes on.
void ClearReadOnlyTree(const std::u16string& folder) {
  QySetAttributesTree(folder, plat::kFileAttributeReadonly, 0, 1, [](const std::u16string& path, int error) {
    Warn(plat::FromUtf8(plat::ErrorText(error)) + u"   " + path);
  });
}

bool WriteShortcut(const InstallShortcut& shortcut) {
  // The start-menu subfolders are made here; the shortcut takes its name
  // from its file.
  std::error_code error;
  fs::create_directories(fs::path(plat::ToOsPath(shortcut.path)).parent_path(), error);
  return QyCreateShellLink(shortcut.target, shortcut.path, shortcut.comment, shortcut.arguments, u"") == 1;
}

// Removes the entries of a folder from the last to the first, then the folder.
void RemoveFolderEntries(const std::u16string& folder) {
  std::error_code error;
  std::vector<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(plat::ToOsPath(folder), error)) entries.push_back(entry.path());
  std::sort(entries.begin(), entries.end());
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (!fs::remove(*it, error)) fs::remove_all(*it, error);
  fs::remove(plat::ToOsPath(WithoutSlash(folder)), error);
}

std::string Quoted(const std::u16string& path) {
  std::string out = "'";
  for (const char c : plat::ToUtf8(path)) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

}  // namespace

std::u16string UninstallKeyOf(const std::u16string& product) {
  return QyRegSectionName(kSoftware, kUninstallLevel1, UninstallSectionOf(product));
}

std::u16string InstallFolderOf(std::u16string baseFolder) {
  return WithSlash(WithSlash(std::move(baseFolder)) + install_names::kProduct);
}

bool IsRootFolder(const std::u16string& folder) {
  std::u16string path = folder;
  while (!path.empty() && (path.back() == u'/' || path.back() == u'\\')) path.pop_back();
  if (path.empty()) return true;
  return path.size() == 2 && path[1] == u':';
}

bool IsInProgramFilesFolder(const std::u16string& installFolder) {
  const std::u16string programs = plat::GetShellFolderPath(plat::shell_folder::kProgramFiles);
  // A prefix: the system's programs folder has a short name that other
  // folders may hold further down ("/home/user/opt/").
  return !programs.empty() && WithSlash(installFolder).rfind(programs, 0) == 0;
}

int CheckInstallFolder(const std::u16string& installFolder) {
  if (IsRootFolder(installFolder)) {
    Warn(u"ルートフォルダへのインストールはできません");
    return 0;
  }
  if (IsSpecialFolder(installFolder)) {
    Warn(installFolder + u" へのインストールはできません");
    return 0;
  }
  return 1;
}

std::vector<InstallShortcut> InstallShortcutsOf(const InstallRequest& request) {
  const std::u16string folder = WithSlash(request.installFolder);
  const std::u16string program = folder + request.programName;
  const std::u16string tool = folder + install_names::kSettingsToolProgram;
  const bool withTool = QyPathExists(tool);
  const std::u16string product = install_names::kProduct, toolName = install_names::kSettingsTool;
  std::vector<InstallShortcut> shortcuts;
  auto add = [&](const std::u16string& place, const std::u16string& linkName, const std::u16string& target,
                 std::vector<std::u16string> arguments, const std::u16string& comment) {
    if (place.empty()) return;
    shortcuts.push_back({LinkPath(place, linkName), comment, target, std::move(arguments)});
  };
  if (request.desktop) {
    const std::u16string desktop = DesktopFolder(request.allUsers);
    add(desktop, product, program, {}, product);
    add(desktop, product + kManagementSuffix, program, {u"-Kanri"}, product + kManagementSuffix);
    add(desktop, product + kNewProjectSuffix, program, {u"-NewPrj"}, product + kNewProjectSuffix);
    if (withTool) add(desktop, toolName, tool, {}, toolName);
  }
  const std::u16string programs = ProgramsFolder(request.allUsers);
  if (request.startMenu && !programs.empty()) {
    const std::u16string productMenu = programs + product, toolMenu = programs + toolName;
    add(productMenu, product, program, {}, product);
    add(productMenu, kUninstallLinkPrefix + product, program, {u"/UnSetup"}, product);
    if (withTool) {
      add(toolMenu, toolName, tool, {}, toolName);
      add(toolMenu, kUninstallLinkPrefix + toolName, tool, {u"/UnSetup"}, toolName);
    }
  }
  return shortcuts;
}

int InstallProgramFolder(const InstallRequest& request, QyProgress* progress) {
  const std::u16string source = WithSlash(request.sourceFolder), target = WithSlash(request.installFolder);
  if (!QyCreateFolderTree(WithoutSlash(target))) {
    Warn(plat::Format(u"インストール先フォルダ %s を作成できません", target.c_str()));
    return 0;
  }
  QyTrace(u"install: %s to %s", source.c_str(), target.c_str());
  const int copied = QyCopyFolder(WithoutSlash(source), WithoutSlash(target), progress, nullptr, 9999);
  // A cancelled copy stops without the copy's failure message.
  if (progress && progress->IsCancelled()) {
    QyTrace(u"install: cancelled");
    return 0;
  }
  if (!copied) {
    Warn(plat::Format(u"%s から、インストール先フォルダ %s にコピーできませんでした", source.c_str(), target.c_str()));
    return 0;
  }
  ClearReadOnlyTree(target);
  for (const InstallShortcut& shortcut : InstallShortcutsOf(request))
    if (!WriteShortcut(shortcut)) QyTrace(u"install: shortcut %s not written", shortcut.path.c_str());
  for (const char16_t* name : {u"ReadMe.pdf", u"ReadMe.txt", u"ReadMe.htm", u"ReadMe.html"}) {
    const std::u16string readMe = target + name;
    if (QyPathExists(readMe)) plat::ShellOpen(readMe);
  }
  WriteUninstallEntry(install_names::kProduct, target + request.programName, 1);
  return 1;
}

void WriteUninstallEntry(const std::u16string& name, const std::u16string& programPath, int withLinks) {
  const std::u16string section = UninstallSectionOf(name);
  const std::u16string host = AppMakerHost();
  const std::u16string page = host + u"/Velu/";
  auto put = [&](const char16_t* value, const std::u16string& text) {
    QyRegWriteString(kSoftware, kUninstallLevel1, section, value, text);
  };
  put(u"DisplayName", name);
  put(u"UninstallString", programPath + u" -UnSetup");
  put(u"DisplayIcon", programPath + u", 5");
  put(u"Publisher", kAppPublisher);
  put(u"URLInfoAbout", page);
  if (withLinks) {
    put(u"HelpLink", page);
    put(u"URLUpdateInfo", host + u"/Velu/download.html");
  }
  put(u"DisplayName", name);
  put(u"DisplayVersion", GetVelunorApp().GetVersionText());
  QyRegWriteDword(kSoftware, kUninstallLevel1, section, u"NoModify", 1);
  QyRegWriteDword(kSoftware, kUninstallLevel1, section, u"NoRepair", 1);
}

void ListFilesRecursive(const std::u16string& folder, std::vector<std::u16string>& list) {
  std::error_code error;
  std::vector<fs::directory_entry> entries;
  for (const auto& entry : fs::directory_iterator(plat::ToOsPath(folder), error)) entries.push_back(entry);
  std::sort(entries.begin(), entries.end(),
            [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
  for (const fs::directory_entry& entry : entries) {
    const std::u16string path = plat::FromUtf8(entry.path().string());
    if (entry.is_directory(error) && !entry.is_symlink(error)) ListFilesRecursive(path + u"/", list);
    else list.push_back(path);
  }
}

bool UninstallProgramFolder(const std::u16string& programFolder, std::vector<std::u16string>& remaining) {
  const std::u16string folder = WithSlash(programFolder);
  bool filesRemoved = false;
  if (IsRootFolder(folder)) {
    Warn(u"ルートフォルダにインストールされているようです、\nファイルは削除されません。（後で手動で削除してください）");
  } else if (IsSpecialFolder(folder)) {
    Warn(folder + u" のフォルダーは削除されません。（後で手動で削除してください）");
  } else {
    std::vector<std::u16string> files;
    ListFilesRecursive(folder, files);
    std::error_code error;
    for (auto it = files.rbegin(); it != files.rend(); ++it)
      if (!fs::remove(plat::ToOsPath(*it), error)) fs::remove_all(plat::ToOsPath(*it), error);
    for (const auto& entry : fs::directory_iterator(plat::ToOsPath(folder), error)) fs::remove_all(entry.path(), error);
    for (const std::u16string& file : files)
      if (QyPathExists(file)) remaining.push_back(file);
    filesRemoved = true;
  }
  const std::u16string product = install_names::kProduct, toolName = install_names::kSettingsTool;
  for (const bool allUsers : {false, true}) {
    const std::u16string desktop = allUsers ? plat::GetShellFolderPath(plat::shell_folder::kCommonDesktop)
                                            : plat::GetShellFolderPath(plat::shell_folder::kDesktopDirectory);
    if (!desktop.empty()) {
      for (const char16_t* suffix : kDesktopSuffixes) plat::DeleteFile(LinkPath(desktop, product + suffix));
      plat::DeleteFile(LinkPath(desktop, toolName));
    }
    const std::u16string programs = ProgramsFolder(allUsers);
    if (programs.empty()) continue;
    for (const std::u16string& menu : {product, toolName})
      if (QyIsDirectory(programs + menu)) RemoveFolderEntries(programs + menu + u"/");
  }
  const std::unique_ptr<QyRegSectionKey> uninstallKeys = QyRegOpenSection(kSoftware, kUninstallLevel1, kUninstallKeys);
  QyRegDeleteTree(uninstallKeys.get(), product);
  // The application's registry store is the product's own tree.
  plat::DeleteFile(QyGetRegProfilePath());
  return filesRemoved;
}

std::string SelfDeletingScript(const std::u16string& folder, const std::vector<std::u16string>& files,
                               const std::u16string& scriptPath, long processId) {
  std::string text = "#!/bin/sh\n"
                     "# Removes what is left of the uninstalled program once it has ended.\n";
  text += "while kill -0 " + std::to_string(processId) + " 2>/dev/null; do sleep 1; done\n";
  for (const std::u16string& file : files) text += "rm -f -- " + Quoted(file) + "\n";
  text += "rm -rf -- " + Quoted(folder) + "\n";
  text += "rm -f -- " + Quoted(scriptPath) + "\n";
  // The script's own folder goes too when it is left empty.
  text += "rmdir -- " + Quoted(QySplitPath(scriptPath).GetFolder()) + " 2>/dev/null\n";
  return text;
}

bool RunSelfDeletingBatch(const std::u16string& folder, const std::vector<std::u16string>& files) {
  if (folder.empty() || IsRootFolder(folder) || IsSpecialFolder(folder)) return false;
  // The script lives in a private folder of its own: it must outlast this
  // process (whose temporary folder goes when it exits), and nobody else may
  // put a link or another script under its name.
  const std::u16string scriptFolder = plat::MakePrivateFolder(plat::GetTempFolder(), u"velunor-uninstall-");
  std::u16string script;
  if (scriptFolder.empty()) return false;
  if (!QyMakeTimestampedName(script, scriptFolder, u".sh")) {
    plat::RemoveFolderTree(scriptFolder);
    return false;
  }
  {
    std::ofstream out(plat::ToOsPath(script), std::ios::binary | std::ios::trunc);
    out << SelfDeletingScript(WithoutSlash(folder), files, script, static_cast<long>(getpid()));
    if (!out) return false;
  }
  return plat::StartDetached("nice", {"-n", "19", "/bin/sh", plat::ToUtf8(script)});
}
