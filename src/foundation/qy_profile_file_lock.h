// The cross-process lock the settings store takes around an ini write in
// write-lock mode 1 and while it prepares a profile file: the two lock files
// of the path, tried a given number of times with a short pause between
// attempts, held while the object lives.
#pragma once
#include <memory>
#include <optional>
#include <string>

class QyProfileFileLock {
 public:
  // The lock on the path, or nothing when it could not be had in the given
  // number of attempts.
  static std::optional<QyProfileFileLock> Acquire(const std::u16string& path, int attempts);

  QyProfileFileLock(QyProfileFileLock&&) noexcept;
  QyProfileFileLock& operator=(QyProfileFileLock&&) noexcept;
  ~QyProfileFileLock();

 private:
  struct Held;
  explicit QyProfileFileLock(std::unique_ptr<Held> held);
  std::unique_ptr<Held> held_;
};
