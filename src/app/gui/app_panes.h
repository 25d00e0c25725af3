// The two panes of the main dialog as far as the shell needs them: the map
// window with its two button bars and the survey-record pane with its
// buttons. Each runs its buttons' command strings through its executor; the
// map executor hands names it does not know to the record pane's.
#pragma once
#include <QWidget>

#include "app/command_runner.h"

class CommandDefs;
class OrvMgr;

// The record pane's executor and the map executor know no command yet:
// every name answers "no such command".
class NoCommandExecutor : public CommandExecutor {
 public:
  int ExecuteCommand(int32_t, const std::vector<std::u16string>&) override { return command_result::kNoSuchCommand; }
};

class DbListWnd : public QWidget {
 public:
  static constexpr int kControlId = 2000;
  DbListWnd(const CommandDefs& defs, int screenDpi, QWidget* parent);
  CommandExecutor& Executor() { return executor_; }
  // The UID of the current record; empty when none is current.
  std::u16string GetCurrentUid() const { return {}; }
  bool IsEditing() const { return false; }

 private:
  NoCommandExecutor executor_;
};

class MapCtrlWnd : public QWidget {
 public:
  static constexpr int kControlId = 1000;
  MapCtrlWnd(const CommandDefs& defs, int screenDpi, DbListWnd* records, QWidget* parent);
  // Runs every command of the string; the result of the last.
  int RunCommandString(const std::u16string& text, int buttonId);
  void LayoutChildren() {}
  void SetProject(OrvMgr* project);

 private:
  NoCommandExecutor executor_;
  DbListWnd* records_;
  QWidget* view_ = nullptr;
};
