// The wait cursor that a long operation shows while it runs. The windows
// belong to the application, which installs the service at start-up; a
// QyWaitCursorScope shows the cursor for its life (nothing without a
// service). Scopes may be made on any thread: the service decides whether the
// calling thread can show it.
#pragma once

struct QyWaitCursorService {
  void (*begin)() = nullptr;
  void (*end)() = nullptr;
};

// Installs the service and answers the one installed before.
QyWaitCursorService QySetWaitCursorService(QyWaitCursorService service);

class QyWaitCursorScope {
 public:
  QyWaitCursorScope();
  ~QyWaitCursorScope();
  QyWaitCursorScope(const QyWaitCursorScope&) = delete;
  QyWaitCursorScope& operator=(const QyWaitCursorScope&) = delete;

 private:
  void (*end_)() = nullptr;
};
