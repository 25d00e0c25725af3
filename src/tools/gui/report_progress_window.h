// The report tool's progress: a progress bar (0 to 1000) and a status text
// in the tool's window, a stop request by the Escape key while a run goes
// on and that window is in front or by its cancel button, confirmed by the user before it
// takes effect.
#pragma once
#include <functional>
#include <mutex>

#include "foundation/qy_progress.h"

class QLabel;
class QObject;
class QProgressBar;
class QWidget;

class ExcelReportProgress : public QyProgress {
 public:
  ExcelReportProgress();
  ~ExcelReportProgress() override;

  // Binds the owner window (whose Escape presses count), its progress bar
  // and status text, and the owner's cancel flag (set by its cancel button).
  void Attach(QWidget* owner, QProgressBar* bar, QLabel* status, int* cancelFlag);

  int Begin(int flags, int arg1, int arg2, int arg3, int arg4) override;
  void End() override;
  int OnProgress(double fraction) override;
  int QueryCancel() override;
  void SetText(const char16_t* text) override;
  // Reports done out of total; non-zero when the run is to stop.
  int SetStep(double done, double total) { return OnProgress(total > 0 ? done / total : 0); }

  // Asks "処理を中止しますか？" (Yes/No, No the default); 1 for Yes. The
  // question can be replaced (tests answer it).
  int ExcelToolConfirmStop();
  std::function<int()> confirm;
  // Whether the owner window is in front; replaceable for tests.
  std::function<bool()> isForeground;

 private:
  class EscapeFilter;
  QWidget* owner_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QLabel* status_ = nullptr;
  int* cancelFlag_ = nullptr;
  int cancelled_ = 0;
  bool escapePressed_ = false;
  bool running_ = false;  // between Begin and End
  std::recursive_mutex lock_;
  EscapeFilter* filter_ = nullptr;
  friend class EscapeFilter;
};
