#include "foundation/qy_wait_cursor.h"

#include <mutex>

namespace {

std::mutex g_lock;
QyWaitCursorService g_service;

}  // namespace

QyWaitCursorService QySetWaitCursorService(QyWaitCursorService service) {
  std::lock_guard<std::mutex> guard(g_lock);
  const QyWaitCursorService previous = g_service;
  g_service = service;
  return previous;
}

QyWaitCursorScope::QyWaitCursorScope() {
  QyWaitCursorService service;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    service = g_service;
  }
  if (service.begin == nullptr) return;
  service.begin();
  end_ = service.end;  // the scope ends what it began, whatever is installed meanwhile
}

QyWaitCursorScope::~QyWaitCursorScope() {
  if (end_ != nullptr) end_();
}
