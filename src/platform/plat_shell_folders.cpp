#include "platform/plat_shell_folders.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/plat_utf8.h"

namespace plat {

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : "";
}

std::string Home() { return Env("HOME"); }

// An XDG base folder: the variable when it holds an absolute path, else the
// default under the home folder.
std::string BaseFolder(const char* variable, const char* underHome) {
  const std::string value = Env(variable);
  if (!value.empty() && value[0] == '/') return value;
  return Home() + "/" + underHome;
}

// A user folder of user-dirs.dirs (XDG_DESKTOP_DIR="$HOME/Desktop"), or the
// default under the home folder.
std::string UserDir(const std::string& key, const char* fallback) {
  std::ifstream in(BaseFolder("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
  std::string line;
  const std::string head = key + "=\"";
  while (std::getline(in, line)) {
    if (line.rfind(head, 0) != 0 || line.size() < head.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(head.size(), line.size() - head.size() - 1);
    if (value.rfind("$HOME", 0) == 0) value = Home() + value.substr(5);
    if (!value.empty() && value[0] == '/') return value;
  }
  return Home() + "/" + fallback;
}

std::string FirstDataDir() {
  const std::string dirs = Env("XDG_DATA_DIRS");
  const std::string first = dirs.substr(0, dirs.find(':'));
  return !first.empty() && first[0] == '/' ? first : "/usr/local/share";
}

std::string FolderOf(int id) {
  namespace sf = shell_folder;
  switch (id) {
    case sf::kPrograms:
    case sf::kStartMenu: return BaseFolder("XDG_DATA_HOME", ".local/share") + "/applications";
    case sf::kCommonPrograms:
    case sf::kCommonStartMenu: return FirstDataDir() + "/applications";
    case sf::kPersonal: return UserDir("XDG_DOCUMENTS_DIR", "Documents");
    case sf::kMusic: return UserDir("XDG_MUSIC_DIR", "Music");
    case sf::kVideo: return UserDir("XDG_VIDEOS_DIR", "Videos");
    case sf::kDesktop:
    case sf::kDesktopDirectory: return UserDir("XDG_DESKTOP_DIR", "Desktop");
    case sf::kTemplates: return UserDir("XDG_TEMPLATES_DIR", "Templates");
    case sf::kPictures: return UserDir("XDG_PICTURES_DIR", "Pictures");
    case sf::kDownloads: return UserDir("XDG_DOWNLOAD_DIR", "Downloads");
    case sf::kCommonDocuments: return UserDir("XDG_PUBLICSHARE_DIR", "Public");
    case sf::kAppData: return BaseFolder("XDG_CONFIG_HOME", ".config");
    case sf::kLocalAppData: return BaseFolder("XDG_DATA_HOME", ".local/share");
    case sf::kWindows: return "/usr";
    case sf::kSystem: return "/usr/bin";
    case sf::kProgramFiles: return "/opt";
    case sf::kProfile: return Home();
    default: return "";
  }
}

// Tested in this order, the first match wins: the desktop (0) before its
// folder (0x10), the start menu's programs (2) before the start menu (0x0B)
// that is the same folder here. The downloads folder, which the shell's
// numbers lack, comes last.
constexpr int kIds[] = {shell_folder::kDesktop,          shell_folder::kPrograms,         shell_folder::kPersonal,
                        shell_folder::kStartMenu,        shell_folder::kMusic,            shell_folder::kVideo,
                        shell_folder::kDesktopDirectory, shell_folder::kTemplates,        shell_folder::kCommonStartMenu,
                        shell_folder::kCommonPrograms,   shell_folder::kAppData,          shell_folder::kLocalAppData,
                        shell_folder::kWindows,          shell_folder::kSystem,           shell_folder::kProgramFiles,
                        shell_folder::kPictures,         shell_folder::kProfile,          shell_folder::kCommonDocuments,
                        shell_folder::kDownloads};

}  // namespace

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::u16string GetShellFolderPath(int id) {
  const std::string folder = FolderOf(id);
  if (folder.empty() || folder[0] != '/') return {};
  return FromUtf8(WithoutTrailingSlashes(folder) + "/");
}

int GetShellFolderId(std::u16string_view path) {
  std::string wanted = ToUtf8(path);
  for (char& c : wanted)
    if (c == '\\') c = '/';
  wanted = WithoutTrailingSlashes(wanted);
  if (wanted.empty()) return -1;
  for (const int id : kIds) {
    const std::string folder = FolderOf(id);
    if (!folder.empty() && folder[0] == '/' && WithoutTrailingSlashes(folder) == wanted) return id;
  }
  return -1;
}

bool IsProcessElevated() { return geteuid() == 0; }

}  // namespace plat
