#include "app/velunor_dlg_progress.h"

#include <algorithm>
#include <string>

#include "app/app_message_box.h"
#include "app/cancel_button.h"
#include "app/status_panes.h"
#include "foundation/qy_progress_hooks.h"

namespace {

VelunorDlgProgress* g_global = nullptr;
constexpr int kEscapeBits = 0x8001;
constexpr int kDrainLimit = 1001;
constexpr int kProgressTotal = 100;
constexpr unsigned kMessageColour = 0xC00000;

}  // namespace

VelunorDlgProgress* GetGlobalProgress() { return g_global; }

void CancelGlobalProgress() {
  if (g_global != nullptr) g_global->SetCancelled(1);
}

void DrainEscapeKey() {
  for (int i = 0; i < kDrainLimit && (QyPollEscape() & kEscapeBits); ++i) {
  }
}

VelunorDlgProgress::VelunorDlgProgress(int pane) : pane_(pane) {}

VelunorDlgProgress::~VelunorDlgProgress() { End(); }

QyProgress* VelunorDlgProgress::CreateSubProgress() { return new VelunorDlgProgress(pane_ + 1); }

int VelunorDlgProgress::Begin(int flags, int, int, int, int) {
  cancelled_ = 0;
  confirm_cancel_ = (flags & kConfirmCancel) ? 1 : 0;
  DrainEscapeKey();
  StatusPaneSink* sink = GetStatusPaneSink();
  if (sink != nullptr) {
    sink->SetPaneProgressTotal(pane_, kProgressTotal);
    barShown_ = true;
  }
  if (flags & kGlobal) {
    g_global = this;
    StartCancelButton();
  }
  return sink != nullptr ? 1 : 0;
}

void VelunorDlgProgress::End() {
  // Only the global progress owns the cancel button: a nested operation
  // that ends leaves the outer one's button standing.
  if (g_global == this) {
    g_global = nullptr;
    StopCancelButton();
  }
  if (barShown_) {
    barShown_ = false;
    if (StatusPaneSink* sink = GetStatusPaneSink()) sink->SetPaneProgressTotal(pane_, 0);
  }
  if (textShown_) {
    textShown_ = false;
    if (textSerial_ == StatusPaneTextSerial()) SetStatusPaneText(0, u"", kMessageColour);
  }
}

int VelunorDlgProgress::OnProgress(double fraction) {
  // Limited before the conversion, so that a ratio over a zero total (an
  // infinity or not a number) shows 0 or 100 percent.
  double rounded = fraction * 100.0 + 0.5;
  if (!(rounded >= 0.0)) rounded = 0.0;
  const int percent = static_cast<int>(std::min(rounded, 100.0));
  if (barShown_)
    if (StatusPaneSink* sink = GetStatusPaneSink()) sink->SetPaneProgressPos(pane_, percent);
  if (cancelled_ == 0 && IsCancelled() != 0 && confirm_cancel_ != 0) {
    DrainEscapeKey();
    StatusPaneSink* sink = GetStatusPaneSink();
    if (sink != nullptr) sink->SaveForegroundWindow();
    const int answer = VelunorMessageBox(kCancelQuestion, mb::kYesNo | mb::kDefButton2 | mb::kIconInformation,
                                         kQuestionSeconds);
    if (sink != nullptr && sink == GetStatusPaneSink()) sink->RestoreForegroundWindow();
    if (answer != mb::kIdYes) cancelled_ = 0;
  }
  return cancelled_;
}

int VelunorDlgProgress::IsCancelled() {
  if (cancelled_ == 0 && (QyPollEscape() & kEscapeBits)) cancelled_ = 1;
  QyPeekMessages();
  return cancelled_;
}

void VelunorDlgProgress::SetText(const char16_t* text) {
  SetStatusPaneText(0, text != nullptr ? std::u16string(text) : std::u16string(), kMessageColour);
  textShown_ = true;
  textSerial_ = StatusPaneTextSerial();
}

int VelunorDlgProgress::SetPosRatio(double done, double total) { return OnProgress(done / total); }
