// A lock across processes made of two lock files beside the protected file,
// "<path>.sem1" and "<path>.sem2", each holding "_semaphore\r\n". One
// construction makes one attempt; waiting and retrying are the caller's.
// Construct, test IsLocked, do the guarded work, destroy.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace plat {
class LockFile;
}

class QySemaphore {
 public:
  // Takes the lock on `path` (which need not exist); an empty path holds nothing.
  explicit QySemaphore(std::u16string_view path);
  virtual ~QySemaphore();
  QySemaphore(const QySemaphore&) = delete;
  QySemaphore& operator=(const QySemaphore&) = delete;

  // 1 when both lock files are held.
  int IsLocked() const;

  // The pause between the two files for a tick count in milliseconds:
  // (tick / 64) mod 200 + 50, that is 50 to 249 ms.
  static unsigned PauseMilliseconds(uint32_t tick);

 private:
  std::unique_ptr<plat::LockFile> CreateLockFile(std::u16string_view path, int n, std::u16string& name);
  static void PauseBetweenFiles();
  void Release();

  std::unique_ptr<plat::LockFile> first_;
  std::unique_ptr<plat::LockFile> second_;
  std::u16string firstName_;
  std::u16string secondName_;
};
