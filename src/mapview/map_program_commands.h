// The map commands that start outside programs: "Exec" (any program with its
// arguments), "HandMemo" (the hand-written memo program of the settings, with
// extra arguments) and "CopyUpdate" (the project's folder copied to another
// place). Programs start from an argument list, never through a shell;
// %NAME% references in every argument are expanded first.
#pragma once
#include <string>
#include <vector>

#include "mapview/map_command_services.h"

// The setting that names the memo program (section "App").
constexpr const char16_t* kHandMemoKey = u"HandMemo";
// Its default: the hand-writing note program of the desktop.
constexpr const char16_t* kDefaultHandMemo = u"xournalpp";

class MapProgramCommands {
 public:
  using Args = std::vector<std::u16string>;
  MapProgramCommands(MapCommandView& view, MapCommandShell& shell) : view_(view), shell_(shell) {}

  // 1 when the program started, -3 otherwise (also without arguments).
  int OnExec(const Args& args);
  // The memo program's command of the settings, then the arguments.
  int OnHandMemo(const Args& args);
  // Saves the project and copies its folder into the folder of the first
  // argument (its %NAME% references expanded): 1 when the copy started, -3 otherwise, -1 without argument.
  int OnCopyUpdate(const Args& args);

 private:
  MapCommandView& view_;
  MapCommandShell& shell_;
};

// The argument vector of the folder copy: rsync over subfolders, newer files
// only, times compared with the two-second precision of FAT file systems.
std::vector<std::string> FolderCopyArguments(const std::u16string& source, const std::u16string& destination);
// How often a failed copy is tried again, and the wait before each try.
constexpr int kFolderCopyRetries = 10;
constexpr int kFolderCopyRetryWaitMs = 10000;
