// A small collector of report lines that a command fills and then shows.
// The text is kept in the OEM code page, so characters outside it come back
// as that code page's replacement. Safe to fill from several threads.
#pragma once
#include <memory>
#include <mutex>
#include <string>

class QyMemFile;

class QyLogHelper {
 public:
  QyLogHelper();
  ~QyLogHelper();
  QyLogHelper(const QyLogHelper&) = delete;
  QyLogHelper& operator=(const QyLogHelper&) = delete;

  // Formats the message printf-style ("%s" takes a UTF-16 text) and appends it.
  void Printf(const char16_t* format, ...);
  // The collected text (empty when nothing was collected).
  std::u16string GetText();
  bool IsEmpty();

 private:
  std::mutex lock_;
  std::unique_ptr<QyMemFile> bytes_;
};
