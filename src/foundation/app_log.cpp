#include "foundation/app_log.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <memory>
#include <thread>

#include "foundation/qy_codepage.h"
#include "foundation/qy_semaphore.h"
#include "platform/plat_fs.h"
#include "platform/plat_wformat.h"

namespace {

constexpr unsigned kUtf8CodePage = 65001;

// The pause after a failed opening: 1 to 32 ms from the low five bits of the
// millisecond clock, so that competing writers drift apart.
void PauseBeforeRetry() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
  std::this_thread::sleep_for(std::chrono::milliseconds((ms & 0x1F) + 1));
}

}  // namespace

AppLog::AppLog(std::u16string folder, std::u16string prefix, std::u16string tag, bool daily, bool useLockFiles)
    : folder_(std::move(folder)), prefix_(std::move(prefix)), tag_(std::move(tag)), daily_(daily),
      useLockFiles_(useLockFiles), pause_(&PauseBeforeRetry) {}

std::u16string AppLog::FileNameFor(int year, int month, int day) const {
  if (!daily_) return folder_ + prefix_;
  char date[32];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d.log", year, month, day);
  return folder_ + prefix_ + std::u16string(date, date + std::char_traits<char>::length(date));
}

size_t AppLog::QueuedLines() const {
  std::lock_guard<std::mutex> guard(lock_);
  return queue_.size();
}

int AppLog::Write(const char16_t* format, ...) {
  if (format == nullptr || (folder_.empty() && prefix_.empty())) return -1;
  va_list args;
  va_start(args, format);
  const std::u16string message = plat::FormatV(format, args);
  va_end(args);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d ", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  std::string line = stamp + QyWideToMultiByteStr(tag_, kUtf8CodePage) + " " +
                     QyWideToMultiByteStr(message, kUtf8CodePage) + "\n";
  return WriteLine(std::move(line), local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

int AppLog::WriteLine(std::string line, int year, int month, int day) {
  const std::u16string file = FileNameFor(year, month, day);
  std::lock_guard<std::mutex> guard(lock_);
  std::unique_ptr<QySemaphore> semaphore;
  if (useLockFiles_) semaphore = std::make_unique<QySemaphore>(file);
  const std::string path = plat::ToOsPath(file);
  FILE* f = nullptr;
  for (int attempt = 0; attempt < kOpenAttempts && f == nullptr; ++attempt) {
    if (attempt > 0) pause_();
    f = std::fopen(path.c_str(), "a");
  }
  if (f == nullptr) {
    queue_.push_back(std::move(line));
    if (queue_.size() > kMaxQueuedLines) queue_.pop_front();
    return 0;
  }
  for (const std::string& waiting : queue_) std::fwrite(waiting.data(), 1, waiting.size(), f);
  queue_.clear();
  std::fwrite(line.data(), 1, line.size(), f);
  std::fclose(f);
  return 1;
}
