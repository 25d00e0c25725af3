// QyDownloadJob: one http or https address fetched into a file on a worker
// thread, which reports its end through the record's flags for the starting
// thread to poll. The worker stores the result before it raises the done
// flag (release), so a thread that sees the flag (acquire) sees the result.
#pragma once
#include <atomic>
#include <string>

class CFile;

struct QyDownloadJob {
  static constexpr int kUrlUnits = 256;
  static constexpr int kPathUnits = 512;
  char16_t url[kUrlUnits] = {};
  char16_t targetPath[kPathUnits] = {};
  std::atomic<int> done{0};
  std::atomic<int> result{0};
};

// The worker procedure: creates (replaces) the target and downloads into it.
int QyDownloadThread(QyDownloadJob* job);

// GET of the address into the open file with the fixed browser agent;
// 1 when the status was 200 and the body was written. A transport failure
// puts its message into the error text.
int QyDownloadUrlToFile(const std::u16string& url, CFile* file, std::u16string* errorText);
