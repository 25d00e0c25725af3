// Record relations: the text of a relation field opens what the record
// refers to (a photo, a document, a folder, a program with its arguments,
// several pictures at once, a shell target or a command string of the map
// window). What the desktop does for a relation comes through a small
// interface, so that the rules run without one.
#pragma once
#include <string>
#include <vector>

class OrvDb;

// What a relation asks of the desktop.
class RelationDesktop {
 public:
  virtual ~RelationDesktop() = default;
  // Opens the target with the desktop's default program, the parameters and
  // the working folder given (each may be empty); false when the desktop
  // refuses.
  virtual bool ShellOpen(const std::u16string& target, const std::u16string& parameters,
                         const std::u16string& folder) = 0;
  // The program (and its own arguments) that the desktop opens the file
  // with; false when it has none.
  virtual bool FindExecutable(const std::u16string& file, std::u16string* program,
                              std::vector<std::u16string>* arguments) = 0;
  // Starts the program with the arguments, each passed as one word (no shell
  // reads them), in the working folder (empty: the current one); false when
  // it cannot be started.
  virtual bool StartProgram(const std::u16string& program, const std::vector<std::u16string>& arguments,
                            const std::u16string& folder) = 0;
  // Runs a command string of the map window.
  virtual void RunMapCommandString(const std::u16string& command) = 0;
};

// The relation's setting: the desktop and the open project's file path (a
// base of relative names).
struct RelationContext {
  RelationDesktop* desktop = nullptr;
  std::u16string projectPath;
};

// Runs one relation text of the table's field: 0 when nothing was opened,
// else a positive count. The table anchors relative names; the field's link
// mode may make it a multi relation.
int RunRelation(const std::u16string& text, const OrvDb* table, int field, const RelationContext& context);

// The path a relation token names: true with the full path when it exists
// (as written, next to the table's file, its project, its layer, the open
// project or in the program's folder); false with the token as expanded (a
// pattern as written).
bool ResolveRelationPath(const std::u16string& token, const OrvDb* table, const std::u16string& projectPath,
                         std::u16string* path);

// Starts the program in its own folder (none when that is no folder); true
// when it started.
bool LaunchProgram(RelationDesktop& desktop, const std::u16string& program, const std::vector<std::u16string>& arguments);

// True for a program: a name ending in ".exe" (any case) or an executable
// regular file.
bool IsRelationProgram(const std::u16string& path);
