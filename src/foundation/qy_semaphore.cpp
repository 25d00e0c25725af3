#include "foundation/qy_semaphore.h"

#include <chrono>
#include <thread>

#include "platform/plat_lock_file.h"

namespace {

constexpr std::string_view kLockContent = "_semaphore\r\n";

uint32_t TickCount() {
  using namespace std::chrono;
  return static_cast<uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

QySemaphore::QySemaphore(std::u16string_view path) {
  if (path.empty()) return;
  first_ = CreateLockFile(path, 1, firstName_);
  if (!first_) return;
  PauseBetweenFiles();
  second_ = CreateLockFile(path, 2, secondName_);
  if (!second_) first_.reset();  // deletes the first lock file again
}

QySemaphore::~QySemaphore() { Release(); }

int QySemaphore::IsLocked() const { return first_ && second_ ? 1 : 0; }

unsigned QySemaphore::PauseMilliseconds(uint32_t tick) { return (tick / 64) % 200 + 50; }

std::unique_ptr<plat::LockFile> QySemaphore::CreateLockFile(std::u16string_view path, int n,
                                                            std::u16string& name) {
  name = std::u16string(path) + u".sem" + static_cast<char16_t>(u'0' + n);
  return plat::LockFile::Take(name, kLockContent);
}

void QySemaphore::PauseBetweenFiles() {
  std::this_thread::sleep_for(std::chrono::milliseconds(PauseMilliseconds(TickCount())));
}

void QySemaphore::Release() {
  first_.reset();
  second_.reset();
}
