// Installing and uninstalling the program's folder: the copy into the
// install folder, the menu and desktop shortcuts (desktop entries), the
// uninstall entry in the application's registry store, and on uninstall the
// removal of all of it with a script that removes what is left once the
// program has ended. The dialogs (src/app/gui/setup_dlg.*, unsetup_dlg.*)
// show the messages' boxes through the application's message box.
#pragma once
#include <string>
#include <vector>

class QyProgress;

namespace install_names {
// The install subfolder, the shortcuts' and the start-menu folder's name and
// the uninstall entry's name.
inline constexpr char16_t kProduct[] = u"Velunor2";
inline constexpr char16_t kSettingsTool[] = u"Velunor設定管理ツール";
// The settings tool's executable, expected beside the program.
inline constexpr char16_t kSettingsToolProgram[] = u"VeluSettingsManager";
}  // namespace install_names

// The uninstall entry's key in the registry store, by product name.
std::u16string UninstallKeyOf(const std::u16string& product);

// The base folder with a trailing '/' and the product name, with a trailing
// '/'.
std::u16string InstallFolderOf(std::u16string baseFolder);

// A root folder ("/", or a drive root of a Windows form).
bool IsRootFolder(const std::u16string& folder);

// True when the folder lies under the system's programs folder (/opt),
// where installing needs administrator rights.
bool IsInProgramFilesFolder(const std::u16string& installFolder);

// 0 with the warning shown for a root or a special folder, else 1.
int CheckInstallFolder(const std::u16string& installFolder);

struct InstallRequest {
  std::u16string sourceFolder;   // the running program's folder
  std::u16string installFolder;  // the target, from InstallFolderOf
  std::u16string programName;    // the executable's file name
  bool startMenu = true;
  bool desktop = true;
  bool allUsers = false;
};

// Copies the program's folder into the install folder (reporting to the
// progress object, which stops it by answering non-zero and then answers
// IsCancelled), makes every file writable, creates the chosen shortcuts,
// opens the read-me files and writes the uninstall entry. 1 installed; 0
// stopped: a message was shown, or the copy was cancelled (no message).
int InstallProgramFolder(const InstallRequest& request, QyProgress* progress);

// One shortcut: a desktop entry "<folder><link name>.desktop", shown by its
// link name.
struct InstallShortcut {
  std::u16string path;
  std::u16string comment;
  std::u16string target;
  std::vector<std::u16string> arguments;
};
// The shortcuts an install creates: desktop ones with the desktop flag, the
// two start-menu folders' ones with the start-menu flag; the settings tool's
// ones only when it is beside the program in the install folder.
std::vector<InstallShortcut> InstallShortcutsOf(const InstallRequest& request);

// Writes the uninstall entry of the product (programPath: the installed
// program); HelpLink and URLUpdateInfo only with the flag.
void WriteUninstallEntry(const std::u16string& name, const std::u16string& programPath, int withLinks);

// Appends the full path of every file under the folder (with a trailing
// separator), subfolders included, in name order; folders are not listed.
void ListFilesRecursive(const std::u16string& folder, std::vector<std::u16string>& list);

// Uninstalls from the program folder (with a trailing '/'): deletes its
// files (not from a root or a special folder, with the warning), the
// shortcuts, the uninstall entry and the application's registry store. The
// files still present go to `remaining`. False when the folder's files were
// left alone.
bool UninstallProgramFolder(const std::u16string& programFolder, std::vector<std::u16string>& remaining);

// The script that waits for the process to end, then removes the remaining
// files, the folder with what is left in it, itself and its own folder when
// that is left empty. Every path is one single-quoted word.
std::string SelfDeletingScript(const std::u16string& folder, const std::vector<std::u16string>& files,
                               const std::u16string& scriptPath, long processId);

// Writes the script for this process under a time-stamped name into a
// private folder of its own in the shared temporary folder (the process's
// own temporary folder goes when it exits) and starts it at the lowest
// priority without waiting.
// False when the folder is empty, a root or a special folder, or the script
// could not be written or started.
bool RunSelfDeletingBatch(const std::u16string& folder, const std::vector<std::u16string>& files);
