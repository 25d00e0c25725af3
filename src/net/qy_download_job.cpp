#include "net/qy_download_job.h"

#include <memory>

#include "foundation/qy_file.h"
#include "foundation/qy_http_limits.h"
#include "net/net_bytes.h"
#include "net/qy_http_impl.h"
#include "platform/plat_http_get.h"
#include "platform/plat_utf8.h"

namespace {

constexpr char kBrowserAgent[] =
    "Mozilla/4.0+(compatible;+MSIE+7.0;+Windows+NT+5.1;+.NET+CLR+1.1.4322;+InfoPath.1)";

// A zero-terminated text of a fixed buffer, never read past its end.
std::u16string BoundedText(const char16_t* units, int capacity) {
  int length = 0;
  while (length < capacity && units[length] != 0) ++length;
  return std::u16string(units, static_cast<std::size_t>(length));
}

}  // namespace

int QyDownloadUrlToFile(const std::u16string& url, CFile* file, std::u16string* errorText) {
  const std::string address = plat::ToUtf8(url);
  if (file == nullptr || !plat::IsHttpUrl(address)) return 0;
  plat::HttpGetOptions options;
  options.userAgent = kBrowserAgent;
  options.limit = QyHttpLimitForTarget(plat::TransferKind::kDownload, file);
  // The background downloader checks every certificate, whatever the
  // settings of the other HTTP clients say.
  options.acceptInvalidCertificates = false;
  bool writeFailed = false;
  const long status = plat::HttpGet(address, options, [&](const void* data, std::size_t size) {
    writeFailed = !QyWriteFileBlock(*file, data, size);
    return !writeFailed;
  });
  if (status < 0) {
    if (errorText != nullptr) *errorText = plat::FromUtf8(plat::HttpErrorText(status)).substr(0, 4096);
    return 0;
  }
  return status == 200 && !writeFailed ? 1 : 0;
}

int QyDownloadThread(QyDownloadJob* job) {
  if (job == nullptr) return 0;
  job->done.store(0, std::memory_order_relaxed);
  job->result.store(0, std::memory_order_relaxed);
  int result = 0;
  std::unique_ptr<QyFile> file(QyCreateFile(BoundedText(job->targetPath, QyDownloadJob::kPathUnits)));
  if (file) {
    std::u16string error;
    result = QyDownloadUrlToFile(BoundedText(job->url, QyDownloadJob::kUrlUnits), file.get(), &error);
    try {
      file->Close();
    } catch (...) {
      result = 0;
    }
  }
  job->result.store(result, std::memory_order_relaxed);
  job->done.store(1, std::memory_order_release);
  return result;
}
