// The shell's special folders, as the freedesktop conventions place them: the
// user's folders of $XDG_CONFIG_HOME/user-dirs.dirs (desktop, documents,
// pictures, ...), the data and configuration homes, the start menu of
// desktop entries ($XDG_DATA_HOME/applications, and for all users the
// applications folder of the first $XDG_DATA_DIRS entry), /opt for the
// programs folder of the system and /usr for the system itself. The ids are
// the shell's folder numbers.
#pragma once
#include <string>
#include <string_view>

namespace plat {

namespace shell_folder {
constexpr int kDesktop = 0x00, kPrograms = 0x02, kPersonal = 0x05, kStartMenu = 0x0B, kMusic = 0x0D, kVideo = 0x0E,
              kDesktopDirectory = 0x10, kTemplates = 0x15, kCommonStartMenu = 0x16, kCommonPrograms = 0x17,
              kCommonDesktop = 0x19, kAppData = 0x1A, kLocalAppData = 0x1C, kWindows = 0x24, kSystem = 0x25,
              kProgramFiles = 0x26, kPictures = 0x27, kProfile = 0x28, kCommonDocuments = 0x2E,
              kDownloads = 0x50;
}

// The folder of that id with a trailing '/', or empty when this system has
// none (there is no desktop shared by all users).
std::u16string GetShellFolderPath(int id);

// The id of the special folder the path names exactly (trailing separators
// ignored), or -1.
int GetShellFolderId(std::u16string_view path);

// True when the process runs with the rights of the system's administrator.
bool IsProcessElevated();

// The path without the '/' characters it ends in (a lone "/" stays).
std::string WithoutTrailingSlashes(std::string path);

}  // namespace plat
