#include "foundation/qy_progress.h"

#include <cstdarg>

#include "foundation/qy_interval_counter.h"
#include "foundation/qy_progress_hooks.h"
#include "platform/plat_wformat.h"

QyProgress::QyProgress() : last_poll_(QyProgressTickCount()) {}

QyProgress::~QyProgress() = default;

QyProgress* QyProgress::CreateSubProgress() { return nullptr; }

int QyProgress::ReservedA(int) { return 0; }

int QyProgress::Begin(int, int, int, int, int) { return 0; }

void QyProgress::End() {}

unsigned QyProgress::GetUpdateMask(uint64_t total, unsigned limit) {
  if (total <= 100) return 1;
  uint64_t q = total / 100;
  if (q <= 1) return 3;
  uint64_t mask = 0xFFFFFFFFu;  // a quotient beyond bit 51 reports rarest of all
  for (int bit = 51; bit >= 0; --bit) {
    if (q & (uint64_t{1} << bit)) {
      mask = (bit >= 32) ? 0xFFFFFFFFu : ((uint64_t{1} << (bit + 1)) - 1);
      break;
    }
  }
  unsigned result = static_cast<unsigned>(mask);
  if (limit != 0 && limit < result) return limit;
  return result;
}

void QyProgress::ReservedB(int) {}

int QyProgress::SetProgress(int64_t done, int64_t total) {
  return OnProgress(static_cast<double>(done) / static_cast<double>(total));
}

int QyProgress::OnProgress(double) { return 0; }

int QyProgress::SetPos(double position) {
  position_ = position;
  return OnProgress(position / maximum_);
}

int QyProgress::StepBy(double delta) { return SetPos(position_ + delta); }

void QyProgress::SetMax(double maximum) { maximum_ = maximum; }

double QyProgress::GetMax() { return maximum_; }

double QyProgress::GetPos() { return position_; }

void QyProgress::SetDetailText(const char16_t*) {}

int QyProgress::QueryCancel() { return 0; }

int QyProgress::IsCancelled() { return cancelled_; }

void QyProgress::SetCancelled(int cancelled) { cancelled_ = cancelled; }

void QyProgress::SetConfirmCancel(int confirm) { confirm_cancel_ = confirm; }

void QyProgress::ReservedC(int, int) {}

void QyProgress::ReservedD(int, int) {}

void QyProgress::SetInnerState1(int) {}

int QyProgress::GetInnerState1() { return 0; }

int QyProgress::ShowMessage(const char16_t*, int) { return 0; }

int QyProgress::ShowMessageF(int style, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::u16string text = plat::FormatV(format, args);
  va_end(args);
  return ShowMessage(text.c_str(), style);
}

void QyProgress::SetLabel1(const char16_t*) {}

void QyProgress::SetLabel2(const char16_t*) {}

void QyProgress::SetLabel1F(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::u16string text = plat::FormatV(format, args);
  va_end(args);
  SetLabel1(text.c_str());
}

void QyProgress::SetLabel2F(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::u16string text = plat::FormatV(format, args);
  va_end(args);
  SetLabel2(text.c_str());
}

void QyProgress::SetText(const char16_t*) {}

void QyProgress::SetTextF(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::u16string text = plat::FormatV(format, args);
  va_end(args);
  SetText(text.c_str());
}

int QyProgress::ReservedE(int) { return 0; }

void QyProgress::SetInnerState2(int) {}

int QyProgress::GetInnerState2() { return 0; }

void QyProgress::AppendLogF(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::u16string text = plat::FormatV(format, args);
  va_end(args);
  log_ += u"\r\n";
  log_ += text;
}

void QyProgress::SetLogF(const char16_t* format, ...) {
  if (format == nullptr || *format == 0) {
    log_.clear();
    return;
  }
  va_list args;
  va_start(args, format);
  log_ = plat::FormatV(format, args);
  va_end(args);
}

std::u16string QyProgress::GetLog() { return log_; }

void QyProgress::StartTiming() { stopwatch_ = std::make_unique<QyIntervalCounter>(); }

int QyProgress::LapF(const char16_t* format, ...) {
  if (!stopwatch_) return 0;
  std::u16string label;
  if (format != nullptr && *format != 0) {
    va_list args;
    va_start(args, format);
    label = plat::FormatV(format, args);
    va_end(args);
    log_ += u"\r\n";
    log_ += label;
  }
  return stopwatch_->Lap(label.c_str());
}

std::u16string QyProgress::GetTimingReport(int flags) {
  if (!stopwatch_) return {};
  return stopwatch_->Report(flags);
}

void QyProgress::ReservedF() {}

void QyProgress::ReservedG() {}

bool QyProgress::PollDue() {
  uint64_t now = QyProgressTickCount();
  if (now - last_poll_ <= kPollInterval) return false;
  QyPeekMessages();
  last_poll_ = now;
  return true;
}

void QyProgress::PumpMessages() { PollDue(); }

int QyProgress::CheckCancel() {
  if (PollDue() && cancelled_ == 0) {
    if (QyPollEscape() & 0x8001) cancelled_ = 1;
  }
  return cancelled_;
}
