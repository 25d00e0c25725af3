// AppLog: a log of its own for a part of the program, apart from the trace
// log: lines "YYYY/MM/DD hh:mm:ss TAG message" appended to a fixed file or,
// in daily mode, to one file a day named "<folder><prefix>YYYY-MM-DD.log".
// A line that cannot be written (the file busy or unreachable) waits in a
// queue of at most 1,000 lines and goes out before the next line that can.
#pragma once

#include <deque>
#include <mutex>
#include <string>

class AppLog {
 public:
  // Daily mode: folder (ending in a separator) and prefix name each day's
  // file. Otherwise `folder` + `prefix` is the one fixed file.
  AppLog(std::u16string folder, std::u16string prefix, std::u16string tag, bool daily, bool useLockFiles = false);

  // Formats the message printf-style ("%s" takes a UTF-16 text) and writes
  // its line: 1 when written (after the queued lines), 0 when queued, -1 for
  // a null format or an empty file name.
  int Write(const char16_t* format, ...);

  // The file the line of the given local date goes to.
  std::u16string FileNameFor(int year, int month, int day) const;
  // The lines waiting to be written.
  size_t QueuedLines() const;

  // The pause between the two attempts to open the file (by default 1 to
  // 32 ms from the clock's low bits); a test replaces it.
  using RetryPause = void (*)();
  void SetRetryPause(RetryPause pause) { pause_ = pause; }

  static constexpr size_t kMaxQueuedLines = 1000;
  static constexpr int kOpenAttempts = 2;

 private:
  int WriteLine(std::string line, int year, int month, int day);

  std::u16string folder_;
  std::u16string prefix_;
  std::u16string tag_;
  bool daily_;
  bool useLockFiles_;
  RetryPause pause_;
  mutable std::mutex lock_;
  std::deque<std::string> queue_;
};
