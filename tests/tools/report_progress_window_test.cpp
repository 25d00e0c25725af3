#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include "tools/gui/report_progress_window.h"

namespace {

struct ProgressFixture : ::testing::Test {
  void SetUp() override {
    bar = new QProgressBar(&window);
    status = new QLabel(&window);
    progress.Attach(&window, bar, status, &cancelFlag);
    progress.isForeground = [this] { return inFront; };
    progress.confirm = [this] {
      ++questions;
      return answer;
    };
    progress.Begin(0, 0, 0, 0, 0);
  }
  void PressEscape() {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &press);
  }
  QWidget window;
  QProgressBar* bar = nullptr;
  QLabel* status = nullptr;
  ExcelReportProgress progress;
  int cancelFlag = 0;
  bool inFront = true;
  bool answer = false;
  int questions = 0;
};

}  // namespace

TEST_F(ProgressFixture, StepsMoveTheBarOnAThousandScale) {
  EXPECT_EQ(progress.SetStep(3, 10), 0);
  EXPECT_EQ(bar->value(), 300);
  EXPECT_EQ(bar->maximum(), 1000);
  progress.SetText(u"[3 / 10] 地点");
  EXPECT_EQ(status->text(), QString::fromUtf16(u"[3 / 10] 地点"));
  progress.End();
  EXPECT_TRUE(bar->isHidden());
  EXPECT_TRUE(status->text().isEmpty());
}

TEST_F(ProgressFixture, EscapeCountsOnlyInFrontAndIsConfirmed) {
  inFront = false;
  PressEscape();
  EXPECT_EQ(progress.SetStep(1, 10), 0);  // another program was in front
  EXPECT_EQ(questions, 0);
  inFront = true;
  PressEscape();
  EXPECT_EQ(progress.SetStep(2, 10), 0);  // answered No: the run goes on
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(progress.SetStep(3, 10), 0);  // no new press, no new question
  EXPECT_EQ(questions, 1);
  answer = true;
  PressEscape();
  EXPECT_NE(progress.SetStep(4, 10), 0);
  EXPECT_EQ(cancelFlag, 1);
  EXPECT_EQ(status->text(), QString::fromUtf16(u"中断処理中・・・"));
  EXPECT_NE(progress.SetStep(5, 10), 0);  // stopping: no second question
  EXPECT_EQ(questions, 2);
  progress.Begin(0, 0, 0, 0, 0);
  EXPECT_EQ(cancelFlag, 0);
  EXPECT_EQ(progress.SetStep(1, 10), 0);
}

TEST_F(ProgressFixture, TheCancelButtonStopsWithoutASecondQuestion) {
  cancelFlag = 1;  // set by the button after its own question
  EXPECT_NE(progress.SetStep(3, 10), 0);
  EXPECT_EQ(questions, 0);
}
