/*
 * Shows a run's progress in a Qt window and turns a stop request into the answer the run gets
 * back. Begin clears the state, the run then reports through OnProgress, whose non-zero answer
 * means stop, and End hides the widgets. Requests arrive two ways: the event filter sets
 * escapePressed_ and the owner sets *cancelFlag_; QueryCancel merges them into cancelled_. The
 * processEvents calls let key presses and clicks get through while a run keeps this thread busy.
 */
#include "tools/gui/report_progress_window.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QWidget>

class ExcelReportProgress::EscapeFilter : public QObject {
 public:
  explicit EscapeFilter(ExcelReportProgress* owner) : owner_(owner) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Between runs Escape is the window's own (it closes the tool).
    if (owner_->running_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      owner_->escapePressed_ = true;
      return true;  // the press is the run's, it does not close the window
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  ExcelReportProgress* owner_;
};

ExcelReportProgress::ExcelReportProgress() {
  isForeground = [this] { return owner_ && QApplication::activeWindow() == owner_->window(); };
}

ExcelReportProgress::~ExcelReportProgress() {
  // owner_ is a plain pointer, so an attached window must still exist at this point.
  if (owner_ && filter_) owner_->removeEventFilter(filter_);
  delete filter_;
}

void ExcelReportProgress::Attach(QWidget* owner, QProgressBar* bar, QLabel* status, int* cancelFlag) {
  // The one filter is reused for the next window; left on the old one, presses there would still
  // count.
  if (owner_ && filter_) owner_->removeEventFilter(filter_);
  owner_ = owner;
  bar_ = bar;
  status_ = status;
  cancelFlag_ = cancelFlag;
  if (!filter_) filter_ = new EscapeFilter(this);
  if (owner_) owner_->installEventFilter(filter_);
}

int ExcelReportProgress::Begin(int, int, int, int, int) {
  escapePressed_ = false;  // an earlier press does not count
  running_ = true;
  cancelled_ = 0;
  if (cancelFlag_) *cancelFlag_ = 0;
  if (bar_) {
    bar_->setRange(0, 1000);
    bar_->setValue(0);
    bar_->show();
    bar_->setEnabled(true);
  }
  if (status_) {
    status_->clear();
    status_->show();
  }
  QCoreApplication::processEvents();
  return 1;
}

void ExcelReportProgress::End() {
  running_ = false;
  if (bar_) bar_->hide();
  if (status_) {
    status_->clear();
    status_->hide();
  }
}

int ExcelReportProgress::QueryCancel() {
  if (cancelFlag_ && *cancelFlag_) cancelled_ = 1;
  if (!cancelled_ && isForeground && isForeground()) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (escapePressed_) cancelled_ = 1;
  }
  // One query uses up the press: made while another window was in front, it is dropped, not kept
  // for later.
  escapePressed_ = false;
  return cancelled_;
}

int ExcelReportProgress::OnProgress(double fraction) {
  int answer = 0;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // QueryCancel locks lock_ again, as SetText does below, which is why the mutex is recursive.
    answer = QueryCancel();
    if (answer && !(cancelFlag_ && *cancelFlag_)) {
      // The request came from the Escape key: the user confirms it here; a
      // press of the cancel button was confirmed there.
      if (ExcelToolConfirmStop()) {
        SetText(u"中断処理中・・・");
        if (cancelFlag_) *cancelFlag_ = 1;
      } else {
        // Left set after a No, cancelled_ would bring the question back at the next report.
        cancelled_ = 0;
        if (cancelFlag_) *cancelFlag_ = 0;
        answer = 0;
      }
    }
    const int position = static_cast<int>(fraction * 1000);
    if (bar_) {
      // A fraction of 0.5 sets 499, then 500, so the value changes even when the position repeats.
      bar_->setValue(position - 1);
      bar_->setValue(position);
    }
  }
  QCoreApplication::processEvents();
  return answer;
}

void ExcelReportProgress::SetText(const char16_t* text) {
  if (!status_) return;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  status_->setText(QString::fromUtf16(text));
  status_->repaint();
}

int ExcelReportProgress::ExcelToolConfirmStop() {
  escapePressed_ = false;
  if (confirm) return confirm() ? 1 : 0;
  QWidget* front = QApplication::activeWindow();
  const auto answer = QMessageBox::question(owner_, QString(), QString::fromUtf16(u"処理を中止しますか？"),
                                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
  if (front) front->activateWindow();
  return answer == QMessageBox::Yes ? 1 : 0;
}
