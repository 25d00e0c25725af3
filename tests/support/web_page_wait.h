// Waiting on a browser page in tests: events run until a condition holds or
// the time is up, and a page script's value read back as text.
#pragma once
#include <QApplication>
#include <QElapsedTimer>
#include <QString>
#include <QThread>
#include <QVariant>
#include <QWebEnginePage>

#include <functional>
#include <memory>
#include <utility>

// Runs events until `done` answers true; false when `ms` went by first.
inline bool WaitUntil(const std::function<bool()>& done, int ms = 15000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

// The value of the script on the page, as text ("<timeout>" when no answer came).
inline QString RunScript(QWebEnginePage* page, const QString& script) {
  auto answer = std::make_shared<std::pair<bool, QString>>(false, QString("<timeout>"));
  page->runJavaScript(script, [answer](const QVariant& value) { *answer = {true, value.toString()}; });
  WaitUntil([&] { return answer->first; });
  return answer->second;
}
