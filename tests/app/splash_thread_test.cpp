// The start-up splash: one at a time, the end request fades it out and ends
// it, a second end does nothing, and a picture that cannot be shown ends it
// silently.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPointer>

#include "../support/test_scratch.h"
#include "app/gui/velunor_splash.h"
#include "ui/gui/qy_splash.h"

namespace {

void Pump() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(SplashThread, OneSplashAtATimeAndTheEndRequestFadesItOut) {
  TestScratch scratch;
  QImage picture(120, 80, QImage::Format_RGB32);
  picture.fill(qRgb(30, 120, 70));
  const std::u16string path = scratch.Wide("splash.png");
  ASSERT_TRUE(picture.save(QString::fromStdU16String(path)));
  CSplashThread* thread = StartSplash(path, u"Velunor (Splash)", 39999);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(StartSplash(path, u"other", 1), thread) << "the running splash is answered";
  EXPECT_EQ(thread->CommandId(), 39999);
  QPointer<QySplash> frame = thread->Frame();
  ASSERT_FALSE(frame.isNull());
  EXPECT_EQ(frame->DisplayTime(), CSplashThread::kDisplayMs);
  EXPECT_TRUE(frame->isVisible());

  QPointer<CSplashThread> running = thread;
  EndSplash();
  EXPECT_EQ(RunningSplash(), nullptr) << "forgotten at once";
  EndSplash();  // the second does nothing
  Pump();
  ASSERT_FALSE(frame.isNull());
  EXPECT_EQ(frame->TimerPeriod(QySplash::kFadeTimer), 10) << "the fade starts at once";
  for (int tick = 0; tick < 11 && !frame.isNull(); ++tick) frame->OnTimer(QySplash::kFadeTimer);
  Pump();
  EXPECT_TRUE(frame.isNull());
  EXPECT_TRUE(running.isNull()) << "the splash ended with its window";
  // A later start makes a new one.
  CSplashThread* again = StartSplash(path, u"Velunor (Splash)", 39999);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(RunningSplash(), again);
  again->Frame()->close();
  Pump();
  EXPECT_EQ(RunningSplash(), nullptr) << "a splash closed by itself forgets itself";
}

TEST(SplashThread, EndingBeforeTheFadeAndWithoutASplash) {
  EndSplash();  // nothing runs: nothing happens
  EXPECT_EQ(RunningSplash(), nullptr);
  // Without a picture the window is empty and the end request still ends it.
  CSplashThread* thread = StartSplash(u"/nonexistent/none.png", u"", 39999);
  ASSERT_NE(thread, nullptr);
  QPointer<CSplashThread> running = thread;
  EndSplash();
  Pump();
  QPointer<QySplash> frame = running.isNull() ? nullptr : running->Frame();
  for (int tick = 0; tick < 11 && !frame.isNull(); ++tick) frame->OnTimer(QySplash::kFadeTimer);
  Pump();
  EXPECT_TRUE(running.isNull());
}

}  // namespace
