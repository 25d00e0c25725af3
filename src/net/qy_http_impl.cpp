#include "net/qy_http_impl.h"

#include <memory>

#include "foundation/qy_file.h"
#include "foundation/qy_http_agent.h"
#include "foundation/qy_http_limits.h"
#include "foundation/qy_profile_values.h"
#include "net/qy_https_helper.h"
#include "platform/plat_fs.h"
#include "platform/plat_http_get.h"
#include "platform/plat_utf8.h"

namespace {

constexpr char16_t kSection[] = u"QyHttpEx";

int Get(const QyHttpImpl& impl, const std::u16string& url, const std::u16string* headers, CFile* file,
        std::int64_t* byteCount) {
  plat::HttpGetOptions options;
  options.limit = QyHttpLimitForTarget(impl.kind, file);
  options.userAgent = kQyHttpAgent;
  if (headers != nullptr) options.headers = plat::ToUtf8(*headers);
  options.acceptInvalidCertificates = impl.acceptInvalidCert != 0;
  options.cancel = impl.cancel;
  bool writeFailed = false;
  std::int64_t bytes = 0;
  const long status = plat::HttpGet(
      plat::ToUtf8(url), options,
      [&](const void* data, std::size_t size) {
        try {
          file->Write(data, static_cast<unsigned>(size));
          return true;
        } catch (...) {
          writeFailed = true;
          return false;
        }
      },
      &bytes);
  if (byteCount != nullptr) *byteCount = bytes;
  if (writeFailed) return -999;
  return static_cast<int>(status);
}

bool IsHttps(const std::u16string& url) {
  return url.size() >= 6 && (url[4] == u's' || url[4] == u'S') && url[5] == u':';
}

int HelperMode(const QyHttpImpl& impl) {
  return kHttpsHelperReadStatus | (impl.acceptInvalidCert != 0 ? kHttpsHelperAcceptInvalidCert : 0);
}

}  // namespace

bool QyInvalidCertificatesAccepted() { return QyGetProfileInt(kSection, u"EnableInvalidCert", 0) != 0; }

QyHttpImpl::QyHttpImpl() : acceptInvalidCert(QyInvalidCertificatesAccepted() ? 1 : 0) {}

int QyUseHttpsHelper() { return QyGetProfileInt(kSection, u"HttpsEx", QyHttpsHelperAvailable()) != 0 ? 1 : 0; }

int QyHttpImpl::DownloadToFile(const std::u16string& url, const std::u16string* headers, CFile* file, int,
                               std::int64_t* byteCount) {
  if (byteCount != nullptr) *byteCount = 0;
  if (url.empty() || file == nullptr) return kHttpNothingSent;
  if (!plat::IsHttpUrl(plat::ToUtf8(url))) return kHttpNothingSent;
  if (IsHttps(url) && QyUseHttpsHelper()) return QyRunHttpsHelperToFile(url, file, HelperMode(*this), byteCount);
  return Get(*this, url, headers, file, byteCount);
}

int QyHttpImpl::Download(const std::u16string& url, const std::u16string* headers, const std::u16string& path, int,
                         std::int64_t* byteCount) {
  if (byteCount != nullptr) *byteCount = 0;
  if (url.empty() || path.empty()) return kHttpNothingSent;
  if (!plat::IsHttpUrl(plat::ToUtf8(url))) return kHttpNothingSent;
  if (IsHttps(url) && QyUseHttpsHelper()) return QyRunHttpsHelper(url, path, HelperMode(*this), byteCount);
  std::unique_ptr<QyFile> file(QyCreateOutputFile(path));
  if (!file) return kHttpCannotCreateTarget;
  const int status = Get(*this, url, headers, file.get(), byteCount);
  try {
    file->Close();
  } catch (...) {
  }
  return status;
}
