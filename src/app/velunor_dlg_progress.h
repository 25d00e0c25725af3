// The main dialog's progress-and-cancel object, handed to the long
// operations of the whole program: it draws the fraction as a progress bar
// in one status pane (1 by default; a nested operation takes the next one),
// stops the work when Escape is pressed, can ask before it stops, and as the
// global progress can raise the cancel button. Usually a local of the long
// operation; the destructor ends it.
#pragma once
#include "foundation/qy_progress.h"

class VelunorDlgProgress : public QyProgress {
 public:
  static constexpr int kConfirmCancel = 0x10;
  static constexpr int kGlobal = 0x1000;
  static constexpr int kDefaultPane = 1;

  explicit VelunorDlgProgress(int pane = kDefaultPane);
  ~VelunorDlgProgress() override;

  // A new progress object (the caller owns it) drawing into the next pane.
  QyProgress* CreateSubProgress() override;
  // 0 when there is no main dialog (the Escape test still works), else 1.
  int Begin(int flags, int arg1 = 0, int arg2 = 0, int arg3 = 0, int arg4 = 0) override;
  void End() override;
  // Draws the percentage; non-zero when the work must stop.
  int OnProgress(double fraction) override;
  // The cancelled flag, refreshed from the Escape key.
  int IsCancelled() override;
  // The message line (pane 0) in dark blue; End clears it again while no
  // other text came after (the names of the layers read or written are
  // the work's, not a message to keep).
  void SetText(const char16_t* text) override;
  // OnProgress(done / total).
  virtual int SetPosRatio(double done, double total);

  int Pane() const { return pane_; }

  // The question asked before the work stops.
  static constexpr char16_t kCancelQuestion[] = u"処理を中止しますか？";
  static constexpr int kQuestionSeconds = 10;

 private:
  int pane_;
  bool barShown_ = false;
  bool textShown_ = false;
  unsigned textSerial_ = 0;  // StatusPaneTextSerial after our text
};

// The progress begun with the global flag, or null: the cancel button and
// the main dialog's cancel step reach it.
VelunorDlgProgress* GetGlobalProgress();
// Marks the global progress, if any, cancelled.
void CancelGlobalProgress();

// Reads the Escape key until it is neither down nor pressed since the last
// poll (at most 1,001 polls), so that an earlier press does not stop new work.
void DrainEscapeKey();
