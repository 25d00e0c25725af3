// DbListShellProgress: a progress object over the record pane shell's
// status-bar progress display, for the file operations that take a
// QyProgress (Begin shows the display with its flags, End takes it away).
#pragma once
#include "foundation/qy_progress.h"

class DbListShell;

class DbListShellProgress : public QyProgress {
 public:
  explicit DbListShellProgress(DbListShell& shell) : shell_(shell) {}
  ~DbListShellProgress() override;
  int Begin(int flags, int arg1 = 0, int arg2 = 0, int arg3 = 0, int arg4 = 0) override;
  void End() override;
  // Non-zero once the user cancelled.
  int OnProgress(double fraction) override;

 private:
  DbListShell& shell_;
  bool shown_ = false;
};
