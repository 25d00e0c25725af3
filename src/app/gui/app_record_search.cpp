#include "app/gui/app_record_search.h"

#include "app/velunor_dlg_progress.h"
#include "survey/gui/record_search_windows.h"

namespace {

// The main dialog's progress whose message line is cleared when it ends.
class WaitProgress : public VelunorDlgProgress {
 public:
  ~WaitProgress() override { SetText(u""); }
};

// The windows with the main dialog's progress as the wait window: the text
// in the message line, the bar in the status bar, Escape cancels.
class MainDialogSearchWindows : public RecordSearchWindows {
 public:
  std::unique_ptr<QyProgress> BeginWait(DbListWnd&, const std::u16string& title,
                                        const std::u16string& text) override {
    auto progress = std::make_unique<WaitProgress>();
    progress->Begin(0);
    progress->SetText((title + u" " + text).c_str());
    return progress;
  }
};

}  // namespace

RecordSearchUi& AppRecordSearchWindows() {
  static MainDialogSearchWindows windows;
  return windows;
}
