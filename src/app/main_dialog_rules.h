// The main dialog's rules that need no window: loading the command
// definitions, the record pane's size steps, the exit question and the save
// at exit.
#pragma once
#include <functional>
#include <string>
#include <vector>

class CommandDefs;

// Loads "Command.prm" (found by ResolveAppFilePath, else the shipped one in
// "resources/") into defs. Empty when the
// definitions can be used; otherwise the message the dialog shows before it
// ends. path receives the resolved path.
std::u16string LoadCommandDefinitions(CommandDefs& defs, std::u16string& path);

// Steps of CalcDbPaneSize.
constexpr int kPaneRestore = 999;
constexpr int kPaneHide = -999;

struct PaneSizeStep {
  int step = 0;     // 1 larger, -1 smaller, 999 restore, -999 hide
  int current = 0;  // the record pane's width (landscape) or height (portrait)
  int minimum = 0;  // the pane's minimum in that direction
  int extent = 0;   // the client width or height
  int dbPaneMode = 0;
  double dbPanePer = 30.0;
  // The pane's share of the extent when it was last hidden; 0 when it has
  // not been hidden since the window opened.
  double shareBeforeHide = 0.0;
};
// The record pane's new size, or -1 when nothing changes.
int NextDbPaneSize(const PaneSizeStep& step);
// True when the pane is at least its minimum plus a tenth of the extent.
bool CanShrinkDbPane(int current, int minimum, int extent);

// The main window's states as the rule below sees them.
constexpr int kWindowMinimised = 1;
constexpr int kWindowMaximised = 2;
// The state the main window is put back into after its state went from old
// to current: with App/NORESTORESIZE it always shows maximised (a restore is
// undone), with App/NOMINIMIZE a minimise is undone. current when the change
// stands.
int KeptWindowState(int old, int current, bool noRestore, bool noMinimize);

// The exit question, with the note on a record being edited.
std::u16string ExitQuestion(const std::u16string& editingUid);

// Saves before the program ends. A failed save tells the user and offers to
// try again or to end without saving; true when it saved, false when the user
// chose to end without saving.
bool SaveBeforeExit(const std::function<bool(std::u16string& error)>& save);

// The tool entries of the main window's system menu, in menu order; id 0 is
// a separator. The No.11 entries come first in No.11 mode only. Commands:
// 128 the No.11 template tool, 144 the No.11 export, 112 the command pad,
// 48 the new-project tool, 96 the update tool, 64 the merge tool.
struct SystemMenuEntry {
  int id;
  const char16_t* text;
};
std::vector<SystemMenuEntry> SystemMenuEntries(bool jopMode);
