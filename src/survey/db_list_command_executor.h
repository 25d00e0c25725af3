// The record pane's command executor: finds a record command by name
// (without regard to case) in the table of record commands, refuses the
// editing commands in read-only mode, and hands a name it does not know (or
// whose handler did nothing) once to the map pane.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class DbListWnd;

class DbListCommandExecutor {
 public:
  explicit DbListCommandExecutor(DbListWnd& pane) : pane_(pane) {}
  // tokens[0] is the name; it is removed for the handler and put back in
  // front only when the command goes on to the map pane. Answers a
  // command_result code (or what the handler answered).
  int ExecuteCommand(int32_t id, std::vector<std::u16string>& tokens);

 private:
  DbListWnd& pane_;
};

// One record command: its name, whether it edits (refused read-only), and
// its handler (null while this pane has none: the name then goes on to the
// map pane like an unknown one).
struct DbListCommandName {
  const char16_t* name;
  bool editing;
  int (*run)(DbListWnd& pane, int32_t id, std::vector<std::u16string>& args);
};
// The record commands in the order the executor compares them.
const std::vector<DbListCommandName>& DbListCommandNames();
// The index of the name in DbListCommandNames (any case), or -1.
int FindDbListCommand(const std::u16string& name);
