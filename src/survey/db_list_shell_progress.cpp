#include "survey/db_list_shell_progress.h"

#include <algorithm>

#include "survey/db_list_shell.h"

namespace {
constexpr int kSteps = 1000;
}

DbListShellProgress::~DbListShellProgress() { End(); }

int DbListShellProgress::Begin(int flags, int, int, int, int) {
  End();
  shell_.BeginProgress(flags);
  shown_ = true;
  return 0;
}

void DbListShellProgress::End() {
  if (!shown_) return;
  shown_ = false;
  shell_.EndProgress();
}

int DbListShellProgress::OnProgress(double fraction) {
  if (!shown_) return 0;
  const int done = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * kSteps);
  if (!shell_.StepProgress(done, kSteps)) return 0;
  SetCancelled(1);
  return 1;
}
