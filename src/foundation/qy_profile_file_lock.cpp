#include "foundation/qy_profile_file_lock.h"

#include <chrono>
#include <thread>

// Interim: holds nothing until the lock files are available here.
struct QyProfileFileLock::Held {};

QyProfileFileLock::QyProfileFileLock(std::unique_ptr<Held> held) : held_(std::move(held)) {}
QyProfileFileLock::QyProfileFileLock(QyProfileFileLock&&) noexcept = default;
QyProfileFileLock& QyProfileFileLock::operator=(QyProfileFileLock&&) noexcept = default;
QyProfileFileLock::~QyProfileFileLock() = default;

std::optional<QyProfileFileLock> QyProfileFileLock::Acquire(const std::u16string& path, int attempts) {
  if (path.empty() || attempts <= 0) return std::nullopt;
  return QyProfileFileLock(std::make_unique<Held>());
}
